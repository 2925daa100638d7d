#include "UI/Sheets/LibraryPartsPickerRowView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/SemanticColors.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace corvalo {

namespace {

constexpr int horizontalPadding = 8;
constexpr int verticalPadding = 6;
constexpr int spacing = 10;
constexpr qreal cornerRadius = 8;
constexpr qreal selectedOpacity = 0.18;

} // namespace

LibraryPartsPickerRowView::LibraryPartsPickerRowView(int index, const LibraryPartsPickerRow& row,
                                                     QWidget* parent)
    : QWidget(parent), m_index(index), m_row(row), m_badge(new KeyHint(QStringLiteral("↩"), this)) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(row.tooltip);
    setAccessibleName(row.accessibilityLabel);
    m_badge->setVisible(row.isSelected);
}

void LibraryPartsPickerRowView::setSelected(bool selected) {
    if (selected == m_row.isSelected) {
        return;
    }
    m_row.isSelected = selected;
    m_badge->setVisible(selected);
    update();
}

QFont LibraryPartsPickerRowView::valueFont() const {
    if (!m_row.monospacedValue) {
        return font();
    }
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : mono.pointSizeF());
    return mono;
}

QSize LibraryPartsPickerRowView::sizeHint() const {
    const int line = std::max(
        {QFontMetrics(font()).height(), QFontMetrics(valueFont()).height(), m_badge->sizeHint().height()});
    return {int(LibraryPartsPicker::width), line + 2 * verticalPadding};
}

QRect LibraryPartsPickerRowView::valueRect() const {
    const int left = horizontalPadding + int(LibraryPartsPicker::kindLabelWidth) + spacing;
    // The badge's room is kept on every row, so values line up whichever row is selected.
    const int right = width() - horizontalPadding - m_badge->sizeHint().width() - spacing;
    return QRect(left, 0, std::max(right - left, 0), height());
}

QString LibraryPartsPickerRowView::shownValue() const {
    return QFontMetrics(valueFont()).elidedText(m_row.value, Qt::ElideMiddle, valueRect().width());
}

void LibraryPartsPickerRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_row.isSelected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape,
                         SemanticColors::withAlpha(palette().color(QPalette::Highlight), selectedOpacity));
    }
    const QFont caption = DetailFonts::caption(font());
    painter.setFont(caption);
    painter.setPen(SemanticColors::secondaryText(palette()));
    const QRect label(horizontalPadding, 0, int(LibraryPartsPicker::kindLabelWidth), height());
    painter.setLayoutDirection(layoutDirection());
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), label),
                     Qt::AlignLeading | Qt::AlignVCenter,
                     QFontMetrics(caption).elidedText(m_row.kindLabel, Qt::ElideRight, label.width()));
    painter.setFont(valueFont());
    painter.setPen(palette().color(QPalette::WindowText));
    // The part is the user's text and reads in its own direction; it still starts at the
    // row's leading edge.
    const QString value = shownValue();
    const Qt::Alignment leading =
        Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), valueRect()),
                     int(leading | Qt::AlignVCenter) |
                         (value.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight),
                     value);
}

void LibraryPartsPickerRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void LibraryPartsPickerRowView::placeBadge() {
    const QSize badge = m_badge->sizeHint();
    const QRect box(width() - horizontalPadding - badge.width(), (height() - badge.height()) / 2,
                    badge.width(), badge.height());
    m_badge->setGeometry(QStyle::visualRect(layoutDirection(), rect(), box));
}

void LibraryPartsPickerRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    Q_EMIT hovered(m_index);
}

void LibraryPartsPickerRowView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void LibraryPartsPickerRowView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT clicked(m_index);
    }
    event->accept();
}

} // namespace corvalo
