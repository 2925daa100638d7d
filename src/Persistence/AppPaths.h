#pragma once

#include "Models/Expected.h"
#include "Persistence/FileError.h"

#include <QString>

namespace corvalo {

// The data folder and its sub-folders. Every folder it hands out exists and is
// private to the user (0700), narrowed again at every call.
class AppPaths {
public:
    AppPaths() = delete;

    // Fixed, so the folder keeps its name whatever binary runs the code.
    static const QString bundleIdentifier;

    // $XDG_DATA_HOME/org.corvalo.Corvalo, created when missing.
    static Expected<QString, FileError> root();

    // A sub-folder of the data folder ("Clipboard", "Screenshots"), created when missing.
    static Expected<QString, FileError> directory(const QString& name);

    // Any folder of the program's (the user-defaults folder under $XDG_CONFIG_HOME),
    // created when missing and narrowed to 0700; a symbolic link in its place is refused.
    static Expected<QString, FileError> privateFolder(const QString& path);
};

} // namespace corvalo
