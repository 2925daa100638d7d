#include "UI/Details/DetailActionRowsView.h"

#include "UI/Details/HistoryActionFlowLayout.h"
#include "UI/Library/ActionButton.h"

#include <QVBoxLayout>

namespace corvalo {

DetailActionRowsView::DetailActionRowsView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(DetailActionRow::spacing));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DetailActionRowsView::setRows(const QList<DetailActionRow>& rows) {
    if (rows == m_rows && !m_rowWidgets.isEmpty()) {
        return;
    }
    m_rows = rows;
    qDeleteAll(m_rowWidgets);
    m_rowWidgets.clear();
    m_buttons.clear();
    for (const DetailActionRow& row : rows) {
        auto* rowWidget = new QWidget(this);
        auto* flow = new HistoryActionFlowLayout(row.trailingLastAction, DetailActionRow::spacing, rowWidget);
        QList<ActionButton*> buttons;
        for (const DetailActionButton& action : row.buttons) {
            auto* button = new ActionButton(action, rowWidget);
            connect(button, &QAbstractButton::clicked, this, [this, action] { Q_EMIT triggered(action); });
            flow->addWidget(button);
            buttons.append(button);
        }
        layout()->addWidget(rowWidget);
        // Shown with the rest of the pane, not on the event loop's next turn, when Qt would
        // show a widget added to a shown parent: by then the pane may have been painted
        // too short for the new row.
        rowWidget->show();
        m_rowWidgets.append(rowWidget);
        m_buttons.append(buttons);
    }
}

} // namespace corvalo
