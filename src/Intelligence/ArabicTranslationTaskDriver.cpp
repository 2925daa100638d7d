#include "Intelligence/ArabicTranslationTaskDriver.h"

#include "Intelligence/MainThread.h"

#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace corvalo {

namespace {

// Where a work thread waits for the main thread to resume its translation.
struct ParkedCaller {
    std::mutex mutex;
    std::condition_variable resumed;
    std::optional<TranslationResult> result;
    QUuid requestID;

    void resume(TranslationResult value) {
        {
            std::lock_guard lock(mutex);
            if (result) {
                return;
            }
            result = std::move(value);
        }
        resumed.notify_all();
    }
};

constexpr auto pollInterval = std::chrono::milliseconds(25);
// After asking for cancellation, how long a caller waits for the driver to confirm it
// (the main thread may be gone when the program quits).
constexpr auto cancellationGrace = std::chrono::seconds(2);

} // namespace

ArabicTranslationTaskDriver::ArabicTranslationTaskDriver(const LocalTranslation& engine, QObject* parent)
    : QObject(parent), m_engine(engine) {}

ArabicTranslationTaskDriver::~ArabicTranslationTaskDriver() {
    if (m_pending) {
        cancel(m_pending->id);
    }
}

void ArabicTranslationTaskDriver::translate(const QString& text, const QString& source, const QString& target,
                                            const CancellationToken& token, Resume resume) {
    if (token.isCancelled()) {
        resume(IntelligenceError::cancellation());
        return;
    }
    const QUuid id = QUuid::createUuid();
    const quint64 generation = ++m_nextGeneration;
    m_lastRequestID = id;
    if (m_pending) {
        resume(IntelligenceError::busy());
        return;
    }
    m_pending = PendingRequest{id, generation, std::move(resume)};
    startPending(text, source, target);
}

void ArabicTranslationTaskDriver::startPending(const QString& text, const QString& source,
                                               const QString& target) {
    const QUuid id = m_pending->id;
    const quint64 generation = m_pending->generation;
    QPointer<ArabicTranslationTaskDriver> self(this);
    m_active = ActiveJob{generation, {}};
    auto cancelJob = m_engine.start(text, source, target, [self, id, generation](TranslationResult result) {
        if (!self || !self->m_pending || self->m_pending->id != id || !self->m_active ||
            self->m_active->generation != generation) {
            return;
        }
        self->finish(id, std::move(result));
    });
    if (m_active && m_active->generation == generation) {
        m_active->cancel = std::move(cancelJob);
    }
}

void ArabicTranslationTaskDriver::cancel(const QUuid& requestID) {
    if (!m_pending || m_pending->id != requestID) {
        return;
    }
    if (m_active && m_active->generation == m_pending->generation && m_active->cancel) {
        m_active->cancel();
    }
    finish(requestID, IntelligenceError::cancellation());
}

void ArabicTranslationTaskDriver::finish(const QUuid& requestID, TranslationResult result) {
    if (!m_pending || m_pending->id != requestID) {
        return;
    }
    Resume resume = std::move(m_pending->resume);
    m_pending.reset();
    m_active.reset();
    if (resume) {
        resume(std::move(result));
    }
}

void ArabicTranslationTaskDriver::cancelAll() {
    if (m_pending) {
        cancel(m_pending->id);
    }
}

ArabicAIBridgeTranslationClient ArabicTranslationTaskDriver::client() {
    QPointer<ArabicTranslationTaskDriver> weak(this);
    const LocalTranslation* engine = &m_engine;
    ArabicAIBridgeTranslationClient client;
    client.status = [engine](const QString& source, const QString& target) {
        return engine->status(source, target);
    };
    client.translate = [weak](const QString& text, const QString& source, const QString& target,
                              const CancellationToken& token) -> TranslationResult {
        auto parked = std::make_shared<ParkedCaller>();
        runOnMainThread([weak, parked, text, source, target, token] {
            if (!weak) {
                parked->resume(IntelligenceError::cancellation());
                return;
            }
            weak->translate(text, source, target, token,
                            [parked](TranslationResult result) { parked->resume(std::move(result)); });
            if (!parked->result) {
                std::lock_guard lock(parked->mutex);
                parked->requestID = weak->m_lastRequestID;
            }
        });
        std::unique_lock lock(parked->mutex);
        bool cancelAsked = false;
        std::chrono::steady_clock::time_point cancelDeadline;
        while (!parked->result) {
            parked->resumed.wait_for(lock, pollInterval);
            if (parked->result) {
                break;
            }
            if (token.isCancelled() && !cancelAsked) {
                cancelAsked = true;
                cancelDeadline = std::chrono::steady_clock::now() + cancellationGrace;
                runOnMainThread([weak, parked] {
                    QUuid id;
                    {
                        std::lock_guard idLock(parked->mutex);
                        id = parked->requestID;
                    }
                    if (weak && !id.isNull()) {
                        weak->cancel(id);
                    }
                    parked->resume(IntelligenceError::cancellation());
                });
            } else if (cancelAsked && std::chrono::steady_clock::now() > cancelDeadline) {
                return IntelligenceError::cancellation();
            }
        }
        return *parked->result;
    };
    return client;
}

} // namespace corvalo
