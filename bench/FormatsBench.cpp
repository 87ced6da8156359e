// Reading a binary scan file is what opening a measurement costs before any treatment runs.
#include "bench/BenchSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "formats/BinaryScanFile.h"

namespace {

// A 7251-point scan (5 to 150 degrees in steps of 0.02) written with the .RD writer.
std::string WriteRdFile(const qv::bench::TempFolder& folder) {
    return qv::bench::WriteRdScan(folder.File("corundum.rd"), 5, 0.02f, 7251);
}

void BM_ImportBinaryScan7251(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    const std::string path = folder.Ok() ? WriteRdFile(folder) : std::string();
    qv::TOptional options;
    qv::bench::TimeScanReader(state, path, 7251, [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) {
        qv::ImportBinaryScan(scans[0], options, qv::UserReaderDefaults(qv::GetUserSettings()), status);
    });
}
BENCHMARK(BM_ImportBinaryScan7251)->Unit(benchmark::kMicrosecond);

}  // namespace
