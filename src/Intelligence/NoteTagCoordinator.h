#pragma once

#include "Intelligence/Cancellation.h"
#include "Intelligence/NoteTagTarget.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo {

class ClipboardStore;
class NoteTagGenerating;
class ScreenshotStore;
class SnippetStore;

// An item's note state as read from its store when tags were asked for: the tags are
// written back only while the item still reads the same.
struct NoteTagSnapshot {
    std::optional<QString> note;
    QStringList tags;
    QDateTime revision; // creation time of an entry or screenshot, last update of a snippet

    friend bool operator==(const NoteTagSnapshot&, const NoteTagSnapshot&) = default;
};

// Adds suggested tags to library items after the user saved a note: one job at a time,
// at most eight waiting, one job per item. The suggestions are merged into the item's
// tags (existing spellings first) and written only when the item has not changed while
// the model worked. `latest` tells the views how the most recent event went, for which
// item. Main thread only; the generator runs on a work thread.
class NoteTagCoordinator : public QObject {
    Q_OBJECT

public:
    static constexpr int maximumPending = 8;

    using Read = std::function<std::optional<NoteTagSnapshot>(const NoteTagTarget&)>;
    using Write = std::function<bool(const NoteTagTarget&, const std::optional<QString>& note,
                                     const QStringList& tags)>;

    NoteTagCoordinator(std::shared_ptr<NoteTagGenerating> generator, Read read, Write write,
                       QObject* parent = nullptr);
    // Reads and writes through the three stores, which must outlive the coordinator.
    NoteTagCoordinator(ClipboardStore& clipboard, ScreenshotStore& screenshots, SnippetStore& snippets,
                       std::shared_ptr<NoteTagGenerating> generator, QObject* parent = nullptr);
    ~NoteTagCoordinator() override;

    const std::optional<NoteTagReport>& latest() const { return m_latest; }
    // Whether the model that draws tags from notes can run now.
    bool isAvailable() const;

    // Asks for suggested tags for the item, replacing any earlier request for it.
    void enqueue(const NoteTagTarget& target);
    // Forgets all work and the reported outcome for the item.
    void invalidate(const NoteTagTarget& target);
    // Drops all work; later requests run as before.
    void stop();

    bool isRunning() const { return m_active.has_value(); }
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

Q_SIGNALS:
    void latestChanged();
    // A job ended, whatever became of its result; for tests and diagnostics.
    void jobFinished(const corvalo::NoteTagTarget& target);

private:
    struct Job {
        QUuid id;
        NoteTagTarget target;
        NoteTagSnapshot snapshot;
    };
    struct Active {
        Job job;
        CancellationToken token;
    };

    void startNext();
    void finish(const Job& job, const CancellationToken& token, const std::optional<QStringList>& tags);
    void setLatest(const std::optional<NoteTagReport>& latest);

    std::shared_ptr<NoteTagGenerating> m_generator;
    Read m_read;
    Write m_write;
    std::optional<NoteTagReport> m_latest;
    QList<Job> m_pending;
    std::optional<Active> m_active;
    bool m_invalidated = false;
};

} // namespace corvalo
