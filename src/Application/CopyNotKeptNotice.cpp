#include "Application/CopyNotKeptNotice.h"

#include "Application/HistoryReadNotice.h"
#include "Clipboard/ClipboardStore.h"
#include "UI/L10n.h"

namespace corvalo {

QString copyNotKeptNotice(const QString& reason) {
    // The store's budget message is English in every language; the notice is not.
    if (reason == ClipboardStore::overBudgetMessage) {
        return L10n::string(QStringLiteral("history.copy_over_budget"),
                            QStringLiteral("This copy was not kept in the history: it is larger than the "
                                           "history storage budget."));
    }
    if (reason == ClipboardStore::notSavedInThisRunMessage) {
        return L10n::string(QStringLiteral("history.image_not_kept_not_saving"),
                            QStringLiteral("The copied image was not kept in the history: copies are not "
                                           "saved in this run."));
    }
    return L10n::string(QStringLiteral("history.image_not_kept"),
                        QStringLiteral("The copied image was not kept in the history (%@)."))
        .replace(QStringLiteral("%@"), withHomeAsTilde(reason));
}

QString historyNotSavedNotice(HistoryKind history, const QString& reason) {
    const QString text =
        history == HistoryKind::clipboard
            ? L10n::string(QStringLiteral("history.save_failed"),
                           QStringLiteral("The clipboard history could not be saved (%@). It is kept until "
                                          "Corvalo quits."))
            : L10n::string(QStringLiteral("screenshots.save_failed"),
                           QStringLiteral("The screenshot history could not be saved (%@). It is kept until "
                                          "Corvalo quits."));
    return QString(text).replace(QStringLiteral("%@"), withHomeAsTilde(reason));
}

QString screenshotNotKeptNotice(const QString& reason) {
    return L10n::string(QStringLiteral("capture.store_failed_because"),
                        QStringLiteral("The screenshot could not be saved (%@)."))
        .replace(QStringLiteral("%@"), withHomeAsTilde(reason));
}

} // namespace corvalo
