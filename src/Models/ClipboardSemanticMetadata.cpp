#include "Models/ClipboardSemanticMetadata.h"

#include "Models/CanonicalText.h"
#include "Models/ClipboardEntry.h"
#include "Models/CompactJSONWriter.h"
#include "Models/JSONArrayDecoding.h"
#include "Models/JSONCoding.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace corvalo {

namespace {

const QString idKey = QStringLiteral("id");
const QString categoryIDKey = QStringLiteral("categoryID");
const QString valueKey = QStringLiteral("value");
const QString sourceExcerptKey = QStringLiteral("sourceExcerpt");
const QString confidenceKey = QStringLiteral("confidence");

const QString schemaVersionKey = QStringLiteral("schemaVersion");
const QString catalogVersionKey = QStringLiteral("catalogVersion");
const QString analyzerIdentifierKey = QStringLiteral("analyzerIdentifier");
const QString analyzedAtKey = QStringLiteral("analyzedAt");
const QString canonicalCategoryIDsKey = QStringLiteral("canonicalCategoryIDs");
const QString extractedEntitiesKey = QStringLiteral("extractedEntities");

Decoded<double> decodeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return decodeFailure(QStringLiteral("expected a number"));
    }
    return value.toDouble();
}

qsizetype utf8Length(const QString& text) {
    return text.toUtf8().size();
}

bool utf8LengthWithin(const QString& text, qsizetype maximum) {
    const qsizetype length = utf8Length(text);
    return length >= 1 && length <= maximum;
}

bool hasDistinctCategories(const QList<SemanticCategoryID>& ids) {
    return QSet<SemanticCategoryID>(ids.cbegin(), ids.cend()).size() == ids.size();
}

bool hasDistinctEntityIDs(const QList<ClipboardSemanticEntity>& entities) {
    QSet<QString> seen;
    for (const ClipboardSemanticEntity& entity : entities) {
        const QString key = text::canonical(entity.id);
        if (seen.contains(key)) {
            return false;
        }
        seen.insert(key);
    }
    return true;
}

// Negative zero compares equal to zero; NaN fails both comparisons.
bool isValidConfidence(double confidence) {
    return std::isfinite(confidence) && confidence >= 0.0 && confidence <= 1.0;
}

} // namespace

QJsonObject ClipboardSemanticEntity::toJson() const {
    return QJsonObject{{idKey, id},
                       {categoryIDKey, categoryID.toJson()},
                       {valueKey, value},
                       {sourceExcerptKey, sourceExcerpt},
                       {confidenceKey, confidence}};
}

Decoded<ClipboardSemanticEntity> ClipboardSemanticEntity::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a semantic entity object"));
    }
    const QJsonObject object = value.toObject();
    auto id = json::required(object, idKey, json::decodeString);
    if (!id) {
        return id.error();
    }
    auto categoryID = json::required(object, categoryIDKey, SemanticCategoryID::fromJson);
    if (!categoryID) {
        return categoryID.error();
    }
    auto entityValue = json::required(object, valueKey, json::decodeString);
    if (!entityValue) {
        return entityValue.error();
    }
    auto sourceExcerpt = json::required(object, sourceExcerptKey, json::decodeString);
    if (!sourceExcerpt) {
        return sourceExcerpt.error();
    }
    auto confidence = json::required(object, confidenceKey, decodeNumber);
    if (!confidence) {
        return confidence.error();
    }
    return ClipboardSemanticEntity{std::move(id).value(), std::move(categoryID).value(),
                                   std::move(entityValue).value(), std::move(sourceExcerpt).value(),
                                   *confidence};
}

size_t qHash(const ClipboardSemanticEntity& entity, size_t seed) {
    return qHashMulti(seed, entity.id, entity.categoryID, entity.value, entity.sourceExcerpt,
                      entity.confidence);
}

QJsonObject ClipboardSemanticMetadata::toJson() const {
    QJsonArray categories;
    for (const SemanticCategoryID& id : canonicalCategoryIDs) {
        categories.append(id.toJson());
    }
    QJsonArray entities;
    for (const ClipboardSemanticEntity& entity : extractedEntities) {
        entities.append(entity.toJson());
    }
    return QJsonObject{
        {schemaVersionKey, schemaVersion},           {catalogVersionKey, catalogVersion},
        {analyzerIdentifierKey, analyzerIdentifier}, {analyzedAtKey, json::encodeDate(analyzedAt)},
        {canonicalCategoryIDsKey, categories},       {extractedEntitiesKey, entities}};
}

Decoded<ClipboardSemanticMetadata> ClipboardSemanticMetadata::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a semantic metadata object"));
    }
    const QJsonObject object = value.toObject();
    auto schemaVersion = json::required(object, schemaVersionKey, json::decodeInt64);
    if (!schemaVersion) {
        return schemaVersion.error();
    }
    auto catalogVersion = json::required(object, catalogVersionKey, json::decodeString);
    if (!catalogVersion) {
        return catalogVersion.error();
    }
    auto analyzerIdentifier = json::required(object, analyzerIdentifierKey, json::decodeString);
    if (!analyzerIdentifier) {
        return analyzerIdentifier.error();
    }
    auto analyzedAt = json::required(object, analyzedAtKey, json::decodeDate);
    if (!analyzedAt) {
        return analyzedAt.error();
    }
    auto categories = json::required(object, canonicalCategoryIDsKey, [](const QJsonValue& list) {
        return json::decodeArray(list, SemanticCategoryID::fromJson);
    });
    if (!categories) {
        return categories.error();
    }
    auto entities = json::required(object, extractedEntitiesKey, [](const QJsonValue& list) {
        return json::decodeArray(list, ClipboardSemanticEntity::fromJson);
    });
    if (!entities) {
        return entities.error();
    }
    return ClipboardSemanticMetadata{*schemaVersion,
                                     std::move(catalogVersion).value(),
                                     std::move(analyzerIdentifier).value(),
                                     std::move(analyzedAt).value(),
                                     std::move(categories).value(),
                                     std::move(entities).value()};
}

std::optional<qint64> ClipboardSemanticMetadata::encodedByteCount() const {
    return CompactJSONWriter::byteCount(toJson());
}

bool ClipboardSemanticMetadata::hasPositiveCatalogVersion(const QString& version) {
    if (!utf8LengthWithin(version, maximumCatalogVersionUTF8Bytes)) {
        return false;
    }
    QStringView digits(version);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty()) {
        return false;
    }
    qint64 number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        // Past the limit the exact value no longer matters: it fails either way, and
        // stopping here keeps 64 digits from overflowing.
        number = std::min<qint64>(number * 10 + (c.unicode() - u'0'), maximumCatalogVersion + 1);
    }
    if (negative) {
        number = -number;
    }
    return number >= 1 && number <= maximumCatalogVersion;
}

bool ClipboardSemanticMetadata::structurallySafeForLoad(const ClipboardEntry& entry) const {
    if (schemaVersion < 1 || schemaVersion > maximumSchemaVersion) {
        return false;
    }
    if (!hasPositiveCatalogVersion(catalogVersion)) {
        return false;
    }
    if (!utf8LengthWithin(analyzerIdentifier, maximumAnalyzerIdentifierUTF8Bytes)) {
        return false;
    }
    if (canonicalCategoryIDs.isEmpty() && !extractedEntities.isEmpty()) {
        return false;
    }
    if (canonicalCategoryIDs.size() > maximumCategoryCount || !hasDistinctCategories(canonicalCategoryIDs)) {
        return false;
    }
    for (const SemanticCategoryID& id : canonicalCategoryIDs) {
        if (!utf8LengthWithin(id.rawValue(), maximumCategoryIDUTF8Bytes)) {
            return false;
        }
    }
    if (extractedEntities.size() > maximumEntityCount || !hasDistinctEntityIDs(extractedEntities)) {
        return false;
    }
    const auto byteCount = encodedByteCount();
    if (!byteCount || *byteCount > maximumEncodedByteCount) {
        return false;
    }

    QList<text::CanonicalSearchText> sources;
    for (const auto& source : {entry.text ? std::optional<QString>(entry.text->toString()) : std::nullopt,
                               std::optional<QString>(entry.recognizedText)}) {
        if (source) {
            sources.append(text::CanonicalSearchText(*source));
        }
    }
    const auto foundInSomeSource = [&](const QString& needle) {
        return std::any_of(sources.cbegin(), sources.cend(),
                           [&](const text::CanonicalSearchText& source) { return source.contains(needle); });
    };
    for (const ClipboardSemanticEntity& entity : extractedEntities) {
        const bool valid = utf8LengthWithin(entity.id, maximumEntityIDUTF8Bytes) &&
                           utf8LengthWithin(entity.categoryID.rawValue(), maximumCategoryIDUTF8Bytes) &&
                           canonicalCategoryIDs.contains(entity.categoryID) &&
                           utf8LengthWithin(entity.value, maximumValueUTF8Bytes) &&
                           utf8LengthWithin(entity.sourceExcerpt, maximumSourceExcerptUTF8Bytes) &&
                           isValidConfidence(entity.confidence) && foundInSomeSource(entity.value) &&
                           foundInSomeSource(entity.sourceExcerpt);
        if (!valid) {
            return false;
        }
    }
    return true;
}

size_t qHash(const ClipboardSemanticMetadata& metadata, size_t seed) {
    return qHashMulti(seed, metadata.schemaVersion, metadata.catalogVersion, metadata.analyzerIdentifier,
                      metadata.analyzedAt, metadata.canonicalCategoryIDs, metadata.extractedEntities);
}

} // namespace corvalo
