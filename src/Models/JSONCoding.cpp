#include "Models/JSONCoding.h"

#include <QRegularExpression>
#include <QVariant>

#include <cmath>
#include <limits>

namespace corvalo::json {

QString encodeDate(const QDateTime& date) {
    QDateTime whole = date.toUTC();
    whole.setTime(QTime(whole.time().hour(), whole.time().minute(), whole.time().second()));
    return whole.toString(Qt::ISODate);
}

std::optional<QDateTime> parseDate(const QString& text) {
    // Internet date-time: seconds with or without a fraction (only whole seconds are
    // written), "Z" or a numeric offset.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2}))")));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Only whole seconds are kept, as only whole seconds are written: a record read and
    // saved again keeps its date. The fraction is dropped before parsing, which would round
    // it (".9995" to the next second, even into the next year).
    QString wholeSeconds = text;
    wholeSeconds.remove(match.capturedStart(1), match.capturedLength(1));
    const QDateTime parsed = QDateTime::fromString(wholeSeconds, Qt::ISODate);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toUTC();
}

QString encodeUUID(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUUID(const QString& text) {
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    if (!shape.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000")) {
        return std::nullopt;
    }
    return uuid;
}

std::optional<qint64> exactInteger(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    const double number = value.toDouble();
    // 2^63 is exactly representable; everything below it fits.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number || number < -limit || number >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

Decoded<qint64> decodeInt64(const QJsonValue& value) {
    if (const auto number = exactInteger(value)) {
        return *number;
    }
    return decodeFailure(QStringLiteral("expected a whole number"));
}

Decoded<quint32> decodeUInt32(const QJsonValue& value) {
    const auto number = exactInteger(value);
    if (!number || *number < 0 || *number > std::numeric_limits<quint32>::max()) {
        return decodeFailure(QStringLiteral("expected an unsigned 32-bit number"));
    }
    return static_cast<quint32>(*number);
}

Decoded<bool> decodeBool(const QJsonValue& value) {
    if (!value.isBool()) {
        return decodeFailure(QStringLiteral("expected true or false"));
    }
    return value.toBool();
}

Decoded<QString> decodeString(const QJsonValue& value) {
    if (!value.isString()) {
        return decodeFailure(QStringLiteral("expected a string"));
    }
    return value.toString();
}

Decoded<QStringList> decodeStringArray(const QJsonValue& value) {
    if (!value.isArray()) {
        return decodeFailure(QStringLiteral("expected an array of strings"));
    }
    QStringList strings;
    const QJsonArray array = value.toArray();
    strings.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString()) {
            return decodeFailure(QStringLiteral("[%1]: expected a string").arg(i));
        }
        strings.append(array.at(i).toString());
    }
    return strings;
}

Decoded<QDateTime> decodeDate(const QJsonValue& value) {
    if (!value.isString()) {
        return decodeFailure(QStringLiteral("expected a date string"));
    }
    if (auto date = parseDate(value.toString())) {
        return *date;
    }
    return decodeFailure(QStringLiteral("expected an ISO-8601 date"));
}

Decoded<QUuid> decodeUUID(const QJsonValue& value) {
    if (!value.isString()) {
        return decodeFailure(QStringLiteral("expected a UUID string"));
    }
    if (auto uuid = parseUUID(value.toString())) {
        return *uuid;
    }
    return decodeFailure(QStringLiteral("malformed UUID"));
}

QJsonArray toArray(const QStringList& strings) {
    QJsonArray array;
    for (const QString& s : strings) {
        array.append(s);
    }
    return array;
}

} // namespace corvalo::json
