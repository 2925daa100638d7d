#pragma once

#include <QtGlobal>

namespace corvalo {

// Where an object stands in a document holding an array of records, told by the bytes just
// around it. Damage hides the structure that would say whether an object is a record or a
// part of one (a barcode, an entity, a file entry); the punctuation next to it mostly
// survives.
class ObjectPlace {
public:
    ObjectPlace(const char* data, qsizetype size);

    // The document's last byte that is not whitespace, or -1.
    qsizetype lastByte() const { return m_lastByte; }
    // Where the object after a comma after `end` starts, or -1.
    qsizetype nextAfterComma(qsizetype end) const;
    // Whether the object at [start, end) stands in a member's list or is a member's value: a
    // member's name comes before it (or before the list it opens), or the list ends after it
    // and a member's name (or the end of an object) follows. Records never stand there.
    // `afterText`: its brace stood in a string, so what comes before it is text.
    bool isAMembersOwn(qsizetype start, qsizetype end, bool afterText = false) const;

    // Whether the object at `start` follows what is left of a broken value (a word, a
    // string's end, a stray byte): no record stands there. One after the array's bracket, a
    // comma, a brace, a member's name, or at the start may.
    bool followsAValuesRemains(qsizetype start) const;

private:
    qsizetype skipWhitespace(qsizetype position) const;
    // The last byte before `position` that is not whitespace, or -1.
    qsizetype lastBefore(qsizetype position) const;

    const char* m_data;
    qsizetype m_size;
    qsizetype m_lastByte;
};

} // namespace corvalo
