#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QString>

namespace corvalo {

// Why the data folder cannot be used in this run.
struct DataFolderProblem {
    enum class Reason {
        cannotBeMade,       // it could not be made or opened; `error` says why
        danglingLink,       // a symbolic link to nothing
        linkToNonFolder,    // a symbolic link to a file or anything else that is not a folder
        linkToOthersFolder, // a symbolic link to a folder another user owns
        linkToSharedFolder, // a symbolic link to a folder its group or others can write to
    };

    Reason reason = Reason::cannotBeMade;
    QString folder; // where the data folder belongs: the link itself when it is one
    QString target; // what a link leads to; empty when it is no link
    FileError error;
};

// The data folder and its sub-folders. Every folder it hands out exists and is
// private to the user (0700), narrowed again at every call.
class AppPaths {
public:
    AppPaths() = delete;

    // Fixed, so the folder keeps its name whatever binary runs the code.
    static const QString bundleIdentifier;

    // $XDG_DATA_HOME/org.corvalo.Corvalo, created when missing. A symbolic link there
    // (dotfile managers make them) is followed when it leads to a folder of the user's
    // own that neither its group nor others can write: the answer is then that folder's
    // real path, which every file operation uses. Any other link is left as it is.
    static Expected<QString, DataFolderProblem> dataFolder();

    // The data folder, or only the error of why it cannot be used.
    static Expected<QString, FileError> root();

    // A sub-folder of the data folder ("Clipboard", "Screenshots"), created when missing.
    static Expected<QString, FileError> directory(const QString& name);

    // Any folder of the program's (the user-defaults folder under $XDG_CONFIG_HOME),
    // created when missing and narrowed to 0700; a symbolic link in its place is refused.
    static Expected<QString, FileError> privateFolder(const QString& path);
};

} // namespace corvalo
