#pragma once

#include "Models/Decoded.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvalo {

// One barcode found in an image: what it says and the symbology the detector named.
// A record's list of barcodes is optional: absent means never scanned (or unreadable),
// empty means scanned and nothing found.
struct DetectedBarcode {
    static constexpr qsizetype maximumCount = 10;
    static constexpr qsizetype maximumPayloadUTF8Bytes = 2048;

    QString payload;
    QString symbology;

    friend bool operator==(const DetectedBarcode&, const DetectedBarcode&) = default;

    // {"payload": ..., "symbology": ...}; both keys are required on decode, and
    // decoding applies no normalisation.
    QJsonObject toJson() const;
    static Decoded<DetectedBarcode> fromJson(const QJsonValue& value);

    // A JSON array of barcode objects; fails when any element fails.
    static QJsonArray listToJson(const QList<DetectedBarcode>& barcodes);
    static Decoded<QList<DetectedBarcode>> listFromJson(const QJsonValue& value);

    using ListEncoder = std::function<std::optional<QByteArray>(const QList<DetectedBarcode>&)>;

    // The one gate every barcode list passes before it is stored and after it is read:
    // payloads trimmed, 1 to 2048 UTF-8 bytes, no payload twice (canonically equivalent
    // texts count as the same), at most ten kept in input order. Absent only when the
    // kept list cannot be encoded; an empty list stays empty.
    static std::optional<QList<DetectedBarcode>> normalized(const QList<DetectedBarcode>& barcodes,
                                                            const ListEncoder& encode = defaultListEncoder());
    // Compact JSON, the form whose length counts toward an item's storage size.
    static ListEncoder defaultListEncoder();
};

inline size_t qHash(const DetectedBarcode& barcode, size_t seed = 0) {
    return qHashMulti(seed, barcode.payload, barcode.symbology);
}

} // namespace corvalo
