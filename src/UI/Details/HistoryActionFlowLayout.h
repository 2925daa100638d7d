#pragma once

#include "UI/Library/HistoryActionLayout.h"

#include <QLayout>
#include <QList>

namespace corvalo {

// A Qt layout that places its widgets as `HistoryActionLayout` says: flowing rows that
// wrap, optionally with the last widget at the right edge. A wrapping button reports its
// height for a width, so a button narrower than its title grows in height instead.
class HistoryActionFlowLayout : public QLayout {
    Q_OBJECT

public:
    HistoryActionFlowLayout(bool trailingLastAction, qreal spacing, QWidget* parent = nullptr);
    ~HistoryActionFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<HistoryActionLayout::Child> children() const;

    HistoryActionLayout m_layout;
    QList<QLayoutItem*> m_items;
};

} // namespace corvalo
