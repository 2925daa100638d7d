#pragma once

#include "Persistence/RecordListEncoder.h"

#include <QByteArray>
#include <QList>
#include <QUuid>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

namespace corvalo {

// One record's array element of a list file, encoded once by whichever thread asks first
// (the background writer, as a rule) and kept from then on. Until then it holds a copy of
// the record, which shares the record's texts.
template <typename Record> class EncodedRecord {
public:
    explicit EncodedRecord(const Record& record) : m_record(std::make_unique<Record>(record)) {}
    EncodedRecord(const EncodedRecord&) = delete;
    EncodedRecord& operator=(const EncodedRecord&) = delete;

    // Safe on any thread.
    const QByteArray& bytes() const {
        std::call_once(m_once, [this] {
            m_bytes = RecordListEncoder<Record>::element(*m_record);
            m_record.reset();
        });
        return m_bytes;
    }

private:
    mutable std::once_flag m_once;
    mutable std::unique_ptr<Record> m_record; // until encoded
    mutable QByteArray m_bytes;
};

// The records of a history file, newest first, each with its array element and its size
// for the storage budget, both worked out once when the record enters or changes. A save
// hands the writer a snapshot of the elements (`elements()`, shared until the list next
// changes) that it only has to concatenate, so a copy into a long history re-encodes
// nothing but the new record, and a large record is encoded only once. Adding the newest
// record or dropping the oldest costs the same at any length. Used from one thread; the
// snapshots may go to any thread. Records need `id`, `toJson()` and `totalStorageBytes()`.
template <typename Record> class EncodedRecordList {
public:
    using Element = std::shared_ptr<const EncodedRecord<Record>>;
    using Elements = QList<Element>;

    EncodedRecordList() = default;
    explicit EncodedRecordList(QList<Record> records) { assign(std::move(records)); }

    const QList<Record>& records() const { return m_records; }
    qsizetype size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const Record& at(qsizetype index) const { return m_records.at(index); }
    // The record's size for the storage budget, as `totalStorageBytes()` answered.
    const std::optional<qint64>& total(qsizetype index) const { return m_totals.at(index); }

    // Whether every record's size is known; and then their sum, or absent when it
    // does not fit in 64 bits.
    bool allTotalsKnown() const { return m_unknownTotals == 0; }
    std::optional<qint64> totalsSum() const {
        if (m_unknownTotals > 0 || m_totalsSum > std::numeric_limits<qint64>::max()) {
            return std::nullopt;
        }
        return qint64(m_totalsSum);
    }
    // The same over every record except those with the id.
    std::optional<qint64> totalsSumExcept(const QUuid& id) const {
        __int128 sum = m_totalsSum;
        qsizetype unknown = m_unknownTotals;
        for (qsizetype index = 0; index < m_records.size(); ++index) {
            if (m_records.at(index).id == id) {
                const auto& total = m_totals.at(index);
                total ? void(sum -= *total) : void(--unknown);
            }
        }
        if (unknown > 0 || sum > std::numeric_limits<qint64>::max()) {
            return std::nullopt;
        }
        return qint64(sum);
    }

    // The elements in list order, for a writer on another thread: shared until the list
    // next changes while the writer still holds them.
    Elements elements() const { return m_elements; }
    // The same with the record at `index` replaced by `record` (a save prepared before
    // the change is made).
    Elements elementsWith(qsizetype index, const Record& record) const {
        Elements result = elements();
        result[index] = std::make_shared<const EncodedRecord<Record>>(record);
        return result;
    }
    // The whole file's bytes; on a worker thread. Records not yet encoded are encoded
    // here, many of them on all cores.
    static QByteArray document(const Elements& elements) {
        QList<const EncodedRecord<Record>*> pending;
        for (const Element& element : elements) {
            pending.append(element.get());
        }
        if (pending.size() >= RecordListEncoder<Record>::parallelThreshold) {
            QtConcurrent::blockingMap(pending,
                                      [](const EncodedRecord<Record>* element) { element->bytes(); });
        }
        return RecordListEncoder<Record>::document(
            elements.size(),
            [&](qsizetype index) -> const QByteArray& { return elements.at(index)->bytes(); });
    }
    // Encodes every record now (a list just read, on the worker that read it).
    void encodeAll() const { document(elements()); }

    void assign(QList<Record> records) {
        m_records = std::move(records);
        m_elements.clear();
        m_totals.clear();
        m_elements.reserve(m_records.size());
        m_totals.reserve(m_records.size());
        m_totalsSum = 0;
        m_unknownTotals = 0;
        for (const Record& record : std::as_const(m_records)) {
            m_elements.append(makeElement(record));
            m_totals.append(record.totalStorageBytes());
            count(m_totals.constLast(), +1);
        }
    }
    void prepend(Record record) {
        m_elements.prepend(makeElement(record));
        m_totals.prepend(record.totalStorageBytes());
        count(m_totals.constFirst(), +1);
        m_records.prepend(std::move(record));
    }
    void replace(qsizetype index, Record record) {
        count(m_totals.at(index), -1);
        m_elements[index] = makeElement(record);
        m_totals[index] = record.totalStorageBytes();
        count(m_totals.at(index), +1);
        m_records[index] = std::move(record);
    }
    Record takeAt(qsizetype index) {
        count(m_totals.at(index), -1);
        m_elements.removeAt(index);
        m_totals.removeAt(index);
        return m_records.takeAt(index);
    }
    void removeAt(qsizetype index) { takeAt(index); }
    // Moves a record with its element: nothing is encoded again.
    void move(qsizetype from, qsizetype to) {
        m_records.move(from, to);
        m_elements.move(from, to);
        m_totals.move(from, to);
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
        bool prefix = indices.size() <= m_records.size();
        for (qsizetype position = 0; prefix && position < indices.size(); ++position) {
            prefix = indices.at(position) == position;
        }
        if (prefix) { // the common case: the oldest records go
            while (m_records.size() > indices.size()) {
                removeAt(m_records.size() - 1);
            }
            return;
        }
        QList<Record> records;
        Elements elements;
        QList<std::optional<qint64>> totals;
        records.reserve(indices.size());
        elements.reserve(indices.size());
        totals.reserve(indices.size());
        m_totalsSum = 0;
        m_unknownTotals = 0;
        for (const qsizetype index : indices) {
            records.append(m_records.at(index));
            elements.append(m_elements.at(index));
            totals.append(m_totals.at(index));
            count(totals.constLast(), +1);
        }
        m_records = std::move(records);
        m_elements = std::move(elements);
        m_totals = std::move(totals);
    }

private:
    static Element makeElement(const Record& record) {
        return std::make_shared<const EncodedRecord<Record>>(record);
    }
    void count(const std::optional<qint64>& total, int sign) {
        if (total) {
            m_totalsSum += __int128(sign) * *total;
        } else {
            m_unknownTotals += sign;
        }
    }

    // Side by side, one per record.
    QList<Record> m_records;
    Elements m_elements;
    QList<std::optional<qint64>> m_totals;
    __int128 m_totalsSum = 0;
    qsizetype m_unknownTotals = 0;
};

} // namespace corvalo
