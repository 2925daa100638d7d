// The clipboard history's limits: whether a record fits the storage budget, and the
// prune that applies the count, age and byte limits of the settings.
#include "Clipboard/ClipboardStore.h"

#include "Clipboard/HistoryPruner.h"
#include "Clipboard/StorageBudget.h"
#include "Models/ItemUserFields.h"
#include "Persistence/SettingsStore.h"
#include "Platform/FreedMemory.h"

namespace corvalo {

namespace {

constexpr qint64 maximumRetentionDays = 365;

} // namespace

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
    const ClipboardRecords& entries = m_list.records();

    // The pruner works on positions, with the sizes the list keeps for each record.
    const qsizetype count = entries.size();
    QList<qsizetype> sized;
    QList<qsizetype> unsized;
    sized.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        (m_list.total(index) ? sized : unsized).append(index);
    }
    const PruneResult<qsizetype> decision = HistoryPruner::retained(
        sized, now, settings.appliedClipboardLimit(),
        HistoryPruner::maximumAge(settings.appliedClipboardRetentionDays(), maximumRetentionDays),
        settings.appliedStorageBudgetBytes(), [&](qsizetype index) { return entries.at(index).createdAt; },
        [&](qsizetype index) { return *m_list.total(index); },
        [&](qsizetype index) { return ItemUserFields::marksItem(entries.at(index)); });

    bool changed = decision.kept.size() != sized.size();
    for (qsizetype position = 0; !changed && position < sized.size(); ++position) {
        const qsizetype keptIndex = decision.kept.at(position);
        const qsizetype handedIndex = sized.at(position);
        changed = keptIndex != handedIndex && !(entries.at(keptIndex) == entries.at(handedIndex));
    }

    bool listChanged = false;
    if (unsized.isEmpty() && decision.kept == sized) {
        publishEntries(); // nothing removed, nothing reordered
    } else {
        listChanged = true;
        QList<ClipboardEntry> dropped;
        for (const qsizetype index : unsized + decision.removed) {
            dropped.append(entries.at(index));
        }
        m_list.keep(decision.kept);
        publishEntries();
        // Only now: an image that a kept record also names must stay.
        for (const ClipboardEntry& entry : std::as_const(dropped)) {
            removeAsset(entry);
        }
        // A lowered limit may drop most of a long history at once.
        FreedMemory::giveBackSoon();
    }
    if (changed) {
        renewSemanticAnalysisGeneration();
    }
    return listChanged;
}

} // namespace corvalo
