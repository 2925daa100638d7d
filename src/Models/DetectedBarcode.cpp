#include "Models/DetectedBarcode.h"

#include "Models/CompactJSONWriter.h"
#include "Models/JSONArrayDecoding.h"
#include "Models/JSONCoding.h"
#include "Models/TextRules.h"

#include <QSet>

namespace corvalo {

namespace {
const QString payloadKey = QStringLiteral("payload");
const QString symbologyKey = QStringLiteral("symbology");
} // namespace

QJsonObject DetectedBarcode::toJson() const {
    return QJsonObject{{payloadKey, payload}, {symbologyKey, symbology}};
}

Decoded<DetectedBarcode> DetectedBarcode::fromJson(const QJsonValue& value) {
    if (!value.isObject()) {
        return decodeFailure(QStringLiteral("expected a barcode object"));
    }
    const QJsonObject object = value.toObject();
    auto payload = json::required(object, payloadKey, json::decodeString);
    if (!payload) {
        return payload.error();
    }
    auto symbology = json::required(object, symbologyKey, json::decodeString);
    if (!symbology) {
        return symbology.error();
    }
    return DetectedBarcode{std::move(payload).value(), std::move(symbology).value()};
}

QJsonArray DetectedBarcode::listToJson(const QList<DetectedBarcode>& barcodes) {
    QJsonArray array;
    for (const DetectedBarcode& barcode : barcodes) {
        array.append(barcode.toJson());
    }
    return array;
}

Decoded<QList<DetectedBarcode>> DetectedBarcode::listFromJson(const QJsonValue& value) {
    return json::decodeArray(value, fromJson);
}

DetectedBarcode::ListEncoder DetectedBarcode::defaultListEncoder() {
    return [](const QList<DetectedBarcode>& barcodes) -> std::optional<QByteArray> {
        return CompactJSONWriter::write(listToJson(barcodes));
    };
}

std::optional<QList<DetectedBarcode>> DetectedBarcode::normalized(const QList<DetectedBarcode>& barcodes,
                                                                  const ListEncoder& encode) {
    QList<DetectedBarcode> kept;
    QSet<QString> seenPayloads;
    for (const DetectedBarcode& barcode : barcodes) {
        if (kept.size() >= maximumCount) {
            break;
        }
        const QString payload = text::trimmed(barcode.payload);
        if (payload.isEmpty() || payload.toUtf8().size() > maximumPayloadUTF8Bytes ||
            seenPayloads.contains(payload.normalized(QString::NormalizationForm_C))) {
            continue;
        }
        seenPayloads.insert(payload.normalized(QString::NormalizationForm_C));
        kept.append(DetectedBarcode{payload, barcode.symbology});
    }
    if (!encode(kept)) {
        return std::nullopt;
    }
    return kept;
}

} // namespace corvalo
