#pragma once

#include "Models/Decoded.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONFile.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

// A JSON file of the data folder that holds one array of records (clipboard records,
// screenshots, snippets): the records' own JSON objects in list order. Every save
// writes the whole list. A value holding the path; safe to copy to a worker thread.
template <typename Record> class RecordListFile {
public:
    explicit RecordListFile(QString path) : m_file(std::move(path)) {}

    const QString& path() const { return m_file.path(); }
    bool exists() const { return m_file.exists(); }

    // Every element must decode; one that does not fails the whole file. Also fails when
    // the file cannot be read, is not JSON or is not an array.
    Decoded<QList<Record>> readStrict() const {
        QList<Record> records;
        std::optional<DecodeError> failure;
        const auto outcome = readElements(nullptr, [&](const QJsonValue& element) {
            auto record = Record::fromJson(element);
            if (!record) {
                failure = record.error().at(QString::number(records.size()));
                return false;
            }
            records.append(std::move(record).value());
            return true;
        });
        if (failure) {
            return *failure;
        }
        if (outcome == JSONArrayReader::Outcome::notArray) {
            return decodeFailure(QStringLiteral("expected an array"));
        }
        if (outcome != JSONArrayReader::Outcome::read) {
            return decodeFailure(QStringLiteral("unreadable or not JSON"));
        }
        return records;
    }

    // Elements that do not decode are skipped and counted; absent when the file cannot be
    // read, is not JSON or is not an array. With `identity`, the identity of the version
    // read is kept there. `onHead`, when given, hears of the first `headSize` records as
    // soon as they are decoded, while the rest of the file is still being read.
    std::optional<JSONFile::LossyArray<Record>>
    readLossy(std::optional<FileIdentity>* identity = nullptr, qsizetype headSize = 0,
              const std::function<void(const QList<Record>&)>& onHead = {}) const {
        JSONFile::LossyArray<Record> lossy;
        const auto outcome = readElements(identity, [&](const QJsonValue& element) {
            auto record = Record::fromJson(element);
            if (record) {
                lossy.elements.append(std::move(record).value());
                if (onHead && lossy.elements.size() == headSize) {
                    onHead(lossy.elements);
                }
            } else {
                ++lossy.discarded;
            }
            return true;
        });
        if (outcome != JSONArrayReader::Outcome::read) {
            return std::nullopt;
        }
        return lossy;
    }

    Expected<void, FileError> save(const QList<Record>& records) const {
        return m_file.save(encode(records));
    }
    // May run on a worker thread: it touches only a new pending file of its own.
    Expected<QString, FileError> prepareSave(const QList<Record>& records) const {
        return m_file.prepareSave(encode(records));
    }
    Expected<QString, FileError> prepareSaveEncoded(const QByteArray& document) const {
        return m_file.prepareSaveEncoded(document);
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
                                          const std::function<bool(QJsonValue)>& take) const {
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
