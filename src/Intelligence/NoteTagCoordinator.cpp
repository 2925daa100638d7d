#include "Intelligence/NoteTagCoordinator.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "Intelligence/MainThread.h"
#include "Intelligence/NoteTagGenerator.h"
#include "Models/ItemRules.h"
#include "Persistence/SnippetStore.h"

#include <QPointer>
#include <QThreadPool>

namespace corvalo {

namespace {

template <typename Entries, typename Entry>
std::optional<NoteTagSnapshot> snapshotOf(const Entries& entries, const QUuid& id,
                                          QDateTime Entry::*revision) {
    for (const Entry& entry : entries) {
        if (entry.id == id) {
            return NoteTagSnapshot{entry.note, entry.tags.value_or(QStringList()), entry.*revision};
        }
    }
    return std::nullopt;
}

} // namespace

NoteTagCoordinator::NoteTagCoordinator(std::shared_ptr<NoteTagGenerating> generator, Read read, Write write,
                                       QObject* parent)
    : QObject(parent), m_generator(std::move(generator)), m_read(std::move(read)), m_write(std::move(write)) {
}

NoteTagCoordinator::NoteTagCoordinator(ClipboardStore& clipboard, ScreenshotStore& screenshots,
                                       SnippetStore& snippets, std::shared_ptr<NoteTagGenerating> generator,
                                       QObject* parent)
    : NoteTagCoordinator(
          std::move(generator),
          [&clipboard, &screenshots,
           &snippets](const NoteTagTarget& target) -> std::optional<NoteTagSnapshot> {
              switch (target.kind) {
              case NoteTagTarget::Kind::clipboard:
                  return snapshotOf(clipboard.entries(), target.id, &ClipboardEntry::createdAt);
              case NoteTagTarget::Kind::screenshot:
                  return snapshotOf(screenshots.entries(), target.id, &ScreenshotEntry::createdAt);
              case NoteTagTarget::Kind::snippet:
                  return snapshotOf(snippets.entries(), target.id, &SnippetEntry::updatedAt);
              }
              return std::nullopt;
          },
          [&clipboard, &screenshots, &snippets](const NoteTagTarget& target,
                                                const std::optional<QString>& note, const QStringList& tags) {
              switch (target.kind) {
              case NoteTagTarget::Kind::clipboard:
                  return clipboard.setNote(note, tags, target.id);
              case NoteTagTarget::Kind::screenshot:
                  return screenshots.setNote(note, tags, target.id);
              case NoteTagTarget::Kind::snippet:
                  return snippets.setNote(note, tags, target.id);
              }
              return false;
          },
          parent) {}

NoteTagCoordinator::~NoteTagCoordinator() {
    if (m_active) {
        m_active->token.cancel();
    }
}

bool NoteTagCoordinator::isAvailable() const {
    return m_generator->isAvailable();
}

void NoteTagCoordinator::setLatest(const std::optional<NoteTagReport>& latest) {
    if (m_latest == latest) {
        return;
    }
    m_latest = latest;
    Q_EMIT latestChanged();
}

void NoteTagCoordinator::invalidate(const NoteTagTarget& target) {
    m_pending.removeIf([&](const Job& job) { return job.target == target; });
    if (m_active && m_active->job.target == target) {
        m_invalidated = true;
        m_active->token.cancel();
    }
    if (m_latest && m_latest->target == target) {
        setLatest(std::nullopt);
    }
}

void NoteTagCoordinator::enqueue(const NoteTagTarget& target) {
    invalidate(target);
    const std::optional<NoteTagSnapshot> snapshot = m_read(target);
    if (!snapshot || !snapshot->note || snapshot->note->isEmpty()) {
        return;
    }
    if (!m_generator->isAvailable()) {
        setLatest(NoteTagReport{target, NoteTagOutcome::unavailable});
        return;
    }
    if (snapshot->tags.size() >= ItemTags::maximumCount) {
        setLatest(NoteTagReport{target, NoteTagOutcome::full});
        return;
    }
    if (m_pending.size() >= maximumPending) {
        setLatest(NoteTagReport{target, NoteTagOutcome::failed});
        return;
    }
    m_pending.append(Job{QUuid::createUuid(), target, *snapshot});
    startNext();
}

void NoteTagCoordinator::stop() {
    m_pending.clear();
    m_invalidated = true;
    if (m_active) {
        m_active->token.cancel();
    }
    setLatest(std::nullopt);
}

void NoteTagCoordinator::startNext() {
    if (m_active || m_pending.isEmpty()) {
        return;
    }
    Job job = m_pending.takeFirst();
    CancellationToken token;
    m_active = Active{job, token};
    m_invalidated = false;
    setLatest(NoteTagReport{job.target, NoteTagOutcome::generating});

    QPointer<NoteTagCoordinator> self(this);
    QThreadPool::globalInstance()->start([self, generator = m_generator, job, token] {
        const auto answer = generator->tags(job.snapshot.note.value_or(QString()), token);
        std::optional<QStringList> tags;
        if (answer) {
            tags = *answer;
        }
        runOnMainThread([self, job, token, tags] {
            if (self) {
                self->finish(job, token, tags);
            }
        });
    });
}

void NoteTagCoordinator::finish(const Job& job, const CancellationToken& token,
                                const std::optional<QStringList>& tags) {
    if (!token.isCancelled() && !m_invalidated) {
        if (m_read(job.target) != job.snapshot) {
            // The item was edited or removed while the model worked: nothing is written,
            // and the line that said tags were being made for it goes away.
            if (m_latest == NoteTagReport{job.target, NoteTagOutcome::generating}) {
                setLatest(std::nullopt);
            }
        } else if (tags && !tags->isEmpty()) {
            const std::optional<QStringList> merged = ItemTags::normalized(job.snapshot.tags + *tags);
            const bool saved = m_write(job.target, job.snapshot.note, merged.value_or(job.snapshot.tags));
            setLatest(NoteTagReport{job.target, saved ? NoteTagOutcome::complete : NoteTagOutcome::failed});
        } else {
            setLatest(NoteTagReport{job.target, NoteTagOutcome::failed});
        }
    }
    m_active.reset();
    Q_EMIT jobFinished(job.target);
    startNext();
}

} // namespace corvalo
