#include "Application/SelectionCopyPolling.h"

namespace corvalo {

SelectionCopyPollingAction SelectionCopyPollingState::action(const QUuid& id, bool historyPanelIsKey,
                                                             std::optional<qint32> frontmostProcessIdentifier,
                                                             bool selectionCopyIsExpired) {
    if (currentID != id) {
        return SelectionCopyPollingAction::stale;
    }
    if (historyPanelIsKey) {
        hasAcquiredKey = true;
        return SelectionCopyPollingAction::captureNow;
    }
    if (!hasAcquiredKey) {
        if (!selectionCopyIsExpired) {
            return SelectionCopyPollingAction::pollAgain;
        }
        if (sourceProcessIdentifier && frontmostProcessIdentifier &&
            *sourceProcessIdentifier == *frontmostProcessIdentifier) {
            reset();
            return SelectionCopyPollingAction::captureOrdinary;
        }
    }
    reset();
    return SelectionCopyPollingAction::giveUp;
}

bool SelectionCopyPollingState::finish(const QUuid& id) {
    if (currentID != id) {
        return false;
    }
    reset();
    return true;
}

} // namespace corvalo
