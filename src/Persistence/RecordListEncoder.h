#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QtConcurrent/QtConcurrentMap>

namespace corvalo {

// Encodes a list of records in the pretty-printed form every file of the data folder
// uses, byte for byte what JSONFile writes for the same array, from the records' array
// elements: each element can be encoded once and kept (EncodedRecordList), and a
// document is then only their concatenation. Records need `toJson()`. Stateless.
template <typename Record> class RecordListEncoder {
public:
    RecordListEncoder() = delete;

    // The record as an array element: its indented object, each line one level deeper.
    static QByteArray element(const Record& record) {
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

    // The document holding the elements in order; `elementAt(index)` answers the
    // element's bytes.
    template <typename ElementAt> static QByteArray document(qsizetype count, const ElementAt& elementAt) {
        qsizetype size = 4;
        for (qsizetype index = 0; index < count; ++index) {
            size += elementAt(index).size() + 2;
        }
        QByteArray document("[\n");
        document.reserve(size);
        for (qsizetype index = 0; index < count; ++index) {
            if (index > 0) {
                document.append(",\n");
            }
            document.append(elementAt(index));
        }
        document.append(count == 0 ? "]\n" : "\n]\n");
        return document;
    }

    // Every record encoded afresh; many are encoded on all cores.
    static QByteArray encode(const QList<Record>& records) {
        const QList<QByteArray> elements = records.size() >= parallelThreshold
                                               ? QtConcurrent::blockingMapped(records, &element)
                                               : serialMapped(records);
        return document(elements.size(),
                        [&](qsizetype index) -> const QByteArray& { return elements.at(index); });
    }

    static constexpr qsizetype parallelThreshold = 256;

private:
    static QList<QByteArray> serialMapped(const QList<Record>& records) {
        QList<QByteArray> result;
        result.reserve(records.size());
        for (const Record& record : records) {
            result.append(element(record));
        }
        return result;
    }
};

} // namespace corvalo
