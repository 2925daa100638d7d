#include "Intelligence/ArabicAIBridgePipeline.h"
#include "Intelligence/FoundationModelService.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "OffMainThread.h"
#include "support/FakeModelServer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::FakeModelServer;
using corvalo::testing::runOffMainThread;
using corvalo::testing::waitUntil;
using Progress = ArabicAIBridgeProgress;
using BridgeKind = ArabicAIBridgeError::Kind;

namespace {

const QString bullet = QStringLiteral("CRVLZXQDP00000001QXZLVRC");
const QString number = QStringLiteral("CRVLZXQSP00000001QXZLVRC");

// A phrase-book translator between Arabic and English standing in for a translation
// engine Debian does not have: it swaps the phrases it knows and passes everything else
// (placeholder tokens among it) through.
struct PhraseBook {
    QList<std::pair<QString, QString>> arabicToEnglish{
        {QStringLiteral("نمت الإيرادات"), QStringLiteral("Revenue grew")},
        {QStringLiteral("الإيرادات"), QStringLiteral("Revenue")},
        {QStringLiteral("لخص في"), QStringLiteral("Summarize in")},
        {QStringLiteral("نقاط"), QStringLiteral("points")},
        {QStringLiteral("افتح"), QStringLiteral("Open")},
    };
    std::function<QString(QString)> tamper; // changes a translation before it is returned
    QStringList calls;

    ArabicAIBridgeTranslationClient client() {
        ArabicAIBridgeTranslationClient client;
        client.status = [](const QString&, const QString&) {
            return ArabicBridgeTranslationStatus::installed;
        };
        client.translate = [this](const QString& text, const QString& source, const QString& target,
                                  const CancellationToken&) -> TranslationResult {
            calls.append(source + QStringLiteral(">") + target + QStringLiteral(":") + text);
            QString out = text;
            for (const auto& [arabic, english] : arabicToEnglish) {
                if (source == QStringLiteral("ar")) {
                    out.replace(arabic, english);
                } else {
                    out.replace(english, arabic);
                }
            }
            return tamper ? tamper(out) : out;
        };
        return client;
    }
};

class ArabicAIBridgePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ModelServer>(ModelServerConfiguration::make(
            fake.baseUrl(), QStringLiteral("test-model"), QStringLiteral("en fr ja")));
        ASSERT_TRUE(waitUntil([&] { return server->probesAnswered() > 0; }));
        ASSERT_EQ(server->availability(), FoundationModelAvailability::available);
    }

    Expected<QString, IntelligenceError> run(const QString& source, const QString& instructions,
                                             const std::optional<QString>& requested,
                                             const ArabicAIBridgeTranslationClient& translation) {
        progress.clear();
        updates.clear();
        return runOffMainThread([&] {
            return ArabicAIBridgePipeline::transform(
                source, instructions, requested, translation,
                ArabicAIBridgeModelClient::forServer(*server, requested),
                [&](Progress stage) { progress.append(stage); },
                [&](const QString& text) { updates.append(text); }, token);
        });
    }

    QString lastSystemPrompt() const {
        return fake.chatRequests()
            .last()
            .value(QStringLiteral("messages"))
            .toArray()[0]
            .toObject()
            .value(QStringLiteral("content"))
            .toString();
    }
    QString lastUserPrompt() const {
        return fake.chatRequests()
            .last()
            .value(QStringLiteral("messages"))
            .toArray()[1]
            .toObject()
            .value(QStringLiteral("content"))
            .toString();
    }

    FakeModelServer fake;
    std::unique_ptr<ModelServer> server;
    PhraseBook book;
    CancellationToken token;
    QList<Progress> progress;
    QStringList updates;
};

} // namespace

TEST_F(ArabicAIBridgePipelineTest, ArabicSourceRunsThroughEnglishAndBack) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("- Revenue grew "), number}));
    const auto result =
        run(QStringLiteral("- الإيرادات 12.5%"), QStringLiteral("Rewrite."), std::nullopt, book.client());
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription().toStdString();
    EXPECT_EQ(*result, QStringLiteral("- نمت الإيرادات 12.5%"));
    EXPECT_EQ(progress, (QList<Progress>{Progress::preparingTranslation, Progress::translatingToEnglish,
                                         Progress::processingInEnglish, Progress::translatingToArabic}));
    EXPECT_EQ(updates, QStringList{*result}); // nothing partial is shown

    EXPECT_EQ(book.calls,
              (QStringList{QStringLiteral("ar>en:") + bullet + QStringLiteral("الإيرادات ") + number,
                           QStringLiteral("en>ar:") + bullet + QStringLiteral("Revenue grew ") + number}));
    // The model saw the English text with the number as a token, and was asked for English.
    EXPECT_TRUE(lastUserPrompt().endsWith(QStringLiteral("Text to transform:\n- Revenue ") + number));
    EXPECT_TRUE(lastSystemPrompt().contains(QStringLiteral("only in English")));
}

TEST_F(ArabicAIBridgePipelineTest, DirectPathStreamsWithoutTranslation) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("One"), QStringLiteral(" two")}, 100));
    auto result = run(QStringLiteral("one two"), QStringLiteral("Capitalise."), std::nullopt, book.client());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(updates, (QStringList{QStringLiteral("One"), QStringLiteral("One two")}));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(book.calls.isEmpty());

    // A model that writes Arabic gets Arabic directly.
    server = std::make_unique<ModelServer>(ModelServerConfiguration::make(
        fake.baseUrl(), QStringLiteral("test-model"), QStringLiteral("en ar")));
    ASSERT_TRUE(waitUntil([&] { return server->probesAnswered() > 0; }));
    fake.enqueue(FakeModelServer::stream({QStringLiteral("ملخص")}));
    result =
        run(QStringLiteral("نص عربي"), QStringLiteral("Summarize."), QStringLiteral("ar"), book.client());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("ملخص"));
    EXPECT_TRUE(book.calls.isEmpty());
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(ArabicAIBridgePipelineTest, ArabicInstructionReachesTheModelInEnglishWithAsciiNumbers) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("- a\n- b\n- c")}));
    const auto result = run(QStringLiteral("Plain English notes."), QStringLiteral("لخص في ٣ نقاط"),
                            std::nullopt, book.client());
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(lastUserPrompt().startsWith(
        QStringLiteral("Transform the text according to this instruction:\nSummarize in 3 points\n")));
    EXPECT_EQ(book.calls.size(), 1); // not translated back: no Arabic output is wanted
    EXPECT_TRUE(lastSystemPrompt().contains(QStringLiteral("Preserve the source language")));
    EXPECT_EQ(progress.last(), Progress::processingInEnglish);
}

TEST_F(ArabicAIBridgePipelineTest, ArabicSourceWithAnotherRequestedLanguageIsNotTranslatedBack) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("売上は伸びた")}));
    const auto result = run(QStringLiteral("نمت الإيرادات"), QStringLiteral("Summarize."),
                            QStringLiteral("ja"), book.client());
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, QStringLiteral("売上は伸びた"));
    EXPECT_EQ(book.calls.size(), 1);
    EXPECT_TRUE(lastSystemPrompt().contains(QStringLiteral("(BCP-47: ja)")));
}

TEST_F(ArabicAIBridgePipelineTest, RefusedRuns) {
    struct Case {
        const char* what;
        QString source;
        QString instructions;
        std::optional<QString> requested;
        std::function<QString(QString)> tamper;
        QStringList modelAnswer; // empty: the model is never asked
        ArabicAIBridgeError expected;
    };
    const auto of = [](BridgeKind kind) { return ArabicAIBridgeError::of(kind); };
    const QList<Case> cases{
        {"translator drops a token",
         QStringLiteral("الإيرادات 12"),
         QStringLiteral("Rewrite."),
         std::nullopt,
         [](QString t) { return t.remove(number); },
         {},
         of(BridgeKind::protectedContentChanged)},
        {"translator keeps Arabic",
         QStringLiteral("كلمة 12"),
         QStringLiteral("Rewrite."),
         std::nullopt,
         {},
         {},
         of(BridgeKind::arabicRemainedAfterEnglishTranslation)},
        {"model repeats a token",
         QStringLiteral("الإيرادات 12"),
         QStringLiteral("Rewrite."),
         std::nullopt,
         {},
         {QStringLiteral("Revenue ") + number + QStringLiteral(" ") + number},
         of(BridgeKind::protectedContentChanged)},
        {"model leaks the instruction",
         QStringLiteral("Notes"),
         QStringLiteral("افتح https://example.com"),
         std::nullopt,
         {},
         {QStringLiteral("see CRVLZXQIP00000001QXZLVRC")},
         of(BridgeKind::protectedInstructionContentLeaked)},
        {"model answers in Arabic",
         QStringLiteral("الإيرادات 12"),
         QStringLiteral("Rewrite."),
         std::nullopt,
         {},
         {QStringLiteral("الإيرادات ") + number},
         of(BridgeKind::modelReturnedNonEnglishOutput)},
        {"Arabic address in the instruction",
         QStringLiteral("Notes"),
         QStringLiteral("افتح https://مثال.com"),
         std::nullopt,
         {},
         {},
         of(BridgeKind::unsupportedProtectedInstructionContent)},
    };
    for (const Case& c : cases) {
        book.tamper = c.tamper;
        const qsizetype requestsBefore = fake.chatRequests().size();
        if (!c.modelAnswer.isEmpty()) {
            fake.enqueue(FakeModelServer::stream(c.modelAnswer));
        }
        const auto result = run(c.source, c.instructions, c.requested, book.client());
        ASSERT_FALSE(result.ok()) << c.what;
        ASSERT_EQ(result.error().kind, IntelligenceError::Kind::bridge) << c.what;
        EXPECT_EQ(result.error().bridge, c.expected) << c.what;
        EXPECT_TRUE(updates.isEmpty()) << c.what;
        EXPECT_EQ(fake.chatRequests().size() - requestsBefore, c.modelAnswer.isEmpty() ? 0 : 1) << c.what;
    }
}

TEST_F(ArabicAIBridgePipelineTest, MissingArabicTranslationIsReportedForItsDirection) {
    // The real translation engine: Apertium has no Arabic here, and the model lacks it.
    LocalTranslation engine(server.get());
    const ArabicAIBridgeTranslationClient client{
        [&](const QString& s, const QString& t) { return engine.status(s, t); },
        [](const QString&, const QString&, const QString&, const CancellationToken&) -> TranslationResult {
            return IntelligenceError::translation(QStringLiteral("never called"));
        }};
    auto result = run(QStringLiteral("نص"), QStringLiteral("Summarize."), std::nullopt, client);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().bridge,
              ArabicAIBridgeError::unsupportedTranslationPair(QStringLiteral("ar"), QStringLiteral("en")));
    EXPECT_EQ(progress, QList<Progress>{Progress::preparingTranslation});

    result = run(QStringLiteral("English notes"), QStringLiteral("Summarize."), QStringLiteral("ar"), client);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().bridge,
              ArabicAIBridgeError::unsupportedTranslationPair(QStringLiteral("en"), QStringLiteral("ar")));
    EXPECT_TRUE(fake.chatRequests().isEmpty());
}

TEST_F(ArabicAIBridgePipelineTest, CancellationStopsTheRunBetweenStages) {
    book.tamper = [this](QString text) {
        token.cancel();
        return text;
    };
    const auto result =
        run(QStringLiteral("الإيرادات 12"), QStringLiteral("Rewrite."), std::nullopt, book.client());
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().isCancellation());
    EXPECT_TRUE(fake.chatRequests().isEmpty());
    EXPECT_TRUE(updates.isEmpty());
}
