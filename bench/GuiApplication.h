#pragma once
// The one QGuiApplication of the benchmarks that paint into images, made on first use and kept
// until the program ends.
#include <QGuiApplication>

namespace qv::bench {

inline void Application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace qv::bench
