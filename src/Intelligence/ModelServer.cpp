#include "Intelligence/ModelServer.h"

#include "Intelligence/ServerSentEvents.h"
#include "UI/L10n.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <optional>

namespace corvalo {

namespace {

constexpr int probeStallTimeoutMs = 3000;
constexpr int defaultProbeIntervalMs = 30000;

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

QString tooSlow() {
    return L10n::string(QStringLiteral("error.ai.server_too_slow"),
                        QStringLiteral("The model server took too long to answer."));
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
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // Quitting never waits on the model server: what is in flight ends at once.
        connect(application, &QCoreApplication::aboutToQuit, this, &ModelServer::shutDown);
    }
    if (!m_configuration.isUsable()) {
        return;
    }
    m_probeTimer.setInterval(defaultProbeIntervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &ModelServer::refresh);
    m_probeTimer.start();
    QTimer::singleShot(0, this, &ModelServer::refresh);
}

ModelServer::~ModelServer() {
    delete m_probe.data();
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

void ModelServer::shutDown() {
    m_shuttingDown = true;
    m_probeTimer.stop();
    if (m_probe) {
        m_probe->stop();
    }
}

std::unique_ptr<ModelServerExchange> ModelServer::modelListExchange(QByteArray& list,
                                                                    std::function<bool()> shouldStop) const {
    // A request waiting on this answer gives up no later than its own stall timeout.
    const ModelServerExchange::Limits limits{m_limits.modelListBytes, m_limits.modelListDeadlineMs,
                                             std::min(probeStallTimeoutMs, m_stallTimeoutMs.load())};
    list.clear();
    return std::make_unique<ModelServerExchange>(
        ModelServerExchange::Request{m_configuration.endpoint(QStringLiteral("models"))}, limits,
        [&list](const QByteArray& bytes) {
            list += bytes;
            return true;
        },
        std::move(shouldStop));
}

void ModelServer::refresh() {
    if (!m_configuration.isUsable() || m_probe || m_shuttingDown) {
        return;
    }
    ++m_connectionsOpened;
    ModelServerExchange* probe = modelListExchange(m_probeAnswer, {}).release();
    probe->setParent(this);
    m_probe = probe;
    connect(probe, &ModelServerExchange::finished, this, [this, probe] {
        probe->deleteLater();
        if (m_probe == probe) {
            m_probe = nullptr;
        }
        if (probe->outcome() != ModelServerExchange::Outcome::stopped) {
            takeModelList(probe->outcome() == ModelServerExchange::Outcome::complete
                              ? std::optional<QByteArray>(m_probeAnswer)
                              : std::nullopt);
        }
        m_probeAnswer = QByteArray();
        ++m_probesAnswered;
    });
    probe->start();
}

FoundationModelAvailability ModelServer::probeNow(const CancellationToken& token) {
    if (!m_configuration.isUsable() || availability() == FoundationModelAvailability::available ||
        m_shuttingDown || token.isCancelled()) {
        return availability();
    }
    ++m_connectionsOpened;
    QByteArray list;
    const auto exchange =
        modelListExchange(list, [this, token] { return m_shuttingDown || token.isCancelled(); });
    const ModelServerExchange::Outcome outcome = exchange->run();
    // A probe given up on says nothing about the server.
    if (outcome != ModelServerExchange::Outcome::stopped) {
        takeModelList(outcome == ModelServerExchange::Outcome::complete ? std::optional<QByteArray>(list)
                                                                        : std::nullopt);
    }
    return availability();
}

void ModelServer::takeModelList(const std::optional<QByteArray>& list) {
    if (!list) {
        setAvailability(FoundationModelAvailability::modelNotReady, {});
        return;
    }
    const QJsonArray models = QJsonDocument::fromJson(*list).object().value(QStringLiteral("data")).toArray();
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

Expected<void, IntelligenceError> ModelServer::checkUsable(const CancellationToken& token) {
    const FoundationModelAvailability current = probeNow(token);
    if (token.isCancelled() || m_shuttingDown) {
        return IntelligenceError::cancellation();
    }
    if (current != FoundationModelAvailability::available) {
        return IntelligenceError::unavailable(current);
    }
    return {};
}

Expected<QByteArray, IntelligenceError>
ModelServer::post(const QByteArray& body, bool streamed, qint64 maxBytes, int deadlineMs,
                  const CancellationToken& token, const std::function<bool(const QByteArray&)>& onBytes) {
    // Checked again here so that no connection ever goes to an address off this computer.
    if (!m_configuration.isUsable()) {
        return IntelligenceError::unavailable(m_configuration.addressAvailability());
    }
    if (token.isCancelled() || m_shuttingDown) {
        return IntelligenceError::cancellation();
    }
    ++m_connectionsOpened;
    QByteArray whole;
    ModelServerExchange exchange(
        {m_configuration.endpoint(QStringLiteral("chat/completions")), "POST", body,
         streamed ? "text/event-stream" : "application/json"},
        {maxBytes, deadlineMs, m_stallTimeoutMs.load()},
        [&](const QByteArray& bytes) {
            if (onBytes) {
                return onBytes(bytes);
            }
            whole += bytes;
            return true;
        },
        [&] { return token.isCancelled() || m_shuttingDown; });
    using Outcome = ModelServerExchange::Outcome;
    const Outcome outcome = exchange.run();
    if (token.isCancelled() || m_shuttingDown) {
        return IntelligenceError::cancellation();
    }
    switch (outcome) {
    case Outcome::complete:
        return whole;
    case Outcome::stoppedByReader:
    case Outcome::stopped:
    case Outcome::running:
        return IntelligenceError::cancellation();
    case Outcome::refusedStatus:
        return IntelligenceError::modelServer(serverFailed(exchange.status()));
    case Outcome::tooLong:
        return IntelligenceError::tooLong(tooLongMessage());
    case Outcome::stalled:
        return IntelligenceError::modelServer(stalled());
    case Outcome::deadlinePassed:
        return IntelligenceError::modelServer(tooSlow());
    case Outcome::unreachable:
        return IntelligenceError::modelServer(unreachable());
    case Outcome::broken:
        return IntelligenceError::modelServer(unreadableAnswer());
    }
    return IntelligenceError::modelServer(unreadableAnswer());
}

Expected<QString, IntelligenceError>
ModelServer::streamChat(const ChatMessages& messages, const CancellationToken& token,
                        const std::function<void(const QString&)>& onText,
                        const std::function<void(const QString&)>& onEnd) {
    QString answer;
    auto result = readStream(messages, token, onText, answer);
    if (onEnd) {
        onEnd(answer);
    }
    return result;
}

Expected<QString, IntelligenceError>
ModelServer::readStream(const ChatMessages& messages, const CancellationToken& token,
                        const std::function<void(const QString&)>& onText, QString& answer) {
    if (auto usable = checkUsable(token); !usable) {
        return usable.error();
    }
    const QJsonObject body{
        {QStringLiteral("model"), modelName()},
        {QStringLiteral("messages"), chatMessages(messages)},
        {QStringLiteral("stream"), true},
    };
    ServerSentEventParser parser(m_limits.eventBytes);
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
                             m_limits.streamedDeadlineMs, token, [&](const QByteArray& bytes) {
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
    if (auto usable = checkUsable(token); !usable) {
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
    const auto posted = post(QJsonDocument(body).toJson(QJsonDocument::Compact), false, m_limits.guidedBytes,
                             m_limits.guidedDeadlineMs, token, {});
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
