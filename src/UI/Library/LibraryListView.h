#pragma once

#include "UI/Library/LibraryContextMenu.h"
#include "UI/Library/LibraryItem.h"

#include <QListView>
#include <QUuid>

#include <functional>

class QMenu;

namespace corvalo {

class LibraryListModel;

// The library's list of rows: it shows a LibraryListModel and reports what the user does
// with it (a click on a row, a context-menu entry on a row, the start of a scroll, the
// last rendered row coming on screen) without acting on anything itself. It never takes
// the keyboard focus and has no selection of its own: the selected row is drawn from the
// model.
//
// Rows are laid out lazily, so that a list of any length costs about one page: a row's
// title is laid out only when the row comes on screen (or a scroll to it is asked for);
// until then the row is placed at the height its shape most likely has. When a row's
// height turns out different, the rows after it move and the first row already on screen
// stays where it was, so nothing the user sees jumps.
class LibraryListView : public QListView {
    Q_OBJECT

public:
    explicit LibraryListView(QWidget* parent = nullptr);

    void setLibraryModel(LibraryListModel* model);
    LibraryListModel* libraryModel() const { return m_model; }

    // Brings the row into view: just enough, or at the top of the list.
    void scrollToRow(const QUuid& id, QAbstractItemView::ScrollHint hint);

    // The height the list places the row at: its own once it was on screen, else the one
    // its shape most likely has. For the row delegate's size hint.
    int rowHeight(const QStyleOptionViewItem& option, int row) const;
    // Rows whose title has been laid out, for the benchmarks and the tests.
    int laidOutRowCount() const;

    void doItemsLayout() override;

    // The menu of a row, as the secondary click opens it; `chosen` receives the entry
    // picked. The entries are plain texts, in the order the item allows.
    static QMenu* makeContextMenu(const LibraryItem& item, QWidget* parent,
                                  const std::function<void(LibraryContextAction)>& chosen);

Q_SIGNALS:
    void rowClicked(const QUuid& id);
    void contextActionChosen(corvalo::LibraryContextAction action, const corvalo::LibraryItem& item);
    // The user moved the list with the wheel or the scroll bar.
    void userScrolled();
    // A row came on screen (only the last rendered row is reported: it is the one that
    // matters for paging).
    void lastRowShown(const QUuid& id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void reportLastRowIfShown();
    void scheduleLastRowCheck();
    void forgetRowHeights();
    // Lays out the titles of the rows [first, last] that have none yet; true when a row's
    // height changed.
    bool layOutRows(int first, int last);
    // The rows on screen, with their titles laid out, the first one that was already
    // laid out kept in its place.
    void layOutShownRows();
    // Places the rows again at their heights, keeping `anchor` where it is on screen.
    void placeRowsKeeping(int anchor);
    std::pair<int, int> shownRows() const;

    LibraryListModel* m_model = nullptr;
    QPersistentModelIndex m_pressed;
    bool m_lastRowCheckScheduled = false;
    // By row: the laid-out height, or the estimate as a negative number, or 0 before either.
    mutable QList<int> m_rowHeights;
    mutable int m_rowHeightsWidth = -1;
    bool m_layingOutRows = false;
};

} // namespace corvalo
