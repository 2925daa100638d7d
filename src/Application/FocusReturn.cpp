#include "Application/FocusReturn.h"

#include "Platform/TerminalEmulators.h"

namespace corvalo {

FocusReturn::FocusReturn(Platform platform, Callbacks callbacks)
    : m_platform(platform), m_callbacks(std::move(callbacks)) {}

bool FocusReturn::isSameApplication(const RunningApplication& lhs, const RunningApplication& rhs) {
    if (lhs.processIdentifier && rhs.processIdentifier) {
        return *lhs.processIdentifier == *rhs.processIdentifier;
    }
    return lhs.window == rhs.window;
}

void FocusReturn::later(std::chrono::milliseconds delay, std::function<void()> step) {
    m_platform.scheduler.schedule(delay, [alive = std::weak_ptr<bool>(m_alive), step = std::move(step)] {
        if (alive.lock()) {
            step();
        }
    });
}

void FocusReturn::returnTo(const std::optional<RunningApplication>& application, bool pasting) {
    if (!application || m_platform.workspace.isTerminated(*application)) {
        if (m_callbacks.hideProgram) {
            m_callbacks.hideProgram();
        }
        if (pasting) {
            sayPasteUndeliverable();
        }
        return;
    }
    later(std::chrono::milliseconds(0), [this, target = *application, pasting] {
        m_platform.workspace.activate(target);
        if (pasting) {
            pasteWhenFrontmost(target, frontmostRetries);
        }
    });
}

void FocusReturn::sayPasteUndeliverable() {
    if (m_callbacks.pasteUndeliverable) {
        m_callbacks.pasteUndeliverable();
    }
}

void FocusReturn::pasteWhenFrontmost(const RunningApplication& application, int retriesLeft) {
    if (m_platform.workspace.isTerminated(application)) {
        sayPasteUndeliverable();
        return;
    }
    const std::optional<RunningApplication> frontmost = m_platform.workspace.frontmostApplication();
    if (frontmost && isSameApplication(*frontmost, application) &&
        m_platform.workspace.holdsKeyboard(*frontmost)) {
        later(pasteDelay, [this, application] { pasteIntoFrontmost(application); });
        return;
    }
    if (retriesLeft < 1) {
        // It never came to the front: nothing is pasted, the item stays copied.
        sayPasteUndeliverable();
        return;
    }
    later(frontmostRetryInterval,
          [this, application, retriesLeft] { pasteWhenFrontmost(application, retriesLeft - 1); });
}

void FocusReturn::pasteIntoFrontmost(const RunningApplication& expected) {
    // The user may have moved on meanwhile: the keystroke is for that application only.
    const std::optional<RunningApplication> frontmost = m_platform.workspace.frontmostApplication();
    if (!frontmost || !isSameApplication(*frontmost, expected)) {
        return;
    }
    if (!m_platform.trust.isTrusted()) {
        if (m_callbacks.pasteUnavailable) {
            m_callbacks.pasteUnavailable();
        }
        return;
    }
    if (frontmost->isTerminal &&
        TerminalEmulators::pasteReadsPrimarySelection(frontmost->windowInstance, frontmost->windowClass) &&
        m_callbacks.shareWithPrimarySelection) {
        // Its paste keystroke pastes PRIMARY, which still holds whatever was selected last.
        m_callbacks.shareWithPrimarySelection();
    }
    m_platform.keystrokes.post(Keystroke::paste, *frontmost, [](bool) {});
}

} // namespace corvalo
