// The panels on small HiDPI screens (800 × 500 and 640 × 400 points) and on an ordinary
// one: each opens inside the screen, and every control in it can be reached, where the
// panel is smaller than usual through the scroll area that holds it.
#include "AppModelHarness.h"

#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "Application/ToastPresentation.h"
#include "Intelligence/TransformDefinition.h"
#include "Models/OnboardingSession.h"
#include "Persistence/UserDefaults.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/Capture/CaptureActionPanel.h"
#include "UI/Capture/PinnedScreenshotPanel.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/KeyHint.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryHeader.h"
#include "UI/Library/LibraryHintRow.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibrarySheetPresenter.h"
#include "UI/Library/ShortcutHint.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/ScrollingContent.h"
#include "UI/Sheets/LibraryNoteEditorSheet.h"
#include "UI/Sheets/OCRLanguageRetrySheet.h"
#include "UI/ToastPanel.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"
#include "support/LayoutFont.h"
#include "support/ReachableControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace corvalo {
namespace {

using testing::ordinaryScreen;
using testing::scaleTwoLargeScreen;
using testing::scaleTwoSmallScreen;
using testing::showOnScreen;
using testing::unreachableControls;

const QRect screens[] = {scaleTwoLargeScreen, scaleTwoSmallScreen, ordinaryScreen};

QString screenName(const QRect& screen) {
    return QStringLiteral("%1 × %2 points").arg(screen.width()).arg(screen.height());
}

class SmallScreenWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
        harness.model->setPanelCoordinator(&coordinator);
    }
    void TearDown() override { harness.model->setPanelCoordinator(nullptr); }

    // Every control of the window within reach on each screen; on the ordinary one the
    // window keeps the size it would have without any fitting.
    static void expectReachableOnEveryScreen(QWidget* window, const char* what) {
        const QSize usual = window->size();
        for (const QRect& screen : screens) {
            SCOPED_TRACE(
                QStringLiteral("%1 on %2").arg(QLatin1String(what), screenName(screen)).toStdString());
            window->resize(usual);
            showOnScreen(window, screen);
            EXPECT_EQ(unreachableControls(window, screen), QStringList());
            if (screen == ordinaryScreen) {
                EXPECT_EQ(window->size(), usual) << "an ordinary screen leaves the window as it is";
            }
        }
    }

    testing::AppModelHarness harness;
    PanelCoordinator coordinator{
        *harness.model, PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust}};
};

TEST_F(SmallScreenWindowsTest, TheLibraryKeepsEveryButtonAndHintWithinReach) {
    // A selected item fills the detail pane with its buttons, Delete among them.
    harness.copyFromAnotherApplication(QStringLiteral("some text"));
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    HistoryPanel* library = coordinator.historyPanel();
    ASSERT_NE(library, nullptr);
    library->resize(HistoryPanel::defaultSize);
    expectReachableOnEveryScreen(library, "the library");

    // In the snippets scope the header holds one more chip.
    coordinator.showHistory(HistorySelectionMode::paste, HistoryPresentationScope::snippets, std::nullopt,
                            false);
    showOnScreen(library, scaleTwoSmallScreen);
    EXPECT_EQ(unreachableControls(library, scaleTwoSmallScreen), QStringList());
    EXPECT_EQ(library->size(), scaleTwoSmallScreen.size()) << "as large as the screen, no larger";
}

// Typing in the search shows its clear button; on the smallest screen that used to
// widen the header past the panel, which then scrolled sideways with its bar pushing the
// list down. The header fits in every language, in both scopes: the key hints give way,
// the search field keeps room for a few words, every button stays whole in view.
TEST_F(SmallScreenWindowsTest, TheLibraryHeaderFitsTheSmallestScreenWithTextInTheSearch) {
    const testing::ScopedLayoutFont font;
    harness.copyFromAnotherApplication(QStringLiteral("a report on the quarter"));
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    HistoryPanel* library = coordinator.historyPanel();
    ASSERT_NE(library, nullptr);
    LibraryHeader* header = library->view()->header();
    auto* strip = qobject_cast<HorizontalScrollStrip*>(header->parentWidget()->parentWidget());
    ASSERT_NE(strip, nullptr);
    CorvaloGlassSearchField* search = header->searchField();
    QWidget* content = library->view()->listView()->parentWidget();

    for (const QString& language : L10n::shippedLanguages) {
        UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
        AppLocalizedRoot::displayLanguageDidChange();
        for (const HistoryPresentationScope scope :
             {HistoryPresentationScope::all, HistoryPresentationScope::snippets}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(language, scope == HistoryPresentationScope::all
                                                ? QStringLiteral("all")
                                                : QStringLiteral("snippets"))
                             .toStdString());
            coordinator.showHistory(HistorySelectionMode::copy, scope, std::nullopt, false);
            library->resize(HistoryPanel::defaultSize);
            showOnScreen(library, scaleTwoSmallScreen);
            const int listTop = content->mapTo(library, QPoint(0, 0)).y();

            QTest::keyClicks(search->lineEdit(), QStringLiteral("report"));
            showOnScreen(library, scaleTwoSmallScreen);
            ASSERT_TRUE(search->clearButton()->isVisible());

            EXPECT_EQ(unreachableControls(library, scaleTwoSmallScreen), QStringList());
            EXPECT_FALSE(strip->horizontalScrollBar()->isVisible()) << "no sideways scrolling";
            EXPECT_FALSE(strip->scrolls());
            EXPECT_EQ(content->mapTo(library, QPoint(0, 0)).y(), listTop) << "the list stays where it was";
            // Every control and hint of the header whole within the panel's view of it.
            const QRect view = strip->viewport()->rect();
            QList<QWidget*> shown{search, search->lineEdit(), search->clearButton(), header->hintRow()};
            for (QWidget* button : header->findChildren<QAbstractButton*>()) {
                shown.append(button);
            }
            for (ShortcutHint* hint : header->hintRow()->hints()) {
                if (hint->isVisible()) {
                    shown.append(hint);
                }
            }
            for (QWidget* widget : shown) {
                if (!widget->isVisible()) {
                    continue;
                }
                const QRect place(widget->mapTo(strip->viewport(), QPoint(0, 0)), widget->size());
                EXPECT_TRUE(view.contains(place))
                    << widget->metaObject()->className() << " " << widget->accessibleName().toStdString()
                    << " at " << place.x() << "," << place.y() << " " << place.width() << "×"
                    << place.height() << " outside the header's " << view.width() << "×" << view.height();
            }
            // The search field's key hint gives way first: while anything else of the row
            // has given way, it has too.
            const bool allShown = header->nameLabel()->isVisible() &&
                                  header->commandsButton()->titleLabel()->isVisible() &&
                                  header->settingsButton()->keyHint()->isVisible();
            EXPECT_TRUE(allShown || !search->keyHint()->isVisible());
            EXPECT_TRUE(header->settingsButton()->isVisible());
            EXPECT_TRUE(header->commandsButton()->isVisible());
            EXPECT_GE(search->lineEdit()->width(), search->lineEdit()->fontMetrics().averageCharWidth() *
                                                       CorvaloGlassSearchField::fewWordsCharacters);
            // The hint row keeps its first hint at least.
            EXPECT_TRUE(header->hintRow()->hints().constFirst()->isVisible());

            search->lineEdit()->clear();
        }
    }
    UserDefaults::remove(UserDefaults::displayLanguageKey);
    AppLocalizedRoot::displayLanguageDidChange();

    // On an ordinary screen nothing gives way.
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    library->resize(HistoryPanel::defaultSize);
    showOnScreen(library, ordinaryScreen);
    QTest::keyClicks(search->lineEdit(), QStringLiteral("report"));
    showOnScreen(library, ordinaryScreen);
    EXPECT_TRUE(search->keyHint()->isVisible());
    EXPECT_TRUE(header->nameLabel()->isVisible());
    for (ActionButton* button : header->findChildren<ActionButton*>()) {
        EXPECT_TRUE(button->keyHint()->isVisible()) << button->accessibleName().toStdString();
    }
    EXPECT_TRUE(header->commandsButton()->titleLabel()->isVisible());
    for (ShortcutHint* hint : header->hintRow()->hints()) {
        EXPECT_TRUE(hint->isVisible()) << hint->label().toStdString();
    }
}

// The library on each screen with a sheet over it, opened by its key in the search field:
// the sheet's card lies within the panel and every control of it can be reached, its
// buttons without scrolling; on the ordinary screen its body shows whole, with no bar.
template <typename Sheet>
void expectSheetFitsOnEveryScreen(HistoryPanel* library, Sheet* (LibrarySheetPresenter::*shown)() const,
                                  LibrarySheetPresenter* presenter, int key,
                                  const std::function<void(Sheet*)>& fill) {
    QLineEdit* search = library->view()->searchField()->lineEdit();
    for (const QRect& screen : screens) {
        SCOPED_TRACE(screenName(screen).toStdString());
        library->resize(HistoryPanel::defaultSize);
        showOnScreen(library, screen);
        QTest::keyClick(search, Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        Sheet* sheet = (presenter->*shown)();
        ASSERT_NE(sheet, nullptr);
        fill(sheet);
        showOnScreen(library, screen);

        EXPECT_EQ(unreachableControls(library, screen), QStringList());
        EXPECT_LE(sheet->card()->geometry().bottom(), library->rect().bottom());
        auto* body = sheet->card()->template findChild<VerticalScrollBody*>();
        ASSERT_NE(body, nullptr);
        // The buttons below the body, never scrolled away with it.
        int buttonsBelow = 0;
        for (const QAbstractButton* button : sheet->card()->template findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(sheet->card()) && !body->isAncestorOf(button)) {
                ++buttonsBelow;
                EXPECT_GE(button->mapTo(sheet->card(), QPoint(0, 0)).y(), body->geometry().bottom());
            }
        }
        EXPECT_GE(buttonsBelow, 2);
        if (screen == ordinaryScreen) {
            EXPECT_FALSE(body->verticalScrollBar()->isVisible()) << "the whole body shows";
            EXPECT_EQ(body->height(), body->widget()->height());
        } else if (screen == scaleTwoSmallScreen) {
            EXPECT_TRUE(body->verticalScrollBar()->isVisible()) << "the sheet is taller than the panel";
        }
        sheet->dismiss();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SmallScreenWindowsTest, TheNoteSheetFitsThePanelWithItsButtonsInView) {
    harness.copyFromAnotherApplication(QStringLiteral("some text"));
    coordinator.showHistory(HistorySelectionMode::paste, HistoryPresentationScope::all, std::nullopt, false);
    HistoryPanel* library = coordinator.historyPanel();
    ASSERT_NE(library, nullptr);
    expectSheetFitsOnEveryScreen<LibraryNoteEditorSheet>(
        library, &LibrarySheetPresenter::noteEditorSheet, coordinator.sheetPresenter(), Qt::Key_N,
        [](LibraryNoteEditorSheet* sheet) {
            sheet->titleField()->setText(QStringLiteral("A title"));
            sheet->noteField()->setPlainText(QStringLiteral("A long note.\n").repeated(40));
        });
}

TEST_F(SmallScreenWindowsTest, TheLanguageSheetFitsThePanelWithItsButtonsInView) {
    const ScreenshotCapturePayload captured = testing::whiteScreenshot(QRect(0, 0, 640, 480));
    ASSERT_TRUE(harness.model->screenshotStore().add(captured.pngData(), 640, 480).ok());
    // A preferred language whose data is missing adds its line to the sheet.
    AppSettings settings = harness.model->settingsStore().settings();
    settings.preferredOCRLanguages = {"de-DE", "en-US"};
    harness.model->settingsStore().setSettings(settings);
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    HistoryPanel* library = coordinator.historyPanel();
    ASSERT_NE(library, nullptr);
    expectSheetFitsOnEveryScreen<OCRLanguageRetrySheet>(library, &LibrarySheetPresenter::ocrRetrySheet,
                                                        coordinator.sheetPresenter(), Qt::Key_L,
                                                        [](OCRLanguageRetrySheet*) {});
}

TEST_F(SmallScreenWindowsTest, EveryPageOfTheTutorialKeepsItsButtonsWithinReach) {
    OnboardingSession session(OnboardingProgress(), true, nullptr);
    coordinator.showOnboarding(true, &session);
    OnboardingPanel* tutorial = coordinator.onboardingPanel();
    ASSERT_NE(tutorial, nullptr);
    const auto everyScreen = [&](const char* page) {
        tutorial->resize(OnboardingPanel::contentSize);
        expectReachableOnEveryScreen(tutorial, page);
    };
    everyScreen("the welcome page");
    session.start();
    everyScreen("the practice copy page");
    session.receive(OnboardingEvent::practiceCopy);
    everyScreen("the library page");
    session.receive(OnboardingEvent::libraryOpened);
    session.receive(OnboardingEvent::historyItemReactivated);
    ASSERT_EQ(session.step(), OnboardingStep::done);
    everyScreen("the last page");
    coordinator.closeOnboarding(false);
}

TEST_F(SmallScreenWindowsTest, TheTransformPanelCapturePanelPinsAndToastsFitTheScreen) {
    coordinator.showTransform(QStringLiteral("A few words to put into other words."),
                              TransformDefinition::builtIn(BuiltInTransform::translate));
    TransformPanel* transform = coordinator.transformPanel();
    ASSERT_NE(transform, nullptr);
    transform->resize(TransformPanel::defaultSize);
    expectReachableOnEveryScreen(transform, "the transform panel");

    const ScreenshotCapturePayload captured = testing::whiteScreenshot(QRect(100, 100, 640, 480));
    coordinator.showCaptureActions(captured,
                                   *harness.model->screenshotStore().add(captured.pngData(), 640, 480));
    ASSERT_NE(coordinator.capturePanel(), nullptr);
    expectReachableOnEveryScreen(coordinator.capturePanel(), "the capture panel");

    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    coordinator.showPin(large);
    ASSERT_EQ(coordinator.pinPanels().size(), 1);
    expectReachableOnEveryScreen(coordinator.pinPanels().constFirst(), "a pin");

    for (ToastPresentationStyle style : {ToastPresentationStyle::standard, ToastPresentationStyle::emphasized,
                                         ToastPresentationStyle::extended}) {
        ToastPanel* toast =
            coordinator.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"), style);
        for (const QRect& screen : screens) {
            SCOPED_TRACE(screenName(screen).toStdString());
            EXPECT_TRUE(screen.contains(toastFrame(screen, toast->size())));
        }
    }
}

} // namespace
} // namespace corvalo
