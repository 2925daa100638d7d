// The application to return to and paste into, found on real desktops: through the window
// manager's active window where it keeps one, through the X input focus where it keeps
// none (twm, no window manager), and nothing where no window has the keys.
#include "PrivateDesktop.h"

#include "Platform/X11ApplicationWorkspace.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <memory>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::PrivateDesktop;
using testing::waitFor;
using testing::WindowManager;

// Another application's window; its id once it says it is active.
class PeerWindow {
public:
    explicit PeerWindow(const QString& title) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.start(
            QStringLiteral(CORVALO_WINDOW_PEER),
            {QStringLiteral("--title"), title, QStringLiteral("--position"), QStringLiteral("100,100")});
        waitFor(
            [&] {
                m_process.waitForReadyRead(50);
                m_output += m_process.readAllStandardOutput();
                const qsizetype ready = m_output.indexOf("ready ");
                const qsizetype end = m_output.indexOf('\n', ready);
                if (ready >= 0 && end > ready) {
                    m_window = m_output.mid(ready + 6, end - ready - 6).toULongLong();
                }
                return m_window != 0;
            },
            30000);
    }
    ~PeerWindow() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint64 window() const { return m_window; }

private:
    QProcess m_process;
    QByteArray m_output;
    quint64 m_window = 0;
};

struct Road {
    const char* what;
    WindowManager windowManager;
};

class ReturnApplication : public ::testing::TestWithParam<Road> {};

TEST_P(ReturnApplication, IsTheWindowWithTheKeysAndTakesThemBack) {
    PrivateDesktop desktop(QSize(1024, 600), GetParam().windowManager);
    ASSERT_TRUE(desktop.isReady());
    X11ApplicationWorkspace workspace;
    const PeerWindow first(QStringLiteral("First"));
    const PeerWindow second(QStringLiteral("Second"));
    ASSERT_NE(first.window(), 0U);
    ASSERT_NE(second.window(), 0U);
    const auto frontmost = [&] {
        return workspace.frontmostApplication().value_or(RunningApplication{}).window;
    };
    EXPECT_TRUE(waitFor([&] { return frontmost() == second.window(); }, 10000))
        << "the window opened last has the keys, not " << frontmost();

    RunningApplication back;
    back.window = first.window();
    ASSERT_TRUE(workspace.activate(back));
    EXPECT_TRUE(waitFor([&] { return frontmost() == first.window(); }, 10000))
        << "the window returned to has the keys, not " << frontmost();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ReturnApplication,
                         ::testing::Values(Road{"EwmhActiveWindow", WindowManager::openbox()},
                                           Road{"InputFocusUnderTwm", WindowManager::twm()},
                                           Road{"InputFocusWithoutWindowManager", WindowManager::none()}),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.what);
                         });

TEST(ReturnApplicationNoneFound, WhereNoWindowHasTheKeysThereIsNoneToReturnTo) {
    PrivateDesktop desktop(QSize(1024, 600), WindowManager::none());
    ASSERT_TRUE(desktop.isReady());
    X11ApplicationWorkspace workspace;
    EXPECT_FALSE(workspace.frontmostApplication()) << "the keys follow the pointer over the bare root window";
}

} // namespace
} // namespace corvalo
