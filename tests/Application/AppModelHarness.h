#pragma once

#include "Application/AppModel.h"
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "ScreenshotCaptureInterface/ScreenshotCapturePayload.h"
#include "support/TemporaryHome.h"
#include "support/TestHotKeyGrabber.h"

#include "FakeApplicationWorkspace.h"
#include "FixedAccessibilityTrust.h"
#include "InMemoryPasteboard.h"
#include "RecordingKeystrokePoster.h"

#include <QBuffer>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo::testing {

// A white 640 × 480 screenshot taken at `source`, with its PNG.
inline ScreenshotCapturePayload whiteScreenshot(const QRect& source) {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {image, png, source};
}

// An application model in a temporary home, over the test hot-key grabber and the
// in-memory clipboard doubles.
class AppModelHarness {
public:
    // `copiedBeforeLaunch`: what another application had copied before the program started;
    // `beforeLaunch` writes the files the program finds in its data folder; the history is
    // read at once unless `historyOpening` asks for the program's background read.
    explicit AppModelHarness(const std::optional<QString>& copiedBeforeLaunch = std::nullopt,
                             const std::function<void(const TemporaryHome&)>& beforeLaunch = {},
                             ClipboardStore::Opening historyOpening = ClipboardStore::Opening::now) {
        if (beforeLaunch) {
            beforeLaunch(home);
        }
        if (copiedBeforeLaunch) {
            pasteboard.simulateTextCopy(*copiedBeforeLaunch);
        }
        model = std::make_unique<AppModel>(
            grabber,
            [this](ClipboardStore& store, const SettingsStore& settings) {
                return std::make_shared<ClipboardController>(
                    store, settings,
                    ClipboardController::Platform{pasteboard, writer, workspace, keystrokes, nullptr},
                    [](qint32, const QString&) { return std::optional<ClipboardSourceContext>(); });
            },
            nullptr, historyOpening);
    }

    // Another application copies the text and the watcher looks at once.
    void copyFromAnotherApplication(const QString& text) {
        pasteboard.simulateTextCopy(text);
        model->clipboardController().poll();
    }

    TemporaryHome home;
    TestHotKeyGrabber grabber;
    InMemoryPasteboard pasteboard;
    PasteboardWritingAdapter writer{pasteboard};
    FakeApplicationWorkspace workspace;
    RecordingKeystrokePoster keystrokes;
    FixedAccessibilityTrust trust;
    std::unique_ptr<AppModel> model;
};

} // namespace corvalo::testing
