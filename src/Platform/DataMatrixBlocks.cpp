#include "Platform/DataMatrixBlocks.h"

#include "Platform/ZXingReads.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace corvalo {

namespace {

// The candidates: blocks of ink at least `smallestCode` pixels each way, seen in cells of
// `codeCell` pixels, with two solid edges that meet at a corner, as the L of a code's
// finder pattern is (its other two edges alternate). Only those the reader decodes count,
// so the bounds decide how often it is asked, not what is read.
constexpr int codeCell = 4;
constexpr int smallestCode = 24;

// A grid of cells of `codeCell` pixels, each marked where it holds ink.
class InkCells {
public:
    // `image`: grey, or 32-bit colour, read as a reader weighs its greys.
    explicit InkCells(const QImage& image)
        : m_columns((image.width() + codeCell - 1) / codeCell),
          m_rows((image.height() + codeCell - 1) / codeCell), m_ink(std::size_t(m_columns) * m_rows, 0) {
        if (image.format() == QImage::Format_Grayscale8) {
            mark<uchar>(image, [](uchar grey) { return grey; });
        } else {
            mark<QRgb>(image.convertToFormat(QImage::Format_RGB32),
                       [](QRgb colour) { return qGray(colour); });
        }
    }

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    std::size_t count() const { return m_ink.size(); }
    bool inked(std::size_t cell) const { return m_ink[cell] != 0; }
    bool inked(int column, int row) const { return m_ink[std::size_t(row) * m_columns + column] != 0; }

    // Whether every cell of a row (or column) of the box is inked.
    bool solidRow(const QRect& cells, int row) const {
        for (int column = cells.left(); column <= cells.right(); ++column) {
            if (!inked(column, row)) {
                return false;
            }
        }
        return true;
    }
    bool solidColumn(const QRect& cells, int column) const {
        for (int row = cells.top(); row <= cells.bottom(); ++row) {
            if (!inked(column, row)) {
                return false;
            }
        }
        return true;
    }

    // The cells of the block of inked cells (touching by side or corner) that holds `start`,
    // each marked in `seen`.
    QRect blockAt(std::size_t start, std::vector<char>& seen) const {
        QRect cells;
        std::vector<std::size_t> open{start};
        seen[start] = 1;
        while (!open.empty()) {
            const int cx = int(open.back() % m_columns);
            const int cy = int(open.back() / m_columns);
            open.pop_back();
            cells |= QRect(cx, cy, 1, 1);
            for (int ny = std::max(0, cy - 1); ny <= std::min(m_rows - 1, cy + 1); ++ny) {
                for (int nx = std::max(0, cx - 1); nx <= std::min(m_columns - 1, cx + 1); ++nx) {
                    const std::size_t next = std::size_t(ny) * m_columns + nx;
                    if (m_ink[next] && !seen[next]) {
                        seen[next] = 1;
                        open.push_back(next);
                    }
                }
            }
        }
        return cells;
    }

private:
    template <typename Pixel, typename Grey> void mark(const QImage& image, Grey grey) {
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const Pixel*>(image.constScanLine(y));
            char* cellRow = m_ink.data() + std::size_t(y / codeCell) * m_columns;
            for (int column = 0, x = 0; column < m_columns; ++column) {
                int darkest = 0xff;
                for (const int end = std::min(x + codeCell, image.width()); x < end; ++x) {
                    darkest = std::min(darkest, int(grey(line[x])));
                }
                cellRow[column] |= char(darkest < 128);
            }
        }
    }

    int m_columns;
    int m_rows;
    std::vector<char> m_ink;
};

// Whether two edges of the block that meet at a corner are solid ink.
bool hasSolidCorner(const InkCells& ink, const QRect& cells) {
    const bool left = ink.solidColumn(cells, cells.left());
    const bool right = ink.solidColumn(cells, cells.right());
    const bool top = ink.solidRow(cells, cells.top());
    const bool bottom = ink.solidRow(cells, cells.bottom());
    return (left || right) && (top || bottom);
}

// The boxes, in pixels, of the blocks of ink that may be a code.
QList<QRect> codeLikeBlocks(const QImage& page) {
    const InkCells ink(page);
    QList<QRect> blocks;
    std::vector<char> seen(ink.count(), 0);
    for (std::size_t start = 0; start < ink.count(); ++start) {
        if (!ink.inked(start) || seen[start]) {
            continue;
        }
        const QRect cells = ink.blockAt(start, seen);
        const QRect box = QRect(cells.topLeft() * codeCell, cells.size() * codeCell) & page.rect();
        if (box.width() >= smallestCode && box.height() >= smallestCode && hasSolidCorner(ink, cells)) {
            blocks.append(box);
        }
    }
    return blocks;
}

// The code the box of the page shows, read alone on a quiet zone; its position in the
// page's pixels.
ZXing::Result dataMatrixAlone(const QImage& page, const QRect& box) {
    const int quiet = codeCell * 2;
    QImage alone(box.size() + QSize(quiet * 2, quiet * 2), QImage::Format_Grayscale8);
    alone.fill(0xff);
    {
        QPainter painter(&alone);
        painter.drawImage(quiet, quiet, page.copy(box).convertToFormat(QImage::Format_Grayscale8));
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::DataMatrix);
    hints.setIsPure(true);
    const ZXing::Results read = readCodes(alone, hints);
    if (read.empty()) {
        return {};
    }
    ZXing::Result code = read.front(); // pure: the one code the image shows
    const ZXing::PointI offset(box.x() - quiet, box.y() - quiet);
    const ZXing::Position& corners = code.position();
    code.setPosition(
        ZXing::Position(corners[0] + offset, corners[1] + offset, corners[2] + offset, corners[3] + offset));
    return code;
}

} // namespace

QList<DataMatrixBlock> dataMatrixCodesInBlocks(const QImage& page) {
    QList<DataMatrixBlock> codes;
    for (const QRect& block : codeLikeBlocks(page)) {
        ZXing::Result code = dataMatrixAlone(page, block);
        if (code.isValid()) {
            codes.append(DataMatrixBlock{block, std::move(code)});
        }
    }
    return codes;
}

} // namespace corvalo
