#include "UI/Palette/LibraryActionPaletteRowButton.h"

#include "UI/DestructiveColor.h"
#include "UI/KeyHint.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace corvalo {

LibraryActionPaletteRowButton::LibraryActionPaletteRowButton(const LibraryActionPaletteRow& row,
                                                             QWidget* parent)
    : QAbstractButton(parent), m_row(row) {
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(row.title);
    if (row.keyHint) {
        m_keyHint = new KeyHint(*row.keyHint, this);
    }
}

void LibraryActionPaletteRowButton::setHighlighted(bool highlighted) {
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        update();
    }
}

QColor LibraryActionPaletteRowButton::contentColor() const {
    return m_row.destructive ? destructiveColor(palette()) : palette().color(QPalette::WindowText);
}

int LibraryActionPaletteRowButton::iconExtent() const {
    return fontMetrics().height();
}

QSize LibraryActionPaletteRowButton::sizeHint() const {
    int width = iconExtent() + labelSpacing + fontMetrics().horizontalAdvance(m_row.title);
    int height = std::max(fontMetrics().height(), iconExtent());
    if (m_keyHint != nullptr) {
        width += labelSpacing + m_keyHint->sizeHint().width();
        height = std::max(height, m_keyHint->sizeHint().height());
    }
    return {width + 2 * horizontalInset, height + 2 * verticalInset};
}

QSize LibraryActionPaletteRowButton::minimumSizeHint() const {
    return {iconExtent() + 2 * horizontalInset, sizeHint().height()};
}

void LibraryActionPaletteRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Leading alignment and the text's base direction follow the row, not the application.
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_highlighted) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(rect()), highlightRadius, highlightRadius);
        painter.fillPath(highlight,
                         SemanticColors::withAlpha(palette().color(QPalette::Highlight), highlightOpacity));
    }
    QRect content = rect().adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    if (m_keyHint != nullptr) {
        const int badge = m_keyHint->width() + labelSpacing;
        content = layoutDirection() == Qt::RightToLeft ? content.adjusted(badge, 0, 0, 0)
                                                       : content.adjusted(0, 0, -badge, 0);
    }
    const int extent = iconExtent();
    const QRect iconRect = QStyle::alignedRect(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter,
                                               QSize(extent, extent), content);
    const QIcon icon = SymbolIcons::icon(m_row.symbol);
    if (!icon.isNull()) {
        QPixmap symbol = icon.pixmap(iconRect.size(), devicePixelRatio());
        if (m_row.destructive) {
            // The symbol takes the row's colour, as the title does.
            QPainter tint(&symbol);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(symbol.rect(), contentColor());
        }
        painter.drawPixmap(iconRect, symbol);
    }
    QRect titleRect = content;
    if (layoutDirection() == Qt::RightToLeft) {
        titleRect.setRight(iconRect.left() - labelSpacing);
    } else {
        titleRect.setLeft(iconRect.right() + 1 + labelSpacing);
    }
    painter.setPen(contentColor());
    painter.drawText(titleRect, int(Qt::AlignLeading | Qt::AlignVCenter),
                     fontMetrics().elidedText(m_row.title, Qt::ElideRight, titleRect.width()));
}

void LibraryActionPaletteRowButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (m_keyHint != nullptr) {
        const QSize badge = m_keyHint->sizeHint();
        const int x = layoutDirection() == Qt::RightToLeft ? horizontalInset
                                                           : width() - horizontalInset - badge.width();
        m_keyHint->setGeometry(x, (height() - badge.height()) / 2, badge.width(), badge.height());
    }
}

void LibraryActionPaletteRowButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    if (!m_pointerInside) {
        m_pointerInside = true;
        Q_EMIT hovered();
    }
}

void LibraryActionPaletteRowButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_pointerInside = false;
}

LibraryActionPaletteDivider::LibraryActionPaletteDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LibraryActionPaletteDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SemanticColors::withAlpha(palette().color(QPalette::WindowText), 0.12));
}

} // namespace corvalo
