// A window the user's key shows over another application, under a window manager that
// keeps newly shown windows from the keyboard (herbstluftwm): asked for as the user's own
// action it takes the keys, but only while the user is still where the key was pressed.
// The program's events are read only when the test lets them be, as on a busy machine where
// they are read late.
#include "PeerWindow.h"
#include "PrivateDesktop.h"

#include "Platform/X11Connection.h"
#include "Platform/X11KeyboardFocusTaker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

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

// A window asked for again as the user's action (the library after the image editor closed
// over it) where the window manager already names it active but the keyboard is elsewhere:
// awesome, after another window closed, sometimes leaves the keyboard in its own window for
// "no client" while it names the window active, and changes nothing when asked again.
class KeyboardOfTheActiveWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.isReady());
        ASSERT_NE(library.window(), 0U);
        ASSERT_TRUE(activate(library));
    }

    PrivateDesktop desktop{QSize(1024, 600), WindowManager::awesome()};
    PeerWindow library{QStringLiteral("Library")};
    X11KeyboardFocusTaker taker{qgetenv("DISPLAY")};
};

TEST_F(KeyboardOfTheActiveWindow, TakesTheKeysFromAwesomesWindowForNoClient) {
    const QStringList found =
        testing::windowsFound({QStringLiteral("--name"), QStringLiteral("^Awesome no input window$")});
    ASSERT_FALSE(found.isEmpty());
    const QString noClient = found.first().trimmed();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), noClient});
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == noClient; }, 10000));
    ASSERT_TRUE(
        outputOf(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
            .contains(QStringLiteral("0x%1").arg(library.window(), 0, 16)))
        << "awesome still names the window active";

    taker.takeFocusWhenMapped(library.window());
    EXPECT_TRUE(keysReach(library, 10000)) << "the keys are in " << focusedWindow().toStdString();
}

// The same judged without a window manager, which leaves the root's active window and the
// windows' WM_STATE as the test sets them: the request then moves nothing by itself.
struct KeyboardCase {
    const char* name;
    bool namedActiveBeforeTheRequest;
    bool namedActiveAfterTheRequest;
    bool keysInAnApplicationsWindow;
    bool taken;
};

void PrintTo(const KeyboardCase& row, std::ostream* out) {
    *out << row.name;
}

class KeyboardOfTheNamedActiveWindow : public ::testing::TestWithParam<KeyboardCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.isReady());
        ASSERT_NE(library.window(), 0U);
        ASSERT_NE(other.window(), 0U);
        display = X11Connection::open(qgetenv("DISPLAY"));
        ASSERT_TRUE(display);
        // The activation requests sent to a window manager reach the test too.
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(display->get(), display->root(), XCB_CW_EVENT_MASK, &events);
        xcb_flush(display->get());
    }

    // Reads the program's events until it has asked for the library to be made active.
    bool waitForTheRequest() const {
        const xcb_atom_t activeWindow = display->atom("_NET_ACTIVE_WINDOW");
        return waitFor(
            [&] {
                QCoreApplication::processEvents();
                while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(display->get())}) {
                    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
                    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                        message->type == activeWindow && message->window == library.window()) {
                        return true;
                    }
                }
                return false;
            },
            10000);
    }

    void nameActive(quint64 window) const {
        const auto id = xcb_window_t(window);
        xcb_change_property(display->get(), XCB_PROP_MODE_REPLACE, display->root(),
                            display->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &id);
        xcb_flush(display->get());
    }

    // As a window manager marks the windows it manages.
    void markAsAnApplicationsWindow(quint64 window) const {
        const quint32 normal[] = {1, XCB_NONE};
        const xcb_atom_t state = display->atom("WM_STATE");
        xcb_change_property(display->get(), XCB_PROP_MODE_REPLACE, xcb_window_t(window), state, state, 32, 2,
                            normal);
        xcb_flush(display->get());
    }

    PrivateDesktop desktop{QSize(1024, 600), WindowManager::none()};
    PeerWindow library{QStringLiteral("Library")};
    PeerWindow other{QStringLiteral("Notes"), QStringLiteral("300,200")};
    X11KeyboardFocusTaker taker{qgetenv("DISPLAY")};
    std::unique_ptr<X11Connection> display;
};

TEST_P(KeyboardOfTheNamedActiveWindow, TakesTheKeysOnlyFromNoApplicationsWindow) {
    const KeyboardCase& row = GetParam();
    if (row.keysInAnApplicationsWindow) {
        markAsAnApplicationsWindow(other.window());
    }
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), other.id()});
    ASSERT_TRUE(waitFor([&] { return focusedWindow() == other.id(); }, 10000));
    nameActive(row.namedActiveBeforeTheRequest ? library.window() : other.window());

    taker.takeFocusWhenMapped(library.window());
    if (row.namedActiveAfterTheRequest) {
        // As a manager names it once it has read the request.
        ASSERT_TRUE(waitForTheRequest());
        nameActive(library.window());
    }
    EXPECT_EQ(keysReach(library, row.taken ? 10000 : 1500), row.taken)
        << "the keys are in " << focusedWindow().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeyboardOfTheNamedActiveWindow,
    ::testing::Values(KeyboardCase{"NamedActiveKeysInNoApplication", true, false, false, true},
                      KeyboardCase{"NamedActiveOnceAskedKeysInNoApplication", false, true, false, true},
                      KeyboardCase{"NamedActiveKeysInAnotherApplication", true, false, true, false},
                      KeyboardCase{"AnotherNamedActiveKeysInNoApplication", false, false, false, false}),
    [](const ::testing::TestParamInfo<KeyboardCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace corvalo
