#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace corvalo::fuzz {

// What can befall a history file's bytes. The first five are those the earliest seeded
// histories were made with.
enum class Damage : uint8_t {
    deleted,
    duplicated,
    zeroed,
    truncated,
    bracketsInserted,
    // A piece of JSON (`{"a": [{`, `"x": [`, `},{`) at any byte or at a line's start.
    fragmentInserted,
    // From any byte of a record to the start of a later record's first or last line.
    deletedToARecordLine,
    // A bit of a byte turned over.
    flipped,
    // A rewrite torn off: the file cut inside a record, then the whole file written after it.
    tornRewrite,
    // A `\u` escape without its four hex digits at any byte: damage the grammar allows.
    escapeBroken,
};
// The kinds the seeded histories of the fixed cases were made with, and all of them.
constexpr std::size_t damageKinds = 9;
constexpr std::size_t allDamageKinds = 10;
constexpr std::size_t earliestDamageKinds = 5;
const char* damageName(Damage damage);

// Who wrote the history before the damage.
enum class Writer : uint8_t {
    // Records of a shape of the check's own (nested lists of barcodes, entities and files,
    // texts full of brackets and quotes), laid out as QJsonDocument lays them out or on one
    // line.
    generator,
    // Clipboard records (texts with the same eight members, images with barcodes, files,
    // names and notes, semantic metadata) written by the program's own record encoder.
    program,
};
const char* writerName(Writer writer);

// How the program's records are laid out before the damage: as it writes them, or as other
// JSON writers and hands leave them.
enum class Layout : uint8_t {
    asWritten,
    twoSpaces,
    tabs,
    crlf,
    // The first records as the program writes them, then the others, indented by two
    // spaces, as a second array after the first.
    concatenated,
    // As written, but a text's line breaks raw, lines that look like the records' among them.
    rawLineBreaks,
};
constexpr std::size_t layouts = 6;
const char* layoutName(Layout layout);

// One history file made from a fuzzer's bytes, then damaged once or twice.
struct DamagedHistory {
    Writer writer = Writer::generator;
    Layout layout = Layout::asWritten;
    QByteArray undamaged;
    QByteArray damaged;
    bool oneLine = false;
    QList<Damage> damages;
    qsizetype firstDamageAt = 0;
    // Where each record the damage did not touch lies in `damaged`.
    struct Span {
        qsizetype start;
        qsizetype end;
    };
    QList<Span> intactRecords;
    // Every record as written, by its id; and the compact JSON of every object nested in
    // one (a barcode, an entity, a file entry, the metadata).
    QHash<QString, QJsonValue> records;
    QSet<QByteArray> nestedObjects;
};

// `kinds`: how many of the damages (in their order above) may befall it. `layout`: that of
// the program's records (the generator's are as QJsonDocument or on one line).
DamagedHistory damagedHistory(QByteArrayView choices, Writer writer = Writer::generator,
                              std::size_t kinds = damageKinds, Layout layout = Layout::asWritten);
// The writer and the damages from the bytes themselves, as the fuzz target takes them.
DamagedHistory damagedHistoryOfAnyWriter(QByteArrayView choices);

// What a reader handed on, each element with where its bytes lie in the document.
struct HandedOn {
    QList<DamagedHistory::Span> spans;
    QList<QJsonValue> values;
    bool readWhole = false;
};
// A reader of a JSON array of records: the document's bytes in, every element it hands on out.
using ArrayReader = std::function<HandedOn(const QByteArray& document)>;
// The program's reader.
HandedOn readWithTheProgramsReader(const QByteArray& document);

// What the reader made of one damaged history.
struct DamageTally {
    qsizetype files = 0;
    qsizetype intactRecords = 0;
    // Records the damage did not touch that were not handed on from their own bytes. (A
    // damaged file that is valid JSON up to its end cannot be told from one cut short
    // inside its last record: there, only the records before the damage count.)
    qsizetype intactRecordsLost = 0;
    // Objects inside such a record handed on as elements of their own.
    qsizetype innerObjectsHandedOn = 0;
    // Objects nested in a record the damage touched handed on as elements of their own.
    qsizetype damagedInnerObjectsHandedOn = 0;
    // Records handed on exactly as they were written, from any bytes.
    qsizetype recordsHandedOn = 0;
    // The undamaged file read otherwise than QJsonDocument reads it.
    qsizetype undamagedMisread = 0;
    // Damaged files that are still valid JSON (their records are not counted).
    qsizetype stillValid = 0;

    DamageTally& operator+=(const DamageTally& other);
    bool isClean() const {
        return intactRecordsLost == 0 && innerObjectsHandedOn == 0 && damagedInnerObjectsHandedOn == 0 &&
               undamagedMisread == 0;
    }
};

DamageTally readDamagedHistory(const DamagedHistory& history,
                               const ArrayReader& reader = readWithTheProgramsReader);
// The ids of the records handed on exactly as they were written.
QSet<QString> recordsHandedOnWhole(const DamagedHistory& history, const HandedOn& handed);

// A fuzz target: the history the bytes make keeps every intact record and hands on no
// object nested in a record alone.
void damagedHistoryKeepsIntactRecords(QByteArrayView bytes);

} // namespace corvalo::fuzz
