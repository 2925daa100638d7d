#pragma once

#include "Persistence/FileBytes.h"
#include "Persistence/RecordShape.h"

#include <QByteArrayView>
#include <QJsonValue>

#include <functional>
#include <optional>
#include <string_view>

namespace corvalo {

// The bytes JSON allows between tokens.
constexpr bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first position from `position` on that holds no whitespace, or `size`.
constexpr qsizetype afterWhitespace(const char* data, qsizetype position, qsizetype size) {
    while (position < size && isWhitespace(data[position])) {
        ++position;
    }
    return position;
}

// Reads a JSON document that is one array, an element at a time: each element is parsed
// on its own (by QJsonDocument) and handed on, so the whole document is never held parsed,
// and the bytes of the elements handed on go back to the system as reading goes on.
//
// Which reading a document gets:
// - One QJsonDocument takes whole (by the grammar, and by the text of its strings: UTF-8,
//   no broken \u escape) is read whole, element by element (LenientArrayScan).
// - A damaged one whose lines open elements of the array (a brace alone on its line, the
//   first member twice as deep) is read by the lines at the indentation most of them have,
//   CR LF or LF (RecordLines). What those lines find no record in is read by its brackets
//   up to the next record they hand on, where only objects of the records' shape standing
//   where an element does count.
// - Any other damaged one (on one line, or no element on lines of its own) is read by its
//   brackets (LenientArrayScan): from the damage on, a non-empty object found whole is a
//   record, unless its shape or its place tells it is a part of one.
// Damage (cut short, a lost quote, comma or bracket, stray bytes, no opening bracket, a
// broken escape) costs only the element it is in, in time linear in the document's size. A
// byte that is no UTF-8 costs only itself: it reads as U+FFFD, and the document is damaged.
class JSONArrayReader {
public:
    enum class Outcome {
        read,     // one JSON array: every element was handed on
        notJSON,  // not one JSON array: the elements that could be read were handed on
        notArray, // a JSON object or a single value, not an array
        stopped,  // `take` asked to stop
    };

    // Hears of each element with its JSON as the document holds it (valid only during
    // the call) and answers whether to go on.
    using Take = std::function<bool(QJsonValue element, QByteArrayView json)>;

    static Outcome read(FileBytes& bytes, const Take& take);

    // One element's JSON parsed on its own; absent when QJsonDocument refuses it.
    static std::optional<QJsonValue> parseElement(std::string_view raw);
};

// Hands on the elements of a document its readings find, each parsed on its own. No reading
// looks back before an element handed on: the bytes before it go back to the system.
class ElementHandOff {
public:
    ElementHandOff(FileBytes& bytes, const JSONArrayReader::Take& take) : m_bytes(bytes), m_take(take) {}

    // The bytes [start, end) parsed on their own; absent when QJsonDocument refuses them.
    std::optional<QJsonValue> parse(qsizetype start, qsizetype end) const {
        return JSONArrayReader::parseElement(std::string_view(m_bytes.data() + start, size_t(end - start)));
    }
    void handOn(qsizetype start, qsizetype end, QJsonValue value);
    enum class Offered : unsigned char { handedOn, notARecord, unreadable };
    // Parses [start, end) and hands it on when it is a record (`isARecord`), of `shape` too
    // when that is known.
    Offered offer(qsizetype start, qsizetype end, const RecordShape& shape = RecordShape());
    // Whether the value found after damage at [start, end) may be a record: a non-empty
    // object that passes the test set, if any.
    bool isARecord(qsizetype start, qsizetype end, const QJsonValue& value) const;
    using RecordTest = std::function<bool(qsizetype start, qsizetype end, const QJsonValue& value)>;
    void setRecordTest(RecordTest test) { m_recordTest = std::move(test); }
    // Whether `take` asked to stop.
    bool stopped() const { return m_stopped; }
    // Hears of each element before it is handed on, with where it lies; false stops the
    // reading.
    using BeforeHandingOn = std::function<bool(qsizetype start, qsizetype end, const QJsonValue& element)>;
    void setBeforeHandingOn(BeforeHandingOn before) { m_before = std::move(before); }

private:
    FileBytes& m_bytes;
    const JSONArrayReader::Take& m_take;
    BeforeHandingOn m_before;
    RecordTest m_recordTest;
    bool m_stopped = false;
};

} // namespace corvalo
