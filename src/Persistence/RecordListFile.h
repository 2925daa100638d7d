#pragma once

#include "Models/Decoded.h"
#include "Models/JSONArrayDecoding.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/JSONFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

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
        const auto value = readValue();
        if (!value) {
            return decodeFailure(QStringLiteral("unreadable or not JSON"));
        }
        return json::decodeArray(*value, Record::fromJson);
    }

    // Elements that do not decode are skipped and counted; absent when the file cannot be
    // read, is not JSON or is not an array. With `identity`, the identity of the version
    // read is kept there.
    std::optional<JSONFile::LossyArray<Record>>
    readLossy(std::optional<FileIdentity>* identity = nullptr) const {
        const auto value = readValue(identity);
        if (!value) {
            return std::nullopt;
        }
        auto lossy = JSONFile::decodeLossyArray<Record>(*value, Record::fromJson);
        if (!lossy) {
            return std::nullopt;
        }
        return std::move(lossy).value();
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
    std::optional<QJsonValue> readValue(std::optional<FileIdentity>* identity = nullptr) const {
        std::optional<FileIdentity> readIdentity;
        const auto bytes = m_file.read(readIdentity);
        if (!bytes) {
            return std::nullopt;
        }
        if (identity) {
            *identity = readIdentity;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            return std::nullopt;
        }
        if (document.isArray()) {
            return QJsonValue(document.array());
        }
        if (document.isObject()) {
            return QJsonValue(document.object());
        }
        return std::nullopt;
    }

    JSONFile m_file;
};

} // namespace corvalo
