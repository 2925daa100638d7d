#include "UI/Library/TintedSymbol.h"

#include "UI/SymbolIcons.h"

#include <QCache>
#include <QPainter>

#include <algorithm>

namespace corvalo {

namespace {

// A filled symbol draws its details in white on its shape (the check on a filled
// circle). In one colour they are holes in the shape, or the tint would hide them.
void cutOutWhiteDetails(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0) {
                continue;
            }
            // Premultiplied: the lightest channel over the alpha is how white the pixel is.
            const int lightest = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) * 255 / alpha;
            constexpr int whiteFrom = 205; // the grey and colours of plain symbols stay below
            if (lightest <= whiteFrom) {
                continue;
            }
            const int kept = 255 - (lightest - whiteFrom) * 255 / (255 - whiteFrom);
            line[x] = qPremultiply(qRgba(0, 0, 0, alpha * kept / 255));
        }
    }
}

} // namespace

QPixmap tintedSymbol(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio) {
    static QCache<QString, QPixmap> cache(256);
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(symbol).arg(size).arg(color.rgba()).arg(devicePixelRatio);
    if (const QPixmap* cached = cache.object(key)) {
        return *cached;
    }
    const QIcon icon = SymbolIcons::icon(symbol);
    if (icon.isNull()) {
        return {};
    }
    const int pixels = qRound(size * devicePixelRatio);
    QImage image =
        icon.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.size() != QSize(pixels, pixels)) {
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    cutOutWhiteDetails(image);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, new QPixmap(pixmap));
    return pixmap;
}

} // namespace corvalo
