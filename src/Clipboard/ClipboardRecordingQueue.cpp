#include "Clipboard/ClipboardRecordingQueue.h"

#include "Persistence/BackgroundWork.h"
#include "Platform/ClipboardLog.h"

namespace corvalo {

ClipboardRecordingQueue::ClipboardRecordingQueue(QObject* parent) : QObject(parent) {}

ClipboardRecordingQueue::~ClipboardRecordingQueue() = default;

void ClipboardRecordingQueue::enqueueText(QString text,
                                          std::optional<QMap<QString, QByteArray>> richTextRepresentations,
                                          RecordPreparedText record) {
    auto step = std::make_shared<Step>();
    m_steps.push_back(step);
    qCInfo(clipboardLog, "a copy of %lld UTF-16 units is being prepared (%lld waiting)", qint64(text.size()),
           qint64(m_steps.size()));
    const std::weak_ptr<Step> waiting = step;
    runInBackground(
        this,
        [text = std::move(text), representations = std::move(richTextRepresentations)]() mutable {
            return std::optional(ClipboardStore::prepareText(text, std::move(representations)));
        },
        [this, waiting, record = std::move(record)](std::optional<ClipboardStore::PreparedText> prepared) {
            const std::shared_ptr<Step> step = waiting.lock();
            if (!step) {
                return; // cleared meanwhile
            }
            if (prepared) {
                step->record = [record, prepared = std::move(*prepared)] { record(prepared); };
            }
            step->ready = true;
            recordReady();
        });
}

void ClipboardRecordingQueue::enqueue(std::function<void()> record) {
    auto step = std::make_shared<Step>();
    step->record = std::move(record);
    step->ready = true;
    m_steps.push_back(std::move(step));
    qCInfo(clipboardLog, "a copy waits for those seen before it (%lld waiting)", qint64(m_steps.size()));
    recordReady();
}

void ClipboardRecordingQueue::clear() {
    m_steps.clear();
}

void ClipboardRecordingQueue::recordReady() {
    // A recording that queues another copy (a callback that polls) lets this loop take it.
    if (m_recording) {
        return;
    }
    m_recording = true;
    while (!m_steps.empty() && m_steps.front()->ready) {
        const std::shared_ptr<Step> step = std::move(m_steps.front());
        m_steps.pop_front();
        if (step->record) {
            step->record();
        }
    }
    m_recording = false;
}

} // namespace corvalo
