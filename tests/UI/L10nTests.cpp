#include "UI/AppLocalizedRoot.h"
#include "UI/L10n.h"
#include "UI/Library/LibraryHintRow.h"

#include "Persistence/UserDefaults.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

// A bundle of our own with a few tables, so the tests do not depend on the
// shipped translations.
class L10nTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = QDir(home.path()).filePath(QStringLiteral("Test.bundle"));
        writeTable(QStringLiteral("en"), {{QStringLiteral("greeting"), QStringLiteral("Hello")}});
        writeTable(QStringLiteral("de"), {{QStringLiteral("greeting"), QStringLiteral("Hallo")},
                                          {QStringLiteral("items"), QStringLiteral("%d Elemente")}});
        writeTable(QStringLiteral("zh-Hans"), {{QStringLiteral("greeting"), QStringLiteral("你好")}});
        L10n::setBaseBundlePathForTesting(bundle);
    }
    void TearDown() override { L10n::setBaseBundlePathForTesting(std::nullopt); }

    void writeTable(const QString& code, const QJsonObject& texts) {
        const QString folder = QDir(bundle).filePath(code + QStringLiteral(".lproj"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("Localizable.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(texts).toJson());
    }

    static void setDisplayLanguage(const QString& code) {
        UserDefaults::setValue(UserDefaults::displayLanguageKey, code);
    }

    corvalo::testing::TemporaryHome home;
    QString bundle;
};

} // namespace

TEST_F(L10nTest, LooksTextsUpInTheDisplayLanguage) {
    const QString greeting = QStringLiteral("greeting");
    const QString fallback = QStringLiteral("Hi");

    EXPECT_EQ(L10n::displayLanguage(), QStringLiteral("system"));
    setDisplayLanguage(QStringLiteral("de"));
    EXPECT_EQ(L10n::string(greeting, fallback), QStringLiteral("Hallo"));
    // A key the table lacks gives the English default from the call site.
    EXPECT_EQ(L10n::string(QStringLiteral("missing.key"), fallback), fallback);

    // The folder is found whatever the letter case of the stored code.
    setDisplayLanguage(QStringLiteral("ZH-HANS"));
    EXPECT_EQ(L10n::string(greeting, fallback), QStringLiteral("你好"));

    // A change of display language applies to the next lookup.
    setDisplayLanguage(QStringLiteral("en"));
    EXPECT_EQ(L10n::string(greeting, fallback), QStringLiteral("Hello"));
}

TEST_F(L10nTest, LanguageWithoutFolderFollowsTheSystemButKeepsItsLocale) {
    setDisplayLanguage(QStringLiteral("fr"));
    const QString systemChoice = [&] {
        UserDefaults::remove(UserDefaults::displayLanguageKey);
        return L10n::string(QStringLiteral("greeting"), QStringLiteral("Hi"));
    }();
    setDisplayLanguage(QStringLiteral("fr"));
    EXPECT_EQ(L10n::string(QStringLiteral("greeting"), QStringLiteral("Hi")), systemChoice);
    EXPECT_EQ(L10n::displayLocale().language(), QLocale::French);
}

TEST_F(L10nTest, DisplayLanguageNeverBecomesAPath) {
    for (const char* unsafe : {"../../../etc", "de/../../x", "/tmp", "de\\x", "de\n", "", "a"}) {
        setDisplayLanguage(QString::fromLatin1(unsafe));
        EXPECT_EQ(L10n::displayLanguage(), QStringLiteral("system")) << unsafe;
    }
    // A sibling folder named like a language stays out of reach.
    QDir(home.path()).mkpath(QStringLiteral("evil.lproj"));
    EXPECT_FALSE(L10n::lprojPath(QStringLiteral("../evil"), bundle));
    EXPECT_EQ(L10n::resourceBundle(QStringLiteral("../evil"), bundle), bundle);
}

TEST_F(L10nTest, CountsFillTheFormatInTheDisplayLocale) {
    EXPECT_EQ(L10n::count(QStringLiteral("library.result_count"), 3, QStringLiteral("%d items")),
              QStringLiteral("3 items"));
    setDisplayLanguage(QStringLiteral("de"));
    EXPECT_EQ(L10n::count(QStringLiteral("items"), 12345, QStringLiteral("%d items")),
              QStringLiteral("12345 Elemente"));
    EXPECT_EQ(L10n::count(QStringLiteral("none"), 7, QStringLiteral("%lld%% done")),
              QStringLiteral("7% done"));
}

// A program whose tables are missing or lack the text still counts in English words.
TEST_F(L10nTest, TheLibraryCountIsPluralWithoutATable) {
    LibraryHintRow row;
    for (const auto& [count, expected] : {std::pair{1, "1 item"}, {2, "2 items"}, {0, "0 items"}}) {
        row.setResultCount(count);
        EXPECT_EQ(row.resultCountText(), QString::fromUtf8(expected)) << count;
    }
}

// "1 items" is wrong in English and every language has rules of its own: a table may give
// a count in ICU's plural form, which follows the rules of the language it is written in.
TEST_F(L10nTest, CountsInPluralFormFollowTheRulesOfTheirLanguage) {
    const QString items = QStringLiteral("{count, plural, one {# item} other {# items}}");
    writeTable(QStringLiteral("en"), {{QStringLiteral("greeting"), QStringLiteral("Hello")},
                                      {QStringLiteral("library.result_count"), items}});
    writeTable(QStringLiteral("ar"),
               {{QStringLiteral("library.result_count"),
                 QStringLiteral("{count, plural, zero {zero} one {one} two {two} few {few} many {many} "
                                "other {other}}")}});
    const struct {
        const char* language;
        qint64 value;
        const char* expected;
    } cases[] = {
        {"en", 0, "0 items"},
        {"en", 1, "1 item"},
        {"en", 2, "2 items"},
        // No German text: the English one, with English rules.
        {"de", 1, "1 item"},
        {"de", 7, "7 items"},
        {"ar", 0, "zero"},
        {"ar", 1, "one"},
        {"ar", 2, "two"},
        {"ar", 3, "few"},
        {"ar", 11, "many"},
        {"ar", 100, "other"},
    };
    for (const auto& c : cases) {
        setDisplayLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(L10n::count(QStringLiteral("library.result_count"), c.value, QStringLiteral("%d items")),
                  QString::fromUtf8(c.expected))
            << c.language << " " << c.value;
    }
}

TEST(ShippedLocalizations, EnglishCountsSaySingularOnlyForOne) {
    corvalo::testing::TemporaryHome home;
    UserDefaults::setValue(UserDefaults::displayLanguageKey, QStringLiteral("en"));
    const struct {
        const char* key;
        const char* one;
        const char* many;
    } cases[] = {
        {"library.result_count", "1 item", "42 items"},
        {"settings.days_format", "1 day", "42 days"},
        {"ocr.characters_copied", "1 character copied", "42 characters copied"},
        {"capture.ocr_copied_detail", "1 character · copied to clipboard",
         "42 characters · copied to clipboard"},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(L10n::count(key, 1, QStringLiteral("%d")), QString::fromUtf8(c.one));
        EXPECT_EQ(L10n::count(key, 42, QStringLiteral("%d")), QString::fromUtf8(c.many));
    }
}

TEST_F(L10nTest, EveryShippedValueCollectsAllLocalisations) {
    EXPECT_EQ(L10n::everyShippedValue(QStringLiteral("greeting"), QStringLiteral("Hi")),
              (QSet<QString>{QStringLiteral("Hi"), QStringLiteral("Hello"), QStringLiteral("Hallo"),
                             QStringLiteral("你好")}));
    EXPECT_EQ(L10n::everyShippedValue(QStringLiteral("nobody.has"), QStringLiteral("Only")),
              QSet<QString>{QStringLiteral("Only")});
}

TEST(L10nOutputLanguage, ResolvesToTheMinimalIdentifier) {
    struct Case {
        const char* selection;
        const char* display;
        const char* current;
        const char* expected;
    } cases[] = {
        {"", "system", "ja_JP", "ja"},
        {"", "system", "en-US", "en"},
        {"", "de", "ja_JP", "de"},
        {"fr-CA", "de", "ja_JP", "fr-CA"},
        {"zh-Hans", "system", "en_US", "zh"},
        {"zh-Hant", "system", "en_US", "zh-TW"},
        {"pt-BR", "system", "en_US", "pt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(L10n::resolvedOutputLanguageIdentifier(QString::fromLatin1(c.selection),
                                                         QString::fromLatin1(c.display),
                                                         QString::fromLatin1(c.current)),
                  QString::fromLatin1(c.expected))
            << c.selection << "/" << c.display << "/" << c.current;
    }
}

TEST_F(L10nTest, OutputLanguagesReadTheirUserDefaults) {
    setDisplayLanguage(QStringLiteral("de"));
    EXPECT_EQ(L10n::generatedOutputLanguageIdentifier(), QStringLiteral("de"));
    EXPECT_EQ(L10n::summaryOutputLanguageIdentifier(), QStringLiteral("de"));
    UserDefaults::setValue(UserDefaults::summaryOutputLanguageKey, QStringLiteral("ja-JP"));
    EXPECT_EQ(L10n::summaryOutputLanguageIdentifier(), QStringLiteral("ja"));
    EXPECT_EQ(L10n::businessEmailOutputLanguageIdentifier(), QStringLiteral("de"));
}

TEST_F(L10nTest, LocalizedRootFollowsTheDisplayLanguage) {
    QWidget window;
    const Qt::LayoutDirection applicationDirection = window.layoutDirection();
    AppLocalizedRoot::wrap(&window);
    EXPECT_EQ(window.layoutDirection(), applicationDirection);

    setDisplayLanguage(QStringLiteral("ar"));
    AppLocalizedRoot::displayLanguageDidChange();
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window.locale().language(), QLocale::Arabic);
    // Painters, style-drawn labels and windows no root wraps (menus, tooltips) take the
    // application's direction.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QWidget().layoutDirection(), Qt::RightToLeft);

    setDisplayLanguage(QStringLiteral("ar-SA"));
    AppLocalizedRoot::displayLanguageDidChange();
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(window.locale().territory(), QLocale::SaudiArabia);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);

    setDisplayLanguage(QStringLiteral("ar"));
    AppLocalizedRoot::displayLanguageDidChange();
    setDisplayLanguage(QStringLiteral("system"));
    AppLocalizedRoot::displayLanguageDidChange();
    EXPECT_EQ(window.layoutDirection(), applicationDirection);
    EXPECT_EQ(QGuiApplication::layoutDirection(), applicationDirection);
}

// Qt on Linux leaves a program left to right whatever the system's language: with the
// display language "system", the direction follows the localisation that was loaded, as
// choosing the language in the settings does, and so do the names of languages shown
// beside the texts. The system's language is read once per
// process, so each case is a program of its own.
TEST(SystemDisplayLanguage, ArabicLaysOutRightToLeft) {
    corvalo::testing::TemporaryHome home;
    const QString englishAbout = QStringLiteral("About Corvalo");
    const struct {
        const char* name;
        const char* language; // LANGUAGE
        const char* lang;     // LANG
        const char* displayLanguage;
        const char* directions;
        bool english;
        const char* german; // the language's name beside the texts
    } cases[] = {
        {"Arabic system", "ar", "C.UTF-8", "system", "rtl rtl", false, "الألمانية"},
        {"Arabic of a region first", "ar_EG:en", "C.UTF-8", "system", "rtl rtl", false, "الألمانية"},
        {"German system", "de", "C.UTF-8", "system", "ltr ltr", false, "Deutsch"},
        // No Hebrew localisation ships: English texts, left to right, English names.
        {"Hebrew system", "he", "he_IL.UTF-8", "system", "ltr ltr", true, "German"},
        {"Turkish system without LANGUAGE", "", "tr_TR.UTF-8", "system", "ltr ltr", true, "German"},
        {"Arabic chosen in the settings", "de", "C.UTF-8", "ar", "rtl rtl", false, "الألمانية"},
        {"German chosen on an Arabic system", "ar", "C.UTF-8", "de", "ltr ltr", false, "Deutsch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::setValue(UserDefaults::displayLanguageKey, QString::fromLatin1(c.displayLanguage));
        QProcess peer;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        peer.setProcessEnvironment(environment);
        peer.start(QStringLiteral(CORVALO_LAYOUT_DIRECTION_PEER), {});
        ASSERT_TRUE(peer.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(peer.readAllStandardOutput()).split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3) << peer.readAllStandardError().toStdString();
        EXPECT_EQ(lines.at(0), QString::fromLatin1(c.directions));
        EXPECT_EQ(lines.at(1) == englishAbout, c.english) << lines.at(1).toStdString();
        const QString german = QString::fromUtf8(c.german);
        EXPECT_EQ(lines.at(2), german + QLatin1Char('|') + german);
    }
}

// Every key the program looks up has its English text in the shipped English table,
// and every shipped table is valid JSON holding only strings.
TEST(ShippedLocalizations, EnglishTableCoversEveryKeyInTheSources) {
    const QString shipped = L10n::baseBundlePath();
    QSet<QString> englishKeys;
    for (const QString& language : L10n::shippedLanguages) {
        QFile file(QDir(shipped).filePath(language + QStringLiteral(".lproj/Localizable.json")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << language.toStdString();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << language.toStdString();
        ASSERT_TRUE(document.isObject()) << language.toStdString();
        const QJsonObject texts = document.object();
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            EXPECT_TRUE(it->isString()) << language.toStdString() << " " << it.key().toStdString();
        }
        if (language == QStringLiteral("en")) {
            const QStringList keys = texts.keys();
            englishKeys = QSet<QString>(keys.begin(), keys.end());
        }
    }

    static const QRegularExpression call(
        QStringLiteral(R"re(L10n::(?:string|count|everyShippedValue)\(\s*QStringLiteral\("([^"]+)"\))re"));
    QDirIterator sources(QStringLiteral(CORVALO_SOURCE_DIR "/src"),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    int keysSeen = 0;
    while (sources.hasNext()) {
        QFile source(sources.next());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const QString key = match.next().captured(1);
            ++keysSeen;
            EXPECT_TRUE(englishKeys.contains(key))
                << key.toStdString() << " (" << sources.fileName().toStdString()
                << ") is missing from en.lproj";
        }
    }
    SUCCEED() << keysSeen << " keys checked";
}
