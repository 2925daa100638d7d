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

    static HistoryItemEdit make(const QList<Record>& entries, const QUuid& id,
                                const std::optional<QString>& name, const std::optional<QString>& note,
                                const std::optional<QStringList>& tags, qint64 storageBudget) {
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
            return {Outcome::unchanged, {}};
        }
        Record updated = stored;
        edited->applyTo(updated);
        if (!allowsStorageChange(stored, updated, entries, storageBudget)) {
            return {};
        }
        QList<Record> changed = entries;
        changed[index] = std::move(updated);
        return {Outcome::changed, std::move(changed)};
    }
};

} // namespace corvalo
