#pragma once

#include "Clipboard/ClipboardStore.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

// The copies the watcher saw, recorded in the order it saw them. A large text is hashed
// and measured on a worker thread (ClipboardStore::prepareText) while the main thread goes
// on; a copy seen after it waits its turn, so the history always ends with the latest
// copy. Recording runs on the main thread, from the event loop. Main thread only.
class ClipboardRecordingQueue final : public QObject {
    Q_OBJECT
public:
    // Records a text once it is prepared.
    using RecordPreparedText = std::function<void(ClipboardStore::PreparedText)>;

    explicit ClipboardRecordingQueue(QObject* parent = nullptr);
    ~ClipboardRecordingQueue() override;

    // Nothing waits: a copy seen now may be recorded at once.
    bool isEmpty() const { return m_steps.empty(); }
    // How many copies wait to be prepared or recorded.
    qsizetype size() const { return qsizetype(m_steps.size()); }

    // Prepares the text on a worker and then records it with `record`, after everything
    // queued before it. A text that could not be prepared is dropped.
    void enqueueText(QString text, std::optional<QMap<QString, QByteArray>> richTextRepresentations,
                     RecordPreparedText record);
    // Records with `record` after everything queued before it.
    void enqueue(std::function<void()> record);
    // Drops everything waiting; what is still being prepared is dropped when it is done.
    void clear();

private:
    struct Step {
        std::function<void()> record; // set once it is ready
        bool ready = false;
    };
    // Records the ready steps at the front, in order.
    void recordReady();

    std::deque<std::shared_ptr<Step>> m_steps;
    bool m_recording = false;
};

} // namespace corvalo
