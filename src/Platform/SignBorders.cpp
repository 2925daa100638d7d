#include "Platform/SignBorders.h"

#include "Platform/PageEdges.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace corvalo {

namespace {

// Glyphs one glyph's width apart stand within this share of the usual distance of it.
constexpr double evenSpacing = 0.25;

struct Shape {
    QRect box;
    int pixels = 0;
    bool cross = false;
    bool stroke = false;
    int centreRow() const { return box.top() + box.height() / 2; }
    int centreColumn() const { return box.left() + box.width() / 2; }
};

// The 8-connected shapes of ink on the background.
QList<Shape> shapesOf(const QImage& grey, uchar background) {
    const int width = grey.width();
    const int height = grey.height();
    QList<bool> ink(qsizetype(width) * height);
    for (int row = 0; row < height; ++row) {
        const uchar* line = grey.constScanLine(row);
        for (int column = 0; column < width; ++column) {
            ink[qsizetype(row) * width + column] = PageEdges::standsOut(line[column], background);
        }
    }
    QList<Shape> shapes;
    QList<QPoint> pending;
    for (int start = 0; start < ink.size(); ++start) {
        if (!ink.at(start)) {
            continue;
        }
        Shape shape;
        ink[start] = false;
        pending.append(QPoint(start % width, start / width));
        while (!pending.isEmpty()) {
            const QPoint point = pending.takeLast();
            shape.box |= QRect(point, QSize(1, 1));
            ++shape.pixels;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = point.x() + dx;
                    const int y = point.y() + dy;
                    if (x >= 0 && y >= 0 && x < width && y < height && ink.at(qsizetype(y) * width + x)) {
                        ink[qsizetype(y) * width + x] = false;
                        pending.append(QPoint(x, y));
                    }
                }
            }
        }
        shapes.append(shape);
    }
    return shapes;
}

// A dash: a short stroke across, two pixels high at most or four times as wide as high.
// A corner: as wide as high, of two thin strokes crossing (no more ink than both).
void classify(Shape& shape) {
    const int width = shape.box.width();
    const int height = shape.box.height();
    shape.stroke = width >= 2 && (height <= 2 ? width >= 2 * height : width >= 4 * height);
    shape.cross = width >= 4 && height >= 4 && std::abs(width - height) <= std::max(2, width / 3) &&
                  shape.pixels <= 2 * (width + height);
}

// The border the corner stands in, if the band of their rows holds nothing else
// and its glyphs stand evenly.
std::optional<SignBorders::Border> borderAt(const QList<Shape>& shapes, const Shape& corner) {
    QList<Shape> band;
    for (const Shape& shape : shapes) {
        if (shape.box.bottom() < corner.box.top() || shape.box.top() > corner.box.bottom()) {
            continue;
        }
        if (!(shape.cross || shape.stroke) || std::abs(shape.centreRow() - corner.centreRow()) > 1) {
            return std::nullopt;
        }
        band.append(shape);
    }
    std::sort(band.begin(), band.end(),
              [](const Shape& one, const Shape& other) { return one.box.left() < other.box.left(); });
    const auto crosses =
        std::count_if(band.cbegin(), band.cend(), [](const Shape& shape) { return shape.cross; });
    if (crosses < 2 || crosses == band.size()) {
        return std::nullopt;
    }
    QList<int> gaps;
    for (qsizetype index = 1; index < band.size(); ++index) {
        gaps.append(band.at(index).centreColumn() - band.at(index - 1).centreColumn());
    }
    QList<int> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int usual = sorted.at(sorted.size() / 2);
    if (std::any_of(gaps.cbegin(), gaps.cend(),
                    [usual](int gap) { return std::abs(gap - usual) > usual * evenSpacing; })) {
        return std::nullopt;
    }
    SignBorders::Border border;
    for (const Shape& shape : band) {
        border.box |= shape.box;
        border.text += shape.cross ? QLatin1Char('+') : QLatin1Char('-');
    }
    return border;
}

} // namespace

QList<SignBorders::Border> SignBorders::find(const QImage& grey, uchar background) {
    QList<Shape> shapes = shapesOf(grey, background);
    for (Shape& shape : shapes) {
        classify(shape);
    }
    QList<Border> borders;
    for (const Shape& shape : shapes) {
        if (!shape.cross || std::any_of(borders.cbegin(), borders.cend(), [&shape](const Border& border) {
                return border.box.intersects(shape.box);
            })) {
            continue;
        }
        if (auto border = borderAt(shapes, shape)) {
            borders.append(*border);
        }
    }
    std::sort(borders.begin(), borders.end(),
              [](const Border& one, const Border& other) { return one.box.top() < other.box.top(); });
    return borders;
}

void SignBorders::paintOver(QImage& grey, const QList<Border>& borders, uchar background) {
    QPainter painter(&grey);
    for (const Border& border : borders) {
        // One pixel more takes in the glyphs' anti-aliased edges.
        painter.fillRect(border.box.adjusted(-1, -1, 1, 1), QColor(background, background, background));
    }
}

} // namespace corvalo
