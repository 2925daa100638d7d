#pragma once

#include "Platform/AccessibilityTrust.h"

namespace corvalo::testing {

// Accessibility granted or not, as the test says.
class FixedAccessibilityTrust final : public AccessibilityTrust {
public:
    explicit FixedAccessibilityTrust(bool trusted = true) : trusted(trusted) {}

    bool trusted;
    bool isTrusted() const override { return trusted; }
};

} // namespace corvalo::testing
