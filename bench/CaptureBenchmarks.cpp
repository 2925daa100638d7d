// From the mouse release that ends a selection to the screenshot's PNG stored: the area
// cut from the overlay's frozen screen, encoded as PNG on a worker thread and written
// into the screenshot history. Target: under 150 ms for a 1000 × 600 area.
#include "BenchmarkHome.h"
#include "Capture/FrozenScreens.h"
#include "Capture/ScreenCaptureService.h"
#include "Capture/ScreenshotStore.h"
#include "Persistence/SettingsStore.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace corvalo;

namespace {

// A full HD desktop as users capture it: a gradient wallpaper, a few windows with title
// bars, lines of text and a picture.
QImage desktopImage() {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wallpaper(0, 0, 1920, 1080);
    wallpaper.setColorAt(0, QColor(40, 70, 120));
    wallpaper.setColorAt(1, QColor(150, 90, 140));
    painter.fillRect(image.rect(), wallpaper);
    const QRect windows[] = {{60, 50, 1100, 700}, {700, 300, 1000, 650}, {200, 600, 600, 400}};
    int seed = 7;
    for (const QRect& window : windows) {
        painter.fillRect(window, QColor(250, 250, 248));
        painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 30)), QColor(225, 225, 230));
        painter.setPen(QColor(30, 30, 30));
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        for (int line = 0; line * 22 + 60 < window.height() - 10; ++line) {
            QString text;
            for (int word = 0; word < 12; ++word) {
                seed = (seed * 1103515245 + 12345) & 0x7fffffff;
                text += QString(3 + seed % 7, QChar(u'a' + seed % 26)) + QLatin1Char(' ');
            }
            painter.drawText(window.x() + 16, window.y() + 60 + line * 22, text);
        }
    }
    QLinearGradient picture(1250, 100, 1600, 300);
    picture.setColorAt(0, Qt::yellow);
    picture.setColorAt(1, Qt::darkGreen);
    painter.fillRect(QRect(1250, 100, 350, 200), picture);
    return image;
}

void BM_ReleaseToStoredScreenshot(benchmark::State& state) {
    const QSize area(int(state.range(0)), int(state.range(1)));
    FrozenScreens screens({{{0, QRect(0, 0, 1920, 1080), 1.0}, desktopImage()}});
    SettingsStore settings;
    ScreenshotStore store(settings);
    for (auto _ : state) {
        auto capture = ScreenCaptureService::capture(QRectF(QPointF(0, 0), QSizeF(area)), screens);
        capture.waitForFinished();
        const ScreenCaptureService::Result result = capture.result();
        if (!result.ok()) {
            state.SkipWithError("the capture failed");
            break;
        }
        const auto stored = store.add(result->pngData(), result->image().width(), result->image().height());
        if (!stored.ok()) {
            state.SkipWithError("the screenshot was not stored");
            break;
        }
        state.PauseTiming();
        store.deleteEntry(*stored);
        state.ResumeTiming();
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(area.width()).arg(area.height()).toStdString());
}
BENCHMARK(BM_ReleaseToStoredScreenshot)->Args({1000, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const QTemporaryDir home;
    if (!corvalo::bench::useTemporaryHome(home)) {
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
