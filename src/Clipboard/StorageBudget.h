#pragma once

#include <QList>
#include <QUuid>

#include <algorithm>
#include <optional>

namespace corvalo {

// Whether a history still fits the storage budget once `candidate` is in it: the candidate's
// total plus the totals of every stored record except those with `replacedID` (the stored
// version of the candidate, when there is one). A total that cannot be computed, or a sum
// that overflows, never fits. Works for any record with `id` and `totalStorageBytes()`.
template <typename Entry>
bool fitsStorageBudget(const Entry& candidate, const QList<Entry>& entries,
                       const std::optional<QUuid>& replacedID, qint64 budget) {
    const std::optional<qint64> candidateTotal = candidate.totalStorageBytes();
    if (!candidateTotal || *candidateTotal > budget) {
        return false;
    }
    qint64 sum = *candidateTotal;
    for (const Entry& entry : entries) {
        if (replacedID && entry.id == *replacedID) {
            continue;
        }
        const std::optional<qint64> total = entry.totalStorageBytes();
        if (!total || __builtin_add_overflow(sum, *total, &sum)) {
            return false;
        }
    }
    return sum <= budget;
}

// The growth rule: a change of a stored record is allowed when both totals can be
// computed and it does not make the record larger, or `grownRecordFits()` says the grown
// record still fits.
template <typename Entry, typename GrownRecordFits>
bool allowsStorageGrowth(const Entry& before, const Entry& after, const GrownRecordFits& grownRecordFits) {
    const std::optional<qint64> beforeTotal = before.totalStorageBytes();
    const std::optional<qint64> afterTotal = after.totalStorageBytes();
    if (!beforeTotal || !afterTotal) {
        return false;
    }
    return *afterTotal <= *beforeTotal || grownRecordFits();
}

// The growth rule over a whole list of records.
template <typename Entry>
bool allowsStorageChange(const Entry& before, const Entry& after, const QList<Entry>& entries,
                         qint64 budget) {
    return allowsStorageGrowth(before, after, [&] {
        const bool stored = std::any_of(entries.begin(), entries.end(),
                                        [&](const Entry& entry) { return entry.id == before.id; });
        return fitsStorageBudget(after, entries, stored ? std::optional<QUuid>(before.id) : std::nullopt,
                                 budget);
    });
}

} // namespace corvalo
