#pragma once

#include <QByteArray>
#include <QJsonValue>

#include <optional>

namespace corvalo {

// Writes a JSON value in the compact form whose byte length the storage budget counts
// (source contexts, barcode lists, semantic metadata). The form is fixed byte for byte:
//
// - No white space anywhere; object keys in sorted order (key order never changes a length).
// - Strings in UTF-8, non-ASCII characters written raw. Escaped with a reverse solidus:
//   quotation mark, reverse solidus and solidus ("/" becomes "\/"); U+0008, U+0009, U+000A,
//   U+000C and U+000D as \b \t \n \f \r; every other control character below U+0020 as
//   \u00XX with lower-case hex. A lone surrogate is written as U+FFFD.
// - Whole numbers stored as integers: their decimal digits. Other numbers: a number with
//   no fractional part below 2^53 in magnitude as its integer digits ("1", "-0"), otherwise
//   the shortest text that reads back to the same double, in exponent form ("1e-07",
//   "1e+16") when the decimal exponent is below -4 or at least 16.
// - true, false and null as themselves.
//
// Fails (absent) on a number that is not finite, or on an undefined value: such values
// have no JSON form.
class CompactJSONWriter {
public:
    CompactJSONWriter() = delete;

    static std::optional<QByteArray> write(const QJsonValue& value);
    // The byte length of `write`, or absent when writing fails.
    static std::optional<qint64> byteCount(const QJsonValue& value);

    // The number forms above, exposed for their own tests.
    static QByteArray formatDouble(double number);
    static QByteArray escapedString(const QString& text);
};

} // namespace corvalo
