#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvalo {

// Keeps, before a history file is written again, what it holds that the program could not
// use. A file that could not be read in full (cut short, damaged, not a JSON array, not
// readable at all, or not one record in it readable) is kept whole and byte for byte
// beside it, as "<name>.unreadable-<local date and time>.json" (once: a copy of the same
// file is not made again); the records of an otherwise good file that could not be decoded
// (a newer version's, say) join those kept before in "<name>.undecodable.json", one JSON
// array replaced whole. What stands in the file's place and is no regular file (a symbolic
// link, a FIFO, a folder) is someone else's: it is never moved, and the file is then not
// written in that run. Stateless.
class HistoryFileRecovery {
public:
    HistoryFileRecovery() = delete;

    struct Outcome {
        // False when what could not be used could not be kept either: the file must then
        // stay as it is for the whole run.
        bool mayRewrite = true;
        // Where it was kept, to tell the user; absent when there was nothing to keep.
        std::optional<QString> keptAt;
        // When the file may not be written: which file and why, to tell the user.
        std::optional<QString> notSavedBecause;
    };

    // `readInFull`: the file was one JSON array and every element of it was read.
    // `decodedAny`: at least one record decoded.
    static Outcome keep(const QString& path, bool readInFull, bool decodedAny,
                        const QList<QByteArray>& undecodable,
                        const QDateTime& now = QDateTime::currentDateTime());

    // The image file names (ImageFileName) that what is kept aside for the history file at
    // `path` holds. In records: at any depth of any value, as a text or a key, alone or
    // within a longer text. In what cannot be read record by record (a whole copy of the
    // file, an undecodable file that is damaged): anywhere in its bytes, as they stand and
    // with JSON escapes decoded.
    struct KeptImageNames {
        QSet<QString> names;
        // False when something kept aside could not be read record by record, or not at
        // all: other names may lie in it.
        bool readRecordByRecord = true;
        // Why something kept aside could not be read at all: any image may be named in it.
        std::optional<QString> unreadable;
    };
    static KeptImageNames imageNamesKeptAside(const QString& path);

    // The name the whole file is kept under, for the nth copy made at the same second.
    static QString unreadableCopyName(const QString& fileName, const QDateTime& now, int attempt = 1);
    static QString undecodableRecordsName(const QString& fileName);

private:
    static Expected<QString, FileError> keepWhole(const QString& path, const QDateTime& now);
    static std::optional<QString> existingWholeCopy(const QString& path);
    static bool addRecords(const QString& path, const QList<QByteArray>& records);
};

} // namespace corvalo
