#include "Models/OCRError.h"

#include "UI/L10n.h"

namespace corvalo {

QString OCRError::description() const {
    switch (code) {
    case Code::cancelled:
        return L10n::string(QStringLiteral("error.ocr.cancelled"),
                            QStringLiteral("Text recognition was cancelled."));
    case Code::noText:
        return L10n::string(QStringLiteral("ocr.no_text"), QStringLiteral("No text found"));
    case Code::itemChanged:
        return L10n::string(QStringLiteral("ocr.item_changed"),
                            QStringLiteral("This history item changed or was removed. Close this window and "
                                           "retry on the current item."));
    case Code::overBudget:
        return L10n::string(QStringLiteral("ocr.over_budget"),
                            QStringLiteral("The recognised text does not fit the history storage budget."));
    case Code::fileReadNoSuchFile:
        return L10n::string(QStringLiteral("error.ocr.image_unreadable"),
                            QStringLiteral("The image of this item could not be read."));
    case Code::noLanguageData:
        return L10n::string(
            QStringLiteral("error.ocr.no_language_data"),
            QStringLiteral("Text recognition needs language data. Install tesseract-ocr-eng or "
                           "another tesseract-ocr language package."));
    case Code::languageNotInstalled:
        return L10n::string(QStringLiteral("error.ocr.language_not_installed"),
                            QStringLiteral("The recognition language %@ is not installed."))
            .replace(QStringLiteral("%@"), detail);
    case Code::engineFailed:
        return L10n::string(QStringLiteral("error.ocr.engine_failed"),
                            QStringLiteral("Text recognition failed: %@"))
            .replace(QStringLiteral("%@"), detail);
    case Code::engineUnavailable:
        return unavailableHeadline() + u'\n' + unavailableReason();
    }
    return {};
}

QString OCRError::unavailableHeadline() {
    return L10n::string(QStringLiteral("ocr.unavailable"),
                        QStringLiteral("Text recognition is not available"));
}

QString OCRError::unavailableReason() const {
    return L10n::string(QStringLiteral("ocr.module_not_loaded"),
                        QStringLiteral("The recognition module could not be loaded: %@"))
        .replace(QStringLiteral("%@"), detail);
}

} // namespace corvalo
