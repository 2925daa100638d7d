#pragma once

// Benchmarks that write into the data folder get a home of their own, never the user's.
#include <QDir>
#include <QTemporaryDir>

namespace corvalo::bench {

// Points HOME and the XDG folders into `home`; false when the folder could not be made.
inline bool useTemporaryHome(const QTemporaryDir& home) {
    if (!home.isValid()) {
        return false;
    }
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toLocal8Bit());
    }
    return true;
}

} // namespace corvalo::bench
