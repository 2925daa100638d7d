#pragma once

#include "Models/Decoded.h"
#include "Models/Expected.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/FileBytes.h"
#include "Persistence/FileError.h"
#include "Persistence/WrittenListFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace corvalo {

// One JSON file of the data folder. Saves replace the file whole and leave it
// private to the user (0600): either directly, or through a hidden pending file
// that background work prepares and the owning store later renames over the file.
// Holds no state besides its path; every operation goes to the file system.
class JSONFile {
public:
    explicit JSONFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // Pretty-printed with sorted keys: the one form every file of the data folder uses.
    // Only objects and arrays make a document; anything else is an encoding error.
    static Expected<QByteArray, FileError> encode(const QJsonValue& value);

    // Far above what the largest history the settings allow can take.
    static constexpr qint64 maximumFileBytes = qint64{4} * 1024 * 1024 * 1024;

    // The file's bytes; a missing file is `FileError::Kind::NoSuchFile`. A symbolic
    // link, anything but a regular file (a FIFO, a device, a folder) and a file larger
    // than `maximumFileBytes` cannot be read.
    Expected<QByteArray, FileError> read() const;
    // Whether anything is at the path (a symbolic link that leads nowhere too).
    bool exists() const;

    // The same, with the identity of the version read (absent when it changed meanwhile).
    Expected<QByteArray, FileError> read(std::optional<FileIdentity>& identity) const;

    // The same in a mapping of their own, for JSONArrayReader; with `identity`, the
    // identity of the version read is written there.
    Expected<FileBytes, FileError> readInMapping(std::optional<FileIdentity>* identity = nullptr) const;

    // A data file's bytes, read as `read` does, with the given cap; with `identity`, the
    // identity of the version read is written there.
    static Expected<QByteArray, FileError> readDataFile(const QString& path, qint64 maximumBytes,
                                                        std::optional<FileIdentity>* identity = nullptr);

    // Atomic replacement; permissions that cannot be set are ignored.
    Expected<void, FileError> save(const QJsonValue& value) const;

    // Writes the encoded value to a new hidden ".<name>.<UUID>.pending" beside the
    // file and returns its path. Safe on any thread: it touches only its own new file.
    Expected<QString, FileError> prepareSave(const QJsonValue& value) const;
    // The same with the document already encoded.
    Expected<QString, FileError> prepareSaveEncoded(const QByteArray& bytes) const;
    // The same with the document produced piece by piece, so that it is never held whole.
    Expected<QString, FileError> prepareSave(const AtomicFile::Producer& produce) const;
    // One rename of a prepared file over this file. On failure nothing changes and
    // the pending file stays; removing it is the caller's business.
    Expected<void, FileError> commitPreparedSave(const QString& pendingPath) const;
    // Removes pending files of this file left over from an earlier run. Never fails.
    void discardPreparedSaves() const;

    // Writes every byte to the open descriptor, going on after an interruption; false
    // when the write fails.
    static bool writeAll(int fd, QByteArrayView bytes);

    // The hidden pending name of this file for the given UUID text.
    QString pendingFileName(const QString& uuidText) const;

    // A JSON array read leniently: elements that fail to decode are counted and skipped.
    template <typename T> struct LossyArray {
        QList<T> elements;
        qint64 discarded = 0;
    };

    template <typename T>
    static Decoded<LossyArray<T>>
    decodeLossyArray(const QJsonValue& value, const std::function<Decoded<T>(const QJsonValue&)>& decode) {
        if (!value.isArray()) {
            return decodeFailure(QStringLiteral("expected an array"));
        }
        LossyArray<T> result;
        const QJsonArray array = value.toArray();
        result.elements.reserve(array.size());
        for (const QJsonValue& element : array) {
            Decoded<T> decoded = decode(element);
            if (decoded) {
                result.elements.append(std::move(decoded).value());
            } else {
                ++result.discarded;
            }
        }
        return result;
    }

private:
    QString m_path;
};

} // namespace corvalo
