// What the local model server sends back. The event-stream parser gives the same events
// however the stream is cut into pieces on its way; the client turns any answer (any
// status, any body, cut anywhere) into a result or an error, never a crash, and the
// answer it shows grows only by appending.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Intelligence/ModelServer.h"
#include "Intelligence/ServerSentEvents.h"
#include "support/FakeModelServer.h"

#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <memory>

namespace corvalo::fuzz {

namespace {

// The rest of the input cut at up to 15 offsets it chooses first, in order.
QList<QByteArray> cutIntoPieces(FuzzInput& input) {
    const int cuts = input.byte() % 16;
    QList<qsizetype> offsets;
    for (int i = 0; i < cuts; ++i) {
        offsets.append(input.word());
    }
    const QByteArray bytes = input.rest();
    for (qsizetype& offset : offsets) {
        offset = bytes.isEmpty() ? 0 : offset % (bytes.size() + 1);
    }
    std::sort(offsets.begin(), offsets.end());
    QList<QByteArray> pieces;
    qsizetype from = 0;
    for (const qsizetype offset : offsets) {
        pieces.append(bytes.sliced(from, offset - from));
        from = offset;
    }
    pieces.append(bytes.sliced(from));
    return pieces;
}

struct ParsedStream {
    QList<QByteArray> events;
    bool tooLong = false;
    friend bool operator==(const ParsedStream&, const ParsedStream&) = default;
};

ParsedStream parsed(const QList<QByteArray>& pieces, qsizetype maxEventBytes) {
    ServerSentEventParser parser(maxEventBytes);
    ParsedStream stream;
    for (const QByteArray& piece : pieces) {
        stream.events += parser.feed(piece);
    }
    stream.events += parser.finish();
    stream.tooLong = parser.isTooLong();
    return stream;
}

// Runs work on a thread of its own while this thread serves the loopback server.
template <typename Work> void offMainThread(Work work) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
}

// The fake server and a client of it, for the whole process; the client's first probe
// has been answered.
struct LoopbackModelServer {
    testing::FakeModelServer* fake = nullptr;
    ModelServer* client = nullptr;
    ModelAnswerLimits limits;

    static LoopbackModelServer& shared() {
        static LoopbackModelServer server = [] {
            LoopbackModelServer made;
            // Never deleted: both outlive every input, and the application object.
            made.fake = new testing::FakeModelServer();
            made.client = new ModelServer(ModelServerConfiguration::make(made.fake->baseUrl()));
            // Small limits, so that an input reaches them.
            made.limits.streamedTextUnits = 2048;
            made.limits.streamedBytes = 64 * 1024;
            made.limits.eventBytes = 4096;
            made.limits.guidedBytes = 16 * 1024;
            made.client->setAnswerLimits(made.limits);
            made.client->setStallTimeout(5000);
            QEventLoop loop;
            while (made.client->probesAnswered() == 0) {
                loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            return made;
        }();
        return server;
    }
};

} // namespace

void eventStream(QByteArrayView bytes) {
    FuzzInput input(bytes);
    const qsizetype maxEventBytes = 1 + input.byte() * 64;
    const QList<QByteArray> pieces = cutIntoPieces(input);
    const ParsedStream whole = parsed({pieces.join()}, maxEventBytes);
    require(parsed(pieces, maxEventBytes) == whole, "the stream cut into pieces gives the same events");
    QList<QByteArray> bytewise;
    for (const char byte : pieces.join()) {
        bytewise.append(QByteArray(1, byte));
    }
    require(parsed(bytewise, maxEventBytes) == whole, "the stream fed byte by byte gives the same events");
    for (const QByteArray& event : whole.events) {
        require(event.size() <= maxEventBytes, "no event is longer than the limit");
    }
}

void modelAnswer(QByteArrayView bytes) {
    static const int statuses[] = {200, 200, 200, 200, 201, 204, 302, 400, 404, 500, 503};
    FuzzInput input(bytes);
    const uint8_t choice = input.byte();
    const bool guided = choice & 0x80;
    testing::FakeModelServer::Answer answer;
    answer.status = statuses[(choice & 0x7f) % std::size(statuses)];
    answer.contentType = guided ? "application/json" : "text/event-stream";
    for (const QByteArray& piece : cutIntoPieces(input)) {
        answer.pieces.append({piece, 0});
    }

    LoopbackModelServer& server = LoopbackModelServer::shared();
    server.fake->enqueue(answer);
    const ModelServer::ChatMessages messages{QStringLiteral("Be brief."), QStringLiteral("Hello")};
    if (guided) {
        offMainThread([&] {
            server.client->guidedChat(messages, QStringLiteral("answer"), QJsonObject{{"type", "object"}}, 64,
                                      {});
        });
        return;
    }
    QStringList shown;
    std::optional<Expected<QString, IntelligenceError>> result;
    offMainThread([&] {
        result = server.client->streamChat(messages, {}, [&](const QString& text) { shown.append(text); });
    });
    for (qsizetype i = 1; i < shown.size(); ++i) {
        require(shown[i].startsWith(shown[i - 1]) && shown[i].size() > shown[i - 1].size(),
                "the answer shown grows only by appending");
    }
    if (*result) {
        require(result->value().size() <= server.limits.streamedTextUnits, "no answer beyond its limit");
        require(result->value() == (shown.isEmpty() ? QString() : shown.last()),
                "the answer is the last one shown");
    }
}

} // namespace corvalo::fuzz
