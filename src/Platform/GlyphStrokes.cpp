#include "Platform/GlyphStrokes.h"

#include "Platform/PageEdges.h"

namespace corvalo {

namespace {

// Measured on the first reading's weak words: those over Japanese text rendered from 9 to
// 32 pt, and in terminals, stack three strokes in 35 % of their columns or more; those
// over Latin words and numbers of application windows and tables in 28 % or fewer, save
// some over digits (2024) and icons.
constexpr double stackedShare = 0.30;

} // namespace

double GlyphStrokes::stackedColumnShare(const QImage& grey, uchar background, const QRect& box) {
    const QRect inside = box & grey.rect();
    int inkColumns = 0;
    int stackedColumns = 0;
    for (int column = inside.left(); column <= inside.right(); ++column) {
        int strokes = 0;
        bool inStroke = false;
        for (int row = inside.top(); row <= inside.bottom(); ++row) {
            const bool ink = PageEdges::standsOut(grey.constScanLine(row)[column], background);
            strokes += ink && !inStroke ? 1 : 0;
            inStroke = ink;
        }
        inkColumns += strokes > 0 ? 1 : 0;
        stackedColumns += strokes >= 3 ? 1 : 0;
    }
    return inkColumns == 0 ? 0.0 : double(stackedColumns) / inkColumns;
}

bool GlyphStrokes::mayBeStacked(const QImage& grey, uchar background, const QRect& box) {
    return stackedColumnShare(grey, background, box) >= stackedShare;
}

} // namespace corvalo
