#include "Models/RecognizedTable.h"

#include "Models/JSONArrayDecoding.h"
#include "Models/JSONCoding.h"

#include <QJsonArray>

namespace corvalo {

namespace {
const QString rowsKey = QStringLiteral("rows");

Decoded<QList<QStringList>> decodeRows(const QJsonValue& value) {
    return json::decodeArray(value, json::decodeStringArray);
}
} // namespace

QJsonObject RecognizedTable::toJson() const {
    QJsonArray array;
    for (const QStringList& row : rows) {
        array.append(json::toArray(row));
    }
    return QJsonObject{{rowsKey, array}};
}

Decoded<RecognizedTable> RecognizedTable::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a table object"));
    }
    auto rows = json::required(value.toObject(), rowsKey, decodeRows);
    if (!rows) {
        return rows.error();
    }
    return RecognizedTable{std::move(rows).value()};
}

} // namespace corvalo
