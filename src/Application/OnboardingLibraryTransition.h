#pragma once

#include "Application/HistorySelectionMode.h"
#include "Models/Onboarding.h"
#include "UI/Library/HistoryPresentationScope.h"

#include <QUuid>

#include <optional>

namespace corvalo {

// The hand-over between the tutorial and the library it opens at its library steps.
struct OnboardingLibraryTransition {
    // While the tutorial guides the library, only the practice note may be chosen.
    static bool acceptsSelection(bool isGuided, const QUuid& selectedID,
                                 const std::optional<QUuid>& practiceEntryID) {
        return !isGuided || (practiceEntryID && *practiceEntryID == selectedID);
    }

    // Only a presentation to copy, on everything, can be the tutorial's.
    static bool isGuided(HistorySelectionMode mode, HistoryPresentationScope scope) {
        return mode == HistorySelectionMode::copy && scope == HistoryPresentationScope::all;
    }

    // A guided presentation made while the tutorial is on screen at one of its library
    // steps belongs to the tutorial, which then decides what follows the library.
    static bool takesLibraryFromTutorial(bool isGuided, bool tutorialVisible, OnboardingStep step) {
        return isGuided && tutorialVisible &&
               (step == OnboardingStep::openLibrary || step == OnboardingStep::recopyFromLibrary);
    }

    // What follows when the library the tutorial opened goes away.
    enum class AfterLibrary {
        returnFocus,       // not the tutorial's business: the library gives the focus back
        showTutorialAgain, // the note was not copied again yet: the tutorial comes back
        tutorialFinished,  // the note was copied again: the finished tutorial shows itself
    };
    // `step`: where the tutorial that opened the library stands now, absent when no
    // tutorial opened it (or its session is gone).
    static AfterLibrary afterLibraryCloses(std::optional<OnboardingStep> step) {
        if (step == OnboardingStep::recopyFromLibrary) {
            return AfterLibrary::showTutorialAgain;
        }
        if (step == OnboardingStep::done) {
            return AfterLibrary::tutorialFinished;
        }
        return AfterLibrary::returnFocus;
    }
};

} // namespace corvalo
