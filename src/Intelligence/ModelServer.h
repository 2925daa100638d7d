#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/IntelligenceError.h"
#include "Intelligence/ModelServerConfiguration.h"
#include "Intelligence/ModelServerExchange.h"
#include "Models/Expected.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

// How much of the model server's answers is read at most, and for how long. Past a limit
// the request is dropped and fails as too long: a server that never stops sending must not
// fill the memory. Every byte read counts, header and event framing included. A streamed
// answer can rightly run to a few megabytes of text, sent as one small event per token (a
// hundred bytes of JSON or so each); guided answers and the model list are a few
// kilobytes. Each request also has a deadline for the whole of it, so that a server that
// sends one byte now and then never keeps it going.
struct ModelAnswerLimits {
    qsizetype streamedTextUnits = 4 * 1024 * 1024; // UTF-16 units of the streamed answer
    qint64 streamedBytes = 512LL * 1024 * 1024;    // all bytes of one stream
    qsizetype eventBytes = 16 * 1024 * 1024;       // one server-sent event, or one line of it
    qint64 guidedBytes = 1024 * 1024;              // a guided answer
    qint64 modelListBytes = 1024 * 1024;           // the model list
    // Long enough for a slow model on a processor to write a long answer.
    int streamedDeadlineMs = 20 * 60 * 1000;
    int guidedDeadlineMs = 10 * 60 * 1000;
    int modelListDeadlineMs = 5000;
};

// The local model server: an OpenAI-compatible chat API on this computer. It keeps a
// cached answer to whether the model can be used (refreshed in the background from
// GET {base}/models) and runs chat requests, streamed or with a JSON-schema guided
// answer. An address that is not on this computer is refused before any connection.
// Prompts, clipboard text and answers are never written to any log.
//
// The object lives on the main thread; availability() may be read from any thread, and
// the chat calls block the thread that makes them, so they run on work threads. Every
// request honours its cancellation and the program quitting within moments: once the
// application is about to quit, requests in flight end as cancelled and no new one starts.
class ModelServer : public QObject {
    Q_OBJECT

public:
    explicit ModelServer(ModelServerConfiguration configuration, QObject* parent = nullptr);
    ~ModelServer() override;

    // The server the program uses, configured from the environment; created on first use
    // (on the main thread).
    static ModelServer& shared();

    const ModelServerConfiguration& configuration() const { return m_configuration; }

    // The cached answer, at once. Before the first probe has answered, a configured
    // server counts as not ready.
    FoundationModelAvailability availability() const;
    // Asks the server again in the background; availabilityChanged follows a change.
    void refresh();
    // Asks the server now, blocking the calling work thread (at most a few seconds, less
    // when the token is cancelled), when the cached answer says not ready: a server started
    // after the program, or a request made before the first probe came back, is found at
    // once. Returns the new answer.
    FoundationModelAvailability probeNow(const CancellationToken& token = {});
    // Ends every request in flight as cancelled and starts no new one; called when the
    // application is about to quit.
    void shutDown();
    // The model the requests name: CORVALO_MODEL, or the first one the server listed.
    QString modelName() const;
    // Whether the model writes Arabic itself. Guardrail levels of other model runtimes
    // have no counterpart here: every request goes to the same model.
    bool supportsArabicNatively() const;

    // How long a request may go without receiving a byte before it fails.
    void setStallTimeout(int milliseconds) { m_stallTimeoutMs = milliseconds; }
    const ModelAnswerLimits& answerLimits() const { return m_limits; }
    // Before any request is made (tests make the limits small).
    void setAnswerLimits(const ModelAnswerLimits& limits) { m_limits = limits; }
    void setProbeInterval(int milliseconds);
    // Connections opened so far (probes and requests).
    int connectionsOpened() const { return m_connectionsOpened.load(); }
    // Probes that have come back (with an answer or without).
    int probesAnswered() const { return m_probesAnswered.load(); }

    struct ChatMessages {
        QString system;
        QString user;
    };

    // A streamed chat answer. onText receives the whole answer so far after each piece,
    // on the calling thread. Blocks until the stream ends, fails or is cancelled; onEnd
    // then receives the whole text received (that of the last onText, or none), before
    // streamChat returns, whatever the outcome: a caller that holds pieces back can show
    // them all, a failed stream included.
    Expected<QString, IntelligenceError> streamChat(const ChatMessages& messages,
                                                    const CancellationToken& token,
                                                    const std::function<void(const QString&)>& onText,
                                                    const std::function<void(const QString&)>& onEnd = {});
    // A guided answer: the model must answer with a JSON object of the schema.
    Expected<QJsonObject, IntelligenceError> guidedChat(const ChatMessages& messages,
                                                        const QString& schemaName, const QJsonObject& schema,
                                                        int maxTokens, const CancellationToken& token);

Q_SIGNALS:
    void availabilityChanged(corvalo::FoundationModelAvailability availability);

private:
    Expected<void, IntelligenceError> checkUsable(const CancellationToken& token);
    Expected<QString, IntelligenceError> readStream(const ChatMessages& messages,
                                                    const CancellationToken& token,
                                                    const std::function<void(const QString&)>& onText,
                                                    QString& answer);
    Expected<QByteArray, IntelligenceError> post(const QByteArray& body, bool streamed, qint64 maxBytes,
                                                 int deadlineMs, const CancellationToken& token,
                                                 const std::function<bool(const QByteArray&)>& onBytes);
    std::unique_ptr<ModelServerExchange> modelListExchange(QByteArray& list,
                                                           std::function<bool()> shouldStop) const;
    void setAvailability(FoundationModelAvailability availability, const QString& listedModel);
    void takeModelList(const std::optional<QByteArray>& list);

    ModelServerConfiguration m_configuration;
    ModelAnswerLimits m_limits;
    std::atomic<int> m_availability;
    std::atomic<int> m_connectionsOpened{0};
    std::atomic<int> m_probesAnswered{0};
    std::atomic<int> m_stallTimeoutMs{60000};
    std::atomic_bool m_shuttingDown{false};
    mutable QMutex m_modelMutex;
    QString m_listedModel;
    QPointer<ModelServerExchange> m_probe;
    QByteArray m_probeAnswer;
    QTimer m_probeTimer;
};

// The text as one JSON string value, quotation marks included, for a prompt that hands
// the model user data as a field rather than as instructions.
QString jsonStringValue(const QString& text);

} // namespace corvalo
