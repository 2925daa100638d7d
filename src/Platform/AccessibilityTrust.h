#pragma once

namespace corvalo {

// Whether the program may read other applications' selections and window context and
// post keystrokes to them.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    // Answers at once, without asking the user.
    virtual bool isTrusted() const = 0;
};

} // namespace corvalo
