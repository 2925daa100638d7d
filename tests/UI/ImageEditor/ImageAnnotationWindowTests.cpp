#include "UI/ImageEditor/ImageAnnotationWindow.h"

#include "EditorDoubles.h"
#include "Persistence/UserDefaults.h"
#include "UI/ImageEditor/AnnotationCanvasView.h"
#include "UI/ImageEditor/AnnotationToolIcons.h"
#include "UI/ImageEditor/ImageAnnotationInspector.h"
#include "UI/ImageEditor/ImageAnnotationToolbar.h"
#include "support/TemporaryHome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::waitUntil;

class ImageAnnotationWindowTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    corvalo::testing::RecordingAnnotatedCopyStore store;
    corvalo::testing::RecordingImageCopier copier;
    QWidget library;
    QPointer<ImageAnnotationWindow> window;

    void SetUp() override {
        library.setGeometry(300, 200, 700, 500);
        library.show();
    }
    void TearDown() override { delete window; }

    QString writeImage(int width, int height) {
        const QString path = QDir(home.path()).filePath(QStringLiteral("image.png"));
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    ImageAnnotationEditorModel& editor() { return window->editor(); }
    void open(int width = 400, int height = 300) {
        window = new ImageAnnotationWindow(writeImage(width, height), store, copier, &library);
        window->present();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([&] { return !editor().source().isNull(); }));
        QCoreApplication::processEvents();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // The canvas point over an image pixel.
    QPoint at(QPointF imagePoint) const {
        const QRectF fitted = window->canvas()->fittedRect();
        const double scale = fitted.width() / window->editor().imageSize().width();
        return (fitted.topLeft() + imagePoint * scale).toPoint();
    }
};

TEST_F(ImageAnnotationWindowTest, OpensCentredOnTheLibraryInItsStartState) {
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edit Image"));
    EXPECT_EQ(window->size(), QSize(860, 610));
    EXPECT_EQ(editor().tool(), ImageAnnotationKind::rectangle);
    EXPECT_FALSE(editor().document().selectedID.has_value());
    EXPECT_EQ(window->inspector()->counter()->text(), QStringLiteral("0 / 0"));
    EXPECT_EQ(window->primaryButton()->text(), QStringLiteral("Save and Copy"));

    // Centred, and pushed back inside the screen's available area near its edge.
    const QRect available(0, 0, 1920, 1050);
    EXPECT_EQ(ImageAnnotationWindow::placement(QRect(300, 200, 700, 500), QSize(860, 610), available),
              QPoint(220, 145));
    const QPoint nearEdge =
        ImageAnnotationWindow::placement(QRect(1500, 200, 400, 500), QSize(860, 640), available);
    EXPECT_EQ(nearEdge.x() + 860, available.right() + 1);

    key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(editor().document().annotations.size(), 1);
    EXPECT_EQ(editor().document().annotations.first().kind, ImageAnnotationKind::rectangle);
    EXPECT_EQ(editor().document().annotations.first().rect, QRectF(120, 120, 160, 60));
    EXPECT_EQ(window->inspector()->counter()->text(), QStringLiteral("1 / 1"));
}

TEST_F(ImageAnnotationWindowTest, TooltipsNameTheKeysThatWork) {
    open();
    struct Case {
        const char* button;
        const char* tooltip;
    } cases[] = {
        {"select", "Select ⌃0"},
        {"textformat", "Text ⌃1"},
        {"circle", "Ellipse ⌃2"},
        {"square", "Rectangle ⌃3"},
        {"pencil.tip", "Pen ⌃4"},
        {"arrow.right", "Arrow ⌃5"},
        {"arrow.left.and.right", "Double Arrow ⌃6"},
        {"line.diagonal", "Line ⌃7"},
        {"add", "Add ⌃↩"},
        {"filled", "Filled ⌃F"},
        {"undo", "Undo ⌃Z"},
        {"redo", "Redo ⌃⇧Z"},
    };
    for (const Case& c : cases) {
        QToolButton* button = window->toolbar()->button(QString::fromUtf8(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.tooltip));
    }
    // ⌘Z is Super+Z, and Ctrl+Z answers as well.
    EXPECT_TRUE(window->toolbar()
                    ->action(QStringLiteral("undo"))
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::Key_Z)));
    EXPECT_TRUE(window->toolbar()
                    ->action(QStringLiteral("undo"))
                    ->shortcuts()
                    .contains(QKeySequence(Qt::META | Qt::Key_Z)));
}

TEST_F(ImageAnnotationWindowTest, AtTheLimitOnlyPenAndSelectAct) {
    open();
    for (int i = 0; i < 100; ++i) {
        editor().add();
    }
    ASSERT_EQ(editor().document().annotations.size(), 100);
    for (const char* name :
         {"textformat", "circle", "square", "arrow.right", "arrow.left.and.right", "line.diagonal", "add"}) {
        EXPECT_FALSE(window->toolbar()->action(QString::fromLatin1(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(window->toolbar()->action(QStringLiteral("pencil.tip"))->isEnabled());
    EXPECT_TRUE(window->toolbar()->action(QStringLiteral("select"))->isEnabled());
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(editor().tool(), ImageAnnotationKind::rectangle) << "the disabled shortcut did nothing";
    key(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(editor().tool(), ImageAnnotationKind::pen);
}

TEST_F(ImageAnnotationWindowTest, CanvasGesturesRecordOneStepEach) {
    open();
    editor().add(); // (120, 120, 160, 60), selected
    AnnotationCanvasView* canvas = window->canvas();
    const auto steps = [&] { return editor().document().undoStates.size(); };
    const auto first = steps();
    const QUuid id = editor().document().annotations.first().id;

    editor().setSelectedID(std::nullopt);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at({200, 150}));
    EXPECT_EQ(editor().document().selectedID, id);
    EXPECT_EQ(steps(), first) << "a click without movement records nothing";

    QTest::mousePress(canvas, Qt::LeftButton, {}, at({200, 150}));
    QTest::mouseMove(canvas, at({220, 160}));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at({240, 170}));
    EXPECT_EQ(steps(), first + 1);
    // Moved by the pointer's 40 × 20 pixels, give or take the rounding of view points.
    EXPECT_NEAR(editor().document().annotations.first().rect.x(), 160, 2);
    EXPECT_NEAR(editor().document().annotations.first().rect.y(), 140, 2);

    // Escape during a drag puts the shape back and reports nothing.
    QTest::mousePress(canvas, Qt::LeftButton, {}, at({200, 160}));
    QTest::mouseMove(canvas, at({100, 100}));
    ASSERT_TRUE(canvas->gestureInProgress());
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(canvas->gestureInProgress());
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at({100, 100}));
    EXPECT_EQ(steps(), first + 1);
    EXPECT_TRUE(window->isVisible()) << "Escape ended the drag, not the editor";

    canvas->setFocus();
    const QRectF before = editor().document().annotations.first().rect;
    QTest::keyClick(canvas, Qt::Key_Right);
    EXPECT_EQ(editor().document().annotations.first().rect.x(), before.x() + 1);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(editor().document().annotations.first().rect.y(), before.y() + 10);
    EXPECT_EQ(steps(), first + 3);
}

TEST_F(ImageAnnotationWindowTest, ReturnSavesOnceAndModifiedReturnDoesNot) {
    open();
    store.holds = true; // the save stays busy: a second one would show as a second request
    for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        QTest::keyClick(window->canvas(), Qt::Key_Return, modifier);
    }
    editor().setTool(ImageAnnotationKind::rectangle);
    EXPECT_FALSE(editor().isBusy());

    // An input method composing: Return belongs to the composition.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(window->canvas(), &composing);
    QTest::keyClick(window->canvas(), Qt::Key_Return);
    EXPECT_FALSE(editor().isBusy());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(window->canvas(), &committed);

    QTest::keyClick(window->canvas(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(editor().isBusy());
    QTest::keyClick(window->canvas(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return store.pending != nullptr; }));
    EXPECT_EQ(store.requests, 1);
    store.release();
}

TEST_F(ImageAnnotationWindowTest, EscapeAndCtrlWCloseWithoutSaving) {
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W, the desktop's close key", Qt::Key_W, Qt::ControlModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(64, 48);
        QSignalSpy dismissed(window.data(), &ImageAnnotationWindow::dismissed);
        editor().add();
        key(c.key, c.modifiers);
        ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1; }));
        EXPECT_EQ(store.requests, 0);
        EXPECT_TRUE(copier.copied.isEmpty());
        EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the window closed";
        delete window;
    }
}

TEST_F(ImageAnnotationWindowTest, SaveAndCopyStoresCopiesAndCloses) {
    open(64, 48);
    QSignalSpy dismissed(window.data(), &ImageAnnotationWindow::dismissed);
    editor().add();
    window->primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dismissed.count() == 1; }));
    ASSERT_EQ(store.stored.size(), 1);
    EXPECT_EQ(QImage::fromData(store.stored.first().pngData()).size(), QSize(64, 48));
    EXPECT_EQ(copier.copied.size(), 1);
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the window closed";
}

TEST_F(ImageAnnotationWindowTest, TheSavedCopyKeepsTheScaleOfTheImage) {
    window = new ImageAnnotationWindow(writeImage(64, 48), store, copier, &library, 2.0);
    window->present();
    ASSERT_TRUE(waitUntil([&] { return !editor().source().isNull(); }));
    editor().add();
    window->primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return store.stored.size() == 1; }));
    EXPECT_EQ(store.stored.first().scale(), 2.0);
    EXPECT_EQ(QImage::fromData(store.stored.first().pngData()).size(), QSize(64, 48)) << "at full resolution";
}

TEST_F(ImageAnnotationWindowTest, AFailedCopyOffersCopyAgain) {
    open(64, 48);
    copier.succeeds = false;
    window->primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return editor().savedOutput().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->errorLine()->text(),
              QStringLiteral("Image saved, but copying failed. Try Copy again or close this window."));
    EXPECT_TRUE(window->errorLine()->isVisible());
    EXPECT_EQ(window->primaryButton()->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(window->primaryButton()->isEnabled());
    EXPECT_FALSE(window->toolbar()->isEnabled());

    copier.succeeds = true;
    window->primaryButton()->click();
    EXPECT_EQ(store.requests, 1) << "the retry stores nothing new";
    EXPECT_EQ(copier.copied.size(), 1);
    EXPECT_TRUE(window.isNull() || !window->isVisible()) << "the window closed";
}

TEST_F(ImageAnnotationWindowTest, AnImageAboveTheLimitShowsWhyItCannotOpen) {
    QImage large(8001, 5000, QImage::Format_Indexed8);
    large.setColorTable({qRgb(255, 255, 255)});
    large.fill(0);
    const QString path = QDir(home.path()).filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(large.save(path));
    window = new ImageAnnotationWindow(path, store, copier, &library);
    window->present();
    ASSERT_TRUE(waitUntil([&] { return window->editor().errorMessage().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->errorLine()->text().startsWith(QStringLiteral(
        "Could not open this image. It may be unavailable or exceed the 40-megapixel editing limit. ")));
    EXPECT_FALSE(window->primaryButton()->isEnabled());
    EXPECT_TRUE(window->cancelButton()->isEnabled());

    // Every tool looks as disabled as it is: no Select marked as the current tool, no
    // Add, Undo or Redo in full ink.
    const auto darkest = [](QWidget* widget) {
        const QImage shown = widget->grab().toImage();
        int value = 255;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                value = std::min(value, QColor(shown.pixel(x, y)).value());
            }
        }
        return value;
    };
    ImageAnnotationToolbar* toolbar = window->toolbar();
    const int disabledKind = darkest(toolbar->button(QStringLiteral("circle")));
    for (const char* name : {"select", "add", "undo", "redo"}) {
        QToolButton* button = toolbar->button(QString::fromLatin1(name));
        EXPECT_FALSE(button->isEnabled()) << name;
        EXPECT_GE(darkest(button), disabledKind - 40) << name;
    }
    const QImage select = toolbar->button(QStringLiteral("select"))->grab().toImage();
    int accented = 0;
    for (int y = 0; y < select.height(); ++y) {
        for (int x = 0; x < select.width(); ++x) {
            const QColor c(select.pixel(x, y));
            accented += c.blue() - c.red() > 40 ? 1 : 0;
        }
    }
    EXPECT_EQ(accented, 0);
}

// The editor is a window of its own: it follows the display language even where the
// window it opens over does not.
TEST_F(ImageAnnotationWindowTest, ReadsRightToLeftInArabic) {
    UserDefaults::setValue(UserDefaults::displayLanguageKey, QStringLiteral("ar"));
    open();
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window->locale().language(), QLocale::Arabic);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("تحرير الصورة"));
    // Previous points back, to the right; next forward, to the left.
    const QColor ink = window->inspector()->palette().color(QPalette::WindowText);
    const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    EXPECT_TRUE(image(window->inspector()->previousAction()->icon()) ==
                image(annotationToolIcon(QStringLiteral("chevron.right"), ink)));
    EXPECT_TRUE(image(window->inspector()->nextAction()->icon()) ==
                image(annotationToolIcon(QStringLiteral("chevron.left"), ink)));
}

} // namespace
} // namespace corvalo
