#include "Intelligence/ClipboardSemanticAnalysisQueue.h"

#include "Clipboard/ClipboardStore.h"
#include "Intelligence/MainThread.h"

#include <QPointer>
#include <QThreadPool>

namespace corvalo {

ClipboardSemanticAnalysisQueue::ClipboardSemanticAnalysisQueue(ClipboardStore& store, Analyze analyze,
                                                               QObject* parent)
    : QObject(parent), m_store(store), m_analyze(std::move(analyze)) {}

void ClipboardSemanticAnalysisQueue::enqueue(const ClipboardEntry& entry) {
    if (m_isStopped) {
        return;
    }
    const std::optional<ClipboardSemanticAnalysisToken> token = m_store.semanticAnalysisToken(entry);
    if (!token) {
        return;
    }
    Work work{entry, *token};
    if (m_active) {
        m_pending = std::move(work);
        m_active->cancel();
        return;
    }
    start(std::move(work));
}

void ClipboardSemanticAnalysisQueue::stop() {
    m_isStopped = true;
    m_pending.reset();
    if (m_active) {
        m_active->cancel();
    }
}

void ClipboardSemanticAnalysisQueue::start(Work work) {
    CancellationToken token;
    m_active = token;
    QPointer<ClipboardSemanticAnalysisQueue> self(this);
    Analyze analyze = m_analyze;
    QThreadPool::globalInstance()->start([self, token, analyze, work = std::move(work)] {
        std::optional<ClipboardSemanticMetadata> metadata;
        // Made a QString here: a large copy kept in one byte per character is not widened
        // on the main thread.
        if (const std::optional<RecordText>& text = work.entry.text) {
            metadata = analyze(text->toString(), QDateTime::currentDateTimeUtc(), token);
        }
        runOnMainThread([self, token, metadata = std::move(metadata), work] {
            if (!self) {
                return;
            }
            bool stored = false;
            if (metadata && !token.isCancelled() && !self->m_isStopped) {
                stored = self->m_store.updateSemanticMetadata(work.token, *metadata);
            }
            self->m_active.reset();
            Q_EMIT self->analysisFinished(work.entry.id, stored);
            if (self->m_isStopped || !self->m_pending) {
                return;
            }
            Work next = std::move(*self->m_pending);
            self->m_pending.reset();
            self->start(std::move(next));
        });
    });
}

} // namespace corvalo
