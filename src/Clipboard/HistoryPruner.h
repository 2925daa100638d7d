#pragma once

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace corvalo {

// The items of a history that stay and those that go.
template <typename Item> struct PruneResult {
    QList<Item> kept;    // newest first
    QList<Item> removed; // the expired ones in input order, then the others newest first
};

// Decides which items of a history stay, by count, age and byte budget at once. Items the
// user named, tagged or noted ("exempt") escape the count and the age, never the budget.
// Shared by the clipboard and the screenshot history; each spends the whole budget.
class HistoryPruner {
public:
    HistoryPruner() = delete;

    // Pure: it only calls the three accessors; `timeOf` gives the creation time in ms since
    // the epoch. The newest candidate is kept whatever its size (unless it is plain and
    // maxCount is 0 or less); the budget goes to exempt items first, then to plain ones,
    // and once one item does not fit no older item is kept.
    template <typename Item, typename TimeOf, typename BytesOf, typename IsExempt>
    static PruneResult<Item> retained(const QList<Item>& items, const QDateTime& now, qint64 maxCount,
                                      double maxAgeSeconds, qint64 byteBudget, TimeOf timeOf, BytesOf bytes,
                                      IsExempt isExempt);

    // What `retained` decides, told from a summary of the history when it can be: the
    // positions of the items that go (ascending), the others staying in order. Holds when
    // the items are newest first, the sizes add up to no more than the budget, the count
    // is positive and the oldest plain item is inside the age: then only the count drops
    // anything, the oldest plain items. Walks from the oldest item over the exempt ones
    // until it has found those, asking `isExemptAt(index)`, which must mark exactly
    // `exemptCount` items, and `timeAt(index)` (ms since the epoch). Absent when only the
    // full pass can tell.
    struct Summary {
        qsizetype count = 0;
        qsizetype exemptCount = 0;
        bool newestFirst = false;
        std::optional<qint64> totalBytes; // absent when a size is not known or below zero
    };
    template <typename IsExemptAt, typename TimeAt>
    static std::optional<QList<qsizetype>>
    droppedOldest(const Summary& history, const QDateTime& now, qint64 maxCount, double maxAgeSeconds,
                  qint64 byteBudget, IsExemptAt isExemptAt, TimeAt timeAt) {
        if (history.count == 0) {
            return QList<qsizetype>();
        }
        if (!history.newestFirst || maxCount <= 0 || !history.totalBytes ||
            *history.totalBytes > byteBudget) {
            return std::nullopt;
        }
        const qsizetype plain = history.count - history.exemptCount;
        const qsizetype goes = plain > maxCount ? qsizetype(plain - maxCount) : 0;
        const qint64 oldest = cutoff(now, maxAgeSeconds);
        QList<qsizetype> dropped(goes);
        qsizetype found = 0;
        for (qsizetype index = history.count - 1; index >= 0; --index) {
            if (isExemptAt(index)) {
                continue;
            }
            if (found == 0 && timeAt(index) < oldest) {
                return std::nullopt; // the oldest plain item has expired
            }
            if (found == goes) {
                break;
            }
            dropped[goes - 1 - found++] = index;
        }
        return dropped;
    }

    // The creation time (ms since the epoch) before which a plain item has expired.
    static qint64 cutoff(const QDateTime& now, double maxAgeSeconds) {
        return std::isfinite(maxAgeSeconds) ? now.toMSecsSinceEpoch() - std::llround(maxAgeSeconds * 1000.0)
                                            : std::numeric_limits<qint64>::min();
    }

    // A retention in seconds: the stored days clamped to 1...maximumDays; without days
    // (a retention that could not be read), no age removes anything.
    static double maximumAge(std::optional<qint64> retentionDays, qint64 maximumDays) {
        if (!retentionDays) {
            return std::numeric_limits<double>::infinity();
        }
        return double(std::clamp<qint64>(*retentionDays, 1, std::max<qint64>(1, maximumDays))) * 86400.0;
    }
};

template <typename Item, typename TimeOf, typename BytesOf, typename IsExempt>
PruneResult<Item> HistoryPruner::retained(const QList<Item>& items, const QDateTime& now, qint64 maxCount,
                                          double maxAgeSeconds, qint64 byteBudget, TimeOf timeOf,
                                          BytesOf bytes, IsExempt isExempt) {
    struct Candidate {
        qsizetype index;
        qint64 time;
        bool exempt;
        bool keep = false;
    };
    const qint64 cutoff = HistoryPruner::cutoff(now, maxAgeSeconds);

    std::vector<Candidate> candidates;
    candidates.reserve(size_t(items.size()));
    PruneResult<Item> result;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const Item& item = items.at(index);
        const bool exempt = isExempt(item);
        const qint64 time = timeOf(item);
        if (exempt || time >= cutoff) {
            candidates.push_back(Candidate{index, time, exempt});
        } else {
            result.removed.append(item); // expired: never weighed against the budget
        }
    }
    // A history is normally newest first already: then sorting would change nothing.
    const auto newerFirst = [](const Candidate& lhs, const Candidate& rhs) { return lhs.time > rhs.time; };
    if (!std::is_sorted(candidates.begin(), candidates.end(), newerFirst)) {
        std::stable_sort(candidates.begin(), candidates.end(), newerFirst);
    }
    if (candidates.empty()) {
        return result;
    }

    qint64 total = 0;
    qint64 plainCount = 0;
    bool anythingKept = false;
    Candidate& newest = candidates.front();
    if (newest.exempt || maxCount > 0) {
        newest.keep = true;
        total = std::max<qint64>(0, bytes(items.at(newest.index)));
        plainCount = newest.exempt ? 0 : 1;
        anythingKept = true;
    }

    // Exhaustion is sticky: after the first item that does not fit nothing older is kept.
    bool exhausted = false;
    const auto takeIfFits = [&](Candidate& candidate) {
        qint64 sum = 0;
        const qint64 size = std::max<qint64>(0, bytes(items.at(candidate.index)));
        const bool overflow = __builtin_add_overflow(total, size, &sum);
        if ((!overflow && sum <= byteBudget) || !anythingKept) {
            candidate.keep = true;
            total = sum;
            anythingKept = true;
            return true;
        }
        exhausted = true;
        return false;
    };
    for (auto it = candidates.begin() + 1; it != candidates.end() && !exhausted; ++it) {
        if (it->exempt) {
            takeIfFits(*it);
        }
    }
    for (auto it = candidates.begin() + 1; it != candidates.end() && !exhausted; ++it) {
        if (!it->exempt && plainCount < maxCount && takeIfFits(*it)) {
            ++plainCount;
        }
    }

    result.kept.reserve(qsizetype(candidates.size()));
    for (const Candidate& candidate : candidates) {
        (candidate.keep ? result.kept : result.removed).append(items.at(candidate.index));
    }
    return result;
}

} // namespace corvalo
