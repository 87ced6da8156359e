// Reading Bruker scan files: the binary .RAW and the text .UXD of one measured scan, and the
// throughput of the .UXD count reader on a large file (items per second = numbers parsed).
#include <fstream>

#include "bench/BenchSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "core/NumberText.h"
#include "formats/BrukerAsciiFile.h"
#include "formats/BrukerRawFile.h"

namespace {

void BM_ImportBrukerRAW_BT86(benchmark::State& state) {
    qv::TOptional options;
    qv::bench::TimeScanReader(state, qv::bench::SharedScan("BT86.raw"), 2374,
                              [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) {
                                  qv::ImportBrukerRAW(scans, options, qv::ReaderDefaults{}, status);
                              });
}
BENCHMARK(BM_ImportBrukerRAW_BT86)->Unit(benchmark::kMicrosecond);

void BM_ImportUXD_BT86(benchmark::State& state) {
    qv::TOptional options;
    // Position and count of every point.
    qv::bench::TimeScanReader(
        state, qv::bench::SharedScan("BT86_.UXD"), 2374,
        [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) { qv::ImportUXD(scans[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), status); },
        2 * 2374);
}
BENCHMARK(BM_ImportUXD_BT86)->Unit(benchmark::kMicrosecond);

constexpr std::int64_t kLargeCounts = 1000000;

// A .UXD file of one million counts, eight to a line.
std::string WriteLargeUxd(const qv::bench::TempFolder& folder) {
    const std::string path = folder.File("large.uxd");
    std::ofstream out(path, std::ios::binary);
    out << "_FILEVERSION=1\r\n_START=5.000000\r\n_STEPSIZE=0.001000\r\n_COUNTS\r\n";
    // 64-bit arithmetic: i * 7919 leaves the int range long before the last count.
    for (std::int64_t i = 0; i < kLargeCounts && out; ++i)
        out << qv::FormatIntWidth(100 + (i * 7919) % 60000, 10) << (i % 8 == 7 ? "\r\n" : "");
    return out ? path : std::string();
}

void BM_ImportUXD_MillionCounts(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    const std::string path = folder.Ok() ? WriteLargeUxd(folder) : std::string();
    qv::TOptional options;
    qv::bench::TimeScanReader(
        state, path, kLargeCounts,
        [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) { qv::ImportUXD(scans[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), status); },
        kLargeCounts);
}
BENCHMARK(BM_ImportUXD_MillionCounts)->Unit(benchmark::kMillisecond);

}  // namespace
