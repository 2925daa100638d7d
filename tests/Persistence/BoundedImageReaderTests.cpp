#include "Persistence/BoundedImageReader.h"

#include "support/ExtremeImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace corvalo {
namespace {

using testing::greyPNG;
using testing::headerOnlyPNG;
using Fit = BoundedImageReader::Fit;
using State = BoundedImage::State;

const QSize thumbnail(92, 84);
const QSize previewBox(320, 320);

QString written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    return path;
}

TEST(BoundedImageReader, LimitsOnPixelsAndOnProportions) {
    const struct {
        QSize size;
        bool within;
    } cases[] = {
        {{1, 1}, true},          {{8000, 5000}, true},  {{8000, 5001}, false},  {{1000, 1}, true},
        {{1, 1000}, true},       {{1001, 1}, false},    {{1, 1001}, false},     {{300000, 1}, false},
        {{60000, 60000}, false}, {{200000, 200}, true}, {{200000, 199}, false}, {{0, 10}, false},
        {{10, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoundedImageReader::isWithinLimits(c.size), c.within)
            << c.size.width() << " x " << c.size.height();
    }
}

// Every way of reading, on the shapes that cost hundreds of megabytes before and on
// ordinary pictures: what is beyond the limits is measured and never decoded.
TEST(BoundedImageReader, ExtremeShapesAreMeasuredNotDecoded) {
    QTemporaryDir folder;
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        bool oversized;
    } cases[] = {
        {"a 300000 x 1 line", greyPNG({300000, 1}), {300000, 1}, true},
        {"a 1 x 300000 column", greyPNG({1, 300000}), {1, 300000}, true},
        {"a 60000 x 60000 page in a tiny file", headerOnlyPNG({60000, 60000}), {60000, 60000}, true},
        {"49 megapixels", headerOnlyPNG({7000, 7000}), {7000, 7000}, true},
        {"1001 x 1", greyPNG({1001, 1}), {1001, 1}, true},
        {"1000 x 1, at the limit", greyPNG({1000, 1}), {1000, 1}, false},
        {"an ordinary picture", greyPNG({800, 600}), {800, 600}, false},
        {"a picture smaller than a thumbnail", greyPNG({20, 10}), {20, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 4096) << "the file is small";
        const QString path = written(folder, QString::fromLatin1(c.name), c.bytes);
        const BoundedImage covering = BoundedImageReader::reduced(path, thumbnail, Fit::cover);
        const BoundedImage inside = BoundedImageReader::reduced(path, previewBox, Fit::inside);
        const BoundedImage whole = BoundedImageReader::whole(path);
        for (const BoundedImage* read : {&covering, &inside, &whole}) {
            EXPECT_EQ(read->state, c.oversized ? State::oversized : State::read);
            EXPECT_EQ(read->sourceSize, c.size);
        }
        if (c.oversized) {
            EXPECT_TRUE(covering.image.isNull());
            EXPECT_TRUE(inside.image.isNull());
            EXPECT_TRUE(whole.image.isNull());
            continue;
        }
        EXPECT_EQ(covering.image.size(), thumbnail);
        // Never a picture of no pixels: a line stays a pixel high.
        const bool fits = c.size.width() <= previewBox.width() && c.size.height() <= previewBox.height();
        EXPECT_EQ(inside.image.size(),
                  fits ? c.size : c.size.scaled(previewBox, Qt::KeepAspectRatio).expandedTo({1, 1}));
        EXPECT_EQ(whole.image.size(), c.size);
        EXPECT_EQ(qGray(covering.image.pixel(thumbnail.width() / 2, thumbnail.height() / 2)), 128);
    }
    EXPECT_EQ(BoundedImageReader::whole(folder.filePath(QStringLiteral("none.png"))).state,
              State::unreadable);
    EXPECT_EQ(BoundedImageReader::reduced(written(folder, QStringLiteral("text.png"), "not a picture"),
                                          thumbnail, Fit::cover)
                  .state,
              State::unreadable);
}

// What the library showed before: the whole picture decoded, scaled to cover the box
// and cut to it, or scaled to fit inside it.
QImage previousScaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode) {
    const bool indexed = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
                         image.format() == QImage::Format_Indexed8;
    const QImage colour =
        indexed ? image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                : QImage::Format_RGB32)
                : image;
    return colour.scaled(size, mode, Qt::SmoothTransformation);
}

QImage previousReduction(const QString& path, const QSize& box, Fit fit) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (fit == Fit::inside) {
        return image.width() > box.width() || image.height() > box.height()
                   ? previousScaled(image, box, Qt::KeepAspectRatio)
                   : image;
    }
    const QImage covering = previousScaled(image, box, Qt::KeepAspectRatioByExpanding);
    return covering.copy(
        QRect(QPoint((covering.width() - box.width()) / 2, (covering.height() - box.height()) / 2), box));
}

struct Difference {
    double mean = 0;
    int largest = 0;
};

Difference differenceOf(const QImage& lhs, const QImage& rhs) {
    const QImage a = lhs.convertToFormat(QImage::Format_ARGB32);
    const QImage b = rhs.convertToFormat(QImage::Format_ARGB32);
    Difference difference;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int channel : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                sum += channel;
                difference.largest = std::max(difference.largest, channel);
            }
        }
    }
    difference.mean = double(sum) / (4.0 * std::max<qint64>(1, qint64(a.width()) * a.height()));
    return difference;
}

// Files of real captures, and the same pictures in the layouts and formats that take the
// other roads through the reader: JPEG (cut and reduced by its own decoder), JPEG turned
// by its orientation tag, an indexed PNG (scaled in full colour), a tiny picture
// (enlarged to cover).
QStringList realPictures(const QTemporaryDir& folder) {
    const QDir data(QStringLiteral(CORVALO_TEST_DATA));
    QStringList paths;
    for (const QString& name : QDir(data.filePath(QStringLiteral("recognition")))
                                   .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        paths.append(data.filePath(QStringLiteral("recognition/") + name));
    }
    paths.append(data.filePath(QStringLiteral("barcodes/zxing-throws-12x5-gradient.png")));
    const QImage capture(paths.first());
    const auto save = [&](const QString& name, const QImage& image, const char* format,
                          QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
        QImageWriter writer(folder.filePath(name), format);
        writer.setQuality(95);
        writer.setTransformation(turn);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        paths.append(folder.filePath(name));
    };
    save(QStringLiteral("capture.jpg"), capture, "jpeg");
    save(QStringLiteral("capture-turned.jpg"), capture, "jpeg", QImageIOHandler::TransformationRotate90);
    save(QStringLiteral("capture-indexed.png"), capture.convertToFormat(QImage::Format_Indexed8), "png");
    save(QStringLiteral("capture-tall.png"), capture.transformed(QTransform().rotate(90)), "png");
    return paths;
}

TEST(BoundedImageReader, ReducedPicturesMatchWhatThePreviousReadingShowed) {
    QTemporaryDir folder;
    const QStringList pictures = realPictures(folder);
    ASSERT_GE(pictures.size(), 6);
    const struct {
        QSize box;
        Fit fit;
    } reductions[] = {
        {{92, 84}, Fit::cover},    {{46, 42}, Fit::cover},    {{200, 60}, Fit::cover},
        {{320, 320}, Fit::inside}, {{100, 400}, Fit::inside}, {{4000, 4000}, Fit::inside},
    };
    for (const QString& path : pictures) {
        for (const auto& reduction : reductions) {
            SCOPED_TRACE(::testing::Message() << QFileInfo(path).fileName().toStdString() << " in "
                                              << reduction.box.width() << " x " << reduction.box.height()
                                              << (reduction.fit == Fit::cover ? " covered" : " inside"));
            const QImage before = previousReduction(path, reduction.box, reduction.fit);
            const BoundedImage now = BoundedImageReader::reduced(path, reduction.box, reduction.fit);
            ASSERT_TRUE(now.isRead());
            ASSERT_EQ(now.image.size(), before.size());
            const Difference difference = differenceOf(now.image, before);
            // The part cut before scaling lands within a source pixel of where the old
            // cut of the scaled picture did; JPEG's own reduction averages a little
            // differently from Qt's smooth scaling. Sharp text shows it most.
            EXPECT_LE(difference.mean, 8.0);
        }
    }
}

} // namespace
} // namespace corvalo
