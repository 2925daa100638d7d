#pragma once

#include "Models/Decoded.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

namespace corvalo {

// A table that text recognition found in an image: rows top to bottom, each row its
// cell texts left to right. Rows may differ in length and may be empty; nothing is
// padded or checked.
struct RecognizedTable {
    QList<QStringList> rows;

    friend bool operator==(const RecognizedTable&, const RecognizedTable&) = default;

    // {"rows": [["a", "b"], ["c"]]}; "rows" is required, and any cell that is not a
    // string refuses the whole table.
    QJsonObject toJson() const;
    static Decoded<RecognizedTable> fromJson(const QJsonValue& value);
};

inline size_t qHash(const RecognizedTable& table, size_t seed = 0) {
    return qHashRange(table.rows.begin(), table.rows.end(), seed);
}

} // namespace corvalo
