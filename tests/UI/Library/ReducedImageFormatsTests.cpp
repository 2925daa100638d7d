#include "UI/Details/DetailImageView.h"
#include "UI/Library/LibraryImageCache.h"

#include "support/ExtremeImages.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvalo {
namespace {

// PNG colour types (the IHDR field).
enum ColourType : quint8 { grey = 0, truecolour = 2, palette = 3, greyAlpha = 4, truecolourAlpha = 6 };

const QRgb levelColours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 200, 0), qRgb(250, 250, 0)};

// The picture every file holds: rings of two or four levels around the centre, fine
// enough that a reduced copy mixes them.
int levelAt(int x, int y, QSize size, int levels) {
    const double radius = std::hypot(x - size.width() / 2.0, y - size.height() / 2.0);
    return int(radius / 9.0) % levels;
}

QByteArray chunk(const char* type, const QByteArray& data) {
    QByteArray out;
    quint32 length = qToBigEndian(quint32(data.size()));
    out.append(reinterpret_cast<const char*>(&length), 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    quint32 crc = qToBigEndian(testing::pngChunkCRC(typed));
    out.append(reinterpret_cast<const char*>(&crc), 4);
    return out;
}

// A PNG of the ring picture, written sample by sample in the colour type and bit depth
// given, so that every layout a PNG can have is covered (Qt's writer makes only a few).
struct BuiltPNG {
    QByteArray bytes;
    QImage picture; // the same picture, in full colour
};

BuiltPNG ringsPNG(QSize size, ColourType type, int depth) {
    const int levels = (type == palette || type == grey) && depth == 1 ? 2 : 4;
    const int maximum = (1 << depth) - 1;
    BuiltPNG built{{}, QImage(size, QImage::Format_ARGB32)};
    QByteArray raw;
    for (int y = 0; y < size.height(); ++y) {
        raw.append('\0'); // no filter
        quint32 bits = 0;
        int bitCount = 0;
        const auto put = [&](int sample) {
            if (depth == 16) {
                raw.append(char(sample >> 8)).append(char(sample & 0xff));
            } else if (depth == 8) {
                raw.append(char(sample));
            } else {
                bits = (bits << depth) | quint32(sample);
                bitCount += depth;
                if (bitCount == 8) {
                    raw.append(char(bits));
                    bits = 0;
                    bitCount = 0;
                }
            }
        };
        for (int x = 0; x < size.width(); ++x) {
            const int level = levelAt(x, y, size, levels);
            if (type == palette) {
                put(level);
                built.picture.setPixel(x, y, levelColours[level]);
            } else if (type == grey || type == greyAlpha) {
                const int sample = level * maximum / (levels - 1);
                put(sample);
                if (type == greyAlpha) {
                    put(maximum);
                }
                const int value = level * 255 / (levels - 1);
                built.picture.setPixel(x, y, qRgb(value, value, value));
            } else {
                const QRgb colour = levelColours[level];
                const int scale = depth == 16 ? 257 : 1;
                put(qRed(colour) * scale);
                put(qGreen(colour) * scale);
                put(qBlue(colour) * scale);
                if (type == truecolourAlpha) {
                    put(maximum);
                }
                built.picture.setPixel(x, y, colour);
            }
        }
        if (bitCount > 0) {
            raw.append(char(bits << (8 - bitCount)));
        }
    }

    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(type);
    built.bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    if (type == palette) {
        QByteArray entries;
        for (int level = 0; level < (1 << depth) && level < 4; ++level) {
            entries.append(char(qRed(levelColours[level])))
                .append(char(qGreen(levelColours[level])))
                .append(char(qBlue(levelColours[level])));
        }
        built.bytes += chunk("PLTE", entries);
    }
    built.bytes += chunk("IDAT", qCompress(raw).mid(4)); // qCompress prefixes the length
    built.bytes += chunk("IEND", {});
    return built;
}

// The largest difference of any channel between two images of the same size.
int largestDifference(const QImage& lhs, const QImage& rhs) {
    int largest = 0;
    for (int y = 0; y < lhs.height(); ++y) {
        for (int x = 0; x < lhs.width(); ++x) {
            const QRgb a = lhs.pixel(x, y);
            const QRgb b = rhs.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

TEST(ReducedImages, ThumbnailsAndPreviewsOfEveryPNGLayoutShowThePicture) {
    const struct {
        ColourType type;
        int depth;
    } layouts[] = {
        {grey, 1},
        {grey, 2},
        {grey, 4},
        {grey, 8},
        {grey, 16},
        {truecolour, 8},
        {truecolour, 16},
        {palette, 1},
        {palette, 2},
        {palette, 4},
        {palette, 8},
        {greyAlpha, 8},
        {greyAlpha, 16},
        {truecolourAlpha, 8},
        {truecolourAlpha, 16},
    };
    QTemporaryDir folder;
    const QSize size(800, 600);
    const QSize thumbnail(46, 42);
    const QSize previewBox(320, 320);
    for (const auto& layout : layouts) {
        SCOPED_TRACE(::testing::Message() << "colour type " << int(layout.type) << ", depth " << layout.depth);
        const BuiltPNG png = ringsPNG(size, layout.type, layout.depth);
        const QString path =
            folder.filePath(QStringLiteral("rings-%1-%2.png").arg(layout.type).arg(layout.depth));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(png.bytes), png.bytes.size());
        }
        ASSERT_EQ(largestDifference(QImage(path), png.picture), 0) << "the file holds the picture";

        // The thumbnail is the picture scaled to cover the tile and cut to it.
        const QImage covering =
            png.picture.scaled(thumbnail, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QImage expectedThumbnail = covering.copy(QRect(
            QPoint((covering.width() - thumbnail.width()) / 2, (covering.height() - thumbnail.height()) / 2),
            thumbnail));
        const QImage shown = LibraryImageCache::load(path, thumbnail, LibraryImageCache::Fit::fill).image;
        ASSERT_EQ(shown.size(), thumbnail);
        // The part shown is cut before scaling, within a source pixel of the old cut.
        EXPECT_LE(largestDifference(shown, expectedThumbnail), 12);

        const QImage expectedPreview =
            png.picture.scaled(previewBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage fitted = LibraryImageCache::load(path, previewBox, LibraryImageCache::Fit::fit).image;
        ASSERT_EQ(fitted.size(), expectedPreview.size());
        EXPECT_LE(largestDifference(fitted, expectedPreview), 8);
        const QImage detail = DetailImageView::decode(path, previewBox).image;
        ASSERT_EQ(detail.size(), expectedPreview.size());
        EXPECT_LE(largestDifference(detail, expectedPreview), 8);
    }
}

} // namespace
} // namespace corvalo
