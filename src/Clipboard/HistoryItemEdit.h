#pragma once

#include "Clipboard/StorageBudget.h"
#include "Models/ItemUserFields.h"
#include "Models/RecordLookup.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace corvalo {

// The user's change of one history item's name, note and tags, worked out on a copy of
// the list so that the store can save it before it shows it.
template <typename Record> struct HistoryItemEdit {
    enum class Outcome {
        refused,   // no such item, a note over the limit, or more than the budget allows
        unchanged, // the same values as stored: nothing to save
        changed,   // `entries` holds the list to save
    };
    Outcome outcome = Outcome::refused;
    QList<Record> entries;

    // The edited record alone, without the budget check and without a copy of the list:
    // for a store that weighs the change against the budget itself.
    struct Change {
        Outcome outcome = Outcome::refused;
        qsizetype index = -1;
        Record updated; // when changed
    };
    template <typename Records>
    static Change change(const Records& entries, const QUuid& id, const std::optional<QString>& name,
                         const std::optional<QString>& note, const std::optional<QStringList>& tags) {
        const qsizetype index = indexOfID(entries, id);
        if (index < 0) {
            return {};
        }
        const Record& stored = entries.at(index);
        const ItemUserFields current = ItemUserFields::of(stored);
        const auto edited = ItemUserFields::edited(current, name, note, tags);
        if (!edited) {
            return {};
        }
        if (*edited == current) {
            return {Outcome::unchanged, index, {}};
        }
        Record updated = stored;
        edited->applyTo(updated);
        return {Outcome::changed, index, std::move(updated)};
    }

    static HistoryItemEdit make(const QList<Record>& entries, const QUuid& id,
                                const std::optional<QString>& name, const std::optional<QString>& note,
                                const std::optional<QStringList>& tags, qint64 storageBudget) {
        Change edit = change(entries, id, name, note, tags);
        if (edit.outcome != Outcome::changed) {
            return {edit.outcome, {}};
        }
        if (!allowsStorageChange(entries.at(edit.index), edit.updated, entries, storageBudget)) {
            return {};
        }
        QList<Record> changed = entries;
        changed[edit.index] = std::move(edit.updated);
        return {Outcome::changed, std::move(changed)};
    }
};

} // namespace corvalo
