#pragma once

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <optional>

// Text comparisons in which canonically equivalent Unicode sequences count as equal
// (a precomposed "é" and "e" followed by a combining accent), as the semantic tags
// and the values offered from them require. Otherwise exact and case-sensitive.
namespace corvalo::text {

// The NFC form: the key to use where texts go into sets or are compared.
QString canonical(const QString& text);

// Orders by Unicode scalar values after NFC, without locale: negative, zero or positive.
int compareByScalars(const QString& lhs, const QString& rhs);

// The user-perceived characters (extended grapheme clusters) of a text, in order.
QStringList characters(const QString& text);

// The rest of `text` after `prefix`, when `text` starts with `prefix` character for
// character (up to canonical equivalence); absent otherwise. The rest keeps its form.
std::optional<QString> afterPrefix(const QString& text, const QString& prefix);

// A text prepared for repeated substring searches. A match must cover whole
// user-perceived characters: "e" is not found inside an accented "é".
class CanonicalSearchText {
public:
    explicit CanonicalSearchText(const QString& text);

    bool contains(const QString& needle) const;

private:
    QString m_text;
    mutable QTextBoundaryFinder m_characters;
};

} // namespace corvalo::text
