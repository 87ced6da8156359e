// Reading a binary scan file is what opening a measurement costs before any treatment runs.
#include "bench/BenchSupport.h"
#include "core/DocumentOptions.h"
#include "formats/BinaryScanFile.h"

namespace {

// A 7251-point scan (5 to 150 degrees in steps of 0.02) written with the .RD writer.
std::string WriteRdFile(const qv::bench::TempFolder& folder) {
    const std::string path = folder.File("corundum.rd");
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
    qv::ExportBinaryScan(path, scan, options, status);
    return status == 0 ? path : std::string();
}

void BM_ImportBinaryScan7251(benchmark::State& state) {
    const qv::bench::TempFolder folder;
    const std::string path = folder.Ok() ? WriteRdFile(folder) : std::string();
    qv::TOptional options;
    qv::bench::TimeScanReader(state, path, 7251, [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) {
        qv::ImportBinaryScan(scans[0], options, status);
    });
}
BENCHMARK(BM_ImportBinaryScan7251)->Unit(benchmark::kMicrosecond);

}  // namespace
