#pragma once

#include <QImage>
#include <QRect>

namespace corvalo {

// How the strokes of a word's glyphs are stacked, on a grey page: a glyph of Han, kana
// or Hangul stacks several strokes over most of its width, a Latin letter or digit over
// few of its columns (e, a, s), and an icon is mostly an outline or a blob. Pure.
class GlyphStrokes {
public:
    GlyphStrokes() = delete;

    // The share of the box's columns with ink that cross three strokes or more.
    static double stackedColumnShare(const QImage& grey, uchar background, const QRect& box);
    // Whether the box's glyphs may be of a script that stacks its strokes (Han, kana,
    // Hangul); the first reading's boxes of Latin words and icons on screens fall below.
    static bool mayBeStacked(const QImage& grey, uchar background, const QRect& box);
};

} // namespace corvalo
