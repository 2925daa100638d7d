#pragma once

#include "Persistence/FileBytes.h"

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
// on its own and handed on, so the parsed form of the whole document is never held, and
// the bytes of the elements already handed on go back to the system as reading goes on.
// Accepts at least the documents QJsonDocument accepts (a UTF-8 byte order mark, any
// whitespace, raw control characters and NUL inside strings, lenient escapes and numbers),
// and parses each element with it.
//
// A document QJsonDocument reads whole is always read whole. A damaged one (cut short, a
// byte that is no UTF-8, a value that is no JSON, a lost quote, comma or bracket, stray
// bytes between elements, no opening bracket) costs only the element the damage is in:
// every element before and after it that still parses is handed on, in time linear in the
// document's size. After damage only objects are elements. A damaged history laid out as
// the program writes it is read by the lines each record stands on (RecordLines); any other
// layout by its brackets (LenientArrayScan), where a nested value is never handed on as an
// element, except the objects of an array whose opening bracket proves stray (it never
// closes, or the document's closing bracket closes it), which are the document's own
// elements, and objects with the records' shape inside a damaged element, which swallowed
// them. The elements of a second array after the first are handed on too.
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
    // Whether `take` asked to stop.
    bool stopped() const { return m_stopped; }

private:
    FileBytes& m_bytes;
    const JSONArrayReader::Take& m_take;
    bool m_stopped = false;
};

} // namespace corvalo
