#include "UI/Details/HistoryActionFlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace corvalo {

HistoryActionFlowLayout::HistoryActionFlowLayout(bool trailingLastAction, qreal spacing, QWidget* parent)
    : QLayout(parent), m_layout(trailingLastAction, spacing) {
    setContentsMargins(0, 0, 0, 0);
}

HistoryActionFlowLayout::~HistoryActionFlowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void HistoryActionFlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* HistoryActionFlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QList<HistoryActionLayout::Child> HistoryActionFlowLayout::children() const {
    QList<HistoryActionLayout::Child> children;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue; // a hidden widget takes no place in its row
        }
        children.append(HistoryActionLayout::Child{[item] { return QSizeF(item->sizeHint()); },
                                                   [item](qreal width) {
                                                       const int w = int(width);
                                                       return QSizeF(w, item->hasHeightForWidth()
                                                                            ? item->heightForWidth(w)
                                                                            : item->sizeHint().height());
                                                   }});
    }
    return children;
}

QSize HistoryActionFlowLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QSizeF size = m_layout.sizeThatFits(std::nullopt, children());
    return QSize(qCeil(size.width()), qCeil(size.height())).grownBy(margins);
}

QSize HistoryActionFlowLayout::minimumSize() const {
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            width = std::max(width, item->minimumSize().width());
            height = std::max(height, item->minimumSize().height());
        }
    }
    return QSize(width, height).grownBy(contentsMargins());
}

int HistoryActionFlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const qreal available = std::max(width - margins.left() - margins.right(), 0);
    return qCeil(m_layout.sizeThatFits(available, children()).height()) + margins.top() + margins.bottom();
}

void HistoryActionFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QRectF> placements = m_layout.placements(QRectF(area), children());
    qsizetype next = 0;
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty() || next >= placements.size()) {
            continue;
        }
        const QRectF& frame = placements.at(next++);
        // Right-to-left languages flow from the right edge.
        item->setGeometry(QStyle::visualRect(direction, rect, frame.toRect()));
    }
}

} // namespace corvalo
