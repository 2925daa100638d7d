#include "UI/Library/SearchFolding.h"

#include "Models/InternedTexts.h"

#include <QTextBoundaryFinder>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace corvalo {

namespace {

bool isASCII(QStringView text) {
    for (const QChar unit : text) {
        if (unit.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

// Whether a code unit is a character that never joins a neighbour into one user-perceived
// character, so that there is a character boundary on both sides of it. Marks, joiners,
// Hangul jamo, prepended signs, the few other extending letters and everything outside
// the Basic Multilingual Plane (emoji sequences, flags) may join. A carriage return joins
// a following line feed, but a needle never holds either.
bool standsAlone(char16_t unit) {
    if (unit < 0x300) {
        return true;
    }
    if (QChar::isSurrogate(unit)) {
        return false;
    }
    switch (QChar::category(char32_t(unit))) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        break;
    }
    const auto within = [unit](char16_t first, char16_t last) { return unit >= first && unit <= last; };
    const bool hangulJamo = within(0x1100, 0x11FF) || within(0xA960, 0xA97F) || within(0xD7B0, 0xD7FF);
    const bool prepended = within(0x0600, 0x0605) || unit == 0x06DD || unit == 0x070F ||
                           within(0x0890, 0x0891) || unit == 0x08E2 || unit == 0x0D4E;
    const bool extending =
        within(0x200C, 0x200D) || within(0xFF9E, 0xFF9F) || unit == 0x0E33 || unit == 0x0EB3;
    return !hangulJamo && !prepended && !extending;
}

bool isLatin1(QStringView text) {
    for (const QChar unit : text) {
        if (unit.unicode() >= 0x100) {
            return false;
        }
    }
    return true;
}

bool everyUnitStandsAlone(QStringView text) {
    for (const QChar unit : text) {
        if (!standsAlone(unit.unicode())) {
            return false;
        }
    }
    return true;
}

// Folds in pieces of about this many code units: a large text is never held folded, or
// in ICU's own strings, a second time while it is folded.
constexpr qsizetype pieceLength = 64 * 1024;

// Qt's own folding, should ICU fail.
QString qtFolded(const QString& text) {
    return text.toCaseFolded().normalized(QString::NormalizationForm_C);
}

struct Normalizers {
    const icu::Normalizer2* decomposition = nullptr;
    const icu::Normalizer2* composition = nullptr;
};

std::optional<Normalizers> normalizers() {
    UErrorCode status = U_ZERO_ERROR;
    Normalizers result{icu::Normalizer2::getNFDInstance(status), icu::Normalizer2::getNFCInstance(status)};
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return result;
}

// Whether a piece may end before the code unit at `at`: nothing before it joins what
// folding makes of it in any step (decomposition, case folding, composition), so the two
// sides fold apart exactly as they fold together.
bool isFoldingBoundary(QStringView text, qsizetype at, const Normalizers& normalizers) {
    const char16_t unit = text.at(at).unicode();
    if (unit < 0x80) {
        return true;
    }
    if (QChar::isLowSurrogate(unit)) {
        return false;
    }
    const UChar32 character = QChar::isHighSurrogate(unit) && at + 1 < text.size()
                                  ? UChar32(QChar::surrogateToUcs4(unit, text.at(at + 1).unicode()))
                                  : UChar32(unit);
    if (!normalizers.decomposition->hasBoundaryBefore(character)) {
        return false;
    }
    icu::UnicodeString first;
    if (!normalizers.decomposition->getDecomposition(character, first)) {
        first = icu::UnicodeString(character);
    }
    icu::UnicodeString folded(first.char32At(0));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return normalizers.composition->hasBoundaryBefore(folded.char32At(0));
}

constexpr std::array<char, 256> lowerASCIITable = [] {
    std::array<char, 256> table{};
    for (int unit = 0; unit < 256; ++unit) {
        table[size_t(unit)] = char(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
    }
    return table;
}();

char lowerASCII(char unit) {
    return lowerASCIITable[uchar(unit)];
}

// Hands the folded text to `sink` piece after piece.
template <typename Sink> void foldInPieces(QStringView text, Sink&& sink) {
    if (isASCII(text)) {
        // Most copies are plain ASCII: folding is lower-casing, and nothing to normalise.
        QString piece;
        for (qsizetype start = 0; start < text.size(); start += pieceLength) {
            piece = QStringView(text).mid(start, pieceLength).toString();
            for (QChar& unit : piece) {
                if (unit >= u'A' && unit <= u'Z') {
                    unit = QChar(unit.unicode() + (u'a' - u'A'));
                }
            }
            sink(QStringView(piece));
        }
        return;
    }
    const auto icu = normalizers();
    if (!icu) {
        sink(QStringView(qtFolded(text.toString())));
        return;
    }
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + pieceLength, text.size());
        while (end < text.size() && !isFoldingBoundary(text, end, *icu)) {
            ++end;
        }
        UErrorCode status = U_ZERO_ERROR;
        // Read in place, never copied.
        const icu::UnicodeString source(false, reinterpret_cast<const UChar*>(text.utf16()) + start,
                                        int32_t(end - start));
        // Decomposed first, so that equivalent spellings fold alike (canonical caseless match).
        icu::UnicodeString folded = icu->decomposition->normalize(source, status);
        folded.foldCase(U_FOLD_CASE_DEFAULT);
        const icu::UnicodeString result = icu->composition->normalize(folded, status);
        if (U_SUCCESS(status)) {
            sink(QStringView(reinterpret_cast<const char16_t*>(result.getBuffer()), result.length()));
        } else {
            sink(QStringView(qtFolded(text.sliced(start, end - start).toString())));
        }
        start = end;
    }
}

} // namespace

QString searchFolded(const QString& text) {
    QString folded;
    folded.reserve(text.size());
    foldInPieces(text, [&](QStringView piece) { folded.append(piece); });
    return folded;
}

SearchNeedle::SearchNeedle(const QString& text)
    : m_folded(searchFolded(text)), m_matcher(m_folded), m_isLatin1(corvalo::isLatin1(m_folded)) {
    m_isASCII = corvalo::isASCII(m_folded);
    if (m_isLatin1) {
        m_latin1 = m_folded.toLatin1();
    }
    if (m_isASCII) {
        // Boyer-Moore-Horspool over both letter cases of the lower-case word.
        const qsizetype length = m_latin1.size();
        m_asciiShift.fill(std::max<qsizetype>(length, 1));
        for (qsizetype at = 0; at + 1 < length; ++at) {
            const char unit = m_latin1.at(at);
            m_asciiShift[uchar(unit)] = length - 1 - at;
            if (unit >= 'a' && unit <= 'z') {
                m_asciiShift[uchar(unit - ('a' - 'A'))] = length - 1 - at;
            }
        }
    }
}

bool SearchNeedle::isInASCII(QByteArrayView text) const {
    const qsizetype length = m_latin1.size();
    if (!m_isASCII || length > text.size()) {
        return false;
    }
    if (length == 0) {
        return true;
    }
    const char* word = m_latin1.constData();
    const char last = word[length - 1];
    const char* end = text.data() + text.size() - length;
    for (const char* at = text.data(); at <= end;) {
        const char tail = at[length - 1];
        if (lowerASCII(tail) == last) {
            qsizetype compared = 0;
            while (compared < length - 1 && lowerASCII(at[compared]) == word[compared]) {
                ++compared;
            }
            if (compared == length - 1) {
                return true;
            }
        }
        at += m_asciiShift[uchar(tail)];
    }
    return false;
}

FoldedSearchText::FoldedSearchText(const QList<RecordText>& fields, qsizetype prefixField) {
    if (!fields.isEmpty() && std::all_of(fields.cbegin(), fields.cend(),
                                         [](const RecordText& field) { return field.isASCII(); })) {
        keepASCII(fields, prefixField);
        return;
    }
    m_folded = std::make_unique<Folded>();
    Folded& f = *m_folded;
    qsizetype total = 0;
    for (const RecordText& field : fields) {
        total += field.size() + 1;
    }
    // Kept in Latin-1 for as long as every folded character is: ASCII fields are folded
    // straight into it, so that a large copy is never held folded a second time.
    f.isLatin1 = true;
    f.latin1.reserve(total);
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            appendFoldedPiece(u"\n", total);
        }
        const qsizetype start = f.isLatin1 ? f.latin1.size() : f.text.size();
        appendFolded(fields.at(index), total);
        if (index == prefixField) {
            m_prefixStart = start;
            f.prefixLength = (f.isLatin1 ? f.latin1.size() : f.text.size()) - start;
        }
    }
    if (f.isLatin1) {
        // Every Latin-1 character stands alone: no boundaries to keep either.
        f.latin1.squeeze();
        return;
    }
    f.text.squeeze();
    if (everyUnitStandsAlone(f.text)) {
        return;
    }
    f.boundaries.resize(f.text.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, f.text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
        f.boundaries.setBit(at);
    }
}

void FoldedSearchText::keepASCII(const QList<RecordText>& fields, qsizetype prefixField) {
    m_isASCII = true;
    const auto longest =
        std::max_element(fields.cbegin(), fields.cend(), [](const RecordText& lhs, const RecordText& rhs) {
            return lhs.size() < rhs.size();
        });
    const qsizetype longestField = longest - fields.cbegin();
    m_asciiLongest = *longest;
    m_prefixIsLongest = prefixField == longestField;
    qsizetype othersLength = 0;
    for (const RecordText& field : fields) {
        othersLength += field.size() + 1;
    }
    m_asciiOthers.reserve(othersLength - longest->size() - 1);
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index == longestField) {
            continue;
        }
        if (!m_asciiOthers.isEmpty()) {
            m_asciiOthers.append('\n');
        }
        if (index == prefixField) {
            m_prefixStart = m_asciiOthers.size();
            m_prefixLength = qint32(std::min<qsizetype>(fields.at(index).size(), INT32_MAX));
        }
        m_asciiOthers.append(fields.at(index).ascii());
    }
    // Most records name one of a few applications and nothing else besides their text.
    m_asciiOthers = InternedTexts::sharedASCIIForm(m_asciiOthers);
}

void FoldedSearchText::appendFolded(const RecordText& field, qsizetype expectedLength) {
    if (!field.isASCII()) {
        foldInPieces(field.utf16(), [&](QStringView piece) { appendFoldedPiece(piece, expectedLength); });
        return;
    }
    // ASCII folds to its lower case, straight from the record's bytes.
    Folded& f = *m_folded;
    const QByteArrayView ascii = field.ascii();
    if (f.isLatin1) {
        const qsizetype start = f.latin1.size();
        f.latin1.resize(start + ascii.size());
        std::transform(ascii.begin(), ascii.end(), f.latin1.begin() + start, lowerASCII);
        return;
    }
    for (qsizetype start = 0; start < ascii.size(); start += pieceLength) {
        QByteArray piece = ascii.sliced(start, std::min(pieceLength, ascii.size() - start)).toByteArray();
        std::transform(piece.begin(), piece.end(), piece.begin(), lowerASCII);
        f.text.append(QLatin1StringView(piece));
    }
}

void FoldedSearchText::appendFoldedPiece(QStringView piece, qsizetype expectedLength) {
    Folded& f = *m_folded;
    if (f.isLatin1 && isLatin1(piece)) {
        const qsizetype start = f.latin1.size();
        f.latin1.resize(start + piece.size());
        std::transform(piece.begin(), piece.end(), f.latin1.begin() + start,
                       [](QChar unit) { return char(unit.unicode()); });
        return;
    }
    if (f.isLatin1) {
        // The first character beyond Latin-1: what was folded so far moves to UTF-16.
        f.isLatin1 = false;
        f.text.reserve(std::max(expectedLength, f.latin1.size() + piece.size()));
        f.text.append(QLatin1StringView(f.latin1));
        f.latin1 = QByteArray();
    }
    f.text.append(piece);
}

bool FoldedSearchText::contains(const SearchNeedle& needle) const {
    const qsizetype length = needle.folded().size();
    if (length == 0) {
        return true;
    }
    if (m_isASCII) {
        // An ASCII text folds to ASCII: a word with any other character is not in it.
        return needle.isASCII() &&
               (needle.isInASCII(m_asciiLongest.ascii()) || needle.isInASCII(m_asciiOthers));
    }
    if (!m_folded) {
        return false;
    }
    const Folded& f = *m_folded;
    if (f.isLatin1) {
        // A character beyond Latin-1 is in no such text.
        return needle.isLatin1() && memmem(f.latin1.constData(), size_t(f.latin1.size()),
                                           needle.latin1().constData(), size_t(length)) != nullptr;
    }
    const QStringMatcher& matcher = needle.matcher();
    for (qsizetype at = matcher.indexIn(f.text); at >= 0; at = matcher.indexIn(f.text, at + 1)) {
        if (coversWholeCharacters(at, length)) {
            return true;
        }
    }
    return false;
}

bool FoldedSearchText::startsWith(QStringView foldedNeedle) const {
    if (m_isASCII) {
        const QByteArrayView prefix =
            m_prefixIsLongest    ? m_asciiLongest.ascii()
            : m_prefixStart >= 0 ? QByteArrayView(m_asciiOthers).sliced(m_prefixStart, m_prefixLength)
                                 : QByteArrayView();
        return (m_prefixIsLongest || m_prefixStart >= 0) && isASCII(foldedNeedle) &&
               QLatin1StringView(prefix).startsWith(foldedNeedle, Qt::CaseInsensitive);
    }
    if (!m_folded || m_prefixStart < 0 || foldedNeedle.size() > m_folded->prefixLength) {
        return false;
    }
    const Folded& f = *m_folded;
    if (f.isLatin1) {
        const char* prefix = f.latin1.constData() + m_prefixStart;
        for (qsizetype at = 0; at < foldedNeedle.size(); ++at) {
            if (foldedNeedle[at].unicode() != uchar(prefix[at])) {
                return false;
            }
        }
        return true;
    }
    return QStringView(f.text).sliced(m_prefixStart, foldedNeedle.size()) == foldedNeedle &&
           coversWholeCharacters(m_prefixStart, foldedNeedle.size());
}

bool FoldedSearchText::isBoundary(qsizetype position) const {
    return m_folded->boundaries.isEmpty() || m_folded->boundaries.testBit(position);
}

bool FoldedSearchText::coversWholeCharacters(qsizetype start, qsizetype length) const {
    return isBoundary(start) && isBoundary(start + length);
}

} // namespace corvalo
