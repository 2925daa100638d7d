#pragma once

#include "Models/Decoded.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/HistoryFileRecovery.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONFile.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace corvalo {

// A JSON file of the data folder that holds one array of records (clipboard records,
// screenshots, snippets): the records' own JSON objects in list order. Every save
// writes the whole list. A value holding the path; safe to copy to a worker thread.
template <typename Record> class RecordListFile {
public:
    explicit RecordListFile(QString path) : m_file(std::move(path)) {}

    const QString& path() const { return m_file.path(); }
    bool exists() const { return m_file.exists(); }

    // What reading the file found.
    struct Read {
        // The records that decoded, in file order.
        QList<Record> records;
        // The JSON of each element that did not decode, as the file held it.
        QList<QByteArray> undecodable;
        // The file was one JSON array and every element of it was read; when not (it
        // could not be read, is cut short, damaged, not JSON or not an array), `records`
        // are those that could be salvaged from it.
        bool inFull = true;
        // Set by `readKeepingUnusable`: where what could not be used was kept, and whether
        // the file may be written again (false when it could not be kept).
        std::optional<QString> keptAt;
        bool mayRewrite = true;
        // When the file may not be written: which file and why.
        std::optional<QString> notSavedBecause;
        // Records whose id a record before them in the file has (what a rewrite torn off
        // and written again leaves): the first is kept, the others are kept aside with
        // those that do not decode.
        qsizetype droppedDuplicates = 0;
    };

    // Completes a record just decoded (a field the file could not give, worked out again
    // from the rest); false when the record cannot be used as it is: it is then kept with
    // those that do not decode.
    using Completion = std::function<bool(Record&)>;

    // `read`, after which whatever could not be used (the whole file when it could not be
    // read in full, else the records that did not decode) is kept beside the file before
    // anyone writes it again (HistoryFileRecovery).
    Read readKeepingUnusable(std::optional<FileIdentity>* identity = nullptr, qsizetype headSize = 0,
                             const std::function<void(const QList<Record>&)>& onHead = {},
                             const Completion& complete = {}) const {
        Read whole = read(identity, headSize, onHead, complete);
        const HistoryFileRecovery::Outcome kept = HistoryFileRecovery::keep(
            path(), whole.inFull, !whole.records.isEmpty(), std::exchange(whole.undecodable, {}));
        whole.keptAt = kept.keptAt;
        whole.mayRewrite = kept.mayRewrite;
        whole.notSavedBecause = kept.notSavedBecause;
        return whole;
    }

    // Reads every element it can. With `identity`, the identity of the version read is kept
    // there (only for a file read in full). `onHead`, when given, hears of the first
    // `headSize` records as soon as they are decoded, while the rest of the file is still
    // being read. `complete`, when given, completes each record decoded.
    Read read(std::optional<FileIdentity>* identity = nullptr, qsizetype headSize = 0,
              const std::function<void(const QList<Record>&)>& onHead = {},
              const Completion& complete = {}) const {
        Read read;
        QSet<QUuid> ids;
        const auto outcome = readElements(identity, [&](const QJsonValue& element, QByteArrayView json) {
            auto record = Record::fromJson(element);
            if (record && ids.contains(record->id)) {
                ++read.droppedDuplicates;
                read.undecodable.append(json.toByteArray());
            } else if (record && (!complete || complete(*record))) {
                ids.insert(record->id);
                read.records.append(std::move(record).value());
                if (onHead && read.records.size() == headSize) {
                    onHead(read.records);
                }
            } else {
                read.undecodable.append(json.toByteArray());
            }
            return true;
        });
        read.inFull = outcome == JSONArrayReader::Outcome::read;
        return read;
    }

    // Every element must decode; one that does not fails the whole file. Also fails when
    // the file cannot be read, is not JSON or is not an array.
    Decoded<QList<Record>> readStrict() const {
        Read whole = read();
        if (!whole.inFull) {
            return decodeFailure(QStringLiteral("unreadable, not JSON or not an array"));
        }
        if (!whole.undecodable.isEmpty()) {
            return decodeFailure(QStringLiteral("a record does not decode"));
        }
        return std::move(whole.records);
    }

    Expected<void, FileError> save(const QList<Record>& records) const {
        return m_file.save(encode(records));
    }
    // May run on a worker thread: it touches only a new pending file of its own.
    Expected<QString, FileError> prepareSave(const QList<Record>& records) const {
        return m_file.prepareSave(encode(records));
    }
    // The same with the document produced piece by piece.
    Expected<QString, FileError> prepareSave(const AtomicFile::Producer& document) const {
        return m_file.prepareSave(document);
    }
    Expected<void, FileError> commitPreparedSave(const QString& pendingPath) const {
        return m_file.commitPreparedSave(pendingPath);
    }
    void discardPreparedSaves() const { m_file.discardPreparedSaves(); }

    static QJsonArray encode(const QList<Record>& records) {
        QJsonArray array;
        for (const Record& record : records) {
            array.append(record.toJson());
        }
        return array;
    }

private:
    // The file's elements one at a time; its parsed form is never held whole. Anything but
    // `read` when the file cannot be read.
    JSONArrayReader::Outcome readElements(std::optional<FileIdentity>* identity,
                                          const JSONArrayReader::Take& take) const {
        std::optional<FileIdentity> readIdentity;
        auto bytes = m_file.readInMapping(&readIdentity);
        if (!bytes) {
            return JSONArrayReader::Outcome::notJSON;
        }
        const auto outcome = JSONArrayReader::read(*bytes, take);
        if (identity && outcome == JSONArrayReader::Outcome::read) {
            *identity = readIdentity;
        }
        return outcome;
    }

    JSONFile m_file;
};

} // namespace corvalo
