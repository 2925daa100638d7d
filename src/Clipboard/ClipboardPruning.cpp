#include "Clipboard/ClipboardPruning.h"

#include "Models/ItemUserFields.h"

namespace corvalo {

namespace {

constexpr qint64 maximumRetentionDays = 365;

double maximumAge(const AppSettings& settings) {
    return HistoryPruner::maximumAge(settings.appliedClipboardRetentionDays(), maximumRetentionDays);
}

} // namespace

ClipboardPruning::Decision ClipboardPruning::decide(const List& list, const QDateTime& now,
                                                     const AppSettings& settings) {
    const List::Records& entries = list.records();
    Decision decision;
    // The pruner works on positions, with the sizes the list keeps for each record.
    decision.sized.reserve(entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        (list.total(index) ? decision.sized : decision.unsized).append(index);
    }
    decision.pass = HistoryPruner::retained(
        decision.sized, now, settings.appliedClipboardLimit(), maximumAge(settings),
        settings.appliedStorageBudgetBytes(), [&](qsizetype index) { return entries.at(index).createdAt; },
        [&](qsizetype index) { return *list.total(index); },
        [&](qsizetype index) { return ItemUserFields::marksItem(entries.at(index)); });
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
        history, now, settings.appliedClipboardLimit(), maximumAge(settings), settings.appliedStorageBudgetBytes(),
        [&](qsizetype index) { return ItemUserFields::marksItem(list.at(index)); },
        [&](qsizetype index) { return list.createdTime(index); });
}

} // namespace corvalo
