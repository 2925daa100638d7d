#include "UI/Library/LibraryPartsResolver.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace corvalo {

LibraryPartsResolver::LibraryPartsResolver(QObject* parent) : QObject(parent) {}

void LibraryPartsResolver::resolve(const std::optional<LibraryItem>& item) {
    if (!item || item->kind() == LibraryItemKind::snippet) {
        ++m_run;
        m_pending.reset();
        m_resolved.reset();
        return;
    }
    if ((m_resolved && m_resolved->item == *item) || (m_pending && *m_pending == *item)) {
        return;
    }
    const quint64 run = ++m_run;
    m_pending = *item;
    auto* watcher = new QFutureWatcher<QList<ClipboardEntryPart>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, run, derivedFrom = *item] {
        watcher->deleteLater();
        if (run != m_run) {
            return;
        }
        m_pending.reset();
        m_resolved = Resolved{derivedFrom, watcher->result()};
        Q_EMIT resolved();
    });
    watcher->setFuture(QtConcurrent::run([copy = *item] { return copy.parts(); }));
}

std::optional<QList<ClipboardEntryPart>> LibraryPartsResolver::knownParts(const LibraryItem& item) const {
    if (m_resolved && m_resolved->item == item) {
        return m_resolved->parts;
    }
    return std::nullopt;
}

void LibraryPartsResolver::remember(const LibraryItem& item, QList<ClipboardEntryPart> parts) {
    if (item.kind() == LibraryItemKind::snippet) {
        return;
    }
    ++m_run;
    m_pending.reset();
    m_resolved = Resolved{item, std::move(parts)};
    Q_EMIT resolved();
}

QList<ClipboardEntryPart> LibraryPartsResolver::displayedParts(const LibraryItem& item) const {
    if (m_resolved && m_resolved->item == item) {
        return m_resolved->parts;
    }
    return {};
}

} // namespace corvalo
