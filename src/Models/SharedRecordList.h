#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <compare>
#include <iterator>
#include <memory>
#include <utility>

namespace corvalo {

// A list of records, each kept once behind a shared pointer to an immutable value: whoever
// shows or saves a record (the library, the writer) holds the same pointer instead of a copy
// of its own, and a record that did not change keeps its pointer, so comparing pointers
// tells an unchanged record at once. Reads look like a QList of the records; a change
// replaces a record's pointer, never the record.
template <typename Record> class SharedRecordList {
public:
    using Pointer = std::shared_ptr<const Record>;
    using Pointers = QList<Pointer>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Record;
        using difference_type = qsizetype;
        using pointer = const Record*;
        using reference = const Record&;

        const_iterator() = default;
        explicit const_iterator(typename Pointers::const_iterator at) : m_at(at) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type offset) const { return *m_at[offset]; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--() {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type offset) {
            m_at += offset;
            return *this;
        }
        const_iterator& operator-=(difference_type offset) {
            m_at -= offset;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const const_iterator& lhs, const const_iterator& rhs) {
            return lhs.m_at - rhs.m_at;
        }
        friend bool operator==(const const_iterator& lhs, const const_iterator& rhs) = default;
        friend auto operator<=>(const const_iterator& lhs, const const_iterator& rhs) {
            return lhs.m_at <=> rhs.m_at;
        }

    private:
        typename Pointers::const_iterator m_at;
    };
    using iterator = const_iterator;
    using value_type = Record;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = const Record&;
    using const_reference = const Record&;

    SharedRecordList() = default;
    explicit SharedRecordList(Pointers pointers) : m_pointers(std::move(pointers)) {}
    // Each record moves behind a pointer of its own.
    explicit SharedRecordList(QList<Record> records) {
        m_pointers.reserve(records.size());
        for (Record& record : records) {
            m_pointers.append(std::make_shared<const Record>(std::move(record)));
        }
    }

    qsizetype size() const { return m_pointers.size(); }
    qsizetype count() const { return m_pointers.size(); }
    bool isEmpty() const { return m_pointers.isEmpty(); }
    bool empty() const { return m_pointers.isEmpty(); }
    const Record& at(qsizetype index) const { return *m_pointers.at(index); }
    const Record& operator[](qsizetype index) const { return *m_pointers.at(index); }
    const Record& first() const { return *m_pointers.first(); }
    const Record& constFirst() const { return *m_pointers.constFirst(); }
    const Record& last() const { return *m_pointers.last(); }
    const Record& constLast() const { return *m_pointers.constLast(); }
    // The record at `index`, or a default record when there is none.
    Record value(qsizetype index) const { return index >= 0 && index < size() ? at(index) : Record(); }
    QList<Record> mid(qsizetype position, qsizetype length = -1) const {
        QList<Record> records;
        for (const Pointer& pointer : m_pointers.mid(position, length)) {
            records.append(*pointer);
        }
        return records;
    }

    const_iterator begin() const { return const_iterator(m_pointers.cbegin()); }
    const_iterator end() const { return const_iterator(m_pointers.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const { return rbegin(); }
    const_reverse_iterator crend() const { return rend(); }

    // The shared record at `index`.
    const Pointer& pointerAt(qsizetype index) const { return m_pointers.at(index); }
    const Pointers& pointers() const { return m_pointers; }
    Pointers& pointers() { return m_pointers; }

    // A list of copies of the records.
    QList<Record> toList() const {
        QList<Record> records;
        records.reserve(size());
        for (const Pointer& pointer : m_pointers) {
            records.append(*pointer);
        }
        return records;
    }
    operator QList<Record>() const { return toList(); }

    friend bool operator==(const SharedRecordList& lhs, const SharedRecordList& rhs) {
        return std::equal(lhs.begin(), lhs.end(), rhs.begin(), rhs.end());
    }
    friend bool operator==(const SharedRecordList& lhs, const QList<Record>& rhs) {
        return std::equal(lhs.begin(), lhs.end(), rhs.cbegin(), rhs.cend());
    }

private:
    Pointers m_pointers;
};

} // namespace corvalo
