#pragma once

#include <QBitArray>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QStringView>

namespace corvalo {

// The library search compares texts without regard to letter case but with regard to
// diacritics and character widths ("é" is not "e", "Ａ" is not "A"), and canonically
// equivalent spellings count as equal. Both sides are brought to one form first: full
// Unicode case folding, then NFC.
QString searchFolded(const QString& text);

// A folded word prepared once per query for searching every item's texts.
class SearchNeedle {
public:
    explicit SearchNeedle(const QString& text) : m_folded(searchFolded(text)), m_matcher(m_folded) {}

    const QString& folded() const { return m_folded; }
    const QStringMatcher& matcher() const { return m_matcher; }

private:
    QString m_folded;
    QStringMatcher m_matcher;
};

// Folded texts prepared for repeated substring and prefix tests. A match covers whole
// user-perceived characters: "e" is not found inside an "e" with a combining accent.
// The texts are kept as one string, separated by line feeds; a needle never holds
// white space, so no match spans two texts.
class FoldedSearchText {
public:
    FoldedSearchText() = default;
    // `prefixField`: the position in `fields` of the one text that `startsWith` tests,
    // or -1 for none.
    FoldedSearchText(const QStringList& fields, qsizetype prefixField);

    // Whether some text contains the needle; the empty needle is everywhere.
    bool contains(const SearchNeedle& needle) const;
    // Whether the prefix text begins with the folded needle; false without a prefix text.
    bool startsWith(QStringView foldedNeedle) const;

private:
    bool isBoundary(qsizetype position) const;
    bool coversWholeCharacters(qsizetype start, qsizetype length) const;

    QString m_folded;
    qsizetype m_prefixStart = -1;
    qsizetype m_prefixLength = 0;
    // Set where a character ends, when the folded text holds characters that can join
    // with their neighbours; empty when every position is a boundary.
    QBitArray m_boundaries;
};

} // namespace corvalo
