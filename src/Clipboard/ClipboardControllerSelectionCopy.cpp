// The copy-the-selection request of the show-clipboard hot key.
#include "Clipboard/ClipboardController.h"

#include "Clipboard/ClipboardPasteboardWriting.h"
#include "Platform/ApplicationWorkspace.h"
#include "Platform/KeystrokePosting.h"

#include <QPointer>

namespace corvalo {

void ClipboardController::beginSelectionCopy(const ClipboardSourceMetadata& source,
                                             std::chrono::milliseconds timeout,
                                             std::function<void()> onCapture) {
    m_pendingSelectionCopy = PendingSelectionCopy{
        .baseline = m_platform.pasteboard.changeCount(),
        .source = source,
        .deadline = Clock::now() + timeout,
        .onCapture = std::move(onCapture),
        .onCompletion = {},
        .serial = ++m_selectionCopySerial,
    };
}

void ClipboardController::copySelection(const RunningApplication& source, std::function<void()> onCapture,
                                        std::function<void(bool posted)> posted) {
    // Begun before the keystroke, so that its baseline is the count before the copy.
    beginSelectionCopy(ClipboardSourceMetadata::of(source), selectionCopyTimeout, std::move(onCapture));
    const QPointer<ClipboardController> self(this);
    auto finish = [self, serial = m_selectionCopySerial, posted = std::move(posted)](bool sent) {
        if (!self) {
            return;
        }
        if (!sent && self->m_pendingSelectionCopy && self->m_pendingSelectionCopy->serial == serial) {
            self->cancelSelectionCopy();
        }
        if (posted) {
            posted(sent);
        }
    };
    if (source.isTerminal) {
        // Ctrl+C would interrupt the program running in the terminal.
        QTimer::singleShot(
            0, this, [this, source, finish = std::move(finish)] { finish(offerTerminalSelection(source)); });
        return;
    }
    m_platform.keystrokes.post(Keystroke::copy, source, std::move(finish));
}

bool ClipboardController::offerTerminalSelection(const RunningApplication& terminal) {
    // PRIMARY is whatever was selected last, anywhere: only a selection the terminal
    // itself holds is what the user selected there.
    if (m_platform.primarySelection == nullptr || !m_platform.workspace.holdsPrimarySelection(terminal)) {
        return false;
    }
    // A selection a password manager marked is neither copied nor recorded.
    if (isConcealed(m_platform.primarySelection->types())) {
        return false;
    }
    const auto text = m_platform.primarySelection->string(QString(pasteboardtype::utf8PlainText));
    if (!text || text->isEmpty()) {
        return false;
    }
    // Left unmarked: the pending request records it under the terminal's name.
    m_platform.writer.clearContents();
    return m_platform.writer.setString(*text, QString(pasteboardtype::utf8PlainText));
}

bool ClipboardController::captureSelectionCopyIfNeeded(Clock::time_point now) {
    if (!m_pendingSelectionCopy || m_pendingSelectionCopy->awaitingRecording) {
        return false;
    }
    const qint64 changeCount = m_platform.pasteboard.changeCount();
    if (changeCount == m_pendingSelectionCopy->baseline) {
        if (now >= m_pendingSelectionCopy->deadline) {
            endSelectionCopy();
        }
        return false;
    }
    const QSet<QString> types = m_platform.pasteboard.types();
    if (isConcealed(types)) {
        capturePasteboardChangeIfNeeded(std::nullopt);
        endSelectionCopy();
        return false;
    }
    if (types.contains(pasteboardtype::remoteClipboard)) {
        // Recorded as its own item; the request goes on waiting for the real copy.
        capturePasteboardChangeIfNeeded(std::nullopt);
    } else if (const CaptureOutcome outcome = capturePasteboardChangeIfNeeded(m_pendingSelectionCopy->source);
               outcome == CaptureOutcome::recorded) {
        answerSelectionCopy();
        return true;
    } else if (outcome == CaptureOutcome::preparing && m_pendingSelectionCopy) {
        // It arrived in time; the request ends once it is recorded (finishRecording).
        m_pendingSelectionCopy->awaitingRecording = true;
        return false;
    }
    // A copy that was not recorded (declined, empty) only moves the baseline.
    if (m_pendingSelectionCopy) {
        m_pendingSelectionCopy->baseline = changeCount;
        if (now >= m_pendingSelectionCopy->deadline) {
            endSelectionCopy();
        }
    }
    return false;
}

void ClipboardController::answerSelectionCopy() {
    if (!m_pendingSelectionCopy) {
        return;
    }
    PendingSelectionCopy request = std::move(*m_pendingSelectionCopy);
    m_pendingSelectionCopy.reset();
    if (request.onCapture) {
        request.onCapture();
    }
    if (request.onCompletion) {
        request.onCompletion();
    }
}

void ClipboardController::endSelectionCopy() {
    if (!m_pendingSelectionCopy) {
        return;
    }
    const std::function<void()> completion = std::move(m_pendingSelectionCopy->onCompletion);
    m_pendingSelectionCopy.reset();
    if (completion) {
        completion();
    }
}

bool ClipboardController::completeAfterSelectionCopy(std::function<void()> completion) {
    if (!m_pendingSelectionCopy) {
        return false;
    }
    m_pendingSelectionCopy->onCompletion = std::move(completion);
    return true;
}

bool ClipboardController::selectionCopyHasExpired(Clock::time_point now) const {
    return m_pendingSelectionCopy && !m_pendingSelectionCopy->awaitingRecording &&
           now >= m_pendingSelectionCopy->deadline;
}

void ClipboardController::cancelSelectionCopy() {
    m_pendingSelectionCopy.reset();
}

bool ClipboardController::cancelSelectionCopyAndCapture() {
    m_pendingSelectionCopy.reset();
    return capturePasteboardChangeIfNeeded(std::nullopt) == CaptureOutcome::recorded;
}

} // namespace corvalo
