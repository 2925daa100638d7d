#include "UI/Library/TintedSymbol.h"

#include "UI/SymbolIcons.h"

#include <QCache>
#include <QPainter>

namespace corvalo {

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
