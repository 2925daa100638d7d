#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

namespace corvalo {

// Whether every UTF-16 unit of the text is ASCII (below 0x80). Vectorised: a copy of
// many megabytes is looked at in a few milliseconds.
bool isAllASCII(QStringView text) noexcept;

// A record's text. Most copies are plain ASCII: such a text is kept in one byte per
// character, half of what a QString takes, and any other text as a QString. It reads
// back as the same QString either way, and two texts are equal exactly when their
// characters are. Copies share the characters, as QString's do.
class RecordText {
public:
    RecordText() = default;
    RecordText(const QString& text); // NOLINT(google-explicit-constructor): a record text is its text
    RecordText(QStringView text);    // NOLINT(google-explicit-constructor)
    // Bytes the caller has found to be ASCII, kept as they are without looking again.
    static RecordText fromCheckedASCII(QByteArray&& ascii);

    QString toString() const;
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)
    QByteArray toUtf8() const;

    // In UTF-16 units, as QString counts.
    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    QChar at(qsizetype position) const;
    // The units [position, position + length) as QString::mid takes them, converting only those.
    QString mid(qsizetype position, qsizetype length = -1) const;

    // Which form the text is kept in: ascii() when every character is ASCII, else utf16().
    bool isASCII() const { return std::holds_alternative<QByteArray>(m_value); }
    QByteArrayView ascii() const;
    // The ASCII form sharing the text's bytes, for keeping it beside the record at no
    // cost; empty for a text kept as UTF-16.
    QByteArray sharedASCII() const;
    QStringView utf16() const;

    friend bool operator==(const RecordText& lhs, const RecordText& rhs) {
        return lhs.m_value == rhs.m_value;
    }
    friend bool operator==(const RecordText& lhs, const QString& rhs);
    friend size_t qHash(const RecordText& text, size_t seed = 0) {
        if (const auto* ascii = std::get_if<QByteArray>(&text.m_value)) {
            return qHash(*ascii, seed); // an ASCII text is never held as a QString
        }
        return qHash(std::get<QString>(text.m_value), seed);
    }

private:
    friend class OptionalRecordText;

    // A null UTF-16 form, which no text takes: an ASCII text, even an empty one, is held in
    // bytes, and any other text has at least one character.
    struct AbsentForm {};
    explicit RecordText(AbsentForm) noexcept : m_value(std::in_place_type<QString>) {}
    bool isAbsentForm() const noexcept {
        const auto* text = std::get_if<QString>(&m_value);
        return text && text->isNull();
    }

    // Always the ASCII form for an ASCII text, so equal texts are held in the same form.
    std::variant<QByteArray, QString> m_value;
};

// A record's text or none, in the space of the text alone: absence is the one form of
// RecordText that no text takes, so it needs no flag of its own. Reads and writes as
// std::optional<RecordText> does.
class OptionalRecordText {
public:
    using value_type = RecordText;

    OptionalRecordText() noexcept : m_text(RecordText::AbsentForm{}) {}
    OptionalRecordText(std::nullopt_t) noexcept : OptionalRecordText() {}
    OptionalRecordText(RecordText text) noexcept : m_text(std::move(text)) {}
    OptionalRecordText(const QString& text) : m_text(text) {}
    OptionalRecordText(const std::optional<RecordText>& text) : OptionalRecordText() {
        if (text) {
            m_text = *text;
        }
    }
    OptionalRecordText(const std::optional<QString>& text) : OptionalRecordText() {
        if (text) {
            m_text = RecordText(*text);
        }
    }

    OptionalRecordText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }

    bool has_value() const noexcept { return !m_text.isAbsentForm(); }
    explicit operator bool() const noexcept { return has_value(); }
    const RecordText& operator*() const noexcept { return m_text; }
    // Whatever text is written through it, the value stays present.
    RecordText& operator*() noexcept { return m_text; }
    const RecordText* operator->() const noexcept { return &m_text; }
    const RecordText& value() const {
        if (!has_value()) {
            throw std::bad_optional_access();
        }
        return m_text;
    }
    RecordText value_or(const RecordText& fallback) const { return has_value() ? m_text : fallback; }
    void reset() noexcept { m_text = RecordText(RecordText::AbsentForm{}); }

    operator std::optional<RecordText>() const { // NOLINT(google-explicit-constructor)
        return has_value() ? std::optional<RecordText>(m_text) : std::nullopt;
    }

    // The absent form equals only itself.
    friend bool operator==(const OptionalRecordText&, const OptionalRecordText&) = default;
    friend bool operator==(const OptionalRecordText& lhs, std::nullopt_t) noexcept {
        return !lhs.has_value();
    }
    friend bool operator==(const OptionalRecordText& lhs, const RecordText& rhs) {
        return lhs.has_value() && lhs.m_text == rhs;
    }
    friend bool operator==(const OptionalRecordText& lhs, const QString& rhs) {
        return lhs.has_value() && lhs.m_text == rhs;
    }

private:
    RecordText m_text;
};

} // namespace corvalo
