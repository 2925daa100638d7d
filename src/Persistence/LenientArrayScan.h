#pragma once

#include "Persistence/JSONArrayReader.h"

#include <QJsonValue>

#include <optional>
#include <string_view>
#include <vector>

namespace corvalo {

// The element-by-element reading of a JSON array that never gives up at a fault. One pass
// over the bytes finds each top-level element by a depth count that knows strings and
// escapes, and QJsonDocument parses it. Damage costs only the element it is in: the pass
// keeps just enough of the grammar to see where the structure it scanned went wrong (an
// object where a key is due, a word right after a string, a closing bracket of another
// kind) and goes on from there, never by searching ahead, so every byte is looked at a
// bounded number of times. It serves every document the fast reader refuses: what
// QJsonDocument takes and the fast reader does not (raw control characters in strings,
// lenient escapes and numbers), and damaged files.
class LenientArrayScan {
public:
    LenientArrayScan(FileBytes& bytes, const JSONArrayReader::Take& take) : m_bytes(bytes), m_take(take) {}

    // From `position`: the start of the document, or (`afterElement`) just after an
    // element of the array already handed on.
    JSONArrayReader::Outcome read(qsizetype position, bool afterElement);

    // One element's JSON parsed on its own; absent when QJsonDocument refuses it.
    static std::optional<QJsonValue> parseElement(std::string_view raw);

private:
    // What the grammar lets come next in an open object or array.
    enum class Expect : unsigned char { key, colon, value, next };
    struct Level {
        char closer;
        Expect expect;
    };
    // What becomes of the element being scanned once it ends.
    enum class Element : unsigned char {
        handedOn,
        dropped,        // a value of a member whose object lost its start: never an element
        strayIfRefused, // an array while the document was whole: if it does not parse, its
                        // bracket was a stray byte and what follows it is read again
    };

    char at(qsizetype position) const { return m_bytes.data()[position]; }
    bool atEnd() const { return m_position >= m_bytes.size(); }

    void damaged() { m_whole = false; }
    void openString(qsizetype contentStart);
    void quote();
    void open(char opener);
    void close(char closer);
    void comma();
    void colon();
    void word();
    // Whether a string, number or literal here is an element of its own: only while the
    // array is whole (after damage, only an object or array starts the next element).
    bool isElementDue() const;
    void topLevelWord(qsizetype end);
    void startElement(Element element);
    void finishElement(qsizetype end);
    // Goes back to just after the opening bracket of an array taken for an element.
    void readAgainAfterStrayBracket();

    // The closing quote of the string whose text starts at `from`, or -1.
    qsizetype stringEnd(qsizetype from) const;
    // One past a number, literal or stray word; at least one byte on.
    qsizetype wordEnd(qsizetype from) const;

    FileBytes& m_bytes;
    const JSONArrayReader::Take& m_take;
    qsizetype m_position = 0;
    bool m_whole = true;
    bool m_stopped = false;
    bool m_arrayOpen = false;
    // Where the array's closing bracket was, once it was met.
    qsizetype m_arrayClosedAt = -1;
    // At the top level: whether an element is due (after the opening bracket or a comma).
    bool m_elementDue = true;
    bool m_afterComma = false;
    // The element being scanned: where it starts and its open objects and arrays.
    qsizetype m_elementStart = -1;
    Element m_element = Element::handedOn;
    std::vector<Level> m_levels;
    // At the top level: the last thing read was a colon (a member of an object whose start
    // was lost).
    bool m_afterStrayColon = false;
    // The string just read (inside an element, or a stray one between elements), with
    // nothing but whitespace since: the byte before its text, and its closing quote.
    qsizetype m_stringOpen = -1;
    qsizetype m_stringClose = -1;
    // While the text of a string is read again as structure: the quote it ended at, which
    // opens a string of its own. Quotes and backslashes before it are stray bytes.
    qsizetype m_rescanEnd = -1;
};

} // namespace corvalo
