// What the local model server sends back. The HTTP answer reader and the body decoder,
// and the event-stream parser, give the same answer however the bytes are cut into pieces
// on their way; the client turns any answer (any status line, header, framing or body,
// cut anywhere) into a result or an error, never a crash, and the answer it shows grows
// only by appending.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "Intelligence/HttpBodyDecoder.h"
#include "Intelligence/HttpResponseReader.h"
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

// Each piece on its own, one byte at a time.
QList<QByteArray> bytewise(const QByteArray& bytes) {
    QList<QByteArray> pieces;
    for (const char byte : bytes) {
        pieces.append(QByteArray(1, byte));
    }
    return pieces;
}

struct ReadAnswer {
    HttpResponseReader::State state = HttpResponseReader::State::statusLine;
    int status = 0;
    QList<QByteArray> codings;
    QByteArray body;
    QByteArray decoded; // at most decodedLimit bytes
    bool decodingFailed = false;
    bool decodedInFull = false;
    friend bool operator==(const ReadAnswer&, const ReadAnswer&) = default;
};

constexpr qsizetype decodedLimit = 1024 * 1024;

// The answer read from the pieces as they come, its body decoded as it comes out.
ReadAnswer readAnswer(const QList<QByteArray>& pieces, bool closed) {
    HttpResponseReader reader;
    std::unique_ptr<HttpBodyDecoder> decoder;
    ReadAnswer read;
    bool decodedToTheLimit = false;
    const auto sink = [&](QByteArrayView piece) {
        read.decoded += piece.first(std::min(piece.size(), decodedLimit - read.decoded.size()));
        decodedToTheLimit = read.decoded.size() == decodedLimit;
        return !decodedToTheLimit;
    };
    auto take = [&](const QByteArray& body) {
        read.body += body;
        if (!reader.hasHeaders() || read.decodingFailed || decodedToTheLimit) {
            return;
        }
        if (!decoder) {
            decoder = std::make_unique<HttpBodyDecoder>(reader.codings());
        }
        if (!decoder->feed(body, sink) && !decodedToTheLimit) {
            read.decodingFailed = true;
        }
    };
    for (const QByteArray& piece : pieces) {
        take(reader.feed(piece));
    }
    if (closed) {
        reader.connectionClosed();
    }
    take({});
    read.state = reader.state();
    read.status = reader.status();
    read.codings = reader.hasHeaders() ? reader.codings() : QList<QByteArray>();
    read.decodedInFull = decoder && !read.decodingFailed && decoder->isComplete();
    if (decodedToTheLimit) {
        // Where a decoder stops after the limit depends on the pieces it was given.
        read.decodingFailed = false;
        read.decodedInFull = false;
    }
    return read;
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
    require(parsed(bytewise(pieces.join()), maxEventBytes) == whole,
            "the stream fed byte by byte gives the same events");
    for (const QByteArray& event : whole.events) {
        require(event.size() <= maxEventBytes, "no event is longer than the limit");
    }
}

void httpAnswer(QByteArrayView bytes) {
    FuzzInput input(bytes);
    const bool closed = input.byte() & 1;
    const QList<QByteArray> pieces = cutIntoPieces(input);
    const QByteArray answer = pieces.join();
    const ReadAnswer whole = readAnswer({answer}, closed);
    require(readAnswer(pieces, closed) == whole, "the answer cut into pieces reads the same");
    require(readAnswer(bytewise(answer), closed) == whole, "the answer fed byte by byte reads the same");
    require(whole.body.size() <= answer.size(), "the body is no longer than the answer");
    require(whole.status == 0 || (whole.status >= 200 && whole.status <= 999),
            "a final status has three digits");
    if (whole.codings.isEmpty() && !whole.decodingFailed) {
        require(whole.decoded == whole.body.first(std::min(whole.body.size(), decodedLimit)),
                "a body without codings is passed on as it is");
    }
}

void modelAnswer(QByteArrayView bytes) {
    static const int statuses[] = {200, 200, 200, 200, 201, 204, 302, 400, 404, 500, 503};
    FuzzInput input(bytes);
    const uint8_t choice = input.byte();
    const bool guided = choice & 0x80;
    testing::FakeModelServer::Answer answer;
    // The input writes the whole answer, status line and header included.
    answer.silent = choice & 0x40;
    answer.status = statuses[(choice & 0x3f) % std::size(statuses)];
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
