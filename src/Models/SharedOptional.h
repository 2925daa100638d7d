#pragma once

#include <QSharedData>
#include <QSharedDataPointer>

#include <optional>
#include <utility>

namespace corvalo {

// An optional value kept behind one pointer and shared between copies until one of them
// changes it. For the bulky fields of a record that most records leave absent: an absent
// value costs the pointer only, and copying a record shares what is present. Reads look
// like std::optional; a write through a non-const accessor first gives this copy a value
// of its own. Equality compares the values.
template <typename T> class SharedOptional {
public:
    using value_type = T;

    SharedOptional() noexcept = default;
    SharedOptional(std::nullopt_t) noexcept {}
    SharedOptional(const T& value) : m_node(new Node(value)) {}
    SharedOptional(T&& value) : m_node(new Node(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) {
        if (value) {
            m_node = new Node(*value);
        }
    }
    SharedOptional(std::optional<T>&& value) {
        if (value) {
            m_node = new Node(*std::move(value));
        }
    }

    SharedOptional& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    bool has_value() const noexcept { return m_node.constData() != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    const T& operator*() const { return m_node.constData()->value; }
    T& operator*() { return m_node.data()->value; }
    const T* operator->() const { return &m_node.constData()->value; }
    T* operator->() { return &m_node.data()->value; }

    const T& value() const {
        if (!has_value()) {
            throw std::bad_optional_access();
        }
        return **this;
    }
    template <typename U> T value_or(U&& fallback) const {
        return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
    }

    void reset() noexcept { m_node.reset(); }
    template <typename... Arguments> T& emplace(Arguments&&... arguments) {
        m_node = new Node(T(std::forward<Arguments>(arguments)...));
        return **this;
    }

    // For code written against std::optional; copying a Qt value shares its data.
    operator std::optional<T>() const { return has_value() ? std::optional<T>(**this) : std::optional<T>(); }

    friend bool operator==(const SharedOptional& lhs, const SharedOptional& rhs) {
        if (lhs.m_node.constData() == rhs.m_node.constData()) {
            return true;
        }
        return lhs.has_value() && rhs.has_value() && *lhs == *rhs;
    }
    friend bool operator==(const SharedOptional& lhs, std::nullopt_t) noexcept { return !lhs.has_value(); }
    // Chosen over std::optional's own comparison with a value, which would take this for a
    // present value and find it unequal to an absent one.
    friend bool operator==(const SharedOptional& lhs, const std::optional<T>& rhs) {
        return lhs.has_value() == rhs.has_value() && (!rhs || *lhs == *rhs);
    }
    friend bool operator==(const SharedOptional& lhs, const T& rhs) { return lhs.has_value() && *lhs == rhs; }

private:
    struct Node : QSharedData {
        explicit Node(T value) : value(std::move(value)) {}
        T value;
    };

    QSharedDataPointer<Node> m_node;
};

} // namespace corvalo
