#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// Why the data folder cannot be used in this run.
struct DataFolderProblem {
    enum class Reason {
        cannotBeMade,       // it could not be made or opened; `error` says why
        danglingLink,       // a symbolic link to nothing
        linkLoop,           // a symbolic link that leads back to itself, through others or not
        linkToNonFolder,    // a symbolic link to a file or anything else that is not a folder
        linkToOthersFolder, // a symbolic link to a folder another user owns
        linkToGroupFolder,  // a symbolic link to a folder its group can write to (others cannot)
        linkToSharedFolder, // a symbolic link to a folder that users outside its group can write to
    };

    Reason reason = Reason::cannotBeMade;
    QString folder; // where the folder belongs: the link itself when it is one
    QString target; // what a link leads to; empty when it is no link
    FileError error;
    // A folder inside the data folder (the images of a history), not the data folder itself.
    bool inDataFolder = false;
};

// A folder of the data folder that can be used but not written by this process (a
// read-only mount, a folder another user owns).
struct UnwritableFolder {
    QString name; // AppPaths::clipboardImagesFolder or AppPaths::screenshotsFolder
    QString path;
    FileError error;
};

// The data folder and its sub-folders. Every folder it hands out exists and is
// private to the user (0700), narrowed again at every call.
class AppPaths {
public:
    AppPaths() = delete;

    // Fixed, so the folder keeps its name whatever binary runs the code.
    static const QString bundleIdentifier;

    // The sub-folders that hold the images of the two histories.
    static const QString clipboardImagesFolder;
    static const QString screenshotsFolder;

    // $XDG_DATA_HOME/org.corvalo.Corvalo, created when missing. A symbolic link there
    // (dotfile managers make them) is followed when it leads to a folder of the user's
    // own that neither its group nor others can write: the answer is then that folder's
    // real path, which every file operation uses. Any other link is left as it is.
    // Resolved once a run (for each $XDG_DATA_HOME): a link repointed while the program
    // runs does not move the data folder under the stores that write there.
    static Expected<QString, DataFolderProblem> dataFolder();

    // The data folder, or only the error of why it cannot be used.
    static Expected<QString, FileError> root();

    // A sub-folder of the data folder, created when missing. A symbolic link in its place
    // is followed under the same rule as one in place of the data folder.
    static Expected<QString, DataFolderProblem> subFolder(const QString& name);
    // The same, with only the error.
    static Expected<QString, FileError> directory(const QString& name);

    // Why the data folder or one of the image folders cannot be used, the first found;
    // absent when all can.
    static std::optional<DataFolderProblem> unusableFolder();
    // The image folders that can be used but not written, each with the system's reason,
    // in the order clipboard images, screenshots.
    static QList<UnwritableFolder> unwritableImageFolders();

    // Any folder of the program's (the user-defaults folder under $XDG_CONFIG_HOME),
    // created when missing and narrowed to 0700; a symbolic link in its place is refused.
    static Expected<QString, FileError> privateFolder(const QString& path);
};

} // namespace corvalo
