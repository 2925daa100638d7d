#include "Platform/PageEdges.h"

#include <QList>
#include <QMargins>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cstring>

namespace corvalo {

namespace {

// A frame line differs from the background along this share of its length at least.
constexpr double frameShare = 0.9;
constexpr int deepestFrameLine = 3;

// The greys of one row or column: from (x, y) on, `length` pixels in the direction.
QList<uchar> greysAlong(const QImage& grey, int x, int y, int dx, int dy, int length) {
    QList<uchar> values;
    values.reserve(length);
    for (int step = 0; step < length; ++step) {
        values.append(grey.constScanLine(y + step * dy)[x + step * dx]);
    }
    return values;
}

} // namespace

uchar PageEdges::background(const QImage& grey) {
    if (grey.isNull()) {
        return 0xff;
    }
    std::array<qint64, 256> counts{};
    for (int row = 0; row < grey.height(); ++row) {
        const uchar* line = grey.constScanLine(row);
        for (int column = 0; column < grey.width(); ++column) {
            ++counts[line[column]];
        }
    }
    return uchar(std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin());
}

double PageEdges::backgroundShare(const QImage& grey, uchar background) {
    if (grey.isNull()) {
        return 0;
    }
    qint64 near = 0;
    for (int row = 0; row < grey.height(); ++row) {
        const uchar* line = grey.constScanLine(row);
        near += std::count_if(line, line + grey.width(), [background](uchar value) {
            return std::abs(int(value) - int(background)) <= 16;
        });
    }
    return double(near) / (qint64(grey.width()) * grey.height());
}

void PageEdges::clearFrameLines(QImage& grey, uchar background) {
    const int width = grey.width();
    const int height = grey.height();
    // Each edge inwards: its start, the step along it and the step inwards.
    struct Edge {
        int x, y, dx, dy, inX, inY, length;
    };
    const Edge edges[] = {{0, 0, 1, 0, 0, 1, width},
                          {0, height - 1, 1, 0, 0, -1, width},
                          {0, 0, 0, 1, 1, 0, height},
                          {width - 1, 0, 0, 1, -1, 0, height}};
    for (const Edge& edge : edges) {
        const int depth = std::min(deepestFrameLine, edge.inX != 0 ? width / 2 : height / 2);
        for (int inward = 0; inward < depth; ++inward) {
            const int x = edge.x + inward * edge.inX;
            const int y = edge.y + inward * edge.inY;
            const QList<uchar> line = greysAlong(grey, x, y, edge.dx, edge.dy, edge.length);
            const auto differing = std::count_if(line.cbegin(), line.cend(), [background](uchar value) {
                return PageEdges::standsOut(value, background);
            });
            if (differing < frameShare * double(edge.length)) {
                break;
            }
            for (int step = 0; step < edge.length; ++step) {
                grey.scanLine(y + step * edge.dy)[x + step * edge.dx] = background;
            }
        }
    }
}

bool PageEdges::inkOnEdge(const QImage& grey, uchar background) {
    if (grey.isNull()) {
        return false;
    }
    const int width = grey.width();
    const int height = grey.height();
    // A line or band across the capture (a window's frame, its title bar or toolbar) is no
    // glyph: ink over nearly all of a stretch at least half the capture long. The capture
    // may reach past the window, so the stretch need not be all of it.
    struct Stretch {
        int first = -1;
        int last = -1;
        int ink = 0;
        void add(int at) {
            first = first < 0 ? at : first;
            last = at;
            ++ink;
        }
        bool isBand(int length) const {
            const int span = last - first + 1;
            return ink > 0 && span * 2 >= length && ink >= frameShare * span;
        }
    };
    QList<Stretch> rows(height);
    QList<Stretch> columns(width);
    for (int y = 0; y < height; ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (standsOut(line[x], background)) {
                rows[y].add(x);
                columns[x].add(y);
            }
        }
    }
    // Upright, only a window's frame along the capture's sides counts: in a capture cut
    // tight around a line, a glyph's stroke may run its whole height.
    const auto frameColumn = [&](int x) {
        return (x < deepestFrameLine || x >= width - deepestFrameLine) && columns.at(x).isBand(height);
    };
    const auto glyphAt = [&](int x, int y) {
        return standsOut(grey.constScanLine(y)[x], background) && !rows.at(y).isBand(width) &&
               !frameColumn(x);
    };
    for (int x = 0; x < width; ++x) {
        if (glyphAt(x, 0) || glyphAt(x, height - 1)) {
            return true;
        }
    }
    for (int y = 0; y < height; ++y) {
        if (glyphAt(0, y) || glyphAt(width - 1, y)) {
            return true;
        }
    }
    return false;
}

namespace {

// On a plain ground: greys darker than this are ink; lighter ones up to the second are a
// ground other than the text's (the page around a button: a page of a grey near the
// button's shows about 140; lighter, a gradient under a glyph's edge, is no page).
constexpr int plainInk = 128;
constexpr int plainOtherGround = 192;
constexpr int lightInkSpread = 40;

// The pixels within `area` whose greys pass `clears`, from the seeds on through their
// neighbours, made white.
template <typename Clears>
void whitenFrom(QImage& plain, const QRect& area, const QList<QPoint>& seeds, Clears clears) {
    QList<QPoint> open;
    const auto clear = [&](int x, int y) {
        if (area.contains(x, y) && clears(plain.constScanLine(y)[x])) {
            plain.scanLine(y)[x] = 0xff;
            open.append(QPoint(x, y));
        }
    };
    for (const QPoint& seed : seeds) {
        clear(seed.x(), seed.y());
    }
    while (!open.isEmpty()) {
        const QPoint at = open.takeLast();
        clear(at.x() - 1, at.y());
        clear(at.x() + 1, at.y());
        clear(at.x(), at.y() - 1);
        clear(at.x(), at.y() + 1);
    }
}

// Pixels of greys in [from, to) that reach the image's edge through such greys, made white.
void clearFromEdges(QImage& plain, int from, int to) {
    QList<QPoint> edges;
    for (int x = 0; x < plain.width(); ++x) {
        edges.append({QPoint(x, 0), QPoint(x, plain.height() - 1)});
    }
    for (int y = 0; y < plain.height(); ++y) {
        edges.append({QPoint(0, y), QPoint(plain.width() - 1, y)});
    }
    whitenFrom(plain, plain.rect(), edges, [from, to](uchar value) { return value >= from && value < to; });
}

// The median grey of each of `entries` rows or columns together with those around it, as
// far as `reach` on each side; visitGreys(entry, visit) calls visit(grey) for each grey of
// one. One histogram slides along: the entry that comes into the window is added, the one
// that leaves taken off, so a wide capture costs no histogram per column.
template <typename VisitGreys> QList<int> mediansAround(int entries, int reach, VisitGreys visitGreys) {
    std::array<int, 256> around{};
    int total = 0;
    const auto add = [&](int entry, int sign) {
        if (entry >= 0 && entry < entries) {
            visitGreys(entry, [&](uchar grey) {
                around[grey] += sign;
                total += sign;
            });
        }
    };
    for (int entry = 0; entry < reach; ++entry) {
        add(entry, 1);
    }
    QList<int> medians(entries);
    for (int entry = 0; entry < entries; ++entry) {
        add(entry + reach, 1);
        add(entry - reach - 1, -1);
        int median = 0;
        for (int seen = around[0]; seen * 2 < total; seen += around[++median]) {
        }
        medians[entry] = median;
    }
    return medians;
}

// The median grey of each column, and of the columns around it as far as `reach`.
QList<int> columnGrounds(const QImage& grey, int reach) {
    return mediansAround(grey.width(), reach, [&grey](int column, auto visit) {
        for (int row = 0; row < grey.height(); ++row) {
            visit(grey.constScanLine(row)[column]);
        }
    });
}

// The capture's columns in runs of one ground each, as [first, end) pairs. The ground of a
// column is the median of the columns around it, as far as a quarter of the capture's
// height (a column through a glyph's stem may show more ink than ground); a run ends where
// that stands out from the run's ground for at least the capture's height (a dark button
// beside a line of text on white), at the first column whose own median does.
QList<std::pair<int, int>> groundRuns(const QImage& grey) {
    const int reach = std::max(1, grey.height() / 4);
    const QList<int> grounds = columnGrounds(grey, reach);
    const QList<int> ownGrounds = columnGrounds(grey, 0);
    QList<std::pair<int, int>> runs;
    int first = 0;
    int ground = grounds.value(0);
    for (int x = 0; x < grounds.size();) {
        int end = x;
        while (end < grounds.size() && PageEdges::standsOut(uchar(grounds.at(end)), uchar(ground))) {
            ++end;
        }
        if (end == x) {
            ++x;
            continue;
        }
        if (end - x >= grey.height()) {
            int start = x;
            while (start > std::max(first + 1, x - reach) &&
                   PageEdges::standsOut(uchar(ownGrounds.at(start - 1)), uchar(ground))) {
                --start;
            }
            runs.append({first, start});
            first = start;
            QList<int> other(grounds.begin() + x, grounds.begin() + end);
            std::nth_element(other.begin(), other.begin() + other.size() / 2, other.end());
            ground = other.at(other.size() / 2);
        }
        x = end;
    }
    runs.append({first, int(grounds.size())});
    return runs;
}

// The grey of each row's ground over the columns [first, end): the median of the middle
// half of those columns over the rows around it, as far as half the capture's height (a
// row through the text may show more ink than ground).
QList<int> rowGrounds(const QImage& grey, int first, int end) {
    const int from = first + (end - first) / 4;
    const int to = std::max(from + 1, end - (end - first) / 4);
    return mediansAround(grey.height(), std::max(1, grey.height() / 4), [&](int row, auto visit) {
        const uchar* line = grey.constScanLine(row);
        std::for_each(line + from, line + to, visit);
    });
}

// The marks of the columns [first, end) that reach the column `across` beside them where
// that shows its own run's ground (a button's rounded end left in the page's run, with its
// anti-aliased rim), made white: they are the other run's ground, not ink on this one's.
void clearGroundAcross(QImage& plain, const QImage& grey, int first, int end, int across,
                       const QList<int>& otherGrounds) {
    // Any grey but the ground's own.
    constexpr int nearlyWhite = 240;
    const int beside = across < first ? first : end - 1;
    QList<QPoint> seeds;
    for (int y = 0; y < plain.height(); ++y) {
        if (!PageEdges::standsOut(grey.constScanLine(y)[across], uchar(otherGrounds.at(y)))) {
            seeds.append(QPoint(beside, y));
        }
    }
    whitenFrom(plain, QRect(first, 0, end - first, plain.height()), seeds,
               [](uchar value) { return value < nearlyWhite; });
}

} // namespace

QImage PageEdges::inkOnPlainGround(const QImage& grey) {
    if (grey.isNull()) {
        return grey;
    }
    QImage plain(grey.size(), QImage::Format_Grayscale8);
    const QList<std::pair<int, int>> runs = groundRuns(grey);
    QList<QList<int>> grounds;
    for (const auto& [first, end] : runs) {
        grounds.append(rowGrounds(grey, first, end));
        for (int row = 0; row < grey.height(); ++row) {
            const uchar* line = grey.constScanLine(row);
            uchar* plainLine = plain.scanLine(row);
            for (int column = first; column < end; ++column) {
                plainLine[column] =
                    uchar(std::clamp(255 - 2 * std::abs(int(line[column]) - grounds.last().at(row)), 0, 255));
            }
        }
    }
    // What reaches the edge from there is the page around the ground (a dark page around a
    // button), not ink on it: first what is as dark as ink, then the greys lighter than ink
    // (a page of a grey near the button's) that reach the edge without crossing ink.
    clearFromEdges(plain, 0, plainInk);
    clearFromEdges(plain, plainInk, plainOtherGround);
    // Where two runs meet, each ground may reach a little into the other's run (a pill's
    // rounded end): it is ground there too.
    for (qsizetype run = 1; run < runs.size(); ++run) {
        const int boundary = runs.at(run).first;
        clearGroundAcross(plain, grey, runs.at(run - 1).first, boundary, boundary, grounds.at(run));
        clearGroundAcross(plain, grey, boundary, runs.at(run).second, boundary - 1, grounds.at(run - 1));
    }
    return plain;
}

int PageEdges::groundCount(const QImage& grey) {
    return grey.isNull() ? 0 : int(groundRuns(grey).size());
}

QImage PageEdges::lightestAsInk(const QImage& grey) {
    int lightest = 0;
    for (int row = 0; row < grey.height(); ++row) {
        const uchar* line = grey.constScanLine(row);
        lightest = std::max<int>(lightest, *std::max_element(line, line + grey.width()));
    }
    QImage ink(grey.size(), QImage::Format_Grayscale8);
    for (int row = 0; row < grey.height(); ++row) {
        const uchar* line = grey.constScanLine(row);
        uchar* inkLine = ink.scanLine(row);
        for (int column = 0; column < grey.width(); ++column) {
            inkLine[column] = lightest - line[column] <= lightInkSpread ? 0 : 0xff;
        }
    }
    return ink;
}

QRect PageEdges::inkAround(const QImage& grey, QRect box, uchar background) {
    const auto inkIn = [&](const QRect& strip) {
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            const uchar* line = grey.constScanLine(y);
            if (std::any_of(line + strip.left(), line + strip.right() + 1,
                            [background](uchar value) { return standsOut(value, background); })) {
                return true;
            }
        }
        return false;
    };
    // A reader's corners lie on the centres of the outer modules at worst: half a module
    // out, a module being a sixteenth of the symbol at most.
    const int reach = std::max(box.width(), box.height()) / 16 + 2;
    const QRect bound = box.adjusted(-reach, -reach, reach, reach) & grey.rect();
    for (bool grew = !box.isEmpty(); grew;) {
        grew = false;
        // A row above, below, a column left, right (left, top, right, bottom).
        for (const QMargins& step :
             {QMargins(0, 1, 0, 0), QMargins(0, 0, 0, 1), QMargins(1, 0, 0, 0), QMargins(0, 0, 1, 0)}) {
            const QRect grown = box.marginsAdded(step) & bound;
            if (grown != box && inkIn(QRegion(grown).subtracted(box).boundingRect())) {
                box = grown;
                grew = true;
            }
        }
    }
    return box;
}

QImage PageEdges::withBorder(const QImage& grey, const QRect& region, int border, uchar background) {
    QImage pixels(region.size() + QSize(border * 2, border * 2), QImage::Format_Grayscale8);
    pixels.fill(background);
    for (int row = 0; row < region.height(); ++row) {
        std::memcpy(pixels.scanLine(row + border) + border, grey.constScanLine(region.y() + row) + region.x(),
                    size_t(region.width()));
    }
    return pixels;
}

bool PageEdges::showsMarks(const QImage& grey, const QRect& box) {
    // A glyph's edge steps from pixel to pixel by 24 to 48 greys in the faintest text
    // measured (39 greys from its ground); the smooth rings of a gradient and the blobs of
    // a blurred photo that the engine reads letters in, by 16 at most.
    constexpr int markStep = 24;
    const QRect inside = box & grey.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        const uchar* below = y + 1 < grey.height() ? grey.constScanLine(y + 1) : line;
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int right = x + 1 < grey.width() ? line[x + 1] : line[x];
            if (std::abs(line[x] - right) >= markStep || std::abs(line[x] - below[x]) >= markStep) {
                return true;
            }
        }
    }
    return false;
}

} // namespace corvalo
