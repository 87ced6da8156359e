// The font-name combo fills its list once, at its first drop-down: sorting and de-duplicating
// the families the system hands in must stay well below 50 ms for 1000 families.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace {

using namespace qv;

// Family names in the shuffled order a font database may give them, each scalable face listed
// twice (once per character set) the way systems with several scripts report them.
std::vector<BarFontFamily> Families(int Count) {
    std::vector<BarFontFamily> out;
    out.reserve(static_cast<std::size_t>(Count) * 3 / 2);
    unsigned seed = 12345;
    for (int i = 0; i < Count; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::string name = "Family " + std::to_string(seed % 100000) + " " + std::to_string(i);
        const bool scalable = i % 3 != 0;
        out.push_back({name, scalable});
        if (scalable && i % 2 == 0) out.push_back({name, scalable});
    }
    return out;
}

void BM_FontNameComboFirstDropDown(benchmark::State& state) {
    const std::vector<BarFontFamily> families = Families(static_cast<int>(state.range(0)));
    BarLibrary lib;
    const char form = 0;
    TuxBarManager manager(lib, &form);
    for (auto _ : state) {
        state.PauseTiming();
        auto& combo = manager.Add<TuxBarFontNameCombo>("font", 0);
        combo.FontSource = [&] { return families; };
        state.ResumeTiming();
        combo.EnsureFontList();
        benchmark::DoNotOptimize(combo.Items().size());
        state.PauseTiming();
        manager.DeleteItem(combo);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FontNameComboFirstDropDown)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
