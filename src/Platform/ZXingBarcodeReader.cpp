#include "Platform/ZXingBarcodeReader.h"

#include "Platform/DataMatrixBlocks.h"
#include "Platform/ZXingReads.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace corvalo {

namespace {

// The symbologies looked for, with the names the history records keep for them.
const std::array<std::pair<ZXing::BarcodeFormat, const char*>, 9> symbologies{{
    {ZXing::BarcodeFormat::QRCode, "VNBarcodeSymbologyQR"},
    {ZXing::BarcodeFormat::Aztec, "VNBarcodeSymbologyAztec"},
    {ZXing::BarcodeFormat::DataMatrix, "VNBarcodeSymbologyDataMatrix"},
    {ZXing::BarcodeFormat::PDF417, "VNBarcodeSymbologyPDF417"},
    {ZXing::BarcodeFormat::Code128, "VNBarcodeSymbologyCode128"},
    {ZXing::BarcodeFormat::EAN13, "VNBarcodeSymbologyEAN13"},
    {ZXing::BarcodeFormat::EAN8, "VNBarcodeSymbologyEAN8"},
    {ZXing::BarcodeFormat::UPCE, "VNBarcodeSymbologyUPCE"},
    {ZXing::BarcodeFormat::Code39, "VNBarcodeSymbologyCode39"},
}};

QRect boxOf(const ZXing::Position& position) {
    int left = position[0].x, right = position[0].x, top = position[0].y, bottom = position[0].y;
    for (int corner = 1; corner < 4; ++corner) {
        left = std::min(left, position[corner].x);
        right = std::max(right, position[corner].x);
        top = std::min(top, position[corner].y);
        bottom = std::max(bottom, position[corner].y);
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A code the library read, with the stored name of its symbology; nothing for a code not
// read whole or of a symbology the program does not look for.
std::optional<BarcodeSighting> sightingOf(const ZXing::Result& result) {
    if (!result.isValid()) {
        return std::nullopt;
    }
    const auto symbology = std::find_if(symbologies.cbegin(), symbologies.cend(),
                                        [&](const auto& entry) { return entry.first == result.format(); });
    if (symbology == symbologies.cend()) {
        return std::nullopt;
    }
    BarcodeSighting sighting;
    const std::string text = result.text();
    if (!text.empty() || result.bytes().empty()) {
        sighting.payload = QString::fromStdString(text);
    }
    sighting.symbology = QString::fromLatin1(symbology->second);
    sighting.box = boxOf(result.position());
    return sighting;
}

} // namespace

QList<BarcodeSighting> ZXingBarcodeReader::read(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    ZXing::BarcodeFormats formats;
    for (const auto& [format, name] : symbologies) {
        formats |= format;
    }
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::ImageView view(pixels.constBits(), pixels.width(), pixels.height(), ZXing::ImageFormat::BGRX,
                                int(pixels.bytesPerLine()));
    const ZXing::Results results = readCodes(view, hints);
    QList<BarcodeSighting> sightings;
    for (const ZXing::Result& result : results) {
        if (const auto sighting = sightingOf(result)) {
            sightings.append(*sighting);
        }
    }
    // Data Matrix codes away from the image's middle lines, which the library misses.
    const auto foundAlready = [&sightings](const QRect& block) {
        return std::any_of(sightings.cbegin(), sightings.cend(), [&block](const BarcodeSighting& sighting) {
            return sighting.box.intersects(block);
        });
    };
    for (const DataMatrixBlock& found : dataMatrixCodesInBlocks(pixels)) {
        const auto sighting = sightingOf(found.code);
        if (sighting && !foundAlready(sighting->box)) {
            sightings.append(*sighting);
        }
    }
    return sightings;
}

} // namespace corvalo
