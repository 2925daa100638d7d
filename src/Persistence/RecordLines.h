#pragma once

#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONValueScan.h"
#include "Persistence/ObjectPlace.h"

namespace corvalo {

// The records of a damaged history file whose elements stand on lines of their own, as
// the program writes them (RecordListEncoder) or any indenting JSON writer does: each
// record opened by a line of its brace alone and closed by a line "}" or "}," at the same
// indentation, everything inside deeper. Those lines say where each record stands, whatever
// the damage did to the brackets and quotes: what lies between an opening line and the next
// closing line is one candidate, a record when it parses on its own (or, when the damage
// moved a line inside it to the records' indentation, to the next closing line, or from the
// opening line before).
//
// Only a candidate that does not parse (or bytes between candidates that are no separator)
// is searched again, inside its own span: for objects whose brace starts a line at the
// records' indentation (the damage changed the closing line), then for objects that a brace
// starting a line at that indentation or before it ends (it changed the opening line). The
// objects of a damaged record (barcodes, entities, files) never stand where a record does.
// Whatever lies between the records the lines hand on and is no separator (another layout,
// a text's raw line breaks, what is left of a damaged record) is then read by its brackets.
// What the search reads again is no more than a few times the document.
class RecordLines {
public:
    // The indentation of the records' lines in the document from `start` (after any byte
    // order mark): of the lines that open an element of the array, the most at one
    // indentation (CR LF line ends as LF). Empty when no line opens one.
    static QByteArray recordsIndentation(const FileBytes& bytes, qsizetype start);

    // `indentation`: the records' (recordsIndentation). `allowance`: what the whole reading of
    // the document may still read again.
    RecordLines(FileBytes& bytes, const JSONArrayReader::Take& take, QByteArray indentation,
                ReadAgainAllowance& allowance);

    // Hands on every record from `from` on (the start of the document, or the end of the
    // last element the whole reading handed on); false when `take` asked to stop.
    bool read(qsizetype from);

private:
    using Offered = ElementHandOff::Offered;
    enum class Line : unsigned char { opening, closing, other };
    // The kind of the line [start, end) (its line break left out).
    Line lineKind(qsizetype start, qsizetype end) const;
    // Whether the line at `lineStart` starts with `{` at the records' indentation.
    bool startsWithRecordsBrace(qsizetype lineStart, qsizetype to) const;
    // Where the brace is when the line at `lineStart` starts with `}` at the records'
    // indentation or before it (where a record's closing line may stand after damage: an
    // object nested in a record closes deeper), or -1.
    qsizetype closingBraceAtOrBeforeTheRecords(qsizetype lineStart, qsizetype to) const;
    // Whether `line` starts with a member of a record: at the members' indentation.
    bool isARecordsMember(QByteArrayView line) const;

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
    // Whether the last line that is not blank inside the object that ends at `end` holds a
    // record's member.
    bool endsAsARecord(qsizetype end) const;
    // Whether [from, to) holds nothing but whitespace and commas.
    bool onlySeparators(qsizetype from, qsizetype to) const;
    // Reads by the brackets what these lines did not hand on before `end`, where they hand
    // on a record (or the document ends); false when `take` asked to stop.
    bool readByBracketsBefore(qsizetype end);
    // Whether the object the bracket reading found at [start, end) stands where an element
    // of the array does, by its line: alone on it at the depth of its members' half, or
    // inline neither in a member's place nor right after what is left of a broken value.
    bool standsAtTheArraysDepth(qsizetype start, qsizetype end) const;

    FileBytes& m_bytes;
    const JSONArrayReader::Take& m_take;
    ElementHandOff m_handOff;
    JSONValueScan m_scan;
    ObjectPlace m_place;
    ReadAgainAllowance& m_allowance;
    // The records' opening and closing lines start with `m_indentation`; their members'
    // lines with it twice.
    QByteArray m_indentation;
    QByteArray m_memberIndentation;
    // The shape of the records these lines handed on, and where the last of them ends (or
    // where reading began).
    RecordShape m_shape;
    qsizetype m_readUntil;
};

} // namespace corvalo
