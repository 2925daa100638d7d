#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// Keeps, before a history file is written again, what it holds that the program could not
// use. A file that could not be read in full (cut short, damaged, not a JSON array, not
// readable at all, or not one record in it readable) is kept whole and byte for byte
// beside it, as "<name>.unreadable-<local date and time>.json"; the records of an
// otherwise good file that could not be decoded (a newer version's, say) are appended,
// as the file held them, to "<name>.undecodable.json". What stands in the file's place and
// is no regular file (a symbolic link, a FIFO) is someone else's: it is never moved, and
// the file is then not written in that run. Stateless.
class HistoryFileRecovery {
public:
    HistoryFileRecovery() = delete;

    struct Outcome {
        // False when what could not be used could not be kept either: the file must then
        // stay as it is for the whole run.
        bool mayRewrite = true;
        // Where it was kept, to tell the user; absent when there was nothing to keep.
        std::optional<QString> keptAt;
    };

    // `readInFull`: the file was one JSON array and every element of it was read.
    // `decodedAny`: at least one record decoded.
    static Outcome keep(const QString& path, bool readInFull, bool decodedAny,
                        const QList<QByteArray>& undecodable,
                        const QDateTime& now = QDateTime::currentDateTime());

    // The name the whole file is kept under, for the nth copy made at the same second.
    static QString unreadableCopyName(const QString& fileName, const QDateTime& now, int attempt = 1);
    static QString undecodableRecordsName(const QString& fileName);

private:
    static std::optional<QString> keepWhole(const QString& path, const QDateTime& now);
    static bool appendRecords(const QString& path, const QList<QByteArray>& records);
};

} // namespace corvalo
