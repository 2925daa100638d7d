#include "UI/Library/SearchFolding.h"

#include <QTextBoundaryFinder>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstring>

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

QString foldedWithICU(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        return text.toCaseFolded().normalized(QString::NormalizationForm_C);
    }
    const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()),
                                    static_cast<int32_t>(text.size()));
    // Decomposed first, so that equivalent spellings fold alike (canonical caseless match).
    icu::UnicodeString folded = decomposition->normalize(source, status);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString result = composition->normalize(folded, status);
    if (U_FAILURE(status)) {
        return text.toCaseFolded().normalized(QString::NormalizationForm_C);
    }
    return QString(reinterpret_cast<const QChar*>(result.getBuffer()), result.length());
}

} // namespace

QString searchFolded(const QString& text) {
    if (isASCII(text)) {
        // Most copies are plain ASCII: folding is lower-casing, and nothing to normalise.
        return text.toLower();
    }
    return foldedWithICU(text);
}

SearchNeedle::SearchNeedle(const QString& text)
    : m_folded(searchFolded(text)), m_matcher(m_folded), m_isLatin1(corvalo::isLatin1(m_folded)) {
    if (m_isLatin1) {
        m_latin1 = m_folded.toLatin1();
    }
}

FoldedSearchText::FoldedSearchText(const QStringList& fields, qsizetype prefixField) {
    qsizetype total = 0;
    for (const QString& field : fields) {
        total += field.size() + 1;
    }
    m_folded.reserve(total);
    for (qsizetype index = 0; index < fields.size(); ++index) {
        if (index > 0) {
            m_folded.append(QLatin1Char('\n'));
        }
        const QString folded = searchFolded(fields.at(index));
        if (index == prefixField) {
            m_prefixStart = m_folded.size();
            m_prefixLength = folded.size();
        }
        m_folded.append(folded);
    }
    if (isLatin1(m_folded)) {
        // Every Latin-1 character stands alone: no boundaries to keep either.
        m_latin1 = m_folded.toLatin1();
        m_isLatin1 = true;
        m_folded = QString();
        return;
    }
    m_folded.squeeze();
    if (everyUnitStandsAlone(m_folded)) {
        return;
    }
    m_boundaries.resize(m_folded.size() + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_folded);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary()) {
        m_boundaries.setBit(at);
    }
}

bool FoldedSearchText::contains(const SearchNeedle& needle) const {
    const qsizetype length = needle.folded().size();
    if (length == 0) {
        return true;
    }
    if (m_isLatin1) {
        // A character beyond Latin-1 is in no such text.
        return needle.isLatin1() && memmem(m_latin1.constData(), size_t(m_latin1.size()),
                                           needle.latin1().constData(), size_t(length)) != nullptr;
    }
    const QStringMatcher& matcher = needle.matcher();
    for (qsizetype at = matcher.indexIn(m_folded); at >= 0; at = matcher.indexIn(m_folded, at + 1)) {
        if (coversWholeCharacters(at, length)) {
            return true;
        }
    }
    return false;
}

bool FoldedSearchText::startsWith(QStringView foldedNeedle) const {
    if (m_prefixStart < 0 || foldedNeedle.size() > m_prefixLength) {
        return false;
    }
    if (m_isLatin1) {
        const char* prefix = m_latin1.constData() + m_prefixStart;
        for (qsizetype at = 0; at < foldedNeedle.size(); ++at) {
            if (foldedNeedle[at].unicode() != uchar(prefix[at])) {
                return false;
            }
        }
        return true;
    }
    return QStringView(m_folded).sliced(m_prefixStart, foldedNeedle.size()) == foldedNeedle &&
           coversWholeCharacters(m_prefixStart, foldedNeedle.size());
}

bool FoldedSearchText::isBoundary(qsizetype position) const {
    return m_boundaries.isEmpty() || m_boundaries.testBit(position);
}

bool FoldedSearchText::coversWholeCharacters(qsizetype start, qsizetype length) const {
    return isBoundary(start) && isBoundary(start + length);
}

} // namespace corvalo
