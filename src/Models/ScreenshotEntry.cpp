#include "Models/ScreenshotEntry.h"

#include "Models/CompactJSONWriter.h"
#include "Models/ImageFileName.h"
#include "Models/ItemRules.h"
#include "Models/JSONCoding.h"
#include "Models/StorageBytes.h"

#include <QHashFunctions>

namespace corvalo {

namespace {
const QString idKey = QStringLiteral("id");
const QString createdAtKey = QStringLiteral("createdAt");
const QString imageFilenameKey = QStringLiteral("imageFilename");
const QString pixelWidthKey = QStringLiteral("pixelWidth");
const QString pixelHeightKey = QStringLiteral("pixelHeight");
const QString storageBytesKey = QStringLiteral("storageBytes");
const QString pixelsPerPointKey = QStringLiteral("pixelsPerPoint");
const QString recognizedTextKey = QStringLiteral("recognizedText");
const QString tableKey = QStringLiteral("table");
const QString detectedBarcodesKey = QStringLiteral("detectedBarcodes");
const QString nameKey = QStringLiteral("name");
const QString tagsKey = QStringLiteral("tags");
const QString noteKey = QStringLiteral("note");
// Far beyond any screen; a larger stored value is a fault, not a scale.
constexpr double maximumPixelsPerPoint = 16;

// The stores later read and delete the file a record names, so a name that could
// point outside the screenshot folder ("../…", an absolute path) refuses the record.
Decoded<QString> decodeImageFilename(const QJsonValue& value) {
    auto name = json::decodeString(value);
    if (name && !ImageFileName::isSafe(*name)) {
        return decodeFailure(QStringLiteral("not a screenshot file name the program writes"));
    }
    return name;
}

// A present value that fails to decode, or that its normaliser empties, is absent.
template <typename Decoder, typename Normaliser>
auto normalizedLenient(const QJsonObject& object, const QString& key, Decoder decode, Normaliser normalise)
    -> decltype(normalise(*json::lenient(object, key, decode))) {
    if (auto value = json::lenient(object, key, decode)) {
        return normalise(*value);
    }
    return std::nullopt;
}

} // namespace

QString ScreenshotEntry::imageFilenameFor(const QUuid& id) {
    return json::encodeUUID(id) + QStringLiteral(".png");
}

QJsonObject ScreenshotEntry::toJson() const {
    QJsonObject object{
        {idKey, json::encodeUUID(id)},     {createdAtKey, json::encodeDate(createdAt)},
        {imageFilenameKey, imageFilename}, {pixelWidthKey, pixelWidth},
        {pixelHeightKey, pixelHeight},     {storageBytesKey, storageBytes},
    };
    if (pixelsPerPoint != 1.0) {
        object.insert(pixelsPerPointKey, pixelsPerPoint);
    }
    if (recognizedText) {
        object.insert(recognizedTextKey, *recognizedText);
    }
    if (table) {
        object.insert(tableKey, table->toJson());
    }
    if (detectedBarcodes) {
        object.insert(detectedBarcodesKey, DetectedBarcode::listToJson(*detectedBarcodes));
    }
    if (name) {
        object.insert(nameKey, *name);
    }
    if (tags) {
        object.insert(tagsKey, json::toArray(*tags));
    }
    if (note) {
        object.insert(noteKey, *note);
    }
    return object;
}

Decoded<ScreenshotEntry> ScreenshotEntry::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a screenshot object"));
    }
    const QJsonObject object = value.toObject();
    ScreenshotEntry entry;

    auto id = json::required(object, idKey, json::decodeUUID);
    if (!id) {
        return id.error();
    }
    entry.id = *id;
    auto createdAt = json::required(object, createdAtKey, json::decodeDate);
    if (!createdAt) {
        return createdAt.error();
    }
    entry.createdAt = *createdAt;
    auto imageFilename = json::required(object, imageFilenameKey, decodeImageFilename);
    if (!imageFilename) {
        return imageFilename.error();
    }
    entry.imageFilename = *imageFilename;
    // Pixel sizes are taken as stored.
    for (const auto& [key, field] :
         {std::pair{&pixelWidthKey, &entry.pixelWidth}, std::pair{&pixelHeightKey, &entry.pixelHeight}}) {
        auto size = json::required(object, *key, json::decodeInt64);
        if (!size) {
            return size.error();
        }
        *field = *size;
    }
    // A size that cannot be read is -1: it follows from the PNG, which the store measures
    // whatever this one says.
    const auto storageBytes = json::decodeInt64(object.value(storageBytesKey));
    entry.storageBytes = storageBytes ? *storageBytes : -1;

    // Added later than the other fields: absent or unusable, the image is of scale 1.
    const QJsonValue scale = object.value(pixelsPerPointKey);
    if (scale.isDouble() && scale.toDouble() > 0 && scale.toDouble() <= maximumPixelsPerPoint) {
        entry.pixelsPerPoint = scale.toDouble();
    }

    auto recognizedText = json::optional(object, recognizedTextKey, json::decodeString);
    if (!recognizedText) {
        return recognizedText.error();
    }
    entry.recognizedText = *recognizedText;
    auto table = json::optional(object, tableKey, RecognizedTable::fromJson);
    if (!table) {
        return table.error();
    }
    entry.table = *table;

    entry.detectedBarcodes = normalizedLenient(
        object, detectedBarcodesKey, DetectedBarcode::listFromJson,
        [](const QList<DetectedBarcode>& barcodes) { return DetectedBarcode::normalized(barcodes); });
    entry.name = normalizedLenient(object, nameKey, json::decodeString, ItemName::normalized);
    entry.tags = normalizedLenient(object, tagsKey, json::decodeStringArray, ItemTags::normalized);
    entry.note = normalizedLenient(object, noteKey, json::decodeString, ItemNote::normalized);
    return entry;
}

std::optional<qint64> ScreenshotEntry::totalStorageBytes() const {
    if (storageBytes < 0) {
        return std::nullopt;
    }
    std::optional<qint64> total = storageBytes;
    if (detectedBarcodes) {
        storage::accumulate(total,
                            CompactJSONWriter::byteCount(DetectedBarcode::listToJson(*detectedBarcodes)));
    }
    storage::accumulate(total, storage::userFieldsByteCount(name, tags, note));
    return total;
}

QStringList ScreenshotEntry::searchFields() const {
    QStringList fields;
    if (name) {
        fields.append(*name);
    }
    if (note) {
        fields.append(*note);
    }
    if (tags) {
        fields.append(*tags);
    }
    if (recognizedText) {
        fields.append(*recognizedText);
    }
    if (detectedBarcodes) {
        for (const DetectedBarcode& barcode : *detectedBarcodes) {
            fields.append(barcode.payload);
        }
    }
    return fields;
}

namespace {
template <typename T> size_t hashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}
} // namespace

size_t qHash(const ScreenshotEntry& entry, size_t seed) {
    seed = qHashMulti(seed, entry.id, entry.createdAt, entry.imageFilename, entry.pixelWidth,
                      entry.pixelHeight, entry.storageBytes, entry.pixelsPerPoint);
    seed = hashOptional(entry.recognizedText, seed);
    seed = hashOptional(entry.table, seed);
    seed = entry.detectedBarcodes ? qHashRange(entry.detectedBarcodes->begin(), entry.detectedBarcodes->end(),
                                               qHashMulti(seed, true))
                                  : qHashMulti(seed, false);
    seed = hashOptional(entry.name, seed);
    seed = hashOptional(entry.tags, seed);
    return hashOptional(entry.note, seed);
}

} // namespace corvalo
