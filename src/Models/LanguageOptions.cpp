#include "Models/LanguageOptions.h"

namespace corvalo {

const QList<LanguageOption>& LanguageOptions::appLanguages() {
    static const QList<LanguageOption> options{
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("pt-BR"), QStringLiteral("Português (BR)")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
    };
    return options;
}

const QList<LanguageOption>& LanguageOptions::recognitionLanguages() {
    static const QList<LanguageOption> options{
        {QStringLiteral("ja-JP"), QStringLiteral("日本語")},
        {QStringLiteral("en-US"), QStringLiteral("English")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
        {QStringLiteral("ko-KR"), QStringLiteral("한국어")},
        {QStringLiteral("es-ES"), QStringLiteral("Español")},
        {QStringLiteral("fr-FR"), QStringLiteral("Français")},
        {QStringLiteral("de-DE"), QStringLiteral("Deutsch")},
        {QStringLiteral("pt-BR"), QStringLiteral("Português (BR)")},
        {QStringLiteral("ar-SA"), QStringLiteral("العربية (السعودية)")},
    };
    return options;
}

const QList<LanguageOption>& LanguageOptions::translationLanguages() {
    static const QList<LanguageOption> options{
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("pt"), QStringLiteral("Português")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
    };
    return options;
}

QString LanguageOptions::summary(const QStringList& selection, const QList<LanguageOption>& options) {
    QStringList names;
    for (const QString& code : selection) {
        for (const LanguageOption& option : options) {
            if (option.code == code) {
                names.append(option.name);
                break;
            }
        }
    }
    return names.join(QStringLiteral(", "));
}

QStringList LanguageOptions::selecting(const QStringList& selection, const QString& code, bool selected) {
    QStringList result = selection;
    if (selected) {
        if (!result.contains(code)) {
            result.append(code);
        }
        return result;
    }
    result.removeAll(code);
    // Counting entries would let a list that holds one language twice become empty.
    return result.isEmpty() ? selection : result;
}

} // namespace corvalo
