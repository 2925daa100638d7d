#include "Models/AppSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

QJsonObject parseObject(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Two default records differ only in the identifiers of their fresh default actions.
AppSettings withoutActionIDs(AppSettings settings) {
    for (CustomTransformAction& action : settings.customActions) {
        action.id = QUuid();
    }
    return settings;
}

TEST(AppSettings, DefaultsAreTheDocumentedValues) {
    const AppSettings settings;
    EXPECT_EQ(settings.schemaVersion, 5);
    EXPECT_EQ(settings.clipboardLimit, 500);
    EXPECT_EQ(settings.clipboardRetentionDays, 90);
    EXPECT_TRUE(settings.captureSourceContext);
    EXPECT_EQ(settings.screenshotLimit, 100);
    EXPECT_EQ(settings.screenshotRetentionDays, 30);
    EXPECT_EQ(settings.storageBudgetBytes, 524288000);
    EXPECT_EQ(settings.preferredOCRLanguages, (QStringList{"ja-JP", "en-US"}));
    EXPECT_EQ(settings.preferredTranslationLanguages, (QStringList{"ja", "en"}));
    EXPECT_EQ(settings.shortcuts, ShortcutDescriptor::defaults());
    ASSERT_EQ(settings.customActions.size(), 1);
    EXPECT_EQ(settings.customActions.first().builtInDefaultID, QStringLiteral("typos"));
    EXPECT_EQ(settings.onboardingProgress, OnboardingProgress{});
    EXPECT_EQ(settings.onboardingProgress.status, OnboardingStatus::notStarted);

    // Each default list is made afresh.
    EXPECT_NE(AppSettings::defaultCustomActions().first().id, AppSettings::defaultCustomActions().first().id);
    EXPECT_EQ(withoutActionIDs(AppSettings()), withoutActionIDs(settings));
}

TEST(AppSettings, EncodesAllTwelveKeysAndReadsThemBack) {
    AppSettings settings;
    settings.clipboardLimit = -5;
    settings.storageBudgetBytes = 9'000'000'000'000;
    settings.captureSourceContext = false;
    settings.preferredOCRLanguages = {};
    settings.shortcuts.erase(ShortcutAction::showSnippets);
    settings.onboardingProgress = {OnboardingStatus::skipped, 3, {OnboardingBasicStep::libraryOpened}};

    const QJsonObject object = settings.toJSON();
    EXPECT_EQ(object.keys(), (QStringList{"captureSourceContext", "clipboardLimit", "clipboardRetentionDays",
                                          "customActions", "onboardingProgress", "preferredOCRLanguages",
                                          "preferredTranslationLanguages", "schemaVersion", "screenshotLimit",
                                          "screenshotRetentionDays", "shortcuts", "storageBudgetBytes"}));
    EXPECT_EQ(object.value("shortcuts").toArray().size(), 8);

    // Through text, as the file goes.
    const auto decoded = AppSettings::fromJSON(parseObject(QJsonDocument(object).toJson()));
    ASSERT_TRUE(decoded) << decoded.error().message.toStdString();
    EXPECT_EQ(*decoded, settings);
}

TEST(AppSettings, MissingOrNullKeysTakeTheirFallbacksAndUnknownKeysAreIgnored) {
    const auto empty = AppSettings::fromJSON(QJsonObject());
    ASSERT_TRUE(empty);
    AppSettings expected;
    expected.schemaVersion = 1; // an unversioned file is the oldest layout
    EXPECT_EQ(withoutActionIDs(*empty), withoutActionIDs(expected));

    QJsonObject nulls;
    for (const QString& key : AppSettings().toJSON().keys()) {
        nulls.insert(key, QJsonValue::Null);
    }
    nulls.insert("futureSetting", QJsonArray{1, 2});
    const auto fromNulls = AppSettings::fromJSON(nulls);
    ASSERT_TRUE(fromNulls);
    EXPECT_EQ(withoutActionIDs(*fromNulls), withoutActionIDs(expected));

    const auto partial = AppSettings::fromJSON(parseObject(R"({
        "clipboardLimit": 42,
        "customActions": [],
        "preferredOCRLanguages": [],
        "shortcuts": ["showClipboard", {"carbonModifiers": 2048, "keyCode": 49}]
    })"));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->clipboardLimit, 42);
    EXPECT_EQ(partial->schemaVersion, 1);
    EXPECT_TRUE(partial->customActions.isEmpty()); // only a missing key takes the default list
    EXPECT_TRUE(partial->preferredOCRLanguages.isEmpty());
    EXPECT_EQ(partial->shortcuts, (ShortcutMap{{ShortcutAction::showClipboard, {49, 2048}}}));
    EXPECT_EQ(partial->preferredTranslationLanguages, (QStringList{"ja", "en"}));
}

TEST(AppSettings, AnyBadValueRefusesTheWholeRecord) {
    const char* cases[] = {
        R"({"schemaVersion": "5"})",
        R"({"schemaVersion": 5.5})",
        R"({"clipboardLimit": true})",
        R"({"clipboardRetentionDays": 1e30})",
        R"({"captureSourceContext": "yes"})",
        R"({"captureSourceContext": 1})",
        R"({"screenshotLimit": [100]})",
        R"({"screenshotRetentionDays": {}})",
        R"({"storageBudgetBytes": 9223372036854775808})",
        R"({"storageBudgetBytes": "524288000"})",
        R"({"preferredOCRLanguages": "ja-JP"})",
        R"({"preferredTranslationLanguages": ["ja", 3]})",
        R"({"shortcuts": ["showClipboard"]})",
        R"({"shortcuts": {"showClipboard": {"carbonModifiers": 4608, "keyCode": 8}}})",
        R"({"customActions": {}})",
        R"({"customActions": [{"name": "No id", "instructions": "x", "isEnabled": true,
                               "autoCopiesResult": false, "order": 0}]})",
        R"({"customActions": [null]})",
        R"({"onboardingProgress": {"status": "completed", "completedBasicSteps": []}})",
        R"({"onboardingProgress": "completed"})",
    };
    for (const char* json : cases) {
        const QJsonObject object = parseObject(json);
        ASSERT_FALSE(object.isEmpty()) << json;
        EXPECT_FALSE(AppSettings::fromJSON(object)) << json;
    }
    EXPECT_FALSE(AppSettings::fromJSON(QJsonValue(QJsonArray())));
}

} // namespace
} // namespace corvalo
