#pragma once

#include "UI/Onboarding/OnboardingKeyboard.h"

#include <functional>

namespace corvalo {

class AppModel;
class OnboardingSession;

// Carries out what the tutorial's buttons and keys ask for, on one session. The window
// and the panel's key handling share it, so a key and its button always do the same.
// Main thread only.
struct OnboardingActions {
    AppModel& model;
    OnboardingSession& session;
    // Puts the tutorial away and gives the focus back.
    std::function<void()> onClose;
    // Opens the library to copy, on everything, then puts the tutorial away without
    // giving the focus back.
    std::function<void()> onOpenLibrary;

    void perform(OnboardingAction action) const;
};

} // namespace corvalo
