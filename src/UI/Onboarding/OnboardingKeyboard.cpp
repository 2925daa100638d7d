#include "UI/Onboarding/OnboardingKeyboard.h"

namespace corvalo {

std::optional<OnboardingKeyboardCommand> onboardingKeyboardCommand(const LibraryKeyPress& press) {
    const Qt::KeyboardModifiers modifiers = press.commandModifiers();
    if (modifiers == Qt::NoModifier) {
        switch (press.key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return OnboardingKeyboardCommand::advanceStep;
        case Qt::Key_Escape:
            return OnboardingKeyboardCommand::skipTutorial;
        default:
            return std::nullopt;
        }
    }
    if (modifiers == Qt::ControlModifier) {
        const QString characters = press.characters();
        if (characters == QLatin1String("n")) {
            return OnboardingKeyboardCommand::advanceStep;
        }
        if (characters == QLatin1String("p")) {
            return OnboardingKeyboardCommand::previousStep;
        }
        if (characters == QLatin1String("w")) {
            // The desktop's close key, as Escape.
            return OnboardingKeyboardCommand::skipTutorial;
        }
    }
    return std::nullopt;
}

OnboardingAction onboardingAction(OnboardingKeyboardCommand command, OnboardingStep step) {
    switch (command) {
    case OnboardingKeyboardCommand::skipTutorial:
        return OnboardingAction::skipAndClose;
    case OnboardingKeyboardCommand::previousStep:
        return step == OnboardingStep::welcome || step == OnboardingStep::done ? OnboardingAction::nothing
                                                                               : OnboardingAction::goBack;
    case OnboardingKeyboardCommand::advanceStep:
        switch (step) {
        case OnboardingStep::welcome:
            return OnboardingAction::start;
        case OnboardingStep::practiceCopy:
            return OnboardingAction::copyPracticeNote;
        case OnboardingStep::openLibrary:
        case OnboardingStep::recopyFromLibrary:
            return OnboardingAction::openLibrary;
        case OnboardingStep::done:
            return OnboardingAction::close;
        }
    }
    return OnboardingAction::nothing;
}

} // namespace corvalo
