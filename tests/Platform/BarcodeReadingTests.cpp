#include "Capture/BarcodeDetectionService.h"
#include "Platform/ZXingBarcodeReader.h"

#include "support/BarcodeImages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::barcodeImage;
using corvalo::testing::pageWith;

BarcodeSighting at(const char* payload, int left, int top) {
    return BarcodeSighting{QString::fromUtf8(payload), QStringLiteral("VNBarcodeSymbologyQR"),
                           QRect(left, top, 50, 50)};
}

// The box of the dark pixels of an image.
QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

QStringList payloads(const QList<DetectedBarcode>& barcodes) {
    QStringList result;
    for (const DetectedBarcode& barcode : barcodes) {
        result.append(barcode.payload);
    }
    return result;
}

TEST(BarcodeReadingOrder, TopEdgesWithinTheToleranceFormOneLineReadLeftToRight) {
    // Image height 1000: the tolerance is 10 pixels.
    EXPECT_EQ(
        payloads(BarcodeDetectionService::inReadingOrder({at("right", 500, 105), at("left", 20, 100)}, 1000)),
        (QStringList{"left", "right"}));
    EXPECT_EQ(payloads(BarcodeDetectionService::inReadingOrder({at("lower", 20, 120), at("upper", 500, 100)},
                                                               1000)),
              (QStringList{"upper", "lower"}));
    // A chain of codes each a little lower than the last: lines are anchored at their
    // first code, so the order is well defined.
    EXPECT_EQ(payloads(BarcodeDetectionService::inReadingOrder(
                  {at("c", 10, 116), at("b", 300, 108), at("a", 600, 100), at("d", 5, 300)}, 1000)),
              (QStringList{"b", "a", "c", "d"}));
}

TEST(BarcodeReadingOrder, CodesWithoutTextBlankOrRepeatedPayloadsAndSurplusCodesAreLeftOut) {
    BarcodeSighting binary = at("x", 0, 0);
    binary.payload.reset();
    BarcodeSighting sameAsFirst = at("first", 300, 0);
    sameAsFirst.symbology = QStringLiteral("VNBarcodeSymbologyCode128");
    const auto kept = BarcodeDetectionService::inReadingOrder(
        {binary, at("first", 100, 0), sameAsFirst, at("   ", 200, 0), at(" padded ", 0, 500)}, 1000);
    EXPECT_EQ(kept, (QList<DetectedBarcode>{{"first", "VNBarcodeSymbologyQR"},
                                            {"padded", "VNBarcodeSymbologyQR"}}));

    QList<BarcodeSighting> eleven;
    for (int index = 0; index < 11; ++index) {
        eleven.append(at(QByteArray::number(index).constData(), 0, index * 80));
    }
    EXPECT_EQ(payloads(BarcodeDetectionService::inReadingOrder(eleven, 1000)),
              (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST(ZXingBarcodeReader, AQRCodeAndAnEAN13AreReadInReadingOrderWithTheirStoredNames) {
    const QImage qr =
        barcodeImage(ZXing::BarcodeFormat::QRCode, QStringLiteral("https://corvalo.org/x?id=42"), 200, 200);
    const QImage ean = barcodeImage(ZXing::BarcodeFormat::EAN13, QStringLiteral("4006381333931"), 300, 120);
    // The QR code is higher up, on the right; the EAN-13 below it, on the left.
    const QImage page = pageWith(900, 600, {{QPoint(560, 30), qr}, {QPoint(60, 380), ean}});
    ZXingBarcodeReader reader;
    EXPECT_EQ(BarcodeDetectionService::barcodes(reader, page),
              (QList<DetectedBarcode>{{"https://corvalo.org/x?id=42", "VNBarcodeSymbologyQR"},
                                      {"4006381333931", "VNBarcodeSymbologyEAN13"}}));
    EXPECT_TRUE(BarcodeDetectionService::barcodes(reader, pageWith(300, 300, {})).isEmpty());
}

// Data Matrix codes, square and rectangular, wherever they stand on a page: in a corner
// beside their caption (which the library alone misses: it finds them only where the
// page's middle row or column crosses them) and across the middle (found once, not twice).
TEST(ZXingBarcodeReader, DataMatrixCodesAreReadWhereverTheyStandAndEachOnce) {
    struct Case {
        const char* name;
        QSize code;
        QPoint at;
        QSize page;
    };
    const Case cases[] = {
        {"square, top left corner", {120, 120}, {12, 12}, {700, 500}},
        {"rectangular, top left corner", {200, 80}, {12, 12}, {700, 500}},
        {"rectangular, bottom right corner", {200, 80}, {480, 400}, {700, 500}},
        {"rectangular, across the middle", {200, 80}, {250, 210}, {700, 500}},
    };
    ZXingBarcodeReader reader;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QImage code = barcodeImage(ZXing::BarcodeFormat::DataMatrix, QStringLiteral("ITEM-4471-208"),
                                   row.code.width(), row.code.height());
        // The writer's own quiet zone is cut away: the page's white is the only one.
        code = code.copy(10, 10, code.width() - 20, code.height() - 20);
        QImage page = pageWith(row.page.width(), row.page.height(), {{row.at, code}});
        {
            QPainter painter(&page);
            painter.setPen(Qt::black);
            painter.drawText(QRect(row.at.x(), row.at.y() + code.height() + 8, 200, 30), Qt::AlignLeft,
                             QStringLiteral("Serial 7Q-2219"));
        }
        const QList<BarcodeSighting> sightings = reader.read(page);
        ASSERT_EQ(sightings.size(), 1);
        EXPECT_EQ(sightings.first().payload, QStringLiteral("ITEM-4471-208"));
        EXPECT_EQ(sightings.first().symbology, QStringLiteral("VNBarcodeSymbologyDataMatrix"));
        // Where the modules are, give or take the pixel of a corner.
        const QRect modules = inkBox(code).translated(row.at);
        const QRect box = sightings.first().box;
        EXPECT_LE((box.topLeft() - modules.topLeft()).manhattanLength(), 2) << box.x() << "," << box.y();
        EXPECT_LE((box.bottomRight() - modules.bottomRight()).manhattanLength(), 2)
            << box.right() << "," << box.bottom();
    }
    // Blocks of dense ink that are no code (a dark photo, a bold heading) give nothing.
    QImage page = pageWith(700, 500, {});
    {
        QPainter painter(&page);
        painter.fillRect(QRect(20, 20, 180, 120), QColor(40, 40, 40));
        QFont heading = painter.font();
        heading.setPixelSize(48);
        heading.setBold(true);
        painter.setFont(heading);
        painter.drawText(QPoint(40, 400), QStringLiteral("Release notes"));
    }
    EXPECT_TRUE(reader.read(page).isEmpty());
}

// Tiny gradients on which the library's detectors throw (an index past the end): read
// as holding no code, on the calling thread and through the service's worker alike,
// instead of ending the program at every start.
TEST(ZXingBarcodeReader, AnImageOnWhichTheLibraryThrowsHoldsNoCode) {
    const QDir folder(QString::fromUtf8(CORVALO_TEST_DATA) + QStringLiteral("/barcodes"));
    const QStringList names = folder.entryList({QStringLiteral("zxing-throws-*.png")});
    ASSERT_GE(names.size(), 4);
    auto reader = std::make_shared<ZXingBarcodeReader>();
    BarcodeDetectionService service(reader);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(folder.filePath(name));
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(reader->read(image).isEmpty());

        std::optional<Expected<QList<DetectedBarcode>, OCRError>> detected;
        service.detect(image, TaskCancellation(), [&](Expected<QList<DetectedBarcode>, OCRError> result) {
            detected = std::move(result);
        });
        QDeadlineTimer deadline(30'000);
        while (!detected && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_TRUE(detected);
        ASSERT_TRUE(detected->ok());
        EXPECT_TRUE(detected->value().isEmpty());
    }
}

} // namespace
} // namespace corvalo
