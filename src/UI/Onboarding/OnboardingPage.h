#pragma once

#include "Models/AppSettings.h"
#include "Models/Onboarding.h"
#include "UI/Library/ActionButtonLabel.h"
#include "UI/Onboarding/OnboardingKeyboard.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// What the tutorial window shows on each page, in the display language: the progress
// label of the header, the page itself and the row of controls. Everything is a function
// of the page, whether a page back exists and the stored shortcut that opens the library;
// the window keeps nothing of its own.
namespace OnboardingPage {

// What a page shows below its symbol, title and message, in order.
enum class Element {
    practiceNote,      // the practice note itself, on a card
    copyButton,        // copies the practice note
    shortcutCard,      // the shortcut that opens the library
    openLibraryButton, // opens the library
    closingNote,       // where the tutorial can be found again
};

struct Content {
    QString symbol;
    QString title;
    QString message;
    QList<Element> elements;
};

// The row under the page: the cancel button ("Later", "Close" on the last page) always,
// the back button while a page back exists, and the prominent button of the row on the
// first page (Start) and the last (Close). The three pages between have their prominent
// button on the page itself.
struct Controls {
    ActionButtonLabel cancel;
    std::optional<ActionButtonLabel> back;
    std::optional<ActionButtonLabel> primary;
    OnboardingAction primaryAction = OnboardingAction::nothing;
};

// The key hints of the buttons: each names the keys the panel answers for it.
inline const QString primaryKeyHint = QStringLiteral("↩ · ⌃N");
inline const QString backKeyHint = QStringLiteral("⌃P");
inline const QString cancelKeyHint = QStringLiteral("Esc");

// "Start", "1 / 3", "2 / 3", "3 / 3", "Done". The three counts are not translated.
QString progressLabel(OnboardingStep step);
Content content(OnboardingStep step);
Controls controls(OnboardingStep step, bool canGoBack);

ActionButtonLabel copyButton();
ActionButtonLabel openLibraryButton();

// The glyphs of the shortcut that opens the library ("⌃⇧C"); empty when none is stored.
QString libraryShortcutText(const AppSettings& settings);

// What assistive technologies call the window, the practice note card and the
// shortcut; the card caption; the last page's note.
QString accessibleTitle();
QString practiceNoteAccessibleName();
QString libraryShortcutCaption();
QString closingNote();

} // namespace OnboardingPage

} // namespace corvalo
