#pragma once

#include "Persistence/AtomicFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace corvalo {

// Writes a text as a JSON string in UTF-8, escaped byte for byte as QJsonDocument escapes
// it: quotation mark and reverse solidus with a reverse solidus; U+0008, U+0009, U+000A,
// U+000C and U+000D as \b \t \n \f \r; every other control character below U+0020 as
// \u00xx; a surrogate without its partner as \uxxxx (lower-case hex); everything else,
// solidus and DEL included, as its raw UTF-8. Runs at about the speed of a copy: a long
// history text is written without QJsonDocument, whose piecewise conversion took minutes
// for a few hundred megabytes. Stateless.
class JSONStringWriter {
public:
    JSONStringWriter() = delete;

    // The escaped text, without the quotes, appended to `out`.
    static void appendEscaped(QByteArray& out, QStringView text);
    // The same for a text whose every byte is ASCII (a Latin-1 byte above 0x7F is taken as
    // the character of that code).
    static void appendEscaped(QByteArray& out, QByteArrayView latin1);

    // The quoted string handed to `sink` in pieces of about `pieceUnits` characters, so
    // that a long text is never held a second time; false as soon as the sink refuses one.
    static bool write(QStringView text, const ByteSink& sink, qsizetype pieceUnits = defaultPieceUnits);
    static bool write(QByteArrayView latin1, const ByteSink& sink, qsizetype pieceUnits = defaultPieceUnits);

    static constexpr qsizetype defaultPieceUnits = 1024 * 1024;
};

} // namespace corvalo
