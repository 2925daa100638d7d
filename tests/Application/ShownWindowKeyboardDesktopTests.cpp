// A window the user's key shows over another application, under a window manager that
// keeps newly shown windows from the keyboard (herbstluftwm): asked for as the user's own
// action it takes the keys, but only while the user is still where the key was pressed.
// The program's events are read only when the test lets them be, as on a busy machine where
// they are read late.
#include "PeerWindow.h"
#include "PrivateDesktop.h"

#include "Platform/X11KeyboardFocusTaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::outputOf;
using testing::PeerWindow;
using testing::PrivateDesktop;
using testing::waitFor;
using testing::WindowManager;

QString focusedWindow() {
    return outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
}

void xdotool(const QString& command, const PeerWindow& window) {
    QProcess::execute(QStringLiteral("xdotool"), {command, window.id()});
}

// Gives the window the keys, as the user's click does; waits until it has them.
bool activate(const PeerWindow& window) {
    xdotool(QStringLiteral("windowactivate"), window);
    return waitFor([&] { return focusedWindow() == window.id(); }, 10000);
}

bool isViewable(const PeerWindow& window) {
    return outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window.id()})
        .contains(QStringLiteral("IsViewable"));
}

// Reads the program's events until the window has the keys, or for as long as it takes a
// late request to arrive when it must not.
bool keysReach(const PeerWindow& window, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (focusedWindow() == window.id()) {
            return true;
        }
    }
    return false;
}

class ShownWindowKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.isReady());
        ASSERT_NE(user.window(), 0U);
        ASSERT_NE(other.window(), 0U);
        ASSERT_NE(shown.window(), 0U);
        // The shown window waits, unmapped, for the user's key.
        xdotool(QStringLiteral("windowunmap"), shown);
        ASSERT_TRUE(waitFor([&] { return !isViewable(shown); }, 10000));
        ASSERT_TRUE(activate(user)) << "the user works in an application";
    }

    // Shows the window as the user's key does; events not yet read.
    void press() {
        taker.takeFocusWhenMappedUnlessItMoved(shown.window());
        xdotool(QStringLiteral("windowmap"), shown);
        ASSERT_TRUE(waitFor([&] { return isViewable(shown); }, 10000));
    }

    // Without its usual settings, whose rule gives new windows the focus once its start
    // script has run (sometimes before a window of the test is mapped, sometimes after).
    PrivateDesktop desktop{QSize(1024, 600),
                           {QStringLiteral("herbstluftwm"),
                            QStringLiteral("herbstluftwm"),
                            {QStringLiteral("--autostart"), QStringLiteral("/bin/true")}}};
    PeerWindow user{QStringLiteral("Notes")};
    PeerWindow other{QStringLiteral("Browser"), QStringLiteral("300,200")};
    PeerWindow shown{QStringLiteral("Shown")};
    X11KeyboardFocusTaker taker{qgetenv("DISPLAY")};
};

TEST_F(ShownWindowKeyboard, TakesTheKeysWhileTheUserStaysWhereTheKeyWasPressed) {
    press();
    EXPECT_TRUE(keysReach(shown, 10000)) << "the keys are in " << focusedWindow().toStdString();
}

TEST_F(ShownWindowKeyboard, LeavesTheKeysWhereTheUserTurnedBeforeItWasMapped) {
    taker.takeFocusWhenMappedUnlessItMoved(shown.window());
    ASSERT_TRUE(activate(other));
    xdotool(QStringLiteral("windowmap"), shown);
    ASSERT_TRUE(waitFor([&] { return isViewable(shown); }, 10000));
    EXPECT_FALSE(keysReach(shown, 1500));
    EXPECT_EQ(focusedWindow(), other.id());
}

TEST_F(ShownWindowKeyboard, LeavesTheKeysWithTheUserWhoHadItAndTurnedBack) {
    press();
    // Given the keys by other means (the window manager, a click), then the user went back,
    // all before the program read a thing.
    ASSERT_TRUE(activate(shown));
    ASSERT_TRUE(activate(user));
    EXPECT_FALSE(keysReach(shown, 1500));
    EXPECT_EQ(focusedWindow(), user.id());
}

} // namespace
} // namespace corvalo
