#pragma once

#include "UI/Library/LibraryItem.h"
#include "UI/Library/LibraryRowContent.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <optional>
#include <unordered_map>

namespace corvalo {

class ClipboardStore;
class LibraryListState;
class ScreenshotStore;

// The rendered rows of the library list as an item model: the prefix of the filtered
// list that the list state renders, with what each row shows and which row is drawn as
// selected. It follows the list state's signals; it changes nothing itself.
class LibraryListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        SelectedRole = Qt::UserRole + 1, // bool
        IdentifierRole,                  // QUuid
    };

    // All three must outlive the model.
    LibraryListModel(const LibraryListState& state, const ClipboardStore& clipboardStore,
                     const ScreenshotStore& screenshotStore, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const LibraryItem& itemAt(int row) const;
    // Derived once per row and list, for the rows asked for only.
    const LibraryRowContent& contentAt(int row) const;
    // The query names semantic categories, whose values the rows of clipboard entries show.
    bool semanticCategoriesActive() const;
    // The row shown as selected: the selected item's, or the first.
    std::optional<int> selectedRow() const { return m_selectedRow; }
    // Among the rendered rows.
    std::optional<int> rowOf(const QUuid& id) const;

private:
    void listInstalled();
    void renderedCountChanged();
    void selectionChanged();
    std::optional<int> currentSelectedRow() const;

    const LibraryListState& m_state;
    const ClipboardStore& m_clipboardStore;
    const ScreenshotStore& m_screenshotStore;
    int m_rowCount = 0;
    std::optional<int> m_selectedRow;
    // Node-based, so that a row's content stays where it is while others are added.
    mutable std::unordered_map<int, LibraryRowContent> m_contents;
};

} // namespace corvalo
