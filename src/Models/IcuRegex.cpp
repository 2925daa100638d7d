#include "Models/IcuRegex.h"

#include <unicode/unistr.h>

namespace corvalo::IcuRegex {

std::unique_ptr<icu::RegexPattern> compile(const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const icu::UnicodeString source(reinterpret_cast<const char16_t*>(pattern.utf16()),
                                    static_cast<int32_t>(pattern.size()));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, parseError, status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return compiled;
}

bool forEachMatch(
    const icu::RegexPattern& pattern, const QString& text,
    const std::function<bool(const icu::RegexMatcher& matcher, qsizetype start, qsizetype end)>& found) {
    // A read-only alias: the matcher keeps a pointer to its input, which outlives it here.
    const icu::UnicodeString input(false, reinterpret_cast<const char16_t*>(text.utf16()),
                                   static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher) {
        return false;
    }
    while (matcher->find(status) && U_SUCCESS(status)) {
        UErrorCode positionStatus = U_ZERO_ERROR;
        const int32_t start = matcher->start(positionStatus);
        const int32_t end = matcher->end(positionStatus);
        if (U_SUCCESS(positionStatus) && start >= 0 && end > start && end <= text.size() &&
            !found(*matcher, start, end)) {
            return true;
        }
    }
    return U_SUCCESS(status);
}

std::optional<bool> contains(const icu::RegexPattern& pattern, const QString& text) {
    bool matched = false;
    const bool searched = forEachMatch(pattern, text, [&](const icu::RegexMatcher&, qsizetype, qsizetype) {
        matched = true;
        return false;
    });
    if (!searched && !matched) {
        return std::nullopt;
    }
    return matched;
}

std::optional<QString> captured(const icu::RegexMatcher& matcher, int32_t group) {
    if (group <= 0 || group > matcher.groupCount()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t start = matcher.start(group, status);
    const int32_t end = matcher.end(group, status);
    if (U_FAILURE(status) || start < 0 || end <= start) {
        return std::nullopt;
    }
    const icu::UnicodeString& input = matcher.input();
    return QString(reinterpret_cast<const QChar*>(input.getBuffer() + start), end - start);
}

} // namespace corvalo::IcuRegex
