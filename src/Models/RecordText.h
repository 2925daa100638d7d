#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <variant>

namespace corvalo {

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
    // Always the ASCII form for an ASCII text, so equal texts are held in the same form.
    std::variant<QByteArray, QString> m_value;
};

} // namespace corvalo
