#pragma once

#include "Application/DelayScheduling.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/ApplicationWorkspace.h"
#include "Platform/KeystrokePosting.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

// Gives the focus back to the application the user was working in when a panel closes,
// and pastes into it when asked: the window is activated through the window manager on
// the next turn of the event loop; then whether it is in front (named active and holding
// the keyboard) is checked at once and up to 20 more times 30 ms apart, and 50 ms after
// it is, the paste keystroke goes to it,
// provided it is still in front and keystrokes may be posted. A terminal whose paste
// keystroke pastes PRIMARY gets the item there too first (`shareWithPrimarySelection`).
// Without permission to post keys `pasteUnavailable` runs instead (the item stays
// copied). With no application to return to, or one that has quit, `hideProgram` runs.
// A paste that cannot be delivered (no application to return to, one that has quit, or
// one that never came to the front) is said with `pasteUndeliverable`: the item stays
// copied. Main thread only.
class FocusReturn {
public:
    static constexpr int frontmostRetries = 20;
    static constexpr std::chrono::milliseconds frontmostRetryInterval{30};
    static constexpr std::chrono::milliseconds pasteDelay{50};

    // All outlive the object.
    struct Platform {
        ApplicationWorkspace& workspace;
        KeystrokePosting& keystrokes;
        const AccessibilityTrust& trust;
        DelayScheduling& scheduler;
    };
    struct Callbacks {
        std::function<void()> hideProgram;
        std::function<void()> pasteUnavailable;
        // Puts what is on the clipboard on PRIMARY as well.
        std::function<void()> shareWithPrimarySelection;
        std::function<void()> pasteUndeliverable;
    };

    FocusReturn(Platform platform, Callbacks callbacks);
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    void returnTo(const std::optional<RunningApplication>& application, bool pasting);

    // The same application: the same process when both windows name one, else the same
    // window.
    static bool isSameApplication(const RunningApplication& lhs, const RunningApplication& rhs);

private:
    void pasteWhenFrontmost(const RunningApplication& application, int retriesLeft);
    void pasteIntoFrontmost(const RunningApplication& expected);
    void later(std::chrono::milliseconds delay, std::function<void()> step);
    void sayPasteUndeliverable();

    Platform m_platform;
    Callbacks m_callbacks;
    // Steps still waiting when the object goes find it expired and do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace corvalo
