#pragma once

#include "Persistence/JSONArrayReader.h"
#include "Persistence/RecordShape.h"

#include <QByteArray>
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
// kind) and goes on from there, never by searching ahead. It serves every document the
// fast reader refuses: what QJsonDocument takes and the fast reader does not (raw control
// characters in strings, lenient escapes and numbers), and damaged files.
//
// A stray opening bracket must not hide the records after it: an array that swallows the
// rest of the file (it ends at the array's end, or never) is read again from just after
// its start, so an array element whose objects stand where the records do is judged only
// at the end; a record starting its own line at the records' indentation, as the program
// lays them out, ends the element before it (the indentation comes from an element known
// whole, or is the shallowest an element started at: never that of an object inside a
// record); a closing bracket ends every level up to its match, however deep a flood of
// brackets went; a second array's elements are read on. An element still open at the end
// with no damage seen in it (cut short, or its damage hidden) is read again too, handing on
// only objects with every member name the records handed on shared. Every byte is looked
// at a bounded number of times: each open level is ended once, and no more than twice the
// document's size is read again in all (and what follows an array that proves an element,
// once more).
class LenientArrayScan {
public:
    // `recordIndentation`: the whitespace before the records that start their own line, when
    // an undamaged part of the document showed it (else the shallowest seen is taken).
    // `shape`: what the elements already handed on shared.
    LenientArrayScan(FileBytes& bytes, const JSONArrayReader::Take& take,
                     std::optional<QByteArray> recordIndentation = std::nullopt, RecordShape shape = {})
        : m_bytes(bytes), m_take(take), m_recordIndentation(std::move(recordIndentation)),
          m_indentationFixed(m_recordIndentation.has_value()), m_shape(std::move(shape)) {}

    // From `position`: the start of the document, or (`afterElement`) just after an
    // element of the array already handed on.
    JSONArrayReader::Outcome read(qsizetype position, bool afterElement);

    // One element's JSON parsed on its own; absent when QJsonDocument refuses it.
    static std::optional<QJsonValue> parseElement(std::string_view raw);

private:
    // What the grammar lets come next in an open object or array.
    enum class Expect : unsigned char { key, colon, value, next };
    struct Level {
        qsizetype start; // where its bracket is
        char closer;
        Expect expect;
        bool holdsComma = false;
        // Whether its closing bracket may come now: after a value, or when it is empty.
        bool mayClose() const {
            return expect == Expect::next ||
                   (!holdsComma && expect == (closer == '}' ? Expect::key : Expect::value));
        }
    };
    // What becomes of the element being scanned once it ends.
    enum class Element : unsigned char {
        handedOn,
        dropped,    // a value of a member whose object lost its start: never an element
        mayBeStray, // an array while the document was whole: when it does not parse, or
                    // holds objects and the document turns out damaged, its bracket was a
                    // stray byte and what follows it is read again
    };
    char at(qsizetype position) const { return m_bytes.data()[position]; }
    bool atEnd() const { return m_position >= m_bytes.size(); }

    void damaged() {
        m_whole = false;
        m_lastDamageAt = m_position;
    }
    // At the end of the bytes: whether reading goes on from an earlier place.
    bool readsOnAfterTheEnd();
    // Reads on from just after the bracket at `start`, inside an element still open at the
    // end, handing on from then on only elements of the records' shape; false when that
    // shape is unknown or the allowance for reading again is spent.
    bool readAgainForRecords(qsizetype start);
    // At the end, inside an element: where the array to read again after starts, or -1.
    qsizetype swallowingArray() const;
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
    // Takes the indentation of the opening brace of an element being read, when it starts
    // its line, for the records' indentation if none shallower was seen.
    void learnRecordIndentation();
    // Whether the opening brace being read starts its line at the records' indentation.
    bool isAtRecordIndentation() const;

    void pushLevel(char opener);
    void popLevels(std::size_t count);
    void clearLevels();

    // Reads on from just after the opening bracket at `start`, the document now known
    // damaged; false (and nothing changes) when the allowance for reading again is spent.
    bool readAgainAfter(qsizetype start);
    // At the end, with an array held: hands it on and reads on after it, or reads again from
    // just after its bracket.
    void settleHeldArray();
    // Reads on from `position` at the top level of the array, an element due.
    void restartAt(qsizetype position);

    // The closing quote of the string whose text starts at `from`, or -1.
    qsizetype stringEnd(qsizetype from) const;
    // One past a number, literal or stray word; at least one byte on.
    qsizetype wordEnd(qsizetype from) const;

    FileBytes& m_bytes;
    const JSONArrayReader::Take& m_take;
    qsizetype m_position = 0;
    bool m_whole = true;
    // Where the last damage was seen.
    qsizetype m_lastDamageAt = -1;
    bool m_stopped = false;
    bool m_arrayOpen = false;
    // Where the array's closing bracket was, once it was met.
    qsizetype m_arrayClosedAt = -1;
    // At the top level: whether an element is due (after the opening bracket or a comma).
    bool m_elementDue = true;
    bool m_afterComma = false;
    // The element being scanned: where it starts, its open objects and arrays (and how
    // many of each), and whether an object was opened inside it.
    qsizetype m_elementStart = -1;
    Element m_element = Element::handedOn;
    bool m_elementAfterDamage = false;
    std::vector<Level> m_levels;
    qsizetype m_openObjects = 0;
    qsizetype m_openArrays = 0;
    bool m_elementHoldsObject = false;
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
    // The last thing read was a closing square bracket that ended an array inside an
    // element: where that array starts. (If the element is still open at the end of the
    // bytes, the array took the end of the document's array for its own.)
    qsizetype m_endedArrayFrom = -1;
    // The start of the line being read while only whitespace is on it, and for the token
    // being read, the start of its line if nothing came before it there (else -1).
    qsizetype m_lineStart = -1;
    qsizetype m_tokenLineStart = -1;
    // The records' indentation: given, or the shallowest of the elements that started their
    // own line.
    std::optional<QByteArray> m_recordIndentation;
    bool m_indentationFixed = false;
    // An array element holding objects, read while the document was whole: where it
    // starts. Nothing after it is handed on until the end shows whether the array's end
    // closed it (its bracket was stray: what follows the bracket is read again) or came
    // after it (it is an element, and so is every later array: all that follows it is read
    // again, the allowance for reading again as it was).
    qsizetype m_heldFrom = -1;
    qsizetype m_allowanceWhenHeld = 0;
    bool m_arraysAreElements = false;
    // How much may still be read again.
    qsizetype m_readAgainAllowance = 0;
    // What the elements handed on shared. Once what an array that took the array's end
    // holds is read again although no damage showed in it (the file may be cut short just
    // after it), only elements of that shape are handed on: not the array's own objects.
    RecordShape m_shape;
    bool m_onlyRecordShaped = false;
};

} // namespace corvalo
