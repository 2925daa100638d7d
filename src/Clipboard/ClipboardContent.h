#pragma once

#include "Models/ClipboardEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace corvalo {

// What identifies the content of a clipboard record, whatever its kind: the content hash
// the history keeps one record per, and the payload comparison of the semantic carry-over.
// Every text the program records itself is hashed the same way.
class ClipboardContent {
public:
    ClipboardContent() = delete;

    // Lower-case hexadecimal SHA-256: always 64 characters.
    static QString hash(const QByteArray& bytes);

    // A text's hash (that of its UTF-8 form) and its UTF-8 size, without the UTF-8 form
    // of a large text ever being held whole.
    struct TextDigest {
        QString hash;
        qint64 utf8Bytes = 0;
        RecordText text; // the text as a record keeps it, made in the same pass
    };
    static TextDigest textDigest(const QString& text);
    // The length of the text's UTF-8 form as textDigest counts it, without making that form.
    static qint64 utf8Length(const RecordText& text);
    // Whether the bytes are the text's UTF-8 form and decode back to exactly the text (it
    // holds no lone surrogate), compared a piece at a time.
    static bool isUTF8FormOf(QByteArrayView utf8, const QString& text);
    static bool isUTF8FormOf(QByteArrayView utf8, const RecordText& text);

    // The standardised paths ("." and ".." resolved, links not followed) joined by U+0000.
    static QString canonicalFilePayload(const QList<QUrl>& fileURLs);

    // Whether two records carry the same original payload: equal texts, equal image file
    // names or equal file lists. Records of different kinds never do.
    static bool hasSameOriginalPayload(const ClipboardEntry& lhs, const ClipboardEntry& rhs);
};

} // namespace corvalo
