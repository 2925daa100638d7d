#pragma once

#include <QStyledItemDelegate>

namespace corvalo {

// A language row of the retry sheet: the name with 8 points of padding on every side, 4
// points between rows, and on the highlighted row a rounded fill of the accent colour at
// 20 % and a checkmark in the accent colour at the trailing edge. Every row keeps the same
// padding, highlighted or not.
class OCRLanguageRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The item data role that marks the highlighted row (a bool).
    static constexpr int highlightedRole = Qt::UserRole + 1;
    static constexpr int padding = 8;
    static constexpr int rowSpacing = 4;
    static constexpr int checkmarkSize = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace corvalo
