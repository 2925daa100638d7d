#pragma once

#include <QtGlobal>

#include <vector>

namespace corvalo {

// What a damaged document's reading may still read again: four times the document (and a
// little), so that however the damage lies the reading stays linear in its size.
class ReadAgainAllowance {
public:
    explicit ReadAgainAllowance(qsizetype documentSize = 0) : m_left(4 * documentSize + 4096) {}
    qsizetype left() const { return m_left; }
    // Takes `bytes` from what is left; false (taking nothing) when that is not enough.
    bool spend(qsizetype bytes) {
        const bool enough = bytes <= m_left;
        m_left -= enough ? bytes : 0;
        return enough;
    }

private:
    qsizetype m_left;
};

// Where [from, to) of a document first holds text QJsonDocument refuses though the grammar
// allows it: a byte that is no UTF-8, or a `\u` escape without four hex digits (any other
// escape it takes). -1 when there is none. Every backslash is taken to be in a string, as
// it is in a document the grammar follows whole.
qsizetype firstRefusedText(const char* data, qsizetype from, qsizetype to);

// Follows one JSON value by the grammar alone, from its first byte to its end or to the
// first byte the grammar does not allow there. It checks what tells structure from damage
// (brackets, commas, colons, quotes, the form of a number or literal) and leaves the rest
// (escapes, UTF-8, the range of a number) to QJsonDocument, which parses what it finds. No
// recursion: a flood of brackets of any depth is followed in one pass.
//
// As it goes it notes every object closed inside the value and every opening brace it took
// for text inside a string: after damage, those are the places a record may still begin.
class JSONValueScan {
public:
    struct Object {
        qsizetype start;
        qsizetype end; // one past its closing brace
    };
    struct Result {
        bool whole;    // the value ended
        qsizetype end; // one past the value, or where the grammar broke
    };

    JSONValueScan(const char* data, qsizetype size) : m_data(data), m_size(size) {}

    // From `start` (an opening bracket, a quote, or the first byte of a number or literal),
    // looking at nothing from `limit` on.
    // Not `noting`: nothing but the first zero byte is noted (a value as large as the document
    // whose notes are of no use when it breaks).
    Result scan(qsizetype start, qsizetype limit, bool noting = true);

    // The objects closed inside the value last followed (the value itself not among them),
    // by where they start.
    const std::vector<Object>& innerObjects();
    // The opening braces the last scan took for text inside a string, in order.
    const std::vector<qsizetype>& bracesInStrings() const { return m_bracesInStrings; }

    // Where the last scan met the first zero byte inside a string, or -1. QJsonDocument
    // takes one, but no JSON writer leaves it there: the bytes were zeroed.
    qsizetype firstZero() const { return m_firstZero; }

private:
    // What the grammar lets come next.
    enum class Due : unsigned char { value, valueOrEnd, keyOrEnd, key, colon, next };
    // Where the string whose text starts at `from` ends: its closing quote, or (not
    // `closed`) where it broke off.
    struct StringEnd {
        bool closed;
        qsizetype at;
    };
    StringEnd stringEnd(qsizetype from, qsizetype limit);
    qsizetype wordEnd(qsizetype from, qsizetype limit) const;

    const char* m_data;
    qsizetype m_size;
    // In the order they closed, until asked for.
    std::vector<Object> m_objects;
    bool m_objectsSorted = true;
    std::vector<qsizetype> m_bracesInStrings;
    // The open objects and arrays: where an object starts, or -1 for an array (or for the
    // value's own object).
    struct Open {
        char closer;
        qsizetype objectStart;
    };
    std::vector<Open> m_open;
    qsizetype m_firstZero = -1;
    bool m_noting = true;
};

} // namespace corvalo
