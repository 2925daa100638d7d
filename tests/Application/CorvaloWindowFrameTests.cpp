// The real program's framed windows at scale 2 on a small screen (1280 × 800 pixels, 640 ×
// 400 points): the image editor and the transform panel open with their whole frame on the
// screen, title bar included, the first time and again, under a window manager and with
// none.
#include "CorvaloProcess.h"
#include "X11WindowGeometry.h"

#include "support/TemporaryHome.h"

#include <QDir>
#include <QRect>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::outputOf;
using testing::serverFrame;
using testing::waitFor;

constexpr QSize screenPixels(1280, 800);

// An X display of its own for the test, with openbox or with no window manager; the X
// tools the test runs and the program it starts use it.
class PrivateDesktop {
public:
    explicit PrivateDesktop(bool windowManager) : m_previousDisplay(qgetenv("DISPLAY")) {
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screenPixels.width()).arg(screenPixels.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        if (!waitFor(
                [&] {
                    m_server.waitForReadyRead(50);
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n');
                },
                30000)) {
            return;
        }
        qputenv("DISPLAY", ":" + number.trimmed());
        if (!windowManager) {
            m_ready = true;
            return;
        }
        m_windowManager.setStandardOutputFile(QProcess::nullDevice());
        m_windowManager.setStandardErrorFile(QProcess::nullDevice());
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_ready = waitFor(
            [] {
                return outputOf(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QStringLiteral("window id"));
            },
            30000);
    }

    ~PrivateDesktop() {
        for (QProcess* process : {&m_windowManager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
        qputenv("DISPLAY", m_previousDisplay);
    }

    bool isReady() const { return m_ready; }

private:
    QByteArray m_previousDisplay;
    QProcess m_server;
    QProcess m_windowManager;
    bool m_ready = false;
};

void press(const QString& keys) {
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

class CorvaloWindowFrame : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.isReady()) << "Xvfb and the window manager came up";
        ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
        ASSERT_TRUE(testing::startAtScale(corvalo, home.path(), QStringLiteral("2")));
        // Without a tray the library opens at start; it is put away until asked for.
        ASSERT_TRUE(waitFor([&] { return !visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 30000));
        press(QStringLiteral("Escape"));
        ASSERT_TRUE(waitFor([&] { return visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000));
    }

    void TearDown() override {
        corvalo.terminate();
        if (!corvalo.waitForFinished(10000)) {
            corvalo.kill();
            corvalo.waitForFinished(5000);
        }
    }

    // The program's shown window of that name, empty when there is none.
    QString visibleWindow(const QString& name) const {
        return outputOf(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(corvalo.processId()),
                         QStringLiteral("--name"), QStringLiteral("^%1$").arg(name)})
            .section(QLatin1Char('\n'), 0, 0)
            .trimmed();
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

    // Opens the library with its hot key and presses the key of an action on its newest
    // item; again when the window has not come (the copy not yet recorded, or the keys
    // not yet live on a loaded machine). The window, empty when it never came.
    QString openFromTheLibrary(const QString& actionKey, const QString& windowName) {
        QString window;
        const auto shown = [&] {
            window = visibleWindow(windowName);
            return !window.isEmpty();
        };
        for (int attempt = 0; attempt < 4 && !shown(); ++attempt) {
            if (visibleWindow(QStringLiteral("Corvalo")).isEmpty()) {
                press(QStringLiteral("ctrl+shift+v"));
                waitFor([&] { return !visibleWindow(QStringLiteral("Corvalo")).isEmpty(); }, 10000);
            }
            press(actionKey);
            waitFor(shown, 10000);
        }
        return window;
    }

    // The window's frame lies on the screen from the moment it is mapped (framed, when a
    // window manager runs) and stays there.
    void expectFrameOnScreen(const QString& window, const char* when) {
        SCOPED_TRACE(when);
        const QRect screen(QPoint(0, 0), screenPixels);
        const bool framed = GetParam();
        QRect frame;
        const auto placed = [&] {
            frame = serverFrame(window);
            return !frame.isEmpty() &&
                   (!framed || outputOf(QStringLiteral("xprop"),
                                        {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")})
                                   .contains(QLatin1Char('=')));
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
    }

    // Closes the window with Escape, as a user would.
    void close(const QString& windowName) {
        for (int attempt = 0; attempt < 3 && !visibleWindow(windowName).isEmpty(); ++attempt) {
            press(QStringLiteral("Escape"));
            waitFor([&] { return visibleWindow(windowName).isEmpty(); }, 5000);
        }
        ASSERT_TRUE(visibleWindow(windowName).isEmpty());
    }

    PrivateDesktop desktop{GetParam()};
    corvalo::testing::TemporaryHome home;
    QProcess corvalo;
};

TEST_P(CorvaloWindowFrame, TheImageEditorOpensWithItsFrameOnTheScreen) {
    // A photograph larger than the screen, as a copied screenshot of a larger one is.
    const QString image = QDir(home.path()).filePath(QStringLiteral("large.png"));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("1800x1200"),
                                                      QStringLiteral("gradient:navy-orange"), image}),
        0);
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    copy(QStringLiteral("image/png"), file.readAll());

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

} // namespace
} // namespace corvalo
