#include "Intelligence/ModelServer.h"

#include "Intelligence/ServerSentEvents.h"
#include "UI/L10n.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <optional>

namespace corvalo {

namespace {

constexpr int probeTimeoutMs = 3000;
constexpr int defaultProbeIntervalMs = 30000;
constexpr int cancellationPollMs = 25;
constexpr qint64 readAheadBytes = 1024 * 1024;

QString unreadableAnswer() {
    return L10n::string(QStringLiteral("error.ai.unreadable_answer"),
                        QStringLiteral("The model server sent an answer Corvalo could not read."));
}

QString serverFailed(int status) {
    return L10n::string(QStringLiteral("error.ai.server_failed"),
                        QStringLiteral("The model server failed (%1)."))
        .arg(status);
}

QString unreachable() {
    return L10n::string(QStringLiteral("error.ai.server_unreachable"),
                        QStringLiteral("The model server could not be reached."));
}

QString stalled() {
    return L10n::string(QStringLiteral("error.ai.server_stalled"),
                        QStringLiteral("The model server stopped answering."));
}

QString tooLongMessage() {
    return L10n::string(QStringLiteral("error.ai.answer_too_long"),
                        QStringLiteral("The model server's answer was too long."));
}

// A request that stays on this computer: no proxy, no redirects followed.
QNetworkRequest localRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return request;
}

QJsonArray chatMessages(const ModelServer::ChatMessages& messages) {
    return QJsonArray{
        QJsonObject{{QStringLiteral("role"), QStringLiteral("system")},
                    {QStringLiteral("content"), messages.system}},
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                    {QStringLiteral("content"), messages.user}},
    };
}

// The text of one streamed chunk (or of a whole answer, for servers that send one).
std::optional<QString> chunkText(const QJsonObject& chunk) {
    const QJsonValue choices = chunk.value(QStringLiteral("choices"));
    if (!choices.isArray()) {
        return std::nullopt;
    }
    const QJsonArray list = choices.toArray();
    if (list.isEmpty()) {
        return QString();
    }
    const QJsonObject choice = list.first().toObject();
    for (const QString& key : {QStringLiteral("delta"), QStringLiteral("message")}) {
        const QJsonValue part = choice.value(key);
        if (part.isObject()) {
            const QJsonValue content = part.toObject().value(QStringLiteral("content"));
            if (content.isString()) {
                return content.toString();
            }
            if (content.isNull() || content.isUndefined()) {
                return QString();
            }
            return std::nullopt;
        }
    }
    return QString();
}

} // namespace

ModelServer::ModelServer(ModelServerConfiguration configuration, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)),
      m_availability(static_cast<int>(m_configuration.isUsable() ? FoundationModelAvailability::modelNotReady
                                                                 : m_configuration.addressAvailability())) {
    if (!m_configuration.isUsable()) {
        return;
    }
    m_probeManager = new QNetworkAccessManager(this);
    m_probeManager->setProxy(QNetworkProxy::NoProxy);
    m_probeTimer.setInterval(defaultProbeIntervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &ModelServer::refresh);
    m_probeTimer.start();
    QTimer::singleShot(0, this, &ModelServer::refresh);
}

ModelServer::~ModelServer() {
    if (m_probe) {
        m_probe->abort();
    }
}

ModelServer& ModelServer::shared() {
    static ModelServer* server = new ModelServer(ModelServerConfiguration::fromEnvironment());
    return *server;
}

FoundationModelAvailability ModelServer::availability() const {
    return static_cast<FoundationModelAvailability>(m_availability.load());
}

QString ModelServer::modelName() const {
    if (!m_configuration.model.isEmpty()) {
        return m_configuration.model;
    }
    QMutexLocker lock(&m_modelMutex);
    return m_listedModel;
}

bool ModelServer::supportsArabicNatively() const {
    return m_configuration.supportsLanguage(QStringLiteral("ar"));
}

void ModelServer::setProbeInterval(int milliseconds) {
    m_probeTimer.setInterval(milliseconds);
}

void ModelServer::refresh() {
    if (!m_configuration.isUsable() || m_probe) {
        return;
    }
    QNetworkRequest request = localRequest(m_configuration.endpoint(QStringLiteral("models")));
    request.setTransferTimeout(probeTimeoutMs);
    ++m_connectionsOpened;
    m_probe = m_probeManager->get(request);
    QNetworkReply* reply = m_probe;
    limitModelList(reply);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { probeFinished(reply); });
}

void ModelServer::probeFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (m_probe == reply) {
        m_probe = nullptr;
    }
    takeModelList(reply);
    ++m_probesAnswered;
}

FoundationModelAvailability ModelServer::probeNow() {
    if (!m_configuration.isUsable() || availability() == FoundationModelAvailability::available) {
        return availability();
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request = localRequest(m_configuration.endpoint(QStringLiteral("models")));
    // The request waiting on this answer gives up no later than its stall timeout.
    request.setTransferTimeout(std::min(probeTimeoutMs, m_stallTimeoutMs.load()));
    ++m_connectionsOpened;
    QNetworkReply* reply = manager.get(request);
    limitModelList(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) {
        loop.exec();
    }
    takeModelList(reply);
    delete reply;
    return availability();
}

void ModelServer::limitModelList(QNetworkReply* reply) {
    // The list is read whole when it has arrived; a longer one is cut off, and the
    // aborted reply counts as no answer.
    const qint64 limit = m_limits.modelListBytes;
    connect(reply, &QNetworkReply::readyRead, reply, [reply, limit] {
        if (reply->bytesAvailable() > limit) {
            reply->abort();
        }
    });
}

void ModelServer::takeModelList(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        setAvailability(FoundationModelAvailability::modelNotReady, {});
        return;
    }
    const QJsonArray models =
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toArray();
    QString first;
    for (const QJsonValue& model : models) {
        const QString id = model.toObject().value(QStringLiteral("id")).toString();
        if (id.isEmpty()) {
            continue;
        }
        if (first.isEmpty()) {
            first = id;
        }
        if (!m_configuration.model.isEmpty() && id == m_configuration.model) {
            setAvailability(FoundationModelAvailability::available, id);
            return;
        }
    }
    if (m_configuration.model.isEmpty() && !first.isEmpty()) {
        setAvailability(FoundationModelAvailability::available, first);
        return;
    }
    setAvailability(FoundationModelAvailability::modelNotReady, {});
}

void ModelServer::setAvailability(FoundationModelAvailability availability, const QString& listedModel) {
    {
        QMutexLocker lock(&m_modelMutex);
        m_listedModel = listedModel;
    }
    const int previous = m_availability.exchange(static_cast<int>(availability));
    if (previous != static_cast<int>(availability)) {
        Q_EMIT availabilityChanged(availability);
    }
}

Expected<void, IntelligenceError> ModelServer::checkUsable() {
    const FoundationModelAvailability current = probeNow();
    if (current != FoundationModelAvailability::available) {
        return IntelligenceError::unavailable(current);
    }
    return {};
}

Expected<QByteArray, IntelligenceError>
ModelServer::post(const QByteArray& body, bool streamed, qint64 maxBytes, const CancellationToken& token,
                  const std::function<bool(const QByteArray&)>& onBytes) {
    // Checked again here so that no connection ever goes to an address off this computer.
    if (!m_configuration.isUsable()) {
        return IntelligenceError::unavailable(m_configuration.addressAvailability());
    }
    if (token.isCancelled()) {
        return IntelligenceError::cancellation();
    }
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request = localRequest(m_configuration.endpoint(QStringLiteral("chat/completions")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", streamed ? "text/event-stream" : "application/json");
    ++m_connectionsOpened;
    QNetworkReply* reply = manager.post(request, body);
    // The network thread reads no further ahead than this while this thread is busy
    // with what came before: memory stays bounded whatever the server sends.
    reply->setReadBufferSize(readAheadBytes);

    QEventLoop loop;
    std::optional<IntelligenceError> failure;
    QByteArray whole;
    qint64 received = 0;
    QElapsedTimer quiet;
    quiet.start();
    const int stallTimeout = m_stallTimeoutMs.load();
    auto stop = [&](IntelligenceError error) {
        if (!failure) {
            failure = std::move(error);
        }
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        quiet.restart();
        if (failure) {
            return;
        }
        QByteArray bytes = reply->readAll();
        received += bytes.size();
        if (received > maxBytes) {
            // What came so far is dropped at once, not kept until the reply is gone.
            whole = QByteArray();
            stop(IntelligenceError::tooLong(tooLongMessage()));
            return;
        }
        if (onBytes) {
            if (!onBytes(bytes)) {
                stop(IntelligenceError::cancellation());
            }
        } else {
            whole += bytes;
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    watch.setInterval(cancellationPollMs);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (token.isCancelled()) {
            stop(IntelligenceError::cancellation());
        } else if (quiet.elapsed() > stallTimeout) {
            stop(IntelligenceError::modelServer(stalled()));
        }
    });
    watch.start();
    if (!reply->isFinished()) {
        loop.exec();
    }
    watch.stop();
    const QNetworkReply::NetworkError networkError = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    if (token.isCancelled()) {
        return IntelligenceError::cancellation();
    }
    if (failure) {
        return *failure;
    }
    if (status != 0 && (status < 200 || status >= 300)) {
        return IntelligenceError::modelServer(serverFailed(status));
    }
    if (networkError != QNetworkReply::NoError) {
        return IntelligenceError::modelServer(status == 0 ? unreachable() : unreadableAnswer());
    }
    return whole;
}

Expected<QString, IntelligenceError>
ModelServer::streamChat(const ChatMessages& messages, const CancellationToken& token,
                        const std::function<void(const QString&)>& onText) {
    if (auto usable = checkUsable(); !usable) {
        return usable.error();
    }
    const QJsonObject body{
        {QStringLiteral("model"), modelName()},
        {QStringLiteral("messages"), chatMessages(messages)},
        {QStringLiteral("stream"), true},
    };
    ServerSentEventParser parser(m_limits.eventBytes);
    QString answer;
    bool done = false;
    // A server that leaves out the end marker still says why its answer ended; a stream
    // cut off with neither is a server that went away in the middle of its answer.
    bool finished = false;
    std::optional<IntelligenceError> failure;
    auto takeEvents = [&](const QList<QByteArray>& events) {
        for (const QByteArray& data : events) {
            if (done || failure) {
                return;
            }
            if (data.trimmed() == "[DONE]") {
                done = true;
                return;
            }
            QJsonParseError parseError{};
            const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
            if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
                failure = IntelligenceError::modelServer(unreadableAnswer());
                return;
            }
            const QJsonObject chunk = document.object();
            const QJsonArray choices = chunk.value(QStringLiteral("choices")).toArray();
            if (!choices.isEmpty() &&
                !choices.first().toObject().value(QStringLiteral("finish_reason")).toString().isEmpty()) {
                finished = true;
            }
            if (chunk.contains(QStringLiteral("error"))) {
                failure = IntelligenceError::modelServer(L10n::string(
                    QStringLiteral("error.ai.server_error"),
                    QStringLiteral("The model server reported an error while it wrote the answer.")));
                return;
            }
            const std::optional<QString> text = chunkText(chunk);
            if (!text) {
                failure = IntelligenceError::modelServer(unreadableAnswer());
                return;
            }
            if (text->isEmpty()) {
                continue;
            }
            if (token.isCancelled()) {
                failure = IntelligenceError::cancellation();
                return;
            }
            if (answer.size() + text->size() > m_limits.streamedTextUnits) {
                failure = IntelligenceError::tooLong(tooLongMessage());
                return;
            }
            answer += *text;
            if (onText) {
                onText(answer);
            }
        }
    };
    const auto posted = post(QJsonDocument(body).toJson(QJsonDocument::Compact), true, m_limits.streamedBytes,
                             token, [&](const QByteArray& bytes) {
                                 takeEvents(parser.feed(bytes));
                                 if (parser.isTooLong() && !failure) {
                                     failure = IntelligenceError::tooLong(tooLongMessage());
                                 }
                                 return !failure && !done;
                             });
    if (failure) {
        // A cancellation while the failure was being noticed is still a cancellation.
        if (token.isCancelled()) {
            return IntelligenceError::cancellation();
        }
        return *failure;
    }
    if (!posted) {
        // The server closing the stream right after the end marker is no failure.
        if (!done || posted.error().kind != IntelligenceError::Kind::cancelled || token.isCancelled()) {
            return posted.error();
        }
    }
    if (!done) {
        takeEvents(parser.finish());
        if (failure) {
            return *failure;
        }
        if (!done && !finished) {
            return IntelligenceError::modelServer(stalled());
        }
    }
    return answer;
}

Expected<QJsonObject, IntelligenceError> ModelServer::guidedChat(const ChatMessages& messages,
                                                                 const QString& schemaName,
                                                                 const QJsonObject& schema, int maxTokens,
                                                                 const CancellationToken& token) {
    if (auto usable = checkUsable(); !usable) {
        return usable.error();
    }
    const QJsonObject body{
        {QStringLiteral("model"), modelName()},
        {QStringLiteral("messages"), chatMessages(messages)},
        {QStringLiteral("stream"), false},
        {QStringLiteral("max_tokens"), maxTokens},
        {QStringLiteral("response_format"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("json_schema")},
                     {QStringLiteral("json_schema"), QJsonObject{{QStringLiteral("name"), schemaName},
                                                                 {QStringLiteral("strict"), true},
                                                                 {QStringLiteral("schema"), schema}}}}},
    };
    const auto posted =
        post(QJsonDocument(body).toJson(QJsonDocument::Compact), false, m_limits.guidedBytes, token, {});
    if (!posted) {
        return posted.error();
    }
    const QJsonDocument answer = QJsonDocument::fromJson(*posted);
    const std::optional<QString> content = chunkText(answer.object());
    if (!answer.isObject() || !content) {
        return IntelligenceError::modelServer(unreadableAnswer());
    }
    QJsonParseError parseError{};
    const QJsonDocument guided = QJsonDocument::fromJson(content->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !guided.isObject()) {
        return IntelligenceError::modelServer(unreadableAnswer());
    }
    return guided.object();
}

QString jsonStringValue(const QString& text) {
    // A one-element array serialised compactly; its brackets stripped leave the string.
    QByteArray encoded = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    encoded = encoded.mid(1, encoded.size() - 2);
    if (encoded.isEmpty()) {
        encoded = "\"\"";
    }
    return QString::fromUtf8(encoded);
}

} // namespace corvalo
