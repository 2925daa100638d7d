#include "UI/L10n.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <memory>

#include <unicode/locid.h>
#include <unicode/msgfmt.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

// The arguments a text takes: argument number -> kind. printf-style placeholders count
// in order unless numbered ("%2$@"); Qt's "%1" numbers itself. Reordering numbered
// placeholders keeps the same arguments, dropping or retyping one does not.
struct Arguments {
    QMap<int, QString> kinds;
    bool numberedPrintf = false;
    bool operator==(const Arguments& other) const { return kinds == other.kinds; }
};

Arguments argumentsOf(const QString& text) {
    static const QRegularExpression placeholder(
        QStringLiteral(R"(%%|%(?:(\d+)\$)?(?:ll|l|q|z|j|t|hh|h)?([@diufs])|%(\d+))"));
    Arguments arguments;
    int next = 1;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured() == QStringLiteral("%%")) {
            continue;
        }
        if (match.hasCaptured(3)) {
            arguments.kinds.insert(match.captured(3).toInt(), QStringLiteral("arg"));
            continue;
        }
        const QString type = match.captured(2);
        const QString kind = QStringLiteral("@s").contains(type) ? QStringLiteral("object")
                             : type == QStringLiteral("f")       ? QStringLiteral("real")
                                                                 : QStringLiteral("integer");
        int index = next++;
        if (match.hasCaptured(1)) {
            index = match.captured(1).toInt();
            arguments.numberedPrintf = true;
        }
        arguments.kinds.insert(index, kind);
    }
    return arguments;
}

bool isPlural(const QString& text) {
    static const QRegularExpression plural(QStringLiteral(R"(^\s*\{\s*\w+\s*,\s*plural\s*,)"));
    return plural.match(text).hasMatch();
}

// The variants of a count in ICU's plural form, by keyword ("one", "=0", "other").
QMap<QString, QString> pluralVariants(const QString& text) {
    QMap<QString, QString> variants;
    const qsizetype body = text.indexOf(QStringLiteral("plural")) + 6;
    qsizetype position = text.indexOf(QLatin1Char(','), body) + 1;
    while (position > 0 && position < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), position);
        if (open < 0) {
            break;
        }
        const QString keyword = text.mid(position, open - position).trimmed();
        int depth = 0;
        qsizetype close = open;
        for (; close < text.size(); ++close) {
            depth += text.at(close) == QLatin1Char('{') ? 1 : text.at(close) == QLatin1Char('}') ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        if (keyword.isEmpty() || keyword.startsWith(QStringLiteral("offset:"))) {
            break;
        }
        variants.insert(keyword, text.mid(open + 1, close - open - 1));
        position = close + 1;
    }
    return variants;
}

icu::UnicodeString unicode(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// What is wrong with a count in ICU's plural form for `language`: it must be one ICU can
// read, give every plural category the language has, and show the number ("#") at least
// where no category fixes it.
QStringList pluralProblems(const QString& text, const QString& language) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
    const icu::MessageFormat format(unicode(text), locale, status);
    if (U_FAILURE(status)) {
        return {QStringLiteral("not a valid ICU plural (%1)").arg(QString::fromLatin1(u_errorName(status)))};
    }
    QStringList problems;
    const QMap<QString, QString> variants = pluralVariants(text);
    const std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(locale, status));
    const std::unique_ptr<icu::StringEnumeration> keywords(rules ? rules->getKeywords(status) : nullptr);
    for (const char* keyword = keywords ? keywords->next(nullptr, status) : nullptr; keyword != nullptr;
         keyword = keywords->next(nullptr, status)) {
        if (!variants.contains(QString::fromLatin1(keyword))) {
            problems << QStringLiteral("plural category '%1' missing").arg(QString::fromLatin1(keyword));
        }
    }
    if (!variants.value(QStringLiteral("other")).contains(QLatin1Char('#'))) {
        problems << QStringLiteral("the 'other' variant does not show the number");
    }
    return problems;
}

// What is wrong with one translation of an English text.
QStringList translationProblems(const QString& english, const QString& translated, const QString& language) {
    if (translated.trimmed().isEmpty()) {
        return {QStringLiteral("empty")};
    }
    const Arguments englishArguments = argumentsOf(english);
    const bool englishIsCount =
        englishArguments.kinds.size() == 1 && englishArguments.kinds.first() == QStringLiteral("integer");
    if (isPlural(english) || isPlural(translated)) {
        if (!isPlural(translated)) {
            return {QStringLiteral("a count in plural form became plain text")};
        }
        // A plain English count ("%d days") may read better in plural form elsewhere: the
        // count lookup fills both.
        if (!isPlural(english) && !englishIsCount) {
            return {QStringLiteral("plural form where the English text takes no count")};
        }
        QStringList problems = pluralProblems(translated, language);
        const Arguments others = isPlural(english)
                                     ? argumentsOf(pluralVariants(english).value(QStringLiteral("other")))
                                     : Arguments{};
        const QMap<QString, QString> variants = pluralVariants(translated);
        for (auto variant = variants.constBegin(); variant != variants.constEnd(); ++variant) {
            if (!(argumentsOf(*variant) == others)) {
                problems << QStringLiteral("variant '%1' changes the placeholders").arg(variant.key());
            }
        }
        return problems;
    }
    const Arguments arguments = argumentsOf(translated);
    if (!(arguments == englishArguments)) {
        return {QStringLiteral("placeholders differ from English")};
    }
    // Texts with one placeholder are filled by replacing its plain form.
    if (arguments.numberedPrintf && englishArguments.kinds.size() < 2) {
        return {QStringLiteral("a lone placeholder must keep its plain form")};
    }
    return {};
}

QJsonObject shippedTable(const QString& language) {
    QFile file(QDir(L10n::baseBundlePath()).filePath(language + QStringLiteral(".lproj/Localizable.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no table for " << language.toStdString();
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST(ShippedTranslations, CheckCatchesBrokenTranslations) {
    const struct {
        const char* english;
        const char* translated;
        const char* language;
        bool acceptable;
    } cases[] = {
        {"Version %@ (%@)", "Version %@ (%@)", "de", true},
        {"Version %@ (%@)", "(%2$@) %1$@ 版", "ja", true},
        {"Version %@ (%@)", "Version %@", "de", false},
        {"Version %@ (%@)", "Version %@ (%d)", "de", false},
        {"%1 / %2", "%2 / %1", "ar", true},
        {"%1 / %2", "%1", "ar", false},
        {"Failed: %@", "Échec : %1$@", "fr", false},
        {"Failed: %@", "   ", "fr", false},
        {"Up 100%% now", "Jetzt 100%% hoch", "de", true},
        {"%d days", "{count, plural, one {# Tag} other {# Tage}}", "de", true},
        {"%d days", "%d Tage", "de", true},
        {"%d days", "Tage", "de", false},
        {"Done", "{count, plural, other {#}}", "ja", false},
        {"{count, plural, one {# item} other {# items}}", "{count, plural, other {# 件}}", "ja", true},
        {"{count, plural, one {# item} other {# items}}", "# 件", "ja", false},
        {"{count, plural, one {# item} other {# items}}", "{count, plural, one {# Objekt} other {# Objekte}",
         "de", false},
        {"{count, plural, one {# item} other {# items}}", "{count, plural, one {# Objekt} other {# Objekte}}",
         "de", true},
        {"{count, plural, one {# item} other {# items}}", "{count, plural, one {# Objekt} other {Objekte}}",
         "de", false},
        {"{count, plural, one {# item} other {# items}}",
         "{count, plural, one {# Objekt} other {# Objekte %@}}", "de", false},
        {"{count, plural, one {# item} other {# items}}", "{count, plural, one {# عنصر} other {# عنصر}}",
         "ar", false},
        {"{count, plural, one {# item} other {# items}}",
         "{count, plural, zero {لا عناصر} one {عنصر واحد} two {عنصران} few {# عناصر} many {# عنصرًا} "
         "other {# عنصر}}",
         "ar", true},
    };
    for (const auto& c : cases) {
        const QStringList problems = translationProblems(
            QString::fromUtf8(c.english), QString::fromUtf8(c.translated), QString::fromLatin1(c.language));
        EXPECT_EQ(problems.isEmpty(), c.acceptable) << c.english << " -> " << c.translated << ": "
                                                    << problems.join(QStringLiteral("; ")).toStdString();
    }
}

// Every shipped table translates exactly the English keys, none left empty, each with
// the placeholders the program fills into the English text.
TEST(ShippedTranslations, EveryTableTranslatesEveryEnglishText) {
    const QJsonObject english = shippedTable(QStringLiteral("en"));
    ASSERT_FALSE(english.isEmpty());
    for (const QString& language : L10n::shippedLanguages) {
        if (language == QStringLiteral("en")) {
            continue;
        }
        const QJsonObject table = shippedTable(language);
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            if (!table.contains(it.key())) {
                ADD_FAILURE() << language.toStdString() << ": " << it.key().toStdString() << " is missing";
                continue;
            }
            const QStringList problems =
                translationProblems(it->toString(), table.value(it.key()).toString(), language);
            EXPECT_TRUE(problems.isEmpty()) << language.toStdString() << ": " << it.key().toStdString()
                                            << ": " << problems.join(QStringLiteral("; ")).toStdString();
        }
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            EXPECT_TRUE(english.contains(it.key()))
                << language.toStdString() << ": " << it.key().toStdString() << " is not an English key";
        }
    }
}

// A count read from the English table says "1 day", never "1 days": every text that takes
// one number is in plural form there, so each language picks its own forms from it.
TEST(ShippedTranslations, EveryEnglishCountTakesThePluralForm) {
    const QJsonObject english = shippedTable(QStringLiteral("en"));
    ASSERT_FALSE(english.isEmpty());
    for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
        const QString text = it->toString();
        const Arguments arguments = argumentsOf(text);
        const bool plainCount =
            arguments.kinds.size() == 1 && arguments.kinds.first() == QStringLiteral("integer");
        EXPECT_TRUE(isPlural(text) || !plainCount) << it.key().toStdString() << ": " << text.toStdString();
    }
}
