#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstdint>

namespace corvalo::fuzz {

// What can befall a history file's bytes.
enum class Damage : uint8_t { deleted, duplicated, zeroed, truncated, bracketsInserted };
constexpr std::size_t damageKinds = 5;
const char* damageName(Damage damage);

// One history file made from a fuzzer's bytes: records with nested lists of objects
// (barcodes, semantic entities, files) and texts full of brackets and quotes, laid out as
// the program writes them or on one line, then damaged once or twice.
struct DamagedHistory {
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
};

DamagedHistory damagedHistory(QByteArrayView choices);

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
    // The undamaged file read otherwise than QJsonDocument reads it.
    qsizetype undamagedMisread = 0;
    // Damaged files that are still valid JSON (their records are not counted).
    qsizetype stillValid = 0;

    DamageTally& operator+=(const DamageTally& other);
    bool isClean() const {
        return intactRecordsLost == 0 && innerObjectsHandedOn == 0 && undamagedMisread == 0;
    }
};

DamageTally readDamagedHistory(const DamagedHistory& history);

// A fuzz target: the history the bytes make keeps every intact record and hands on no
// object of one alone.
void damagedHistoryKeepsIntactRecords(QByteArrayView bytes);

} // namespace corvalo::fuzz
