#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

namespace corvalo::testing {

// A model server of our own for tests: a small HTTP server on a free loopback port that
// speaks the OpenAI-compatible endpoints the program uses. GET /v1/models lists the
// configured models; every POST /v1/chat/completions is recorded and answered with the
// next scripted answer. Runs on the thread that created it (the test's main thread,
// which must keep processing events while a request is in flight).
class FakeModelServer : public QObject {
    Q_OBJECT

public:
    // One write of the answer, after a pause.
    struct Piece {
        QByteArray bytes;
        int delayMs = 0;
    };
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/event-stream";
        QList<Piece> pieces;
        bool stall = false;  // keep the connection open after the last piece
        bool silent = false; // write no status line and no headers
        bool vanish = false; // drop the connection after the last piece (a reset)
        // After the pieces, these bytes again and again for as long as the client reads
        // them: an answer that never ends.
        QByteArray endless;
        // Further header lines, each ending in CR LF ("Location: ...\r\n").
        QByteArray headers;
    };

    FakeModelServer();
    ~FakeModelServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>/v1
    QString baseUrl() const;

    void setModels(const QStringList& ids) { m_models = ids; }
    void setModelsStatus(int status) { m_modelsStatus = status; }
    // Answers GET /v1/models with this instead of the list.
    void setModelListAnswer(const Answer& answer) { m_modelListAnswer = answer; }
    void enqueue(const Answer& answer) { m_answers.append(answer); }
    // Every request that does not ask for a stream (the program's guided requests for
    // tags) fails at once and leaves the queued answers to the streamed ones.
    void refuseGuidedRequests() { m_refusesGuided = true; }

    // Request bodies of the chat requests, in order of arrival.
    const QList<QJsonObject>& chatRequests() const { return m_chatRequests; }
    int modelListRequests() const { return m_modelListRequests; }

    // A stream of chat chunks, one event per text piece, then [DONE] (unless told not to).
    static Answer stream(const QStringList& pieces, int delayMs = 0, const QByteArray& lineEnd = "\n",
                         bool done = true);
    // The answer written one byte at a time, a byte every intervalMs, then left open.
    static Answer dripped(const QByteArray& bytes, int intervalMs, const QByteArray& contentType);
    // A guided answer: a chat completion whose message content is the JSON object.
    static Answer guided(const QJsonObject& content);
    // The pieces as one gzip stream, cut where they were: each piece of the result decodes
    // to the piece given as soon as it arrives (a sync flush after each), the last one ends
    // the stream.
    static QList<QByteArray> gzipped(const QList<QByteArray>& pieces);
    // The answer with its body sent in gzip coding, each piece at its time.
    static Answer gzipCoded(Answer answer);
    // One server-sent event holding the given data.
    static QByteArray event(const QByteArray& data, const QByteArray& lineEnd = "\n");
    static QByteArray chunk(const QString& text);

private:
    void serve(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& method, const QByteArray& path,
                 const QByteArray& body);
    void writeAnswer(QTcpSocket* socket, const Answer& answer);

    QTcpServer m_server;
    QStringList m_models{QStringLiteral("test-model")};
    int m_modelsStatus = 200;
    std::optional<Answer> m_modelListAnswer;
    QList<Answer> m_answers;
    QList<QJsonObject> m_chatRequests;
    int m_modelListRequests = 0;
    bool m_refusesGuided = false;
};

} // namespace corvalo::testing
