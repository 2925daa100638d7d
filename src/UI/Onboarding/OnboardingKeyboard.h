#pragma once

#include "Models/Onboarding.h"
#include "UI/Library/LibraryKeyboard.h"

#include <optional>

namespace corvalo {

// The tutorial panel's own keyboard commands, taken before anything inside the panel
// sees the press.
enum class OnboardingKeyboardCommand {
    advanceStep,
    previousStep,
    skipTutorial,
};

// Return and keypad Enter without modifiers, and ⌃N, go on; ⌃P goes back; Escape without
// modifiers skips. "Without modifiers" means none of Shift, Control, Alt and Super;
// ⌃ means Control alone among them. Anything else (these keys with other modifiers
// included) is none of the panel's business and passes on.
std::optional<OnboardingKeyboardCommand> onboardingKeyboardCommand(const LibraryKeyPress& press);

// What the tutorial does when asked to act on a page, by its keys or its buttons.
enum class OnboardingAction {
    nothing,
    start,            // leave the welcome page (the tutorial is then in progress)
    copyPracticeNote, // put the practice note on the clipboard and in the history
    openLibrary,      // open the library to copy, on everything, and put the tutorial away
    close,            // put the tutorial away and give the focus back
    goBack,           // one page back
    skipAndClose,     // mark the tutorial skipped (unless completed), then close
};

// The action of a keyboard command on the page shown.
OnboardingAction onboardingAction(OnboardingKeyboardCommand command, OnboardingStep step);

} // namespace corvalo
