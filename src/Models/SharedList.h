#pragma once

#include "Models/SharedOptional.h"

#include <QList>

#include <utility>

namespace corvalo {

// A list that most records leave empty, in the space of one pointer: an empty list costs
// the pointer only, and copies share the elements until one of them changes. Reads as the
// QList it holds; changes go through assignment, append and clear.
template <typename T> class SharedList {
public:
    SharedList() noexcept = default;
    SharedList(QList<T> list) { *this = std::move(list); } // NOLINT(google-explicit-constructor)

    SharedList& operator=(QList<T> list) {
        if (list.isEmpty()) {
            m_list.reset();
        } else {
            m_list = std::move(list);
        }
        return *this;
    }

    const QList<T>& list() const {
        static const QList<T> none;
        return m_list ? *std::as_const(m_list) : none;
    }
    operator const QList<T>&() const { return list(); } // NOLINT(google-explicit-constructor)

    auto begin() const { return list().begin(); }
    auto end() const { return list().end(); }
    qsizetype size() const { return list().size(); }
    bool isEmpty() const noexcept { return !m_list; }
    const T& constFirst() const { return list().constFirst(); }

    void append(const T& item) {
        if (m_list) {
            m_list->append(item);
        } else {
            m_list = QList<T>{item};
        }
    }
    void clear() noexcept { m_list.reset(); }

    friend bool operator==(const SharedList& lhs, const SharedList& rhs) { return lhs.m_list == rhs.m_list; }
    friend bool operator==(const SharedList& lhs, const QList<T>& rhs) { return lhs.list() == rhs; }
    friend size_t qHash(const SharedList& list, size_t seed = 0) { return qHash(list.list(), seed); }

private:
    SharedOptional<QList<T>> m_list; // absent when empty
};

} // namespace corvalo
