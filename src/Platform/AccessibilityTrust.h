#pragma once

namespace corvalo {

// What the program may do with other applications: post keystrokes to them (the paste
// and copy keystrokes), and read their selection and window context.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    // Whether keystrokes may be posted to other applications; the gate for pasting and
    // for copying the selection. Answers at once, without asking the user.
    virtual bool isTrusted() const = 0;
    // Whether other applications' selection and document address can be read as well.
    // Answers at once, without asking the user.
    virtual bool readsAccessibleContent() const = 0;
};

} // namespace corvalo
