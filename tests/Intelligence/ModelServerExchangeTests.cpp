#include "Intelligence/HttpBodyDecoder.h"
#include "Intelligence/ModelServerExchange.h"
#include "support/FakeModelServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace corvalo;
using corvalo::testing::FakeModelServer;
using Outcome = ModelServerExchange::Outcome;

namespace {

struct Exchanged {
    Outcome outcome = Outcome::running;
    int status = 0;
    QByteArray body;
};

// The raw answer written as it is, status line and header included, in the pieces given
// (each a write of its own), then the connection closed or left open.
FakeModelServer::Answer rawAnswer(const QList<QByteArray>& pieces, bool closes, int pieceDelayMs = 0) {
    FakeModelServer::Answer answer;
    answer.silent = true;
    answer.stall = !closes;
    for (const QByteArray& piece : pieces) {
        answer.pieces.append({piece, pieceDelayMs});
    }
    return answer;
}

// The same bytes cut into pieces of a few bytes, written a moment apart.
FakeModelServer::Answer rawAnswerInPieces(const QByteArray& bytes, bool closes) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += 5) {
        pieces.append(bytes.mid(at, 5));
    }
    return rawAnswer(pieces, closes, 1);
}

Exchanged exchange(FakeModelServer& fake, const FakeModelServer::Answer& answer,
                   const ModelServerExchange::Limits& limits = {1024 * 1024, 20000, 1500}) {
    fake.enqueue(answer);
    Exchanged result;
    ModelServerExchange exchange(
        {QUrl(fake.baseUrl() + QStringLiteral("/chat/completions")), "POST", "{}", "text/event-stream"},
        limits,
        [&](const QByteArray& bytes) {
            result.body += bytes;
            return true;
        },
        {});
    result.outcome = exchange.run();
    result.status = exchange.status();
    return result;
}

// The body Qt's own HTTP client reads from the same answer, when it reads one.
std::optional<QByteArray> readWithQt(FakeModelServer& fake, const FakeModelServer::Answer& answer) {
    fake.enqueue(answer);
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(fake.baseUrl() + QStringLiteral("/chat/completions")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(1500);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, QByteArrayLiteral("{}")));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (reply->error() != QNetworkReply::NoError) {
        return std::nullopt;
    }
    return reply->readAll();
}

// The body curl writes out from the same answer, decoding what it was coded with, even
// where it ends with an error after it.
std::optional<QByteArray> readWithCurl(FakeModelServer& fake, const FakeModelServer::Answer& answer) {
    fake.enqueue(answer);
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--compressed"),
                                        QStringLiteral("--noproxy"), QStringLiteral("*"), QStringLiteral("--max-time"),
                                        QStringLiteral("20"), QStringLiteral("--data"), QStringLiteral("{}"),
                                        fake.baseUrl() + QStringLiteral("/chat/completions")});
    // The fake server answers on this thread's event loop while curl reads.
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&curl, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray written = curl.readAllStandardOutput();
    if (curl.exitStatus() != QProcess::NormalExit || written.isEmpty()) {
        return std::nullopt;
    }
    return written;
}

QByteArray chunked(const QList<QByteArray>& pieces) {
    QByteArray framed;
    for (const QByteArray& piece : pieces) {
        framed += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return framed + "0\r\n\r\n";
}

QByteArray streamEvent(const QString& text) {
    return FakeModelServer::event(FakeModelServer::chunk(text));
}

} // namespace

// Answers of real servers and hostile ones, read by the exchange as they arrive whole and
// a few bytes at a time. Where the exchange reads a whole answer, Qt's own client (which
// the program read answers with before) reads the same body from it, unless told.
TEST(ModelServerExchange, RealAndHostileAnswersReadWholeOrInPieces) {
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QList<QByteArray> events{streamEvent(QStringLiteral("Zorblat")),
                                   streamEvent(QStringLiteral(" Industries")),
                                   streamEvent(QStringLiteral(" signed")), FakeModelServer::event("[DONE]")};
    const QByteArray stream = events.join();
    const QList<QByteArray> gzipped = FakeModelServer::gzipped(events);
    const QByteArray thirtyFive(35, 'x');
    struct Case {
        const char* what;
        QList<QByteArray> raw;
        bool closes; // the server closes the connection after the last byte
        Outcome outcome;
        int status;
        QByteArray body;
        bool qtReadsTheSame = true;
    };
    const QList<Case> cases{
        {"counted body", {ok + "Content-Length: 5\r\n\r\nhello"}, false, Outcome::complete, 200, "hello"},
        {"chunks with extensions and trailers",
         {ok + "Transfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n"
               "X-Trailer: 1\r\n\r\n"},
         false,
         Outcome::complete,
         200,
         "helloabcdefghijklmnopqrstuvwxyz"},
        {"chunk sizes with leading zeros",
         {ok + "Transfer-Encoding: chunked\r\n\r\n00000000000000000000a\r\n0123456789\r\n000\r\n\r\n"},
         false,
         Outcome::complete,
         200,
         "0123456789"},
        {"a list of equal lengths",
         {ok + "Content-Length: 35, 35\r\n\r\n" + thirtyFive},
         true, // Qt takes a list for no length and reads to the close
         Outcome::complete,
         200,
         thirtyFive},
        {"equal lengths in two fields",
         {ok + "Content-Length: 35\r\nContent-Length: 35\r\n\r\n" + thirtyFive},
         false,
         Outcome::complete,
         200,
         thirtyFive},
        {"a gzip event stream with its length",
         {ok + "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(gzipped.join().size()) +
          "\r\n\r\n" + gzipped.join()},
         false,
         Outcome::complete,
         200,
         stream},
        {"a gzip event stream in chunks",
         QList<QByteArray>{ok + "Content-Encoding: gzip\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n"} +
             QList<QByteArray>{chunked(gzipped)},
         false, Outcome::complete, 200, stream},
        {"gzip and chunked in two Transfer-Encoding fields",
         {ok + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(gzipped)},
         false,
         Outcome::complete,
         200,
         stream,
         false},
        {"an event stream to the close",
         {"HTTP/1.0 200 OK\r\nContent-Type: text/event-stream\r\n\r\n" + stream},
         true,
         Outcome::complete,
         200,
         stream},
        {"an interim answer first",
         {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"},
         false,
         Outcome::complete,
         201,
         "ok"},
        {"no content",
         {"HTTP/1.1 204 No Content\r\nContent-Encoding: gzip\r\n\r\n"},
         false,
         Outcome::complete,
         204,
         ""},
        {"a whole stream under a failing status",
         {"HTTP/1.1 500 Internal\r\nContent-Length: " + QByteArray::number(stream.size()) + "\r\n\r\n" +
          stream},
         false,
         Outcome::refusedStatus,
         500,
         ""},
        {"a redirect",
         {"HTTP/1.1 302 Found\r\nLocation: http://192.0.2.1/\r\nContent-Length: 0\r\n\r\n"},
         false,
         Outcome::refusedStatus,
         302,
         ""},
        {"a counted body cut off",
         {ok + "Content-Length: 10\r\n\r\nhello"},
         true,
         Outcome::broken,
         200,
         "hello"},
        {"chunks cut off",
         {ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"},
         true,
         Outcome::broken,
         200,
         "hello"},
        {"a gzip stream cut off", QList<QByteArray>{ok + "Content-Encoding: gzip\r\n\r\n"} + gzipped.first(2),
         true, Outcome::broken, 200, events[0] + events[1]},
        {"a coding no client here knows",
         {ok + "Content-Encoding: br\r\nContent-Length: 3\r\n\r\nabc"},
         false,
         Outcome::broken,
         200,
         ""},
        {"lengths that differ",
         {ok + "Content-Length: 35, 36\r\n\r\n" + thirtyFive},
         false,
         Outcome::broken,
         0,
         ""},
        {"chunked twice",
         {ok + "Transfer-Encoding: chunked, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"},
         false,
         Outcome::broken,
         0,
         ""},
        {"a chunk size of sixteen digits",
         {ok + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nab"},
         false,
         Outcome::broken,
         200,
         ""},
        {"not HTTP", {"SSH-2.0-OpenSSH_9.2\r\n\r\n"}, false, Outcome::broken, 0, ""},
        {"an endless header line",
         {ok + "X-Long: " + QByteArray(70 * 1024, 'a')},
         false,
         Outcome::broken,
         0,
         ""},
    };
    FakeModelServer fake;
    for (const Case& c : cases) {
        const QByteArray whole = c.raw.join();
        QList<std::pair<const char*, FakeModelServer::Answer>> ways{{"whole", rawAnswer(c.raw, c.closes)}};
        if (whole.size() < 2048) {
            ways.append({"in pieces", rawAnswerInPieces(whole, c.closes)});
        }
        for (const auto& [way, answer] : ways) {
            const Exchanged read = exchange(fake, answer);
            EXPECT_EQ(read.outcome, c.outcome) << c.what << ", " << way;
            EXPECT_EQ(read.status, c.status) << c.what << ", " << way;
            EXPECT_EQ(read.body, c.body) << c.what << ", " << way;
        }
        if (c.outcome == Outcome::complete && c.qtReadsTheSame) {
            EXPECT_EQ(readWithQt(fake, rawAnswer(c.raw, c.closes)), std::optional<QByteArray>(c.body))
                << c.what;
        }
    }
}

// Deflate comes in two forms under one name, and gzip may be padded with zeros. The exchange
// reads each; Qt's client and curl, where they read a body at all, read the same one.
// Qt's client reads only deflate in the zlib format; curl reads bare deflate data when its
// first piece shows the form, and writes out a padded gzip body whole before it complains
// of the padding.
TEST(ModelServerExchange, DeflateInEitherFormAndPaddedGzipReadAsOtherClientsDo) {
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray stream = (streamEvent(QStringLiteral("H\u00e9llo w\u00f6rld")) + FakeModelServer::event("[DONE]"))
                                  .repeated(40);
    const QByteArray zlibDeflate = qCompress(stream).sliced(4);
    const QByteArray rawDeflate = zlibDeflate.sliced(2).chopped(4);
    const QByteArray gzip = FakeModelServer::gzipped({stream}).join();
    const auto coded = [&](const QByteArray& coding, const QByteArray& body) {
        return ok + "Content-Encoding: " + coding + "\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    };
    struct Case {
        const char* what;
        QByteArray raw;
        bool anotherClientReadsIt = true;
    };
    const QList<Case> cases{
        {"deflate in the zlib format", coded("deflate", zlibDeflate)},
        {"bare deflate data", coded("deflate", rawDeflate)},
        {"bare deflate data in chunks",
         ok + "Content-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked({rawDeflate.first(1), rawDeflate.sliced(1, 1), rawDeflate.sliced(2)}),
         false},
        {"gzip padded with zeros", coded("gzip", gzip + QByteArray(64, '\0'))},
    };
    FakeModelServer fake;
    for (const Case& c : cases) {
        for (const auto& answer : {rawAnswer({c.raw}, false), rawAnswerInPieces(c.raw, false)}) {
            const Exchanged read = exchange(fake, answer);
            EXPECT_EQ(read.outcome, Outcome::complete) << c.what;
            EXPECT_EQ(read.body, stream) << c.what;
        }
        const std::optional<QByteArray> qt = readWithQt(fake, rawAnswer({c.raw}, false));
        const std::optional<QByteArray> curl = readWithCurl(fake, rawAnswer({c.raw}, false));
        EXPECT_EQ(qt || curl, c.anotherClientReadsIt) << c.what << ": what Qt's client and curl read";
        if (qt) {
            EXPECT_EQ(*qt, stream) << c.what << ": Qt's client";
        }
        if (curl) {
            EXPECT_EQ(*curl, stream) << c.what << ": curl";
        }
    }
}

TEST(ModelServerExchange, ACompressedBodyCountsWhatItDecodesTo) {
    // A few kilobytes that decode to four megabytes, against a limit of one.
    const QByteArray letters(4 * 1024 * 1024, 'a');
    const QByteArray bomb = FakeModelServer::gzipped({letters}).join();
    ASSERT_LT(bomb.size(), 64 * 1024);
    FakeModelServer fake;
    const Exchanged read =
        exchange(fake, rawAnswer({"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + bomb}, true));
    EXPECT_EQ(read.outcome, Outcome::tooLong);
    EXPECT_LE(read.body.size(), 1024 * 1024);
    EXPECT_TRUE(letters.startsWith(read.body));
}

TEST(HttpBodyDecoder, GzipAndDeflateDecodeWholeOrByteByByte) {
    const QByteArray text = QByteArray("data: {\"choices\":[]}\n\n").repeated(5000);
    const QByteArray gzip = FakeModelServer::gzipped({text.first(100), text.sliced(100)}).join();
    const QByteArray deflate = qCompress(text).sliced(4); // the zlib format, without Qt's length
    const QByteArray rawDeflate = deflate.sliced(2).chopped(4); // without the zlib header and check
    struct Case {
        const char* what;
        QList<QByteArray> codings;
        QByteArray coded;
        QByteArray decoded; // or the start of it, for a body cut off
        bool complete;
    };
    const QList<Case> cases{
        {"gzip", {"gzip"}, gzip, text, true},
        {"two gzip members", {"x-gzip"}, gzip + gzip, text + text, true},
        {"deflate", {"deflate"}, deflate, text, true},
        {"gzip cut off", {"gzip"}, gzip.first(gzip.size() / 2), text, false},
        {"bare deflate data", {"deflate"}, rawDeflate, text, true},
        {"bare deflate data cut off", {"deflate"}, rawDeflate.first(rawDeflate.size() / 2), text, false},
        {"gzip padded with zeros", {"gzip"}, gzip + QByteArray(512, '\0'), text, true},
        {"two gzip members padded with zeros", {"gzip"}, gzip + gzip + QByteArray(3, '\0'), text + text, true},
        {"deflate with nothing but its first byte", {"deflate"}, deflate.first(1), text, false},
    };
    for (const Case& c : cases) {
        for (const bool byteByByte : {false, true}) {
            HttpBodyDecoder decoder(c.codings);
            ASSERT_TRUE(decoder.isSupported());
            QByteArray decoded;
            const auto sink = [&](QByteArrayView piece) {
                EXPECT_LE(piece.size(), 64 * 1024);
                decoded += piece;
                return true;
            };
            if (byteByByte) {
                for (const char byte : c.coded) {
                    ASSERT_TRUE(decoder.feed(QByteArrayView(&byte, 1), sink)) << c.what;
                }
            } else {
                ASSERT_TRUE(decoder.feed(c.coded, sink)) << c.what;
            }
            EXPECT_EQ(decoder.isComplete(), c.complete) << c.what;
            EXPECT_TRUE(c.decoded.startsWith(decoded)) << c.what;
            EXPECT_EQ(decoded.size() == c.decoded.size(), c.complete) << c.what;
        }
    }
    HttpBodyDecoder garbage({"gzip"});
    EXPECT_FALSE(garbage.feed("not gzip at all", [](QByteArrayView) { return true; }));
    // After zero padding, and after a deflate stream, nothing else may follow.
    for (const auto& [codings, coded] : {std::pair{QList<QByteArray>{"gzip"}, gzip + QByteArray(4, '\0') + gzip},
                                         std::pair{QList<QByteArray>{"deflate"}, deflate + QByteArray(1, '\0')},
                                         std::pair{QList<QByteArray>{"deflate"}, rawDeflate + "x"}}) {
        HttpBodyDecoder trailed(codings);
        EXPECT_FALSE(trailed.feed(coded, [](QByteArrayView) { return true; })) << coded.size();
    }
    EXPECT_FALSE(HttpBodyDecoder({"br"}).isSupported());
    EXPECT_FALSE(HttpBodyDecoder({"gzip", "gzip", "gzip", "gzip", "gzip"}).isSupported());
    // The sink can stop it at any piece.
    HttpBodyDecoder stopped({"gzip"});
    EXPECT_FALSE(stopped.feed(gzip, [](QByteArrayView) { return false; }));
    EXPECT_TRUE(stopped.sinkStopped());
}
