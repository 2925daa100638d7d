#include "Models/ItemUserFields.h"

#include "Models/ItemRules.h"

namespace corvalo {

std::optional<ItemUserFields> ItemUserFields::edited(const ItemUserFields& current,
                                                     const std::optional<QString>& name,
                                                     const std::optional<QString>& note,
                                                     const std::optional<QStringList>& tags) {
    if (note && note->size() > ItemNote::maximumUTF16Length) {
        return std::nullopt;
    }
    ItemUserFields result;
    if (name) {
        result.name = name == current.name ? current.name : ItemName::normalized(*name);
    }
    if (note) {
        result.note = ItemNote::normalized(*note);
    }
    if (tags) {
        result.tags = ItemTags::normalized(*tags);
    }
    return result;
}

} // namespace corvalo
