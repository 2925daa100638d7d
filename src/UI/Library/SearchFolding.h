#pragma once

#include "Models/RecordText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QStringView>

#include <array>

namespace corvalo {

// The library search compares texts without regard to letter case but with regard to
// diacritics and character widths ("é" is not "e", "Ａ" is not "A"), and canonically
// equivalent spellings count as equal. Both sides are brought to one form first: full
// Unicode case folding, then NFC.
QString searchFolded(const QString& text);

// A folded word prepared once per query for searching every item's texts.
class SearchNeedle {
public:
    explicit SearchNeedle(const QString& text);

    const QString& folded() const { return m_folded; }
    const QStringMatcher& matcher() const { return m_matcher; }
    // The folded word in Latin-1, for texts kept so; false when it holds other characters.
    bool isLatin1() const { return m_isLatin1; }
    const QByteArray& latin1() const { return m_latin1; }
    // For an ASCII word: whether it is in an unfolded ASCII text, where folding is
    // lower-casing.
    bool isASCII() const { return m_isASCII; }
    bool isInASCII(QByteArrayView text) const;

private:
    QString m_folded;
    QStringMatcher m_matcher;
    bool m_isASCII = false;
    // For an ASCII word: how far the search may move on after each text character.
    std::array<qsizetype, 256> m_asciiShift{};
    QByteArray m_latin1;
    bool m_isLatin1 = false;
};

// Folded texts prepared for repeated substring and prefix tests. A match covers whole
// user-perceived characters: "e" is not found inside an "e" with a combining accent.
// The texts are kept as one string, separated by line feeds; a needle never holds
// white space, so no match spans two texts. Most folded texts are Latin-1 and are kept
// in one byte per character: half the memory, and a byte search. Texts that are all
// ASCII are not folded at all: they are shared with the record as they are, since
// folding them is lower-casing, and compared without regard to case.
//
// One is kept for every item of a long history, so it is small: two byte arrays, whose
// use depends on the form the texts are kept in, and a few integers.
class FoldedSearchText {
public:
    FoldedSearchText() = default;
    // `prefixField`: the position in `fields` of the one text that `startsWith` tests,
    // or -1 for none.
    FoldedSearchText(const QList<RecordText>& fields, qsizetype prefixField);

    // Whether some text contains the needle; the empty needle is everywhere.
    bool contains(const SearchNeedle& needle) const;
    // Whether the prefix text begins with the folded needle; false without a prefix text.
    bool startsWith(QStringView foldedNeedle) const;

    // Where the folded characters are, for asking the processor to fetch them early.
    const void* data() const { return m_form == Form::none ? nullptr : m_text.constData(); }

private:
    enum class Form : quint8 {
        none,
        // Every text ASCII: m_text is the longest as the record holds it, m_others the
        // others one after another, separated by line feeds.
        ascii,
        // m_text holds the folded texts, one byte per character.
        latin1,
        // m_text holds the folded texts' UTF-16 units; m_others has a bit set where a
        // character ends, when some characters can join their neighbours (else it is
        // empty: every position is a boundary).
        utf16,
    };

    void keepASCII(const QList<RecordText>& fields, qsizetype prefixField);
    // `expectedLength`: about how long the whole folded text will be.
    void appendFolded(const RecordText& field, qsizetype expectedLength);
    void appendFoldedPiece(QStringView piece, qsizetype expectedLength);
    void appendUTF16(QStringView piece);
    // Makes room for `length` more folded characters at the end and returns where they go.
    template <typename Unit> Unit* extend(qsizetype length);
    qsizetype foldedLength() const;
    QStringView foldedUTF16() const;
    void markBoundaries();
    bool isBoundary(qsizetype position) const;
    bool coversWholeCharacters(qsizetype start, qsizetype length) const;

    QByteArray m_text;
    QByteArray m_others;
    // Where the prefix text starts in m_others (ASCII) or in the folded texts, -1 for none
    // (or, in ASCII, when it is the longest text).
    qsizetype m_prefixStart = -1;
    qint32 m_prefixLength = 0;
    Form m_form = Form::none;
    bool m_prefixIsLongest = false;
};

} // namespace corvalo
