#pragma once

#include "Platform/KeystrokePosting.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace corvalo {

// Posts keystrokes with XTest, as the X server's own keyboard would type them into the
// active window: Ctrl+C and Ctrl+V, and for terminals their own paste keystroke
// (TerminalEmulators). Before posting it waits, without blocking, for the user to let
// go of every key (the hot key that asked for the keystroke is usually still held),
// then releases the modifiers still down after the wait, checks that the target is
// still the active window, and steps our own hot-key grab of the same combination
// aside. Main thread only.
class X11KeystrokePoster final : public QObject, public KeystrokePosting {
    Q_OBJECT
public:
    struct Timing {
        // How long the user may keep holding keys before the modifiers are released.
        std::chrono::milliseconds keyReleaseWait{500};
        std::chrono::milliseconds pollInterval{10};
    };

    // `grabs` may be absent (no hot keys are held).
    X11KeystrokePoster(ApplicationWorkspace& workspace, HotKeyGrabSuspending* grabs, Timing timing,
                       QObject* parent = nullptr);
    X11KeystrokePoster(ApplicationWorkspace& workspace, HotKeyGrabSuspending* grabs = nullptr,
                       QObject* parent = nullptr);
    ~X11KeystrokePoster() override;

    bool isAvailable() const override;
    void post(Keystroke keystroke, const RunningApplication& target,
              std::function<void(bool posted)> completion) override;

    // The combination that carries a keystroke to an application; nothing for a copy in
    // a terminal.
    static std::optional<QKeyCombination> combinationFor(Keystroke keystroke,
                                                         const RunningApplication& target);

private:
    struct Request;
    void step(std::shared_ptr<Request> request);
    bool typeCombination(QKeyCombination combination);

    ApplicationWorkspace& m_workspace;
    HotKeyGrabSuspending* m_grabs;
    const Timing m_timing;
};

} // namespace corvalo
