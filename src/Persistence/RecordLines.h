#pragma once

#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONValueScan.h"

namespace corvalo {

// The records of a damaged history file laid out as the program writes it
// (RecordListEncoder): every record on lines of its own, a line "    {" opening it and a line
// "    }" or "    }," closing it, everything inside it deeper, and no raw line break inside a
// string. Those lines alone say where each record stands, whatever the damage did to the
// brackets and quotes between them: what lies between an opening line and the next closing
// line is one candidate, parsed on its own, and a record when it parses.
//
// Only a candidate that does not parse (or bytes outside any candidate that are no
// separator) is searched again, and only inside its own span: first for objects whose
// brace starts a line at the records' indentation (a record whose closing line the damage
// changed), then for objects that a brace starting a line at that indentation ends (a
// record whose opening line the damage changed). Nothing else in it is handed on: the objects of a damaged
// record (barcodes, entities, files) never stand where a record does. Each byte is read a
// bounded number of times: what the search reads is no more than a few times the span.
class RecordLines {
public:
    // Whether the document that starts at `start` (after any byte order mark) is laid out as
    // the program writes a history: it starts so, or holds two records separated so.
    static bool isTheProgramsLayout(const FileBytes& bytes, qsizetype start);

    RecordLines(FileBytes& bytes, const JSONArrayReader::Take& take);

    // Hands on every record from `from` on (the start of the document, or the end of the
    // last element the whole reading handed on); false when `take` asked to stop.
    bool read(qsizetype from);

private:
    enum class Offered : unsigned char { handedOn, notARecord, unreadable };
    // Parses [start, end) on its own; hands it on when it is a non-empty object.
    Offered offer(qsizetype start, qsizetype end);
    // Looks for records inside the damaged span [from, to).
    void salvage(qsizetype from, qsizetype to);
    // Hands on the object from [from, closingBrace) whole up to `closingBrace`, a brace that
    // starts a line at the records' indentation, when it ends a record's last member.
    void salvageEndingAt(qsizetype from, qsizetype closingBrace);
    // Hands on what is whole from each brace that starts a line at the records'
    // indentation in [from, to); the end of the last one handed on, or `from`.
    qsizetype salvageAtTheRecordsIndentation(qsizetype from, qsizetype to);
    // Follows the value at `start` no further than `end` nor than what may still be read
    // again, and spends what it read.
    JSONValueScan::Result scanAgain(qsizetype start, qsizetype end);
    // Whether the object whole from a brace at the records' indentation at `start` to `end`
    // stands where a record does.
    bool standsAsARecord(qsizetype start, qsizetype end) const;
    // The start of the line holding the byte before `position`.
    qsizetype previousLine(qsizetype position) const;
    // Whether [from, to) holds nothing but whitespace, commas and the array's brackets.
    bool onlySeparators(qsizetype from, qsizetype to) const;

    FileBytes& m_bytes;
    ElementHandOff m_handOff;
    JSONValueScan m_scan;
    ReadAgainAllowance m_allowance;
};

} // namespace corvalo
