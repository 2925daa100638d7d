#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

namespace corvalo::testing {

// A barcode drawn by ZXing's writer, black modules on white.
inline QImage barcodeImage(ZXing::BarcodeFormat format, const QString& content, int width, int height) {
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(format).setMargin(10).encode(content.toStdString(), width, height);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

// The codes placed on one white page at the given top-left corners.
inline QImage pageWith(int width, int height, const QList<QPair<QPoint, QImage>>& codes) {
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (const auto& [at, code] : codes) {
        painter.drawImage(at, code);
    }
    return page;
}

} // namespace corvalo::testing
