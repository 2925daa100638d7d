#include "Models/ClipboardEntry.h"

#include "Models/CompactJSONWriter.h"
#include "Models/ImageFileName.h"
#include "Models/ItemRules.h"
#include "Models/JSONArrayDecoding.h"
#include "Models/JSONCoding.h"
#include "Models/StorageBytes.h"
#include "Models/TextRules.h"

#include <QJsonArray>

namespace corvalo {

namespace {

namespace key {
const QString id = QStringLiteral("id");
const QString kind = QStringLiteral("kind");
const QString contentHash = QStringLiteral("contentHash");
const QString createdAt = QStringLiteral("createdAt");
const QString sourceApplicationName = QStringLiteral("sourceApplicationName");
const QString sourceBundleIdentifier = QStringLiteral("sourceBundleIdentifier");
const QString text = QStringLiteral("text");
const QString recognizedText = QStringLiteral("recognizedText");
const QString richTextRepresentations = QStringLiteral("richTextRepresentations");
const QString imageFilename = QStringLiteral("imageFilename");
const QString fileURLs = QStringLiteral("fileURLs");
const QString storageBytes = QStringLiteral("storageBytes");
const QString semanticStorageBytes = QStringLiteral("semanticStorageBytes");
const QString transformName = QStringLiteral("transformName");
const QString semanticMetadata = QStringLiteral("semanticMetadata");
const QString sourceContext = QStringLiteral("sourceContext");
const QString detectedBarcodes = QStringLiteral("detectedBarcodes");
const QString name = QStringLiteral("name");
const QString tags = QStringLiteral("tags");
const QString note = QStringLiteral("note");
} // namespace key

Decoded<QMap<QString, QByteArray>> decodeRepresentations(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected an object of Base64 strings"));
    }
    const QJsonObject object = value.toObject();
    QMap<QString, QByteArray> representations;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it->isString()) {
            return decodeFailure(QStringLiteral("expected a Base64 string")).at(it.key());
        }
        const QByteArray encoded = it->toString().toLatin1();
        auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        // Base64 as written: padded to whole groups of four characters.
        if (!decoded || encoded.size() % 4 != 0 || it->toString().size() != encoded.size()) {
            return decodeFailure(QStringLiteral("invalid Base64")).at(it.key());
        }
        representations.insert(it.key(), *decoded);
    }
    return representations;
}

Decoded<QUrl> decodeURL(const QJsonValue& value) {
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!value.isString() || value.toString().isEmpty() || !url.isValid()) {
        return decodeFailure(QStringLiteral("invalid URL"));
    }
    return url;
}

Decoded<QList<QUrl>> decodeURLs(const QJsonValue& value) {
    return json::decodeArray(value, decodeURL);
}

} // namespace

QJsonObject ClipboardEntry::toJson() const {
    QJsonObject object{{key::id, json::encodeUUID(id)},
                       {key::kind, rawValue(kind)},
                       {key::contentHash, contentHash.toString()},
                       {key::createdAt, json::encodeDate(createdAt)}};
    const auto insertText = [&](const QString& name, const std::optional<QString>& value) {
        if (value) {
            object.insert(name, *value);
        }
    };
    insertText(key::sourceApplicationName, sourceApplicationName);
    insertText(key::sourceBundleIdentifier, sourceBundleIdentifier);
    if (text) {
        object.insert(key::text, text->toString());
    }
    insertText(key::recognizedText, recognizedText);
    if (richTextRepresentations) {
        QJsonObject representations;
        for (auto it = richTextRepresentations->constBegin(); it != richTextRepresentations->constEnd();
             ++it) {
            representations.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
        }
        object.insert(key::richTextRepresentations, representations);
    }
    insertText(key::imageFilename, imageFilename);
    QJsonArray urls;
    for (const QUrl& url : fileURLs) {
        urls.append(url.toString(QUrl::FullyEncoded));
    }
    object.insert(key::fileURLs, urls);
    object.insert(key::storageBytes, storageBytes);
    object.insert(key::semanticStorageBytes, semanticStorageBytes);
    insertText(key::transformName, transformName);
    if (semanticMetadata) {
        object.insert(key::semanticMetadata, semanticMetadata->toJson());
    }
    if (sourceContext) {
        object.insert(key::sourceContext, sourceContext->toJson());
    }
    if (detectedBarcodes) {
        object.insert(key::detectedBarcodes, DetectedBarcode::listToJson(*detectedBarcodes));
    }
    insertText(key::name, name);
    if (tags) {
        object.insert(key::tags, json::toArray(*tags));
    }
    insertText(key::note, note);
    return object;
}

Decoded<ClipboardEntry> ClipboardEntry::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a clipboard record object"));
    }
    const QJsonObject object = value.toObject();
    ClipboardEntry entry;

    // The core fields: any failure drops the record.
    auto id = json::required(object, key::id, json::decodeUUID);
    if (!id) {
        return id.error();
    }
    entry.id = *id;
    auto kind = json::required(object, key::kind, decodeRawValue<ClipboardEntryKind>);
    if (!kind) {
        return kind.error();
    }
    entry.kind = *kind;
    auto contentHash = json::required(object, key::contentHash, json::decodeString);
    if (!contentHash) {
        return contentHash.error();
    }
    entry.contentHash = *std::move(contentHash);
    auto createdAt = json::required(object, key::createdAt, json::decodeDate);
    if (!createdAt) {
        return createdAt.error();
    }
    entry.createdAt = *createdAt;

    // Most records of a history name one of a few applications.
    for (auto [name, field] : {std::pair{&key::sourceApplicationName, &entry.sourceApplicationName},
                               std::pair{&key::sourceBundleIdentifier, &entry.sourceBundleIdentifier}}) {
        auto decoded = json::optional(object, *name, json::decodeString);
        if (!decoded) {
            return decoded.error();
        }
        *field = OptionalText(*decoded);
    }
    auto recognizedText = json::optional(object, key::recognizedText, json::decodeString);
    if (!recognizedText) {
        return recognizedText.error();
    }
    entry.recognizedText = *std::move(recognizedText);
    auto text = json::optional(object, key::text, json::decodeString);
    if (!text) {
        return text.error();
    }
    if (*text) {
        entry.text = RecordText(**text);
    }
    auto representations = json::optional(object, key::richTextRepresentations, decodeRepresentations);
    if (!representations) {
        return representations.error();
    }
    entry.richTextRepresentations = *std::move(representations);
    auto imageFilename = json::optional(object, key::imageFilename, json::decodeString);
    if (!imageFilename) {
        return imageFilename.error();
    }
    // The stores later read and delete the file by this name: keep only names the
    // program writes, so a hand-edited file cannot point outside the image folder.
    entry.imageFilename = ImageFileName::sanitized(*imageFilename);
    auto fileURLs = json::required(object, key::fileURLs, decodeURLs);
    if (!fileURLs) {
        return fileURLs.error();
    }
    entry.fileURLs = *std::move(fileURLs);

    const auto storageBytes = json::decodeInt64(object.value(key::storageBytes));
    entry.storageBytes = storageBytes ? *storageBytes : -1;
    // "semanticStorageBytes" is not read: it follows from the metadata kept below.
    entry.semanticStorageBytes = 0;

    auto transformName = json::optional(object, key::transformName, json::decodeString);
    if (!transformName) {
        return transformName.error();
    }
    entry.transformName = *std::move(transformName);

    // Derived and user fields: a failure costs only the field.
    if (auto metadata = json::lenient(object, key::semanticMetadata, ClipboardSemanticMetadata::fromJson)) {
        const auto byteCount = metadata->encodedByteCount();
        if (byteCount && metadata->structurallySafeForLoad(entry)) {
            entry.semanticMetadata = std::move(metadata);
            entry.semanticStorageBytes = *byteCount;
        }
    }
    entry.sourceContext = json::lenient(object, key::sourceContext, ClipboardSourceContext::fromJson);
    if (const auto barcodes = json::lenient(object, key::detectedBarcodes, DetectedBarcode::listFromJson)) {
        entry.detectedBarcodes = DetectedBarcode::normalized(*barcodes);
    }
    if (const auto name = json::lenient(object, key::name, json::decodeString)) {
        entry.name = ItemName::normalized(*name);
    }
    if (const auto tags = json::lenient(object, key::tags, json::decodeStringArray)) {
        entry.tags = ItemTags::normalized(*tags);
    }
    if (const auto note = json::lenient(object, key::note, json::decodeString)) {
        entry.note = ItemNote::normalized(*note);
    }
    return entry;
}

std::optional<qint64> ClipboardEntry::totalStorageBytes() const {
    if (storageBytes < 0 || semanticStorageBytes < 0) {
        return std::nullopt;
    }
    std::optional<qint64> total = storageBytes;
    storage::accumulate(total, semanticStorageBytes);
    storage::accumulate(total, sourceContext ? sourceContext->encodedByteCount() : std::optional<qint64>(0));
    storage::accumulate(
        total, detectedBarcodes ? CompactJSONWriter::byteCount(DetectedBarcode::listToJson(*detectedBarcodes))
                                : std::optional<qint64>(0));
    storage::accumulate(total, storage::userFieldsByteCount(name, tags, note));
    return total;
}

QString ClipboardEntry::displayTitle() const {
    switch (kind) {
    case ClipboardEntryKind::image:
        return QStringLiteral("Image");
    case ClipboardEntryKind::files:
        if (fileURLs.size() == 1) {
            return lastPathComponent(fileURLs.constFirst());
        }
        return QString::number(fileURLs.size()) + QStringLiteral(" files");
    case ClipboardEntryKind::text:
        break;
    }
    if (text) {
        // Only the beginning is looked at: the title of a copy of many megabytes costs no
        // more than that of a line. An ASCII text has no surrogates to keep together.
        qsizetype start = 0;
        while (start < text->size() && text::isWhitespaceOrNewline(text->at(start).unicode())) {
            ++start;
        }
        qsizetype length = std::min(displayTitleLength, text->size() - start);
        if (start + length < text->size() && text->at(start + length - 1).isHighSurrogate()) {
            --length;
        }
        QString oneLine = text->mid(start, length);
        oneLine.replace(u'\n', u' ');
        oneLine = text::trimmed(oneLine);
        if (!oneLine.isEmpty()) {
            return oneLine;
        }
    }
    return QStringLiteral("Empty text");
}

std::optional<QString> ClipboardEntry::textOrRecognizedText() const {
    if (text) {
        return text->toString();
    }
    return recognizedText;
}

QList<RecordText> ClipboardEntry::searchFields() const {
    QList<RecordText> fields;
    const std::optional<QString> sourceTitle = sourceContext ? sourceContext->title() : std::nullopt;
    const std::optional<QString> sourceURL = sourceContext ? sourceContext->url() : std::nullopt;
    const auto append = [&fields](const auto& field) {
        if (field) {
            fields.append(*field);
        }
    };
    append(name);
    append(note);
    append(text);
    append(recognizedText);
    append(sourceApplicationName);
    append(transformName);
    append(sourceTitle);
    append(sourceURL);
    if (tags) {
        for (const QString& tag : *tags) {
            fields.append(tag);
        }
    }
    for (const QUrl& url : fileURLs) {
        fields.append(lastPathComponent(url));
    }
    if (detectedBarcodes) {
        for (const DetectedBarcode& barcode : *detectedBarcodes) {
            fields.append(barcode.payload);
        }
    }
    return fields;
}

QString ClipboardEntry::lastPathComponent(const QUrl& url) {
    QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty()) {
        return path;
    }
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    if (path == u"/") {
        return path;
    }
    return path.mid(path.lastIndexOf(u'/') + 1);
}

size_t qHash(const ClipboardEntry& entry, size_t seed) {
    seed = qHashMulti(seed, entry.id, static_cast<int>(entry.kind), entry.contentHash, entry.createdAt,
                      entry.sourceApplicationName.value_or(QString()),
                      entry.sourceBundleIdentifier.value_or(QString()), entry.text.value_or(RecordText()),
                      entry.recognizedText.value_or(QString()));
    if (entry.richTextRepresentations) {
        for (auto it = entry.richTextRepresentations->constBegin();
             it != entry.richTextRepresentations->constEnd(); ++it) {
            seed = qHashMulti(seed, it.key(), it.value());
        }
    }
    seed = qHashMulti(seed, entry.imageFilename.value_or(QString()), entry.fileURLs, entry.storageBytes,
                      entry.semanticStorageBytes, entry.transformName.value_or(QString()));
    if (entry.semanticMetadata) {
        seed = qHashMulti(seed, *entry.semanticMetadata);
    }
    if (entry.sourceContext) {
        seed = qHashMulti(seed, *entry.sourceContext);
    }
    if (entry.detectedBarcodes) {
        seed = qHashMulti(seed, *entry.detectedBarcodes);
    }
    return qHashMulti(seed, entry.name.value_or(QString()), entry.tags.value_or(QStringList()),
                      entry.note.value_or(QString()));
}

} // namespace corvalo
