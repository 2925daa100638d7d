#include "Application/DataFolderNotice.h"

#include "Application/HistoryReadNotice.h"
#include "UI/L10n.h"

namespace corvalo {

namespace {

// The first sentence: the folder (%1), and what the link leads to or the system's reason
// (%2). One whole sentence a reason, as translations need them.
QString why(DataFolderProblem::Reason reason) {
    using Reason = DataFolderProblem::Reason;
    switch (reason) {
    case Reason::danglingLink:
        return L10n::string(QStringLiteral("data_folder.link_dangling"),
                            QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                           "which does not exist."));
    case Reason::linkToNonFolder:
        return L10n::string(QStringLiteral("data_folder.link_not_folder"),
                            QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                           "which is not a folder."));
    case Reason::linkToOthersFolder:
        return L10n::string(QStringLiteral("data_folder.link_others_folder"),
                            QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                           "a folder another user owns."));
    case Reason::linkToSharedFolder:
        return L10n::string(QStringLiteral("data_folder.link_shared_folder"),
                            QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                           "a folder that others can write to."));
    case Reason::cannotBeMade:
        break;
    }
    return L10n::string(QStringLiteral("data_folder.unusable"),
                        QStringLiteral("%1 cannot be used as Corvalo’s data folder (%2)."));
}

} // namespace

QString dataFolderNotice(const DataFolderProblem& problem) {
    const bool isLink = problem.reason != DataFolderProblem::Reason::cannotBeMade;
    // The system's reason names the folder itself; only its cause is added.
    QString cause = problem.error.message;
    if (const qsizetype colon = cause.lastIndexOf(QStringLiteral(": ")); colon >= 0) {
        cause = cause.mid(colon + 2);
    }
    const QString reason =
        why(problem.reason).arg(withHomeAsTilde(problem.folder), isLink ? withHomeAsTilde(problem.target) : cause);
    return reason + QLatin1Char(' ') +
           L10n::string(QStringLiteral("data_folder.not_used"),
                        QStringLiteral("No history or settings are read from it, and nothing is saved "
                                       "in this run."));
}

} // namespace corvalo
