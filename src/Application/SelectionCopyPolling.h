#pragma once

#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace corvalo {

// What one poll of the copy-the-selection request decides.
enum class SelectionCopyPollingAction {
    stale,           // the poll belongs to an earlier run: nothing to do
    pollAgain,       // the library panel has not become key yet and time is left
    captureNow,      // the library panel is key: let the watcher look for the copy
    captureOrdinary, // expired before the panel was ever key, the source still in front:
                     // give the request up and treat the clipboard as an ordinary copy
    giveUp,          // anything else
};

// One run of the show-clipboard hot key's polling: the library panel opens while the
// source application copies its selection, and the copy is looked for every 10 ms until
// it is recorded or the request ends. Once the panel has been key, polling goes on only
// while it stays key; a panel that never became key is waited for until the request's
// deadline.
struct SelectionCopyPollingState {
    // The run in progress; a poll scheduled under another identifier is stale.
    std::optional<QUuid> currentID;
    // The library panel has been the key window at some poll of this run.
    bool hasAcquiredKey = false;
    // The application the selection is copied from.
    std::optional<qint32> sourceProcessIdentifier;

    void reset() { *this = SelectionCopyPollingState(); }

    // Decides one poll of the run `id` and updates the state.
    SelectionCopyPollingAction action(const QUuid& id, bool historyPanelIsKey,
                                      std::optional<qint32> frontmostProcessIdentifier,
                                      bool selectionCopyIsExpired);
    // Ends the run `id`: true when it was the current one (the state is then reset).
    bool finish(const QUuid& id);

    friend bool operator==(const SelectionCopyPollingState&, const SelectionCopyPollingState&) = default;
};

} // namespace corvalo
