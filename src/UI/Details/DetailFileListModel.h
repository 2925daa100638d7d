#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QUrl>

namespace corvalo {

// The files of a files entry as the rows of its detail list: each file's name with the
// "doc" symbol, and its full path as tooltip. A row's texts are made when the list asks
// for them, so an entry of any number of files opens at once.
class DetailFileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit DetailFileListModel(QObject* parent = nullptr);

    // The same files keep the list as it is (and its scroll position).
    void setFiles(const QList<QUrl>& files);
    const QList<QUrl>& files() const { return m_files; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<QUrl> m_files;
    QIcon m_icon;
};

} // namespace corvalo
