#include "Clipboard/ClipboardPruning.h"

namespace corvalo {

namespace {

constexpr qint64 maximumRetentionDays = 365;

double maximumAge(const AppSettings& settings) {
    return HistoryPruner::maximumAge(settings.appliedClipboardRetentionDays(), maximumRetentionDays);
}

} // namespace

ClipboardPruning::Decision ClipboardPruning::decide(const List& list, const QDateTime& now,
                                                    const AppSettings& settings) {
    Decision decision;
    // The pruner works on positions, with the times, sizes and marks the list keeps side
    // by side: a pass over a long history reads no record.
    decision.sized.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index) {
        (list.total(index) ? decision.sized : decision.unsized).append(index);
    }
    decision.pass = HistoryPruner::retained(
        decision.sized, now, settings.appliedClipboardLimit(), maximumAge(settings),
        settings.appliedStorageBudgetBytes(), [&](qsizetype index) { return list.createdTime(index); },
        [&](qsizetype index) { return *list.total(index); },
        [&](qsizetype index) { return list.isMarked(index); });
    return decision;
}

std::optional<QList<qsizetype>> ClipboardPruning::droppedOldest(const List& list, const QDateTime& now,
                                                                const AppSettings& settings) {
    HistoryPruner::Summary history;
    history.count = list.size();
    history.exemptCount = list.markedCount();
    history.newestFirst = list.isNewestFirst();
    if (!list.anyNegativeTotal()) {
        history.totalBytes = list.totalsSum();
    }
    return HistoryPruner::droppedOldest(
        history, now, settings.appliedClipboardLimit(), maximumAge(settings),
        settings.appliedStorageBudgetBytes(), [&](qsizetype index) { return list.isMarked(index); },
        [&](qsizetype index) { return list.createdTime(index); });
}

} // namespace corvalo
