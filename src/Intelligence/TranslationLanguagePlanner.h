#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// What a translation run can do with the chosen languages.
struct TranslationLanguagePlan {
    enum class Kind { translate, sourceRequired, sameLanguage };
    Kind kind = Kind::sourceRequired;
    QString source; // language codes, for Kind::translate
    QString target;

    friend bool operator==(const TranslationLanguagePlan&, const TranslationLanguagePlan&) = default;
};

// Picks the languages of the translate transform: the dominant language of the text,
// the target from the user's ordered translation languages, and whether a translation
// can run. Every comparison is made on language codes (normalizedLanguageCode).
class TranslationLanguagePlanner {
public:
    TranslationLanguagePlanner() = delete;

    // The dominant language's code, or none for texts of fewer than two characters and
    // texts the recogniser cannot place.
    static std::optional<QString> detectedLanguageCode(const QString& text);
    static QString preferredTarget(const std::optional<QString>& detectedSource,
                                   const QStringList& preferences);
    // sourceSelection empty means the detected language.
    static TranslationLanguagePlan plan(const QString& sourceSelection,
                                        const std::optional<QString>& detectedSource, const QString& target);
    // "_" becomes "-"; zh-Hans and zh-Hant keep their script; else the primary subtag.
    static QString normalizedLanguageCode(const QString& identifier);
};

} // namespace corvalo
