#pragma once

// The clipboard watcher and writer over the real X11 layers, with xclip and the tests'
// own peers as the other applications: what their tests share.
#include "Clipboard/ClipboardContent.h"
#include "Clipboard/ClipboardController.h"
#include "Clipboard/ClipboardStore.h"
#include "Clipboard/X11ClipboardWatching.h"
#include "Persistence/SettingsStore.h"
#include "support/TemporaryHome.h"

#include "PeerProcess.h"
#include "ReadCountingPasteboard.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QTimer>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using namespace std::chrono_literals;
using corvalo::testing::PeerProcess;
using corvalo::testing::processEventsFor;
using corvalo::testing::runToEnd;
using corvalo::testing::waitUntil;

const QString clipboardPeer = QStringLiteral(CORVALO_CLIPBOARD_PEER);
const QString windowPeer = QStringLiteral(CORVALO_WINDOW_PEER);

// Another client's copy that lasts as long as the returned process.
std::unique_ptr<PeerProcess> xclipCopy(const QString& target, const QByteArray& bytes,
                                       const QString& selection = QStringLiteral("clipboard")) {
    // -quiet keeps it in the foreground; it reports every request it answers on stderr.
    return std::make_unique<PeerProcess>(QStringLiteral("xclip"),
                                         QStringList{"-quiet", "-selection", selection, "-t", target, "-i"},
                                         bytes, PeerProcess::Errors::hidden);
}

std::optional<QByteArray> xclipPaste(const QString& target) {
    return runToEnd(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
}

QImage testImage(int width = 9, int height = 7) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(25 * x, 30 * y, 160));
        }
    }
    return image;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The processes and texts the source-context reader was asked about (on a worker thread).
class SourceContextRequests {
public:
    void note(qint32 process, const QString& text) {
        QMutexLocker lock(&m_mutex);
        m_requests.append({process, text});
    }
    QList<QPair<qint32, QString>> all() {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    QMutex m_mutex;
    QList<QPair<qint32, QString>> m_requests;
};

class ClipboardControllerX11Test : public ::testing::Test {
protected:
    corvalo::testing::TemporaryHome home;
    SettingsStore settings;
    ClipboardStore store{settings};
    X11Pasteboard clipboard;
    X11Pasteboard primarySelection{X11Selection::primary};
    ReadCountingPasteboard watched{clipboard};
    PasteboardWritingAdapter writer{clipboard};
    X11ApplicationWorkspace workspace;
    X11KeystrokePoster keystrokes{workspace, nullptr, X11KeystrokePoster::Timing{300ms, 10ms}};
    std::shared_ptr<SourceContextRequests> sourceContextRequests = std::make_shared<SourceContextRequests>();
    std::unique_ptr<PeerProcess> window;
    std::vector<std::unique_ptr<PeerProcess>> owners;
    std::unique_ptr<ClipboardController> controller;

    void SetUp() override {
        // Every test starts from a clipboard nobody else holds.
        clipboard.clearContents();
        processEventsFor(50ms);
        controller = makeController();
    }

    void TearDown() override {
        controller.reset();
        runToEnd(QStringLiteral("xdotool"), {"keyup", "shift", "alt", "ctrl"});
    }

    std::unique_ptr<ClipboardController> makeController() {
        return std::make_unique<ClipboardController>(
            store, settings,
            ClipboardController::Platform{.pasteboard = watched,
                                          .writer = writer,
                                          .workspace = workspace,
                                          .keystrokes = keystrokes,
                                          .primarySelection = &primarySelection},
            [requests = sourceContextRequests](qint32 process, const QString& text) {
                requests->note(process, text);
                return std::optional<ClipboardSourceContext>();
            });
    }

    // Opens a window of the tests' editor peer and waits until it is in front.
    RunningApplication openWindow(const QStringList& arguments) {
        window = std::make_unique<PeerProcess>(windowPeer, arguments);
        const auto ready = window->waitForLine(QStringLiteral("ready "));
        EXPECT_TRUE(ready);
        const quint64 id = ready ? ready->section(u' ', 1).toULongLong() : 0;
        EXPECT_TRUE(waitUntil([&] {
            const auto frontmost = workspace.frontmostApplication();
            return frontmost && frontmost->window == id;
        }));
        return workspace.frontmostApplication().value_or(RunningApplication{});
    }

    // Waits until the clipboard has seen another client's copy, then polls once.
    void pollAfterCopy(qint64 before) {
        ASSERT_TRUE(waitUntil([&] { return clipboard.changeCount() != before; }));
        controller->poll();
    }

    // Another client's copy, then one poll. The owner lives until the test ends: an owner
    // that went away would change the clipboard once more.
    void copyAndPoll(const QString& target, const QByteArray& bytes) {
        const qint64 before = clipboard.changeCount();
        owners.push_back(xclipCopy(target, bytes));
        pollAfterCopy(before);
    }

    void offerAndPoll(const QStringList& options) {
        const qint64 before = clipboard.changeCount();
        owners.push_back(std::make_unique<PeerProcess>(clipboardPeer, QStringList{"offer"} + options));
        EXPECT_TRUE(owners.back()->waitForLine(QStringLiteral("ready")));
        pollAfterCopy(before);
    }

    QStringList history() const {
        QStringList titles;
        for (const ClipboardEntry& entry : store.entries()) {
            titles.append(entry.text.value_or(entry.displayTitle()));
        }
        return titles;
    }

    QString imageFolder() const { return QDir(home.dataFolder()).filePath(QStringLiteral("Clipboard")); }
};

} // namespace
} // namespace corvalo
