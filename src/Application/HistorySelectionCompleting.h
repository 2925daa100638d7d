#pragma once

#include <functional>
#include <optional>

namespace corvalo {

// How a choice in the library ends, as the panel coordinator carries it out: the chosen
// content goes to the clipboard, the library closes and the focus goes back to the
// application the user came from, with the paste keystroke when the choice pastes.
// Main thread only.
class HistorySelectionCompleting {
public:
    virtual ~HistorySelectionCompleting() = default;

    // `write` puts the chosen content on the clipboard and answers whether the clipboard
    // took it. It runs once any pending copy of the selection has ended, so that the
    // copied selection lands in the history first. When it answers false the library
    // stays open, a toast says the item could not be copied and nothing is pasted.
    // `pasting` absent: paste exactly when the library was opened to paste.
    virtual void completeHistorySelectionIfWritten(std::optional<bool> pasting,
                                                   std::function<bool()> write) = 0;
    // Escape: the library closes without a choice; the focus goes back, nothing is pasted.
    virtual void dismissHistoryAndRestoreFocus() = 0;
};

} // namespace corvalo
