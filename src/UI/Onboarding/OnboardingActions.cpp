#include "UI/Onboarding/OnboardingActions.h"

#include "Application/AppModel.h"
#include "Models/OnboardingSession.h"

namespace corvalo {

namespace {

void call(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

} // namespace

void OnboardingActions::perform(OnboardingAction action) const {
    switch (action) {
    case OnboardingAction::nothing:
        return;
    case OnboardingAction::start:
        // Only the welcome page starts; a late press on another page changes nothing.
        session.start();
        return;
    case OnboardingAction::copyPracticeNote:
        // The page moves on when the session hears of the copy, not here.
        model.copyOnboardingPracticeText();
        return;
    case OnboardingAction::openLibrary:
        call(onOpenLibrary);
        return;
    case OnboardingAction::close:
        call(onClose);
        return;
    case OnboardingAction::goBack:
        session.goBack();
        return;
    case OnboardingAction::skipAndClose:
        // A completed tutorial stays completed.
        session.skip();
        call(onClose);
        return;
    }
}

} // namespace corvalo
