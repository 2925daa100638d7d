#pragma once

#include "Models/FailedWork.h"

#include <QString>

namespace corvalo {

// Why a recognition request ended without a result. Callers in the background ignore
// every kind; the user-facing ones show `description()`.
struct OCRError {
    enum class Code {
        // Refused (the item is busy), superseded by a newer request, or its task was
        // cancelled. Carries no message of its own.
        cancelled,
        // A retry in a chosen language read nothing.
        noText,
        // The item's store did not take a retry's result: the item is gone.
        itemChanged,
        // The item's store did not take a retry's result although the item is still there:
        // the result does not fit the history storage budget.
        overBudget,
        // The item's image is missing or cannot be read.
        fileReadNoSuchFile,
        // The text recognition engine has no language data at all.
        noLanguageData,
        // The asked-for recognition language is not installed (`detail` names it).
        languageNotInstalled,
        // The engine could not start or could not read the image (`detail` says more).
        engineFailed,
        // The recognition module could not be loaded: `detail` is the module's path and
        // the loader's reason ("<path>: <reason>"). Lasts until a load succeeds.
        engineUnavailable,
    };

    Code code = Code::cancelled;
    QString detail;

    static OCRError cancellation() { return OCRError{Code::cancelled, {}}; }

    bool isCancellation() const { return code == Code::cancelled; }
    // In the display language, looked up at each call.
    QString description() const;
    // For `engineUnavailable`: what is missing, in the display language, one line without
    // the path and reason ("Text recognition is not available").
    static QString unavailableHeadline();
    // For `engineUnavailable`: the path and reason in a sentence of the display language.
    QString unavailableReason() const;

    friend bool operator==(const OCRError&, const OCRError&) = default;
};

template <> struct FailedWork<OCRError> {
    static OCRError result() {
        return OCRError{OCRError::Code::engineFailed,
                        QStringLiteral("the recognition stopped with an error")};
    }
};

} // namespace corvalo
