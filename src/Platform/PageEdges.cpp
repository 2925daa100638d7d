#include "Platform/PageEdges.h"

#include <QList>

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

QImage PageEdges::inkOnPlainGround(const QImage& grey) {
    if (grey.isNull()) {
        return grey;
    }
    const auto medianOfRow = [&grey](int row) {
        const uchar* line = grey.constScanLine(row);
        QList<uchar> values(line, line + grey.width());
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return int(values.at(values.size() / 2));
    };
    const int top = medianOfRow(0);
    const int bottom = medianOfRow(grey.height() - 1);
    QImage plain(grey.size(), QImage::Format_Grayscale8);
    for (int row = 0; row < grey.height(); ++row) {
        const int ground = top + (bottom - top) * row / std::max(1, grey.height() - 1);
        const uchar* from = grey.constScanLine(row);
        uchar* to = plain.scanLine(row);
        for (int column = 0; column < grey.width(); ++column) {
            to[column] = uchar(std::clamp(255 - 2 * std::abs(int(from[column]) - ground), 0, 255));
        }
    }
    return plain;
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

} // namespace corvalo
