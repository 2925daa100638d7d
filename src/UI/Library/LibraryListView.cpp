#include "UI/Library/LibraryListView.h"

#include "UI/Library/LibraryListModel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace corvalo {

LibraryListView::LibraryListView(QWidget* parent) : QListView(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setMouseTracking(false);

    QScrollBar* bar = verticalScrollBar();
    // Only the user's own moves come as actions; programmatic scrolling does not.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { Q_EMIT userScrolled(); });
    connect(bar, &QScrollBar::valueChanged, this, &LibraryListView::scheduleLastRowCheck);
    connect(bar, &QScrollBar::rangeChanged, this, &LibraryListView::scheduleLastRowCheck);
}

void LibraryListView::setLibraryModel(LibraryListModel* model) {
    m_model = model;
    setModel(model);
    connect(model, &QAbstractItemModel::modelReset, this, &LibraryListView::scheduleLastRowCheck);
    connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryListView::scheduleLastRowCheck);
}

void LibraryListView::scrollToRow(const QUuid& id, QAbstractItemView::ScrollHint hint) {
    if (m_model == nullptr) {
        return;
    }
    if (const std::optional<int> row = m_model->rowOf(id)) {
        scrollTo(m_model->index(*row), hint);
    }
}

QMenu* LibraryListView::makeContextMenu(const LibraryItem& item, QWidget* parent,
                                        const std::function<void(LibraryContextAction)>& chosen) {
    auto* menu = new QMenu(parent);
    for (const LibraryContextMenuEntry& entry : libraryContextMenu(item)) {
        if (entry.isDivider()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        const LibraryContextAction picked = *entry.action;
        connect(action, &QAction::triggered, menu, [chosen, picked] { chosen(picked); });
    }
    return menu;
}

void LibraryListView::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton
                    ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                    : QPersistentModelIndex();
    event->accept();
}

void LibraryListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex released = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && released.isValid() && released == m_pressed) {
        Q_EMIT rowClicked(released.data(LibraryListModel::IdentifierRole).toUuid());
    }
    m_pressed = QPersistentModelIndex();
    event->accept();
}

void LibraryListView::mouseMoveEvent(QMouseEvent* event) {
    // No drag selection: the rows only take clicks.
    event->accept();
}

void LibraryListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click only selects again; choosing is done with Return or the buttons.
    mousePressEvent(event);
}

void LibraryListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || m_model == nullptr) {
        return;
    }
    const LibraryItem item = m_model->itemAt(index.row());
    QMenu* menu = makeContextMenu(
        item, this, [this, item](LibraryContextAction action) { Q_EMIT contextActionChosen(action, item); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void LibraryListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    scheduleLastRowCheck();
}

void LibraryListView::scheduleLastRowCheck() {
    if (m_lastRowCheckScheduled) {
        return;
    }
    m_lastRowCheckScheduled = true;
    // After the list has laid out its rows.
    QTimer::singleShot(0, this, [this] {
        m_lastRowCheckScheduled = false;
        reportLastRowIfShown();
    });
}

void LibraryListView::reportLastRowIfShown() {
    if (m_model == nullptr || m_model->rowCount() == 0 || !isVisible()) {
        return;
    }
    const QModelIndex last = m_model->index(m_model->rowCount() - 1);
    if (visualRect(last).intersects(viewport()->rect())) {
        Q_EMIT lastRowShown(last.data(LibraryListModel::IdentifierRole).toUuid());
    }
}

} // namespace corvalo
