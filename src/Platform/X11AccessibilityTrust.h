#pragma once

#include "Platform/AccessibilityTrust.h"

#include <chrono>
#include <memory>

namespace corvalo {

class AtspiBus;

// Accessibility on X11: posting keystrokes needs no permission, so the program is
// trusted whenever XTest is there, with or without an accessibility bus. Reading other
// applications' selection and document address needs the accessibility bus as well.
// Whether the bus answers is asked in the background and remembered, so that the answer
// is always immediate; an answer older than `maximumAge` is renewed in the background at
// the next question. Safe to ask from any thread.
class X11AccessibilityTrust final : public AccessibilityTrust {
public:
    X11AccessibilityTrust(std::shared_ptr<AtspiBus> bus, bool keystrokesAvailable,
                          std::chrono::milliseconds maximumAge = std::chrono::seconds(2));
    ~X11AccessibilityTrust() override;

    bool isTrusted() const override;
    bool readsAccessibleContent() const override;
    // Asks the bus now, waiting at most `timeout`, and remembers the answer: whether
    // content can be read.
    bool refresh(std::chrono::milliseconds timeout = std::chrono::milliseconds(500));

private:
    struct State;
    const std::shared_ptr<State> m_state;
    const bool m_keystrokesAvailable;
};

} // namespace corvalo
