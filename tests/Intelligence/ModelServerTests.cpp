#include "Intelligence/FoundationModelService.h"
#include "Intelligence/HttpResponseReader.h"
#include "Intelligence/ModelServer.h"
#include "Intelligence/ServerSentEvents.h"
#include "OffMainThread.h"
#include "support/FakeModelServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::FakeModelServer;
using corvalo::testing::runOffMainThread;
using corvalo::testing::waitUntil;
using Availability = FoundationModelAvailability;
using OutputLanguage = FoundationModelService::OutputLanguage;

namespace {

// A model server client for the fake, with its first probe answered.
std::unique_ptr<ModelServer> readyClient(const FakeModelServer& fake,
                                         const QString& model = QStringLiteral("test-model"),
                                         const QString& languages = {}) {
    auto server =
        std::make_unique<ModelServer>(ModelServerConfiguration::make(fake.baseUrl(), model, languages));
    waitUntil([&] { return server->probesAnswered() > 0; }, 3000);
    return server;
}

struct StreamRun {
    Expected<QString, IntelligenceError> result = QString();
    QStringList updates;
};

StreamRun streamSummary(ModelServer& server, const CancellationToken& token = {}) {
    StreamRun run;
    run.result = runOffMainThread([&] {
        return FoundationModelService::streamTransform(
            server, QStringLiteral("source text"), QStringLiteral("Summarize."),
            OutputLanguage::preserveSource(), [&](const QString& text) { run.updates.append(text); }, token);
    });
    return run;
}

} // namespace

TEST(ModelServerConfiguration, OnlyLoopbackAddressesAreUsable) {
    const QList<std::pair<QString, Availability>> cases{
        {QString(), Availability::modelNotEnabled},
        {QStringLiteral("http://127.0.0.1:8080/v1"), Availability::available},
        {QStringLiteral("http://127.1.2.3:8080"), Availability::available},
        {QStringLiteral("http://[::1]:8080/v1"), Availability::available},
        {QStringLiteral("https://localhost/v1"), Availability::available},
        {QStringLiteral("http://192.0.2.1:8080"), Availability::deviceNotEligible},
        {QStringLiteral("http://10.0.0.5:8080/v1"), Availability::deviceNotEligible},
        {QStringLiteral("http://localhost.example.com/v1"), Availability::deviceNotEligible},
        {QStringLiteral("http://127.0.0.1.nip.io/v1"), Availability::deviceNotEligible},
        {QStringLiteral("file:///tmp/socket"), Availability::deviceNotEligible},
        {QStringLiteral("not a url"), Availability::deviceNotEligible},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(ModelServerConfiguration::make(url).addressAvailability(), expected) << url.toStdString();
    }
    const auto bare = ModelServerConfiguration::make(QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(bare.endpoint(QStringLiteral("models")).toString(),
              QStringLiteral("http://127.0.0.1:8080/v1/models"));

    const auto languages = ModelServerConfiguration::make(QString(), QString(), QStringLiteral("en, ar zh"));
    EXPECT_TRUE(languages.supportsLanguage(QStringLiteral("ar")));
    EXPECT_TRUE(languages.supportsLanguage(QStringLiteral("zh-Hant")));
    EXPECT_FALSE(languages.supportsLanguage(QStringLiteral("fr")));
    EXPECT_FALSE(ModelServerConfiguration::make(QString()).supportsLanguage(QStringLiteral("ar")));
}

TEST(ModelServer, RemoteAddressIsRefusedWithoutAnyConnection) {
    ModelServer server(ModelServerConfiguration::make(QStringLiteral("http://192.0.2.1:8080")));
    EXPECT_EQ(server.availability(), Availability::deviceNotEligible);
    server.refresh();
    const StreamRun run = streamSummary(server);
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().kind, IntelligenceError::Kind::modelUnavailable);
    EXPECT_EQ(run.result.error().availability, Availability::deviceNotEligible);
    const auto guided = runOffMainThread([&] {
        return server.guidedChat({QStringLiteral("s"), QStringLiteral("u")}, QStringLiteral("x"), {}, 16, {});
    });
    EXPECT_FALSE(guided.ok());
    EXPECT_EQ(server.connectionsOpened(), 0);
    EXPECT_TRUE(run.updates.isEmpty());
}

TEST(ModelServer, AvailabilityFollowsTheProbe) {
    ModelServer unset(ModelServerConfiguration::make(QString()));
    EXPECT_EQ(unset.availability(), Availability::modelNotEnabled);
    EXPECT_FALSE(localizedUnavailableMessage(Availability::modelNotEnabled).isEmpty());

    FakeModelServer fake;
    fake.setModels({QStringLiteral("other-model")});
    auto unlisted = readyClient(fake, QStringLiteral("test-model"));
    EXPECT_EQ(unlisted->availability(), Availability::modelNotReady);

    auto firstListed = readyClient(fake, QString());
    EXPECT_EQ(firstListed->availability(), Availability::available);
    EXPECT_EQ(firstListed->modelName(), QStringLiteral("other-model"));

    fake.setModels({QStringLiteral("test-model")});
    auto listed = readyClient(fake);
    EXPECT_EQ(listed->availability(), Availability::available);

    // A server that stops answering shows at the next probe.
    quint16 port = 0;
    {
        FakeModelServer gone;
        port = gone.port();
    }
    ModelServer silent(ModelServerConfiguration::make(QStringLiteral("http://127.0.0.1:%1/v1").arg(port)));
    ASSERT_TRUE(waitUntil([&] { return silent.probesAnswered() > 0; }, 5000));
    EXPECT_EQ(silent.availability(), Availability::modelNotReady);
}

TEST(ModelServer, StreamArrivesAsGrowingCleanedSnapshots) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    fake.enqueue(FakeModelServer::stream({QStringLiteral("Hel"), QStringLiteral("lo"),
                                          QStringLiteral(" world\n"), QStringLiteral("END SOURCE")},
                                         100));
    const StreamRun run = streamSummary(*server);
    ASSERT_TRUE(run.result.ok()) << run.result.error().localizedDescription().toStdString();
    EXPECT_EQ(*run.result, QStringLiteral("Hello world"));
    EXPECT_EQ(run.updates, (QStringList{QStringLiteral("Hel"), QStringLiteral("Hello"),
                                        QStringLiteral("Hello world"), QStringLiteral("Hello world")}));

    // The request: system instructions, the prompt, streaming, the model, no temperature.
    ASSERT_EQ(fake.chatRequests().size(), 1);
    const QJsonObject body = fake.chatRequests().first();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("test-model"));
    EXPECT_TRUE(body.value(QStringLiteral("stream")).toBool());
    EXPECT_FALSE(body.contains(QStringLiteral("temperature")));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("content")).toString(),
              FoundationModelService::sessionInstructions(OutputLanguage::preserveSource()));
    EXPECT_EQ(messages[1].toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("Transform the text according to this instruction:\nSummarize.\n\nText to "
                             "transform:\nsource text"));
}

TEST(ModelServer, AGzipStreamArrivesPieceByPiece) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    fake.enqueue(FakeModelServer::gzipCoded(FakeModelServer::stream(
        {QStringLiteral("Hel"), QStringLiteral("lo"), QStringLiteral(" world")}, 100)));
    const StreamRun run = streamSummary(*server);
    ASSERT_TRUE(run.result.ok()) << run.result.error().localizedDescription().toStdString();
    EXPECT_EQ(*run.result, QStringLiteral("Hello world"));
    // Each piece shows as it arrives, not once the compressed stream has ended.
    EXPECT_EQ(run.updates,
              (QStringList{QStringLiteral("Hel"), QStringLiteral("Hello"), QStringLiteral("Hello world")}));
}

TEST(ModelServer, CrlfStreamsAndStreamsWithoutEndMarker) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    // CRLF line ends, a comment line, and a line break split between two writes.
    FakeModelServer::Answer crlf =
        FakeModelServer::stream({QStringLiteral("a"), QStringLiteral("\r\nb")}, 0, "\r\n");
    crlf.pieces.prepend({": keep-alive\r\n\r\n", 0});
    fake.enqueue(crlf);
    StreamRun run = streamSummary(*server);
    ASSERT_TRUE(run.result.ok());
    EXPECT_EQ(*run.result, QStringLiteral("a\r\nb"));

    // Without the end marker, the last chunk's finish reason ends the answer.
    FakeModelServer::Answer unmarked =
        FakeModelServer::stream({QStringLiteral("no "), QStringLiteral("marker")}, 0, "\n", false);
    unmarked.pieces.append(
        {FakeModelServer::event(R"({"choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})"), 0});
    fake.enqueue(unmarked);
    run = streamSummary(*server);
    ASSERT_TRUE(run.result.ok());
    EXPECT_EQ(*run.result, QStringLiteral("no marker"));
}

TEST(ModelServer, AByteOrderMarkBeforeTheStreamIsNoPartOfIt) {
    const QString text = QStringLiteral("Héllo wörld — ✓ 🎉 done");
    for (const bool alone : {false, true}) {
        FakeModelServer fake;
        auto server = readyClient(fake);
        FakeModelServer::Answer answer = FakeModelServer::stream({text.first(5), text.sliced(5)});
        if (alone) {
            // The mark in a write of its own, before the first event.
            answer.pieces.prepend({"\xEF\xBB\xBF", 20});
        } else {
            answer.pieces.first().bytes.prepend("\xEF\xBB\xBF");
        }
        fake.enqueue(answer);
        const StreamRun run = streamSummary(*server);
        ASSERT_TRUE(run.result.ok()) << run.result.error().localizedDescription().toStdString();
        EXPECT_EQ(*run.result, text) << (alone ? "the mark alone" : "the mark with the first event");
    }
}

TEST(ModelServer, BrokenAnswersFailWithoutAResult) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    struct Case {
        const char* what;
        FakeModelServer::Answer answer;
    };
    FakeModelServer::Answer malformed = FakeModelServer::stream({QStringLiteral("part")});
    malformed.pieces.insert(1, {FakeModelServer::event("{not json"), 0});
    FakeModelServer::Answer midStreamError =
        FakeModelServer::stream({QStringLiteral("part")}, 0, "\n", false);
    midStreamError.pieces.append({FakeModelServer::event(R"({"error":{"message":"out of memory"}})"), 0});
    FakeModelServer::Answer serverError;
    serverError.status = 500;
    serverError.pieces.append({"oops", 0});
    FakeModelServer::Answer wrongShape;
    wrongShape.pieces.append({FakeModelServer::event(R"({"choices":[{"delta":{"content":7}}]})"), 0});
    const QList<Case> cases{{"malformed JSON", malformed},
                            {"error event", midStreamError},
                            {"HTTP 500", serverError},
                            {"wrong shape", wrongShape}};
    for (const Case& c : cases) {
        fake.enqueue(c.answer);
        const StreamRun run = streamSummary(*server);
        ASSERT_FALSE(run.result.ok()) << c.what;
        EXPECT_EQ(run.result.error().kind, IntelligenceError::Kind::modelServerFailed) << c.what;
        EXPECT_FALSE(run.result.error().localizedDescription().isEmpty());
    }
}

TEST(ModelServer, StalledStreamIsCancelledOrTimesOut) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    FakeModelServer::Answer stall = FakeModelServer::stream({QStringLiteral("partial")}, 0, "\n", false);
    stall.stall = true;

    fake.enqueue(stall);
    CancellationToken token;
    StreamRun run;
    run.result = runOffMainThread([&] {
        return FoundationModelService::streamTransform(
            *server, QStringLiteral("s"), QStringLiteral("i"), OutputLanguage::preserveSource(),
            [&](const QString& text) {
                run.updates.append(text);
                token.cancel(); // the user cancels once the first text shows
            },
            token);
    });
    ASSERT_FALSE(run.result.ok());
    EXPECT_TRUE(run.result.error().isCancellation());
    EXPECT_EQ(run.updates, QStringList{QStringLiteral("partial")});

    fake.enqueue(stall);
    server->setStallTimeout(300);
    run = streamSummary(*server);
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().kind, IntelligenceError::Kind::modelServerFailed);
}

TEST(ModelServer, RequestsToAServerThatFreezesOrVanishesEndWithAnError) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    server->setStallTimeout(300);
    struct Case {
        const char* what;
        FakeModelServer::Answer answer;
    };
    FakeModelServer::Answer silent;
    silent.silent = true;
    silent.stall = true;
    FakeModelServer::Answer headersOnly;
    headersOnly.stall = true;
    FakeModelServer::Answer frozenMidStream =
        FakeModelServer::stream({QStringLiteral("partial")}, 0, "\n", false);
    frozenMidStream.stall = true;
    FakeModelServer::Answer vanishesMidStream =
        FakeModelServer::stream({QStringLiteral("partial")}, 0, "\n", false);
    vanishesMidStream.vanish = true;
    FakeModelServer::Answer vanishesBeforeAnswering;
    vanishesBeforeAnswering.silent = true;
    vanishesBeforeAnswering.vanish = true;
    const QList<Case> cases{{"frozen before answering", silent},
                            {"frozen after the headers", headersOnly},
                            {"frozen in the middle of the stream", frozenMidStream},
                            {"gone in the middle of the stream", vanishesMidStream},
                            {"gone before answering", vanishesBeforeAnswering}};
    for (const Case& c : cases) {
        fake.enqueue(c.answer);
        // The request runs on a thread of its own; the test gives up long after the
        // stall timeout rather than hang when the request never ends.
        std::optional<Expected<QString, IntelligenceError>> result;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            result.emplace(FoundationModelService::streamTransform(
                *server, QStringLiteral("s"), QStringLiteral("i"), OutputLanguage::preserveSource(), {}, {}));
        }));
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, 30000)) << c.what;
        thread->wait();
        ASSERT_FALSE(result->ok()) << c.what;
        EXPECT_EQ(result->error().kind, IntelligenceError::Kind::modelServerFailed) << c.what;
    }
    // A server that takes connections and never answers anything, not even the list of
    // its models: the request's own check of the server gives up as well.
    QTcpServer frozen;
    ASSERT_TRUE(frozen.listen(QHostAddress::LocalHost, 0));
    ModelServer silentServer(ModelServerConfiguration::make(
        QStringLiteral("http://127.0.0.1:%1/v1").arg(frozen.serverPort()), QStringLiteral("test-model")));
    silentServer.setStallTimeout(300);
    {
        std::optional<Expected<QString, IntelligenceError>> result;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            result.emplace(FoundationModelService::streamTransform(silentServer, QStringLiteral("s"),
                                                                   QStringLiteral("i"),
                                                                   OutputLanguage::preserveSource(), {}, {}));
        }));
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, 30000));
        thread->wait();
        ASSERT_FALSE(result->ok());
        EXPECT_EQ(result->error().kind, IntelligenceError::Kind::modelUnavailable);
    }

    // The whole server goes away while a request is waiting for its answer.
    auto gone = std::make_unique<FakeModelServer>();
    auto client = readyClient(*gone);
    client->setStallTimeout(300);
    gone->enqueue(headersOnly);
    std::optional<Expected<QString, IntelligenceError>> result;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        result.emplace(FoundationModelService::streamTransform(
            *client, QStringLiteral("s"), QStringLiteral("i"), OutputLanguage::preserveSource(), {}, {}));
    }));
    thread->start();
    ASSERT_TRUE(waitUntil([&] { return gone->chatRequests().size() == 1; }));
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, 30000));
    thread->wait();
    ASSERT_FALSE(result->ok());
}

TEST(ModelServer, AnswersThatNeverEndFailAsTooLong) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    const QString tooLong = QStringLiteral("The model server's answer was too long.");
    const QByteArray letters(64 * 1024, 'a');

    struct Case {
        const char* what;
        FakeModelServer::Answer answer;
    };
    FakeModelServer::Answer oneLine;
    oneLine.pieces.append({"data: ", 0});
    oneLine.endless = letters;
    FakeModelServer::Answer endlessChunks;
    endlessChunks.endless = FakeModelServer::event(FakeModelServer::chunk(QString(4096, QLatin1Char('b'))));
    for (const Case& c : {Case{"one endless data line", oneLine}, Case{"endless chunks", endlessChunks}}) {
        fake.enqueue(c.answer);
        qsizetype longestUpdate = 0;
        const auto result = runOffMainThread([&] {
            return FoundationModelService::streamTransform(
                *server, QStringLiteral("s"), QStringLiteral("i"), OutputLanguage::preserveSource(),
                [&](const QString& text) { longestUpdate = std::max(longestUpdate, text.size()); }, {});
        });
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().kind, IntelligenceError::Kind::modelServerFailed) << c.what;
        EXPECT_EQ(result.error().localizedDescription(), tooLong) << c.what;
        EXPECT_LE(longestUpdate, server->answerLimits().streamedTextUnits) << c.what;
    }

    FakeModelServer::Answer guided;
    guided.contentType = "application/json";
    guided.pieces.append({R"({"choices":[{"index":0,"message":{"role":"assistant","content":")", 0});
    guided.endless = letters;
    fake.enqueue(guided);
    const auto answer = runOffMainThread([&] {
        return server->guidedChat({QStringLiteral("sys"), QStringLiteral("user")}, QStringLiteral("tags"),
                                  QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}, 64, {});
    });
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().localizedDescription(), tooLong);

    // A model list that never ends is no answer: the model is not ready.
    FakeModelServer listing;
    FakeModelServer::Answer endlessList;
    endlessList.contentType = "application/json";
    endlessList.pieces.append({R"({"object":"list","data":[)", 0});
    endlessList.endless = R"({"id":"m","object":"model"},)";
    endlessList.endless = endlessList.endless.repeated(2048);
    listing.setModelListAnswer(endlessList);
    auto listed = readyClient(listing);
    EXPECT_EQ(listed->probesAnswered(), 1);
    EXPECT_EQ(listed->availability(), Availability::modelNotReady);
    EXPECT_EQ(listed->probeNow(), Availability::modelNotReady);
}

TEST(ServerSentEventParser, AnEventPastTheLimitEndsTheStream) {
    ServerSentEventParser parser(16);
    EXPECT_EQ(parser.feed("data: short\n\n"), QList<QByteArray>{"short"});
    EXPECT_TRUE(parser.feed("data: 0123456789").isEmpty());
    EXPECT_FALSE(parser.isTooLong());
    // The line goes on past the limit; so does an event of many short lines.
    EXPECT_TRUE(parser.feed("abcdef").isEmpty());
    EXPECT_TRUE(parser.isTooLong());
    EXPECT_TRUE(parser.feed("\n\ndata: more\n\n").isEmpty());
    EXPECT_TRUE(parser.finish().isEmpty());

    ServerSentEventParser lines(16);
    EXPECT_TRUE(lines.feed("data: 12345\ndata: 12345\ndata: 12345\n").isEmpty());
    EXPECT_TRUE(lines.isTooLong());
}

TEST(ModelServer, GuidedAnswerFollowsTheSchema) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    const QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                             {QStringLiteral("properties"),
                              QJsonObject{{QStringLiteral("tags"),
                                           QJsonObject{{QStringLiteral("type"), QStringLiteral("array")}}}}}};
    const QJsonObject answer{{QStringLiteral("tags"), QJsonArray{QStringLiteral("travel")}}};
    fake.enqueue(FakeModelServer::guided(answer));
    const auto result = runOffMainThread([&] {
        return server->guidedChat({QStringLiteral("sys"), QStringLiteral("user")}, QStringLiteral("tags"),
                                  schema, 256, {});
    });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(*result, answer);
    const QJsonObject body = fake.chatRequests().first();
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 256);
    EXPECT_FALSE(body.value(QStringLiteral("stream")).toBool());
    const QJsonObject format = body.value(QStringLiteral("response_format")).toObject();
    EXPECT_EQ(format.value(QStringLiteral("type")).toString(), QStringLiteral("json_schema"));
    EXPECT_EQ(
        format.value(QStringLiteral("json_schema")).toObject().value(QStringLiteral("schema")).toObject(),
        schema);

    FakeModelServer::Answer notJson = FakeModelServer::guided({});
    notJson.pieces.first().bytes = R"({"choices":[{"message":{"content":"tags: travel"}}]})";
    fake.enqueue(notJson);
    const auto refused = runOffMainThread([&] {
        return server->guidedChat({QStringLiteral("sys"), QStringLiteral("user")}, QStringLiteral("tags"),
                                  schema, 256, {});
    });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, IntelligenceError::Kind::modelServerFailed);
}

TEST(ServerSentEventParser, EventsSplitAcrossWrites) {
    ServerSentEventParser parser(1024);
    QList<QByteArray> events;
    for (const QByteArray& part :
         {QByteArray("data: one\r"), QByteArray("\ndata: two\r\n"), QByteArray("\r\n: c\n"),
          QByteArray("event: x\ndata:three\n\n"), QByteArray("data: tail")}) {
        events += parser.feed(part);
    }
    events += parser.finish();
    EXPECT_EQ(events, (QList<QByteArray>{"one\ntwo", "three", "tail"}));
}

TEST(ServerSentEventParser, OneByteOrderMarkAtTheStartIsDropped) {
    const QByteArray mark = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        QByteArray stream;
        QList<QByteArray> events;
    };
    const QList<Case> cases{
        {"a mark, then an event", mark + "data: one\n\ndata: two\n\n", {"one", "two"}},
        {"a mark before a comment", mark + ": hi\ndata: one\n\n", {"one"}},
        // Only the first is the stream's: a second mark begins a field named otherwise.
        {"two marks", mark + mark + "data: one\n\ndata: two\n\n", {"two"}},
        {"a mark after the first line", "data: one\n\n" + mark + "data: two\n\n", {"one"}},
        {"a mark and nothing else", mark, {}},
        {"a mark cut short", mark.first(2) + "data: one\n\n", {}},
        {"bytes that only begin like a mark", "\xEF" "data: one\n\n", {}},
        {"no mark", "data: one\n\n", {"one"}},
    };
    for (const Case& c : cases) {
        for (const qsizetype pieceBytes : {qsizetype(1), qsizetype(2), c.stream.size() + 1}) {
            ServerSentEventParser parser(1024);
            QList<QByteArray> events;
            for (qsizetype at = 0; at < c.stream.size(); at += pieceBytes) {
                events += parser.feed(c.stream.mid(at, pieceBytes));
            }
            events += parser.finish();
            EXPECT_EQ(events, c.events) << c.what << ", in pieces of " << pieceBytes;
        }
    }
}

TEST(FoundationModelService, CleaningAndInstructions) {
    const QList<std::pair<QString, QString>> cleaned{
        {QStringLiteral("Result\nENDSOURCE"), QStringLiteral("Result")},
        {QStringLiteral("END SOURCE\n[end-source]\nSOURCE:\n-- Source --"), QString()},
        {QStringLiteral("Source\nsource"), QStringLiteral("Source\nsource")},
        {QStringLiteral("  keep  \n"), QStringLiteral("keep")},
        // Line breaks stay as written: CR LF is one, a lone CR stays a CR.
        {QStringLiteral("a\r\nb\rc\u2028d\n"), QStringLiteral("a\r\nb\rc\u2028d")},
        {QStringLiteral("a\r\nEND SOURCE\r\nb\rSOURCE:\rc"), QStringLiteral("a\r\nb\rc")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\r\n\r\nb")},
    };
    for (const auto& [input, expected] : cleaned) {
        EXPECT_EQ(FoundationModelService::sanitizedModelOutput(input), expected) << input.toStdString();
    }
    // A growing answer cleaned line by line comes out as the whole answer cleaned at once.
    const QStringList growing{
        QStringLiteral("  Result\nEND SOURCE\nmore\n\n"),
        QStringLiteral("Source\nsource\u2028SOURCE:\r\n x "),
        QStringLiteral("\n\nENDSOURCEENDSOURCE\nEND\nSOURCE\n"),
        QStringLiteral("one\r\nSOURCE:\r\ntwo\rthree\r\n\r\n"),
    };
    for (const QString& answer : growing) {
        StreamedAnswerCleaner cleaner;
        for (qsizetype length = 0; length <= answer.size(); ++length) {
            const QString prefix = answer.left(length);
            EXPECT_EQ(cleaner.cleaned(prefix), FoundationModelService::sanitizedModelOutput(prefix))
                << prefix.toStdString();
        }
    }
    EXPECT_EQ(FoundationModelService::languageRequirement(OutputLanguage::language(QStringLiteral("fr"))),
              QStringLiteral(
                  "Write the entire result in French (BCP-47: fr).\nIf the source uses another language, "
                  "translate the transformed result into French.\nDo not return prose in the source "
                  "language or in English unless fr identifies English."));
    EXPECT_TRUE(FoundationModelService::languageRequirement(OutputLanguage::language(QStringLiteral("qx")))
                    .startsWith(QStringLiteral("Write the entire result in qx (BCP-47: qx).")));
    EXPECT_EQ(englishLanguageName(QStringLiteral("zh-Hans")), QStringLiteral("Chinese (Simplified)"));
    const QString instructions = FoundationModelService::sessionInstructions(OutputLanguage::english());
    EXPECT_TRUE(instructions.contains(QStringLiteral(
        "Never include an opaque identifier beginning with CRVLZXQIP in the result.\nReturn the entire "
        "transformed result only in English, regardless of the source language.\nReturn only")));
    EXPECT_FALSE(instructions.endsWith(QLatin1Char('\n')));
}

TEST(HttpResponseReader, AnswersReadWholeOrAByteAtATime) {
    struct Case {
        const char* what;
        QByteArray answer;
        bool closed; // the connection ends after the bytes
        HttpResponseReader::State state;
        int status;
        QByteArray body;
    };
    using State = HttpResponseReader::State;
    const QList<Case> cases{
        {"counted body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, State::complete, 200,
         "hello"},
        {"chunks with extensions and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n1A\r\n"
         "abcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false, State::complete, 200, "helloabcdefghijklmnopqrstuvwxyz"},
        {"body to the close", "HTTP/1.0 200 OK\nContent-Type: text/event-stream\n\ndata: a\n\n", true,
         State::complete, 200, "data: a\n\n"},
        {"interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", false,
         State::complete, 201, "ok"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, State::complete, 204, ""},
        {"server error with its body", "HTTP/1.1 500 Internal\r\nContent-Length: 4\r\n\r\noops", false,
         State::complete, 500, "oops"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: http://192.0.2.1/\r\nContent-Length: 0\r\n\r\n", false,
         State::complete, 302, ""},
        {"body still coming", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", false, State::body, 200,
         "hello"},
        {"counted body cut off", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, State::malformed,
         200, "hello"},
        {"chunks cut off", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true,
         State::malformed, 200, "hello"},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, State::malformed, 0, ""},
        {"header without colon", "HTTP/1.1 200 OK\r\nbroken header\r\n\r\n", false, State::malformed, 0, ""},
        {"folded header", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  continued\r\n\r\n", false, State::malformed, 0, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", false,
         State::malformed, 0, ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         State::malformed, 200, ""},
        {"chunk longer than said", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false,
         State::malformed, 200, "ab"},
        {"endless header", "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(70 * 1024, 'a'), false,
         State::malformed, 0, ""},
        {"chunk sizes with leading zeros",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
         "chunked\r\n\r\n00000000000000000000a\r\n0123456789\r\n00\r\n\r\n",
         false, State::complete, 200, "0123456789"},
        {"fifteen digits after the zeros",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000fffffffffffffff\r\nab", false, State::body,
         200, "ab"},
        {"sixteen digits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n", false,
         State::malformed, 200, ""},
        {"a list of equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nab",
         false, State::complete, 200, "ab"},
        {"a list of lengths that differ", "HTTP/1.1 200 OK\r\nContent-Length: 2, 3\r\n\r\nab", false,
         State::malformed, 0, ""},
        {"chunked in the second Transfer-Encoding field",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: "
         "chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
         false, State::complete, 200, "ab"},
        {"chunked before another coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n\r\n2\r\nab", false,
         State::malformed, 0, ""},
    };
    for (const Case& c : cases) {
        for (const bool byteByByte : {false, true}) {
            HttpResponseReader reader;
            QByteArray body;
            if (byteByByte) {
                for (qsizetype i = 0; i < c.answer.size(); ++i) {
                    body += reader.feed(QByteArrayView(c.answer).sliced(i, 1));
                }
            } else {
                body = reader.feed(c.answer);
            }
            if (c.closed) {
                reader.connectionClosed();
            }
            EXPECT_EQ(reader.state(), c.state) << c.what << (byteByByte ? " (byte by byte)" : "");
            EXPECT_EQ(reader.status(), c.status) << c.what;
            EXPECT_EQ(body, c.body) << c.what;
        }
    }
    HttpResponseReader reader;
    reader.feed("HTTP/1.1 200 OK\r\ncontent-TYPE:  text/event-stream \r\nContent-Encoding: identity, GZIP\r\n"
                "Transfer-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n");
    EXPECT_EQ(reader.header("Content-Type"), QByteArray("text/event-stream"));
    EXPECT_TRUE(reader.header("Location").isEmpty());
    EXPECT_EQ(reader.codings(), (QList<QByteArray>{"gzip", "deflate"}));
}

TEST(ModelServer, OnlyA2xxAnswerIsAResult) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    // A stream that looks whole, end marker included, under a failing status.
    FakeModelServer::Answer failedStream = FakeModelServer::stream({QStringLiteral("FROM-500 text")});
    failedStream.status = 500;
    FakeModelServer::Answer redirect = FakeModelServer::stream({QStringLiteral("FROM-302 text")});
    redirect.status = 302;
    redirect.headers = "Location: http://127.0.0.1:1/v1/chat/completions\r\n";
    // A failing server that sends on and on: its status is the answer, not the length.
    FakeModelServer::Answer endlessFailure;
    endlessFailure.status = 503;
    endlessFailure.endless = FakeModelServer::event(FakeModelServer::chunk(QString(4096, QLatin1Char('x'))));
    struct Case {
        const char* what;
        FakeModelServer::Answer answer;
        QString message;
    };
    const QList<Case> cases{
        {"500 with a whole stream", failedStream, QStringLiteral("The model server failed (500).")},
        {"redirect", redirect, QStringLiteral("The model server failed (302).")},
        {"503 without end", endlessFailure, QStringLiteral("The model server failed (503).")},
    };
    for (const Case& c : cases) {
        fake.enqueue(c.answer);
        const StreamRun run = streamSummary(*server);
        ASSERT_FALSE(run.result.ok()) << c.what;
        EXPECT_EQ(run.result.error().localizedDescription(), c.message) << c.what;
        EXPECT_TRUE(run.updates.isEmpty()) << c.what;

        fake.enqueue(c.answer);
        const auto guided = runOffMainThread([&] {
            return server->guidedChat({QStringLiteral("sys"), QStringLiteral("user")}, QStringLiteral("tags"),
                                      QJsonObject{{QStringLiteral("type"), QStringLiteral("object")}}, 64,
                                      {});
        });
        ASSERT_FALSE(guided.ok()) << c.what;
        EXPECT_EQ(guided.error().localizedDescription(), c.message) << c.what;
    }
    // The redirect was never followed: only this server was asked.
    EXPECT_EQ(fake.chatRequests().size(), 2 * cases.size());

    // A model list under a failing status or behind a redirect is no answer.
    for (const int status : {500, 302}) {
        FakeModelServer listing;
        listing.setModelsStatus(status);
        EXPECT_EQ(readyClient(listing)->availability(), Availability::modelNotReady) << status;
    }
}

TEST(ModelServer, EveryRequestEndsOnCancelOnQuitOrAtItsDeadline) {
    // A server that answers everything one byte at a time, never fast enough to stall.
    FakeModelServer fake;
    const QByteArray list = R"({"object":"list","data":[{"id":"test-model","object":"model"}]})";
    fake.setModelListAnswer(FakeModelServer::dripped(list, 150, "application/json"));
    const QByteArray stream =
        FakeModelServer::event(FakeModelServer::chunk(QStringLiteral("drip"))).repeated(20);

    // Cancel: the request checking the model list ends at once.
    {
        ModelServer server(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
        CancellationToken token;
        std::optional<Expected<QString, IntelligenceError>> result;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            result.emplace(
                FoundationModelService::streamTransform(server, QStringLiteral("s"), QStringLiteral("i"),
                                                        OutputLanguage::preserveSource(), {}, token));
        }));
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return fake.modelListRequests() >= 2; }));
        waitUntil([] { return false; }, 400);
        token.cancel();
        // The list would take ten seconds to arrive.
        ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, 3000));
        thread->wait();
        ASSERT_FALSE(result->ok());
        EXPECT_TRUE(result->error().isCancellation());
    }

    // Quit: every request in flight ends, the probe on this thread too, and none starts.
    {
        FakeModelServer listed;
        auto server = readyClient(listed);
        listed.enqueue(FakeModelServer::dripped(stream, 150, "text/event-stream"));
        std::optional<StreamRun> run;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            StreamRun ran;
            ran.result = FoundationModelService::streamTransform(
                *server, QStringLiteral("s"), QStringLiteral("i"), OutputLanguage::preserveSource(), {}, {});
            run.emplace(ran);
        }));
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return listed.chatRequests().size() == 1; }));
        listed.setModelListAnswer(FakeModelServer::dripped(list, 150, "application/json"));
        server->refresh();
        waitUntil([] { return false; }, 400);
        const int probesBefore = server->probesAnswered();
        server->shutDown();
        ASSERT_TRUE(waitUntil([&] { return thread->isFinished(); }, 3000));
        thread->wait();
        ASSERT_FALSE(run->result.ok());
        EXPECT_TRUE(run->result.error().isCancellation());
        EXPECT_TRUE(waitUntil([&] { return server->probesAnswered() > probesBefore; }, 1000));
        EXPECT_EQ(server->availability(), Availability::available);
        server->refresh();
        const auto afterQuit = runOffMainThread([&] {
            return server->guidedChat({QStringLiteral("s"), QStringLiteral("u")}, QStringLiteral("x"), {}, 16,
                                      {});
        });
        ASSERT_FALSE(afterQuit.ok());
        EXPECT_TRUE(afterQuit.error().isCancellation());
        EXPECT_EQ(listed.chatRequests().size(), 1);
    }

    // Deadline: a drip that would go on for seconds ends at the request's deadline.
    {
        FakeModelServer listed;
        auto server = readyClient(listed);
        ModelAnswerLimits limits;
        limits.streamedDeadlineMs = 500;
        limits.guidedDeadlineMs = 500;
        limits.modelListDeadlineMs = 500;
        server->setAnswerLimits(limits);
        listed.enqueue(FakeModelServer::dripped(stream, 150, "text/event-stream"));
        const StreamRun run = streamSummary(*server);
        ASSERT_FALSE(run.result.ok());
        EXPECT_EQ(run.result.error().localizedDescription(),
                  QStringLiteral("The model server took too long to answer."));
        listed.enqueue(FakeModelServer::dripped(FakeModelServer::guided({}).pieces.first().bytes, 150,
                                                "application/json"));
        const auto guided = runOffMainThread([&] {
            return server->guidedChat({QStringLiteral("s"), QStringLiteral("u")}, QStringLiteral("x"), {}, 16,
                                      {});
        });
        ASSERT_FALSE(guided.ok());
        EXPECT_EQ(guided.error().localizedDescription(),
                  QStringLiteral("The model server took too long to answer."));

        ModelServer dripping(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
        dripping.setAnswerLimits(limits);
        ASSERT_TRUE(waitUntil([&] { return dripping.probesAnswered() > 0; }, 3000));
        EXPECT_EQ(dripping.availability(), Availability::modelNotReady);
        EXPECT_EQ(runOffMainThread([&] { return dripping.probeNow(); }), Availability::modelNotReady);
    }
}

TEST(ModelServer, AFloodOfTinyEventsIsGatheredAndEndsAtTheLimit) {
    FakeModelServer fake;
    auto server = readyClient(fake);
    ModelAnswerLimits limits;
    limits.streamedTextUnits = 200'000;
    server->setAnswerLimits(limits);
    FakeModelServer::Answer flood;
    flood.endless = FakeModelServer::event(FakeModelServer::chunk(QStringLiteral("a"))).repeated(64);
    fake.enqueue(flood);
    const StreamRun run = streamSummary(*server);
    ASSERT_FALSE(run.result.ok());
    EXPECT_EQ(run.result.error().localizedDescription(),
              QStringLiteral("The model server's answer was too long."));
    // 200,000 events, shown a few times a second rather than once each.
    ASSERT_FALSE(run.updates.isEmpty());
    EXPECT_LT(run.updates.size(), 1000);
    for (qsizetype i = 1; i < run.updates.size(); ++i) {
        EXPECT_GT(run.updates[i].size(), run.updates[i - 1].size());
    }
}
