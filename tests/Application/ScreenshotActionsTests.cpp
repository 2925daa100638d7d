// The screenshot actions of the model: saving through the save dialog, copying a
// capture, pinning a stored screenshot, and the sizes and places their panels take.
#include "AppModelHarness.h"
#include "RecordingPanelCoordinator.h"

#include "Application/CaptureActionViewModel.h"
#include "Application/ScreenshotActions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using testing::AppModelHarness;
using testing::RecordingPanelCoordinator;

QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScreenshotCapturePayload capturedPayload() {
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 200));
    image.setPixel(3, 5, qRgb(255, 0, 0));
    return {image, pngOf(image), QRect(100, 100, 64, 40)};
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ScreenshotActionRules, TheProposedNameIsTheLocalDateAndTime) {
    const QDateTime moment(QDate(2025, 1, 31), QTime(14, 25, 1));
    EXPECT_EQ(ScreenshotActions::defaultFileName(moment), QStringLiteral("Corvalo-2025-01-31-142501.png"));
}

TEST(ScreenshotActionRules, APinFitsTheImageWithinItsLimitsWithoutEverEnlargingIt) {
    const struct {
        QSize image;
        QSize expected;
    } cases[] = {
        {{4000, 3000}, {720, 540}}, // scaled down to the maximum
        {{100, 50}, {240, 160}},    // never below the minimum
        {{600, 400}, {600, 400}},   // fits: unchanged
        {{1440, 200}, {720, 160}},  // the wide side decides, the short one is held at its minimum
        {{300, 2160}, {240, 540}},  {{0, 0}, {720, 540}}, // no size: the maximum
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenshotActions::pinnedSize(c.image), c.expected)
            << c.image.width() << "x" << c.image.height();
    }
}

TEST(ScreenshotActionRules, APinIsSizedInPointsAndShowsTheImageInItsOwnProportions) {
    // 1240 × 240 pixels taken at scale 2 are 620 × 120 points.
    QImage retina(1240, 240, QImage::Format_RGB32);
    retina.setDevicePixelRatio(2);
    EXPECT_EQ(ScreenshotActions::pinnedSize(retina.deviceIndependentSize()), QSize(620, 160));
    QImage large(1600, 1200, QImage::Format_RGB32);
    large.setDevicePixelRatio(2);
    EXPECT_EQ(ScreenshotActions::pinnedSize(large.deviceIndependentSize()), QSize(720, 540));

    const struct {
        const char* name;
        QSizeF image;
        QSizeF panel;
        QRectF expected;
    } cases[] = {
        {"held at the minimum height", {620, 120}, {620, 160}, QRectF(0, 20, 620, 120)},
        {"a small image in the minimum panel", {100, 50}, {240, 160}, QRectF(0, 20, 240, 120)},
        {"a tall image", {100, 400}, {240, 160}, QRectF(100, 0, 40, 160)},
        {"the panel of its size", {400, 200}, {400, 200}, QRectF(0, 0, 400, 200)},
        {"scaled down to the panel", {4000, 3000}, {720, 540}, QRectF(0, 0, 720, 540)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenshotActions::pinnedImageRect(c.image, c.panel), c.expected) << c.name;
    }
}

TEST(ScreenshotActionRules, TheCapturePanelSitsUnderTheSelectionAndInsideTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(600, 284);
    const struct {
        const char* name;
        QRect selection;
        QPoint expected;
    } cases[] = {
        {"centred 10 below", QRect(600, 200, 400, 300), QPoint(500, 510)},
        {"near the bottom: 10 above", QRect(600, 800, 400, 200), QPoint(500, 506)},
        {"near the left edge: 8 inside", QRect(0, 100, 100, 100), QPoint(8, 210)},
        {"near the right edge: 8 inside", QRect(1850, 100, 60, 60), QPoint(1312, 170)},
        {"no room above or below: at the top", QRect(200, 100, 800, 900), QPoint(300, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenshotActions::capturePanelOrigin(c.selection, screen, panel), c.expected) << c.name;
    }
    // A second screen to the right keeps the panel on that screen.
    EXPECT_EQ(
        ScreenshotActions::capturePanelOrigin(QRect(1920, 0, 40, 40), QRect(1920, 0, 1280, 1024), panel),
        QPoint(1928, 50));
}

class ScreenshotActionsTest : public ::testing::Test {
protected:
    void SetUp() override { harness.model->setPanelCoordinator(&panels); }

    QString folder() const { return harness.home.path(); }

    AppModelHarness harness;
    RecordingPanelCoordinator panels;
};

TEST_F(ScreenshotActionsTest, SavingACaptureWritesItsPngAtTheChosenPathAndSaysSaved) {
    const ScreenshotCapturePayload payload = capturedPayload();
    panels.saveLocation = QDir(folder()).filePath(QStringLiteral("shot.png"));

    harness.model->saveScreenshot(payload);

    ASSERT_EQ(panels.proposedSaveNames.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Corvalo-\d{4}-\d{2}-\d{2}-\d{6}\.png$)"))
                    .match(panels.proposedSaveNames.constFirst())
                    .hasMatch())
        << panels.proposedSaveNames.constFirst().toStdString();
    EXPECT_EQ(contentsOf(*panels.saveLocation), payload.pngData());
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts.constFirst().message, QStringLiteral("Saved"));
    EXPECT_FALSE(harness.model->lastErrorMessage());
}

TEST_F(ScreenshotActionsTest, SavingAStoredScreenshotCopiesItsFileAndACancelDoesNothing) {
    const ScreenshotCapturePayload payload = capturedPayload();
    const auto stored = harness.model->screenshotStore().add(payload.pngData(), 64, 40);
    ASSERT_TRUE(stored);

    panels.saveLocation = std::nullopt; // the user cancels
    harness.model->saveScreenshot(*stored);
    EXPECT_TRUE(panels.toasts.isEmpty());
    EXPECT_FALSE(harness.model->lastErrorMessage());

    panels.saveLocation = QDir(folder()).filePath(QStringLiteral("stored.png"));
    harness.model->saveScreenshot(*stored);
    EXPECT_EQ(contentsOf(*panels.saveLocation),
              contentsOf(harness.model->screenshotStore().imageURL(*stored).toLocalFile()));
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_EQ(panels.toasts.constFirst().message, QStringLiteral("Saved"));
}

TEST_F(ScreenshotActionsTest, ATargetThatCannotBeWrittenGivesAnErrorAndLeavesNothingBehind) {
    // A regular file where the folder should be: not writable even for the superuser.
    const QString notAFolder = QDir(folder()).filePath(QStringLiteral("plain-file"));
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    panels.saveLocation = notAFolder + QStringLiteral("/shot.png");

    harness.model->saveScreenshot(capturedPayload());

    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_NE(panels.toasts.constFirst().message, QStringLiteral("Saved"));
    EXPECT_EQ(panels.toasts.constFirst().symbol, QStringLiteral("exclamationmark.triangle"));
    ASSERT_TRUE(harness.model->lastErrorMessage());
    EXPECT_EQ(*harness.model->lastErrorMessage(), panels.toasts.constFirst().message);
    EXPECT_FALSE(QFile::exists(*panels.saveLocation));

    // A stored screenshot whose file has gone: nothing is written at the chosen path.
    const auto stored = harness.model->screenshotStore().add(capturedPayload().pngData(), 64, 40);
    ASSERT_TRUE(stored);
    QFile::remove(harness.model->screenshotStore().imageURL(*stored).toLocalFile());
    panels.saveLocation = QDir(folder()).filePath(QStringLiteral("gone.png"));
    harness.model->saveScreenshot(*stored);
    EXPECT_FALSE(QFile::exists(*panels.saveLocation));
    EXPECT_EQ(panels.toasts.size(), 2);
    EXPECT_EQ(panels.toasts.last().symbol, QStringLiteral("exclamationmark.triangle"));
}

TEST_F(ScreenshotActionsTest, CopyingACaptureSaysCopiedOnlyWhenTheClipboardTookIt) {
    const ScreenshotCapturePayload payload = capturedPayload();

    harness.pasteboard.refusesWrites = true;
    EXPECT_FALSE(harness.model->copyScreenshot(payload));
    ASSERT_EQ(panels.toasts.size(), 1);
    EXPECT_NE(panels.toasts.constFirst().message, QStringLiteral("Copied"));
    EXPECT_EQ(panels.toasts.constFirst().symbol, QStringLiteral("exclamationmark.triangle"));

    harness.pasteboard.refusesWrites = false;
    EXPECT_TRUE(harness.model->copyScreenshot(payload));
    ASSERT_EQ(panels.toasts.size(), 2);
    EXPECT_EQ(panels.toasts.last().message, QStringLiteral("Copied"));
    // An own write: no history entry.
    EXPECT_TRUE(harness.model->clipboardStore().entries().isEmpty());
}

TEST_F(ScreenshotActionsTest, PinningAStoredScreenshotOpensAPinWithItsImageUnlessItCannotBeRead) {
    const ScreenshotCapturePayload payload = capturedPayload();
    const auto stored = harness.model->screenshotStore().add(payload.pngData(), 64, 40);
    ASSERT_TRUE(stored);

    harness.model->pinScreenshot(*stored);
    ASSERT_EQ(panels.pinnedImages.size(), 1);
    EXPECT_EQ(panels.pinnedImages.constFirst().size(), QSize(64, 40));
    EXPECT_EQ(panels.pinnedImages.constFirst().pixel(3, 5), qRgb(255, 0, 0));

    QFile::remove(harness.model->screenshotStore().imageURL(*stored).toLocalFile());
    harness.model->pinScreenshot(*stored);
    EXPECT_EQ(panels.pinnedImages.size(), 1);
    EXPECT_TRUE(panels.toasts.isEmpty());
}

TEST_F(ScreenshotActionsTest, TheCapturePanelPinsTheCaptureAtTheScaleItWasTakenAt) {
    const ScreenshotCapturePayload taken = capturedPayload();
    const ScreenshotCapturePayload payload(taken.image(), taken.pngData(), QRect(100, 100, 32, 20), 2.0);
    const auto stored = harness.model->screenshotStore().add(payload.pngData(), 64, 40, payload.scale());
    ASSERT_TRUE(stored);
    CaptureActionViewModel viewModel(*harness.model, payload, *stored);
    viewModel.pinScreenshot();
    ASSERT_EQ(panels.pinnedImages.size(), 1);
    EXPECT_EQ(panels.pinnedImages.constFirst().deviceIndependentSize(), QSizeF(32, 20));
    EXPECT_EQ(panels.pinnedImages.constFirst().pixel(3, 5), qRgb(255, 0, 0));
}

} // namespace
} // namespace corvalo

namespace corvalo {
namespace {

TEST(CaptureActionKeys, CtrlLettersReturnAndEscapeActOtherKeysPassOn) {
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<CaptureActionKey> expected;
    } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, CaptureActionKey::close},
        {"Escape with any modifier", Qt::Key_Escape, ctrl | Qt::ShiftModifier, CaptureActionKey::close},
        {"Return", Qt::Key_Return, Qt::NoModifier, CaptureActionKey::copy},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, CaptureActionKey::copy},
        {"Super+Return", Qt::Key_Return, Qt::MetaModifier, std::nullopt},
        {"Ctrl+C", Qt::Key_C, ctrl, CaptureActionKey::copy},
        {"Ctrl+Shift+C", Qt::Key_C, ctrl | Qt::ShiftModifier, CaptureActionKey::copy},
        {"Ctrl+Alt+C", Qt::Key_C, ctrl | Qt::AltModifier, std::nullopt},
        {"Super+C", Qt::Key_C, Qt::MetaModifier, std::nullopt},
        {"Ctrl+O", Qt::Key_O, ctrl, CaptureActionKey::extract},
        {"Ctrl+P", Qt::Key_P, ctrl, CaptureActionKey::pin},
        {"Ctrl+S", Qt::Key_S, ctrl, CaptureActionKey::save},
        {"Ctrl+W, the desktop's close key", Qt::Key_W, ctrl, CaptureActionKey::close},
        {"plain S", Qt::Key_S, Qt::NoModifier, std::nullopt},
        {"Ctrl+X", Qt::Key_X, ctrl, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(captureActionKey(c.key, c.modifiers), c.expected) << c.name;
    }
}

} // namespace
} // namespace corvalo
