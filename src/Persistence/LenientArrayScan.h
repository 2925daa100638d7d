#pragma once

#include "Persistence/JSONArrayReader.h"
#include "Persistence/JSONValueScan.h"
#include "Persistence/ObjectPlace.h"
#include "Persistence/RecordShape.h"

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>

#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvalo {

// The element-by-element reading of a JSON array that never gives up at a fault: of every
// whole document, and of a damaged one not laid out as the program writes a history (on one
// line, or indented otherwise), which RecordLines reads.
//
// While the array is whole, it follows the array's grammar: each element is followed to its
// end (JSONValueScan) and QJsonDocument parses it. From the first damage on, the records are
// found again by what they are, not by where the broken structure before them would put
// them: every opening brace is a place a record may begin, and a non-empty object that is
// whole from there is one. What is left of a broken record is looked through for records
// it swallowed: an object closed inside it, or one that begins where it took the text for a
// string (a quote was lost), is handed on only when it has the records' shape (RecordShape,
// learnt from the elements read whole and the objects found after the damage; until a
// sample of them shows it, what a broken record held waits, in order).
//
// At the end, what waited is judged by where it stands as well (ObjectPlace): an object a
// comma joins to a record found whole, or to the document's closing bracket, stands among
// the records; one in a list that a member's name opens or follows is a record's own and
// says nothing of the records' shape.
//
// Each byte is followed once from the brace before it; what is looked at again inside
// broken records is no more than four times the document's size in all.
class LenientArrayScan {
public:
    // `documentIsWhole`: the whole document is one array by the grammar.
    LenientArrayScan(FileBytes& bytes, const JSONArrayReader::Take& take, bool documentIsWhole);

    // From `position`, the start of the document.
    JSONArrayReader::Outcome read(qsizetype position);

private:
    // An object kept back until the records' shape is known.
    struct Pending {
        qsizetype start;
        qsizetype end;
        bool inside; // inside a broken value
        // Found whole where a member's list stands: without a shape to tell, a record as
        // any object found whole.
        bool inAList = false;
    };

    // Reads the elements while the array is whole: -1 when it is whole to its end, else
    // where the damage begins (an element that breaks, or a byte the array's grammar does
    // not allow there).
    qsizetype readWhole(qsizetype position);
    // Hands on every record from `position` on.
    void readRecords(qsizetype position);
    // The records left in the value from `start` that broke at `failure` (the scan's notes
    // of it at hand); where reading goes on.
    qsizetype salvage(qsizetype start, qsizetype failure);

    enum class Offered : unsigned char { handedOn, notARecord, unreadable };
    // Parses the object at [start, end) and hands it on when it is a record: a non-empty
    // object, and one of `shape` when that is known.
    Offered offer(qsizetype start, qsizetype end, const RecordShape& shape);
    // An object found whole outside any broken value: handed on, or kept back behind what a
    // broken value held until the records' shape is known.
    Offered takeFound(qsizetype start, qsizetype end);
    // Hands on what was kept back: every object found outside a broken value, and those
    // inside one that have the records' shape or (at the end) stand among the records. At
    // the end, with too few records found to tell their shape, the outermost objects kept
    // back that stand in no member's list show it as well.
    void settlePending(bool atEnd);
    // The member names of the objects kept back, each read once when first asked for.
    struct NamesKeptBack {
        std::vector<QStringList> lists;
        std::vector<bool> read;
    };
    const QStringList& namesOf(NamesKeptBack& names, std::size_t index);
    RecordShape shapeWithOutermostKeptBack(NamesKeptBack& names, const std::vector<bool>& members);
    // For each object kept back, whether it is a member's own (ObjectPlace), or follows one
    // in its list with the same names.
    std::vector<bool> membersKeptBack(NamesKeptBack& names);
    // Where the objects kept back start that stand among the records: those found whole
    // outside broken values, and those of no member's list that a comma joins to one of
    // them or that the document's closing bracket ends.
    std::unordered_set<qsizetype> standingAmongRecords(const std::vector<bool>& members) const;
    void keepBack(const Pending& pending);

    // Whether the value last followed whole holds zeroed bytes in a string and, after them,
    // an object of the records' shape: it swallowed records and is read as broken there.
    bool zeroedOverRecords();

    qsizetype skipWhitespace(qsizetype position) const;

    FileBytes& m_bytes;
    ElementHandOff m_handOff;
    JSONValueScan m_scan;
    // Follows the values that begin inside a string of a broken one, whose notes m_scan
    // still holds.
    JSONValueScan m_probe;
    ObjectPlace m_place;
    // The shape of the elements read whole and of the objects found after damage.
    RecordShape m_shape;
    bool m_whole = true;
    // A document QJsonDocument reads whole is read whole, zeros and all.
    bool m_documentIsWhole;
    // How much may still be read again.
    ReadAgainAllowance m_allowance;
    // Until a sample of records shows their shape, what broken values held waits, and what
    // is found after it waits behind it.
    std::vector<Pending> m_pending;
    // The end of the farthest object kept back, or -1.
    qsizetype m_pendingReach = -1;
    // The end of the last object found whole that stood in a member's list, or -1.
    qsizetype m_memberEnd = -1;
    // The end of the last object kept back and then handed on.
    qsizetype m_handedUntil = -1;
};

} // namespace corvalo
