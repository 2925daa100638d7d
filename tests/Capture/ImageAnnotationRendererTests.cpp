#include "Capture/ImageAnnotationRenderer.h"

#include "support/LayoutFont.h"
#include "support/TemporaryHome.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

namespace Renderer = ImageAnnotationRenderer;

const ImageAnnotationColor red(1, 0, 0);

QImage whiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

ImageAnnotation box(ImageAnnotationKind kind, const QRectF& rect, double lineWidth = 4) {
    ImageAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.kind = kind;
    annotation.rect = rect;
    annotation.color = red;
    annotation.lineWidth = lineWidth;
    return annotation;
}

QRgb pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

bool isRed(QRgb p) {
    return qRed(p) > 240 && qGreen(p) < 15 && qBlue(p) < 15;
}
bool isWhite(QRgb p) {
    return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240;
}

// A JPEG whose EXIF block stores the given orientation (Qt writes none of its own).
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8); // big-endian header, IFD0 at 8
    const char ifd[] = {0x00,
                        0x01, // one entry
                        0x01,
                        0x12,
                        0x00,
                        0x03, // Orientation, SHORT
                        0x00,
                        0x00,
                        0x00,
                        0x01, // count 1
                        char(orientation >> 8),
                        char(orientation & 0xff),
                        0x00,
                        0x00,
                        0x00,
                        0x00,
                        0x00,
                        0x00}; // no next IFD
    tiff.append(ifd, sizeof ifd);
    QByteArray app1("Exif\x00\x00", 6);
    app1.append(tiff);
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = quint16(app1.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

class ImageAnnotationLoaderTest : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(home.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString writePNG(const QString& name, const QImage& image) {
        const QString path = QDir(home.path()).filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

TEST_F(ImageAnnotationLoaderTest, LoadsWithinThePixelBudgetAndRefusesBeforeDecoding) {
    QImage largest(8000, 5000, QImage::Format_Indexed8); // 40,000,000 pixels
    largest.setColorTable({qRgb(255, 255, 255)});
    largest.fill(0);
    const auto loaded = Renderer::load(writePNG(QStringLiteral("largest.png"), largest));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->size(), QSize(8000, 5000));

    QImage tooLarge(8001, 5000, QImage::Format_Indexed8);
    tooLarge.setColorTable({qRgb(255, 255, 255)});
    tooLarge.fill(0);
    const QString tooLargePath = writePNG(QStringLiteral("too-large.png"), tooLarge);
    // Cut just inside the pixel data: a refusal that decoded would fail as corrupt instead.
    QFile file(tooLargePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qsizetype pixelData = file.readAll().indexOf("IDAT");
    ASSERT_GT(pixelData, 0);
    file.resize(pixelData + 16);
    file.close();
    const auto refused = Renderer::load(tooLargePath);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ImageEditingError::fileReadTooLarge);
}

TEST_F(ImageAnnotationLoaderTest, NonImagesAreCorrupt) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.png", "just some text, not an image\n"},
        {"empty.png", ""},
        {"truncated.png", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16)},
    };
    for (const Case& c : cases) {
        const auto loaded = Renderer::load(write(QString::fromLatin1(c.name), c.bytes));
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_EQ(loaded.error(), ImageEditingError::fileReadCorruptFile) << c.name;
    }
    const auto missing = Renderer::load(QDir(home.path()).filePath(QStringLiteral("missing.png")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), ImageEditingError::fileReadCorruptFile);
}

TEST_F(ImageAnnotationLoaderTest, StoredOrientationTurnsThePhotoUpright) {
    // 40 × 20 stored, left half red: turned 90° clockwise it is 20 × 40 with red on top.
    QImage stored = whiteImage(40, 20);
    QPainter(&stored).fillRect(0, 0, 20, 20, Qt::red);
    const auto loaded = Renderer::load(write(QStringLiteral("photo.jpg"), jpegWithOrientation(stored, 6)));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->size(), QSize(20, 40));
    EXPECT_TRUE(isRed(pixel(*loaded, 10, 5)));
    EXPECT_TRUE(isWhite(pixel(*loaded, 10, 35)));

    const auto plain = Renderer::load(write(QStringLiteral("plain.jpg"), jpegWithOrientation(stored, 1)));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->size(), QSize(40, 20));
}

TEST(ImageAnnotationRendererTest, RefusesWhatItCannotDraw) {
    const QImage source = whiteImage(20, 10);
    QList<ImageAnnotation> hundred(100, box(ImageAnnotationKind::rectangle, QRectF(1, 1, 5, 5)));
    EXPECT_TRUE(Renderer::render(source, hundred).ok());
    hundred.append(hundred.first());
    const auto refused = Renderer::render(source, hundred);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), ImageEditingError::coderInvalidValue);
    EXPECT_EQ(Renderer::render(QImage(), {}).error(), ImageEditingError::coderInvalidValue);
}

TEST(ImageAnnotationRendererTest, NoAnnotationsGiveTheSourcePixels) {
    QImage source(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            source.setPixel(x, y, qRgb(x * 30, y * 40, 200));
        }
    }
    const auto rendered = Renderer::render(source, {});
    ASSERT_TRUE(rendered.ok());
    ASSERT_EQ(rendered->size(), source.size());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(rendered->pixel(x, y), source.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(ImageAnnotationRendererTest, RectangleCornersAreSharpAndTheStrokeIsCentred) {
    // Outline (10, 10)-(50, 40) stroked 4 wide covers 8...12 and 48...52 across x.
    const auto rendered =
        Renderer::render(whiteImage(60, 50), {box(ImageAnnotationKind::rectangle, QRectF(10, 10, 40, 30))});
    ASSERT_TRUE(rendered.ok());
    struct Case {
        int x, y;
        bool red;
    } cases[] = {
        {8, 8, true},    {51, 8, true},        {8, 41, true},  {51, 41, true}, // the four outer corner pixels
        {7, 7, false},   {52, 52 - 10, false}, {7, 20, false}, {30, 7, false}, {30, 42, false},
        {13, 20, false}, {30, 20, false},      {11, 25, true}, {30, 9, true},
    };
    for (const Case& c : cases) {
        const QRgb p = pixel(*rendered, c.x, c.y);
        EXPECT_EQ(c.red ? isRed(p) : isWhite(p), true) << c.x << "," << c.y << " " << std::hex << p;
    }
}

TEST(ImageAnnotationRendererTest, StrokesDotsAndSkippedAnnotations) {
    ImageAnnotation dot = *ImageAnnotation::pen({QPointF(20, 20)}, red, 6);
    ImageAnnotation zeroArrow = *ImageAnnotation::pen({QPointF(40, 20), QPointF(40, 20)}, red, 6);
    zeroArrow.kind = ImageAnnotationKind::arrow;
    ImageAnnotation noWidth = *ImageAnnotation::pen({QPointF(5, 40), QPointF(55, 40)}, red, 1);
    noWidth.lineWidth = 0;
    ImageAnnotation broken = box(ImageAnnotationKind::rectangle, QRectF(0, 0, 0, 50));
    ImageAnnotation nanBox = box(ImageAnnotationKind::ellipse, QRectF(qQNaN(), 0, 10, 10));
    ImageAnnotation thin = box(ImageAnnotationKind::rectangle, QRectF(2, 45, 56, 3), 0.2);
    const auto rendered =
        Renderer::render(whiteImage(60, 50), {dot, broken, nanBox, zeroArrow, noWidth, thin});
    ASSERT_TRUE(rendered.ok());
    EXPECT_TRUE(isRed(pixel(*rendered, 20, 20)));
    EXPECT_TRUE(isRed(pixel(*rendered, 21, 20)));
    EXPECT_TRUE(isWhite(pixel(*rendered, 24, 20))); // diameter 6 about (20, 20)
    EXPECT_TRUE(isRed(pixel(*rendered, 40, 20)));
    EXPECT_TRUE(isWhite(pixel(*rendered, 44, 20)));
    EXPECT_TRUE(isWhite(pixel(*rendered, 30, 40)));  // width 0 draws nothing
    EXPECT_FALSE(isWhite(pixel(*rendered, 30, 45))); // 0.2 is drawn 0.5 wide
}

// The boxes below are sized for the text's font: the test's own, not the machine's.
TEST(ImageAnnotationRendererTest, TextWrapsAndIsCutAtItsBox) {
    const corvalo::testing::ScopedLayoutFont font;
    ImageAnnotation text = box(ImageAnnotationKind::text, QRectF(10, 10, 120, 40));
    text.text = QStringLiteral("word word word word word word word word word word word word word word");
    text.fontSize = 16;
    const auto rendered = Renderer::render(whiteImage(200, 100), {text});
    ASSERT_TRUE(rendered.ok());
    int inside = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool ink = !isWhite(pixel(*rendered, x, y));
            if (ink) {
                EXPECT_TRUE(QRect(10, 10, 120, 40).contains(x, y)) << x << "," << y;
                ++inside;
            }
        }
    }
    EXPECT_GT(inside, 50);
    // A second line exists: text wrapped instead of running off to the right.
    bool secondLine = false;
    for (int x = 10; x < 130 && !secondLine; ++x) {
        for (int y = 32; y < 50; ++y) {
            secondLine = secondLine || !isWhite(pixel(*rendered, x, y));
        }
    }
    EXPECT_TRUE(secondLine);

    ImageAnnotation empty = text;
    empty.text.clear();
    const auto blank = Renderer::render(whiteImage(200, 100), {empty});
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            ASSERT_TRUE(isWhite(pixel(*blank, x, y))) << x << "," << y;
        }
    }
}

TEST(ImageAnnotationRendererTest, ABoxLowerThanALineShowsTheTopOfItsFirstLine) {
    const corvalo::testing::ScopedLayoutFont font;
    const struct {
        const char* name;
        double fontSize;
        QRect box;
        const char* text;
    } cases[] = {
        {"wide box, text that wraps", 16, QRect(10, 10, 120, 10), "word word word word word word word word"},
        {"one word", 16, QRect(10, 10, 120, 10), "word"},
        // Not even one letter fits beside an ellipsis.
        {"narrow box", 24, QRect(10, 10, 40, 12), "Hello wrapping world of many words"},
        {"narrow box, large type", 40, QRect(10, 10, 40, 16), "Hello wrapping world"},
    };
    for (const auto& c : cases) {
        ImageAnnotation text = box(ImageAnnotationKind::text, QRectF(c.box));
        text.text = QString::fromUtf8(c.text);
        text.fontSize = c.fontSize;
        const auto rendered = Renderer::render(whiteImage(200, 80), {text});
        ASSERT_TRUE(rendered.ok());
        int inside = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (!isWhite(pixel(*rendered, x, y))) {
                    EXPECT_TRUE(c.box.contains(x, y)) << c.name << " " << x << "," << y;
                    ++inside;
                }
            }
        }
        // The tops of the first line's glyphs.
        EXPECT_GT(inside, 30) << c.name;
    }
}

TEST(ImageAnnotationRendererTest, PNGIsEightBitRGBAOfTheSourceSize) {
    const auto rendered =
        Renderer::render(whiteImage(33, 17), {box(ImageAnnotationKind::ellipse, QRectF(2, 2, 20, 10))});
    ASSERT_TRUE(rendered.ok());
    const auto png = Renderer::encodePNG(*rendered);
    ASSERT_TRUE(png.ok());
    ASSERT_GT(png->size(), 26);
    EXPECT_EQ(png->left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(qFromBigEndian<quint32>(png->constData() + 16), 33u);
    EXPECT_EQ(qFromBigEndian<quint32>(png->constData() + 20), 17u);
    EXPECT_EQ(quint8(png->at(24)), 8); // bit depth
    EXPECT_EQ(quint8(png->at(25)), 6); // colour type: RGBA
}

} // namespace
} // namespace corvalo
