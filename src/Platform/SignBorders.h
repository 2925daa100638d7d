#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace corvalo {

// The borders of a text table drawn with signs (+----+----+) in a grey capture. The
// engine cannot read such a line at the sizes screens show it (it finds no line, or
// reads "tote" and "Here"), and the rows of cells below it read worse beside it; its
// glyphs are plain shapes though: a cross for each corner and a short stroke for each
// dash, one glyph apart in a fixed-width font. Pure.
class SignBorders {
public:
    SignBorders() = delete;

    struct Border {
        QRect box;
        QString text;
    };

    // Each band of rows whose ink is only crosses and short strokes on one centre line,
    // two crosses and a stroke at least, standing one glyph's width apart each: a border.
    // Strokes that touch (a font whose dashes join) or a letter in the band make it none.
    static QList<Border> find(const QImage& grey, uchar background);
    // The borders' boxes painted in the background.
    static void paintOver(QImage& grey, const QList<Border>& borders, uchar background);
};

} // namespace corvalo
