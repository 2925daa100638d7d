#pragma once

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 1
#endif
#include <ZXing/ReadBarcode.h>

#include <QImage>

namespace corvalo {

// The codes the barcode library reads in the view, or none where it throws: its detectors
// do on some images (an index past the end on tiny gradients), and such an image holds no
// code that can be read.
inline ZXing::Results readCodes(const ZXing::ImageView& view, const ZXing::DecodeHints& hints) {
    try {
        return ZXing::ReadBarcodes(view, hints);
    } catch (...) {
        return {};
    }
}

// The codes the barcode library reads in a grey image (Format_Grayscale8).
inline ZXing::Results readCodes(const QImage& grey, const ZXing::DecodeHints& hints) {
    return readCodes(ZXing::ImageView(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                      int(grey.bytesPerLine())),
                     hints);
}

} // namespace corvalo
