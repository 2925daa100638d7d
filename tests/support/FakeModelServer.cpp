#include "support/FakeModelServer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#define ZLIB_CONST
#include <zlib.h>

namespace corvalo::testing {

namespace {

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Error";
    }
}

} // namespace

FakeModelServer::FakeModelServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            serve(socket);
        }
    });
}

FakeModelServer::~FakeModelServer() {
    m_server.close();
}

QString FakeModelServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/v1").arg(port());
}

QByteArray FakeModelServer::chunk(const QString& text) {
    const QJsonObject delta{{QStringLiteral("content"), text}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("delta"), delta}};
    return QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("chat.completion.chunk")},
                                     {QStringLiteral("choices"), QJsonArray{choice}}})
        .toJson(QJsonDocument::Compact);
}

QByteArray FakeModelServer::event(const QByteArray& data, const QByteArray& lineEnd) {
    return "data: " + data + lineEnd + lineEnd;
}

FakeModelServer::Answer FakeModelServer::stream(const QStringList& pieces, int delayMs,
                                                const QByteArray& lineEnd, bool done) {
    Answer answer;
    for (const QString& piece : pieces) {
        answer.pieces.append({event(chunk(piece), lineEnd), delayMs});
    }
    if (done) {
        answer.pieces.append({event("[DONE]", lineEnd), delayMs});
    }
    return answer;
}

QList<QByteArray> FakeModelServer::gzipped(const QList<QByteArray>& pieces) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QList<QByteArray> compressed;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray& piece = pieces[i];
        stream.next_in = reinterpret_cast<const Bytef*>(piece.constData());
        stream.avail_in = static_cast<uInt>(piece.size());
        QByteArray out;
        int result = Z_OK;
        do {
            QByteArray block(64 * 1024, Qt::Uninitialized);
            stream.next_out = reinterpret_cast<Bytef*>(block.data());
            stream.avail_out = static_cast<uInt>(block.size());
            result = deflate(&stream, i + 1 == pieces.size() ? Z_FINISH : Z_SYNC_FLUSH);
            out += block.first(block.size() - stream.avail_out);
        } while (stream.avail_out == 0 && result != Z_STREAM_END);
        compressed.append(out);
    }
    deflateEnd(&stream);
    return compressed;
}

FakeModelServer::Answer FakeModelServer::gzipCoded(Answer answer) {
    QList<QByteArray> plain;
    for (const Piece& piece : answer.pieces) {
        plain.append(piece.bytes);
    }
    const QList<QByteArray> coded = gzipped(plain);
    for (qsizetype i = 0; i < coded.size(); ++i) {
        answer.pieces[i].bytes = coded[i];
    }
    answer.headers += "Content-Encoding: gzip\r\n";
    return answer;
}

FakeModelServer::Answer FakeModelServer::dripped(const QByteArray& bytes, int intervalMs,
                                                 const QByteArray& contentType) {
    Answer answer;
    answer.contentType = contentType;
    answer.stall = true;
    for (const char byte : bytes) {
        answer.pieces.append({QByteArray(1, byte), intervalMs});
    }
    return answer;
}

FakeModelServer::Answer FakeModelServer::guided(const QJsonObject& content) {
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"),
                               QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact))}};
    const QJsonObject choice{{QStringLiteral("index"), 0}, {QStringLiteral("message"), message}};
    Answer answer;
    answer.contentType = "application/json";
    answer.pieces.append({QJsonDocument(QJsonObject{{QStringLiteral("choices"), QJsonArray{choice}}})
                              .toJson(QJsonDocument::Compact),
                          0});
    return answer;
}

void FakeModelServer::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("content-length:")) {
                length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (buffer->size() < headerEnd + 4 + length) {
            return;
        }
        const QByteArray body = buffer->mid(headerEnd + 4, length);
        buffer->clear();
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        respond(socket, requestLine.value(0), requestLine.value(1), body);
    });
}

void FakeModelServer::respond(QTcpSocket* socket, const QByteArray& method, const QByteArray& path,
                              const QByteArray& body) {
    if (method == "GET" && path == "/v1/models") {
        ++m_modelListRequests;
        if (m_modelListAnswer) {
            writeAnswer(socket, *m_modelListAnswer);
            return;
        }
        QJsonArray data;
        for (const QString& id : m_models) {
            data.append(
                QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("object"), QStringLiteral("model")}});
        }
        Answer answer;
        answer.status = m_modelsStatus;
        answer.contentType = "application/json";
        answer.pieces.append({QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("list")},
                                                        {QStringLiteral("data"), data}})
                                  .toJson(QJsonDocument::Compact),
                              0});
        writeAnswer(socket, answer);
        return;
    }
    if (method == "POST" && path == "/v1/chat/completions") {
        m_chatRequests.append(QJsonDocument::fromJson(body).object());
        if (m_answers.isEmpty() ||
            (m_refusesGuided && !m_chatRequests.last().value(QStringLiteral("stream")).toBool())) {
            writeAnswer(
                socket,
                Answer{500, "application/json", {{"{\"error\":{\"message\":\"no answer\"}}", 0}}, false});
            return;
        }
        writeAnswer(socket, m_answers.takeFirst());
        return;
    }
    writeAnswer(socket, Answer{404, "text/plain", {{"not found", 0}}, false});
}

void FakeModelServer::writeAnswer(QTcpSocket* socket, const Answer& answer) {
    if (!answer.silent) {
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) +
                      "\r\nContent-Type: " + answer.contentType + "\r\nConnection: close\r\n" +
                      answer.headers + "\r\n");
    }
    QPointer<QTcpSocket> guard(socket);
    // Precise timers fire in the order they are due; coarse ones (Qt's choice from two
    // seconds on) may fire up to 5 % early or late, and the close then overtook the last piece.
    int at = 0;
    for (const Piece& piece : answer.pieces) {
        at += piece.delayMs;
        QTimer::singleShot(at, Qt::PreciseTimer, socket, [guard, bytes = piece.bytes] {
            if (guard) {
                guard->write(bytes);
                guard->flush();
            }
        });
    }
    if (!answer.endless.isEmpty()) {
        QTimer::singleShot(at + 1, Qt::PreciseTimer, socket, [guard, bytes = answer.endless] {
            // Written as fast as the client reads, a little ahead of it.
            auto refill = [guard, bytes] {
                while (guard && guard->state() == QAbstractSocket::ConnectedState &&
                       guard->bytesToWrite() < 4 * bytes.size() + 65536) {
                    guard->write(bytes);
                }
            };
            if (guard) {
                connect(guard, &QTcpSocket::bytesWritten, guard, refill);
                refill();
            }
        });
    } else if (answer.vanish) {
        QTimer::singleShot(at + 1, Qt::PreciseTimer, socket, [guard] {
            if (guard) {
                // A linger time of zero makes the close a reset, as when a process dies
                // with bytes still unread.
                const linger reset{1, 0};
                ::setsockopt(static_cast<int>(guard->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                             sizeof reset);
                guard->abort();
            }
        });
    } else if (!answer.stall) {
        QTimer::singleShot(at + 1, Qt::PreciseTimer, socket, [guard] {
            if (guard) {
                guard->disconnectFromHost();
            }
        });
    }
}

} // namespace corvalo::testing
