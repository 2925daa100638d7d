#pragma once

#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Clipboard/ClipboardStore.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"

#include "ReadCountingPasteboard.h"

#include "FakeApplicationWorkspace.h"
#include "InMemoryPasteboard.h"
#include "PeerProcess.h"
#include "RecordingKeystrokePoster.h"

#include <QBuffer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace corvalo {

// A source-context reader that answers what the test says, remembers what it was asked
// and where, and, while gated, waits until the test lets it answer.
class ScriptedSourceContextReader {
public:
    struct Call {
        qint32 processIdentifier;
        QString copiedText;
        bool onMainThread;
    };

    std::optional<ClipboardSourceContext> answer;

    std::optional<ClipboardSourceContext> read(qint32 processIdentifier, const QString& copiedText) {
        std::optional<ClipboardSourceContext> result;
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append({processIdentifier, copiedText, QThread::currentThread() == m_mainThread});
            result = answer;
        }
        m_arrived.release();
        if (m_gated) {
            m_proceed.acquire();
        }
        return result;
    }

    QList<Call> calls() {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    // Readings wait for `release()` from now on.
    void gate() { m_gated = true; }
    // Lets the event loop run until a reading has begun (the reading starts from it).
    bool waitForReading() {
        return corvalo::testing::waitUntil([&] { return m_arrived.tryAcquire(); });
    }
    // Lets the waiting reading answer; later readings no longer wait.
    void release() {
        m_gated = false;
        m_proceed.release();
    }

private:
    QThread* const m_mainThread = QThread::currentThread();
    QMutex m_mutex;
    QList<Call> m_calls;
    QSemaphore m_arrived;
    QSemaphore m_proceed;
    std::atomic<bool> m_gated{false};
};

inline QImage testImage(QRgb colour = qRgb(20, 120, 220)) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A controller over the test doubles, in a temporary data folder.
class ClipboardControllerTest : public ::testing::Test {
protected:
    using Clock = ClipboardController::Clock;

    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    ClipboardStore store{settings};
    corvalo::testing::InMemoryPasteboard pasteboard;
    ReadCountingPasteboard watched{pasteboard};
    PasteboardWritingAdapter writer{pasteboard};
    corvalo::testing::FakeApplicationWorkspace workspace;
    corvalo::testing::RecordingKeystrokePoster keystrokes;
    corvalo::testing::InMemoryPasteboard primarySelection;
    std::shared_ptr<ScriptedSourceContextReader> reader = std::make_shared<ScriptedSourceContextReader>();
    const RunningApplication editor = corvalo::testing::testApplication(11, 4242, QStringLiteral("Editor"));

    std::unique_ptr<ClipboardController> controller = makeController();

    ClipboardControllerTest() { workspace.frontmost = editor; }

    std::unique_ptr<ClipboardController> makeController() {
        return std::make_unique<ClipboardController>(
            store, settings,
            ClipboardController::Platform{.pasteboard = watched,
                                          .writer = writer,
                                          .workspace = workspace,
                                          .keystrokes = keystrokes,
                                          .primarySelection = &primarySelection},
            [reader = reader](qint32 process, const QString& text) { return reader->read(process, text); });
    }

    void changeSettings(const std::function<void(AppSettings&)>& change) {
        AppSettings changed = settings.settings();
        change(changed);
        settings.setSettings(changed);
    }

    // The texts of the history, newest first (files and images as their titles).
    QStringList history() const {
        QStringList titles;
        for (const ClipboardEntry& entry : store.entries()) {
            titles.append(entry.text.value_or(entry.displayTitle()));
        }
        return titles;
    }

    // Lets a source-context reading run to its end.
    bool waitForSourceContextCapture() {
        return corvalo::testing::waitUntil([&] { return !controller->isCapturingSourceContext(); });
    }
};

} // namespace corvalo
