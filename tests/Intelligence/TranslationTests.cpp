#include "Intelligence/ArabicTranslationTaskDriver.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/TranslationLanguagePlanner.h"
#include "OffMainThread.h"
#include "support/FakeModelServer.h"

#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::FakeModelServer;
using corvalo::testing::runOffMainThread;
using corvalo::testing::waitUntil;
using Plan = TranslationLanguagePlan;
using Status = ArabicBridgeTranslationStatus;

namespace {

// Runs one translation on the main thread and waits for its answer.
TranslationResult translateNow(const LocalTranslation& engine, const QString& text, const QString& source,
                               const QString& target) {
    std::optional<TranslationResult> result;
    engine.start(text, source, target, [&](TranslationResult value) { result = std::move(value); });
    waitUntil([&] { return result.has_value(); }, 30000);
    return result ? *result : TranslationResult(IntelligenceError::translation(QStringLiteral("timed out")));
}

} // namespace

TEST(TranslationLanguagePlanner, LanguageCodes) {
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("en_US"), QStringLiteral("en")},
        {QStringLiteral("pt-BR"), QStringLiteral("pt")},
        {QStringLiteral("zh_Hant_TW"), QStringLiteral("zh-Hant")},
        {QStringLiteral("ZH-HANS-CN"), QStringLiteral("zh-Hans")},
        {QStringLiteral("zh"), QStringLiteral("zh")},
        {QStringLiteral("-x-"), QStringLiteral("x")},
        {QString(), QString()},
    };
    for (const auto& [identifier, code] : cases) {
        EXPECT_EQ(TranslationLanguagePlanner::normalizedLanguageCode(identifier), code)
            << identifier.toStdString();
    }
}

TEST(TranslationLanguagePlanner, PreferredTargetAndPlan) {
    const QStringList defaults{QStringLiteral("ja"), QStringLiteral("en")};
    struct TargetCase {
        std::optional<QString> detected;
        QStringList preferences;
        QString target;
    };
    const QList<TargetCase> targets{
        {QStringLiteral("ja"), defaults, QStringLiteral("en")},
        {QStringLiteral("en"), defaults, QStringLiteral("ja")},
        {QStringLiteral("fr"), defaults, QStringLiteral("ja")},
        {std::nullopt, defaults, QStringLiteral("ja")},
        {QStringLiteral("en"), {QStringLiteral("en")}, QStringLiteral("ja")},
        {QStringLiteral("ja"), {QStringLiteral("ja")}, QStringLiteral("en")},
        {QStringLiteral("zh-Hant"),
         {QStringLiteral("zh_Hant_TW"), QStringLiteral("en")},
         QStringLiteral("en")},
        {QStringLiteral("en"), {QStringLiteral("pt-BR")}, QStringLiteral("pt")},
        {std::nullopt, {}, QStringLiteral("ja")},
        {QStringLiteral("ja"), {}, QStringLiteral("en")},
    };
    for (const TargetCase& c : targets) {
        EXPECT_EQ(TranslationLanguagePlanner::preferredTarget(c.detected, c.preferences), c.target)
            << c.detected.value_or(QStringLiteral("-")).toStdString();
    }

    struct PlanCase {
        QString selection;
        std::optional<QString> detected;
        QString target;
        Plan plan;
    };
    const QList<PlanCase> plans{
        {QString(), std::nullopt, QStringLiteral("ja"), {Plan::Kind::sourceRequired, {}, {}}},
        {QStringLiteral("fr"),
         QStringLiteral("en"),
         QStringLiteral("ja"),
         {Plan::Kind::translate, QStringLiteral("fr"), QStringLiteral("ja")}},
        {QString(), QStringLiteral("en-US"), QStringLiteral("en"), {Plan::Kind::sameLanguage, {}, {}}},
        {QStringLiteral("zh-Hant"),
         std::nullopt,
         QStringLiteral("zh-Hans"),
         {Plan::Kind::translate, QStringLiteral("zh-Hant"), QStringLiteral("zh-Hans")}},
        {QStringLiteral("zh"),
         std::nullopt,
         QStringLiteral("zh-Hans"),
         {Plan::Kind::translate, QStringLiteral("zh"), QStringLiteral("zh-Hans")}},
        {QString(), QString(), QStringLiteral("en"), {Plan::Kind::sourceRequired, {}, {}}},
    };
    for (const PlanCase& c : plans) {
        EXPECT_EQ(TranslationLanguagePlanner::plan(c.selection, c.detected, c.target), c.plan)
            << c.selection.toStdString() << " " << c.target.toStdString();
    }
}

TEST(TranslationLanguagePlanner, DetectsTheDominantLanguage) {
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {QStringLiteral("The committee will meet again next week to review the budget and the schedule."),
         QStringLiteral("en")},
        {QStringLiteral("El comité se reunirá de nuevo la próxima semana para revisar el presupuesto."),
         QStringLiteral("es")},
        {QStringLiteral("委員会は来週もう一度集まり、予算とスケジュールを見直します。"),
         QStringLiteral("ja")},
        {QStringLiteral("a"), std::nullopt},
        {QStringLiteral("12345 67890"), std::nullopt},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(TranslationLanguagePlanner::detectedLanguageCode(text), code) << text.toStdString();
    }
}

TEST(LocalTranslation, ApertiumTranslatesInstalledPairsAndKeepsTokens) {
    LocalTranslation engine(nullptr);
    ASSERT_TRUE(engine.installedModes().contains(QStringLiteral("eng-spa")));
    EXPECT_EQ(engine.apertiumMode(QStringLiteral("en"), QStringLiteral("es")), QStringLiteral("eng-spa"));
    EXPECT_EQ(engine.apertiumMode(QStringLiteral("es-MX"), QStringLiteral("en_US")),
              QStringLiteral("spa-eng"));

    const TranslationResult result =
        translateNow(engine, QStringLiteral("The house is big. CRVLZXQSP00000001QXZLVRC"),
                     QStringLiteral("en"), QStringLiteral("es"));
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription().toStdString();
    EXPECT_TRUE(result->contains(QStringLiteral("casa"))) << result->toStdString();
    EXPECT_TRUE(result->contains(QStringLiteral("CRVLZXQSP00000001QXZLVRC"))) << result->toStdString();
}

TEST(LocalTranslation, StatusOfPairs) {
    LocalTranslation engine(nullptr);
    EXPECT_EQ(engine.status(QStringLiteral("en"), QStringLiteral("es")), Status::installed);
    // Debian packages French-Spanish; it is not installed here.
    EXPECT_EQ(engine.status(QStringLiteral("fr"), QStringLiteral("es")), Status::supported);
    EXPECT_EQ(engine.status(QStringLiteral("ar"), QStringLiteral("en")), Status::unsupported);

    const TranslationResult missing =
        translateNow(engine, QStringLiteral("Bonjour"), QStringLiteral("fr"), QStringLiteral("es"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().localizedDescription().contains(QStringLiteral("apertium-fr-es")));
    const TranslationResult unsupported =
        translateNow(engine, QStringLiteral("مرحبا"), QStringLiteral("ar"), QStringLiteral("en"));
    ASSERT_FALSE(unsupported.ok());
    EXPECT_EQ(unsupported.error().kind, IntelligenceError::Kind::translationFailed);
}

TEST(LocalTranslation, PairsApertiumLacksGoToTheModelWhenItWritesBoth) {
    FakeModelServer fake;
    ModelServer server(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model"),
                                                      QStringLiteral("en ja de")));
    ASSERT_TRUE(waitUntil([&] { return server.probesAnswered() > 0; }));
    LocalTranslation engine(&server);
    EXPECT_EQ(engine.status(QStringLiteral("en"), QStringLiteral("ja")), Status::installed);
    EXPECT_EQ(engine.status(QStringLiteral("en"), QStringLiteral("ko")), Status::unsupported);

    fake.enqueue(FakeModelServer::stream({QStringLiteral("こんにちは")}));
    const TranslationResult result =
        translateNow(engine, QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("ja"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("こんにちは"));
    ASSERT_EQ(fake.chatRequests().size(), 1);
    EXPECT_TRUE(QJsonDocument(fake.chatRequests().first()).toJson().contains("Japanese"));

    // Apertium still serves its own pairs, without asking the model.
    EXPECT_TRUE(
        translateNow(engine, QStringLiteral("Good morning"), QStringLiteral("en"), QStringLiteral("es"))
            .ok());
    EXPECT_EQ(fake.chatRequests().size(), 1);
}

TEST(ArabicTranslationTaskDriver, OneRequestAtATimeWithGenerations) {
    LocalTranslation engine(nullptr);
    ArabicTranslationTaskDriver driver(engine);
    std::optional<TranslationResult> first;
    std::optional<TranslationResult> second;
    driver.translate(QStringLiteral("The dog runs."), QStringLiteral("en"), QStringLiteral("es"), {},
                     [&](TranslationResult r) { first = std::move(r); });
    driver.translate(QStringLiteral("Hello"), QStringLiteral("en"), QStringLiteral("es"), {},
                     [&](TranslationResult r) { second = std::move(r); });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->error().kind, IntelligenceError::Kind::translationBusy);
    EXPECT_EQ(driver.nextGeneration(), 2u); // the refused request used a number too
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }, 30000));
    ASSERT_TRUE(first->ok());
    EXPECT_TRUE(first->value().contains(QStringLiteral("perro")));
    EXPECT_FALSE(driver.hasPendingRequest());

    // A cancelled caller is resumed with a cancellation and a late answer changes nothing.
    std::optional<TranslationResult> cancelled;
    int resumptions = 0;
    driver.translate(QStringLiteral("The cat sleeps."), QStringLiteral("en"), QStringLiteral("es"), {},
                     [&](TranslationResult r) {
                         ++resumptions;
                         cancelled = std::move(r);
                     });
    driver.cancelAll();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_TRUE(cancelled->error().isCancellation());
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(resumptions, 1);
    EXPECT_FALSE(driver.hasPendingRequest());
}

TEST(ArabicTranslationTaskDriver, ClientResumesWorkThreadsAndSurvivesTheDriver) {
    LocalTranslation engine(nullptr);
    auto driver = std::make_unique<ArabicTranslationTaskDriver>(engine);
    ArabicAIBridgeTranslationClient client = driver->client();
    EXPECT_EQ(client.status(QStringLiteral("en"), QStringLiteral("es")), Status::installed);

    const TranslationResult translated = runOffMainThread([&] {
        return client.translate(QStringLiteral("Good morning"), QStringLiteral("en"), QStringLiteral("es"),
                                {});
    });
    ASSERT_TRUE(translated.ok());
    EXPECT_FALSE(translated->isEmpty());

    // The calling task is cancelled while the translation runs.
    CancellationToken token;
    QTimer::singleShot(50, [&] { token.cancel(); });
    const TranslationResult cancelled = runOffMainThread([&] {
        return client.translate(QStringLiteral("A long sentence to translate."), QStringLiteral("en"),
                                QStringLiteral("es"), token);
    });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.error().isCancellation());
    EXPECT_FALSE(driver->hasPendingRequest());

    // The driver goes away while a caller waits: the caller is resumed with a cancellation.
    QTimer::singleShot(50, [&] { driver.reset(); });
    const TranslationResult orphaned = runOffMainThread([&] {
        return client.translate(QStringLiteral("Another sentence."), QStringLiteral("en"),
                                QStringLiteral("es"), {});
    });
    ASSERT_FALSE(orphaned.ok());
    EXPECT_TRUE(orphaned.error().isCancellation());

    // Once it is gone the client fails at once.
    const TranslationResult gone = runOffMainThread([&] {
        return client.translate(QStringLiteral("Hi"), QStringLiteral("en"), QStringLiteral("es"), {});
    });
    ASSERT_FALSE(gone.ok());
    EXPECT_TRUE(gone.error().isCancellation());
}
