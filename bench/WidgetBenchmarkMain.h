#pragma once

// The main of a benchmark of widgets: offscreen unless a platform is named, in a home of
// its own (the stores read and write the data folder).
#include "support/TemporaryHome.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace corvalo::bench {

inline int runWidgetBenchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    corvalo::testing::TemporaryHome home;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace corvalo::bench
