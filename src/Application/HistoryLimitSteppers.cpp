#include "Application/HistoryLimitSteppers.h"

#include "UI/L10n.h"

#include <algorithm>

namespace corvalo {

StepperRange HistoryLimitSteppers::range(HistoryLimit limit) {
    switch (limit) {
    case HistoryLimit::clipboardLimit:
        return {50, 5000, 50};
    case HistoryLimit::clipboardRetentionDays:
        return {1, 365, 1};
    case HistoryLimit::screenshotLimit:
        return {20, 500, 20};
    case HistoryLimit::screenshotRetentionDays:
        return {1, 90, 1};
    case HistoryLimit::storageBudget:
        return {100, 5000, 100};
    }
    return {0, 0, 1};
}

qint64 HistoryLimitSteppers::value(const AppSettings& settings, HistoryLimit limit) {
    switch (limit) {
    case HistoryLimit::clipboardLimit:
        return settings.clipboardLimit;
    case HistoryLimit::clipboardRetentionDays:
        return settings.clipboardRetentionDays;
    case HistoryLimit::screenshotLimit:
        return settings.screenshotLimit;
    case HistoryLimit::screenshotRetentionDays:
        return settings.screenshotRetentionDays;
    case HistoryLimit::storageBudget:
        return settings.storageBudgetBytes / bytesPerMegabyte;
    }
    return 0;
}

AppSettings HistoryLimitSteppers::withValue(AppSettings settings, HistoryLimit limit, qint64 value) {
    switch (limit) {
    case HistoryLimit::clipboardLimit:
        settings.clipboardLimit = value;
        break;
    case HistoryLimit::clipboardRetentionDays:
        settings.clipboardRetentionDays = value;
        break;
    case HistoryLimit::screenshotLimit:
        settings.screenshotLimit = value;
        break;
    case HistoryLimit::screenshotRetentionDays:
        settings.screenshotRetentionDays = value;
        break;
    case HistoryLimit::storageBudget:
        settings.storageBudgetBytes = value * bytesPerMegabyte;
        break;
    }
    return settings;
}

std::optional<qint64> HistoryLimitSteppers::stepped(qint64 value, const StepperRange& range, int direction) {
    if (direction > 0) {
        if (value >= range.maximum) {
            return std::nullopt;
        }
        return value < range.minimum ? range.minimum : std::min(value + range.step, range.maximum);
    }
    if (value <= range.minimum) {
        return std::nullopt;
    }
    return value > range.maximum ? range.maximum : std::max(value - range.step, range.minimum);
}

QString HistoryLimitSteppers::displayText(HistoryLimit limit, qint64 value) {
    switch (limit) {
    case HistoryLimit::clipboardRetentionDays:
    case HistoryLimit::screenshotRetentionDays:
        return L10n::count(QStringLiteral("settings.days_format"), value,
                           QStringLiteral("{count, plural, one {# day} other {# days}}"));
    case HistoryLimit::storageBudget:
        return QString::number(value) + QStringLiteral(" MB");
    case HistoryLimit::clipboardLimit:
    case HistoryLimit::screenshotLimit:
        break;
    }
    return QString::number(value);
}

} // namespace corvalo
