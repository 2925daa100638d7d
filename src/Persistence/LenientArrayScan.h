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
// whole document, of a damaged one whose elements do not stand on lines of their own, and of
// what RecordLines leaves unread between the records it finds (JSONArrayReader says which).
//
// While the array is whole, each element is followed to its end by the grammar
// (JSONValueScan) and parsed. From the first damage on, every opening brace is a place a
// record may begin, and a non-empty object whole from there is one. What is left of a broken
// record is looked through for records it swallowed (an object closed inside it, or one
// that begins where a lost quote made it text): one is handed on when it has the records'
// shape (RecordShape, learnt from the elements read whole and the objects found after the
// damage), and until a sample shows that shape, what a broken record held waits, in order.
// At the end, what waited is judged by where it stands too (ObjectPlace): an object a comma
// joins to a record found whole stands among the records; one
// in a list that a member's name opens or follows is a record's own.
//
// Each byte is followed once from the brace before it; what is looked at again inside
// broken records is no more than four times the document's size in all.
class LenientArrayScan {
public:
    // `documentIsWhole`: the whole document is one array QJsonDocument takes. `allowance`:
    // what the whole reading of the document may still read again. It reads no further
    // than `end` (-1: the document's end), and hands on only objects that pass `recordTest`
    // when given (another reading's knowledge of where records stand around the stretch).
    LenientArrayScan(FileBytes& bytes, const JSONArrayReader::Take& take, bool documentIsWhole,
                     ReadAgainAllowance& allowance, qsizetype end = -1,
                     ElementHandOff::RecordTest recordTest = {});

    // From `position`, the start of the document or of a stretch no other reading read.
    JSONArrayReader::Outcome read(qsizetype position);

private:
    // An object kept back until the records' shape is known.
    struct Pending {
        qsizetype start;
        qsizetype end;
        bool inside;          // inside a broken value
        bool inAList = false; // found whole where a member's list stands
        bool inText = false;  // its brace was in a string of the broken value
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

    using Offered = ElementHandOff::Offered;
    // An object found whole outside any broken value: handed on, or kept back behind what a
    // broken value held until the records' shape is known.
    Offered takeFound(qsizetype start, qsizetype end);
    // Hands on what was kept back: every object found outside a broken value, and those
    // inside one that have the records' shape or (at the end) stand among the records.
    void settlePending(bool atEnd);
    // The member names of the objects kept back, each read once when first asked for.
    using NamesKeptBack = std::vector<std::optional<QStringList>>;
    const QStringList& namesOf(NamesKeptBack& names, std::size_t index);
    RecordShape shapeWithOutermostKeptBack(NamesKeptBack& names, const std::vector<bool>& members);
    // For each object kept back, whether it is a member's own (ObjectPlace), or follows one
    // in its list with the same names.
    std::vector<bool> membersKeptBack(NamesKeptBack& names);
    // Where the objects kept back start that stand among the records: those found outside
    // broken values, and those of no member's list a comma joins to one.
    std::unordered_set<qsizetype> standingAmongRecords(const std::vector<bool>& members) const;
    void keepBack(const Pending& pending);

    // Whether the value last followed whole holds zeroed bytes in a string and, after them,
    // an object of the records' shape: it swallowed records and is read as broken there.
    bool zeroedOverRecords();

    FileBytes& m_bytes;
    qsizetype m_end;
    // Whether another reading tells which objects may be records.
    bool m_hasRecordTest;
    ElementHandOff m_handOff;
    JSONValueScan m_scan;
    // Follows the values that begin inside a string of a broken one (m_scan holds its notes).
    JSONValueScan m_probe;
    ObjectPlace m_place;
    // The shape of the elements read whole and of the objects found after damage.
    RecordShape m_shape;
    // m_shape when the first of the objects now kept back was.
    RecordShape m_shapeBeforeKeptBack;
    // Whether every element was read whole (and the document was whole to QJsonDocument).
    bool m_whole;
    // A document QJsonDocument reads whole is read whole, zeros and all.
    bool m_documentIsWhole;
    // How much may still be read again.
    ReadAgainAllowance& m_allowance;
    // Until a sample of records shows their shape, what broken values held waits, and what
    // is found after it waits behind it.
    std::vector<Pending> m_pending;
    // The end of the farthest object kept back, or -1.
    qsizetype m_pendingReach = -1;
    // The end of the last object found whole that stood in a member's list, or -1.
    qsizetype m_memberEnd = -1;
};

} // namespace corvalo
