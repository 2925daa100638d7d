#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// The name, note and tags a user gives a history item, in the form the item keeps them.
struct ItemUserFields {
    std::optional<QString> name;
    std::optional<QString> note;
    std::optional<QStringList> tags;

    friend bool operator==(const ItemUserFields&, const ItemUserFields&) = default;

    template <typename Item> static ItemUserFields of(const Item& item) {
        return ItemUserFields{item.name, item.note, item.tags};
    }
    template <typename Item> void applyTo(Item& item) const {
        item.name = name;
        item.note = note;
        item.tags = tags;
    }

    // The fields after the user's edit of `current`. What is not given becomes absent; a
    // name equal to the stored one is kept exactly as stored, any other is normalised, and
    // so are note and tags. Absent (the edit is refused) when the given note is longer
    // than the note limit before any trimming.
    static std::optional<ItemUserFields> edited(const ItemUserFields& current,
                                                const std::optional<QString>& name,
                                                const std::optional<QString>& note,
                                                const std::optional<QStringList>& tags);

    // Whether the user marked the item: it then escapes the count and age limits.
    template <typename Item> static bool marksItem(const Item& item) {
        return item.name || (item.tags && !item.tags->isEmpty()) || item.note;
    }
};

} // namespace corvalo
