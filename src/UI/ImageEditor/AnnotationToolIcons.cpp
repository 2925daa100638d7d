#include "UI/ImageEditor/AnnotationToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvalo {

namespace {

// How strongly a disabled control's icon shows.
constexpr double disabledOpacity = 0.25;

void arrowHead(QPainterPath& path, QPointF tip, QPointF back) {
    const QPointF d = back - tip;
    path.moveTo(tip + d + QPointF(-d.y(), d.x()) * 0.8);
    path.lineTo(tip);
    path.lineTo(tip + d - QPointF(-d.y(), d.x()) * 0.8);
}

void draw(QPainter& p, const QString& s) {
    QPainterPath path;
    if (s == QLatin1String("cursorarrow")) {
        QPolygonF arrow({{5, 2}, {5, 17}, {8.5, 13.5}, {11, 19}, {13, 18}, {10.5, 12.5}, {15, 12.5}});
        p.setBrush(p.pen().color());
        p.drawPolygon(arrow);
        return;
    }
    if (s == QLatin1String("textformat")) {
        QFont font = p.font();
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("Aa"));
        return;
    }
    if (s == QLatin1String("circle")) {
        p.drawEllipse(QRectF(3, 3, 14, 14));
        return;
    }
    if (s == QLatin1String("square") || s == QLatin1String("square.fill")) {
        if (s == QLatin1String("square.fill")) {
            p.setBrush(p.pen().color());
        }
        p.drawRoundedRect(QRectF(3.5, 3.5, 13, 13), 2, 2);
        return;
    }
    if (s == QLatin1String("pencil.tip")) {
        path.moveTo(4, 16);
        path.lineTo(5, 12);
        path.lineTo(14, 3);
        path.lineTo(17, 6);
        path.lineTo(8, 15);
        path.closeSubpath();
    } else if (s == QLatin1String("arrow.right") || s == QLatin1String("arrow.left.and.right")) {
        path.moveTo(3, 10);
        path.lineTo(17, 10);
        path.moveTo(12, 5);
        path.lineTo(17, 10);
        path.lineTo(12, 15);
        if (s == QLatin1String("arrow.left.and.right")) {
            path.moveTo(8, 5);
            path.lineTo(3, 10);
            path.lineTo(8, 15);
        }
    } else if (s == QLatin1String("line.diagonal")) {
        path.moveTo(4, 16);
        path.lineTo(16, 4);
    } else if (s == QLatin1String("plus")) {
        path.moveTo(10, 3);
        path.lineTo(10, 17);
        path.moveTo(3, 10);
        path.lineTo(17, 10);
    } else if (s == QLatin1String("chevron.left")) {
        path.moveTo(13, 3);
        path.lineTo(6, 10);
        path.lineTo(13, 17);
    } else if (s == QLatin1String("chevron.right")) {
        path.moveTo(7, 3);
        path.lineTo(14, 10);
        path.lineTo(7, 17);
    } else if (s == QLatin1String("trash")) {
        path.moveTo(3, 5);
        path.lineTo(17, 5);
        path.moveTo(8, 5);
        path.lineTo(8, 3);
        path.lineTo(12, 3);
        path.lineTo(12, 5);
        path.moveTo(5, 5);
        path.lineTo(6, 17);
        path.lineTo(14, 17);
        path.lineTo(15, 5);
    } else if (s == QLatin1String("arrow.uturn.backward") || s == QLatin1String("arrow.uturn.forward")) {
        const bool back = s == QLatin1String("arrow.uturn.backward");
        const qreal tipX = back ? 4 : 16;
        path.moveTo(tipX, 8);
        path.lineTo(back ? 12 : 8, 8);
        path.arcTo(QRectF(back ? 8 : 4, 8, 8, 8), 90, back ? -180 : 180);
        path.lineTo(back ? 8 : 12, 16);
        arrowHead(path, {tipX, 8}, {back ? 4.0 : -4.0, 0});
    }
    p.drawPath(path);
}

} // namespace

QIcon annotationToolIcon(const QString& symbol, const QColor& color) {
    // The style's own faded version is not made for every icon (seen with Fusion: icons
    // made before the control was disabled kept their full ink), so it is drawn here.
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(20, 20) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            draw(painter, symbol);
        }
        icon.addPixmap(pixmap, QIcon::Normal);

        QPixmap faded(pixmap.size());
        faded.setDevicePixelRatio(scale);
        faded.fill(Qt::transparent);
        {
            QPainter painter(&faded);
            painter.setOpacity(disabledOpacity);
            painter.drawPixmap(QPointF(0, 0), pixmap);
        }
        icon.addPixmap(faded, QIcon::Disabled);
    }
    return icon;
}

} // namespace corvalo
