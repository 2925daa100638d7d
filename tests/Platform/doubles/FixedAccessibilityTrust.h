#pragma once

#include "Platform/AccessibilityTrust.h"

namespace corvalo::testing {

// Accessibility granted or not, as the test says. Content can be read when keystrokes
// may be posted, unless the test says otherwise.
class FixedAccessibilityTrust final : public AccessibilityTrust {
public:
    explicit FixedAccessibilityTrust(bool trusted = true) : trusted(trusted), readsContent(trusted) {}

    bool trusted;
    bool readsContent;
    bool isTrusted() const override { return trusted; }
    bool readsAccessibleContent() const override { return readsContent; }
};

} // namespace corvalo::testing
