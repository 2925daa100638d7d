#pragma once

#include <QString>

// The character classes every normaliser of the program shares.
namespace corvalo::text {

// White space and line breaks: the space separators (Zs), U+0009, U+000A to U+000D,
// U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t scalar);
// Line breaks: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t scalar);

// Trims white space and line breaks from both ends.
QString trimmed(const QString& text);

// Whether the text's UTF-8 form has at most `maximum` bytes. A text of more UTF-16 units
// than that is turned away unconverted (each unit takes at least one byte).
bool fitsUTF8Bytes(const QString& text, qsizetype maximum);

// How many units at the start the two texts share. Compared a block at a time: the texts
// of a growing answer share all but their ends.
qsizetype commonPrefixLength(QStringView one, QStringView other);

// Unicode Normalization Form C, then trimmed.
QString normalizedForComparison(const QString& text);

} // namespace corvalo::text
