#pragma once

#include "Models/Decoded.h"
#include "Models/SemanticCatalog.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

struct ClipboardEntry;

// One tagged value found in a copied text.
struct ClipboardSemanticEntity {
    QString id; // unique within its metadata
    SemanticCategoryID categoryID;
    QString value;         // the value as it should be offered, e.g. a phone number
    QString sourceExcerpt; // the stretch of the copied text it was found in
    double confidence = 0; // 0 to 1

    friend bool operator==(const ClipboardSemanticEntity&, const ClipboardSemanticEntity&) = default;

    // All five keys are required; other keys are ignored.
    QJsonObject toJson() const;
    static Decoded<ClipboardSemanticEntity> fromJson(const QJsonValue& value);
};

size_t qHash(const ClipboardSemanticEntity& entity, size_t seed = 0);

// The semantic tags of one text record, written by the analyser and kept in the record.
// Nothing reaches a record without passing `structurallySafeForLoad`, on every load too.
struct ClipboardSemanticMetadata {
    // The only combination this program writes and that semantic search uses.
    static constexpr qint64 currentSchemaVersion = 1;
    static inline const QString currentCatalogVersion = QStringLiteral("1");

    static constexpr qint64 maximumSchemaVersion = 1024;
    static constexpr qint64 maximumCatalogVersion = 1024;
    static constexpr qsizetype maximumCatalogVersionUTF8Bytes = 64;
    static constexpr qsizetype maximumAnalyzerIdentifierUTF8Bytes = 128;
    static constexpr qsizetype maximumCategoryCount = 16;
    static constexpr qsizetype maximumCategoryIDUTF8Bytes = 64;
    static constexpr qsizetype maximumEntityCount = 32;
    static constexpr qsizetype maximumEntityIDUTF8Bytes = 128;
    static constexpr qsizetype maximumValueUTF8Bytes = 1024;
    static constexpr qsizetype maximumSourceExcerptUTF8Bytes = 1024;
    static constexpr qint64 maximumEncodedByteCount = 16384;

    qint64 schemaVersion = currentSchemaVersion;
    QString catalogVersion = currentCatalogVersion; // decimal digits
    QString analyzerIdentifier;
    QDateTime analyzedAt;
    QList<SemanticCategoryID> canonicalCategoryIDs; // the distinct categories present
    QList<ClipboardSemanticEntity> extractedEntities;

    friend bool operator==(const ClipboardSemanticMetadata&, const ClipboardSemanticMetadata&) = default;

    // All six keys are required; other keys are ignored.
    QJsonObject toJson() const;
    static Decoded<ClipboardSemanticMetadata> fromJson(const QJsonValue& value);

    // The size of the compact JSON form (what the record's size counts); absent when
    // the record has no JSON form (a confidence that is not a finite number).
    std::optional<qint64> encodedByteCount() const;

    // Whether the metadata may be kept on this record: versions, identifiers and counts
    // within their limits, at most 16384 bytes encoded, and every entity's value and
    // excerpt found in the record's text or recognised text.
    bool structurallySafeForLoad(const ClipboardEntry& entry) const;

    // 1 to 64 bytes reading as a base-10 integer in 1...1024, an optional sign included
    // ("1", "01", "+7" pass; "0", "-1", "1.0", " 1" fail).
    static bool hasPositiveCatalogVersion(const QString& catalogVersion);
};

size_t qHash(const ClipboardSemanticMetadata& metadata, size_t seed = 0);

} // namespace corvalo
