// The model's recognition of copied images and screenshots and the copies of recognised
// text, with the real Tesseract and ZXing.
#include "AppModelHarness.h"
#include "RecordingPanelCoordinator.h"

#include "Models/ClipboardEntryPart.h"
#include "Platform/PNGEncoding.h"
#include "support/BarcodeImages.h"
#include "support/RecognitionImages.h"

#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::AppModelHarness;
using corvalo::testing::barcodeImage;
using corvalo::testing::blankImage;
using corvalo::testing::RecordingPanelCoordinator;
using corvalo::testing::screenFont;
using corvalo::testing::tableImage;
using corvalo::testing::textImage;

constexpr int recognitionTimeout = 30000;

QByteArray png(const QImage& image) {
    return encodedPNG(image).value();
}

class RecognitionWorkflowsTest : public ::testing::Test {
protected:
    RecognitionWorkflowsTest() { harness.model->setPanelCoordinator(&panels); }

    AppModel& model() { return *harness.model; }
    RecognitionWorkflows& recognition() { return harness.model->recognition(); }

    std::optional<QString> clipboardText() {
        const auto text = harness.pasteboard.contents().value(QStringLiteral("public.utf8-plain-text"));
        return text.isNull() ? std::nullopt : std::optional(QString::fromUtf8(text));
    }

    const ClipboardEntry* entry(const QUuid& id) {
        for (const ClipboardEntry& candidate : model().clipboardStore().entries()) {
            if (candidate.id == id) {
                return &candidate;
            }
        }
        return nullptr;
    }
    const ScreenshotEntry* screenshot(const QUuid& id) {
        for (const ScreenshotEntry& candidate : model().screenshotStore().entries()) {
            if (candidate.id == id) {
                return &candidate;
            }
        }
        return nullptr;
    }

    ScreenshotEntry addScreenshot(const QImage& image) {
        auto added = model().screenshotStore().add(png(image), image.width(), image.height());
        EXPECT_TRUE(added.ok());
        return *added;
    }

    QUuid copyImageFromAnotherApplication(const QImage& image) {
        harness.pasteboard.simulateCopy({{QStringLiteral("public.png"), png(image)}});
        model().clipboardController().poll();
        EXPECT_FALSE(model().clipboardStore().entries().isEmpty());
        return model().clipboardStore().entries().first().id;
    }

    QStringList toastMessages() const {
        QStringList messages;
        for (const auto& toast : panels.toasts) {
            messages.append(toast.message);
        }
        return messages;
    }

    // Runs one asynchronous workflow to its end.
    template <typename Start> void await(Start start) {
        bool done = false;
        start([&done] { done = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, recognitionTimeout));
    }

    AppModelHarness harness;
    RecordingPanelCoordinator panels;
};

TEST_F(RecognitionWorkflowsTest, ACopiedImageGetsItsTextAndBarcodesInReadingOrderAsPartsSilently) {
    model().start();
    QImage page = textImage({"Scan to pay the invoice"}, screenFont(20), 900, 700);
    {
        QPainter painter(&page);
        painter.drawImage(QPoint(600, 120), barcodeImage(ZXing::BarcodeFormat::QRCode,
                                                         QStringLiteral("https://pay.example/42"), 200, 200));
        painter.drawImage(QPoint(40, 450), barcodeImage(ZXing::BarcodeFormat::EAN13,
                                                        QStringLiteral("4006381333931"), 300, 120));
    }
    const QUuid id = copyImageFromAnotherApplication(page);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return entry(id) && entry(id)->detectedBarcodes; }, recognitionTimeout));

    const ClipboardEntry& recognized = *entry(id);
    ASSERT_TRUE(recognized.recognizedText);
    EXPECT_TRUE(recognized.recognizedText->startsWith(QStringLiteral("Scan to pay the invoice")))
        << recognized.recognizedText->toStdString();
    EXPECT_EQ(*recognized.detectedBarcodes,
              (QList<DetectedBarcode>{{"https://pay.example/42", "VNBarcodeSymbologyQR"},
                                      {"4006381333931", "VNBarcodeSymbologyEAN13"}}));
    QStringList barcodeParts;
    for (const ClipboardEntryPart& part : ClipboardEntryPart::derive(recognized)) {
        if (part.kind == ClipboardEntryPart::Kind::barcode) {
            barcodeParts.append(part.value);
        }
    }
    EXPECT_EQ(barcodeParts, (QStringList{"https://pay.example/42", "4006381333931"}));
    EXPECT_TRUE(panels.toasts.isEmpty());
}

TEST_F(RecognitionWorkflowsTest, TheOCRCapturesTextIsReadAndItsCopyRecordedOnlyWhenTheClipboardTookIt) {
    const auto capturedText = [this](const QImage& image) {
        std::optional<CaptureRecognizing::TextResult> result;
        recognition().recognizeCapturedText(
            ScreenshotCapturePayload(image, png(image), QRect(0, 0, 10, 10)),
            [&](const CaptureRecognizing::TextResult& text) { result = text; });
        EXPECT_FALSE(result) << "answers on a later turn";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, recognitionTimeout));
        return result.value_or(CaptureRecognitionFailure{});
    };
    const QString line = QStringLiteral("Meeting moved to Thursday");
    const auto text = capturedText(textImage({line}, screenFont(20), 420, 70));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, line);
    EXPECT_TRUE(model().screenshotStore().entries().isEmpty()) << "nothing is stored for a capture";
    EXPECT_EQ(capturedText(blankImage(300, 120)).value(), QString());

    recognition().copyRecognizedText(*text);
    EXPECT_EQ(clipboardText(), line);
    ASSERT_FALSE(model().clipboardStore().entries().isEmpty());
    const ClipboardEntry& recorded = model().clipboardStore().entries().first();
    EXPECT_EQ(recorded.text, line);
    EXPECT_EQ(recorded.transformName, QStringLiteral("OCR"));
    EXPECT_EQ(recorded.sourceApplicationName, QStringLiteral("Corvalo"));
    EXPECT_EQ(toastMessages(), QStringList{"25 characters copied"});

    // A clipboard that refuses the text: no count of copied characters and no entry.
    panels.toasts.clear();
    harness.pasteboard.refusesWrites = true;
    recognition().copyRecognizedText(QStringLiteral("Another line"));
    EXPECT_EQ(toastMessages(), QStringList{"The item could not be copied."});
    EXPECT_EQ(model().clipboardStore().entries().size(), 1);
}

TEST_F(RecognitionWorkflowsTest, ANewScreenshotIsRecognisedInTheBackgroundOnceAndOnlyWhileItIsThere) {
    const QImage image = textImage({"Stored screenshot text"}, screenFont(20), 420, 70);
    const ScreenshotCapturePayload payload(image, png(image), QRect(0, 0, 420, 70));
    const ScreenshotEntry stored = addScreenshot(image);
    recognition().recognizeStoredScreenshot(payload, stored.id);
    // A second background request while the first runs gives way.
    recognition().recognizeStoredScreenshot(payload, stored.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenshot(stored.id)->detectedBarcodes.has_value(); },
                                recognitionTimeout));
    EXPECT_EQ(screenshot(stored.id)->recognizedText, QStringLiteral("Stored screenshot text"));
    EXPECT_FALSE(model().ocrRequests().hasRequest(stored.id));

    // Removed before its recognition: nothing is read for it.
    const ScreenshotEntry removed = addScreenshot(image);
    model().screenshotStore().deleteEntry(removed);
    recognition().recognizeStoredScreenshot(payload, removed.id);
    EXPECT_FALSE(model().ocrRequests().hasRequest(removed.id));
    EXPECT_TRUE(panels.toasts.isEmpty());
}

TEST_F(RecognitionWorkflowsTest, AScreenshotTableIsCopiedInTheChosenFormatElseItsText) {
    ScreenshotEntry withTable = addScreenshot(blankImage(40, 40));
    OCRResult result{QStringLiteral("Item Color\napple red"),
                     RecognizedTable{{{"Item", "Color"}, {"apple", "red"}}}, std::nullopt};
    ASSERT_TRUE(model().screenshotStore().updateOCR(withTable.id, result));
    recognition().copyFormattedOCR(*screenshot(withTable.id), DocumentOutputFormat::csv);
    EXPECT_EQ(clipboardText(), QStringLiteral("Item,Color\napple,red"));
    EXPECT_EQ(model().clipboardStore().entries().first().transformName, QStringLiteral("OCR \u00B7 CSV"));
    EXPECT_EQ(toastMessages(), QStringList{"Copied"});

    ScreenshotEntry textOnly = addScreenshot(blankImage(40, 40));
    ASSERT_TRUE(
        model().screenshotStore().updateOCR(textOnly.id, OCRResult{QStringLiteral("just text"), {}, {}}));
    recognition().copyFormattedOCR(*screenshot(textOnly.id), DocumentOutputFormat::markdown);
    EXPECT_EQ(clipboardText(), QStringLiteral("just text"));
    EXPECT_EQ(model().clipboardStore().entries().first().transformName, QStringLiteral("OCR"));

    // Neither table nor text: nothing at all.
    panels.toasts.clear();
    const qint64 changes = harness.pasteboard.changeCount();
    recognition().copyFormattedOCR(addScreenshot(blankImage(40, 40)), DocumentOutputFormat::csv);
    EXPECT_EQ(harness.pasteboard.changeCount(), changes);
    EXPECT_TRUE(panels.toasts.isEmpty());

    harness.pasteboard.refusesWrites = true;
    recognition().copyFormattedOCR(*screenshot(withTable.id), DocumentOutputFormat::tsv);
    EXPECT_EQ(toastMessages(), QStringList{"The item could not be copied."});
}

TEST_F(RecognitionWorkflowsTest, CopyingStoredTextThatIsNotThereYetSaysSoAndWritesNothing) {
    const qint64 changes = harness.pasteboard.changeCount();
    recognition().copyStoredOCRText(std::nullopt);
    recognition().copyStoredOCRText(QString());
    EXPECT_EQ(harness.pasteboard.changeCount(), changes);
    EXPECT_EQ(toastMessages(), (QStringList{"No OCR text to copy yet. Wait or retry OCR.",
                                            "No OCR text to copy yet. Wait or retry OCR."}));
}

class RetryTest : public RecognitionWorkflowsTest {
protected:
    std::optional<OCRError> retry(const QUuid& id, bool isScreenshot, const QString& language,
                                  std::function<void()> whileRunning = {}) {
        std::optional<std::optional<OCRError>> outcome;
        recognition().retryOCR(id, isScreenshot, language,
                               [&](std::optional<OCRError> error) { outcome = error; });
        if (whileRunning) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return model().ocrRequests().hasRequest(id); }, recognitionTimeout));
            whileRunning();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, recognitionTimeout));
        return outcome.value_or(OCRError::cancellation());
    }
};

TEST_F(RetryTest, ARetryReplacesTheStoredTextOfThatItemOnly) {
    const QImage image = textImage({"Retry reads this again"}, screenFont(20), 420, 70);
    const ScreenshotEntry target = addScreenshot(image);
    const ScreenshotEntry other = addScreenshot(image);
    for (const QUuid& id : {target.id, other.id}) {
        ASSERT_TRUE(model().screenshotStore().updateOCR(id, OCRResult{QStringLiteral("old"), {}, {}}));
    }
    EXPECT_EQ(retry(target.id, true, QStringLiteral("en-US")), std::nullopt);
    EXPECT_EQ(screenshot(target.id)->recognizedText, QStringLiteral("Retry reads this again"));
    EXPECT_EQ(screenshot(other.id)->recognizedText, QStringLiteral("old"));

    const QUuid image2 = copyImageFromAnotherApplication(image);
    EXPECT_EQ(retry(image2, false, QStringLiteral("en-US")), std::nullopt);
    EXPECT_EQ(entry(image2)->recognizedText, QStringLiteral("Retry reads this again"));
}

TEST_F(RetryTest, ARetryFailsWithTheReasonAndLeavesTheStoredTextAsItWas) {
    const ScreenshotEntry blank = addScreenshot(blankImage(300, 100));
    ASSERT_TRUE(model().screenshotStore().updateOCR(blank.id, OCRResult{QStringLiteral("old"), {}, {}}));
    const auto noText = retry(blank.id, true, QStringLiteral("en-US"));
    ASSERT_TRUE(noText);
    EXPECT_EQ(noText->description(), QStringLiteral("No text found"));
    EXPECT_EQ(screenshot(blank.id)->recognizedText, QStringLiteral("old"));

    EXPECT_EQ(retry(QUuid::createUuid(), true, QStringLiteral("en-US"))->code,
              OCRError::Code::fileReadNoSuchFile);
    const QUuid text = model().clipboardStore().recordText(QStringLiteral("not an image"))->id;
    EXPECT_EQ(retry(text, false, QStringLiteral("en-US"))->code, OCRError::Code::fileReadNoSuchFile);
    EXPECT_EQ(retry(blank.id, true, QStringLiteral("tlh"))->code, OCRError::Code::languageNotInstalled);

    // Removed while its text is being read.
    const ScreenshotEntry removed = addScreenshot(textImage({"Gone soon"}, screenFont(20), 300, 70));
    const auto changed = retry(removed.id, true, QStringLiteral("en-US"),
                               [&] { model().screenshotStore().deleteEntry(*screenshot(removed.id)); });
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->description(),
              QStringLiteral("This history item changed or was removed. Close this window "
                             "and retry on the current item."));
}

TEST_F(RecognitionWorkflowsTest, TheStartUpPassRecognisesEveryUnreadImageThenScansTheRestForBarcodes) {
    const QImage line = textImage({"Stored before the start"}, screenFont(20), 420, 70);
    QList<QUuid> unread;
    for (int index = 0; index < 3; ++index) {
        QImage variant = line;
        variant.setPixel(index, 0, qRgb(250, 250, 250)); // distinct content
        unread.append(copyImageFromAnotherApplication(variant));
    }
    const QUuid alreadyRead = copyImageFromAnotherApplication(blankImage(50, 50));
    ASSERT_TRUE(model().clipboardStore().updateOCR(alreadyRead, OCRResult{QStringLiteral("kept"), {}, {}}));
    const ScreenshotEntry stored = addScreenshot(line);

    await([&](auto done) { recognition().indexExistingImages(done); });
    for (const QUuid& id : unread) {
        EXPECT_EQ(entry(id)->recognizedText, QStringLiteral("Stored before the start"));
        EXPECT_EQ(entry(id)->detectedBarcodes, QList<DetectedBarcode>{});
    }
    EXPECT_EQ(screenshot(stored.id)->recognizedText, QStringLiteral("Stored before the start"));
    EXPECT_EQ(screenshot(stored.id)->detectedBarcodes, QList<DetectedBarcode>{});
    // Read before: its text stays, and the backfill gives it its barcode list.
    EXPECT_EQ(entry(alreadyRead)->recognizedText, QStringLiteral("kept"));
    EXPECT_EQ(entry(alreadyRead)->detectedBarcodes, QList<DetectedBarcode>{});
    EXPECT_TRUE(panels.toasts.isEmpty());
}

TEST_F(RecognitionWorkflowsTest, ACancelledStartUpPassStopsBeforeTheNextItem) {
    const QUuid first = copyImageFromAnotherApplication(textImage({"one"}, screenFont(20), 200, 70));
    const ScreenshotEntry second = addScreenshot(textImage({"two"}, screenFont(20), 200, 70));
    TaskCancellation task;
    task.cancel();
    await([&](auto done) { recognition().indexExistingImages(done, task); });
    EXPECT_FALSE(entry(first)->recognizedText);
    EXPECT_FALSE(screenshot(second.id)->recognizedText);
    EXPECT_FALSE(screenshot(second.id)->detectedBarcodes);
}

} // namespace
} // namespace corvalo
