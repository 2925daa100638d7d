#include "UI/Sheets/OCRLanguageRowDelegate.h"

#include <QPainter>
#include <QPainterPath>

namespace corvalo {

namespace {

constexpr qreal cornerRadius = 6;
constexpr qreal highlightOpacity = 0.2;

} // namespace

QSize OCRLanguageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = option.fontMetrics.horizontalAdvance(text) + checkmarkSize + 4 * padding;
    const int height = std::max(option.fontMetrics.height(), checkmarkSize) + 2 * padding + rowSpacing;
    return {width, height};
}

void OCRLanguageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half the spacing above and below each row: 4 points between two rows.
    const QRectF row = QRectF(option.rect).adjusted(0, rowSpacing / 2.0, 0, -rowSpacing / 2.0);
    const QRectF content = row.adjusted(padding, padding, -padding, -padding);
    const bool highlighted = index.data(highlightedRole).toBool();
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    const QColor accent = option.palette.color(QPalette::Highlight);
    if (highlighted) {
        QColor fill = accent;
        fill.setAlphaF(highlightOpacity);
        QPainterPath shape;
        shape.addRoundedRect(row, cornerRadius, cornerRadius);
        painter->fillPath(shape, fill);
    }

    const bool rightToLeft = option.direction == Qt::RightToLeft;
    QRectF textRect = content.adjusted(rightToLeft ? checkmarkSize + padding : 0, 0,
                                       rightToLeft ? 0 : -(checkmarkSize + padding), 0);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       int(textRect.width()));
    painter->drawText(textRect, int(Qt::AlignVCenter) | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), text);

    if (highlighted) {
        // A tick drawn as a stroke: crisp and in the accent colour whatever the icon theme.
        const qreal left = rightToLeft ? content.left() : content.right() - checkmarkSize;
        const QRectF box(left, content.center().y() - checkmarkSize / 2.0, checkmarkSize, checkmarkSize);
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.08, box.top() + box.height() * 0.55);
        tick.lineTo(box.left() + box.width() * 0.38, box.top() + box.height() * 0.85);
        tick.lineTo(box.left() + box.width() * 0.95, box.top() + box.height() * 0.15);
        QPen pen(enabled ? accent : option.palette.color(QPalette::Disabled, QPalette::Text), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(tick);
    }
    painter->restore();
}

} // namespace corvalo
