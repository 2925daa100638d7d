#include "Models/CanonicalText.h"

namespace corvalo::text {

QString canonical(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

int compareByScalars(const QString& lhs, const QString& rhs) {
    // UTF-16 order differs from scalar order only between surrogates and U+E000...U+FFFF,
    // so compare scalar by scalar.
    const QList<uint> left = canonical(lhs).toUcs4();
    const QList<uint> right = canonical(rhs).toUcs4();
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (left.at(i) != right.at(i)) {
            return left.at(i) < right.at(i) ? -1 : 1;
        }
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

QStringList characters(const QString& text) {
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        result.append(text.mid(start, next - start));
        start = next;
    }
    return result;
}

std::optional<QString> afterPrefix(const QString& text, const QString& prefix) {
    const QStringList prefixCharacters = characters(prefix);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (const QString& expected : prefixCharacters) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= 0 || canonical(text.mid(start, next - start)) != canonical(expected)) {
            return std::nullopt;
        }
        start = next;
    }
    return text.mid(start);
}

CanonicalSearchText::CanonicalSearchText(const QString& text)
    : m_text(canonical(text)), m_characters(QTextBoundaryFinder::Grapheme, m_text) {}

bool CanonicalSearchText::contains(const QString& needle) const {
    const QString wanted = canonical(needle);
    if (wanted.isEmpty()) {
        return true;
    }
    for (qsizetype at = m_text.indexOf(wanted); at >= 0; at = m_text.indexOf(wanted, at + 1)) {
        m_characters.setPosition(at);
        if (!m_characters.isAtBoundary()) {
            continue;
        }
        m_characters.setPosition(at + wanted.size());
        if (m_characters.isAtBoundary()) {
            return true;
        }
    }
    return false;
}

} // namespace corvalo::text
