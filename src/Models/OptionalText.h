#pragma once

#include "Models/InternedTexts.h"

#include <QString>

#include <optional>

namespace corvalo {

// An optional short text that many records repeat, such as the name of the application
// copied from, in the space of one pointer: a present text is a node of InternedTexts,
// shared by every record that names it, and absence is no node. A present text is never
// null (an empty one reads as a non-null empty string). Reads and writes as
// std::optional<QString> does.
class OptionalText {
public:
    using value_type = QString;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(const QString& text) : m_node(InternedTexts::shared(text)) {}
    OptionalText(const std::optional<QString>& text) {
        if (text) {
            m_node = InternedTexts::shared(*text);
        }
    }
    OptionalText(const char*) = delete; // say what the text is: QStringLiteral

    OptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    bool has_value() const noexcept { return m_node.data() != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    // Read only: the node is shared with other records.
    const QString& operator*() const noexcept { return m_node->text; }
    const QString* operator->() const noexcept { return &m_node->text; }
    const QString& value() const& {
        if (!has_value()) {
            throw std::bad_optional_access();
        }
        return m_node->text;
    }
    QString value_or(const QString& fallback) const { return has_value() ? m_node->text : fallback; }
    void reset() noexcept { m_node.reset(); }

    operator std::optional<QString>() const { // NOLINT(google-explicit-constructor)
        return has_value() ? std::optional<QString>(m_node->text) : std::nullopt;
    }

    friend bool operator==(const OptionalText& lhs, const OptionalText& rhs) {
        if (lhs.m_node == rhs.m_node) {
            return true;
        }
        return lhs.has_value() && rhs.has_value() && *lhs == *rhs;
    }
    friend bool operator==(const OptionalText& lhs, const std::optional<QString>& rhs) {
        return lhs.has_value() == rhs.has_value() && (!rhs || *lhs == *rhs);
    }
    friend bool operator==(const OptionalText& lhs, const QString& rhs) {
        return lhs.has_value() && *lhs == rhs;
    }
    friend bool operator==(const OptionalText& lhs, std::nullopt_t) { return !lhs.has_value(); }

private:
    InternedTexts::NodePointer m_node;
};

} // namespace corvalo

Q_DECLARE_TYPEINFO(corvalo::OptionalText, Q_RELOCATABLE_TYPE);
