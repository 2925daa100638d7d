#pragma once

#include <QImage>
#include <QRect>

#include <cstdlib>

namespace corvalo {

// The edges of a grey capture as the recognition engine needs them: it finds no line
// whose glyphs touch the edge of its image (a capture drawn tight around a line), and it
// reads a window's frame line at the edge as a character once there is room around it.
// Light text on a dark window works alike: the background is the grey the capture mostly
// shows. Pure.
class PageEdges {
public:
    PageEdges() = delete;

    // Whether a grey is ink on the background: this far from it, as anti-aliased text
    // shows it.
    static bool standsOut(uchar value, uchar background) {
        return std::abs(int(value) - int(background)) > 64;
    }

    // The grey the capture mostly shows.
    static uchar background(const QImage& grey);
    // The share of the pixels near that grey (no farther than anti-aliasing or a gradient
    // of a window takes them): most of a capture of text, little of a photo or noise.
    static double backgroundShare(const QImage& grey, uchar background);
    // Straight lines of another grey along the edges (a window's frame, a separator; up
    // to three pixels deep) painted over in the background.
    static void clearFrameLines(QImage& grey, uchar background);
    // Whether a glyph reaches the outermost rows or columns: a pixel there that stands out
    // from the background, unless it lies on a line or band across the capture (a
    // window's title bar or toolbar, its frame along the capture's sides).
    static bool inkOnEdge(const QImage& grey, uchar background);
    // The capture as dark ink on white, its ground taken away. Its columns fall in runs of
    // one ground each (a dark button beside a line of text on white: two; see groundCount);
    // in each run the ground of each row is the grey around the text, the median of the
    // middle half of the run's columns over the rows around it (a button's, however its
    // gradient runs, not the page's around it), and each pixel is darker the farther it
    // lies from it, light text on a dark ground and dark text on a light one alike. Ink
    // that reaches the capture's edge is the page around that ground, and goes; so do
    // greys lighter than ink that reach it without crossing ink (a page of a grey near
    // the button's), and what reaches across from the next run's ground (a pill's
    // rounded end).
    static QImage inkOnPlainGround(const QImage& grey);
    // How many grounds the capture shows side by side, each over a run of its columns at
    // least as wide as the capture is high (a button beside a line of text: two).
    static int groundCount(const QImage& grey);
    // The capture's lightest greys as dark ink on white, all else white: white text with a
    // shadow or outline over a photo, whose ground is no one grey.
    static QImage lightestAsInk(const QImage& grey);
    // The box grown side by side while the row or column just outside it has ink on the
    // background within its span, by a sixteenth of its longest side at most: a matrix
    // code whose corners a reader found, out to the edges of its outer modules and never
    // over its quiet zone (text a few pixels beside it stays).
    static QRect inkAround(const QImage& grey, QRect box, uchar background);
    // Whether the box shows marks a reader sees: a pixel that steps sharply from its
    // neighbour, as a glyph's edge does, and the smooth rings of a gradient or the blobs of
    // a blurred photo do not.
    static bool showsMarks(const QImage& grey, const QRect& box);
    // The pixels of the region on a border of that many pixels in the background.
    static QImage withBorder(const QImage& grey, const QRect& region, int border, uchar background);
};

} // namespace corvalo
