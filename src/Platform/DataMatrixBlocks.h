#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/Result.h>

#include <QImage>
#include <QList>
#include <QRect>

namespace corvalo {

// A Data Matrix code read from a block of dense ink on its own: the block, in the page's
// pixels, and the code, its position moved into the page's pixels too.
struct DataMatrixBlock {
    QRect block;
    ZXing::Result code;
};

// The Data Matrix codes of a page that the barcode library does not find in the page as a
// whole. The library as Debian builds it (ZXing-cpp 1.4, without C++20) finds a Data
// Matrix code only where the page's middle row or middle column crosses it: a code in a
// corner of a capture, beside its caption, is missed. Each block of ink at least a code's
// smallest size, which fills its box as a code's modules do, is read alone on a quiet
// zone instead. `page`: dark ink on a light ground, grey or 32-bit colour.
QList<DataMatrixBlock> dataMatrixCodesInBlocks(const QImage& page);

} // namespace corvalo
