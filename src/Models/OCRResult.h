#pragma once

#include "Models/DetectedBarcode.h"
#include "Models/RecognizedTable.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// What recognition found in one image. Text recognition fills the text and the table;
// the barcode list stays absent until barcode detection has run over the same image
// and succeeded (an empty list when it found none). The stores take all of it.
struct OCRResult {
    QString text;                                   // empty when nothing was read
    std::optional<RecognizedTable> table;           // the first table found
    std::optional<QList<DetectedBarcode>> barcodes; // absent when detection did not run or failed

    friend bool operator==(const OCRResult&, const OCRResult&) = default;
};

} // namespace corvalo
