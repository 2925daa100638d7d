#pragma once

#include "Persistence/AtomicFile.h"
#include "Persistence/JSONStringWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace corvalo {

// Encodes a list of records in the pretty-printed form every file of the data folder
// uses, byte for byte what JSONFile writes for the same array, from the records' array
// elements: each element is encoded on its own, and a document is then only their
// concatenation. Records need `toJson()`. A record's `text` and `recognizedText` may be
// copies of any size: a long one is escaped into the element piece by piece, at about
// the speed of a copy, so its encoding never holds the text a second time. Stateless.
template <typename Record> class RecordListEncoder {
public:
    RecordListEncoder() = delete;

    // A text longer than this many UTF-16 units is written in pieces of about this size.
    static constexpr qsizetype longTextUnits = 256 * 1024;

    static constexpr QByteArrayView documentStart = "[\n";
    static constexpr QByteArrayView separator = ",\n";
    static constexpr QByteArrayView documentEnd = "\n]\n";
    static constexpr QByteArrayView emptyDocument = "[\n]\n";

    // Whether the record holds a text that `writeElement` escapes in pieces.
    static bool hasLongText(const Record& record) {
        bool found = false;
        forEachText(record, [&](const auto& text) { found = found || text.size() > longTextUnits; });
        return found;
    }

    // The record as an array element: its indented object, each line one level deeper.
    static QByteArray element(const Record& record) {
        QByteArray bytes;
        writeElement(record, [&](QByteArrayView piece) {
            bytes.append(piece);
            return true;
        });
        return bytes;
    }

    // The same, handed to `sink` in pieces; false as soon as the sink refuses one.
    static bool writeElement(const Record& record, const ByteSink& sink) {
        if (!hasLongText(record)) {
            return sink(indentedElement(record));
        }
        // The long texts give way to markers that cannot occur in the rest of the
        // record; each marker's quoted form is then replaced by its escaped text.
        Record standIn = record;
        // Each marker's quoted form, and what writes the text it stands for.
        std::vector<std::pair<QByteArray, std::function<bool(const ByteSink&)>>> texts;
        forEachText(standIn, [&](auto& text) {
            if (text.size() > longTextUnits) {
                using Text = std::remove_cvref_t<decltype(text)>;
                const QString marker = QUuid::createUuid().toString(QUuid::WithoutBraces);
                texts.emplace_back('"' + marker.toLatin1() + '"',
                                   [original = std::exchange(text, Text(marker))](const ByteSink& sink) {
                                       return writeString(original, sink);
                                   });
            }
        });
        const QByteArray encoded = indentedElement(standIn);
        qsizetype from = 0;
        while (from < encoded.size()) {
            qsizetype nextAt = -1;
            const std::pair<QByteArray, std::function<bool(const ByteSink&)>>* next = nullptr;
            for (const auto& text : texts) {
                const qsizetype at = encoded.indexOf(text.first, from);
                if (at >= 0 && (nextAt < 0 || at < nextAt)) {
                    nextAt = at;
                    next = &text;
                }
            }
            if (!next) {
                return sink(QByteArrayView(encoded).sliced(from));
            }
            if (!sink(QByteArrayView(encoded).sliced(from, nextAt - from)) || !next->second(sink)) {
                return false;
            }
            from = nextAt + next->first.size();
        }
        return true;
    }

    // The document holding the elements in order; `elementAt(index)` answers the
    // element's bytes.
    template <typename ElementAt> static QByteArray document(qsizetype count, const ElementAt& elementAt) {
        if (count == 0) {
            return emptyDocument.toByteArray();
        }
        qsizetype size = documentStart.size() + documentEnd.size();
        for (qsizetype index = 0; index < count; ++index) {
            size += elementAt(index).size() + separator.size();
        }
        QByteArray document = documentStart.toByteArray();
        document.reserve(size);
        for (qsizetype index = 0; index < count; ++index) {
            if (index > 0) {
                document.append(separator);
            }
            document.append(elementAt(index));
        }
        document.append(documentEnd);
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
    // Calls `visit` with each text field that may be long (a QString or a RecordText, const
    // for a const record).
    template <typename AnyRecord, typename Visit>
    static void forEachText(AnyRecord& record, const Visit& visit) {
        const auto visitField = [&](auto& field) {
            if constexpr (requires { field.isNull(); }) {
                visit(field);
            } else if (field) {
                visit(*field);
            }
        };
        if constexpr (requires { record.text; }) {
            visitField(record.text);
        }
        if constexpr (requires { record.recognizedText; }) {
            visitField(record.recognizedText);
        }
    }

    static QByteArray indentedElement(const Record& record) {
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

    // The text as a JSON string, quotes included, escaped exactly as QJsonDocument
    // escapes it, a piece at a time. `Text`: QString or RecordText.
    template <typename Text> static bool writeString(const Text& text, const ByteSink& sink) {
        if constexpr (requires { text.isASCII(); }) {
            return text.isASCII() ? JSONStringWriter::write(text.ascii(), sink)
                                  : JSONStringWriter::write(text.utf16(), sink);
        } else {
            return JSONStringWriter::write(QStringView(text), sink);
        }
    }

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
