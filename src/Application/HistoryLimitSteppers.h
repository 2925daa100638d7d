#pragma once

#include "Models/AppSettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// The limits the History tab edits with steppers.
enum class HistoryLimit {
    clipboardLimit,
    clipboardRetentionDays,
    screenshotLimit,
    screenshotRetentionDays,
    storageBudget, // stepped in mebibytes (1 MB = 1,048,576 bytes)
};

struct StepperRange {
    qint64 minimum;
    qint64 maximum;
    qint64 step;
};

// How each stepper reads, steps, writes and shows its limit. A stored value outside
// the range (a hand-edited file) is shown as it is and stays stored until the user
// presses the stepper.
class HistoryLimitSteppers {
public:
    HistoryLimitSteppers() = delete;

    static constexpr qint64 bytesPerMegabyte = 1024 * 1024;

    static StepperRange range(HistoryLimit limit);
    // The value the stepper works on; the budget in whole mebibytes, truncated.
    static qint64 value(const AppSettings& settings, HistoryLimit limit);
    // A copy of the settings with the stepper's value written back (the budget as the
    // value times 1,048,576 bytes).
    static AppSettings withValue(AppSettings settings, HistoryLimit limit, qint64 value);

    // The value after one press up (+1) or down (-1): by the step, kept inside the
    // range; a value outside the range first comes back to its nearer end. None when
    // the press cannot move the value (already at or beyond the end it goes to).
    static std::optional<qint64> stepped(qint64 value, const StepperRange& range, int direction);

    // The text beside the label: "500", "90 days" in the display language, "500 MB".
    static QString displayText(HistoryLimit limit, qint64 value);
};

} // namespace corvalo
