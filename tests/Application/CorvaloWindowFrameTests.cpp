// The real program's framed windows at scale 2 on a small screen (1280 × 800 pixels, 640 ×
// 400 points): the image editor and the transform panel open with their whole frame on the
// screen, title bar included, the first time and again, under a window manager and with
// none.
#include "CorvaloProcess.h"
#include "PrivateDesktop.h"
#include "X11WindowGeometry.h"

#include "support/TemporaryHome.h"

#include <QDir>
#include <QRect>

#include <ostream>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::outputOf;
using testing::serverFrame;
using testing::topLevelOf;
using testing::waitFor;
using testing::windowsFound;

using testing::PrivateDesktop;
using testing::WindowManager;

constexpr QSize smallScreen(1280, 800);

// Where the program runs: its screen, its window manager and whether that one starts
// before the program or after it.
struct Desktop {
    WindowManager windowManager;
    bool windowManagerFirst = true;
    QSize screen = smallScreen;
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.windowManager.name.toStdString()
         << (desktop.windowManagerFirst ? " started first" : " started after the program");
}

void press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// The real program on a desktop of the test's own.
class ProgramOnDesktop {
protected:
    explicit ProgramOnDesktop(Desktop where) : where(std::move(where)) {}

    void start() {
        ASSERT_TRUE(desktop.isReady()) << "Xvfb and the window manager came up";
        ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
        QProcessEnvironment environment =
            testing::launchEnvironment(QDir(home.path()).filePath(QStringLiteral("run")));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        testing::enablePresenceLog(environment);
        corvalo.setProcessEnvironment(environment);
        const QString log = QDir(home.path()).filePath(QStringLiteral("corvalo.err"));
        corvalo.setStandardErrorFile(log);
        corvalo.start(testing::corvaloProgram(), {});
        ASSERT_TRUE(corvalo.waitForStarted(5000));
        // Without a tray the library opens at start; it is put away until asked for. A
        // loaded machine may take long to start the program: its own word that the library
        // is shown is waited for, and then the X server must show it.
        const auto logged = [&log] {
            QFile file(log);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Seen under load with several private X servers starting and ending beside each
        // other: the test's own server, which answered a moment before, refuses the program.
        // That is the test desktop's failure, not the program's: started once more.
        if (corvalo.waitForFinished(2000) && logged().contains("could not connect to display")) {
            ASSERT_TRUE(waitFor([] { return !outputOf(QStringLiteral("xdpyinfo"), {}).isEmpty(); }, 30000))
                << "the test's X server has gone";
            corvalo.setStandardErrorFile(log, QIODevice::Truncate);
            corvalo.start(testing::corvaloProgram(), {});
            ASSERT_TRUE(corvalo.waitForStarted(5000));
        }
        ASSERT_TRUE(waitFor(
            [&] {
                corvalo.waitForFinished(0);
                return corvalo.state() == QProcess::NotRunning ||
                       logged().contains("corvalo.transient[Corvalo]");
            },
            240000))
            << "the program never said it shows the library; its log: " << logged().right(2000).toStdString();
        ASSERT_EQ(corvalo.state(), QProcess::Running) << "its log: " << logged().right(2000).toStdString();
        ASSERT_TRUE(waitFor([&] { return !visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 30000))
            << "the library the program shows is on the X server";
        press(QStringLiteral("Escape"));
        ASSERT_TRUE(waitFor([&] { return visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000));
        if (!where.windowManagerFirst) {
            ASSERT_TRUE(desktop.startWindowManager()) << "the window manager came up after the program";
        }
    }

    void stop() {
        corvalo.terminate();
        if (!corvalo.waitForFinished(10000)) {
            corvalo.kill();
            corvalo.waitForFinished(5000);
        }
    }

    // The program's shown window of that name, empty when there is none.
    QString visibleWindow(const QString& name) const {
        const QString pid = QString::number(corvalo.processId());
        const QStringList found =
            windowsFound({QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          pid, QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)});
        // xdotool's search by pid and name also finds the program's tray icon, which has no
        // name, once awesome's tray holds it: the name is checked.
        for (const QString& window : found) {
            if (outputOf(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NAME")})
                    .contains(QStringLiteral("= \"%1\"").arg(name))) {
                return window.trimmed();
            }
        }
        return {};
    }

    QByteArray programLog() const {
        QFile file(QDir(home.path()).filePath(QStringLiteral("corvalo.err")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The program's shown windows.
    QStringList visibleWindows() const {
        return windowsFound({QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--pid"), QString::number(corvalo.processId()),
                             QStringLiteral("--name"), QStringLiteral(".")});
    }

    // The window that holds the keyboard.
    static QString focusedWindow() {
        return outputOf(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
    }

    // Another application copies; xclip keeps offering it until it is replaced.
    void copy(const QString& type, const QByteArray& bytes) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), type});
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(bytes);
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(5000));
    }

    // A photograph larger than the screen, as a copied screenshot of a larger one is.
    void copyALargeImage() {
        const QString image = QDir(home.path()).filePath(QStringLiteral("large.png"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                    {QStringLiteral("-size"), QStringLiteral("1800x1200"),
                                     QStringLiteral("gradient:navy-orange"), image}),
                  0);
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        copy(QStringLiteral("image/png"), file.readAll());
    }

    // Opens the library with its hot key and presses the key of an action on its newest
    // item; again, with the library opened anew, when the window has not come (the copy not
    // yet recorded, or the keys not yet live on a loaded machine). The window, empty when it
    // never came.
    QString openFromTheLibrary(const QString& actionKey, const QString& windowName) {
        QString window;
        const auto shown = [&] {
            window = visibleWindow(windowName);
            return !window.isEmpty();
        };
        for (int attempt = 0; attempt < 4 && !shown(); ++attempt) {
            if (attempt > 0 && !visibleWindow(QStringLiteral("Corvalo")).isEmpty()) {
                // Opened before the copy was recorded: opened again, it shows the copy first.
                press(QStringLiteral("Escape"));
                waitFor([&] { return visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000);
            }
            if (visibleWindow(QStringLiteral("Corvalo")).isEmpty()) {
                press(QStringLiteral("ctrl+shift+v"));
                waitFor([&] { return !visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000);
            }
            press(actionKey);
            waitFor(shown, 10000);
        }
        return window;
    }

    // Framed: extents told, or a frame window of the manager's around it; under a manager
    // that frames nothing, in the state it gives a window it has placed; with none, at once.
    bool isPlacedByTheWindowManager(const QString& window) const {
        if (!desktop.hasWindowManager()) {
            return true;
        }
        if (!desktop.windowManager().framesWindows) {
            return outputOf(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")})
                .contains(QStringLiteral("Normal"));
        }
        return outputOf(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                   .contains(QLatin1Char('=')) ||
               topLevelOf(window) != window;
    }

    // The window's frame lies on the screen from the moment it is mapped (framed, when a
    // window manager runs) and stays there.
    void expectFrameOnScreen(const QString& window, const char* when) {
        SCOPED_TRACE(when);
        const QRect screen(QPoint(0, 0), where.screen);
        QRect frame;
        const auto placed = [&] {
            frame = serverFrame(window);
            return !frame.isEmpty() && isPlacedByTheWindowManager(window);
        };
        ASSERT_TRUE(waitFor(placed, 10000)) << "the window is mapped";
        const auto describe = [&frame] {
            return QStringLiteral("frame at %1,%2 %3×%4")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height())
                .toStdString();
        };
        EXPECT_TRUE(screen.contains(frame)) << "as first shown: " << describe();
        // Once the program has had time to check its fit against the frame it was given.
        QThread::msleep(1500);
        frame = serverFrame(window);
        EXPECT_TRUE(screen.contains(frame)) << "a moment later: " << describe();
        EXPECT_FALSE(outputOf(QStringLiteral("xprop"),
                              {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")})
                         .contains(QStringLiteral("MAXIMIZED")))
            << "the window manager did not maximize it";
    }

    // Closes the window with Escape, as a user would.
    void close(const QString& windowName) {
        for (int attempt = 0; attempt < 3 && !visibleWindow(windowName).isEmpty(); ++attempt) {
            press(QStringLiteral("Escape"));
            waitFor([&] { return visibleWindow(windowName).isEmpty(); }, 5000);
        }
        ASSERT_TRUE(visibleWindow(windowName).isEmpty());
    }

    Desktop where;
    PrivateDesktop desktop{where.screen, where.windowManager, where.windowManagerFirst};
    corvalo::testing::TemporaryHome home;
    QProcess corvalo;
};

// The image editor and the transform panel, opened twice, under openbox and with no window
// manager.
class CorvaloWindowFrame : public ProgramOnDesktop, public ::testing::TestWithParam<bool> {
protected:
    CorvaloWindowFrame()
        : ProgramOnDesktop({GetParam() ? WindowManager::openbox() : WindowManager::none()}) {}
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};

TEST_P(CorvaloWindowFrame, TheImageEditorOpensWithItsFrameOnTheScreen) {
    copyALargeImage();

    for (const char* when : {"first open", "second open"}) {
        const QString editor = openFromTheLibrary(QStringLiteral("ctrl+e"), QStringLiteral("Edit Image"));
        ASSERT_FALSE(editor.isEmpty()) << when;
        expectFrameOnScreen(editor, when);
        close(QStringLiteral("Edit Image"));
    }
}

TEST_P(CorvaloWindowFrame, TheTransformPanelOpensWithItsFrameOnTheScreen) {
    copy(QStringLiteral("UTF8_STRING"),
         "The meeting moved to Thursday. Bring the quarterly figures and the draft of the plan.");

    for (const char* when : {"first open", "second open"}) {
        const QString panel = openFromTheLibrary(QStringLiteral("ctrl+s"), QStringLiteral("Summarize"));
        ASSERT_FALSE(panel.isEmpty()) << when;
        expectFrameOnScreen(panel, when);
        close(QStringLiteral("Summarize"));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, CorvaloWindowFrame, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderAWindowManager" : "WithoutAWindowManager";
                         });

// The program under each window manager people run, started before the program or after
// it (autostart races the session), at scale 2 on a small screen: the image editor and the
// settings window (the transform panel is placed as they are, and checked above).
class CorvaloUnderWindowManager : public ProgramOnDesktop, public ::testing::TestWithParam<Desktop> {
protected:
    CorvaloUnderWindowManager() : ProgramOnDesktop(GetParam()) {}
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};

TEST_P(CorvaloUnderWindowManager, EveryFramedWindowOpensOnTheScreenAndTheEditorTakesTheKeys) {
    copyALargeImage();
    const QString settings = openFromTheLibrary(QStringLiteral("ctrl+comma"), QStringLiteral("General"));
    ASSERT_FALSE(settings.isEmpty());
    expectFrameOnScreen(settings, "the settings window");
    close(QStringLiteral("General"));

    const QString editor = openFromTheLibrary(QStringLiteral("ctrl+e"), QStringLiteral("Edit Image"));
    ASSERT_FALSE(editor.isEmpty());
    expectFrameOnScreen(editor, "the image editor");
    EXPECT_TRUE(waitFor([&] { return focusedWindow() == editor; }, 10000))
        << "the editor holds the keyboard, not "
        << outputOf(QStringLiteral("xdotool"),
                    {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")})
               .trimmed()
               .toStdString();
    close(QStringLiteral("Edit Image"));
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, CorvaloUnderWindowManager,
    ::testing::Values(Desktop{WindowManager::openbox()}, Desktop{WindowManager::fluxbox()},
                      Desktop{WindowManager::xfwm4()}, Desktop{WindowManager::metacity()},
                      Desktop{WindowManager::icewm()}, Desktop{WindowManager::none()},
                      Desktop{WindowManager::openbox(), false}, Desktop{WindowManager::fluxbox(), false},
                      Desktop{WindowManager::xfwm4(), false}),
    [](const ::testing::TestParamInfo<Desktop>& info) {
        return (info.param.windowManager.name +
                (info.param.windowManagerFirst ? QStringLiteral("First") : QStringLiteral("AfterTheProgram")))
            .toStdString();
    });

// The window managers people run, tiling ones (i3, awesome, herbstluftwm, xmonad), ones
// without _NET_ACTIVE_WINDOW (twm, xmonad) and none, at scale 2 on a small screen: the
// library takes the keys after its hot key and again after the transform panel and the
// image editor close over it, Return pastes into the application the user came from, and
// the settings window lies on the screen after each of three opens (the image editor's
// frame is checked under each manager above).
class CorvaloWindowManagerMatrix : public ProgramOnDesktop, public ::testing::TestWithParam<Desktop> {
protected:
    CorvaloWindowManagerMatrix() : ProgramOnDesktop(GetParam()) {}
    void SetUp() override { start(); }
    void TearDown() override {
        stop();
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
    }

    // The other application, under the pointer (twm gives the keys to the window under it);
    // its window once it is active.
    QString startPeer() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        peer.setProcessEnvironment(environment);
        peer.start(QStringLiteral(CORVALO_WINDOW_PEER),
                   {QStringLiteral("--title"), QStringLiteral("Notes"), QStringLiteral("--position"),
                    QStringLiteral("%1,%2")
                        .arg(where.screen.width() / 2 - 200)
                        .arg(where.screen.height() / 2 - 120)});
        QString window;
        waitFor(
            [&] {
                peer.waitForReadyRead(50);
                peerOutput += peer.readAllStandardOutput();
                const qsizetype ready = peerOutput.indexOf("ready ");
                if (ready >= 0 && peerOutput.indexOf('\n', ready) > ready) {
                    window = QString::fromLatin1(
                        peerOutput.mid(ready + 6, peerOutput.indexOf('\n', ready) - ready - 6));
                }
                return !window.isEmpty();
            },
            30000);
        return window;
    }

    bool peerSaid(const QByteArray& line) {
        return waitFor(
            [&] {
                peer.waitForReadyRead(50);
                peerOutput += peer.readAllStandardOutput();
                return peerOutput.contains(line);
            },
            10000);
    }

    // Gives the other application the keys, through the window manager where it keeps an
    // active window.
    static void focus(const QString& window) {
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window}) != 0) {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), window});
        }
    }

    // The X input focus's top-level window: the focus may sit on one of its children.
    ::testing::AssertionResult holdsTheKeys(const QString& window) {
        if (waitFor([&] { return focusedWindow() == window; }, 10000)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "the keys are in " << focusedWindow().toStdString() << " "
               << outputOf(QStringLiteral("xdotool"),
                           {QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname")})
                      .trimmed()
                      .toStdString()
               << ", not in " << window.toStdString();
    }

    QProcess peer;
    QByteArray peerOutput;
};

TEST_P(CorvaloWindowManagerMatrix, WindowsStayOnScreenTheLibraryTakesTheKeysAndReturnPastes) {
    const QString notes = startPeer();
    ASSERT_FALSE(notes.isEmpty()) << "the other application came up";
    copy(QStringLiteral("UTF8_STRING"), "Bring the quarterly figures on Thursday.");
    focus(notes);
    ASSERT_TRUE(holdsTheKeys(notes)) << "the other application has the keys";
    press(QStringLiteral("ctrl+shift+v"));
    ASSERT_TRUE(waitFor([&] { return !visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000));
    const QString library = visibleWindow(QStringLiteral("Corvalo"));
    EXPECT_TRUE(holdsTheKeys(library)) << "the library takes the keys after its hot key";

    ASSERT_FALSE(openFromTheLibrary(QStringLiteral("ctrl+s"), QStringLiteral("Summarize")).isEmpty());
    close(QStringLiteral("Summarize"));
    EXPECT_TRUE(holdsTheKeys(library)) << "the library takes the keys again after the panel closed";

    press(QStringLiteral("Return"));
    EXPECT_TRUE(peerSaid("key Ctrl+V"))
        << "Return pasted into the other application: " << peerOutput.toStdString()
        << "; the program's log: " << programLog().right(1500).toStdString();

    for (const char* when : {"first open", "second open", "third open"}) {
        const QString settings = openFromTheLibrary(QStringLiteral("ctrl+comma"), QStringLiteral("General"));
        ASSERT_FALSE(settings.isEmpty()) << when;
        expectFrameOnScreen(settings, when);
        close(QStringLiteral("General"));
        close(QStringLiteral("Corvalo"));
    }

    // The library opens on the item last pasted: the new copy above it is chosen first.
    copyALargeImage();
    QString editor;
    for (int attempt = 0; attempt < 4 && editor.isEmpty(); ++attempt) {
        if (attempt > 0) {
            // Opened before the copy was recorded: opened again, it lists the copy.
            close(QStringLiteral("Corvalo"));
        }
        press(QStringLiteral("ctrl+shift+v"));
        ASSERT_TRUE(waitFor([&] { return !visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000));
        ASSERT_TRUE(holdsTheKeys(visibleWindow(QStringLiteral("Corvalo"))));
        press(QStringLiteral("Up"));
        press(QStringLiteral("ctrl+e"));
        waitFor([&] { return !(editor = visibleWindow(QStringLiteral("Edit Image"))).isEmpty(); }, 10000);
    }
    ASSERT_FALSE(editor.isEmpty());
    close(QStringLiteral("Edit Image"));
    EXPECT_TRUE(holdsTheKeys(visibleWindow(QStringLiteral("Corvalo"))))
        << "the library takes the keys again after the image editor closed";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CorvaloWindowManagerMatrix,
                         ::testing::Values(Desktop{WindowManager::openbox()},
                                           Desktop{WindowManager::fluxbox()}, Desktop{WindowManager::xfwm4()},
                                           Desktop{WindowManager::metacity()},
                                           Desktop{WindowManager::icewm()}, Desktop{WindowManager::i3()},
                                           Desktop{WindowManager::awesome()}, Desktop{WindowManager::twm()},
                                           Desktop{WindowManager::xmonad()},
                                           Desktop{WindowManager::herbstluftwm()},
                                           Desktop{WindowManager::none()}),
                         [](const ::testing::TestParamInfo<Desktop>& info) {
                             return info.param.windowManager.name.toStdString();
                         });

// fluxbox makes a window's size from its size hints: at scale 2 they once grew the library
// past 65,000 pixels and ended the program. Every window stays within the screen, and the
// program alive, through settings and back.
class CorvaloUnderFluxboxAtScaleTwo : public ProgramOnDesktop, public ::testing::Test {
protected:
    CorvaloUnderFluxboxAtScaleTwo() : ProgramOnDesktop({WindowManager::fluxbox(), true, QSize(1600, 1000)}) {}
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void expectEveryWindowWithinTheScreen(const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(corvalo.state(), QProcess::Running) << "the program is alive";
        for (const QString& window : visibleWindows()) {
            const QRect frame = serverFrame(window);
            EXPECT_LE(frame.width(), where.screen.width()) << window.toStdString();
            EXPECT_LE(frame.height(), where.screen.height()) << window.toStdString();
        }
    }
};

TEST_F(CorvaloUnderFluxboxAtScaleTwo, NoWindowGrowsPastTheScreenThroughSettingsAndBack) {
    const QString library = QStringLiteral("Corvalo");
    press(QStringLiteral("ctrl+shift+v"));
    ASSERT_TRUE(waitFor([&] { return !visibleWindow(library).isEmpty(); }, 10000));
    const QString settings = openFromTheLibrary(QStringLiteral("ctrl+comma"), QStringLiteral("General"));
    ASSERT_FALSE(settings.isEmpty());
    QThread::msleep(1000);
    expectEveryWindowWithinTheScreen("settings open");
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return visibleWindow(QStringLiteral("General")).isEmpty(); }, 10000));
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(waitFor([&] { return visibleWindow(library).isEmpty(); }, 10000));
    press(QStringLiteral("ctrl+shift+v"));
    ASSERT_TRUE(waitFor([&] { return !visibleWindow(library).isEmpty(); }, 10000));
    QThread::msleep(1500);
    expectEveryWindowWithinTheScreen("the library again");
}

// A screenshot pinned under fluxbox at scale 2 once grew past 65,000 pixels, its close
// button off the screen and Escape lost: it stays on the small screen and Escape closes it.
class CorvaloPinUnderFluxboxAtScaleTwo : public ProgramOnDesktop, public ::testing::Test {
protected:
    CorvaloPinUnderFluxboxAtScaleTwo() : ProgramOnDesktop({WindowManager::fluxbox()}) {}
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Takes a screenshot of nearly the whole screen with the hot key and a drag; again when
    // none was stored (the overlay not yet holding the pointer on a loaded machine).
    bool takeAScreenshot() {
        const QDir folder(QDir(home.dataFolder()).filePath(QStringLiteral("Screenshots")));
        const auto stored = [&] { return !folder.entryList(QDir::Files).isEmpty(); };
        for (int attempt = 0; attempt < 3 && !stored(); ++attempt) {
            press(QStringLiteral("ctrl+shift+s"));
            QThread::msleep(2000);
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("40"), QStringLiteral("40"),
                               QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                               QStringLiteral("300"), QStringLiteral("250"), QStringLiteral("mousemove"),
                               QStringLiteral("1240"), QStringLiteral("760"), QStringLiteral("mouseup"),
                               QStringLiteral("1")});
            if (!waitFor(stored, 10000)) {
                press(QStringLiteral("Escape"));
            }
        }
        return stored();
    }
};

TEST_F(CorvaloPinUnderFluxboxAtScaleTwo, APinnedScreenshotStaysOnTheScreenAndEscapeClosesIt) {
    ASSERT_TRUE(takeAScreenshot());
    const QString pin =
        openFromTheLibrary(QStringLiteral("ctrl+shift+p"), QStringLiteral("Pinned Screenshot"));
    ASSERT_FALSE(pin.isEmpty());
    expectFrameOnScreen(pin, "the pinned screenshot");
    close(QStringLiteral("Pinned Screenshot"));
    EXPECT_EQ(corvalo.state(), QProcess::Running) << "the program is alive";
}

} // namespace
} // namespace corvalo
