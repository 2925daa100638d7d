#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvalo {

// One language the settings offer: the identifier that is stored and the language's
// name in that language, which is shown.
struct LanguageOption {
    QString code;
    QString name;

    friend bool operator==(const LanguageOption&, const LanguageOption&) = default;
};

// The three fixed language tables of the settings and the rules of a multiple choice
// among them. The tables differ on purpose: recognition uses region-qualified codes,
// and Portuguese is "pt-BR" for the display but "pt" for translation.
class LanguageOptions {
public:
    LanguageOptions() = delete;

    // Display languages, in the order the picker lists them.
    static const QList<LanguageOption>& appLanguages();
    // Text-recognition languages.
    static const QList<LanguageOption>& recognitionLanguages();
    // Translation targets.
    static const QList<LanguageOption>& translationLanguages();

    // The names of the selected codes, in stored order, joined with ", "; a code that
    // no option has is left out (and stays stored).
    static QString summary(const QStringList& selection, const QList<LanguageOption>& options);

    // The selection with `code` turned on (appended at the end unless already there) or
    // off (every occurrence removed). Turning off the last selected language leaves the
    // selection as it is, also when it holds that language more than once.
    static QStringList selecting(const QStringList& selection, const QString& code, bool selected);
};

} // namespace corvalo
