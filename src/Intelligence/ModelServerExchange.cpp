#include "Intelligence/ModelServerExchange.h"

#include "Intelligence/HttpBodyDecoder.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

namespace corvalo {

namespace {

// The socket reads no further ahead than this while the answer's reader is busy with what
// came before; the rest waits in the server.
constexpr qint64 readAheadBytes = 64 * 1024;
constexpr int pollIntervalMs = 25;

bool isSecure(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

ModelServerExchange::ModelServerExchange(Request request, Limits limits, BodyReader bodyReader,
                                         StopCheck shouldStop, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_limits(limits), m_bodyReader(std::move(bodyReader)),
      m_shouldStop(std::move(shouldStop)) {
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &ModelServerExchange::poll);
}

ModelServerExchange::~ModelServerExchange() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QByteArray ModelServerExchange::requestBytes() const {
    const QUrl& url = m_request.url;
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    // "//host:port" without the user, the path and the rest; IPv6 hosts keep their brackets.
    const QByteArray host = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath |
                                          QUrl::RemoveQuery | QUrl::RemoveFragment)
                                .mid(2);
    QByteArray bytes = m_request.method + ' ' + target + " HTTP/1.1\r\nHost: " + host +
                       "\r\nAccept: " + m_request.accept + "\r\nConnection: close\r\n";
    if (!m_request.body.isEmpty() || m_request.method == "POST") {
        bytes +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(m_request.body.size()) +
            "\r\n";
    }
    bytes += "\r\n";
    bytes += m_request.body;
    return bytes;
}

void ModelServerExchange::start() {
    if (m_outcome != Outcome::running || m_socket) {
        return;
    }
    m_sinceStart.start();
    m_sinceByte.start();
    m_poll.start();
    if (m_shouldStop && m_shouldStop()) {
        finish(Outcome::stopped);
        return;
    }
    const bool secure = isSecure(m_request.url);
#if QT_CONFIG(ssl)
    if (secure) {
        m_socket = std::make_unique<QSslSocket>();
    }
#endif
    if (!m_socket) {
        if (secure) {
            finish(Outcome::unreachable);
            return;
        }
        m_socket = std::make_unique<QTcpSocket>();
    }
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(readAheadBytes);
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &ModelServerExchange::readAvailable);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &ModelServerExchange::connectionEnded);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError) {
            connectionEnded();
        } else {
            readAvailable();
            finish(m_reader.hasHeaders() ? Outcome::broken : Outcome::unreachable);
        }
    });
    const QString host = m_request.url.host();
    const quint16 port = static_cast<quint16>(m_request.url.port(secure ? 443 : 80));
#if QT_CONFIG(ssl)
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket.get())) {
        connect(tls, &QSslSocket::encrypted, this, [this] { m_socket->write(requestBytes()); });
        tls->connectToHostEncrypted(host, port);
        return;
    }
#endif
    connect(m_socket.get(), &QTcpSocket::connected, this, [this] { m_socket->write(requestBytes()); });
    m_socket->connectToHost(host, port);
}

ModelServerExchange::Outcome ModelServerExchange::run() {
    QEventLoop loop;
    connect(this, &ModelServerExchange::finished, &loop, &QEventLoop::quit);
    start();
    if (m_outcome == Outcome::running) {
        loop.exec();
    }
    return m_outcome;
}

void ModelServerExchange::stop() {
    finish(Outcome::stopped);
}

void ModelServerExchange::readAvailable() {
    while (m_outcome == Outcome::running && m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(readAheadBytes);
        if (bytes.isEmpty()) {
            return;
        }
        m_sinceByte.restart();
        m_bytesRead += bytes.size();
        const QByteArray body = m_reader.feed(bytes);
        if (m_reader.state() == HttpResponseReader::State::malformed) {
            finish(Outcome::broken);
            return;
        }
        // The status decides before the limit: a failing server says so, however much it
        // sends along.
        if (m_reader.hasHeaders() && (m_reader.status() < 200 || m_reader.status() >= 300)) {
            finish(Outcome::refusedStatus);
            return;
        }
        if (m_bytesRead > m_limits.maxBytes) {
            finish(Outcome::tooLong);
            return;
        }
        if (!takeBody(body)) {
            return;
        }
        if (m_reader.state() == HttpResponseReader::State::complete) {
            finishWholeAnswer();
            return;
        }
    }
}

bool ModelServerExchange::takeBody(const QByteArray& body) {
    if (!m_reader.hasHeaders()) {
        return true;
    }
    if (!m_decoder) {
        m_decoder = std::make_unique<HttpBodyDecoder>(m_reader.codings());
        if (!m_decoder->isSupported()) {
            finish(Outcome::broken);
            return false;
        }
    }
    if (body.isEmpty()) {
        return true;
    }
    if (!m_decoder->hasCodings()) {
        if (m_bodyReader && !m_bodyReader(body)) {
            finish(Outcome::stoppedByReader);
            return false;
        }
        return true;
    }
    const bool decoded = m_decoder->feed(body, [this](QByteArrayView piece) {
        // What a compressed body decodes to counts as well: a small one may decode to a
        // great deal.
        m_bodyBytesDecoded += piece.size();
        if (m_bodyBytesDecoded > m_limits.maxBytes) {
            finish(Outcome::tooLong);
            return false;
        }
        return !m_bodyReader || m_bodyReader(piece.toByteArray());
    });
    if (!decoded && m_outcome == Outcome::running) {
        finish(m_decoder->sinkStopped() ? Outcome::stoppedByReader : Outcome::broken);
    }
    return m_outcome == Outcome::running;
}

void ModelServerExchange::finishWholeAnswer() {
    // A body whose coding was cut off is cut off too, however it was framed.
    finish(!m_decoder || m_decoder->isComplete() ? Outcome::complete : Outcome::broken);
}

void ModelServerExchange::connectionEnded() {
    readAvailable();
    if (m_outcome != Outcome::running) {
        return;
    }
    const bool answered = m_reader.hasHeaders();
    m_reader.connectionClosed();
    if (m_reader.state() == HttpResponseReader::State::complete) {
        finishWholeAnswer();
    } else {
        finish(answered ? Outcome::broken : Outcome::unreachable);
    }
}

void ModelServerExchange::poll() {
    if (m_outcome != Outcome::running) {
        return;
    }
    if (m_shouldStop && m_shouldStop()) {
        finish(Outcome::stopped);
    } else if (m_sinceStart.elapsed() > m_limits.deadlineMs) {
        finish(Outcome::deadlinePassed);
    } else if (m_sinceByte.elapsed() > m_limits.stallTimeoutMs) {
        finish(Outcome::stalled);
    }
}

void ModelServerExchange::finish(Outcome outcome) {
    if (m_outcome != Outcome::running) {
        return;
    }
    m_outcome = outcome;
    m_poll.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        // Dropped at once: nothing more is read, whatever the server still sends.
        m_socket->abort();
    }
    Q_EMIT finished();
}

} // namespace corvalo
