#include "Intelligence/ProtectedTextCodec.h"

#include "Models/IcuRegex.h"

#include <QStringView>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvalo {

namespace {

using Range = std::pair<qsizetype, qsizetype>;

QChar scopeLetter(ProtectedTextCodec::Scope scope) {
    switch (scope) {
    case ProtectedTextCodec::Scope::source:
        return QLatin1Char('S');
    case ProtectedTextCodec::Scope::instruction:
        return QLatin1Char('I');
    case ProtectedTextCodec::Scope::documentMarkers:
        return QLatin1Char('D');
    }
    return QLatin1Char('S');
}

bool overlaps(const Range& a, const Range& b) {
    return a.first < b.first + b.second && b.first < a.first + a.second;
}

} // namespace

QStringList ProtectedTextCodec::patterns(Scope scope) {
    if (scope == Scope::documentMarkers) {
        return {
            QStringLiteral(
                R"((?m)^[\t ]*(?:(?:#{1,6}|>|[-+*]|\p{Nd}+[.)])[\t ]+|(?:-{3,}|_{3,}|\*{3,})[\t ]*$))"),
            QStringLiteral(R"([\t ]{2,}(?=\r?$))"),
            QStringLiteral(R"(\|)"),
        };
    }
    return {
        QStringLiteral(R"((?ms)^(```|~~~)[^\r\n]*\R.*?^\1[\t ]*$)"),
        QStringLiteral(R"(`+[^`\r\n]+`+)"),
        QStringLiteral(R"((?i)\b(?:https?|ftp)://[^\s<>()]+|\bwww\.[^\s<>()]+)"),
        QStringLiteral(
            R"((?i)(?<![\p{L}\p{N}._%+\-])[\p{L}\p{N}._%+\-]+@[\p{L}\p{N}.\-]+\.[\p{L}]{2,}(?![\p{L}\p{N}._%+\-]))"),
        QString::fromUtf8(
            R"((?<![\p{L}\p{N}_])[-+]?(?:\p{Sc}[\t ]*)?\p{Nd}[\p{Nd}\p{Pd}.,:/٪%٫٬+'’]*(?:[\t ]*%|[\t ]*\p{Sc})?(?![\p{L}\p{N}_]))"),
    };
}

QList<Range> ProtectedTextCodec::protectedRanges(const QString& text, const QStringList& patterns) {
    QList<Range> accepted;
    for (const QString& pattern : patterns) {
        const std::unique_ptr<icu::RegexPattern> compiled = IcuRegex::compile(pattern);
        if (!compiled) {
            continue;
        }
        IcuRegex::forEachMatch(
            *compiled, text, [&](const icu::RegexMatcher&, qsizetype start, qsizetype end) {
                const Range range{start, end - start};
                const bool clash = std::any_of(accepted.cbegin(), accepted.cend(),
                                               [&](const Range& other) { return overlaps(range, other); });
                if (!clash) {
                    accepted.append(range);
                }
                return true;
            });
    }
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const Range& a, const Range& b) { return a.first < b.first; });
    return accepted;
}

QString ProtectedTextCodec::collisionFreePrefix(const QString& text, Scope scope) {
    QString prefix = QLatin1String(tokenBase) + scopeLetter(scope) + QLatin1Char('P');
    while (text.contains(prefix)) {
        prefix += QLatin1Char('X');
    }
    return prefix;
}

ProtectedText ProtectedTextCodec::protect(const QString& text, Scope scope) {
    const QList<Range> ranges = protectedRanges(text, patterns(scope));
    if (ranges.isEmpty()) {
        return {text, {}};
    }
    const QString prefix = collisionFreePrefix(text, scope);
    ProtectedText result;
    qsizetype position = 0;
    int counter = 1;
    for (const Range& range : ranges) {
        result.text += QStringView(text).mid(position, range.first - position);
        const QString token = prefix + QString::asprintf("%08d", counter) + QLatin1String(tokenSuffix);
        result.text += token;
        result.replacements.append({token, text.mid(range.first, range.second)});
        position = range.first + range.second;
        ++counter;
    }
    result.text += QStringView(text).mid(position);
    return result;
}

QStringList ProtectedText::tokens() const {
    QStringList list;
    list.reserve(replacements.size());
    for (const Replacement& replacement : replacements) {
        list.append(replacement.token);
    }
    return list;
}

Expected<void, ArabicAIBridgeError> ProtectedText::validateTokens(const QString& candidate) const {
    for (const Replacement& replacement : replacements) {
        if (candidate.count(replacement.token) != 1) {
            return ArabicAIBridgeError::of(ArabicAIBridgeError::Kind::protectedContentChanged);
        }
    }
    return {};
}

QString ProtectedText::restoreTokens(const QString& candidate) const {
    QString restored = candidate;
    for (const Replacement& replacement : replacements) {
        restored.replace(replacement.token, replacement.span);
    }
    return restored;
}

Expected<QString, ArabicAIBridgeError>
ProtectedText::restoreInstructionTokens(const QString& candidate) const {
    QString restored = candidate;
    for (const Replacement& replacement : replacements) {
        if (restored.count(replacement.token) != 1) {
            return ArabicAIBridgeError::of(ArabicAIBridgeError::Kind::protectedContentChanged);
        }
        if (!ArabicLanguageDetector::containsArabic(replacement.span)) {
            restored.replace(replacement.token, replacement.span);
        } else if (const std::optional<QString> number = asciiNumber(replacement.span)) {
            restored.replace(replacement.token, *number);
        }
    }
    for (const Replacement& replacement : replacements) {
        if (restored.contains(replacement.token)) {
            return ArabicAIBridgeError::of(ArabicAIBridgeError::Kind::unsupportedProtectedInstructionContent);
        }
    }
    return restored;
}

std::optional<QString> ProtectedText::asciiNumber(const QString& span) {
    QString written;
    bool sawDigit = false;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, span);
    qsizetype start = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1; end = characters.toNextBoundary()) {
        const QString character = span.mid(start, end - start);
        start = end;
        const QList<uint> scalars = character.toUcs4();
        if (scalars.size() != 1) {
            return std::nullopt;
        }
        const char32_t scalar = scalars.first();
        const double value = u_getNumericValue(static_cast<UChar32>(scalar));
        if (value != U_NO_NUMERIC_VALUE && value >= 0 && value <= 9 && std::floor(value) == value) {
            written += QChar(u'0' + static_cast<int>(value));
            sawDigit = true;
            continue;
        }
        switch (scalar) {
        case 0x066B:
            written += QLatin1Char('.');
            continue;
        case 0x066C:
            written += QLatin1Char(',');
            continue;
        case 0x066A:
            written += QLatin1Char('%');
            continue;
        case u'+':
        case u'-':
        case u'.':
        case u',':
        case u':':
        case u'/':
        case u'%':
        case u' ':
        case u'\t':
            written += QChar(scalar);
            continue;
        default:
            return std::nullopt;
        }
    }
    if (!sawDigit) {
        return std::nullopt;
    }
    return written;
}

} // namespace corvalo
