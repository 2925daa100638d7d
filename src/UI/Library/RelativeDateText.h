#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace corvalo {

// How long ago a moment was, in the locale's own words and in the largest whole unit
// that fits: "now" under a minute, then minutes, hours, days, weeks, months and years
// ("5 min. ago", "vor 3 Std."). A moment after `now` (a clock set back) reads as now.
// Main thread only: the formatter of the last locale used is kept.
class RelativeDateText {
public:
    RelativeDateText() = delete;

    static QString format(const QDateTime& date, const QDateTime& now, const QLocale& locale);

    // How often a shown text may change: the smallest unit is the minute.
    static constexpr int refreshIntervalMilliseconds = 30 * 1000;
};

} // namespace corvalo
