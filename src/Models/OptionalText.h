#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace corvalo {

// An optional text in the space of the text alone: absence is the null QString, and a
// present text is never null (an empty one is kept as a non-null empty string). Reads and
// writes as std::optional<QString> does; a record has many such fields, most of them
// absent or short.
class OptionalText {
public:
    using value_type = QString;

    OptionalText() noexcept = default;
    OptionalText(std::nullopt_t) noexcept {}
    OptionalText(const QString& text) : m_text(present(text)) {}
    OptionalText(QString&& text) : m_text(present(std::move(text))) {}
    OptionalText(const std::optional<QString>& text) {
        if (text) {
            m_text = present(*text);
        }
    }
    OptionalText(std::optional<QString>&& text) {
        if (text) {
            m_text = present(*std::move(text));
        }
    }
    OptionalText(const char*) = delete; // say what the text is: QStringLiteral

    OptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    bool has_value() const noexcept { return !m_text.isNull(); }
    explicit operator bool() const noexcept { return has_value(); }
    // Read only: a write through a reference could leave a present text null, that is absent.
    const QString& operator*() const noexcept { return m_text; }
    const QString* operator->() const noexcept { return &m_text; }
    const QString& value() const& {
        if (!has_value()) {
            throw std::bad_optional_access();
        }
        return m_text;
    }
    QString value_or(const QString& fallback) const { return has_value() ? m_text : fallback; }
    void reset() noexcept { m_text = QString(); }
    QString& emplace(const QString& text) {
        m_text = present(text);
        return m_text;
    }

    operator std::optional<QString>() const { // NOLINT(google-explicit-constructor)
        return has_value() ? std::optional<QString>(m_text) : std::nullopt;
    }

    friend bool operator==(const OptionalText& lhs, const OptionalText& rhs) {
        return lhs.has_value() == rhs.has_value() && lhs.m_text == rhs.m_text;
    }
    friend bool operator==(const OptionalText& lhs, const std::optional<QString>& rhs) {
        return lhs == OptionalText(rhs);
    }
    friend bool operator==(const OptionalText& lhs, const QString& rhs) {
        return lhs.has_value() && lhs.m_text == rhs;
    }
    friend bool operator==(const OptionalText& lhs, std::nullopt_t) { return !lhs.has_value(); }

private:
    static QString present(QString text) {
        if (text.isNull()) {
            static constexpr QChar none;
            return QString(&none, 0); // empty but not null
        }
        return text;
    }

    QString m_text;
};

} // namespace corvalo

Q_DECLARE_TYPEINFO(corvalo::OptionalText, Q_RELOCATABLE_TYPE);
