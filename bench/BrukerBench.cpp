// Reading Bruker scan files: the binary .RAW and the text .UXD of one measured scan, and the
// throughput of the .UXD count reader on a large file (items per second = numbers parsed).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/MeasurementParameter.h"
#include "core/NumberText.h"
#include "core/Optional.h"
#include "formats/BrukerAsciiFile.h"
#include "formats/BrukerRawFile.h"

namespace {

// The shared real instrument files, found from this source file's folder.
std::string SharedScan(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "shared" / "testdata" / "scans" / name)
        .lexically_normal()
        .string();
}

void BM_ImportBrukerRAW_BT86(benchmark::State& state) {
    const std::string path = SharedScan("BT86.raw");
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("BT86.raw not found");
        return;
    }
    qv::TOptional options;
    for (auto _ : state) {
        qv::TMeasurementParameterarray scans(1);
        scans[0].SCANNAME = path;
        std::int32_t status = 0;
        qv::ImportBrukerRAW(scans, options, status);
        if (status != 0 || scans[0].IOBS.size() != 2374) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(scans[0].IOBS.data());
    }
}
BENCHMARK(BM_ImportBrukerRAW_BT86)->Unit(benchmark::kMicrosecond);

void BM_ImportUXD_BT86(benchmark::State& state) {
    const std::string path = SharedScan("BT86_.UXD");
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("BT86_.UXD not found");
        return;
    }
    qv::TMeasurementParameter scan;
    qv::TOptional options;
    for (auto _ : state) {
        scan.SCANNAME = path;
        std::int32_t status = 0;
        qv::ImportUXD(scan, options, status);
        if (status != 0 || scan.IOBS.size() != 2374) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(scan.IOBS.data());
    }
    // Position and count of every point.
    state.SetItemsProcessed(state.iterations() * 2 * 2374);
}
BENCHMARK(BM_ImportUXD_BT86)->Unit(benchmark::kMicrosecond);

// A .UXD file of one million counts, eight to a line, in a fresh temporary folder removed
// again when the benchmark ends.
class LargeUxdFile {
public:
    static constexpr int kCounts = 1000000;

    LargeUxdFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder_ = pattern;
        path_ = folder_ + "/large.uxd";
        std::ofstream out(path_, std::ios::binary);
        out << "_FILEVERSION=1\r\n_START=5.000000\r\n_STEPSIZE=0.001000\r\n_COUNTS\r\n";
        // 64-bit arithmetic: i * 7919 leaves the int range long before the last count.
        for (std::int64_t i = 0; i < kCounts && out; ++i)
            out << qv::FormatIntWidth(100 + (i * 7919) % 60000, 10) << (i % 8 == 7 ? "\r\n" : "");
        ok_ = static_cast<bool>(out);
    }
    ~LargeUxdFile() {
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

void BM_ImportUXD_MillionCounts(benchmark::State& state) {
    const LargeUxdFile file;
    if (!file.Ok()) {
        state.SkipWithError("could not write the .UXD file");
        return;
    }
    qv::TMeasurementParameter scan;
    qv::TOptional options;
    for (auto _ : state) {
        scan.SCANNAME = file.Path();
        std::int32_t status = 0;
        qv::ImportUXD(scan, options, status);
        if (status != 0 || scan.IOBS.size() != LargeUxdFile::kCounts) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(scan.IOBS.data());
    }
    state.SetItemsProcessed(state.iterations() * LargeUxdFile::kCounts);
}
BENCHMARK(BM_ImportUXD_MillionCounts)->Unit(benchmark::kMillisecond);

}  // namespace
