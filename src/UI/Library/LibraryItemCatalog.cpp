#include "UI/Library/LibraryItemCatalog.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace corvalo {

namespace {

template <typename Record> const Record* recordOf(const LibraryItem& item);
template <> const ClipboardEntry* recordOf(const LibraryItem& item) {
    return item.clipboardEntry();
}
template <> const ScreenshotEntry* recordOf(const LibraryItem& item) {
    return item.screenshot();
}
template <> const SnippetEntry* recordOf(const LibraryItem& item) {
    return item.snippet();
}

template <typename Record> LibraryItem itemAt(const QList<Record>& records, qsizetype at) {
    return LibraryItem(records.at(at));
}
template <typename Record> LibraryItem itemAt(const SharedRecordList<Record>& records, qsizetype at) {
    return LibraryItem(records.pointerAt(at));
}

// The record at `at` as an item made from the list shares it: null for a list of copies.
template <typename Record> const void* sharedRecordAt(const QList<Record>&, qsizetype) {
    return nullptr;
}
template <typename Record> const void* sharedRecordAt(const SharedRecordList<Record>& records, qsizetype at) {
    return &records.at(at);
}

// The store record the item shares, for the next update to recognise it by address alone:
// null when the item holds a copy. The item keeps the record alive, so no other record
// can take that address meanwhile.
template <typename Records>
const void* sharedRecordOf(const LibraryItem& item, const Records& records, qsizetype at) {
    using Record = typename Records::value_type;
    const void* shared = sharedRecordAt(records, at);
    return shared != nullptr && recordOf<Record>(item) == shared ? shared : nullptr;
}

// Whether the item holds a record equal to the one at `at`.
template <typename Records> bool holdsRecord(const LibraryItem& item, const Records& records, qsizetype at) {
    using Record = typename Records::value_type;
    const Record* record = recordOf<Record>(item);
    return record && (record == &records.at(at) || *record == records.at(at));
}

} // namespace

// How far ahead the alignment looks for a record that was inserted or removed.
constexpr qsizetype alignmentWindow = 8;

template <typename Records>
LibraryItemChanges syncStoreItems(LibraryKindItems& kind, const Records& records) {
    QList<LibraryItem>& items = kind.items;
    std::vector<const void*>& shared = kind.sharedRecords;
    shared.resize(size_t(items.size()), nullptr);
    // Whether the item at `old` shares the record at `at`: then it is that record,
    // unchanged, known without following the item to its record.
    const auto shares = [&](qsizetype old, qsizetype at) {
        const void* record = shared[size_t(old)];
        return record != nullptr && record == sharedRecordAt(records, at);
    };
    LibraryItemChanges changes;
    const qsizetype oldCount = items.size();
    const qsizetype newCount = records.size();

    // Walk both lists together; where the identities part, look a few records ahead on
    // either side for an insertion or a removal. What stays unpaired is looked up below.
    std::vector<qsizetype> pairedOld(size_t(newCount), -1); // by new position
    std::vector<bool> oldPaired(size_t(oldCount), false);
    qsizetype unpairedNew = 0;
    qsizetype oldAt = 0;
    qsizetype newAt = 0;
    const auto oldID = [&](qsizetype at) -> const QUuid& { return items.at(at).id(); };
    const auto newID = [&](qsizetype at) -> const QUuid& { return records.at(at).id; };
    const auto aheadIn = [](const auto& idAt, qsizetype from, qsizetype end, const QUuid& id) -> qsizetype {
        for (qsizetype step = 1; step <= alignmentWindow && from + step < end; ++step) {
            if (idAt(from + step) == id) {
                return step;
            }
        }
        return -1;
    };
    while (oldAt < oldCount && newAt < newCount) {
        if (shares(oldAt, newAt) || oldID(oldAt) == newID(newAt)) {
            pairedOld[size_t(newAt++)] = oldAt;
            oldPaired[size_t(oldAt++)] = true;
            continue;
        }
        const qsizetype inserted = aheadIn(newID, newAt, newCount, oldID(oldAt));
        const qsizetype removed = aheadIn(oldID, oldAt, oldCount, newID(newAt));
        if (inserted > 0 && (removed < 0 || inserted <= removed)) {
            newAt += inserted;
            unpairedNew += inserted;
        } else if (removed > 0) {
            oldAt += removed;
        } else {
            ++oldAt;
            ++newAt;
            ++unpairedNew;
        }
    }
    unpairedNew += newCount - newAt;

    // Records that moved further than the window: found by identity among the unpaired.
    std::vector<bool> moved(size_t(newCount), false);
    if (unpairedNew > 0 && std::find(oldPaired.cbegin(), oldPaired.cend(), false) != oldPaired.cend()) {
        QHash<QUuid, qsizetype> unpairedOld;
        for (qsizetype at = 0; at < oldCount; ++at) {
            if (!oldPaired[size_t(at)]) {
                unpairedOld.insert(oldID(at), at);
            }
        }
        for (qsizetype at = 0; at < newCount; ++at) {
            if (pairedOld[size_t(at)] < 0) {
                const qsizetype found = unpairedOld.value(newID(at), -1);
                if (found >= 0 && !oldPaired[size_t(found)]) {
                    pairedOld[size_t(at)] = found;
                    oldPaired[size_t(found)] = true;
                    moved[size_t(at)] = true;
                }
            }
        }
    }

    // The new list: out go the records that left or moved, in come the new and moved ones
    // at their new places, then changed records get new snapshots. The rest stays put.
    QList<qsizetype> leaving;
    for (qsizetype at = 0; at < oldCount; ++at) {
        if (!oldPaired[size_t(at)]) {
            changes.removed.append(oldID(at));
            leaving.append(at);
        }
    }
    // The new and moved records' items, in new-list order: the first ones placed.
    QList<qsizetype> arrivingAt;
    for (qsizetype at = 0; at < newCount; ++at) {
        const qsizetype old = pairedOld[size_t(at)];
        if (old < 0) {
            changes.placed.append(itemAt(records, at));
            arrivingAt.append(at);
        } else if (moved[size_t(at)]) {
            const LibraryItem& previous = items.at(old);
            changes.placed.append(holdsRecord(previous, records, at) ? previous : itemAt(records, at));
            changes.removed.append(previous.id());
            leaving.append(old);
            arrivingAt.append(at);
        }
    }
    const auto arriving = [&](qsizetype index) -> const LibraryItem& { return changes.placed.at(index); };
    if (leaving.size() + arrivingAt.size() > alignmentWindow) {
        // Many changes (the first listing, a prune): the lists are made anew at their final
        // size, in one pass.
        QList<LibraryItem> next;
        next.reserve(newCount);
        std::vector<const void*> nextShared;
        nextShared.reserve(size_t(newCount));
        qsizetype nextArriving = 0;
        for (qsizetype at = 0; at < newCount; ++at) {
            if (nextArriving < arrivingAt.size() && arrivingAt.at(nextArriving) == at) {
                next.append(arriving(nextArriving++));
                nextShared.push_back(sharedRecordOf(next.constLast(), records, at));
            } else {
                const qsizetype old = pairedOld[size_t(at)];
                next.append(std::move(items[old]));
                nextShared.push_back(shared[size_t(old)]);
            }
        }
        items = std::move(next);
        shared = std::move(nextShared);
    } else {
        std::sort(leaving.begin(), leaving.end());
        for (qsizetype index = leaving.size() - 1; index >= 0; --index) {
            items.removeAt(leaving.at(index));
            shared.erase(shared.begin() + leaving.at(index));
        }
        for (qsizetype index = 0; index < arrivingAt.size(); ++index) {
            const qsizetype at = arrivingAt.at(index);
            items.insert(at, arriving(index));
            shared.insert(shared.begin() + at, sharedRecordOf(arriving(index), records, at));
        }
    }
    for (qsizetype at = 0; at < newCount; ++at) {
        if (pairedOld[size_t(at)] < 0 || moved[size_t(at)]) {
            continue;
        }
        if (shares(at, at)) {
            continue;
        }
        const LibraryItem& previous = items.at(at);
        if (holdsRecord(previous, records, at)) {
            shared[size_t(at)] = sharedRecordOf(previous, records, at);
            continue;
        }
        LibraryItem item = itemAt(records, at);
        if (item.activityDate() == previous.activityDate()) {
            changes.replaced.append(item);
        } else {
            changes.removed.append(previous.id());
            changes.placed.append(item);
        }
        items[at] = std::move(item);
        shared[size_t(at)] = sharedRecordAt(records, at);
    }
    return changes;
}

template LibraryItemChanges syncStoreItems(LibraryKindItems&, const QList<ClipboardEntry>&);
template LibraryItemChanges syncStoreItems(LibraryKindItems&, const QList<ScreenshotEntry>&);
template LibraryItemChanges syncStoreItems(LibraryKindItems&, const QList<SnippetEntry>&);
template LibraryItemChanges syncStoreItems(LibraryKindItems&, const SharedRecordList<ClipboardEntry>&);

LibraryItemChanges LibraryItemCatalog::update(const QList<ClipboardEntry>& records) {
    return syncStoreItems(m_kinds[int(LibraryItemKind::clipboard)], records);
}

LibraryItemChanges LibraryItemCatalog::update(const SharedRecordList<ClipboardEntry>& records) {
    return syncStoreItems(m_kinds[int(LibraryItemKind::clipboard)], records);
}

LibraryItemChanges LibraryItemCatalog::update(const QList<ScreenshotEntry>& records) {
    return syncStoreItems(m_kinds[int(LibraryItemKind::screenshot)], records);
}

LibraryItemChanges LibraryItemCatalog::update(const QList<SnippetEntry>& records) {
    return syncStoreItems(m_kinds[int(LibraryItemKind::snippet)], records);
}

QList<LibraryItem> LibraryItemCatalog::allItems() const {
    QList<LibraryItem> items;
    items.reserve(m_kinds[0].items.size() + m_kinds[1].items.size() + m_kinds[2].items.size());
    for (const LibraryKindItems& kind : m_kinds) {
        items.append(kind.items);
    }
    return items;
}

qsizetype LibraryItemCatalog::storePosition(const LibraryItem& item) const {
    const QList<LibraryItem>& kind = m_kinds[int(item.kind())].items;
    const auto found = std::find_if(kind.cbegin(), kind.cend(),
                                    [&](const LibraryItem& listed) { return listed.id() == item.id(); });
    return found == kind.cend() ? -1 : found - kind.cbegin();
}

} // namespace corvalo
