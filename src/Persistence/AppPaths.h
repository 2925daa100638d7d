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
};

} // namespace corvalo
