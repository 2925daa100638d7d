#include "UI/Library/RelativeDateText.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace corvalo {

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;
constexpr qint64 week = 7 * day;
constexpr qint64 month = 30 * day;
constexpr qint64 year = 365 * day;

struct Formatter {
    QString localeName;
    std::unique_ptr<icu::RelativeDateTimeFormatter> icu;
};

icu::RelativeDateTimeFormatter* formatterFor(const QLocale& locale) {
    static Formatter cached;
    const QString name = locale.bcp47Name();
    if (cached.icu && cached.localeName == name) {
        return cached.icu.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = icu::Locale::forLanguageTag(name.toStdString(), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale, nullptr, UDAT_STYLE_SHORT,
                                                                      UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    cached = Formatter{name, std::move(formatter)};
    return cached.icu.get();
}

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace

QString RelativeDateText::format(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
    icu::RelativeDateTimeFormatter* formatter = formatterFor(locale);
    if (formatter == nullptr) {
        return locale.toString(date, QLocale::ShortFormat);
    }
    const qint64 elapsed = std::max<qint64>(0, date.secsTo(now));
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    if (elapsed < minute) {
        formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
    } else {
        static constexpr struct {
            qint64 seconds;
            URelativeDateTimeUnit unit;
        } units[] = {{year, UDAT_REL_UNIT_YEAR}, {month, UDAT_REL_UNIT_MONTH},
                     {week, UDAT_REL_UNIT_WEEK}, {day, UDAT_REL_UNIT_DAY},
                     {hour, UDAT_REL_UNIT_HOUR}, {minute, UDAT_REL_UNIT_MINUTE}};
        for (const auto& [seconds, unit] : units) {
            if (elapsed >= seconds) {
                formatter->formatNumeric(-double(elapsed / seconds), unit, text, status);
                break;
            }
        }
    }
    if (U_FAILURE(status)) {
        return locale.toString(date, QLocale::ShortFormat);
    }
    return toQString(text);
}

} // namespace corvalo
