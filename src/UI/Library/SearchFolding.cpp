#include "UI/Library/SearchFolding.h"

#include "Models/InternedTexts.h"

#include <QLocale>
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

// Whether the user's locale writes the capital of "i" with a dot (Turkish, Azerbaijani):
// there "İ" folds to the plain "i", as a Turkish reader expects "istanbul" to find
// "İstanbul". Elsewhere it folds to "i" with a combining dot above.
bool foldsDottedCapitalIToI() {
    const QLocale::Language language = QLocale().language();
    return language == QLocale::Turkish || language == QLocale::Azerbaijani;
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
    QString withPlainI;
    if (text.contains(u'\u0130') && foldsDottedCapitalIToI()) {
        withPlainI = text.toString().replace(u'\u0130', u'i');
        text = withPlainI;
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
    qsizetype total = 0;
    for (const RecordText& field : fields) {
        total += field.size() + 1;
    }
    // Kept in Latin-1 for as long as every folded character is: ASCII fields are folded
    // straight into it, so that a large copy is never held folded a second time.
    m_form = Form::latin1;
    m_text.reserve(total);
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            appendFoldedPiece(u"\n", total);
        }
        const qsizetype start = foldedLength();
        appendFolded(fields.at(index), total);
        if (index == prefixField) {
            m_prefixStart = start;
            m_prefixLength = qint32(std::min<qsizetype>(foldedLength() - start, INT32_MAX));
        }
    }
    m_text.squeeze();
    // Every Latin-1 character stands alone: no boundaries to keep.
    if (m_form == Form::utf16 && !everyUnitStandsAlone(foldedUTF16())) {
        markBoundaries();
    }
}

void FoldedSearchText::keepASCII(const QList<RecordText>& fields, qsizetype prefixField) {
    m_form = Form::ascii;
    const auto longest =
        std::max_element(fields.cbegin(), fields.cend(), [](const RecordText& lhs, const RecordText& rhs) {
            return lhs.size() < rhs.size();
        });
    const qsizetype longestField = longest - fields.cbegin();
    m_text = longest->sharedASCII();
    m_prefixIsLongest = prefixField == longestField;
    if (fields.size() == 1) {
        return;
    }
    qsizetype othersLength = 0;
    for (const RecordText& field : fields) {
        othersLength += field.size() + 1;
    }
    m_others.reserve(othersLength - longest->size() - 1);
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index == longestField) {
            continue;
        }
        if (!m_others.isEmpty()) {
            m_others.append('\n');
        }
        if (index == prefixField) {
            m_prefixStart = m_others.size();
            m_prefixLength = qint32(std::min<qsizetype>(fields.at(index).size(), INT32_MAX));
        }
        m_others.append(fields.at(index).ascii());
    }
    // Most records name one of a few applications and nothing else besides their text.
    m_others = InternedTexts::sharedASCIIForm(m_others);
}

template <typename Unit> Unit* FoldedSearchText::extend(qsizetype length) {
    const qsizetype start = m_text.size();
    m_text.resize(start + length * qsizetype(sizeof(Unit)));
    return reinterpret_cast<Unit*>(m_text.data() + start);
}

qsizetype FoldedSearchText::foldedLength() const {
    return m_form == Form::utf16 ? m_text.size() / 2 : m_text.size();
}

QStringView FoldedSearchText::foldedUTF16() const {
    return QStringView(reinterpret_cast<const char16_t*>(m_text.constData()), m_text.size() / 2);
}

void FoldedSearchText::appendFolded(const RecordText& field, qsizetype expectedLength) {
    if (!field.isASCII()) {
        foldInPieces(field.utf16(), [&](QStringView piece) { appendFoldedPiece(piece, expectedLength); });
        return;
    }
    // ASCII folds to its lower case, straight from the record's bytes.
    const QByteArrayView ascii = field.ascii();
    if (m_form == Form::latin1) {
        std::transform(ascii.begin(), ascii.end(), extend<char>(ascii.size()), lowerASCII);
        return;
    }
    std::transform(ascii.begin(), ascii.end(), extend<char16_t>(ascii.size()),
                   [](char unit) { return char16_t(uchar(lowerASCII(unit))); });
}

void FoldedSearchText::appendFoldedPiece(QStringView piece, qsizetype expectedLength) {
    if (m_form == Form::latin1 && isLatin1(piece)) {
        std::transform(piece.begin(), piece.end(), extend<char>(piece.size()),
                       [](QChar unit) { return char(unit.unicode()); });
        return;
    }
    if (m_form == Form::latin1) {
        // The first character beyond Latin-1: what was folded so far moves to UTF-16.
        const QByteArray latin1 = std::exchange(m_text, QByteArray());
        m_form = Form::utf16;
        m_text.reserve(2 * std::max(expectedLength, latin1.size() + piece.size()));
        std::transform(latin1.begin(), latin1.end(), extend<char16_t>(latin1.size()),
                       [](char unit) { return char16_t(uchar(unit)); });
    }
    appendUTF16(piece);
}

void FoldedSearchText::appendUTF16(QStringView piece) {
    std::copy(piece.utf16(), piece.utf16() + piece.size(), extend<char16_t>(piece.size()));
}

void FoldedSearchText::markBoundaries() {
    const QStringView text = foldedUTF16();
    m_others = QByteArray((text.size() + 1 + 7) / 8, '\0');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar*>(text.data()),
                               text.size());
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
        m_others[at / 8] = char(uchar(m_others.at(at / 8)) | (1u << (at % 8)));
    }
}

bool FoldedSearchText::contains(const SearchNeedle& needle) const {
    const qsizetype length = needle.folded().size();
    if (length == 0) {
        return true;
    }
    switch (m_form) {
    case Form::none:
        return false;
    case Form::ascii:
        // An ASCII text folds to ASCII: a word with any other character is not in it.
        return needle.isASCII() && (needle.isInASCII(m_text) || needle.isInASCII(m_others));
    case Form::latin1:
        // A character beyond Latin-1 is in no such text.
        return needle.isLatin1() && memmem(m_text.constData(), size_t(m_text.size()),
                                           needle.latin1().constData(), size_t(length)) != nullptr;
    case Form::utf16:
        break;
    }
    const QStringView text = foldedUTF16();
    const QStringMatcher& matcher = needle.matcher();
    for (qsizetype at = matcher.indexIn(text); at >= 0; at = matcher.indexIn(text, at + 1)) {
        if (coversWholeCharacters(at, length)) {
            return true;
        }
    }
    return false;
}

bool FoldedSearchText::startsWith(QStringView foldedNeedle) const {
    if (m_form == Form::ascii) {
        const QByteArrayView prefix = m_prefixIsLongest ? QByteArrayView(m_text)
                                      : m_prefixStart >= 0
                                          ? QByteArrayView(m_others).sliced(m_prefixStart, m_prefixLength)
                                          : QByteArrayView();
        return (m_prefixIsLongest || m_prefixStart >= 0) && isASCII(foldedNeedle) &&
               QLatin1StringView(prefix).startsWith(foldedNeedle, Qt::CaseInsensitive);
    }
    if (m_form == Form::none || m_prefixStart < 0 || foldedNeedle.size() > m_prefixLength) {
        return false;
    }
    if (m_form == Form::latin1) {
        const char* prefix = m_text.constData() + m_prefixStart;
        for (qsizetype at = 0; at < foldedNeedle.size(); ++at) {
            if (foldedNeedle[at].unicode() != uchar(prefix[at])) {
                return false;
            }
        }
        return true;
    }
    return foldedUTF16().sliced(m_prefixStart, foldedNeedle.size()) == foldedNeedle &&
           coversWholeCharacters(m_prefixStart, foldedNeedle.size());
}

bool FoldedSearchText::isBoundary(qsizetype position) const {
    return m_others.isEmpty() || (uchar(m_others.at(position / 8)) >> (position % 8) & 1u) != 0;
}

bool FoldedSearchText::coversWholeCharacters(qsizetype start, qsizetype length) const {
    return isBoundary(start) && isBoundary(start + length);
}

} // namespace corvalo
