// The settings window's rules that need no widgets: the language lists, the limit
// steppers, the tab labels, the version line and the installed recognition languages.
#include "Application/HistoryLimitSteppers.h"
#include "Application/SettingsController.h"
#include "Application/SettingsTab.h"
#include "Models/LanguageOptions.h"
#include "support/StoreFiles.h"

#include <gtest/gtest.h>

namespace corvalo {
namespace {

QStringList codes(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* code : list) {
        result.append(QString::fromUtf8(code));
    }
    return result;
}

struct SelectionCase {
    const char* what;
    QStringList before;
    QString code;
    bool selected;
    QStringList after;
};

TEST(LanguageOptions, TurningLanguagesOnAndOff) {
    const QList<SelectionCase> cases{
        {"adds at the end", codes({"ja-JP", "en-US"}), "ko-KR", true, codes({"ja-JP", "en-US", "ko-KR"})},
        {"adding a selected one changes nothing", codes({"ja", "en"}), "en", true, codes({"ja", "en"})},
        {"the only language stays", codes({"en-US"}), "en-US", false, codes({"en-US"})},
        {"every occurrence goes", codes({"en", "ja", "en"}), "en", false, codes({"ja"})},
        {"a language held twice is still the last one", codes({"en", "en"}), "en", false,
         codes({"en", "en"})},
        {"an unknown code keeps its place", codes({"en", "xx", "ja"}), "ja", false, codes({"en", "xx"})},
        {"turning off what is not there", codes({"ja"}), "en", false, codes({"ja"})},
    };
    for (const SelectionCase& c : cases) {
        EXPECT_EQ(LanguageOptions::selecting(c.before, c.code, c.selected), c.after) << c.what;
    }
}

TEST(LanguageOptions, SummaryNamesTheKnownCodesInStoredOrder) {
    EXPECT_EQ(
        LanguageOptions::summary(codes({"ja-JP", "en-US", "ko-KR"}), LanguageOptions::recognitionLanguages()),
        QStringLiteral("日本語, English, 한국어"));
    EXPECT_EQ(LanguageOptions::summary(codes({"en", "xx", "ja"}), LanguageOptions::translationLanguages()),
              QStringLiteral("English, 日本語"));
    // Codes are compared exactly: the recognition table has no plain "en".
    EXPECT_EQ(LanguageOptions::summary(codes({"en"}), LanguageOptions::recognitionLanguages()), QString());
    EXPECT_EQ(LanguageOptions::summary({}, LanguageOptions::translationLanguages()), QString());
}

TEST(LanguageOptions, TheTablesDifferWhereTheyShould) {
    ASSERT_EQ(LanguageOptions::appLanguages().size(), 10);
    ASSERT_EQ(LanguageOptions::recognitionLanguages().size(), 10);
    ASSERT_EQ(LanguageOptions::translationLanguages().size(), 10);
    EXPECT_EQ(LanguageOptions::appLanguages().at(8).code, QStringLiteral("pt-BR"));
    EXPECT_EQ(LanguageOptions::translationLanguages().at(8), (LanguageOption{"pt", "Português"}));
    EXPECT_EQ(LanguageOptions::recognitionLanguages().at(9).name, QStringLiteral("العربية (السعودية)"));
    EXPECT_EQ(LanguageOptions::appLanguages().first().code, QStringLiteral("ja"));
}

TEST(HistoryLimitSteppers, DefaultsShowAsTheyShould) {
    const AppSettings defaults;
    const QList<std::pair<HistoryLimit, QString>> shown{
        {HistoryLimit::clipboardLimit, "500"},   {HistoryLimit::clipboardRetentionDays, "90 days"},
        {HistoryLimit::screenshotLimit, "100"},  {HistoryLimit::screenshotRetentionDays, "30 days"},
        {HistoryLimit::storageBudget, "500 MB"},
    };
    for (const auto& [limit, text] : shown) {
        EXPECT_EQ(HistoryLimitSteppers::displayText(limit, HistoryLimitSteppers::value(defaults, limit)),
                  text);
    }
    // Plain digits, no grouping.
    EXPECT_EQ(HistoryLimitSteppers::displayText(HistoryLimit::clipboardLimit, 5000), QStringLiteral("5000"));
}

TEST(HistoryLimitSteppers, RangesAndSteps) {
    struct Range {
        HistoryLimit limit;
        qint64 minimum, maximum, step;
    };
    for (const Range& r : {Range{HistoryLimit::clipboardLimit, 50, 5000, 50},
                           Range{HistoryLimit::clipboardRetentionDays, 1, 365, 1},
                           Range{HistoryLimit::screenshotLimit, 20, 500, 20},
                           Range{HistoryLimit::screenshotRetentionDays, 1, 90, 1},
                           Range{HistoryLimit::storageBudget, 100, 5000, 100}}) {
        const StepperRange range = HistoryLimitSteppers::range(r.limit);
        EXPECT_EQ(range.minimum, r.minimum);
        EXPECT_EQ(range.maximum, r.maximum);
        EXPECT_EQ(range.step, r.step);
    }
}

TEST(HistoryLimitSteppers, SteppingKeepsInsideTheRangeAndBringsStrayValuesBack) {
    const StepperRange range{50, 5000, 50};
    struct Press {
        qint64 from;
        int direction;
        std::optional<qint64> to;
    };
    for (const Press& p : {Press{500, 1, 550}, Press{500, -1, 450}, Press{4990, 1, 5000}, Press{60, -1, 50},
                           Press{5000, 1, std::nullopt}, Press{50, -1, std::nullopt}, Press{9000, -1, 5000},
                           Press{9000, 1, std::nullopt}, Press{10, 1, 50}, Press{10, -1, std::nullopt}}) {
        EXPECT_EQ(HistoryLimitSteppers::stepped(p.from, range, p.direction), p.to)
            << p.from << " by " << p.direction;
    }
}

TEST(HistoryLimitSteppers, TheBudgetIsSteppedInWholeMebibytes) {
    AppSettings settings;
    settings.storageBudgetBytes = 524'288'001;
    EXPECT_EQ(HistoryLimitSteppers::value(settings, HistoryLimit::storageBudget), 500);
    const qint64 next =
        *HistoryLimitSteppers::stepped(500, HistoryLimitSteppers::range(HistoryLimit::storageBudget), 1);
    settings = HistoryLimitSteppers::withValue(settings, HistoryLimit::storageBudget, next);
    EXPECT_EQ(settings.storageBudgetBytes, 600LL * 1'048'576);
}

TEST(SettingsTabs, LabelsKeepTheKeyHintLeftToRight) {
    EXPECT_EQ(SettingsTabs::label(SettingsTab::general),
              QStringLiteral("General  ") + QChar(0x2066) + QStringLiteral("⌃1") + QChar(0x2069));
    EXPECT_EQ(SettingsTabs::label(SettingsTab::shortcuts),
              QStringLiteral("Shortcuts  ") + QChar(0x2066) + QStringLiteral("⌃3") + QChar(0x2069));
    EXPECT_EQ(SettingsTabs::label(SettingsTab::customActions),
              QStringLiteral("Custom actions  ") + QChar(0x2066) + QStringLiteral("⌃4") + QChar(0x2069));
    EXPECT_EQ(SettingsTabs::info(SettingsTab::about).keyHint, QStringLiteral("⌃6"));
    EXPECT_EQ(SettingsTabs::tabForKey(Qt::Key_3), SettingsTab::shortcuts);
    EXPECT_EQ(SettingsTabs::tabForKey(Qt::Key_5), std::nullopt);
}

TEST(SettingsController, VersionLineFillsMissingValuesWithADash) {
    EXPECT_EQ(SettingsController::versionDescription("1.2", "345"), QStringLiteral("Version 1.2 (345)"));
    EXPECT_EQ(SettingsController::versionDescription("", ""), QStringLiteral("Version — (—)"));
    EXPECT_EQ(SettingsController::versionDescription("0.1.0", ""), QStringLiteral("Version 0.1.0 (—)"));
}

} // namespace
} // namespace corvalo
