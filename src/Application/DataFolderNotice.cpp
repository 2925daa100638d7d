#include "Application/DataFolderNotice.h"

#include "Application/HistoryReadNotice.h"
#include "UI/L10n.h"

namespace corvalo {

namespace {

// The first sentence: the folder (%1), and what the link leads to or the system's reason
// (%2). One whole sentence a reason and a kind of folder, as translations need them.
QString why(DataFolderProblem::Reason reason, bool inDataFolder) {
    using Reason = DataFolderProblem::Reason;
    const auto either = [inDataFolder](const QString& dataFolder, const QString& subFolder) {
        return inDataFolder ? subFolder : dataFolder;
    };
    switch (reason) {
    case Reason::danglingLink:
        return either(
            L10n::string(QStringLiteral("data_folder.link_dangling"),
                         QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                        "which does not exist.")),
            L10n::string(QStringLiteral("data_folder.sub_link_dangling"),
                         QStringLiteral("%1 is not used as a folder of Corvalo’s data: it is a link "
                                        "to %2, which does not exist.")));
    case Reason::linkLoop:
        return either(
            L10n::string(QStringLiteral("data_folder.link_loop"),
                         QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                        "which leads back to it in a loop.")),
            L10n::string(QStringLiteral("data_folder.sub_link_loop"),
                         QStringLiteral("%1 is not used as a folder of Corvalo’s data: it is a link "
                                        "to %2, which leads back to it in a loop.")));
    case Reason::linkToNonFolder:
        return either(
            L10n::string(QStringLiteral("data_folder.link_not_folder"),
                         QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                        "which is not a folder.")),
            L10n::string(QStringLiteral("data_folder.sub_link_not_folder"),
                         QStringLiteral("%1 is not used as a folder of Corvalo’s data: it is a link "
                                        "to %2, which is not a folder.")));
    case Reason::linkToOthersFolder:
        return either(
            L10n::string(QStringLiteral("data_folder.link_others_folder"),
                         QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                        "a folder another user owns.")),
            L10n::string(QStringLiteral("data_folder.sub_link_others_folder"),
                         QStringLiteral("%1 is not used as a folder of Corvalo’s data: it is a link "
                                        "to %2, a folder another user owns.")));
    case Reason::linkToGroupFolder:
        return either(
            L10n::string(QStringLiteral("data_folder.link_group_folder"),
                         QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                        "a folder that its group can write to.")),
            L10n::string(QStringLiteral("data_folder.sub_link_group_folder"),
                         QStringLiteral("%1 is not used as a folder of Corvalo’s data: it is a link "
                                        "to %2, a folder that its group can write to.")));
    case Reason::linkToSharedFolder:
        return either(
            L10n::string(QStringLiteral("data_folder.link_shared_folder"),
                         QStringLiteral("%1 is not used as Corvalo’s data folder: it is a link to %2, "
                                        "a folder that others can write to.")),
            L10n::string(QStringLiteral("data_folder.sub_link_shared_folder"),
                         QStringLiteral("%1 is not used as a folder of Corvalo’s data: it is a link "
                                        "to %2, a folder that others can write to.")));
    case Reason::cannotBeMade:
        break;
    }
    return either(L10n::string(QStringLiteral("data_folder.unusable"),
                               QStringLiteral("%1 cannot be used as Corvalo’s data folder (%2).")),
                  L10n::string(QStringLiteral("data_folder.sub_unusable"),
                               QStringLiteral("%1 cannot be used as a folder of Corvalo’s data (%2).")));
}

// The system's reason names the folder itself; only its cause is said.
QString causeOf(const FileError& error) {
    const qsizetype colon = error.message.lastIndexOf(QStringLiteral(": "));
    return colon >= 0 ? error.message.mid(colon + 2) : error.message;
}

} // namespace

QString dataFolderNotice(const DataFolderProblem& problem) {
    const bool isLink = problem.reason != DataFolderProblem::Reason::cannotBeMade;
    const QString reason = why(problem.reason, problem.inDataFolder)
                               .arg(withHomeAsTilde(problem.folder),
                                    isLink ? withHomeAsTilde(problem.target) : causeOf(problem.error));
    const QString consequence =
        problem.inDataFolder
            ? L10n::string(QStringLiteral("data_folder.sub_not_used"),
                           QStringLiteral("The history whose images it holds is not read, and none of it is "
                                          "saved in this run."))
            : L10n::string(QStringLiteral("data_folder.not_used"),
                           QStringLiteral("No history or settings are read from it, and nothing is saved "
                                          "in this run."));
    return reason + QLatin1Char(' ') + consequence;
}

QString unwritableFolderNotice(const UnwritableFolder& folder) {
    const QString text =
        folder.name == AppPaths::screenshotsFolder
            ? L10n::string(QStringLiteral("data_folder.screenshots_unwritable"),
                           QStringLiteral("%1 cannot be written (%2), so screenshots are not kept."))
            : L10n::string(QStringLiteral("data_folder.clipboard_images_unwritable"),
                           QStringLiteral("%1 cannot be written (%2), so copied images are not kept."));
    return text.arg(withHomeAsTilde(folder.path), causeOf(folder.error));
}

} // namespace corvalo
