#pragma once

#include "Models/ClipboardEntry.h"

#include <optional>

namespace corvalo {

// What a text write did: the pasteboard took the text (with the history entry recorded
// for it, when one was asked for and the history accepted it), or it refused the text.
class ClipboardWriteResult {
public:
    static ClipboardWriteResult written(std::optional<ClipboardEntry> entry = std::nullopt) {
        return ClipboardWriteResult(true, std::move(entry));
    }
    static ClipboardWriteResult failed() { return ClipboardWriteResult(false, std::nullopt); }

    bool isWritten() const { return m_written; }
    // Absent after a failure, a write without recording, a text the history declined, or a
    // long text still being prepared on a worker (ClipboardController::copyText).
    const std::optional<ClipboardEntry>& recordedEntry() const { return m_entry; }

    friend bool operator==(const ClipboardWriteResult&, const ClipboardWriteResult&) = default;

private:
    ClipboardWriteResult(bool written, std::optional<ClipboardEntry> entry)
        : m_written(written), m_entry(std::move(entry)) {}

    bool m_written;
    std::optional<ClipboardEntry> m_entry;
};

} // namespace corvalo
