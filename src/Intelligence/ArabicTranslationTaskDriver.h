#pragma once

#include "Intelligence/ArabicAIBridgePipeline.h"
#include "Intelligence/Cancellation.h"
#include "Intelligence/LocalTranslation.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

// Serves the translations the Arabic-English bridge asks for, one at a time: a request
// parks its caller, runs on the translation engine, and resumes the caller exactly once
// with the text, an error or a cancellation. A second request while one is pending is
// refused as busy. Generation numbers make a late answer of a finished request change
// nothing. Lives on the main thread, one per transform panel.
class ArabicTranslationTaskDriver : public QObject {
    Q_OBJECT

public:
    explicit ArabicTranslationTaskDriver(const LocalTranslation& engine, QObject* parent = nullptr);
    // A caller still parked is resumed with a cancellation, never left waiting.
    ~ArabicTranslationTaskDriver() override;

    using Resume = std::function<void(TranslationResult)>;

    // Main thread. resume runs once, on the main thread (at once when refused).
    void translate(const QString& text, const QString& source, const QString& target,
                   const CancellationToken& token, Resume resume);
    // Cancels the pending request, if any.
    void cancelAll();

    bool hasPendingRequest() const { return m_pending.has_value(); }
    quint64 nextGeneration() const { return m_nextGeneration; }

    // The bridge's translation client: status from the engine, translate through this
    // driver while it exists (a cancellation once it is gone). Its translate blocks the
    // calling work thread until the driver resumes it.
    ArabicAIBridgeTranslationClient client();

private:
    struct PendingRequest {
        QUuid id;
        quint64 generation = 0;
        Resume resume;
    };
    struct ActiveJob {
        quint64 generation = 0;
        std::function<void()> cancel;
    };

    void cancel(const QUuid& requestID);
    void finish(const QUuid& requestID, TranslationResult result);
    void startPending(const QString& text, const QString& source, const QString& target);

    const LocalTranslation& m_engine;
    std::optional<PendingRequest> m_pending;
    std::optional<ActiveJob> m_active;
    quint64 m_nextGeneration = 0;
    QUuid m_lastRequestID;
};

} // namespace corvalo
