#pragma once

#include "UI/Details/DetailPaneElements.h"

#include <QList>
#include <QWidget>

namespace corvalo {

class ActionButton;

// The action rows at the foot of a detail pane: each row's buttons flow and wrap, the
// last one of a trailing row at the right edge. The rows keep their full height; the
// pane's content above them gives way.
class DetailActionRowsView : public QWidget {
    Q_OBJECT

public:
    explicit DetailActionRowsView(QWidget* parent = nullptr);

    // Rebuilds the buttons only when the rows changed.
    void setRows(const QList<DetailActionRow>& rows);
    const QList<DetailActionRow>& rows() const { return m_rows; }
    // The buttons, row by row, in the order of the rows.
    QList<QList<ActionButton*>> buttons() const { return m_buttons; }

Q_SIGNALS:
    void triggered(const corvalo::DetailActionButton& button);

private:
    QList<DetailActionRow> m_rows;
    QList<QList<ActionButton*>> m_buttons;
    QList<QWidget*> m_rowWidgets;
};

} // namespace corvalo
