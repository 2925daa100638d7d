#include "Models/TextRules.h"

#include <algorithm>

namespace corvalo::text {

bool isNewline(char32_t scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isWhitespaceOrNewline(char32_t scalar) {
    return scalar == 0x09 || isNewline(scalar) || QChar::category(scalar) == QChar::Separator_Space;
}

QString trimmed(const QString& text) {
    // Every character of the class lies in the BMP, so single code units suffice;
    // a surrogate is never white space.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhitespaceOrNewline(text.at(start).unicode())) {
        ++start;
    }
    while (end > start && isWhitespaceOrNewline(text.at(end - 1).unicode())) {
        --end;
    }
    return (start == 0 && end == text.size()) ? text : text.mid(start, end - start);
}

bool fitsUTF8Bytes(const QString& text, qsizetype maximum) {
    return text.size() <= maximum && text.toUtf8().size() <= maximum;
}

QString normalizedForComparison(const QString& text) {
    return trimmed(text.normalized(QString::NormalizationForm_C));
}

qsizetype commonPrefixLength(QStringView one, QStringView other) {
    constexpr qsizetype block = 4096;
    const qsizetype shorter = std::min(one.size(), other.size());
    qsizetype common = 0;
    while (common + block <= shorter && one.mid(common, block) == other.mid(common, block)) {
        common += block;
    }
    while (common < shorter && one.at(common) == other.at(common)) {
        ++common;
    }
    return common;
}

} // namespace corvalo::text
