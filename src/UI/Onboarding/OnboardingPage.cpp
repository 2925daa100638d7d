#include "UI/Onboarding/OnboardingPage.h"

#include "Models/KeyText.h"
#include "UI/L10n.h"

namespace corvalo::OnboardingPage {

namespace {

ActionButtonLabel label(const QString& title, const QString& symbol, const QString& key) {
    return ActionButtonLabel{title, symbol, key, false};
}

QString closeTitle() {
    return L10n::string(QStringLiteral("action.close"), QStringLiteral("Close"));
}

} // namespace

QString progressLabel(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome:
        return L10n::string(QStringLiteral("onboarding.step.welcome"), QStringLiteral("Start"));
    case OnboardingStep::practiceCopy:
        return QStringLiteral("1 / 3");
    case OnboardingStep::openLibrary:
        return QStringLiteral("2 / 3");
    case OnboardingStep::recopyFromLibrary:
        return QStringLiteral("3 / 3");
    case OnboardingStep::done:
        return L10n::string(QStringLiteral("onboarding.step.done"), QStringLiteral("Done"));
    }
    return {};
}

Content content(OnboardingStep step) {
    switch (step) {
    case OnboardingStep::welcome:
        return {
            QStringLiteral("hand.wave"),
            L10n::string(QStringLiteral("onboarding.welcome.title"),
                         QStringLiteral("Your clipboard, ready when you are")),
            L10n::string(QStringLiteral("onboarding.welcome.message"),
                         QStringLiteral("In about a minute, copy a short note and bring it back from your "
                                        "library. No permissions are needed.")),
            {}};
    case OnboardingStep::practiceCopy:
        return {QStringLiteral("doc.on.clipboard"),
                L10n::string(QStringLiteral("onboarding.copy.title"), QStringLiteral("Copy a practice note")),
                L10n::string(QStringLiteral("onboarding.copy.message"),
                             QStringLiteral("Copy this sample to see it in your library right away.")),
                {Element::practiceNote, Element::copyButton}};
    case OnboardingStep::openLibrary:
        return {QStringLiteral("clock.arrow.circlepath"),
                L10n::string(QStringLiteral("onboarding.library.title"), QStringLiteral("Open your library")),
                L10n::string(QStringLiteral("onboarding.library.message"),
                             QStringLiteral("Your practice note is ready in the library. Open it with your "
                                            "current shortcut, then choose the note.")),
                {Element::shortcutCard, Element::openLibraryButton}};
    case OnboardingStep::recopyFromLibrary:
        // The library's own banner says this more briefly under "onboarding.recopy.message".
        return {
            QStringLiteral("arrow.right.doc.on.clipboard"),
            L10n::string(QStringLiteral("onboarding.recopy.title"), QStringLiteral("Bring the note back")),
            L10n::string(QStringLiteral("onboarding.recopy.tutorial_message"),
                         QStringLiteral("In the library, select your practice note and press Return to "
                                        "copy it again. The tutorial finishes as soon as the note is "
                                        "copied.")),
            {Element::shortcutCard, Element::openLibraryButton}};
    case OnboardingStep::done:
        return {
            QStringLiteral("checkmark.circle.fill"),
            L10n::string(QStringLiteral("onboarding.done.title"), QStringLiteral("You\u2019re ready")),
            L10n::string(QStringLiteral("onboarding.done.message"),
                         QStringLiteral("Your library keeps recent copies close at hand. Screenshots, OCR, "
                                        "auto-paste, and AI actions are here whenever you choose to use "
                                        "them.")),
            {Element::closingNote}};
    }
    return {};
}

Controls controls(OnboardingStep step, bool canGoBack) {
    Controls row;
    const bool last = step == OnboardingStep::done;
    row.cancel =
        label(last ? closeTitle() : L10n::string(QStringLiteral("onboarding.later"), QStringLiteral("Later")),
              QStringLiteral("xmark"), cancelKeyHint);
    if (canGoBack) {
        row.back = label(L10n::string(QStringLiteral("onboarding.back"), QStringLiteral("Back")),
                         QStringLiteral("chevron.left"), backKeyHint);
    }
    if (step == OnboardingStep::welcome) {
        row.primary = label(L10n::string(QStringLiteral("onboarding.start"), QStringLiteral("Start")),
                            QStringLiteral("arrow.right"), primaryKeyHint);
        row.primaryAction = OnboardingAction::start;
    } else if (last) {
        row.primary = label(closeTitle(), QStringLiteral("checkmark"), primaryKeyHint);
        row.primaryAction = OnboardingAction::close;
    }
    return row;
}

ActionButtonLabel copyButton() {
    return label(L10n::string(QStringLiteral("onboarding.copy.button"), QStringLiteral("Copy practice text")),
                 QStringLiteral("doc.on.doc"), primaryKeyHint);
}

ActionButtonLabel openLibraryButton() {
    return label(L10n::string(QStringLiteral("onboarding.library.button"), QStringLiteral("Open Library")),
                 QStringLiteral("rectangle.stack"), primaryKeyHint);
}

QString libraryShortcutText(const AppSettings& settings) {
    const auto found = settings.shortcuts.find(ShortcutAction::showClipboard);
    return found != settings.shortcuts.end() ? KeyText::isolated(found->second.displayString()) : QString();
}

QString accessibleTitle() {
    return L10n::string(QStringLiteral("onboarding.title"), QStringLiteral("Welcome to Corvalo"));
}

QString practiceNoteAccessibleName() {
    return L10n::string(QStringLiteral("onboarding.copy.sample_label"), QStringLiteral("Practice text"));
}

QString libraryShortcutCaption() {
    return L10n::string(QStringLiteral("onboarding.library.shortcut"),
                        QStringLiteral("Your Library shortcut"));
}

QString closingNote() {
    return L10n::string(
        QStringLiteral("onboarding.done.note"),
        QStringLiteral("You can open this tutorial again from General settings or Commands in "
                       "the library."));
}

} // namespace corvalo::OnboardingPage
