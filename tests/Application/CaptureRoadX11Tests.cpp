// The road of one capture in the real shell on an X desktop: the screenshot hot key
// pressed while another application has the focus, a drag with xdotool, and what ends
// up in the screenshot history and on the clipboard; and the runs that end in nothing.
#include "Application/ApplicationDelegate.h"
#include "Application/PanelCoordinator.h"
#include "Capture/ScreenSelectionView.h"
#include "Persistence/AppPaths.h"
#include "Platform/X11ScreenGrabber.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/ToastPanel.h"

#include "PeerProcess.h"
#include "support/TemporaryHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvalo {
namespace {

int permissionBits(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

using testing::PeerProcess;
using testing::processEventsFor;
using testing::runToEnd;
using testing::waitUntil;
using namespace std::chrono_literals;

const QString windowPeer = QStringLiteral(CORVALO_WINDOW_PEER);

bool xdotool(const QStringList& arguments) {
    return runToEnd(QStringLiteral("xdotool"), arguments).has_value();
}

QList<ScreenSelectionView*> overlayViews() {
    QList<ScreenSelectionView*> views;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* view = qobject_cast<ScreenSelectionView*>(window); view != nullptr && view->isVisible()) {
            views.append(view);
        }
    }
    return views;
}

class CaptureRoad : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = std::make_unique<ApplicationDelegate>();
        delegate->applicationDidFinishLaunching();
        // The first launch opens the tutorial; the test begins once it is put away, so
        // that the screen it compares against is the one the capture sees.
        PanelCoordinator& coordinator = *delegate->coordinator();
        ASSERT_TRUE(waitUntil([&] {
            const QWidget* tutorial = coordinator.onboardingPanel();
            return tutorial != nullptr && tutorial->isVisible();
        }));
        coordinator.closeTransientPanels();
        xdotool({"mousemove", "700", "700"});
        // The application the user works in, out of the way of the areas dragged below.
        peer = std::make_unique<PeerProcess>(windowPeer, QStringList{"--position", "900,600"});
        ASSERT_TRUE(peer->waitForLine(QStringLiteral("ready ")));
        processEventsFor(300ms);
    }
    void TearDown() override {
        runToEnd(QStringLiteral("xdotool"), {"keyup", "ctrl", "shift", "Escape"});
        delegate.reset();
    }

    // Presses the hot key and waits for the overlay on every screen.
    void pressScreenshotHotKey() {
        ASSERT_TRUE(xdotool({"key", "ctrl+shift+s"}));
        ASSERT_TRUE(waitUntil([] { return !overlayViews().isEmpty(); }));
        // The overlay holds the pointer once its window is mapped.
        processEventsFor(200ms);
    }

    void drag(const QPoint& from, const QPoint& to) {
        ASSERT_TRUE(xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                             "1", "mousemove", "300", "250", "mousemove", QString::number(to.x()),
                             QString::number(to.y()), "mouseup", "1"}));
    }

    QString screenshotsFolder() const {
        return QDir(*AppPaths::root()).filePath(QStringLiteral("Screenshots"));
    }
    QStringList storedFiles() const { return QDir(screenshotsFolder()).entryList(QDir::Files); }

    testing::TemporaryHome home;
    std::unique_ptr<ApplicationDelegate> delegate;
    std::unique_ptr<PeerProcess> peer;
};

TEST_F(CaptureRoad, TheScreenshotHotKeyAndADragStoreAndCopyExactlyTheArea) {
    X11ScreenGrabber screens;
    const QImage screen = screens.grab(0, QRect(QPoint(0, 0), screens.displays().first().frame.size()))
                              .convertToFormat(QImage::Format_RGB32);
    pressScreenshotHotKey();
    EXPECT_EQ(overlayViews().size(), QGuiApplication::screens().size());
    EXPECT_EQ(overlayViews().first()->instruction(), QStringLiteral("Drag to select an area"));

    drag({100, 100}, {500, 400});
    ASSERT_TRUE(waitUntil([&] { return storedFiles().size() == 1; }));
    EXPECT_TRUE(waitUntil([] { return overlayViews().isEmpty(); }));

    const QString file = QDir(screenshotsFolder()).filePath(storedFiles().first());
    EXPECT_FALSE(QUuid::fromString(QFileInfo(file).completeBaseName()).isNull());
    EXPECT_EQ(QFileInfo(file).suffix(), QStringLiteral("png"));
    EXPECT_EQ(permissionBits(file), 0600);
    const QImage stored = QImage(file).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(stored.size(), QSize(400, 300));
    EXPECT_EQ(stored, screen.copy(100, 100, 400, 300));

    QFile index(QDir(*AppPaths::root()).filePath(QStringLiteral("screenshots.json")));
    ASSERT_TRUE(waitUntil([&] { return index.exists(); }));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QJsonArray records = QJsonDocument::fromJson(index.readAll()).array();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().toObject().value(QStringLiteral("imageFilename")).toString(),
              storedFiles().first());

    // The image is on the clipboard, and the history did not record it.
    const auto copied =
        runToEnd(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(copied);
    EXPECT_EQ(QImage::fromData(*copied, "PNG").convertToFormat(QImage::Format_RGB32), stored);
    processEventsFor(600ms);
    EXPECT_TRUE(delegate->model().clipboardStore().entries().isEmpty());
    EXPECT_EQ(delegate->coordinator()->toastPanel(), nullptr);
    EXPECT_FALSE(delegate->model().lastErrorMessage());
}

TEST_F(CaptureRoad, EscapeInTheFocusedApplicationCancelsWithNothingStored) {
    pressScreenshotHotKey();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitUntil([] { return overlayViews().isEmpty(); }));
    processEventsFor(200ms);
    EXPECT_TRUE(storedFiles().isEmpty());
    EXPECT_EQ(delegate->coordinator()->toastPanel(), nullptr);
    EXPECT_FALSE(delegate->model().lastErrorMessage());

    ASSERT_TRUE(xdotool({"key", "Escape"}));
    const auto line = peer->waitForLine(QStringLiteral("key "));
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, QStringLiteral("key Esc"));
}

TEST_F(CaptureRoad, TheHotKeyWhileTheOverlayIsUpReplacesIt) {
    pressScreenshotHotKey();
    const QList<ScreenSelectionView*> first = overlayViews();
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+s"}));
    ASSERT_TRUE(waitUntil([&] {
        const auto views = overlayViews();
        return !views.isEmpty() && !first.contains(views.first());
    }));
    processEventsFor(200ms);
    drag({100, 100}, {500, 400});
    ASSERT_TRUE(waitUntil([&] { return storedFiles().size() == 1; }));
    processEventsFor(300ms);
    EXPECT_EQ(storedFiles().size(), 1);
}

// A window showing one line of text, the kind of area an OCR capture reads.
class TextWindow {
public:
    TextWindow(const QString& text, const QRect& frame) {
        m_label.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_label.setText(text);
        m_label.setStyleSheet(QStringLiteral("background: white; color: black; padding-left: 20px;"));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        m_label.setFont(font);
        m_label.setGeometry(frame);
        m_label.show();
    }
    QRect frame() const { return QRect(m_label.mapToGlobal(QPoint(0, 0)), m_label.size()); }

private:
    QLabel m_label;
};

std::optional<QString> clipboardText() {
    // A read whose request crosses the program taking the clipboard has been seen to get no
    // answer at all (once in about seven runs): it counts as "not yet", and the next poll asks again.
    const auto text = runToEnd(QStringLiteral("timeout"), {"5", "xclip", "-selection", "clipboard", "-o"});
    return text ? std::optional(QString::fromUtf8(*text)) : std::nullopt;
}

// Every toast message shown while the test runs, in order. A toast can come and go while
// the test waits on a slow child process, so it is watched rather than looked up after.
class ToastsSeen {
public:
    explicit ToastsSeen(const PanelCoordinator& coordinator) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &coordinator] {
            const ToastPanel* toast = coordinator.toastPanel();
            if (toast != nullptr && (toast != m_last.data() || toast->message() != m_messages.last())) {
                m_last = const_cast<ToastPanel*>(toast);
                m_messages.append(toast->message());
            }
        });
        m_timer.start(5);
    }
    const QStringList& messages() const { return m_messages; }

private:
    QTimer m_timer;
    QPointer<ToastPanel> m_last;
    QStringList m_messages;
};

TEST_F(CaptureRoad, AnOCRCaptureCopiesTheTextOfTheAreaAndAnAreaWithoutTextChangesNothing) {
    const ToastsSeen toasts(*delegate->coordinator());
    const QString line = QStringLiteral("Quarterly numbers are ready");
    TextWindow window(line, QRect(60, 80, 520, 70));
    ASSERT_TRUE(waitUntil([&] { return window.frame().topLeft() == QPoint(60, 80); }));
    processEventsFor(300ms);

    ASSERT_TRUE(xdotool({"key", "ctrl+shift+o"}));
    ASSERT_TRUE(waitUntil([] { return !overlayViews().isEmpty(); }));
    processEventsFor(200ms);
    drag({64, 84}, {576, 146});
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == line; }, 20s))
        << clipboardText().value_or("none").toStdString();
    ASSERT_TRUE(waitUntil([&] { return !delegate->model().clipboardStore().entries().isEmpty(); }));
    const ClipboardEntry& recorded = delegate->model().clipboardStore().entries().first();
    EXPECT_EQ(recorded.text, line);
    EXPECT_EQ(recorded.transformName, QStringLiteral("OCR"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.messages().isEmpty(); }));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("27 characters copied")});
    EXPECT_TRUE(storedFiles().isEmpty()) << "an OCR capture stores no screenshot";

    // A blank part of the window: said so, nothing copied or recorded.
    const qsizetype recordedBefore = delegate->model().clipboardStore().entries().size();
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+o"}));
    ASSERT_TRUE(waitUntil([] { return !overlayViews().isEmpty(); }));
    processEventsFor(200ms);
    drag({400, 300}, {700, 500});
    ASSERT_TRUE(waitUntil([&] { return toasts.messages().contains(QStringLiteral("No text found")); }, 20s))
        << toasts.messages().join(u'|').toStdString();
    EXPECT_EQ(clipboardText(), line);
    EXPECT_EQ(delegate->model().clipboardStore().entries().size(), recordedBefore);
}

} // namespace
} // namespace corvalo
