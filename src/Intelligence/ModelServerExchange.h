#pragma once

#include "Intelligence/HttpResponseReader.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpSocket;

namespace corvalo {

class HttpBodyDecoder;

// One request to the model server and its answer, over a connection of its own, on the
// thread that makes it. What the server sends is read as it arrives and never ahead of
// the answer's reader: the socket holds at most one small buffer while the reader is busy,
// so a server that sends faster than the answer is used waits for it. Every byte read
// (header and framing included) counts against the exchange's limit, and so does every
// byte a compressed body decodes to; past the limit the connection is dropped at once.
// Only a 2xx answer is read past its header: any other status, a redirect among them,
// ends the exchange at once. The exchange has a deadline for the whole of it, a stall
// timeout, and a stop check polled a few times a second (the request's cancellation, the
// program quitting).
class ModelServerExchange : public QObject {
    Q_OBJECT

public:
    struct Request {
        QUrl url;
        QByteArray method = "GET";
        QByteArray body; // sent as application/json
        QByteArray accept = "application/json";
    };
    struct Limits {
        qint64 maxBytes = 1024 * 1024;
        int deadlineMs = 5000;
        int stallTimeoutMs = 5000; // without a byte from the server
    };
    enum class Outcome {
        running,
        complete,        // the whole answer was read
        stoppedByReader, // the body reader wanted no more
        refusedStatus,   // a status other than 2xx; see status()
        tooLong,
        stalled,
        deadlinePassed,
        unreachable, // no connection, or it ended before the server said anything
        broken,      // the answer was malformed or cut off
        stopped,     // the stop check said so
    };
    // Body bytes as they arrive, gzip or deflate coding undone; false reads no further.
    using BodyReader = std::function<bool(const QByteArray&)>;
    using StopCheck = std::function<bool()>;

    ModelServerExchange(Request request, Limits limits, BodyReader bodyReader, StopCheck shouldStop,
                        QObject* parent = nullptr);
    ~ModelServerExchange() override;

    void start();
    // start() and a local event loop until the exchange ends; for work threads.
    Outcome run();
    // Ends the exchange now, as stopped.
    void stop();

    Outcome outcome() const { return m_outcome; }
    // The answer's status, 0 before its header has been read.
    int status() const { return m_reader.status(); }
    qint64 bytesRead() const { return m_bytesRead; }

Q_SIGNALS:
    void finished();

private:
    QByteArray requestBytes() const;
    void readAvailable();
    bool takeBody(const QByteArray& body);
    void finishWholeAnswer();
    void connectionEnded();
    void poll();
    void finish(Outcome outcome);

    Request m_request;
    Limits m_limits;
    BodyReader m_bodyReader;
    StopCheck m_shouldStop;
    std::unique_ptr<QTcpSocket> m_socket;
    HttpResponseReader m_reader;
    std::unique_ptr<HttpBodyDecoder> m_decoder; // once the header has been read
    QTimer m_poll;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceByte;
    qint64 m_bytesRead = 0;
    qint64 m_bodyBytesDecoded = 0;
    Outcome m_outcome = Outcome::running;
};

} // namespace corvalo
