#pragma once

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// The one way every user-visible text is looked up: a dotted key with its English
// default beside it at the call site, read from the strings table of the display
// language the user chose (user default "CorvaloDisplayLanguage", "system" when absent).
//
// The localisations live in a resource folder ("bundle") beside the executable:
// <executable folder>/Corvalo_Corvalo.bundle/<code>.lproj/Localizable.json, each
// table a flat JSON object from key to text.
class L10n {
public:
    L10n() = delete;

    // "ar", "de", "en", "es", "fr", "ja", "ko", "pt-BR", "zh-Hans", "zh-Hant".
    static const QStringList shippedLanguages;

    // The key's text in the display language, or the English default.
    static QString string(const QString& key, const QString& fallback);
    // A format with one integer placeholder ("%d items"), filled in the display
    // language's locale.
    static QString count(const QString& key, qint64 value, const QString& fallback);
    // The key's text in each shipped localisation, plus the English default.
    static QSet<QString> everyShippedValue(const QString& key, const QString& fallback);

    // The stored display language: "system", or a plain language tag. Anything else
    // stored under the key (a path, say) reads as "system".
    static QString displayLanguage();
    // The locale of the display language: the system's for "system".
    static QLocale displayLocale();
    // The code of the localisation the system's language preferences pick among the
    // shipped ones ("ar" for LANGUAGE=ar), "en" when none fits: what "system" shows.
    static QString systemLocalizationLanguage();
    // The code of the localisation the program's text shows in: the display language, or
    // for "system" the one the system's preferences pick. Words the program composes
    // around its text (language names) are in this language, so a system language
    // without a localisation of its own reads in English throughout.
    static QString textLanguage();

    // The resource folder: beside the executable unless a test pointed it elsewhere.
    static QString baseBundlePath();
    // Where the resource folder of a program in `executableFolder` is: beside it in a
    // build tree, else under ../share/corvalo/ as installed.
    static QString bundlePathForExecutableIn(const QString& executableFolder);
    static void setBaseBundlePathForTesting(const std::optional<QString>& path);

    // The folder to look texts up in for a language ("system" or a code): the
    // language's .lproj folder when there is one, else the base bundle.
    static QString resourceBundle(const QString& language, const std::optional<QString>& baseBundle = {});
    // The language's folder in a bundle, found case-insensitively, or none.
    static std::optional<QString> lprojPath(const QString& code, const QString& bundlePath);

    // Minimal language identifiers (likely subtags removed) for generated text.
    static QString generatedOutputLanguageIdentifier();
    static QString summaryOutputLanguageIdentifier();
    static QString businessEmailOutputLanguageIdentifier();
    static QString resolvedOutputLanguageIdentifier(const QString& selection, const QString& displayLanguage,
                                                    const QString& currentLocaleIdentifier);

    // Whether the text is a plain BCP-47 language tag ("de", "pt-BR", "zh-Hans").
    static bool isPlainLanguageTag(const QString& text);
};

} // namespace corvalo
