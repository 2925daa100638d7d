// The program's selection overlay in a process of its own, so that a test can run it at a
// scale of its choosing (Qt reads QT_SCALE_FACTOR once, at start). Opens a selection and
// prints, one line each:
//   overlay WINDOW             once the overlay's window (decimal X id) is on screen
//   captured W H               the dragged area, captured from the frozen screen and saved
//                              as a PNG file at the path given as argument
// and opens the next selection, until it is ended.
#include "Capture/ScreenCaptureService.h"
#include "Capture/ScreenSelectionController.h"
#include "Platform/X11EscapeKeyGrab.h"
#include "Platform/X11ScreenGrabber.h"
#include "Platform/X11WindowPixelPlacing.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>

using namespace corvalo;

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    X11EscapeKeyGrab escape;
    X11ScreenGrabber screens;
    X11WindowPixelPlacing placing;
    ScreenSelectionController controller{escape, screens, placing};

    std::function<void()> select;
    QTimer overlayUp;
    overlayUp.setInterval(20);
    QObject::connect(&overlayUp, &QTimer::timeout, [&] {
        const QList<ScreenSelectionView*> views = controller.views();
        if (!views.isEmpty() && views.first()->windowHandle() != nullptr &&
            views.first()->windowHandle()->isExposed()) {
            overlayUp.stop();
            say(QStringLiteral("overlay %1").arg(views.first()->winId()));
        }
    });
    select = [&] {
        controller.begin(
            {QStringLiteral("Drag to select an area"), std::nullopt, std::nullopt},
            [&](const ScreenSelecting::Outcome& outcome) {
                if (!outcome) {
                    say(QStringLiteral("cancelled"));
                } else {
                    auto capture = ScreenCaptureService::capture(QRectF(outcome->rect), *outcome->screens);
                    capture.waitForFinished();
                    if (!capture.result()) {
                        say(QStringLiteral("failed"));
                    } else {
                        const QImage image = capture.result()->image();
                        image.save(output, "PNG");
                        say(QStringLiteral("captured %1 %2").arg(image.width()).arg(image.height()));
                    }
                }
                select();
            });
        overlayUp.start();
    };
    select();
    return application.exec();
}
