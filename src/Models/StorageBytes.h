#pragma once

#include "Models/ItemRules.h"

#include <QString>
#include <QStringList>

#include <optional>

// The storage accounting every history record shares: sizes add up with overflow
// turning the total into "unknown", and the user's name, tags and note count their
// UTF-8 bytes.
namespace corvalo::storage {

// Adds to a running total; absent once either is absent or the sum overflows.
inline void accumulate(std::optional<qint64>& total, std::optional<qint64> amount) {
    qint64 sum = 0;
    if (!total || !amount || __builtin_add_overflow(*total, *amount, &sum)) {
        total = std::nullopt;
        return;
    }
    total = sum;
}

inline qint64 utf8Length(const std::optional<QString>& text) {
    return text ? text->toUtf8().size() : 0;
}

// What an item's name, tags and note add to its size.
inline qint64 userFieldsByteCount(const std::optional<QString>& name, const std::optional<QStringList>& tags,
                                  const std::optional<QString>& note) {
    return utf8Length(name) + ItemTags::byteCount(tags) + utf8Length(note);
}

} // namespace corvalo::storage
