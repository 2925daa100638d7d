#pragma once

#include "Models/Expected.h"
#include "Models/ItemUserFields.h"
#include "Models/SharedRecordList.h"
#include "Persistence/AtomicFile.h"
#include "Persistence/EncodedRecord.h"
#include "Persistence/FileError.h"
#include "Persistence/RecordListDocument.h"
#include "Persistence/WrittenListFile.h"

#include <QByteArray>
#include <QList>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvalo {

// The records of a history file, newest first, each with its array element and its size
// for the storage budget, both worked out once when the record enters or changes. A save
// hands the writer a snapshot of the elements (`elements()`, shared until the list next
// changes): records written before are copied from the file they were written to, so a
// copy into a long history encodes nothing but the new record, and the list keeps no
// encoded record in memory. Adding the newest record or dropping the oldest costs the
// same at any length. Used from one thread; the snapshots may go to any thread. Records
// need `id`, `createdAt`, `toJson()`, `totalStorageBytes()` and the user fields.
template <typename Record> class EncodedRecordList {
public:
    using Element = EncodedRecord;
    using Encoder = RecordListEncoder<Record>;

    using Records = SharedRecordList<Record>;
    using RecordPointer = typename Records::Pointer;

    // The elements in list order, as a save takes them.
    class Elements {
    public:
        qsizetype size() const { return m_elements.size(); }
        const Element& at(qsizetype index) const {
            return index == m_replaced ? *m_replacement : m_elements.at(index);
        }

    private:
        friend class EncodedRecordList;
        explicit Elements(QList<Element> elements) : m_elements(std::move(elements)) {}

        QList<Element> m_elements;
        // An element replaced in this snapshot only (a save prepared before the change).
        qsizetype m_replaced = -1;
        std::optional<Element> m_replacement;
    };

    EncodedRecordList() = default;
    explicit EncodedRecordList(QList<Record> records) { assign(Records(std::move(records))); }
    explicit EncodedRecordList(Records records) { assign(std::move(records)); }

    // The records, each shared with whoever holds it (the library, a save in progress).
    const Records& records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const Record& at(qsizetype index) const { return m_records.at(index); }
    // The record's size for the storage budget, as `totalStorageBytes()` answered.
    std::optional<qint64> total(qsizetype index) const { return totalFrom(m_totals.at(index)); }

    // Whether every record's size is known; and then their sum, or absent when it
    // does not fit in 64 bits.
    bool allTotalsKnown() const { return m_unknownTotals == 0; }
    std::optional<qint64> totalsSum() const {
        if (m_unknownTotals > 0 || m_totalsSum > std::numeric_limits<qint64>::max()) {
            return std::nullopt;
        }
        return qint64(m_totalsSum);
    }
    // Whether some record's size is below zero (the budget counts it as nothing).
    bool anyNegativeTotal() const { return m_negativeTotals > 0; }
    // How many records the user marked (named, tagged or noted), and whether this one is.
    qsizetype markedCount() const { return m_markedCount; }
    bool isMarked(qsizetype index) const { return m_marked.at(index); }
    // Whether no record was created after the one before it, and the oldest creation
    // time then (the last record's): what a prune needs to know without a pass.
    bool isNewestFirst() const { return m_rises == 0; }
    qint64 createdTime(qsizetype index) const { return m_times.at(index); }

    // The same over every record except those with the id.
    std::optional<qint64> totalsSumExcept(const QUuid& id) const {
        __int128 sum = m_totalsSum;
        qsizetype unknown = m_unknownTotals;
        for (qsizetype index = 0; index < m_records.size(); ++index) {
            if (m_records.at(index).id == id) {
                const auto size = total(index);
                size ? void(sum -= *size) : void(--unknown);
            }
        }
        if (unknown > 0 || sum > std::numeric_limits<qint64>::max()) {
            return std::nullopt;
        }
        return qint64(sum);
    }

    // The elements in list order, for a writer on another thread: shared until the list
    // next changes while the writer still holds them.
    Elements elements() const { return Elements(m_elements); }
    // The same with the record at `index` replaced by `record` (a save prepared before
    // the change is made).
    Elements elementsWith(qsizetype index, const Record& record) const {
        Elements result = elements();
        result.m_replaced = index;
        result.m_replacement = Element::unwritten(std::make_shared<const Record>(record));
        return result;
    }

    using Document = RecordListDocument<Record>;
    using Placements = typename Document::Placements;

    // Where the elements of a document landed, and the document's length.
    struct Layout {
        Placements placements;
        qint64 size = 0;
    };

    // Hands the whole file's bytes to the sink in order: records not written yet are
    // encoded (many of them on all cores), the others copied from their file. Fails with
    // `FileError::Kind::CopyChanged` when such a file was changed by someone else since;
    // a sink that refuses a piece ends the work early without an error. On a worker
    // thread. With `layout`, where each element landed is kept there.
    static Expected<void, FileError> writeDocument(const Elements& elements, const ByteSink& sink,
                                                   Layout* layout = nullptr) {
        typename Document::Sources sources;
        sources.reserve(size_t(elements.size()));
        for (qsizetype index = 0; index < elements.size(); ++index) {
            Element::Source source = elements.at(index).source();
            // The list made each element for a record of its own type.
            sources.push_back({std::static_pointer_cast<const Record>(std::move(source.record)),
                               std::move(source.file), source.offset, source.length});
        }
        if (!layout) {
            return Document::write(sources, sink);
        }
        return Document::write(
            sources,
            [&](QByteArrayView piece) {
                layout->size += piece.size();
                return sink(piece);
            },
            &layout->placements);
    }

    // The whole file's bytes (a save prepared by other means).
    static Expected<QByteArray, FileError> document(const Elements& elements) {
        QByteArray bytes;
        const auto written = writeDocument(elements, [&](QByteArrayView piece) {
            bytes.append(piece);
            return true;
        });
        if (!written) {
            return written.error();
        }
        return bytes;
    }

    // Replaces the file at `path` with the elements' document, atomically; afterwards
    // every element is copied from the new file. On a worker thread.
    static Expected<void, FileError> save(const QString& path, const Elements& elements) {
        Layout layout;
        const auto written = AtomicFile::write(
            path, [&](const ByteSink& sink) { return writeDocument(elements, sink, &layout); });
        if (written) {
            noteWritten(path, elements, layout);
        }
        return written;
    }

    // The elements' document, laid out as `layout` says, has just become the file at
    // `path` (by a save, or a prepared file renamed there): later saves copy them from it.
    // Nothing changes when the file there is not that document. On the thread that put it
    // there, before anything else can replace it.
    static void noteWritten(const QString& path, const Elements& elements, const Layout& layout) {
        const auto file = WrittenListFile::openWritten(path, layout.size);
        if (!file || layout.placements.size() != elements.size()) {
            return;
        }
        for (qsizetype index = 0; index < elements.size(); ++index) {
            const auto& [offset, length] = layout.placements.at(index);
            elements.at(index).storedAt(file, offset, length);
        }
    }

    // The list of records just read from the file at `path`, of version `identity`. When
    // the file holds exactly the document of these records, it is where the next save
    // copies them from: none is encoded again, and no element holds a second copy of its
    // record meanwhile. Encodes every record and reads the file back a window at a time to
    // compare; on a worker thread.
    static EncodedRecordList fromReadFile(QList<Record> readRecords, const QString& path,
                                          const FileIdentity& identity) {
        return fromReadFile(Records(std::move(readRecords)), path, identity);
    }
    // The same over records already shared (with a first look at the list meanwhile).
    static EncodedRecordList fromReadFile(Records records, const QString& path,
                                          const FileIdentity& identity) {
        auto file = WrittenListFile::open(path, identity);
        if (!file) {
            return EncodedRecordList(std::move(records));
        }
        typename Document::Sources sources;
        sources.reserve(size_t(records.size()));
        for (const RecordPointer& record : records.pointers()) {
            sources.push_back({record, nullptr, 0, 0});
        }
        qint64 position = 0;
        bool matches = true;
        QByteArray window; // the file's bytes from `windowStart`
        qint64 windowStart = 0;
        const auto matchesFile = [&](QByteArrayView piece) {
            while (!piece.isEmpty()) {
                if (position >= windowStart + window.size()) {
                    window.clear();
                    windowStart = position;
                    const qint64 length = std::min<qint64>(qint64{1} << 20, identity.size - position);
                    const bool read = length > 0 && file->copy(position, length, [&](QByteArrayView bytes) {
                        window.append(bytes);
                        return true;
                    });
                    if (!read) {
                        return false;
                    }
                }
                const qsizetype count =
                    std::min<qsizetype>(piece.size(), windowStart + window.size() - position);
                if (QByteArrayView(window).sliced(position - windowStart, count) != piece.first(count)) {
                    return false;
                }
                position += count;
                piece = piece.sliced(count);
            }
            return true;
        };
        Placements placements;
        const auto compared = Document::write(
            sources,
            [&](QByteArrayView piece) {
                matches = matches && matchesFile(piece);
                return matches;
            },
            &placements);
        sources.clear();
        if (!compared || !matches || position != identity.size || placements.size() != records.size() ||
            !file->isUnchanged()) {
            return EncodedRecordList(std::move(records));
        }
        auto elements = Element::writtenIn(file, placements);
        if (!elements) {
            return EncodedRecordList(std::move(records));
        }
        EncodedRecordList list;
        list.m_elements = std::move(*elements);
        list.m_records = std::move(records);
        list.countTotals();
        return list;
    }

    // Forgets where the records were written: the next save encodes every one afresh
    // (after a file they were copied from turned out changed).
    void renewElements() { m_elements = Element::unwritten(m_records.pointers()); }

    void assign(Records records) {
        m_records = std::move(records);
        m_elements = Element::unwritten(m_records.pointers());
        countTotals();
    }
    void prepend(Record record) {
        auto shared = std::make_shared<const Record>(std::move(record));
        m_elements.prepend(Element::unwritten(shared));
        m_totals.prepend(storedTotal(shared->totalStorageBytes()));
        count(m_totals.constFirst(), +1);
        m_times.prepend(timeOf(*shared));
        m_marked.prepend(ItemUserFields::marksItem(*shared));
        m_markedCount += m_marked.constFirst() ? 1 : 0;
        m_records.pointers().prepend(std::move(shared));
        m_rises += risesAt(0);
    }
    void replace(qsizetype index, Record record) {
        auto shared = std::make_shared<const Record>(std::move(record));
        Element element = Element::unwritten(shared);
        setAt(index, std::move(shared), std::move(element));
    }
    // The same with the element that was made for it (a prepared save that wrote it).
    void replace(qsizetype index, Record record, Element element) {
        setAt(index, std::make_shared<const Record>(std::move(record)), std::move(element));
    }
    void removeAt(qsizetype index) {
        count(m_totals.at(index), -1);
        m_markedCount -= m_marked.at(index) ? 1 : 0;
        m_rises -= risesAround(index);
        m_elements.removeAt(index);
        m_totals.removeAt(index);
        m_times.removeAt(index);
        m_marked.removeAt(index);
        m_records.pointers().removeAt(index);
        m_rises += index > 0 ? risesAt(index - 1) : 0;
    }
    // Moves a record with its element: nothing is encoded again.
    void move(qsizetype from, qsizetype to) {
        m_records.pointers().move(from, to);
        m_elements.move(from, to);
        m_totals.move(from, to);
        m_times.move(from, to);
        m_marked.move(from, to);
        countRises();
    }
    template <typename Predicate> qsizetype removeIf(const Predicate& predicate) {
        qsizetype removed = 0;
        for (qsizetype index = m_records.size() - 1; index >= 0; --index) {
            if (predicate(m_records.at(index))) {
                removeAt(index);
                ++removed;
            }
        }
        return removed;
    }
    // Keeps the records at these positions, in this order.
    void keep(const QList<qsizetype>& indices) {
        const bool inListOrder =
            std::adjacent_find(indices.cbegin(), indices.cend(), std::greater_equal<>()) == indices.cend();
        if (inListOrder) { // the common case: some records go, the others keep their order
            keepInPlace(indices);
            return;
        }
        typename Records::Pointers records;
        QList<Element> elements;
        QList<qint64> totals;
        QList<qint64> times;
        QList<bool> marked;
        records.reserve(indices.size());
        elements.reserve(indices.size());
        totals.reserve(indices.size());
        times.reserve(indices.size());
        marked.reserve(indices.size());
        m_totalsSum = 0;
        m_unknownTotals = 0;
        m_negativeTotals = 0;
        m_markedCount = 0;
        for (const qsizetype index : indices) {
            records.append(m_records.pointerAt(index));
            elements.append(m_elements.at(index));
            totals.append(m_totals.at(index));
            times.append(m_times.at(index));
            marked.append(m_marked.at(index));
            count(totals.constLast(), +1);
            m_markedCount += marked.constLast() ? 1 : 0;
        }
        m_records = Records(std::move(records));
        m_elements = std::move(elements);
        m_totals = std::move(totals);
        m_times = std::move(times);
        m_marked = std::move(marked);
        countRises();
    }

private:
    // Sizes are kept in 8 bytes: this one stands for a size not known.
    static constexpr qint64 unknownTotal = std::numeric_limits<qint64>::min();
    static qint64 storedTotal(const std::optional<qint64>& total) { return total.value_or(unknownTotal); }
    static std::optional<qint64> totalFrom(qint64 stored) {
        return stored == unknownTotal ? std::nullopt : std::optional<qint64>(stored);
    }

    void setAt(qsizetype index, RecordPointer record, Element element) {
        count(m_totals.at(index), -1);
        m_markedCount -= m_marked.at(index) ? 1 : 0;
        m_rises -= risesAround(index);
        m_elements[index] = std::move(element);
        m_totals[index] = storedTotal(record->totalStorageBytes());
        count(m_totals.at(index), +1);
        m_times[index] = timeOf(*record);
        m_marked[index] = ItemUserFields::marksItem(*record);
        m_markedCount += m_marked.at(index) ? 1 : 0;
        m_records.pointers()[index] = std::move(record);
        m_rises += risesAround(index);
    }
    // `keep` for ascending positions: one pass that closes the gaps, touching only the
    // side-by-side columns (a lowered limit over a long history drops a few hundred
    // records out of many thousands).
    void keepInPlace(const QList<qsizetype>& ascending) {
        typename Records::Pointers& records = m_records.pointers();
        qsizetype kept = 0;
        for (qsizetype index = 0; index < records.size(); ++index) {
            if (kept < ascending.size() && ascending.at(kept) == index) {
                if (kept != index) {
                    records[kept] = std::move(records[index]);
                    m_elements[kept] = std::move(m_elements[index]);
                    m_totals[kept] = m_totals.at(index);
                    m_times[kept] = m_times.at(index);
                    m_marked[kept] = m_marked.at(index);
                }
                ++kept;
            } else {
                count(m_totals.at(index), -1);
                m_markedCount -= m_marked.at(index) ? 1 : 0;
            }
        }
        const qsizetype gone = records.size() - kept;
        records.remove(kept, gone);
        m_elements.remove(kept, gone);
        m_totals.remove(kept, gone);
        m_times.remove(kept, gone);
        m_marked.remove(kept, gone);
        countRises();
    }
    void countTotals() {
        m_totals.clear();
        m_totals.reserve(m_records.size());
        m_times.clear();
        m_times.reserve(m_records.size());
        m_marked.clear();
        m_marked.reserve(m_records.size());
        m_totalsSum = 0;
        m_unknownTotals = 0;
        m_negativeTotals = 0;
        m_markedCount = 0;
        for (const Record& record : std::as_const(m_records)) {
            m_totals.append(storedTotal(record.totalStorageBytes()));
            count(m_totals.constLast(), +1);
            m_times.append(timeOf(record));
            m_marked.append(ItemUserFields::marksItem(record));
            m_markedCount += m_marked.constLast() ? 1 : 0;
        }
        countRises();
    }
    void count(qint64 total, int sign) {
        if (total != unknownTotal) {
            m_totalsSum += __int128(sign) * total;
            m_negativeTotals += total < 0 ? sign : 0;
        } else {
            m_unknownTotals += sign;
        }
    }

    static qint64 timeOf(const Record& record) { return record.createdAt.toMSecsSinceEpoch(); }
    // Whether the record after `index` was created later than it (0 or 1).
    qsizetype risesAt(qsizetype index) const {
        return index + 1 < m_times.size() && m_times.at(index + 1) > m_times.at(index) ? 1 : 0;
    }
    // The rises on either side of the record at `index`.
    qsizetype risesAround(qsizetype index) const {
        return (index > 0 ? risesAt(index - 1) : 0) + risesAt(index);
    }
    void countRises() {
        m_rises = 0;
        for (qsizetype index = 0; index + 1 < m_times.size(); ++index) {
            m_rises += risesAt(index);
        }
    }

    // Side by side, one per record.
    Records m_records;
    QList<Element> m_elements;
    QList<qint64> m_totals;
    QList<qint64> m_times; // creation, in ms since the epoch
    QList<bool> m_marked;  // named, tagged or noted by the user
    __int128 m_totalsSum = 0;
    qsizetype m_unknownTotals = 0;
    qsizetype m_negativeTotals = 0;
    qsizetype m_markedCount = 0;
    qsizetype m_rises = 0; // neighbours where the later one in the list was created later
};

} // namespace corvalo
