// The clipboard history's limits: whether a record fits the storage budget, and the
// prune that applies the count, age and byte limits of the settings.
#include "Clipboard/ClipboardStore.h"

#include "Clipboard/ClipboardPruning.h"
#include "Clipboard/StorageBudget.h"
#include "Persistence/SettingsStore.h"
#include "Platform/FreedMemory.h"

namespace corvalo {

bool ClipboardStore::shouldStore(qint64 byteCount) {
    const bool fits = byteCount <= storageBudget();
    setLastSkippedItemReason(fits ? std::nullopt : std::optional<QString>(overBudgetMessage));
    return fits;
}

qint64 ClipboardStore::storageBudget() const {
    return m_settingsStore.settings().appliedStorageBudgetBytes();
}

bool ClipboardStore::hasStorageCapacity(const ClipboardEntry& entry,
                                        const std::optional<ClipboardEntry>& replacing) const {
    return fitsBudget(entry, replacing ? std::optional<QUuid>(replacing->id) : std::nullopt);
}

// What fitsStorageBudget answers, from the sizes the list keeps: no record is measured again.
bool ClipboardStore::fitsBudget(const ClipboardEntry& candidate,
                                const std::optional<QUuid>& replacedID) const {
    const qint64 budget = storageBudget();
    const std::optional<qint64> candidateTotal = candidate.totalStorageBytes();
    if (!candidateTotal || *candidateTotal > budget) {
        return false;
    }
    const std::optional<qint64> others =
        replacedID ? m_list.totalsSumExcept(*replacedID) : m_list.totalsSum();
    qint64 sum = 0;
    return others && !__builtin_add_overflow(*candidateTotal, *others, &sum) && sum <= budget;
}

// The budget with the newest record (the one being merged) left out.
bool ClipboardStore::fitsBudgetReplacingNewest(const ClipboardEntry& candidate) const {
    const qint64 budget = storageBudget();
    const std::optional<qint64> candidateTotal = candidate.totalStorageBytes();
    const std::optional<qint64> all = m_list.totalsSum();
    const std::optional<qint64>& newest = m_list.total(0);
    if (!candidateTotal || *candidateTotal > budget || !all || !newest) {
        return false;
    }
    qint64 sum = 0;
    return !__builtin_add_overflow(*candidateTotal, *all - *newest, &sum) && sum <= budget;
}

// What allowsStorageChange answers, from the sizes the list keeps.
bool ClipboardStore::allowsChange(const ClipboardEntry& before, const ClipboardEntry& after) const {
    return allowsStorageGrowth(before, after, [&] {
        return fitsBudget(after, indexOf(before.id) >= 0 ? std::optional<QUuid>(before.id) : std::nullopt);
    });
}

void ClipboardStore::prune(const QDateTime& now) {
    if (m_opening) {
        return; // the history is pruned as soon as it is read
    }
    pruneList(now);
    persist();
}

bool ClipboardStore::pruneList(const QDateTime& now) {
    const AppSettings& settings = m_settingsStore.settings();

    // A copy into a history at its limit: the oldest plain record goes, found without a
    // pass over the list.
    if (const auto oldest = ClipboardPruning::droppedOldest(m_list, now, settings)) {
        if (oldest->isEmpty()) {
            publishEntries();
            return false;
        }
        QList<ClipboardEntry> dropped;
        for (const qsizetype index : *oldest) {
            dropped.append(m_list.at(index));
        }
        for (qsizetype position = oldest->size() - 1; position >= 0; --position) {
            m_list.removeAt(oldest->at(position));
        }
        finishDropping(dropped);
        renewSemanticAnalysisGeneration();
        return true;
    }

    const ClipboardRecords& entries = m_list.records();
    const ClipboardPruning::Decision decision = ClipboardPruning::decide(m_list, now, settings);
    const QList<qsizetype>& sized = decision.sized;
    const QList<qsizetype>& kept = decision.pass.kept;

    bool changed = kept.size() != sized.size();
    for (qsizetype position = 0; !changed && position < sized.size(); ++position) {
        const qsizetype keptIndex = kept.at(position);
        const qsizetype handedIndex = sized.at(position);
        changed = keptIndex != handedIndex && !(entries.at(keptIndex) == entries.at(handedIndex));
    }

    bool listChanged = false;
    if (decision.unsized.isEmpty() && kept == sized) {
        publishEntries(); // nothing removed, nothing reordered
    } else {
        listChanged = true;
        QList<ClipboardEntry> dropped;
        for (const qsizetype index : decision.unsized + decision.pass.removed) {
            dropped.append(entries.at(index));
        }
        m_list.keep(kept);
        finishDropping(dropped);
    }
    if (changed) {
        renewSemanticAnalysisGeneration();
    }
    return listChanged;
}

void ClipboardStore::finishDropping(const QList<ClipboardEntry>& dropped) {
    publishEntries();
    // Only now: an image that a kept record also names must stay.
    for (const ClipboardEntry& entry : dropped) {
        removeAsset(entry);
    }
    // A lowered limit may drop most of a long history at once.
    FreedMemory::giveBackSoon();
}

} // namespace corvalo
