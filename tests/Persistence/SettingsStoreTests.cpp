#include "Persistence/SettingsStore.h"

#include "support/TemporaryHome.h"
#include "support/TranslatedStringsBundle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace corvalo {
namespace {

const QString englishName = QStringLiteral("Fix typos only");
const QString englishInstructions =
    QStringLiteral("Fix only clear spelling and typing errors without changing the meaning or tone.");

// Default records differ only in the identifiers of their fresh default actions.
AppSettings withoutActionIDs(AppSettings settings) {
    for (CustomTransformAction& action : settings.customActions) {
        action.id = QUuid();
    }
    return settings;
}

int permissions(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return -1;
    }
    return info.st_mode & 0777;
}

QJsonObject actionObject(const QString& name, const QString& instructions,
                         std::optional<QString> keyEquivalent = std::nullopt) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = name;
    action.instructions = instructions;
    action.keyEquivalent = std::move(keyEquivalent);
    return action.toJSON();
}

class SettingsStoreTest : public ::testing::Test {
protected:
    testing::TemporaryHome home;

    QString settingsPath() const { return QDir(home.dataFolder()).filePath(QStringLiteral("settings.json")); }

    void writeFile(const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(home.dataFolder()));
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void writeFile(const QJsonObject& object) const { writeFile(QJsonDocument(object).toJson()); }

    QByteArray fileBytes() const {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject fileObject() const { return QJsonDocument::fromJson(fileBytes()).object(); }

    // What the store wrote, decoded again.
    AppSettings savedSettings() const {
        const auto decoded = AppSettings::fromJSON(fileObject());
        EXPECT_TRUE(decoded);
        return decoded ? *decoded : AppSettings();
    }
};

TEST_F(SettingsStoreTest, AFirstStartWritesTheDefaultsToAPrivateFile) {
    ASSERT_FALSE(QFileInfo::exists(home.dataFolder()));
    SettingsStore store;

    EXPECT_EQ(permissions(home.dataFolder()), 0700);
    EXPECT_EQ(permissions(settingsPath()), 0600);
    EXPECT_EQ(withoutActionIDs(store.settings()), withoutActionIDs(AppSettings()));

    const QJsonObject file = fileObject();
    EXPECT_EQ(file.size(), 12);
    EXPECT_EQ(file.value("schemaVersion").toInteger(), 5);
    EXPECT_EQ(file.value("clipboardLimit").toInteger(), 500);
    EXPECT_EQ(file.value("clipboardRetentionDays").toInteger(), 90);
    EXPECT_EQ(file.value("screenshotLimit").toInteger(), 100);
    EXPECT_EQ(file.value("screenshotRetentionDays").toInteger(), 30);
    EXPECT_EQ(file.value("storageBudgetBytes").toInteger(), 524288000);
    EXPECT_EQ(file.value("captureSourceContext"), QJsonValue(true));
    EXPECT_EQ(file.value("preferredOCRLanguages").toArray(), (QJsonArray{"ja-JP", "en-US"}));
    EXPECT_EQ(file.value("preferredTranslationLanguages").toArray(), (QJsonArray{"ja", "en"}));

    const QJsonArray shortcuts = file.value("shortcuts").toArray();
    ASSERT_EQ(shortcuts.size(), 10);
    for (qsizetype i = 1; i < shortcuts.size(); i += 2) {
        EXPECT_EQ(shortcuts.at(i).toObject().value("carbonModifiers").toInteger(), 4608);
    }
    EXPECT_EQ(*decodeShortcutMap(shortcuts), ShortcutDescriptor::defaults());

    const QJsonArray actions = file.value("customActions").toArray();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.at(0).toObject().value("builtInDefaultID").toString(), QStringLiteral("typos"));
    EXPECT_EQ(actions.at(0).toObject().value("name").toString(), englishName);
    EXPECT_EQ(file.value("onboardingProgress").toObject(),
              (QJsonObject{
                  {"status", "notStarted"}, {"tutorialVersion", 1}, {"completedBasicSteps", QJsonArray()}}));

    EXPECT_EQ(savedSettings(), store.settings());
}

TEST_F(SettingsStoreTest, HandEditedFilesLoadByTheReadingRulesAndAreRewrittenWhole) {
    struct Case {
        const char* name;
        const char* json;
        std::function<void(const AppSettings&)> check;
    };
    const ShortcutDescriptor optionSpace{49, ShortcutDescriptor::optionModifier};
    const Case cases[] = {
        {"one key", R"({"clipboardLimit": 42})",
         [](const AppSettings& s) {
             AppSettings expected;
             expected.clipboardLimit = 42;
             EXPECT_EQ(withoutActionIDs(s), withoutActionIDs(expected));
         }},
        {"retention below and above", R"({"schemaVersion": 5, "clipboardRetentionDays": 0,
                                          "screenshotRetentionDays": 120, "clipboardLimit": -5})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.clipboardRetentionDays, 1);
             EXPECT_EQ(s.screenshotRetentionDays, 90);
             EXPECT_EQ(s.clipboardLimit, -5); // limits pass unchecked
         }},
        {"retention far out", R"({"clipboardRetentionDays": 1000, "screenshotRetentionDays": -4,
                                  "storageBudgetBytes": 0})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.clipboardRetentionDays, 365);
             EXPECT_EQ(s.screenshotRetentionDays, 1);
             EXPECT_EQ(s.storageBudgetBytes, 0);
         }},
        {"one hot key", R"({"shortcuts": ["showClipboard", {"carbonModifiers": 2048, "keyCode": 49}]})",
         [&](const AppSettings& s) {
             ShortcutMap expected = ShortcutDescriptor::defaults();
             expected[ShortcutAction::showClipboard] = optionSpace;
             EXPECT_EQ(s.shortcuts, expected);
         }},
        {"no hot keys", R"({"shortcuts": []})",
         [](const AppSettings& s) { EXPECT_EQ(s.shortcuts, ShortcutDescriptor::defaults()); }},
        {"empty lists", R"({"customActions": [], "preferredOCRLanguages": []})",
         [](const AppSettings& s) {
             EXPECT_TRUE(s.customActions.isEmpty());
             EXPECT_TRUE(s.preferredOCRLanguages.isEmpty());
             EXPECT_EQ(s.preferredTranslationLanguages, (QStringList{"ja", "en"}));
         }},
        {"stale completed tutorial",
         R"({"onboardingProgress": {"status": "completed", "tutorialVersion": 0, "completedBasicSteps": []}})",
         [](const AppSettings& s) {
             EXPECT_EQ(s.onboardingProgress, (OnboardingProgress{OnboardingStatus::completed, 0, {}}));
         }},
        {"stale tutorial in progress",
         R"({"onboardingProgress": {"status": "inProgress", "tutorialVersion": 0,
                                    "completedBasicSteps": ["practiceCopy"]}})",
         [](const AppSettings& s) { EXPECT_EQ(s.onboardingProgress, OnboardingProgress{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QByteArray(c.json));
        SettingsStore store;
        c.check(store.settings());
        EXPECT_EQ(store.settings().schemaVersion, 5);
        EXPECT_EQ(fileObject().size(), 12);
        EXPECT_EQ(savedSettings(), store.settings());
    }
}

TEST_F(SettingsStoreTest,
       AFileThatCannotBeReadWholeKeepsWhatItCanGiveAndStaysAsItIsUntilTheUserChangesASetting) {
    const QStringList everyKey = AppSettings::keys();
    const QJsonObject kept = actionObject(QStringLiteral("Kept"), QStringLiteral("Keep me"));
    const struct {
        QByteArray json;
        QStringList unreadable;
        std::function<void(const AppSettings&)> check;
    } cases[] = {
        {R"({"captureSourceContext": "false", "clipboardLimit": 42})",
         {QStringLiteral("captureSourceContext")},
         [](const AppSettings& settings) {
             EXPECT_TRUE(settings.captureSourceContext);
             EXPECT_EQ(settings.appliedClipboardLimit(), 42);
         }},
        {R"({"clipboardLimit": 42,)", everyKey,
         [](const AppSettings& settings) {
             EXPECT_EQ(settings.appliedClipboardLimit(), AppSettings::noLimit);
             EXPECT_EQ(settings.appliedScreenshotLimit(), AppSettings::noLimit);
             EXPECT_EQ(settings.appliedStorageBudgetBytes(), AppSettings::noLimit);
             EXPECT_FALSE(settings.appliedClipboardRetentionDays());
             EXPECT_FALSE(settings.appliedScreenshotRetentionDays());
         }},
        {"", everyKey, {}},
        {R"([{"clipboardLimit": 42}])", everyKey, {}},
        {R"({"clipboardRetentionDays": 1.5, "clipboardLimit": 42, "screenshotRetentionDays": 7})",
         {QStringLiteral("clipboardRetentionDays")},
         [](const AppSettings& settings) {
             EXPECT_FALSE(settings.appliedClipboardRetentionDays());
             EXPECT_EQ(settings.appliedScreenshotRetentionDays(), 7);
             EXPECT_EQ(settings.appliedClipboardLimit(), 42);
         }},
        {R"({"storageBudgetBytes": 1e20, "screenshotLimit": "many"})",
         {QStringLiteral("screenshotLimit"), QStringLiteral("storageBudgetBytes")},
         [](const AppSettings& settings) {
             EXPECT_EQ(settings.appliedStorageBudgetBytes(), AppSettings::noLimit);
             EXPECT_EQ(settings.largestReadableItemBytes(), AppSettings().storageBudgetBytes)
                 << "what one copy may take while it is read stays bounded";
             EXPECT_EQ(settings.appliedScreenshotLimit(), AppSettings::noLimit);
             EXPECT_EQ(settings.appliedClipboardLimit(), 500);
         }},
        {R"({"shortcuts": ["showClipboard", {"carbonModifiers": 4608},
                           "showSnippets", {"carbonModifiers": 4608, "keyCode": 1}, "captureOCR"]})",
         {QStringLiteral("shortcuts")},
         [](const AppSettings& settings) {
             EXPECT_EQ(settings.shortcuts.at(ShortcutAction::showSnippets), (ShortcutDescriptor{1, 4608}));
             EXPECT_EQ(settings.shortcuts, [] {
                 ShortcutMap expected = ShortcutDescriptor::defaults();
                 expected.insert_or_assign(ShortcutAction::showSnippets, ShortcutDescriptor{1, 4608});
                 return expected;
             }());
         }},
        {QJsonDocument(
             QJsonObject{{QStringLiteral("customActions"),
                          QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}, kept}}})
             .toJson(),
         {QStringLiteral("customActions")},
         [](const AppSettings& settings) {
             ASSERT_EQ(settings.customActions.size(), 1);
             EXPECT_EQ(settings.customActions.first().name, QStringLiteral("Kept"));
         }},
        {R"({"onboardingProgress": {"status": "completed", "completedBasicSteps": []}, "clipboardLimit": 42})",
         {QStringLiteral("onboardingProgress")},
         [](const AppSettings& settings) {
             EXPECT_EQ(settings.onboardingProgress, OnboardingProgress());
             EXPECT_EQ(settings.clipboardLimit, 42);
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.json.toStdString());
        writeFile(testCase.json);
        ::chmod(QFile::encodeName(settingsPath()).constData(), 0644);
        const QByteArray before = fileBytes();

        SettingsStore store;
        EXPECT_EQ(store.settings().unreadableKeys, testCase.unreadable);
        if (testCase.check) {
            testCase.check(store.settings());
        }
        EXPECT_EQ(fileBytes(), before);

        // The program's own changes (a hot-key fallback, the tutorial) stay in memory.
        AppSettings changed = store.settings();
        changed.screenshotLimit = 7;
        store.setSettings(changed);
        EXPECT_EQ(store.settings(), changed);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(permissions(settingsPath()), 0644);

        // The user's change writes the whole record, which is readable again from then on.
        changed.captureSourceContext = false;
        ASSERT_TRUE(store.saveSettings(changed));
        EXPECT_TRUE(store.settings().unreadableKeys.isEmpty());
        EXPECT_EQ(store.settings().appliedScreenshotLimit(), 7);
        EXPECT_EQ(fileObject().size(), 12);
        EXPECT_EQ(savedSettings(), store.settings());
        EXPECT_EQ(permissions(settingsPath()), 0600);
    }
}

TEST_F(SettingsStoreTest, ARecordedShortcutIsTheUsersChangeAndWritesAFileThatWasNotWhole) {
    writeFile(QByteArray(R"({"captureSourceContext": "yes", "clipboardLimit": 5000})"));
    const QByteArray before = fileBytes();
    SettingsStore store;
    AppSettings changed = store.settings();
    changed.shortcuts.insert_or_assign(ShortcutAction::captureOCR, ShortcutDescriptor{31, 256});
    store.setSettings(changed, SettingsChange::byProgram);
    EXPECT_EQ(fileBytes(), before);
    store.setSettings(changed, SettingsChange::byUser);
    EXPECT_TRUE(store.settings().unreadableKeys.isEmpty());
    EXPECT_EQ(savedSettings(), store.settings());
    EXPECT_EQ(savedSettings().clipboardLimit, 5000);
}

TEST_F(SettingsStoreTest, AFolderInPlaceOfTheFileCannotBeReadAndIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    SettingsStore store;
    EXPECT_EQ(withoutActionIDs(store.settings()), withoutActionIDs(AppSettings::unreadable()));
    store.setSettings(store.settings());
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());
}

TEST_F(SettingsStoreTest, OldSchemasLoseOnlyTheRetiredBulletsAction) {
    struct Case {
        std::optional<qint64> schemaVersion;
        const char* name;
        std::optional<QString> key;
        bool kept;
        qint64 finalVersion;
    };
    const Case cases[] = {
        {std::nullopt, "Turn into bullets", "L", false, 5},
        {1, "Turn into bullets", "l", false, 5},
        {-2, "Turn into bullets", "L", false, 5},
        {2, "Turn into bullets", "L", true, 5},
        {3, "Turn into bullets", "L", true, 5},
        {1, "Turn into bullets", "b", true, 5},
        {1, "Turn into bullets", std::nullopt, true, 5},
        {1, "Turn into bullets ", "l", true, 5}, // compared exactly, not normalised
        {1, "turn into bullets", "l", true, 5},
        {7, "Turn into bullets", "L", true, 7}, // a newer layout keeps its version
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " key " + c.key.value_or("none").toStdString() + " schema " +
                     (c.schemaVersion ? std::to_string(*c.schemaVersion) : "absent"));
        const QJsonObject first = actionObject("First", "One.");
        const QJsonObject bullets = actionObject(QString::fromUtf8(c.name), "Make a list.", c.key);
        const QJsonObject last = actionObject("Last", "Two.", "l");
        QJsonObject object{{"customActions", QJsonArray{first, bullets, last}}};
        if (c.schemaVersion) {
            object.insert("schemaVersion", *c.schemaVersion);
        }
        writeFile(object);

        SettingsStore store;
        QStringList names;
        for (const CustomTransformAction& action : store.settings().customActions) {
            names.append(action.name);
        }
        const QStringList expected =
            c.kept ? QStringList{"First", QString::fromUtf8(c.name), "Last"} : QStringList{"First", "Last"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(store.settings().schemaVersion, c.finalVersion);
        EXPECT_EQ(savedSettings(), store.settings());
    }
}

TEST_F(SettingsStoreTest, AnUnreadableSchemaVersionIsNoOldSchemaAndRemovesNoAction) {
    const QJsonObject bullets = actionObject(QStringLiteral("Turn into bullets"), "Make a list.", "L");
    writeFile(QJsonObject{{"schemaVersion", "five"}, {"customActions", QJsonArray{bullets}}});
    const QByteArray before = fileBytes();

    SettingsStore store;
    EXPECT_EQ(store.settings().unreadableKeys, QStringList{QStringLiteral("schemaVersion")});
    ASSERT_EQ(store.settings().customActions.size(), 1);
    EXPECT_EQ(store.settings().customActions.first().name, QStringLiteral("Turn into bullets"));
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(SettingsStoreTest, AnUnmarkedCopyOfTheDefaultIsRecognisedAndKeepsItsTexts) {
    const QString name = QStringLiteral(" ") + englishName;
    const QString instructions = englishInstructions + QStringLiteral("\n");
    writeFile(QJsonObject{{"schemaVersion", 5},
                          {"customActions", QJsonArray{actionObject(name, instructions, "f"),
                                                       actionObject(englishName, "Something else.")}}});
    SettingsStore store;
    const QList<CustomTransformAction>& actions = store.settings().customActions;
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].builtInDefaultID, QStringLiteral("typos"));
    EXPECT_EQ(actions[0].name, name);
    EXPECT_EQ(actions[0].instructions, instructions);
    EXPECT_FALSE(actions[1].builtInDefaultID);

    const QJsonObject saved = fileObject().value("customActions").toArray().at(0).toObject();
    EXPECT_EQ(saved.value("builtInDefaultID").toString(), QStringLiteral("typos"));
    EXPECT_EQ(saved.value("name").toString(), name);
}

TEST(SettingsStoreAdoption, MatchesTheShippedTextsOfEveryLocalisationAfterNormalising) {
    testing::TranslatedStringsBundle bundle{{
        {"fr", QJsonObject{{"default_action.typos", QStringLiteral("Corrige\u0301r")},
                           {"default_action.typos_instruction", QStringLiteral("Corriger seulement.")}}},
        {"es", QJsonObject{{"default_action.typos", ""}, {"default_action.typos_instruction", ""}}},
    }};
    const auto adopted = [](const QString& name, const QString& instructions,
                            std::optional<QString> marker = std::nullopt) {
        CustomTransformAction action;
        action.name = name;
        action.instructions = instructions;
        action.builtInDefaultID = std::move(marker);
        return SettingsStore::adoptingBuiltInDefault(action).builtInDefaultID;
    };
    EXPECT_EQ(adopted(QStringLiteral("Corrig\u00e9r\u2028"), QStringLiteral("\tCorriger seulement.")),
              "typos");
    EXPECT_EQ(adopted(englishName, QStringLiteral("Corriger seulement.")), "typos"); // languages may mix
    EXPECT_EQ(adopted(QStringLiteral("Corrig\u00e9r"), englishInstructions, "custom"), "custom");
    EXPECT_FALSE(adopted(englishName, QStringLiteral("Fix only clear spelling.")));
    EXPECT_FALSE(adopted(QStringLiteral("Fix typos"), englishInstructions));
    // The empty Spanish texts never make an empty action the default.
    EXPECT_FALSE(adopted(QStringLiteral(" "), QString()));
}

TEST_F(SettingsStoreTest, EveryAssignmentPublishesAndSaves) {
    SettingsStore store;
    int published = 0;
    QObject::connect(&store, &SettingsStore::settingsChanged, [&](const AppSettings& settings) {
        ++published;
        EXPECT_EQ(settings, store.settings());
    });

    const QUuid initial = store.sourceContextGeneration();
    store.setSettings(store.settings());
    EXPECT_EQ(published, 1); // even when nothing changed
    EXPECT_EQ(store.sourceContextGeneration(), initial);

    AppSettings settings = store.settings();
    settings.clipboardLimit = 12;
    store.setSettings(settings);
    EXPECT_EQ(store.sourceContextGeneration(), initial);
    EXPECT_EQ(fileObject().value("clipboardLimit").toInteger(), 12);

    settings.captureSourceContext = false;
    store.setSettings(settings);
    const QUuid off = store.sourceContextGeneration();
    EXPECT_NE(off, initial);
    EXPECT_EQ(fileObject().value("captureSourceContext"), QJsonValue(false));

    settings.captureSourceContext = true;
    store.setSettings(settings);
    EXPECT_NE(store.sourceContextGeneration(), off);
    EXPECT_NE(store.sourceContextGeneration(), initial);
    EXPECT_EQ(published, 4);
    EXPECT_EQ(savedSettings(), store.settings());
}

TEST_F(SettingsStoreTest, AFailedSaveIsDroppedAndTheNextChangeTriesAgain) {
    SettingsStore store;
    // A folder in the file's place makes the replacing rename fail.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkpath(QDir(settingsPath()).filePath("blocker")));

    AppSettings settings = store.settings();
    settings.screenshotLimit = 3;
    store.setSettings(settings);
    EXPECT_EQ(store.settings().screenshotLimit, 3);
    EXPECT_TRUE(QFileInfo(settingsPath()).isDir());

    ASSERT_TRUE(QDir(settingsPath()).removeRecursively());
    settings.screenshotLimit = 4;
    store.setSettings(settings);
    EXPECT_EQ(savedSettings(), store.settings());
}

TEST_F(SettingsStoreTest, WithoutADataFolderTheDefaultsLiveInMemory) {
    // A regular file where the data home should be: no folder can be made inside it.
    const QString blocked = QDir(home.path()).filePath(QStringLiteral("not-a-folder"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));

    SettingsStore store;
    EXPECT_EQ(withoutActionIDs(store.settings()), withoutActionIDs(AppSettings()));
    AppSettings settings = store.settings();
    settings.clipboardLimit = 1;
    store.setSettings(settings);
    EXPECT_EQ(store.settings().clipboardLimit, 1);
    EXPECT_EQ(QFileInfo(blocked).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(home.dataFolder()));
}

} // namespace
} // namespace corvalo
