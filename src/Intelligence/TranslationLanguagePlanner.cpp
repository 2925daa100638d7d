#include "Intelligence/TranslationLanguagePlanner.h"

#include <QList>

#include <cstdio>

#include <cld2/public/compact_lang_det.h>

namespace corvalo {

std::optional<QString> TranslationLanguagePlanner::detectedLanguageCode(const QString& text) {
    if (text.toUcs4().size() < 2) {
        return std::nullopt;
    }
    const QByteArray utf8 = text.toUtf8();
    CLD2::Language languages[3];
    int percents[3] = {};
    int textBytes = 0;
    bool reliable = false;
    const CLD2::Language language = CLD2::DetectLanguageSummary(
        utf8.constData(), static_cast<int>(utf8.size()), true, languages, percents, &textBytes, &reliable);
    const char* code = CLD2::LanguageCode(language);
    // With nothing to score the summary falls back to English: the top three then
    // hold no language at all.
    if (!code || qstrcmp(code, "un") == 0 || language == CLD2::UNKNOWN_LANGUAGE ||
        languages[0] == CLD2::UNKNOWN_LANGUAGE) {
        return std::nullopt;
    }
    // The recogniser names Simplified Chinese plain "zh" and Traditional "zh-Hant".
    if (language == CLD2::CHINESE) {
        return QStringLiteral("zh-Hans");
    }
    return normalizedLanguageCode(QString::fromLatin1(code));
}

QString TranslationLanguagePlanner::preferredTarget(const std::optional<QString>& detectedSource,
                                                    const QStringList& preferences) {
    const std::optional<QString> source =
        detectedSource ? std::optional<QString>(normalizedLanguageCode(*detectedSource)) : std::nullopt;
    for (const QString& preference : preferences) {
        const QString code = normalizedLanguageCode(preference);
        if (!source || code != *source) {
            return code;
        }
    }
    if (source && *source == normalizedLanguageCode(QStringLiteral("ja"))) {
        return QStringLiteral("en");
    }
    return QStringLiteral("ja");
}

TranslationLanguagePlan TranslationLanguagePlanner::plan(const QString& sourceSelection,
                                                         const std::optional<QString>& detectedSource,
                                                         const QString& target) {
    QString source = sourceSelection;
    if (source.isEmpty()) {
        if (!detectedSource) {
            return {TranslationLanguagePlan::Kind::sourceRequired, {}, {}};
        }
        source = *detectedSource;
    }
    if (source.isEmpty()) {
        return {TranslationLanguagePlan::Kind::sourceRequired, {}, {}};
    }
    const QString sourceCode = normalizedLanguageCode(source);
    const QString targetCode = normalizedLanguageCode(target);
    if (sourceCode == targetCode) {
        return {TranslationLanguagePlan::Kind::sameLanguage, {}, {}};
    }
    return {TranslationLanguagePlan::Kind::translate, sourceCode, targetCode};
}

QString TranslationLanguagePlanner::normalizedLanguageCode(const QString& identifier) {
    QString normalized = identifier;
    normalized.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QString lower = normalized.toLower();
    if (lower.startsWith(QStringLiteral("zh-hans"))) {
        return QStringLiteral("zh-Hans");
    }
    if (lower.startsWith(QStringLiteral("zh-hant"))) {
        return QStringLiteral("zh-Hant");
    }
    for (const QString& piece : normalized.split(QLatin1Char('-'))) {
        if (!piece.isEmpty()) {
            return piece;
        }
    }
    return normalized;
}

} // namespace corvalo
