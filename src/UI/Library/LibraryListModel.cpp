#include "UI/Library/LibraryListModel.h"

#include "UI/Library/LibraryListState.h"

namespace corvalo {

LibraryListModel::LibraryListModel(const LibraryListState& state, const ClipboardStore& clipboardStore,
                                   const ScreenshotStore& screenshotStore, QObject* parent)
    : QAbstractListModel(parent), m_state(state), m_clipboardStore(clipboardStore),
      m_screenshotStore(screenshotStore) {
    connect(&state, &LibraryListState::filteredItemsChanged, this, &LibraryListModel::listInstalled);
    connect(&state, &LibraryListState::renderedItemCountChanged, this,
            &LibraryListModel::renderedCountChanged);
    connect(&state, &LibraryListState::selectedIDChanged, this, &LibraryListModel::selectionChanged);
    listInstalled();
}

int LibraryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant LibraryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return contentAt(index.row()).title;
    case SelectedRole:
        return m_selectedRow == index.row();
    case IdentifierRole:
        return itemAt(index.row()).id();
    default:
        return {};
    }
}

const LibraryItem& LibraryListModel::itemAt(int row) const {
    return m_state.filteredItems().at(row);
}

const LibraryRowContent& LibraryListModel::contentAt(int row) const {
    auto found = m_contents.find(row);
    if (found == m_contents.end()) {
        found = m_contents
                    .emplace(row, LibraryRowContent::make(itemAt(row), m_state.query().semanticCategoryIDs(),
                                                          m_clipboardStore, m_screenshotStore))
                    .first;
    }
    return found->second;
}

bool LibraryListModel::semanticCategoriesActive() const {
    return !m_state.query().semanticCategoryIDs().isEmpty();
}

std::optional<int> LibraryListModel::rowOf(const QUuid& id) const {
    const QList<LibraryItem>& items = m_state.filteredItems();
    for (int row = 0; row < m_rowCount; ++row) {
        if (items.at(row).id() == id) {
            return row;
        }
    }
    return std::nullopt;
}

void LibraryListModel::listInstalled() {
    beginResetModel();
    m_rowCount = int(m_state.renderedItemCount());
    m_contents.clear();
    m_selectedRow = currentSelectedRow();
    endResetModel();
}

void LibraryListModel::renderedCountChanged() {
    const int count = int(m_state.renderedItemCount());
    if (count > m_rowCount) {
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        m_rowCount = count;
        endInsertRows();
    } else if (count < m_rowCount) {
        beginRemoveRows(QModelIndex(), count, m_rowCount - 1);
        m_rowCount = count;
        std::erase_if(m_contents, [count](const auto& content) { return content.first >= count; });
        endRemoveRows();
    }
    selectionChanged();
}

void LibraryListModel::selectionChanged() {
    const std::optional<int> previous = m_selectedRow;
    m_selectedRow = currentSelectedRow();
    if (previous == m_selectedRow) {
        return;
    }
    for (const std::optional<int>& row : {previous, m_selectedRow}) {
        if (row && *row < m_rowCount) {
            const QModelIndex changed = index(*row);
            Q_EMIT dataChanged(changed, changed, {SelectedRole});
        }
    }
}

std::optional<int> LibraryListModel::currentSelectedRow() const {
    const std::optional<qsizetype> selected = m_state.selectedPosition();
    return selected && *selected < m_rowCount ? std::optional<int>(int(*selected)) : std::nullopt;
}

} // namespace corvalo
