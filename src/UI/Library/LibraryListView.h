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
class LibraryListView : public QListView {
    Q_OBJECT

public:
    explicit LibraryListView(QWidget* parent = nullptr);

    void setLibraryModel(LibraryListModel* model);
    LibraryListModel* libraryModel() const { return m_model; }

    // Brings the row into view: just enough, or at the top of the list.
    void scrollToRow(const QUuid& id, QAbstractItemView::ScrollHint hint);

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

private:
    void reportLastRowIfShown();
    void scheduleLastRowCheck();

    LibraryListModel* m_model = nullptr;
    QPersistentModelIndex m_pressed;
    bool m_lastRowCheckScheduled = false;
};

} // namespace corvalo
