// What the settings window's controls do to the stored settings, the histories and the
// hot keys, without widgets.
#include "Application/AppModelHarness.h"
#include "Application/RecordingPanelCoordinator.h"
#include "Application/SettingsController.h"
#include "Application/SoftwareUpdateController.h"
#include "Capture/OCRService.h"
#include "FixedAccessibilityTrust.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Persistence/UserDefaults.h"
#include "Platform/FolderRevealing.h"
#include "Platform/OnDemandTextRecognizer.h"
#include "support/FakeModelServer.h"
#include "support/StoreFiles.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace corvalo {
namespace {

class ScriptedLoginItems final : public LaunchAtLoginServicing {
public:
    int value = notRegisteredValue;
    int status() const override { return value; }
    Expected<void, QString> registerLoginItem() override { return Expected<void, QString>(); }
    Expected<void, QString> unregisterLoginItem() override { return Expected<void, QString>(); }
    void openLoginItemsSettings() override {}
};

class RecordingFolderRevealer final : public FolderRevealing {
public:
    QStringList revealed;
    bool reveal(const QString& path) override {
        revealed.append(path);
        return true;
    }
};

QByteArray pngOfSize(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class SettingsControllerTest : public ::testing::Test {
protected:
    SettingsControllerTest() {
        SettingsServices services;
        services.makeLaunchAtLoginService = [] { return std::make_unique<ScriptedLoginItems>(); };
        services.installedRecognitionLanguages = [] { return QStringList{QStringLiteral("en-US")}; };
        services.folderRevealer = &revealer;
        controller = std::make_unique<SettingsController>(*harness.model, updater, std::move(services));
    }

    QJsonObject settingsFile() const {
        return QJsonDocument::fromJson(testing::readFile(settingsPath())).object();
    }
    QString settingsPath() const { return QDir(harness.home.dataFolder()).filePath("settings.json"); }

    testing::AppModelHarness harness;
    SoftwareUpdateController updater;
    RecordingFolderRevealer revealer;
    std::unique_ptr<SettingsController> controller;
};

TEST_F(SettingsControllerTest, EveryLanguageChoiceSavesTheWholeSettings) {
    controller->setLanguageSelected(LanguageList::recognition, "ko-KR", true);
    EXPECT_EQ(settingsFile().value("preferredOCRLanguages").toVariant().toStringList(),
              (QStringList{"ja-JP", "en-US", "ko-KR"}));
    EXPECT_EQ(controller->languageSummary(LanguageList::recognition),
              QStringLiteral("日本語, English, 한국어"));

    // A write that changes nothing is still a save: the file is replaced.
    const auto before = testing::inode(settingsPath());
    controller->setLanguageSelected(LanguageList::translation, "en", true);
    EXPECT_NE(testing::inode(settingsPath()), before);
    EXPECT_EQ(controller->selection(LanguageList::translation), (QStringList{"ja", "en"}));

    EXPECT_EQ(controller->isLanguageAvailable(LanguageList::recognition, "en-US"), true);
    EXPECT_EQ(controller->isLanguageAvailable(LanguageList::recognition, "ja-JP"), false);
    // Without a translation service nothing is known about the targets.
    EXPECT_EQ(controller->isLanguageAvailable(LanguageList::translation, "de"), std::nullopt);
}

TEST_F(SettingsControllerTest, AFailedSaveKeepsTheStoredValueAndSaysWhy) {
    int published = 0;
    QObject::connect(controller.get(), &SettingsController::settingsChanged, [&] { ++published; });
    // A folder in the file's place makes the replacing rename fail.
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkpath(QDir(settingsPath()).filePath("blocker")));

    EXPECT_FALSE(controller->stepLimit(HistoryLimit::clipboardLimit, 1));
    EXPECT_EQ(controller->settings().clipboardLimit, 500);
    ASSERT_TRUE(controller->saveErrorMessage().has_value());
    EXPECT_TRUE(controller->saveErrorMessage()->startsWith("Could not save the settings: "));
    EXPECT_GT(controller->saveErrorMessage()->size(), QStringLiteral("Could not save the settings: ").size());
    // The window is told to show what is stored again.
    EXPECT_EQ(published, 1);

    ASSERT_TRUE(QDir(settingsPath()).removeRecursively());
    EXPECT_TRUE(controller->stepLimit(HistoryLimit::clipboardLimit, 1));
    EXPECT_EQ(settingsFile().value("clipboardLimit").toInteger(), 550);
    EXPECT_FALSE(controller->saveErrorMessage().has_value());
}

TEST_F(SettingsControllerTest, AValueOutsideTheRangeStaysUntilTheUserSteps) {
    AppSettings stray = controller->settings();
    stray.screenshotLimit = 900;
    harness.model->settingsStore().setSettings(stray);

    EXPECT_EQ(controller->limitValue(HistoryLimit::screenshotLimit), 900);
    EXPECT_FALSE(controller->canStepLimit(HistoryLimit::screenshotLimit, 1));
    EXPECT_EQ(settingsFile().value("screenshotLimit").toInteger(), 900);

    EXPECT_TRUE(controller->stepLimit(HistoryLimit::screenshotLimit, -1));
    EXPECT_EQ(settingsFile().value("screenshotLimit").toInteger(), 500);

    EXPECT_TRUE(controller->stepLimit(HistoryLimit::storageBudget, 1));
    EXPECT_EQ(controller->settings().storageBudgetBytes % 1'048'576, 0);
    EXPECT_EQ(controller->settings().storageBudgetBytes, 600LL * 1'048'576);
}

TEST_F(SettingsControllerTest, ApplyingTheLimitsPrunesBothHistoriesAndRegistersTheHotKeys) {
    for (const char* text : {"first", "second", "third"}) {
        harness.copyFromAnotherApplication(QString::fromLatin1(text));
    }
    for (int side : {4, 5, 6}) {
        ASSERT_TRUE(harness.model->screenshotStore().add(pngOfSize(side), side, side).ok());
    }
    ASSERT_EQ(harness.model->clipboardStore().entries().size(), 3);
    ASSERT_EQ(harness.model->screenshotStore().entries().size(), 3);

    AppSettings lower = controller->settings();
    lower.clipboardLimit = 1;
    lower.screenshotLimit = 2;
    harness.model->settingsStore().setSettings(lower);
    // Changing a limit prunes nothing by itself.
    EXPECT_EQ(harness.model->clipboardStore().entries().size(), 3);

    const qsizetype grabsBefore = harness.grabber.grabAttempts.size();
    controller->windowDidDisappear();

    EXPECT_EQ(harness.model->clipboardStore().entries().size(), 1);
    EXPECT_EQ(harness.model->screenshotStore().entries().size(), 2);
    EXPECT_EQ(testing::readJSONArray(QDir(harness.home.dataFolder()).filePath("screenshots.json")).size(), 2);
    EXPECT_EQ(harness.grabber.grabAttempts.size() - grabsBefore, 5);
    EXPECT_EQ(harness.model->hotKeyStatuses().size(), 5);
}

TEST_F(SettingsControllerTest, TheTutorialAndTheLayoutResetGoToThePanelsWhileThereAreAny) {
    controller->replayTutorial();
    controller->resetWindowLayout();

    testing::RecordingPanelCoordinator panels;
    harness.model->setPanelCoordinator(&panels);
    controller->replayTutorial();
    controller->resetWindowLayout();
    ASSERT_EQ(panels.onboardingRequests.size(), 1);
    EXPECT_TRUE(panels.onboardingRequests.first().first);
    EXPECT_EQ(panels.onboardingRequests.first().second, nullptr);
    EXPECT_EQ(panels.requests, (QStringList{"showOnboarding", "resetWindowLayout"}));
    harness.model->setPanelCoordinator(nullptr);
}

TEST_F(SettingsControllerTest, TheDisplayLanguageIsStoredAtOnce) {
    EXPECT_EQ(SettingsController::displayLanguage(), QStringLiteral("system"));
    EXPECT_FALSE(controller->displayLanguageChanged());
    controller->setDisplayLanguage("system");
    EXPECT_EQ(UserDefaults::string(UserDefaults::displayLanguageKey), QStringLiteral("system"));
    EXPECT_TRUE(controller->displayLanguageChanged());
    controller->setDisplayLanguage("ar");
    EXPECT_EQ(SettingsController::displayLanguage(), QStringLiteral("ar"));
    UserDefaults::remove(UserDefaults::displayLanguageKey);
}

TEST_F(SettingsControllerTest, ShowLocalDataMakesTheDataFolderFirst) {
    // The stores' first saves run in the background and may still be writing there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(harness.home.dataFolder()).removeRecursively(); }));
    EXPECT_TRUE(controller->showLocalData());
    EXPECT_EQ(revealer.revealed, QStringList{harness.home.dataFolder()});
    EXPECT_TRUE(QFileInfo(harness.home.dataFolder()).isDir());
}

// The data folder is a link the user repoints while the program runs: "Show local data"
// still opens the folder the histories and settings are written to.
TEST(SettingsControllerDataFolder, ShowLocalDataOpensTheFolderInUseAfterTheLinkIsRepointed) {
    QString inUse;
    testing::AppModelHarness harness(std::nullopt, [&](const testing::TemporaryHome& home) {
        const QDir homeFolder(home.path());
        ASSERT_TRUE(homeFolder.mkpath(QStringLiteral("dotfiles/first")));
        ASSERT_TRUE(homeFolder.mkpath(QStringLiteral("dotfiles/second")));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(home.dataFolder()).absolutePath()));
        inUse = QFileInfo(homeFolder.filePath(QStringLiteral("dotfiles/first"))).canonicalFilePath();
        ASSERT_TRUE(QFile::link(inUse, home.dataFolder()));
    });
    RecordingFolderRevealer revealer;
    SettingsServices services;
    services.folderRevealer = &revealer;
    SoftwareUpdateController updater;
    SettingsController controller(*harness.model, updater, std::move(services));
    const QString settingsFile = QDir(inUse).filePath(QStringLiteral("settings.json"));
    ASSERT_TRUE(QFileInfo::exists(settingsFile));

    const QString other = QDir(harness.home.path()).filePath(QStringLiteral("dotfiles/second"));
    ASSERT_TRUE(QFile::remove(harness.home.dataFolder()));
    ASSERT_TRUE(QFile::link(other, harness.home.dataFolder()));
    ::chmod(QFile::encodeName(other).constData(), 0755);

    EXPECT_TRUE(controller.showLocalData());
    EXPECT_EQ(revealer.revealed, QStringList{inUse});
    EXPECT_TRUE(QDir(other).isEmpty());
    EXPECT_EQ(testing::permissions(other), 0755) << "the folder not in use is left as it is";
}

TEST_F(SettingsControllerTest, WithoutServicesTheModelIsNotEnabledAndKeystrokesAreNotClaimed) {
    SettingsController plain(*harness.model, updater, SettingsServices{});
    EXPECT_EQ(plain.modelAvailability(), FoundationModelAvailability::modelNotEnabled);
    EXPECT_FALSE(plain.accessibilityAllowed());
    EXPECT_TRUE(SettingsController::screenRecordingAllowed());
}

// The window reads the program's own layers: the model server's cached answer and its
// changes, the recognition engine's data folder, the translation engine's targets, and
// keystroke posting (XTest) rather than the accessibility bus.
TEST_F(SettingsControllerTest, ProgramServicesAnswerFromTheRealLayers) {
    testing::FakeModelServer fake;
    ModelServer server(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model"),
                                                      QStringLiteral("en ja de")));
    QTemporaryDir tessdata;
    ASSERT_TRUE(tessdata.isValid());
    for (const char* name : {"eng.traineddata", "chi_sim.traineddata", "osd.traineddata", "notes.txt"}) {
        ASSERT_TRUE(testing::writeFile(tessdata.filePath(QString::fromLatin1(name)), "x"));
    }
    OCRService recognition(std::make_shared<OnDemandTextRecognizer>(
        OnDemandTextRecognizer::defaultModulePath(), tessdata.path()));
    LocalTranslation translation(&server);
    testing::FixedAccessibilityTrust trust;
    trust.readsContent = false; // no accessibility bus

    SettingsController program(*harness.model, updater,
                               SettingsServices::forProgram(server, translation, recognition, trust));
    int changes = 0;
    QObject::connect(&program, &SettingsController::modelAvailabilityChanged, [&] { ++changes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }));
    EXPECT_EQ(program.modelAvailability(), FoundationModelAvailability::available);
    EXPECT_EQ(program.availableLanguages(LanguageList::recognition),
              (QStringList{QStringLiteral("en-US"), QStringLiteral("zh-Hans")}));
    // Apertium's English-Spanish pair is installed here; the model writes the other two.
    const QStringList withModel{QStringLiteral("ja"), QStringLiteral("en"), QStringLiteral("es"),
                                QStringLiteral("de")};
    EXPECT_EQ(program.availableLanguages(LanguageList::translation), withModel);
    EXPECT_TRUE(program.accessibilityAllowed());

    fake.setModelsStatus(500);
    server.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }));
    EXPECT_EQ(program.modelAvailability(), FoundationModelAvailability::modelNotReady);
    EXPECT_EQ(program.availableLanguages(LanguageList::translation),
              (QStringList{QStringLiteral("en"), QStringLiteral("es")}));

    trust.trusted = false; // no XTest
    EXPECT_FALSE(program.accessibilityAllowed());
}

} // namespace
} // namespace corvalo
