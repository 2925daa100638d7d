// The panel coordinator: toasts on the screen (their window, size, place, text and
// time) and what a library presentation remembers and publishes.
#include "AppModelHarness.h"
#include "ManualScheduling.h"

#include "Application/CaptureActionViewModel.h"
#include "Application/PanelCoordinator.h"
#include "Application/DataFolderNotice.h"
#include "Application/PresenceWindows.h"
#include "Application/SettingsReadNotice.h"
#include "Clipboard/ClipboardController.h"
#include "Persistence/UserDefaults.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/Capture/CaptureActionPanel.h"
#include "UI/Capture/PinnedScreenshotPanel.h"
#include "UI/L10n.h"
#include "UI/TextLineLimit.h"
#include "UI/ToastPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

class ToastPanelTest : public ::testing::Test {
protected:
    void SetUp() override { PresenceWindows::setActivationPolicy(ActivationPolicy::accessory); }
    void TearDown() override { PresenceWindows::setActivationPolicy(ActivationPolicy::accessory); }

    // Deletes the toasts whose time the clock has passed (their removal defers the delete).
    void removeDueToasts() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    testing::AppModelHarness harness;
    // Moved by hand: the event loop's timers would close a toast early on a loaded machine.
    testing::ManualScheduling toastClock;
    PanelCoordinator coordinator{
        *harness.model,
        PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust, &toastClock}};
};

const QString longMessage = QStringLiteral(
    "Recognised text from the whole screenshot is much longer than any toast can show, so it runs on and on "
    "across many lines of the small card until the card has to cut it off somewhere near the end of its "
    "lines. "
    "And it goes on: a second paragraph of the same screenshot, a table of figures, a footnote, a page "
    "number "
    "and the address of the page the screenshot was taken from, all of it far more than three lines hold.");

TEST_F(ToastPanelTest, EachStyleGetsItsSizeAndSitsBelowTheTopOfTheScreenCentred) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (ToastPresentationStyle style : {ToastPresentationStyle::standard, ToastPresentationStyle::emphasized,
                                         ToastPresentationStyle::extended}) {
        ToastPanel* panel =
            coordinator.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"), style);
        const QSize size = ToastStyleMetrics::of(style).size;
        EXPECT_EQ(panel->size(), size);
        EXPECT_EQ(panel->pos(),
                  QPoint(available.x() + available.width() / 2 - size.width() / 2, available.top() + 48));
        EXPECT_TRUE(panel->isVisible());
    }
}

TEST_F(ToastPanelTest, AToastIsAFramelessTransientToolWindowThatNeverTakesTheFocus) {
    ToastPanel* panel = coordinator.presentToast(QStringLiteral("Saved"), QStringLiteral("checkmark"),
                                                 ToastPresentationStyle::standard);
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint)) << "the program is an accessory: the toast floats";
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(panel->objectName(), QStringLiteral("corvalo.transient"));
}

TEST_F(ToastPanelTest, WhileTheProgramIsRegularANewToastIsAnOrdinaryWindow) {
    PresenceWindows::setActivationPolicy(ActivationPolicy::regular);
    ToastPanel* panel = coordinator.presentToast(QStringLiteral("Saved"), QStringLiteral("checkmark"),
                                                 ToastPresentationStyle::standard);
    EXPECT_FALSE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(ToastPanelTest, TheTextIsCutAfterTheStylesLastLine) {
    struct Case {
        ToastPresentationStyle style;
        qsizetype lines;
    };
    for (const Case& testCase :
         {Case{ToastPresentationStyle::standard, 2}, Case{ToastPresentationStyle::emphasized, 2},
          Case{ToastPresentationStyle::extended, 6}}) {
        const QString message = longMessage + QLatin1Char(' ') + longMessage;
        ToastPanel* panel = coordinator.presentToast(message, QStringLiteral("checkmark"), testCase.style);
        const QStringList lines = panel->shownText().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), testCase.lines);
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
        EXPECT_EQ(panel->message(), message);
    }
    ToastPanel* shortOne = coordinator.presentToast(
        QStringLiteral("3 characters copied"), QStringLiteral("checkmark"), ToastPresentationStyle::standard);
    EXPECT_EQ(shortOne->shownText(), QStringLiteral("3 characters copied"));
}

// settings.json with every key but one unreadable, and a list read in part: the notice
// names what stands in and is shown whole, in every language; so is the notice of a data
// folder link that is not followed, with both its paths.
TEST_F(ToastPanelTest, TheSettingsAndDataFolderNoticesAreShownWholeInEveryLanguage) {
    AppSettings settings;
    CustomTransformAction readable;
    readable.id = QUuid::createUuid();
    readable.name = QStringLiteral("Shout");
    readable.instructions = QStringLiteral("Make it loud.");
    settings.customActions = {readable};
    settings.unreadableKeys = AppSettings::keys();
    settings.unreadableKeys.removeAll(QStringLiteral("schemaVersion"));
    settings.unreadableKeys.removeAll(QStringLiteral("customActions"));
    // The longest names first: the notice names the first ones.
    settings.unreadableKeys.prepend(QStringLiteral("customActions"));
    settings.unreadableKeys.removeAll(QStringLiteral("preferredTranslationLanguages"));
    settings.unreadableKeys.prepend(QStringLiteral("preferredTranslationLanguages"));
    ASSERT_GT(settings.unreadableKeys.size(), 4);

    for (const QString& language : L10n::shippedLanguages) {
        SCOPED_TRACE(language.toStdString());
        UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
        AppLocalizedRoot::displayLanguageDidChange();
        const std::optional<QString> notice = settingsReadNotice(settings);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->contains(QStringLiteral("preferredTranslationLanguages")));
        EXPECT_TRUE(notice->contains(QStringLiteral("customActions")));
        EXPECT_FALSE(notice->contains(QStringLiteral("clipboardLimit"))) << "the rest are summed up";
        if (language == QStringLiteral("en")) {
            EXPECT_EQ(*notice, QStringLiteral("Some values in settings.json could not be read. A limit that "
                                              "could not be read removes nothing from the history. Changing "
                                              "any setting saves the values that stand in for them: "
                                              "preferredTranslationLanguages: the defaults, customActions: "
                                              "the readable entries, and %1 more.")
                                   .arg(settings.unreadableKeys.size() - 2));
        }
        DataFolderProblem linkProblem;
        linkProblem.reason = DataFolderProblem::Reason::linkToSharedFolder;
        linkProblem.folder = QDir::home().filePath(QStringLiteral(".local/share/org.corvalo.Corvalo"));
        linkProblem.target = QDir::home().filePath(QStringLiteral("dotfiles/shared/corvalo-history"));
        const QString linkNotice = dataFolderNotice(linkProblem);
        EXPECT_TRUE(linkNotice.contains(QStringLiteral("~/.local/share/org.corvalo.Corvalo")));
        EXPECT_TRUE(linkNotice.contains(QStringLiteral("~/dotfiles/shared/corvalo-history")));
        // A link loop in place of an image folder: said as a loop, of that folder.
        DataFolderProblem loopProblem;
        loopProblem.reason = DataFolderProblem::Reason::linkLoop;
        loopProblem.inDataFolder = true;
        loopProblem.folder = QDir::home().filePath(QStringLiteral(".local/share/org.corvalo.Corvalo/Clipboard"));
        loopProblem.target = QDir::home().filePath(QStringLiteral("dotfiles/clipboard-images"));
        const QString loopNotice = dataFolderNotice(loopProblem);
        EXPECT_TRUE(loopNotice.contains(QStringLiteral("~/.local/share/org.corvalo.Corvalo/Clipboard")));
        EXPECT_TRUE(loopNotice.contains(QStringLiteral("~/dotfiles/clipboard-images")));
        EXPECT_NE(loopNotice, dataFolderNotice(DataFolderProblem{DataFolderProblem::Reason::danglingLink,
                                                                 loopProblem.folder, loopProblem.target,
                                                                 FileError{}, true}));
        if (language == QStringLiteral("en")) {
            EXPECT_EQ(loopNotice, QStringLiteral("~/.local/share/org.corvalo.Corvalo/Clipboard is not used as a "
                                                 "folder of Corvalo’s data: it is a link to "
                                                 "~/dotfiles/clipboard-images, which leads back to it in a loop. "
                                                 "The history whose images it holds is not read, and none of it "
                                                 "is saved in this run."));
        }
        for (const QString& shown : {*notice, linkNotice, loopNotice}) {
            ToastPanel* panel = coordinator.presentToast(shown, QStringLiteral("exclamationmark.triangle"),
                                                         ToastPresentationStyle::extended);
            EXPECT_FALSE(panel->shownText().contains(QChar(0x2026))) << panel->shownText().toStdString();
            // Lines are broken between words, or between any two characters in CJK.
            const auto withoutSpaces = [](QString text) {
                return text.remove(QRegularExpression(QStringLiteral("\\s")));
            };
            EXPECT_EQ(withoutSpaces(panel->shownText()), withoutSpaces(shown));
        }
    }
    UserDefaults::remove(UserDefaults::displayLanguageKey);
    AppLocalizedRoot::displayLanguageDidChange();
}

TEST(TextLineLimit, KeepsWhatFitsAndMarksWhatWasLeftOut) {
    const QFont font = QApplication::font();
    EXPECT_EQ(textLimitedToLines(QStringLiteral("short"), font, 300, 2), QStringLiteral("short"));
    EXPECT_EQ(textLimitedToLines(QStringLiteral("one\ntwo"), font, 300, 2), QStringLiteral("one\ntwo"));
    EXPECT_EQ(textLimitedToLines(QStringLiteral("one\ntwo\nthree"), font, 300, 2),
              QStringLiteral("one\ntwo three"));
    const QString cut = textLimitedToLines(longMessage, font, 200, 2);
    EXPECT_EQ(cut.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026)));
    EXPECT_TRUE(textLimitedToLines(longMessage, font, 200, 0).isEmpty());
}

TEST_F(ToastPanelTest, ANewToastHidesThePreviousOneWhoseTimerThenLeavesTheNewOneAlone) {
    using std::chrono::milliseconds;
    QPointer<ToastPanel> first = coordinator.presentToast(
        QStringLiteral("First"), QStringLiteral("checkmark"), ToastPresentationStyle::standard);
    toastClock.advance(milliseconds(500));
    QPointer<ToastPanel> second = coordinator.presentToast(
        QStringLiteral("Second"), QStringLiteral("checkmark"), ToastPresentationStyle::standard);
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(coordinator.toastPanel(), second);

    // The first one's time runs out: it is removed, the second stays.
    toastClock.advance(milliseconds(1300));
    removeDueToasts();
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(coordinator.toastPanel(), second);

    toastClock.advance(milliseconds(500));
    removeDueToasts();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(coordinator.toastPanel(), nullptr);
}

TEST_F(ToastPanelTest, EachStyleStaysOnScreenForItsTime) {
    using std::chrono::milliseconds;
    for (ToastPresentationStyle style : {ToastPresentationStyle::standard, ToastPresentationStyle::emphasized,
                                         ToastPresentationStyle::extended}) {
        const milliseconds duration(ToastStyleMetrics::of(style).durationMilliseconds);
        QPointer<ToastPanel> panel =
            coordinator.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"), style);
        toastClock.advance(duration - milliseconds(1));
        removeDueToasts();
        ASSERT_FALSE(panel.isNull()) << "still there until its time is up";
        EXPECT_TRUE(panel->isVisible());
        toastClock.advance(milliseconds(1));
        removeDueToasts();
        EXPECT_TRUE(panel.isNull());
        EXPECT_EQ(coordinator.toastPanel(), nullptr);
    }
}

TEST_F(ToastPanelTest, AToastGoesWithItsCoordinator) {
    QPointer<ToastPanel> panel;
    {
        PanelCoordinator shortLived(
            *harness.model, PanelCoordinator::Platform{harness.workspace, harness.keystrokes, harness.trust});
        panel = shortLived.presentToast(QStringLiteral("Copied"), QStringLiteral("checkmark"),
                                        ToastPresentationStyle::extended);
    }
    EXPECT_TRUE(panel.isNull());
}

class PanelCoordinatorTest : public ToastPanelTest {};

TEST_F(PanelCoordinatorTest, APresentationRemembersTheApplicationInFrontAndPublishesItsState) {
    const RunningApplication editor = testing::testApplication(0x400001, 4242, QStringLiteral("Editor"));
    harness.workspace.frontmost = editor;
    const QUuid before = harness.model->historyPresentationID();

    coordinator.showHistory(HistorySelectionMode::paste, HistoryPresentationScope::snippets, std::nullopt,
                            false);
    EXPECT_EQ(coordinator.returnApplication(), editor);
    EXPECT_EQ(harness.model->historySelectionMode(), HistorySelectionMode::paste);
    EXPECT_EQ(harness.model->historyPresentationScope(), HistoryPresentationScope::snippets);
    EXPECT_NE(harness.model->historyPresentationID(), before);

    // Opened while the program itself is in front: nothing to return to.
    RunningApplication ownWindow = testing::testApplication(0x500001, 1, QStringLiteral("Corvalo"));
    ownWindow.isThisProcess = true;
    harness.workspace.frontmost = ownWindow;
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    EXPECT_FALSE(coordinator.returnApplication().has_value());

    // Nothing in front (the desktop has the focus): nothing either.
    harness.workspace.frontmost = editor;
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    harness.workspace.frontmost.reset();
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    EXPECT_FALSE(coordinator.returnApplication().has_value());
}

TEST_F(PanelCoordinatorTest, ACaptureRemembersTheApplicationInFrontOnlyWhenThereIsOne) {
    const RunningApplication editor = testing::testApplication(0x400001, 4242, QStringLiteral("Editor"));
    harness.workspace.frontmost = editor;
    coordinator.rememberExternalFrontmostApplication();
    EXPECT_EQ(coordinator.returnApplication(), editor);
    harness.workspace.frontmost.reset();
    coordinator.rememberExternalFrontmostApplication();
    EXPECT_EQ(coordinator.returnApplication(), editor) << "what was remembered stays";
}

TEST_F(PanelCoordinatorTest, PresentingTheLibraryOrClosingPanelsDropsACopyOfTheSelectionUnlessKept) {
    ClipboardController& watcher = harness.model->clipboardController();
    const ClipboardSourceMetadata source{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"),
                                         4242};
    watcher.beginSelectionCopy(source, std::chrono::milliseconds(750));
    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, true);
    EXPECT_TRUE(watcher.hasPendingSelectionCopy()) << "the copy-the-selection hot key keeps its request";

    coordinator.showHistory(HistorySelectionMode::copy, HistoryPresentationScope::all, std::nullopt, false);
    EXPECT_FALSE(watcher.hasPendingSelectionCopy());

    watcher.beginSelectionCopy(source, std::chrono::milliseconds(750));
    coordinator.closeTransientPanels();
    EXPECT_FALSE(watcher.hasPendingSelectionCopy());
}

} // namespace
} // namespace corvalo

namespace corvalo {
namespace {

class PinnedScreenshotTest : public ToastPanelTest {};

TEST_F(PinnedScreenshotTest, EveryPinIsItsOwnTitledWindowAndClosingOneReleasesIt) {
    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::yellow);

    coordinator.showPin(large);
    coordinator.showPin(small);
    coordinator.showPin(small);
    const QList<PinnedScreenshotPanel*> pins = coordinator.pinPanels();
    ASSERT_EQ(pins.size(), 3);
    EXPECT_EQ(pins.at(0)->size(), QSize(720, 540));
    EXPECT_EQ(pins.at(1)->size(), QSize(240, 160));
    for (PinnedScreenshotPanel* pin : pins) {
        EXPECT_TRUE(pin->isVisible());
        EXPECT_EQ(pin->windowTitle(), QStringLiteral("Pinned Screenshot"));
        EXPECT_TRUE(pin->windowFlags().testFlag(Qt::Tool));
    }

    QPointer<PinnedScreenshotPanel> closed(pins.at(0));
    ASSERT_TRUE(closed->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()); // the window and its image are gone
    EXPECT_EQ(coordinator.pinPanels(), (QList<PinnedScreenshotPanel*>{pins.at(1), pins.at(2)}));
    EXPECT_TRUE(pins.at(1)->isVisible());
}

} // namespace
} // namespace corvalo

namespace corvalo {
namespace {

class CaptureActionPanelTest : public ToastPanelTest {
protected:
    void SetUp() override {
        ToastPanelTest::SetUp();
        harness.model->setPanelCoordinator(&coordinator);
    }

    ScreenshotCapturePayload payload() { return testing::whiteScreenshot(QRect(100, 100, 640, 480)); }
    ScreenshotEntry stored(const ScreenshotCapturePayload& captured) {
        return *harness.model->screenshotStore().add(captured.pngData(), 640, 480);
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(CaptureActionPanelTest, ANewPanelWaitsForTheUserAndEveryShowReplacesThePreviousPanel) {
    const ScreenshotCapturePayload captured = payload();
    coordinator.showCaptureActions(captured, stored(captured));
    QPointer<CaptureActionPanel> first = coordinator.capturePanel();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->size(), QSize(600, 284));
    EXPECT_EQ(first->statusTitle(), QStringLiteral("Text has not been extracted yet"));
    EXPECT_TRUE(first->copyButton()->text().startsWith(QStringLiteral("Copy Image")));
    EXPECT_TRUE(first->extractButton()->text().startsWith(QStringLiteral("Extract Text")));
    const QLabel* detail = first->findChild<QLabel*>(QStringLiteral("captureDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), QStringLiteral("640 \u00D7 480 \u00B7 added to screenshot history"));

    coordinator.showCaptureActions(captured, stored(captured));
    settle();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(coordinator.capturePanel());

    // A capture closes it.
    QPointer<CaptureActionPanel> second = coordinator.capturePanel();
    coordinator.closeTransientPanels();
    settle();
    EXPECT_TRUE(second.isNull());
}

TEST_F(CaptureActionPanelTest, CtrlOExtractsAndKeepsThePanelReturnCopiesTheImageAndClosesEscapeCloses) {
    const ScreenshotCapturePayload captured = payload();
    coordinator.showCaptureActions(captured, stored(captured));
    QPointer<CaptureActionPanel> panel = coordinator.capturePanel();
    ASSERT_TRUE(panel);

    QTest::keyClick(panel, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(panel->viewModel().ocrState().kind, CaptureActionViewModel::OCRState::Kind::recognizing);
    EXPECT_FALSE(panel->extractButton()->isEnabled());
    settle();
    ASSERT_TRUE(panel); // still open
    // The blank image has no text.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return panel->viewModel().ocrState().kind == CaptureActionViewModel::OCRState::Kind::noText; },
        20000));
    EXPECT_EQ(panel->statusTitle(), QStringLiteral("No readable text found"));
    EXPECT_TRUE(panel->extractButton()->text().startsWith(QStringLiteral("Read Again")));

    QTest::keyClick(panel, Qt::Key_Return);
    settle();
    EXPECT_TRUE(panel.isNull());
    EXPECT_TRUE(harness.pasteboard.contents().contains(QStringLiteral("public.png")));
    ASSERT_NE(coordinator.toastPanel(), nullptr);
    EXPECT_EQ(coordinator.toastPanel()->message(), QStringLiteral("Copied"));

    coordinator.showCaptureActions(captured, stored(captured));
    panel = coordinator.capturePanel();
    QTest::keyClick(panel, Qt::Key_Escape, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(panel.isNull());
}

TEST_F(PinnedScreenshotTest, APinOfAScaleTwoCaptureIsItsSizeInPointsAndUnstretched) {
    // 620 × 120 points taken at scale 2; a pin is never lower than 160 points.
    QImage retina(1240, 240, QImage::Format_RGB32);
    retina.fill(Qt::blue);
    retina.setDevicePixelRatio(2);
    coordinator.showPin(retina);
    ASSERT_EQ(coordinator.pinPanels().size(), 1);
    PinnedScreenshotPanel* pin = coordinator.pinPanels().first();
    EXPECT_EQ(pin->size(), QSize(620, 160));

    // The image fills the width and keeps its height, centred: 20 points of background
    // above and below.
    const QImage shown = pin->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    const auto at = [&](int x, int y) { return QColor(shown.pixel(qRound(x * ratio), qRound(y * ratio))); };
    EXPECT_EQ(at(310, 80), QColor(Qt::blue));
    EXPECT_EQ(at(2, 22), QColor(Qt::blue));
    EXPECT_EQ(at(617, 137), QColor(Qt::blue));
    EXPECT_NE(at(310, 10), QColor(Qt::blue));
    EXPECT_NE(at(310, 150), QColor(Qt::blue));
}

} // namespace
} // namespace corvalo
