// The selection overlay at whole and fractional scales on screens of the sizes people have,
// each on an X server of its own: its window covers the screen's pixels exactly (none past
// the edge, none left bare), a drag to the last pixel column and row reaches them, and the
// capture holds the screen's own pixels, as many as it has.
#include "PrivateDesktop.h"
#include "X11WindowGeometry.h"

#include "support/ScreenAtScaleName.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QImage>

#include <ostream>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::outputOf;
using testing::PrivateDesktop;
using testing::serverGeometry;
using testing::waitFor;
using testing::WindowManager;

const QString overlayPeer = QStringLiteral(CORVALO_SELECTION_OVERLAY_PEER);

void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << qPrintable(arguments.join(u' '));
}

// The next line of the peer that starts with `prefix`; empty when none comes in time.
QString lineOf(QProcess& peer, const QString& prefix) {
    QString found;
    waitFor(
        [&] {
            while (peer.canReadLine()) {
                const QString line = QString::fromUtf8(peer.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            peer.waitForReadyRead(50);
            return peer.state() == QProcess::NotRunning && !peer.canReadLine();
        },
        60000);
    return found;
}

// The whole screen as the X server shows it, in its pixels.
QImage rootPixels(const QString& path) {
    if (QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), path}) != 0) {
        return {};
    }
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& one, const QImage& other) {
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

struct Screen {
    QSize pixels;
    const char* scale;
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.pixels.width() << "×" << screen.pixels.height() << " at " << screen.scale;
}

class SelectionOverlayOnScreens : public ::testing::TestWithParam<Screen> {};

TEST_P(SelectionOverlayOnScreens, CoversTheScreenPixelForPixelAndCapturesToItsLastPixel) {
    const Screen screen = GetParam();
    testing::TemporaryHome home;
    PrivateDesktop desktop(screen.pixels, WindowManager::none());
    ASSERT_TRUE(desktop.isReady()) << "Xvfb came up";
    const QImage shown = rootPixels(QDir(home.path()).filePath(QStringLiteral("root.png")));
    ASSERT_EQ(shown.size(), screen.pixels);

    const QString captured = QDir(home.path()).filePath(QStringLiteral("captured.png"));
    QProcess peer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(screen.scale));
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(overlayPeer, {captured});
    ASSERT_TRUE(peer.waitForStarted(10000));
    const auto stopPeer = qScopeGuard([&peer] {
        peer.kill();
        peer.waitForFinished(5000);
    });

    const QPoint last(screen.pixels.width() - 1, screen.pixels.height() - 1);
    const struct Drag {
        const char* name;
        QPoint from;
        // How many pixels before the one pressed on the capture may begin: a press inside a
        // point selects from that whole point.
        int leadingPixels;
    } drags[] = {
        {"the whole screen, from its first pixel to its last", {0, 0}, 0},
        {"from the middle to the last pixel", {screen.pixels.width() / 2, screen.pixels.height() / 2}, 1},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.name);
        const QString overlay = lineOf(peer, QStringLiteral("overlay ")).section(u' ', 1);
        ASSERT_FALSE(overlay.isEmpty()) << "the overlay came up";
        const QRect window = serverGeometry({QStringLiteral("-id"), overlay});
        ASSERT_EQ(window, QRect(QPoint(0, 0), screen.pixels))
            << "the overlay's window lies exactly on the screen; it is " << window.width() << " × "
            << window.height() << " at " << window.x() << "," << window.y();

        xdotool({QStringLiteral("mousemove"), QString::number(drag.from.x()), QString::number(drag.from.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                 QString::number((drag.from.x() + last.x()) / 2),
                 QString::number((drag.from.y() + last.y()) / 2), QStringLiteral("mousemove"),
                 QString::number(last.x()), QString::number(last.y()), QStringLiteral("mouseup"),
                 QStringLiteral("1")});
        ASSERT_TRUE(lineOf(peer, QStringLiteral("captured ")).startsWith(QStringLiteral("captured")));
        const QImage image = QImage(captured).convertToFormat(QImage::Format_RGB32);
        // From the pixel pressed on to the screen's last pixel, and no further.
        const QSize reached =
            QSize(screen.pixels.width() - drag.from.x(), screen.pixels.height() - drag.from.y());
        ASSERT_GE(image.width(), reached.width());
        ASSERT_GE(image.height(), reached.height());
        ASSERT_LE(image.width(), reached.width() + drag.leadingPixels);
        ASSERT_LE(image.height(), reached.height() + drag.leadingPixels);
        const QRect area(
            QPoint(screen.pixels.width() - image.width(), screen.pixels.height() - image.height()),
            image.size());
        EXPECT_EQ(differingPixels(image, shown.copy(area)), 0)
            << "the capture is the screen's pixels, unscaled";
    }
}

std::string screenName(const ::testing::TestParamInfo<Screen>& info) {
    return testing::screenAtScaleName(info.param.pixels, info.param.scale);
}

INSTANTIATE_TEST_SUITE_P(ScreensAndScales, SelectionOverlayOnScreens,
                         ::testing::Values(Screen{{1024, 600}, "1"}, Screen{{1024, 600}, "1.25"},
                                           Screen{{1024, 600}, "1.5"}, Screen{{1024, 600}, "2"},
                                           Screen{{1280, 800}, "1"}, Screen{{1280, 800}, "1.25"},
                                           Screen{{1280, 800}, "1.5"}, Screen{{1280, 800}, "2"},
                                           Screen{{1920, 1080}, "1"}, Screen{{1920, 1080}, "1.25"},
                                           Screen{{1920, 1080}, "1.5"}, Screen{{1920, 1080}, "2"}),
                         screenName);

} // namespace
} // namespace corvalo
