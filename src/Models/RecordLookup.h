#pragma once

#include <QList>
#include <QUuid>

#include <algorithm>

namespace corvalo {

// The position of the first record with the identifier, or -1. The stores search their
// lists linearly: they are bounded by pruning, and a position stays valid only until
// the next change of the list.
template <typename Records> qsizetype indexOfID(const Records& records, const QUuid& id) {
    const auto it =
        std::find_if(records.cbegin(), records.cend(), [&](const auto& record) { return record.id == id; });
    return it == records.cend() ? -1 : it - records.cbegin();
}

} // namespace corvalo
