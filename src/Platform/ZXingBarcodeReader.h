#pragma once

#include "Platform/BarcodeReading.h"

namespace corvalo {

// Barcodes over ZXing-cpp, in the nine symbologies the program looks for (QR, Aztec, Data
// Matrix, PDF417, Code 128, EAN-13, EAN-8, UPC-E, Code 39). The symbology names are the
// ones the history records keep.
class ZXingBarcodeReader final : public BarcodeReading {
public:
    QList<BarcodeSighting> read(const QImage& image) override;
};

} // namespace corvalo
