#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace corvalo {

// One folder of stored images of the data folder ("Clipboard", "Screenshots"). It
// handles only names of the form the program writes (ImageFileName): a name read from
// a hand-edited file can never make it read, write or delete outside the folder.
// A value holding the folder's path; safe to copy to a worker thread.
class ImageFolder {
public:
    explicit ImageFolder(QString path) : m_path(std::move(path)) {}

    // The sub-folder of the data folder, created when missing, private to the user (0700).
    static Expected<ImageFolder, FileError> open(const QString& name);

    const QString& path() const { return m_path; }

    // The file's path in the folder; absent for a name the program never writes.
    std::optional<QString> filePath(const QString& fileName) const;
    std::optional<QUrl> fileURL(const QString& fileName) const;

    bool contains(const QString& fileName) const;
    // The size of the regular file of that name; absent when there is none.
    std::optional<qint64> fileSize(const QString& fileName) const;

    // Whether the regular file of that name holds exactly these bytes.
    bool holds(const QString& fileName, const QByteArray& bytes) const;

    // Replaces the file atomically with the bytes; the file is private to the user (0600).
    Expected<void, FileError> write(const QString& fileName, const QByteArray& bytes) const;

    // The names of the regular files in the folder that have the form of a content
    // hash (64 hexadecimal digits) and ".png".
    QStringList contentHashFileNames() const;

    // Removes the file; a name of another form, or a failure, is ignored.
    void remove(const QString& fileName) const;

private:
    QString m_path;
};

} // namespace corvalo
