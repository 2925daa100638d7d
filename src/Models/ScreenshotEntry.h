#pragma once

#include "Models/Decoded.h"
#include "Models/DetectedBarcode.h"
#include "Models/RecognizedTable.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corvalo {

// One screenshot of the screenshot history: its PNG in the "Screenshots" folder, the
// image's size, what recognition found in it and what the user added. A plain value;
// the screenshot store creates and replaces it, and never changes `id`.
struct ScreenshotEntry {
    QUuid id;
    QDateTime createdAt;
    // A bare file name inside the screenshot folder, of the form the program writes
    // (see ImageFileName); a record naming anything else is refused when read.
    QString imageFilename;
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;
    qint64 storageBytes = 0; // byte length of the PNG; -1 when the file did not say
    // Pixels per point of the screen it was taken on: the image looks its pixel size
    // divided by this. Stored only when it is not 1; records without it are of scale 1.
    double pixelsPerPoint = 1.0;
    // Absent until recognition has run, then what it gave (possibly empty).
    std::optional<QString> recognizedText;
    // The first table recognition found; absent when none was found or it has not run.
    std::optional<RecognizedTable> table;
    // Absent: never scanned for barcodes. Present, possibly empty: the normalised list.
    std::optional<QList<DetectedBarcode>> detectedBarcodes;
    std::optional<QString> name;
    std::optional<QStringList> tags;
    std::optional<QString> note;

    friend bool operator==(const ScreenshotEntry&, const ScreenshotEntry&) = default;

    // The file name a new screenshot gets: its identifier in upper case, then ".png".
    static QString imageFilenameFor(const QUuid& id);

    // Optional fields are written only when present, as they are in memory. Reading is
    // strict about identity, file name, pixel sizes and recognition results (any fault
    // refuses the record) and tolerant of the storage size (-1 when unreadable), barcodes,
    // name, tags and note, which fall back to absent and pass their normalisers again.
    QJsonObject toJson() const;
    static Decoded<ScreenshotEntry> fromJson(const QJsonValue& value);

    // The record's size for the history storage budget: the PNG, the barcode list's
    // compact JSON, and the name, tags and note in UTF-8. Recognised text and table are
    // not counted. Absent when the size is unknown (below zero), the barcodes have no JSON
    // form or the sum overflows.
    std::optional<qint64> totalStorageBytes() const;

    // The texts the library search looks at: name, note, tags, recognised text, then
    // the barcode payloads. The table's cells are not searched.
    QStringList searchFields() const;
};

size_t qHash(const ScreenshotEntry& entry, size_t seed = 0);

} // namespace corvalo
