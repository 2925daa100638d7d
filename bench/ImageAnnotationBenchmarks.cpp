// Flattening a full editor document over a 4K screenshot and encoding it as PNG: the work
// the editor's Save and Copy runs in the background (target: under 300 ms).
#include "Capture/ImageAnnotationRenderer.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace corvalo;

// A screenshot-like image: flat panels, a gradient and some text.
QImage screenshot() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 3840, 2160);
    gradient.setColorAt(0, QColor(40, 60, 90));
    gradient.setColorAt(1, QColor(220, 230, 240));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        painter.fillRect(QRect(80 + (i % 8) * 460, 80 + (i / 8) * 400, 420, 360), QColor(250, 250, 250));
        painter.drawText(QRect(100 + (i % 8) * 460, 100 + (i / 8) * 400, 380, 300), Qt::TextWordWrap,
                         QStringLiteral("Window %1 with a paragraph of ordinary interface text").arg(i));
    }
    return image;
}

// 100 annotations: 50 pen strokes of 1000 points, then rectangles, ellipses, text and
// connectors in turn.
QList<ImageAnnotation> annotations() {
    QRandomGenerator random(42);
    QList<ImageAnnotation> list;
    const ImageAnnotationColor colour(0.93, 0.16, 0.20);
    for (int stroke = 0; stroke < 50; ++stroke) {
        QList<QPointF> points;
        const QPointF origin(random.bounded(3000), random.bounded(1700));
        for (int i = 0; i < 1000; ++i) {
            const double t = i / 999.0;
            points.append(origin + QPointF(t * 700, 200 * std::sin(t * 12 + stroke)));
        }
        list.append(*ImageAnnotation::pen(points, colour, 4));
    }
    const ImageAnnotationKind others[] = {ImageAnnotationKind::rectangle, ImageAnnotationKind::ellipse,
                                          ImageAnnotationKind::text,      ImageAnnotationKind::line,
                                          ImageAnnotationKind::arrow,     ImageAnnotationKind::doubleArrow};
    for (int i = 0; list.size() < 100; ++i) {
        const ImageAnnotationKind kind = others[i % 6];
        const QRectF box(random.bounded(3200), random.bounded(1800), 400, 200);
        if (isConnector(kind)) {
            ImageAnnotation connector = *ImageAnnotation::pen({box.topLeft(), box.bottomRight()}, colour, 6);
            connector.kind = kind;
            list.append(connector);
            continue;
        }
        ImageAnnotation annotation;
        annotation.id = QUuid::createUuid();
        annotation.kind = kind;
        annotation.rect = box;
        annotation.filled = i % 4 == 1;
        annotation.fontSize = 72;
        if (kind == ImageAnnotationKind::text) {
            annotation.text = QStringLiteral("Look here: this value changed after the update");
        }
        list.append(annotation);
    }
    return list;
}

void BM_RenderAndEncode4KWith100Annotations(benchmark::State& state) {
    const QImage source = screenshot();
    const QList<ImageAnnotation> list = annotations();
    for (auto _ : state) {
        const auto rendered = ImageAnnotationRenderer::render(source, list);
        const auto png = ImageAnnotationRenderer::encodePNG(*rendered);
        benchmark::DoNotOptimize(png->size());
    }
}
BENCHMARK(BM_RenderAndEncode4KWith100Annotations)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Render4KWith100Annotations(benchmark::State& state) {
    const QImage source = screenshot();
    const QList<ImageAnnotation> list = annotations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageAnnotationRenderer::render(source, list)->constBits());
    }
}
BENCHMARK(BM_Render4KWith100Annotations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv); // text layout needs the fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
