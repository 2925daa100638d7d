#include "UI/Details/DetailFileListModel.h"

#include "UI/Details/ClipboardDetailPane.h"
#include "UI/SymbolIcons.h"

namespace corvalo {

DetailFileListModel::DetailFileListModel(QObject* parent)
    : QAbstractListModel(parent), m_icon(SymbolIcons::icon(DetailFileRow::symbol())) {}

void DetailFileListModel::setFiles(const QList<QUrl>& files) {
    if (files.constData() == m_files.constData() && files.size() == m_files.size()) {
        return;
    }
    if (files == m_files) {
        // Equal lists share their files from now on, so the next look is quick.
        m_files = files;
        return;
    }
    beginResetModel();
    m_files = files;
    endResetModel();
}

int DetailFileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant DetailFileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_files.size()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return DetailFileRow::of(m_files.at(index.row())).name;
    case Qt::ToolTipRole:
        return DetailFileRow::of(m_files.at(index.row())).tooltip;
    case Qt::DecorationRole:
        return m_icon;
    default:
        return {};
    }
}

} // namespace corvalo
