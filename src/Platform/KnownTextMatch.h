#pragma once

#include "Models/RecordText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>

#include <QList>

#include <memory>
#include <optional>

namespace corvalo {

// A text the program holds, and the size of its UTF-8 form (-1 when not known).
struct KnownTextCandidate {
    RecordText text;
    qint64 utf8Bytes = -1;
};

// Compares bytes that arrive in pieces with the UTF-8 form of a text the program holds,
// keeping none of them while they match: a large text copied again is then never held a
// second time while it is read. On the first difference the bytes received so far are
// rebuilt from the text (they were equal to it) and every piece is kept from then on, so
// `takeBytes` always gives exactly what arrived.
class KnownTextMatch {
public:
    // `utf8Bytes`: the size the text's UTF-8 form has; a transfer of another size differs.
    KnownTextMatch(RecordText text, qint64 utf8Bytes);
    // The match of the first candidate whose UTF-8 form begins with the transfer's first
    // piece, that piece taken; none when no candidate does.
    static std::unique_ptr<KnownTextMatch> startedBy(QList<KnownTextCandidate> candidates,
                                                     QByteArrayView firstPiece);

    void append(QByteArrayView piece);
    // How many bytes arrived.
    qsizetype size() const { return m_received; }
    // Once the transfer ended: the text, when the bytes were exactly its UTF-8 form and
    // decode back to it unchanged (decoding would drop a leading byte-order mark and
    // trailing NULs, and cannot give a lone surrogate).
    std::optional<QString> matchedText() const;
    // The bytes that arrived (rebuilt from the text while they match).
    QByteArray takeBytes();

private:
    bool fits(QByteArrayView piece) const;
    // The UTF-8 form of the text's units [start, start + sliceLength), by `encoder`.
    QByteArray encodedSlice(qsizetype start, QStringEncoder& encoder) const;
    bool matchesNext(QByteArrayView piece);
    void diverge();

    RecordText m_text;
    qint64 m_utf8Bytes;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    qsizetype m_encodedUnits = 0; // of the text
    QByteArray m_encoded;         // the text's next UTF-8 bytes not compared yet ...
    qsizetype m_compared = 0;     // ... from here
    qsizetype m_received = 0;
    bool m_matching = true;
    QByteArray m_bytes; // what arrived, once it differed
};

} // namespace corvalo
