#pragma once

#include <QString>

#include <unicode/regex.h>

#include <functional>
#include <memory>
#include <optional>

namespace corvalo::IcuRegex {

// Regular expressions in ICU's syntax, with its rules for line starts, word boundaries and
// Unicode properties, run on a QString in place (both are UTF-16).

// The compiled pattern; null when ICU refuses it.
std::unique_ptr<icu::RegexPattern> compile(const QString& pattern);

// Calls found with the matcher and the range of every non-empty match, front to back,
// until found returns false. False when the engine gave up before the end of the text
// (its backtracking stack or time ran out): what it did not reach is unsearched.
bool forEachMatch(
    const icu::RegexPattern& pattern, const QString& text,
    const std::function<bool(const icu::RegexMatcher& matcher, qsizetype start, qsizetype end)>& found);

// Whether the pattern matches anywhere in the text; none when the engine gave up first.
std::optional<bool> contains(const icu::RegexPattern& pattern, const QString& text);

// The text of a capture group of the current match; none when the group took part in no
// match or is empty.
std::optional<QString> captured(const icu::RegexMatcher& matcher, int32_t group);

} // namespace corvalo::IcuRegex
