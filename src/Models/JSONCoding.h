#pragma once

#include "Models/Decoded.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The JSON conventions shared by every file in the data folder: keys equal to the
// record's field names, dates as ISO-8601 UTC text with whole seconds and "Z",
// UUIDs in upper-case canonical form, whole numbers as JSON numbers.
namespace corvalo::json {

QString encodeDate(const QDateTime& date);
std::optional<QDateTime> parseDate(const QString& text);
QString encodeUUID(const QUuid& uuid);
// The canonical 36-character form, in either letter case; nothing else.
std::optional<QUuid> parseUUID(const QString& text);

// The value of a JSON number when it is a whole number that fits in 64 bits.
std::optional<qint64> exactInteger(const QJsonValue& value);

Decoded<qint64> decodeInt64(const QJsonValue& value);
Decoded<quint32> decodeUInt32(const QJsonValue& value);
Decoded<bool> decodeBool(const QJsonValue& value);
Decoded<QString> decodeString(const QJsonValue& value);
Decoded<QStringList> decodeStringArray(const QJsonValue& value);
Decoded<QDateTime> decodeDate(const QJsonValue& value);
Decoded<QUuid> decodeUUID(const QJsonValue& value);

// True when the key is missing or holds JSON null: both read as "absent".
inline bool isAbsent(const QJsonObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.constEnd() || it->isNull();
}

// Decodes a key that must be present.
template <typename Decoder>
auto required(const QJsonObject& object, const QString& key, Decoder decode) -> decltype(decode(QJsonValue())) {
    if (isAbsent(object, key)) {
        return decodeFailure(QStringLiteral("missing key \"%1\"").arg(key));
    }
    auto result = decode(object.value(key));
    if (!result) {
        return result.error().at(key);
    }
    return result;
}

// Decodes a key that may be missing or null; a present value must decode.
template <typename Decoder>
auto optional(const QJsonObject& object, const QString& key, Decoder decode)
    -> Decoded<std::optional<typename std::decay_t<decltype(decode(QJsonValue()).value())>>> {
    using Value = typename std::decay_t<decltype(decode(QJsonValue()).value())>;
    if (isAbsent(object, key)) {
        return std::optional<Value>();
    }
    auto result = decode(object.value(key));
    if (!result) {
        return result.error().at(key);
    }
    return std::optional<Value>(std::move(result).value());
}

// Decodes a key that may be missing or null, taking the fallback then.
template <typename Decoder, typename Value>
auto orDefault(const QJsonObject& object, const QString& key, Decoder decode, Value fallback)
    -> decltype(decode(QJsonValue())) {
    if (isAbsent(object, key)) {
        return fallback;
    }
    auto result = decode(object.value(key));
    if (!result) {
        return result.error().at(key);
    }
    return result;
}

// Decodes a key that falls back to absent: missing, null or undecodable all read as absent.
template <typename Decoder>
auto lenient(const QJsonObject& object, const QString& key, Decoder decode) {
    auto decoded = optional(object, key, decode);
    return decoded ? *std::move(decoded) : std::nullopt;
}

QJsonArray toArray(const QStringList& strings);

} // namespace corvalo::json
