// The shell on a real X display with a tray: the tray menu, reopening, the first
// presentation, the About panel and quitting from the menu.
#include "PresenceLogLines.h"

#include "Application/ApplicationDelegate.h"
#include "Application/MenuBarContent.h"
#include "Application/PanelCoordinator.h"
#include "Application/PresenceWindows.h"
#include "Clipboard/ClipboardController.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Onboarding/OnboardingPanel.h"
#include "UI/SymbolIcons.h"
#include "UI/ToastPanel.h"
#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

const QString keyGrabPeer = QStringLiteral(CORVALO_KEY_GRAB_PEER);

// Whether another client could grab Ctrl+Shift+C now (with every lock-key variant).
bool anotherClientCanGrabControlShiftC() {
    return QProcess::execute(keyGrabPeer, {QStringLiteral("try"), QStringLiteral("c"),
                                           QStringLiteral("ctrl+shift"), QStringLiteral("all")}) == 0;
}

// Another application copies the text (xclip keeps offering it until it is replaced).
void copyWithXclip(const QString& text) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted(5000));
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(5000));
}

// Where the X server has a top-level window, as the user sees it; Qt only knows where
// it asked for it and what the window manager has told it since.
QPoint serverPosition(const QWidget& window) {
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::number(window.windowHandle()->winId())});
    if (!xwininfo.waitForFinished(5000)) {
        return {-1, -1};
    }
    const QString text = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const auto value = [&text](const QString& name) {
        const QRegularExpressionMatch match =
            QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return {value(QStringLiteral("Absolute upper-left X")), value(QStringLiteral("Absolute upper-left Y"))};
}

QStringList menuTitles(const QMenu& menu) {
    QStringList titles;
    for (const QAction* action : menu.actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("---") : MenuBarContent::titleOf(action));
    }
    return titles;
}

QAction* menuItem(const QMenu& menu, MenuBarCommand command) {
    for (QAction* action : menu.actions()) {
        if (MenuBarContent::commandOf(action) == command) {
            return action;
        }
    }
    return nullptr;
}

// A window that refuses to close, as one holding unsaved work may.
class RefusingToClose : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class ApplicationDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "needs an X display with a tray: scripts/test-desktop.sh tray ...";
        PresenceWindows::setActivationPolicy(ActivationPolicy::accessory);
    }

    // Launches, waits for the first presentation (the tutorial or the library) and puts it
    // away, for the tests of what follows it.
    static void launchPastTheFirstPresentation(ApplicationDelegate& delegate) {
        delegate.applicationDidFinishLaunching();
        PanelCoordinator& coordinator = *delegate.coordinator();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return (coordinator.onboardingPanel() != nullptr &&
                        coordinator.onboardingPanel()->isVisible()) ||
                       (coordinator.historyPanel() != nullptr && coordinator.historyPanel()->isVisible());
            },
            2000));
        coordinator.closeTransientPanels();
    }

    // Marks the tutorial as done, so that launching opens the library.
    void skipTutorial() {
        AppSettings settings;
        settings.onboardingProgress.status = OnboardingStatus::completed;
        SettingsStore store;
        store.setSettings(settings);
    }

    corvalo::testing::TemporaryHome home;
};

TEST_F(ApplicationDelegateTest, TheTrayShowsTheMenuInOrderAndTheHotKeysAreHeld) {
    ApplicationDelegate delegate;
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    ASSERT_NE(delegate.trayIcon(), nullptr);
    EXPECT_TRUE(delegate.trayIcon()->isVisible());
    EXPECT_FALSE(delegate.trayIcon()->icon().isNull());
    ASSERT_EQ(delegate.trayIcon()->contextMenu(), delegate.menuBarContent()->menu());
    EXPECT_EQ(
        menuTitles(*delegate.trayIcon()->contextMenu()),
        QStringList({"Open Clipboard", "Paste from History", "Snippets", "---", "Screenshot", "OCR and Copy",
                     "---", "Check for Updates…", "About Corvalo", "Settings…", "Quit Corvalo"}));

    EXPECT_TRUE(delegate.model().featuresStarted());
    EXPECT_TRUE(delegate.model().clipboardController().isWatching());
    ASSERT_EQ(delegate.model().hotKeyStatuses().size(), 5u);
    for (const auto& [action, status] : delegate.model().hotKeyStatuses()) {
        EXPECT_EQ(status, HotKeyRegistrationStatus::registered()) << rawValue(action).toStdString();
    }
    EXPECT_FALSE(anotherClientCanGrabControlShiftC());
}

TEST_F(ApplicationDelegateTest, TheTrayMenuSpeaksTheDisplayLanguage) {
    corvalo::testing::TranslatedStringsBundle bundle(
        {{QStringLiteral("de"),
          QJsonObject{
              {QStringLiteral("menu.clipboard"), QStringLiteral("Zwischenablage öffnen")},
              {QStringLiteral("menu.paste_clipboard"), QStringLiteral("Aus dem Verlauf einsetzen")},
              {QStringLiteral("menu.snippets"), QStringLiteral("Textbausteine")},
              {QStringLiteral("menu.screenshot"), QStringLiteral("Bildschirmfoto")},
              {QStringLiteral("menu.ocr"), QStringLiteral("Texterkennung und kopieren")},
              {QStringLiteral("menu.check_updates"), QStringLiteral("Nach Updates suchen …")},
              {QStringLiteral("menu.about"), QStringLiteral("Über Corvalo")},
              {QStringLiteral("menu.settings"), QStringLiteral("Einstellungen …")},
              {QStringLiteral("menu.quit"), QStringLiteral("Corvalo beenden")},
          }}});
    bundle.setDisplayLanguage(QStringLiteral("de"));
    ApplicationDelegate delegate;
    delegate.applicationDidFinishLaunching();
    QMenu* menu = delegate.trayIcon()->contextMenu();
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menuTitles(*menu),
              QStringList({"Zwischenablage öffnen", "Aus dem Verlauf einsetzen", "Textbausteine", "---",
                           "Bildschirmfoto", "Texterkennung und kopieren", "---", "Nach Updates suchen …",
                           "Über Corvalo", "Einstellungen …", "Corvalo beenden"}));
    EXPECT_EQ(menu->locale().language(), QLocale::German);
    menu->hide();
}

TEST_F(ApplicationDelegateTest, QuittingFromTheMenuReleasesTheHotKeysStopsWatchingAndKeepsTheHistory) {
    ApplicationDelegate delegate;
    delegate.applicationDidFinishLaunching();
    AppModel& model = delegate.model();
    ASSERT_FALSE(anotherClientCanGrabControlShiftC());

    copyWithXclip(QStringLiteral("copied before quitting"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.clipboardStore().entries().isEmpty(); }, 5000));

    menuItem(*delegate.menuBarContent()->menu(), MenuBarCommand::quit)->trigger();
    EXPECT_FALSE(model.featuresStarted());
    EXPECT_FALSE(model.clipboardController().isWatching());
    EXPECT_TRUE(anotherClientCanGrabControlShiftC()) << "the hot keys were given back to the desktop";

    QFile history(home.dataFolder() + QStringLiteral("/clipboard.json"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    EXPECT_TRUE(history.readAll().contains("copied before quitting"));

    copyWithXclip(QStringLiteral("copied after quitting"));
    QTest::qWait(1200);
    EXPECT_EQ(model.clipboardStore().entries().size(), 1) << "nothing is recorded once the program quit";

    // A second launch that asks to reopen now opens nothing.
    const QUuid presented = model.historyPresentationID();
    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(model.historyPresentationID(), presented);
}

TEST_F(ApplicationDelegateTest, QuittingEndsTheProgramWhicheverWindowRefusesToClose) {
    ApplicationDelegate delegate;
    launchPastTheFirstPresentation(delegate);
    RefusingToClose window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // As in the program: the tray's Quit arrives while the application's event loop runs.
    QTimer::singleShot(
        0, &delegate, [&] { menuItem(*delegate.menuBarContent()->menu(), MenuBarCommand::quit)->trigger(); });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stillRunning.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the event loop ended at once";
    EXPECT_FALSE(delegate.model().featuresStarted());
}

TEST_F(ApplicationDelegateTest, ReopeningWithoutAVisibleWindowOpensTheLibraryToCopy) {
    skipTutorial();
    ApplicationDelegate delegate;
    delegate.applicationDidFinishLaunching();
    QTest::qWait(50);
    const QUuid launched = delegate.model().historyPresentationID();
    testing::PresenceLogLines log;

    EXPECT_FALSE(delegate.applicationShouldHandleReopen(false));
    EXPECT_NE(delegate.model().historyPresentationID(), launched);
    EXPECT_EQ(delegate.model().historySelectionMode(), HistorySelectionMode::copy);
    EXPECT_EQ(delegate.model().historyPresentationScope(), HistoryPresentationScope::all);
    EXPECT_TRUE(
        testing::PresenceLogLines::lines().contains(QStringLiteral("reopen; visible windows: false")));

    // With a window of the program on screen, nothing opens.
    delegate.perform(MenuBarCommand::about);
    const QUuid before = delegate.model().historyPresentationID();
    delegate.reopen();
    EXPECT_EQ(delegate.model().historyPresentationID(), before);
    EXPECT_TRUE(testing::PresenceLogLines::lines().contains(QStringLiteral("reopen; visible windows: true")));
}

TEST_F(ApplicationDelegateTest, EveryLaunchEndsWithOneFirstPresentation) {
    skipTutorial();
    ApplicationDelegate delegate;
    const QUuid created = delegate.model().historyPresentationID();
    delegate.model().beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::snippets,
                                              false);
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.model().historySelectionMode(), HistorySelectionMode::paste)
        << "not before the next turn";

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return delegate.model().historySelectionMode() == HistorySelectionMode::copy; }, 2000));
    EXPECT_EQ(delegate.model().historyPresentationScope(), HistoryPresentationScope::all);
    const QUuid presented = delegate.model().historyPresentationID();
    EXPECT_NE(presented, created);
    QTest::qWait(200);
    EXPECT_EQ(delegate.model().historyPresentationID(), presented) << "only once per launch";
}

TEST_F(ApplicationDelegateTest, TheFirstLaunchOpensTheTutorialAndTheNextOneTheLibrary) {
    {
        ApplicationDelegate delegate;
        delegate.applicationDidFinishLaunching();
        PanelCoordinator& coordinator = *delegate.coordinator();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return coordinator.onboardingPanel() != nullptr && coordinator.onboardingPanel()->isVisible();
            },
            2000));
        EXPECT_EQ(coordinator.historyPanel(), nullptr);
        // Centred on the screen, not left where a new window lands: where it is once the
        // window manager has placed and mapped it, not only where the program asked.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const QWidget* tutorial = coordinator.onboardingPanel();
        const QPoint centred(available.x() + (available.width() - tutorial->width()) / 2,
                             available.y() + (available.height() - tutorial->height()) / 2);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return tutorial->windowHandle() != nullptr && tutorial->windowHandle()->isExposed(); },
            5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return serverPosition(*tutorial) == centred; }, 3000))
            << "at " << serverPosition(*tutorial).x() << "," << serverPosition(*tutorial).y();
        ASSERT_NE(delegate.model().onboardingSession(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [] { return PresenceWindows::activationPolicy() == ActivationPolicy::regular; }, 2000));
        coordinator.performOnboardingKeyboardCommand(OnboardingKeyboardCommand::skipTutorial,
                                                     *delegate.model().onboardingSession());
        EXPECT_FALSE(coordinator.onboardingPanel()->isVisible());
    }
    ApplicationDelegate delegate;
    delegate.applicationDidFinishLaunching();
    PanelCoordinator& coordinator = *delegate.coordinator();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return coordinator.historyPanel() != nullptr && coordinator.historyPanel()->isVisible(); },
        2000));
    EXPECT_EQ(coordinator.onboardingPanel(), nullptr);
    EXPECT_EQ(delegate.model().settingsStore().settings().onboardingProgress.status,
              OnboardingStatus::skipped);
}

TEST_F(ApplicationDelegateTest, TheAboutPanelIsUserFacing) {
    ApplicationDelegate delegate;
    launchPastTheFirstPresentation(delegate);
    delegate.perform(MenuBarCommand::about);
    QWidget* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("corvalo.about") && window->isVisible()) {
            about = window;
        }
    }
    ASSERT_NE(about, nullptr);
    // The program's own icon, and room for the whole title beside the title bar's icon
    // and buttons (openbox cut a box sized by its texts to "Abo… valo").
    auto* box = qobject_cast<QMessageBox*>(about);
    ASSERT_NE(box, nullptr);
    const QImage icon = box->iconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon, SymbolIcons::applicationIcon()
                        .pixmap(icon.deviceIndependentSize().toSize(), icon.devicePixelRatio())
                        .toImage()
                        .convertToFormat(QImage::Format_ARGB32));
    QFont titleFont = box->font();
    titleFont.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 100);
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return PresenceWindows::activationPolicy() == ActivationPolicy::regular; }, 2000));
    about->close();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return PresenceWindows::activationPolicy() == ActivationPolicy::accessory; }, 2000));
}

// Ctrl+W closes the About panel, as it closes every closable window of the program.
TEST_F(ApplicationDelegateTest, TheAboutPanelClosesOnControlW) {
    ApplicationDelegate delegate;
    launchPastTheFirstPresentation(delegate);
    delegate.perform(MenuBarCommand::about);
    QPointer<QWidget> about;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("corvalo.about") && window->isVisible()) {
            about = window;
        }
    }
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return about.isNull() || !about->isVisible(); }, 2000));
}

TEST_F(ApplicationDelegateTest, AToastLeavesTheWindowTheUserIsInActive) {
    ApplicationDelegate delegate;
    launchPastTheFirstPresentation(delegate);
    QWidget working;
    working.setWindowTitle(QStringLiteral("The user's work"));
    working.resize(300, 200);
    working.show();
    working.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&working));

    // The longest-lived style, and checked before it is read: the toast removes itself on
    // the event loop's timer, which a loaded machine can reach during the waits.
    QPointer<ToastPanel> toast = delegate.coordinator()->presentToast(
        QStringLiteral("Copied"), QStringLiteral("checkmark"), ToastPresentationStyle::extended);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toast));
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activeWindow(), &working);
    ASSERT_FALSE(toast.isNull());
    EXPECT_TRUE(toast->isVisible());
}

} // namespace
} // namespace corvalo
