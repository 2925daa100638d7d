#pragma once

#include <QList>
#include <QUuid>

#include <algorithm>

namespace corvalo {

// The position of the first record with the identifier, or -1. The stores search their
// lists linearly: they are bounded by pruning, and a position stays valid only until
// the next change of the list.
template <typename Record> qsizetype indexOfID(const QList<Record>& records, const QUuid& id) {
    const auto it =
        std::find_if(records.cbegin(), records.cend(), [&](const Record& record) { return record.id == id; });
    return it == records.cend() ? -1 : it - records.cbegin();
}

} // namespace corvalo
