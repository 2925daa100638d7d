#pragma once

#include "Models/Expected.h"

#include <QString>

namespace corvalo {

// Why a JSON value was refused. The text is for logs and tests, never shown to the user.
struct DecodeError {
    QString message;

    // The same failure, prefixed with the key or index where it happened.
    DecodeError at(const QString& where) const { return DecodeError{where + QStringLiteral(": ") + message}; }
};

// The outcome of decoding one value. Callers decide what a refusal costs:
// one field, one record, or a whole file.
template <typename T>
using Decoded = Expected<T, DecodeError>;

inline DecodeError decodeFailure(QString message) { return DecodeError{std::move(message)}; }

} // namespace corvalo
