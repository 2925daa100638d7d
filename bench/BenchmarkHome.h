#pragma once

// Benchmarks that write into the data folder get a home of their own, never the user's.
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

// The main of a benchmark without widgets: every benchmark asked for, in a home of its own.
inline int runInTemporaryHome(int argc, char** argv) {
    const QTemporaryDir home;
    if (!useTemporaryHome(home)) {
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace corvalo::bench
