#pragma once

#include "Models/ClipboardSemanticMetadata.h"
#include "Models/ClipboardSourceContext.h"
#include "Models/ContentHash.h"
#include "Models/Decoded.h"
#include "Models/DetectedBarcode.h"
#include "Models/OptionalText.h"
#include "Models/RawValue.h"
#include "Models/RecordText.h"
#include "Models/SemanticCatalog.h"
#include "Models/SharedList.h"
#include "Models/SharedOptional.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>
#include <utility>

namespace corvalo {

enum class ClipboardEntryKind : quint8 { text, image, files };

template <> struct RawValues<ClipboardEntryKind> {
    static constexpr std::array cases{std::pair{ClipboardEntryKind::text, "text"},
                                      std::pair{ClipboardEntryKind::image, "image"},
                                      std::pair{ClipboardEntryKind::files, "files"}};
};

// One item of the clipboard history: a copied text with its rich representations, a
// copied image kept as a PNG in the clipboard image folder, or a set of file references,
// with where it came from, what the program learned about it later and what the user
// added. A plain value; the clipboard store creates and replaces it.
struct ClipboardEntry {
    QUuid id;
    // Lower-case hex SHA-256 of the content; equal hashes, same content. The kind takes
    // the padding after the hash's data.
    [[no_unique_address]] ContentHash contentHash;
    ClipboardEntryKind kind = ClipboardEntryKind::text;
    QDateTime createdAt;
    // Each a pointer to a name shared by every record that names it.
    OptionalText sourceApplicationName;
    OptionalText sourceBundleIdentifier;
    OptionalRecordText text;                // most copies are ASCII, kept in a byte per character
    SharedOptional<QString> recognizedText; // absent until recognition has run
    SharedOptional<QMap<QString, QByteArray>> richTextRepresentations; // by pasteboard type
    // A bare name inside the clipboard image folder; a name read from the file that is
    // not of the form the program writes is dropped (see ImageFileName).
    SharedOptional<QString> imageFilename;
    SharedList<QUrl> fileURLs;       // empty but for file records
    qint64 storageBytes = 0;         // -1 when unknown
    qint64 semanticStorageBytes = 0; // the kept metadata's encodedByteCount, 0 without
    SharedOptional<QString> transformName;
    // Most records have none of the next three: each is kept behind one shared pointer, as
    // are the other texts most records leave absent.
    SharedOptional<ClipboardSemanticMetadata> semanticMetadata;
    SharedOptional<ClipboardSourceContext> sourceContext;
    SharedOptional<QList<DetectedBarcode>> detectedBarcodes; // absent until detection has run
    SharedOptional<QString> name;
    SharedOptional<QStringList> tags;
    SharedOptional<QString> note;

    friend bool operator==(const ClipboardEntry&, const ClipboardEntry&) = default;

    // Optional fields are written only when present. Reading fails the whole record only
    // for a malformed core field (identity, kind, hash, date, plain texts, rich
    // representations, file references, transform name); "storageBytes" falls back to -1,
    // every other field to absent, and name, tags, note, barcodes, source context and
    // semantic metadata pass their normalisers and checks again.
    QJsonObject toJson() const;
    static Decoded<ClipboardEntry> fromJson(const QJsonValue& value);

    // The record's size for the history storage budget; absent when a stored size is
    // negative, a nested value has no JSON form, or the sum overflows.
    std::optional<qint64> totalStorageBytes() const;

    // The row title in the library: "Image", a file's name or "N files", or the beginning
    // of the text on one line, at most `displayTitleLength` UTF-16 units from its first
    // visible character ("Empty text" when nothing is left). Fixed English texts.
    QString displayTitle() const;
    static constexpr qsizetype displayTitleLength = 1024;

    // The texts the library search looks at, in order; the record's text is shared, not copied.
    QList<RecordText> searchFields() const;
    // The text, else the recognised text: what an action on the record works on.
    std::optional<QString> textOrRecognizedText() const;

    // The semantic entities of the wanted categories, in a fixed order; empty when the
    // metadata is missing, of another version or inconsistent.
    QList<ClipboardSemanticEntity> semanticSearchEntities(const QSet<SemanticCategoryID>& categories) const;
    // At most two values for the record's row, at most one per category.
    QStringList semanticSearchDisplayValues(const QSet<SemanticCategoryID>& categories) const;
    // Every distinct value the user can copy, in order.
    QStringList semanticSearchCopyValues(const QSet<SemanticCategoryID>& categories) const;

    // The last path component of a URL's path, as file names are shown ("/" for the root).
    static QString lastPathComponent(const QUrl& url);
};

size_t qHash(const ClipboardEntry& entry, size_t seed = 0);

// A history holds one record per item, tens of thousands at a time: keep it small.
static_assert(sizeof(ClipboardEntry) <= 216);

} // namespace corvalo

// Every member is a Qt value, an optional of one or a shared pointer: a history of records moves in memory
// without running their constructors.
Q_DECLARE_TYPEINFO(corvalo::ClipboardEntry, Q_RELOCATABLE_TYPE);
