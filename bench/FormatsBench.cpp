// Reading a binary scan file is what opening a measurement costs before any treatment runs.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/MeasurementParameter.h"
#include "core/Optional.h"
#include "formats/BinaryScanFile.h"

namespace {

// A 7251-point scan (5 to 150 degrees in steps of 0.02) written with the .RD writer into a
// fresh temporary folder, removed again when the benchmark ends.
class RdFile {
public:
    RdFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        path_ = folder_ + "/corundum.rd";
        qv::TMeasurementParameter scan;
        qv::TOptional options;
        scan.STARTPOSITIONORG = 5;
        scan.STEP = 0.02f;
        scan.ENDPOSITIONORG = 150;
        scan.SCANTYPE = "STEP";
        scan.IOBS.resize(7251);
        for (std::size_t i = 0; i < scan.IOBS.size(); ++i) scan.IOBS[i] = 180 + static_cast<int>((i * 7919) % 6700);
        options.RADIATION = 1.540598f;
        std::int32_t status = 0;
        qv::ExportBinaryScan(path_, scan, options, status);
        ok_ = status == 0;
    }
    ~RdFile() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    const std::string& Path() const { return path_; }
    bool Ok() const { return ok_; }

private:
    std::string folder_;
    std::string path_;
    bool ok_ = false;
};

void BM_ImportBinaryScan7251(benchmark::State& state) {
    const RdFile file;
    if (!file.Ok()) {
        state.SkipWithError("could not write the .RD file");
        return;
    }
    qv::TMeasurementParameter scan;
    qv::TOptional options;
    for (auto _ : state) {
        scan.SCANNAME = file.Path();
        std::int32_t status = 0;
        qv::ImportBinaryScan(scan, options, status);
        if (status != 0 || scan.IOBS.size() != 7251) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(scan.IOBS.data());
    }
}
BENCHMARK(BM_ImportBinaryScan7251)->Unit(benchmark::kMicrosecond);

}  // namespace
