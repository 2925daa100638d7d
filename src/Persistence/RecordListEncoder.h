#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QList>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <vector>

namespace corvalo {

// Encodes a list of records in the pretty-printed form every file of the data folder
// uses, byte for byte what JSONFile writes for the same array. It remembers each record's
// encoded form between saves, so a save of a long history re-encodes only the records
// that changed since the previous one; many changed records are encoded on all cores.
// Records need `id`, `toJson()` and equality. Owned by one store; not thread-safe.
template <typename Record> class RecordListEncoder {
public:
    QByteArray encode(const QList<Record>& records) {
        std::vector<const QByteArray*> fragments(size_t(records.size()), nullptr);
        QList<qsizetype> changed;
        QHash<QUuid, Encoded> kept;
        kept.reserve(records.size());
        for (qsizetype index = 0; index < records.size(); ++index) {
            const Record& record = records.at(index);
            const auto cached = m_cache.constFind(record.id);
            if (cached != m_cache.constEnd() && cached->record == record) {
                kept.insert(record.id, *cached);
            } else {
                changed.append(index);
            }
        }
        const auto encodeAt = [&records](qsizetype index) { return fragment(records.at(index)); };
        const QList<QByteArray> encoded = changed.size() >= parallelThreshold
                                              ? QtConcurrent::blockingMapped(changed, encodeAt)
                                              : serialMapped(changed, encodeAt);
        for (qsizetype position = 0; position < changed.size(); ++position) {
            const Record& record = records.at(changed.at(position));
            kept.insert(record.id, Encoded{record, encoded.at(position)});
        }
        m_cache = std::move(kept);

        QByteArray document("[\n");
        qsizetype size = document.size() + 2;
        for (const Record& record : records) {
            size += m_cache.constFind(record.id)->fragment.size() + 2;
        }
        document.reserve(size);
        for (qsizetype index = 0; index < records.size(); ++index) {
            if (index > 0) {
                document.append(",\n");
            }
            // Records sharing an id (a hand-edited file) are encoded afresh every time.
            const Record& record = records.at(index);
            const auto cached = m_cache.constFind(record.id);
            document.append(cached->record == record ? cached->fragment : fragment(record));
        }
        document.append(records.isEmpty() ? "]\n" : "\n]\n");
        return document;
    }

private:
    struct Encoded {
        Record record;
        QByteArray fragment;
    };

    static constexpr qsizetype parallelThreshold = 256;

    // The record as an array element: its indented object, each line one level deeper.
    static QByteArray fragment(const Record& record) {
        const QByteArray object = QJsonDocument(record.toJson()).toJson(QJsonDocument::Indented);
        QByteArray indented;
        indented.reserve(object.size() + object.count('\n') * 4);
        qsizetype start = 0;
        while (start < object.size()) {
            qsizetype end = object.indexOf('\n', start);
            if (end < 0) {
                end = object.size();
            }
            if (start > 0) {
                indented.append('\n');
            }
            indented.append("    ").append(object.constData() + start, end - start);
            start = end + 1;
        }
        return indented;
    }

    template <typename Function>
    static QList<QByteArray> serialMapped(const QList<qsizetype>& indices, const Function& function) {
        QList<QByteArray> result;
        result.reserve(indices.size());
        for (const qsizetype index : indices) {
            result.append(function(index));
        }
        return result;
    }

    QHash<QUuid, Encoded> m_cache;
};

} // namespace corvalo
