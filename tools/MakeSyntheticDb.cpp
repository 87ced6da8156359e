// Writes a synthetic reference database for benchmarks and tests of the search-match side.
//
//   quorvanta_make_synthetic_db <folder> <count> [seed] [--index-only]
//
// Without --index-only every pattern is appended with AddPattern and the indexes are rebuilt
// (about 3.3 kB per pattern); with it only the binary indexes and the reference-code index are
// written over blank pattern records (see SyntheticDatabase.h).
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "SyntheticDatabase.h"
#include "core/NumberText.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <count> [seed] [--index-only]\n", argv[0]);
        return 2;
    }
    try {
        bool indexOnly = false;
        std::uint32_t seed = 1;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "--index-only") == 0)
                indexOnly = true;
            else
                seed = static_cast<std::uint32_t>(qv::StrToInt64(argv[i]));
        }
        const std::int64_t count = qv::StrToInt64(argv[2]);
        if (count < 0 || count > 9999999) throw std::runtime_error("count must lie in 0..9999999");
        if (indexOnly)
            qv::synthetic::WriteIndexOnlyDatabase(argv[1], count, seed);
        else
            qv::synthetic::WriteDatabase(argv[1], count, seed);
        std::printf("%lld patterns written to %s\n", static_cast<long long>(count), argv[1]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvanta_make_synthetic_db: %s\n", e.what());
        return 1;
    }
}
