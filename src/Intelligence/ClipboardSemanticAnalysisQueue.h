#pragma once

#include "Clipboard/ClipboardSemanticAnalysisToken.h"
#include "Intelligence/Cancellation.h"
#include "Models/ClipboardEntry.h"
#include "Models/ClipboardSemanticMetadata.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace corvalo {

class ClipboardStore;

// Tags newly recorded clipboard texts in the background, one at a time, with at most one
// (the newest) waiting; a newer text cancels the running analysis. A result is stored
// only while the store's token proves the entry and the history are as they were.
// Main thread only; the analysis itself runs on a work thread.
class ClipboardSemanticAnalysisQueue : public QObject {
    Q_OBJECT

public:
    using Analyze = std::function<std::optional<ClipboardSemanticMetadata>(
        const QString& text, const QDateTime& at, const CancellationToken& token)>;

    ClipboardSemanticAnalysisQueue(ClipboardStore& store, Analyze analyze, QObject* parent = nullptr);

    void enqueue(const ClipboardEntry& entry);
    void stop();
    // Lets work in again after a stop.
    void reopen() { m_isStopped = false; }

    bool isRunning() const { return m_active.has_value(); }
    bool hasPending() const { return m_pending.has_value(); }

Q_SIGNALS:
    // An analysis ended (stored or not); for tests and diagnostics.
    void analysisFinished(const QUuid& entryID, bool stored);

private:
    struct Work {
        ClipboardEntry entry;
        ClipboardSemanticAnalysisToken token;
    };
    void start(Work work);

    ClipboardStore& m_store;
    Analyze m_analyze;
    std::optional<CancellationToken> m_active;
    std::optional<Work> m_pending;
    bool m_isStopped = false;
};

} // namespace corvalo
