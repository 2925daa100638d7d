#pragma once

#include "Models/RecordText.h"

#include <QBitArray>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QStringView>

#include <array>
#include <memory>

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
    const void* data() const {
        if (m_isASCII) {
            return m_asciiLongest.ascii().data();
        }
        if (!m_folded) {
            return nullptr;
        }
        return m_folded->isLatin1 ? static_cast<const void*>(m_folded->latin1.constData())
                                  : m_folded->text.constData();
    }

private:
    // `expectedLength`: about how long the whole folded text will be.
    void keepASCII(const QList<RecordText>& fields, qsizetype prefixField);
    void appendFolded(const RecordText& field, qsizetype expectedLength);
    void appendFoldedPiece(QStringView piece, qsizetype expectedLength);
    bool isBoundary(qsizetype position) const;
    bool coversWholeCharacters(qsizetype start, qsizetype length) const;

    // The folded texts, one after another, when some text is not ASCII.
    struct Folded {
        QString text; // empty when the text is kept in latin1
        QByteArray latin1;
        bool isLatin1 = false;
        qsizetype prefixLength = 0;
        // Set where a character ends, when the folded text holds characters that can
        // join with their neighbours; empty when every position is a boundary.
        QBitArray boundaries;
    };

    // When every text is ASCII, the texts as they are: the longest shared with the record,
    // the others one after another, separated by line feeds. Else the folded texts are
    // kept instead.
    bool m_isASCII = false;
    bool m_prefixIsLongest = false;
    qint32 m_prefixLength = 0; // of a prefix text among the others, which are short
    RecordText m_asciiLongest;
    QByteArray m_asciiOthers;
    // The prefix text's position among the texts, or where it starts in the folded texts.
    qsizetype m_prefixStart = -1;
    std::unique_ptr<Folded> m_folded;
};

} // namespace corvalo
