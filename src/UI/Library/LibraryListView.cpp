#include "UI/Library/LibraryListView.h"

#include "UI/Library/LibraryListModel.h"
#include "UI/Library/LibraryRowContent.h"
#include "UI/Library/LibraryRowDelegate.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <utility>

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
    // Before the list hears of the change, so that it never reads a height of another list.
    connect(model, &QAbstractItemModel::modelReset, this, &LibraryListView::forgetRowHeights);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_rowHeights.insert(first, last - first + 1, 0);
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_rowHeights.remove(first, std::min<qsizetype>(last - first + 1, m_rowHeights.size() - first));
    });
    setModel(model);
    forgetRowHeights();
    connect(model, &QAbstractItemModel::modelReset, this, &LibraryListView::scheduleLastRowCheck);
    connect(model, &QAbstractItemModel::rowsInserted, this, &LibraryListView::scheduleLastRowCheck);
}

void LibraryListView::scrollToRow(const QUuid& id, QAbstractItemView::ScrollHint hint) {
    if (m_model == nullptr) {
        return;
    }
    const std::optional<int> row = m_model->rowOf(id);
    if (!row) {
        return;
    }
    // The rows that may share the screen with it are laid out first, so that the scroll
    // lands where they really are.
    executeDelayedItemsLayout();
    const int reach = viewport()->height() / (LibraryRowDelegate::thumbnailSize.height() +
                                              2 * LibraryRowDelegate::verticalPadding) +
                      1;
    if (layOutRows(std::max(0, *row - reach), std::min(m_model->rowCount() - 1, *row + reach))) {
        placeRowsKeeping(shownRows().first);
    }
    scrollTo(m_model->index(*row), hint);
}

int LibraryListView::rowHeight(const QStyleOptionViewItem& option, int row) const {
    if (viewport()->width() != m_rowHeightsWidth) {
        m_rowHeights.fill(0);
        m_rowHeightsWidth = viewport()->width();
    }
    if (row < 0 || row >= m_rowHeights.size()) {
        return 0;
    }
    int& height = m_rowHeights[row];
    if (height == 0) {
        const auto* delegate = qobject_cast<const LibraryRowDelegate*>(itemDelegate());
        const LibraryRowShape shape =
            LibraryRowShape::estimate(m_model->itemAt(row), m_model->semanticCategoriesActive());
        height = -delegate->estimatedRowHeight(option, shape);
    }
    return std::abs(height);
}

int LibraryListView::laidOutRowCount() const {
    return int(
        std::count_if(m_rowHeights.cbegin(), m_rowHeights.cend(), [](int height) { return height > 0; }));
}

void LibraryListView::forgetRowHeights() {
    m_rowHeights = QList<int>(m_model != nullptr ? m_model->rowCount() : 0, 0);
    // An empty list is also what a put-away library holds: its row painter keeps no titles.
    if (auto* delegate = qobject_cast<LibraryRowDelegate*>(itemDelegate());
        delegate && m_rowHeights.isEmpty()) {
        delegate->forgetTitleLines();
    }
}

bool LibraryListView::layOutRows(int first, int last) {
    const auto* delegate = qobject_cast<const LibraryRowDelegate*>(itemDelegate());
    if (delegate == nullptr || m_model == nullptr) {
        return false;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    bool changed = false;
    for (int row = std::max(first, 0); row <= last && row < m_rowHeights.size(); ++row) {
        if (m_rowHeights.at(row) > 0) {
            continue;
        }
        const int estimate = rowHeight(option, row);
        const int height = delegate->rowHeight(option, m_model->contentAt(row));
        m_rowHeights[row] = height;
        changed = changed || height != estimate;
    }
    return changed;
}

std::pair<int, int> LibraryListView::shownRows() const {
    const QModelIndex first = indexAt(QPoint(0, 0));
    if (!first.isValid()) {
        return {-1, -1};
    }
    const int bottom = viewport()->height();
    int last = first.row();
    while (last + 1 < m_model->rowCount() && visualRect(m_model->index(last + 1)).top() < bottom) {
        ++last;
    }
    return {first.row(), last};
}

void LibraryListView::layOutShownRows() {
    if (m_layingOutRows || m_model == nullptr || m_model->rowCount() == 0) {
        return;
    }
    m_layingOutRows = true;
    // Each round may bring rows on screen that the corrected heights made room for.
    for (int round = 0; round < 4; ++round) {
        const auto [first, last] = shownRows();
        if (first < 0) {
            break;
        }
        int anchor = first;
        while (anchor < last && m_rowHeights.at(anchor) <= 0) {
            ++anchor;
        }
        if (m_rowHeights.at(anchor) <= 0) {
            anchor = first;
        }
        if (!layOutRows(first, last)) {
            break;
        }
        placeRowsKeeping(anchor);
    }
    m_layingOutRows = false;
}

void LibraryListView::placeRowsKeeping(int anchor) {
    const bool wasLayingOut = std::exchange(m_layingOutRows, true);
    const QModelIndex anchorIndex = anchor >= 0 ? m_model->index(anchor) : QModelIndex();
    const int before = anchorIndex.isValid() ? visualRect(anchorIndex).top() : 0;
    QListView::doItemsLayout();
    if (anchorIndex.isValid()) {
        QScrollBar* bar = verticalScrollBar();
        bar->setValue(bar->value() + visualRect(anchorIndex).top() - before);
    }
    m_layingOutRows = wasLayingOut;
}

void LibraryListView::doItemsLayout() {
    QListView::doItemsLayout();
    layOutShownRows();
}

void LibraryListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    layOutShownRows();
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
