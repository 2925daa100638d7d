// The model's capture runs: the selection it opens, what a chosen area becomes in each
// mode, and the runs that must end without any effect.
#include "AppModelHarness.h"
#include "FakeScreenSelection.h"
#include "RecordingPanelCoordinator.h"

#include "Capture/FrozenScreens.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>

namespace corvalo {
namespace {

int permissionBits(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

using testing::AppModelHarness;
using testing::FakeScreenSelection;
using testing::RecordingPanelCoordinator;

// Text recognition as the OCR run and the stored screenshot use it.
class RecordingRecognition final : public CaptureRecognizing {
public:
    void recognizeCapturedText(const ScreenshotCapturePayload& payload, TextCompletion completion) override {
        recognizedImages.append(payload.image());
        QTimer::singleShot(0, [this, completion] { completion(answer); });
    }
    void copyRecognizedText(const QString& text) override { copiedTexts.append(text); }
    void recognizeStoredScreenshot(const ScreenshotCapturePayload& payload,
                                   const QUuid& screenshotID) override {
        storedScreenshots.append({payload.sourceRect(), screenshotID});
    }

    TextResult answer = QString();
    QList<QImage> recognizedImages;
    QStringList copiedTexts;
    QList<QPair<QRect, QUuid>> storedScreenshots;
};

// A 1000 × 700 display with a different colour in every pixel.
std::shared_ptr<FrozenScreens> patternedScreen() {
    QImage image(1000, 700, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256)));
        }
    }
    return std::make_shared<FrozenScreens>(
        QList<FrozenScreens::Display>{{CaptureDisplay{0, QRect(0, 0, 1000, 700), 1.0}, image}});
}

class AppModelCapture : public ::testing::Test {
protected:
    void SetUp() override {
        model.setPanelCoordinator(&panels);
        model.setScreenSelection(&selection);
        model.start();
    }

    ScreenSelecting::Outcome chosen(const QRect& rect) { return ScreenSelectionResult{rect, screen}; }

    // The model is declared last so that it stops before what it was given goes.
    RecordingPanelCoordinator panels;
    FakeScreenSelection selection;
    std::shared_ptr<FrozenScreens> screen = patternedScreen();
    AppModelHarness harness;
    AppModel& model = *harness.model;
};

TEST_F(AppModelCapture, AScreenshotIsStoredAndCopiedWithoutAHistoryEntryOrAnyMessage) {
    QSignalSpy errors(&model, &AppModel::lastErrorMessageChanged);
    model.beginCapture(CaptureMode::screenshot);

    ASSERT_EQ(selection.presentations.size(), 1);
    EXPECT_EQ(selection.presentations.first().instruction, QStringLiteral("Drag to select an area"));
    EXPECT_FALSE(selection.presentations.first().highlightedFrame);
    EXPECT_EQ(panels.requests.mid(0, 2), (QStringList{QStringLiteral("rememberExternalFrontmostApplication"),
                                                      QStringLiteral("closeTransientPanels")}));
    ASSERT_TRUE(model.screenSelectionRuns().currentID);

    selection.end(chosen(QRect(100, 100, 400, 300)));
    EXPECT_EQ(panels.captureSelectionFinishes, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.screenshotStore().entries().isEmpty(); }));

    const ScreenshotEntry stored = model.screenshotStore().entries().first();
    EXPECT_EQ(stored.pixelWidth, 400);
    EXPECT_EQ(stored.pixelHeight, 300);
    const QString path = model.screenshotStore().imageURL(stored).toLocalFile();
    EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("Screenshots"));
    EXPECT_EQ(permissionBits(path), 0600);
    const QImage expected = screen->image(0).copy(100, 100, 400, 300);
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), expected);

    // The image is on the clipboard as the program's own write, with no history entry.
    const QImage copied = QImage::fromData(harness.pasteboard.contents().value(QStringLiteral("public.png")));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), expected);
    model.clipboardController().poll();
    EXPECT_TRUE(model.clipboardStore().entries().isEmpty());
    EXPECT_TRUE(panels.toasts.isEmpty());
    EXPECT_TRUE(panels.captureActionScreenshots.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(model.screenSelectionRuns().currentID);
}

TEST_F(AppModelCapture, TheStoredScreenshotIsRecognisedAfterAShortDelay) {
    RecordingRecognition recognition;
    model.setCaptureRecognition(&recognition);
    model.beginCapture(CaptureMode::screenshot);
    selection.end(chosen(QRect(10, 20, 30, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.screenshotStore().entries().isEmpty(); }));
    const QUuid id = model.screenshotStore().entries().first().id;
    EXPECT_TRUE(recognition.storedScreenshots.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !recognition.storedScreenshots.isEmpty(); }, 2000));
    EXPECT_EQ(recognition.storedScreenshots.first(), qMakePair(QRect(10, 20, 30, 40), id));
    EXPECT_TRUE(recognition.recognizedImages.isEmpty());
}

TEST_F(AppModelCapture, AScreenshotTheClipboardRefusesIsKeptAndItsActionsOffered) {
    harness.pasteboard.refusesWrites = true;
    model.beginCapture(CaptureMode::screenshot);
    selection.end(chosen(QRect(0, 0, 50, 50)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.captureActionScreenshots.isEmpty(); }));
    ASSERT_EQ(model.screenshotStore().entries().size(), 1);
    EXPECT_EQ(panels.captureActionScreenshots.first().id, model.screenshotStore().entries().first().id);
}

TEST_F(AppModelCapture, EscapeEndsTheRunWithoutAnyEffect) {
    QSignalSpy errors(&model, &AppModel::lastErrorMessageChanged);
    model.beginCapture(CaptureMode::screenshot);
    selection.end(ScreenCaptureError::cancelled);
    QTest::qWait(50);

    EXPECT_FALSE(model.screenSelectionRuns().currentID);
    EXPECT_EQ(panels.captureSelectionFinishes, 1);
    EXPECT_TRUE(model.screenshotStore().entries().isEmpty());
    EXPECT_TRUE(harness.pasteboard.contents().isEmpty());
    EXPECT_TRUE(panels.toasts.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(AppModelCapture, ANewCaptureReplacesTheSelectionAndTheOldCompletionChangesNothing) {
    model.beginCapture(CaptureMode::screenshot);
    const ScreenSelecting::Completion first = selection.completions.first();
    const int teardownsBefore = selection.teardowns;
    model.beginCapture(CaptureMode::screenshot);
    EXPECT_EQ(selection.teardowns, teardownsBefore + 1);
    ASSERT_EQ(selection.presentations.size(), 2);

    first(chosen(QRect(0, 0, 100, 100)));
    first(ScreenCaptureError::cancelled);
    QTest::qWait(50);
    EXPECT_TRUE(model.screenshotStore().entries().isEmpty());
    EXPECT_EQ(panels.captureSelectionFinishes, 0);
    EXPECT_TRUE(model.screenSelectionRuns().currentID);

    selection.end(chosen(QRect(0, 0, 100, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.screenshotStore().entries().size() == 1; }));
}

TEST_F(AppModelCapture, ACaptureThatEndsAfterStopStoresNothing) {
    model.beginCapture(CaptureMode::screenshot);
    selection.end(chosen(QRect(0, 0, 600, 600)));
    // The PNG is being encoded on a worker thread while the model stops.
    model.stop();
    EXPECT_GE(selection.teardowns, 2);
    QTest::qWait(300);
    EXPECT_TRUE(model.screenshotStore().entries().isEmpty());
    EXPECT_TRUE(harness.pasteboard.contents().isEmpty());
    EXPECT_TRUE(panels.toasts.isEmpty());
}

TEST_F(AppModelCapture, AnAreaOffTheScreenIsReportedAsACaptureError) {
    model.beginCapture(CaptureMode::screenshot);
    selection.end(chosen(QRect(2000, 0, 100, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.lastErrorMessage().has_value(); }));
    const QString message = QStringLiteral("The selected area is not on a connected display.");
    EXPECT_EQ(*model.lastErrorMessage(), message);
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts.first().message, message);
    EXPECT_EQ(panels.toasts.first().symbol, QStringLiteral("exclamationmark.triangle"));
    EXPECT_TRUE(model.screenshotStore().entries().isEmpty());
}

TEST_F(AppModelCapture, AScreenshotThatCannotBeSavedIsReportedAndNotCopied) {
    // The screenshot folder was replaced by a file: the PNG cannot be written.
    const QString folder = harness.home.dataFolder() + QStringLiteral("/Screenshots");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    model.beginCapture(CaptureMode::screenshot);
    selection.end(chosen(QRect(0, 0, 50, 50)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.lastErrorMessage().has_value(); }));
    // With the reason, which names the folder the user can mend.
    const QString message =
        QStringLiteral(
            "The screenshot could not be saved (~/.local/share/org.corvalo.Corvalo/Screenshots: %1).")
            .arg(QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_EQ(*model.lastErrorMessage(), message);
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts.first().message, message);
    EXPECT_TRUE(model.screenshotStore().entries().isEmpty());
    EXPECT_TRUE(harness.pasteboard.contents().isEmpty());
    EXPECT_TRUE(panels.captureActionScreenshots.isEmpty());
}

TEST_F(AppModelCapture, AnOCRCaptureStoresNoScreenshotAndSaysWhatItFound) {
    struct Case {
        const char* name;
        bool withRecognition;
        CaptureRecognizing::TextResult answer;
        QStringList copied;
        std::optional<QString> toast;
        std::optional<QString> error;
    };
    const QString noText = QStringLiteral("No text found");
    const QString failure = QStringLiteral("The text could not be read.");
    const Case cases[] = {
        {"before recognition is plugged in", false, QString(), {}, noText, std::nullopt},
        {"an area without text", true, QString(), {}, noText, std::nullopt},
        {"an area with text",
         true,
         QStringLiteral("Invoice 42"),
         {QStringLiteral("Invoice 42")},
         std::nullopt,
         std::nullopt},
        {"a failed recognition", true, CaptureRecognitionFailure{failure}, {}, failure, failure},
    };
    for (const Case& c : cases) {
        RecordingPanelCoordinator casePanels;
        model.setPanelCoordinator(&casePanels);
        RecordingRecognition recognition;
        recognition.answer = c.answer;
        model.setCaptureRecognition(c.withRecognition ? &recognition : nullptr);
        const std::optional<QString> errorBefore = model.lastErrorMessage();

        model.beginCapture(CaptureMode::ocr);
        selection.end(chosen(QRect(10, 10, 200, 50)));
        QTest::qWaitFor([&] { return !casePanels.toasts.isEmpty() || !recognition.copiedTexts.isEmpty(); });
        QTest::qWait(20);

        EXPECT_EQ(recognition.copiedTexts, c.copied) << c.name;
        if (c.withRecognition) {
            ASSERT_EQ(recognition.recognizedImages.size(), 1) << c.name;
            EXPECT_EQ(recognition.recognizedImages.first().size(), QSize(200, 50)) << c.name;
        }
        EXPECT_EQ(casePanels.toasts.size(), c.toast ? 1 : 0) << c.name;
        if (c.toast && !casePanels.toasts.isEmpty()) {
            EXPECT_EQ(casePanels.toasts.first().message, *c.toast) << c.name;
        }
        EXPECT_EQ(model.lastErrorMessage(), c.error ? c.error : errorBefore) << c.name;
        EXPECT_TRUE(model.screenshotStore().entries().isEmpty()) << c.name;
        EXPECT_TRUE(harness.pasteboard.contents().isEmpty()) << c.name;
        model.setCaptureRecognition(nullptr);
    }
    model.setPanelCoordinator(&panels);
}

TEST_F(AppModelCapture, PresentingAScreenshotStoresItAndOffersItsActions) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ASSERT_TRUE(model.presentScreenshot(ScreenshotCapturePayload(image, png, QRect())).ok());
    ASSERT_EQ(model.screenshotStore().entries().size(), 1);
    ASSERT_EQ(panels.captureActionScreenshots.size(), 1);
    EXPECT_EQ(panels.captureActionScreenshots.first().id, model.screenshotStore().entries().first().id);
}

TEST_F(AppModelCapture, APinShowsTheScreenshotAsLargeAsItWasOnItsScreen) {
    // 400 × 200 points of a screen of scale 2.
    QImage pixels(800, 400, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    auto retina = std::make_shared<FrozenScreens>(QList<FrozenScreens::Display>{
        {CaptureDisplay{0, QRect(0, 0, 500, 350), 2.0}, pixels.scaled(1000, 700)}});
    model.beginCapture(CaptureMode::screenshot);
    selection.end(ScreenSelectionResult{QRect(50, 50, 400, 200), retina});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.screenshotStore().entries().isEmpty(); }));
    const ScreenshotEntry stored = model.screenshotStore().entries().first();
    EXPECT_EQ(stored.pixelWidth, 800);
    EXPECT_EQ(stored.pixelsPerPoint, 2.0);

    // Pinned from the library.
    model.pinScreenshot(stored);
    ASSERT_EQ(panels.pinnedImages.size(), 1);
    EXPECT_EQ(panels.pinnedImages.first().size(), QSize(800, 400));
    EXPECT_EQ(panels.pinnedImages.first().deviceIndependentSize(), QSizeF(400, 200));
}

} // namespace
} // namespace corvalo
