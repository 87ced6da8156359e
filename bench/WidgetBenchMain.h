#pragma once
// The main function of the benchmarks that need a widget application: offscreen unless the
// caller chose a platform.
#include <stdlib.h>

#include <QApplication>

#include <benchmark/benchmark.h>

namespace qv::bench {

inline int RunWidgetBenchmarks(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qv::bench
