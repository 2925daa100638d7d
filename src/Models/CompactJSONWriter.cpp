#include "Models/CompactJSONWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace corvalo {

namespace {

constexpr double twoToThe53 = 9007199254740992.0;

bool append(QByteArray& out, const QJsonValue& value);

// A surrogate without its partner has no UTF-8 form; it is written as U+FFFD.
QString withoutLoneSurrogates(const QString& text) {
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar unit = result.at(i);
        if (unit.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (unit.isSurrogate()) {
            result[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return result;
}

bool appendNumber(QByteArray& out, const QJsonValue& value) {
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        out.append(QByteArray::number(variant.toLongLong()));
        return true;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        return false;
    }
    out.append(CompactJSONWriter::formatDouble(number));
    return true;
}

bool appendArray(QByteArray& out, const QJsonArray& array) {
    out.append('[');
    bool first = true;
    for (const QJsonValue& element : array) {
        if (!first) {
            out.append(',');
        }
        first = false;
        if (!append(out, element)) {
            return false;
        }
    }
    out.append(']');
    return true;
}

bool appendObject(QByteArray& out, const QJsonObject& object) {
    QStringList keys = object.keys();
    keys.sort(); // UTF-16 order, the order the data folder's pretty files use as well
    out.append('{');
    bool first = true;
    for (const QString& key : keys) {
        if (!first) {
            out.append(',');
        }
        first = false;
        out.append(CompactJSONWriter::escapedString(key));
        out.append(':');
        if (!append(out, object.value(key))) {
            return false;
        }
    }
    out.append('}');
    return true;
}

bool append(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        out.append("null");
        return true;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        return true;
    case QJsonValue::Double:
        return appendNumber(out, value);
    case QJsonValue::String:
        out.append(CompactJSONWriter::escapedString(value.toString()));
        return true;
    case QJsonValue::Array:
        return appendArray(out, value.toArray());
    case QJsonValue::Object:
        return appendObject(out, value.toObject());
    case QJsonValue::Undefined:
        return false;
    }
    return false;
}

} // namespace

std::optional<QByteArray> CompactJSONWriter::write(const QJsonValue& value) {
    QByteArray out;
    if (!append(out, value)) {
        return std::nullopt;
    }
    return out;
}

std::optional<qint64> CompactJSONWriter::byteCount(const QJsonValue& value) {
    const auto written = write(value);
    if (!written) {
        return std::nullopt;
    }
    return written->size();
}

QByteArray CompactJSONWriter::escapedString(const QString& text) {
    const QByteArray utf8 = withoutLoneSurrogates(text).toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out.append('"');
    for (const char byte : utf8) {
        const auto unit = static_cast<unsigned char>(byte);
        switch (unit) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            if (unit < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[unit >> 4]);
                out.append(hex[unit & 0x0F]);
            } else {
                out.append(byte);
            }
        }
    }
    out.append('"');
    return out;
}

QByteArray CompactJSONWriter::formatDouble(double number) {
    if (std::trunc(number) == number && std::fabs(number) < twoToThe53) {
        if (number == 0.0 && std::signbit(number)) {
            return QByteArrayLiteral("-0");
        }
        return QByteArray::number(static_cast<qint64>(number));
    }

    // The shortest round-trip digits, read off the scientific form "d.ddde±XX".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto ePosition = scientific.find('e');
    const std::string mantissa = scientific.substr(0, ePosition);
    const int exponent = std::atoi(scientific.c_str() + ePosition + 1);

    if (exponent < -4 || exponent >= 16) {
        const char sign = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        QByteArray out = QByteArray::fromStdString(mantissa);
        out.append('e');
        out.append(sign);
        if (magnitude < 10) {
            out.append('0');
        }
        out.append(QByteArray::number(magnitude));
        return out;
    }

    const bool negative = mantissa.front() == '-';
    std::string digits;
    for (const char c : mantissa) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    // The decimal point goes after (exponent + 1) digits.
    const int pointPosition = exponent + 1;
    std::string fixed;
    if (pointPosition <= 0) {
        fixed = "0." + std::string(static_cast<size_t>(-pointPosition), '0') + digits;
    } else if (static_cast<size_t>(pointPosition) >= digits.size()) {
        fixed = digits + std::string(static_cast<size_t>(pointPosition) - digits.size(), '0');
    } else {
        fixed = digits.substr(0, static_cast<size_t>(pointPosition)) + "." +
                digits.substr(static_cast<size_t>(pointPosition));
    }
    return QByteArray::fromStdString((negative ? "-" : "") + fixed);
}

} // namespace corvalo
