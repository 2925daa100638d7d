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
    return L10n::string(QStringLiteral("history.image_not_kept"),
                        QStringLiteral("The copied image was not kept in the history (%@)."))
        .replace(QStringLiteral("%@"), withHomeAsTilde(reason));
}

} // namespace corvalo
