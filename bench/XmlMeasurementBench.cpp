// Reading XML measurement files: the real 5 027-point file of the shared test data and a large
// generated one; items per second = data points read (parsing, conversion and the opener's
// checks).
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/MeasurementParameter.h"
#include "core/NumberText.h"
#include "core/Optional.h"
#include "formats/XmlConverter.h"

namespace {

std::string SharedScan(const std::string& name) {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "shared" / "testdata" / "scans" / name)
        .lexically_normal()
        .string();
}

void ReadXml(benchmark::State& state, const std::string& path, std::size_t points) {
    qv::TOptional options;
    qv::InitOptional(options);
    for (auto _ : state) {
        qv::TMeasurementParameterarray scans(1);
        scans[0].SCANNAME = path;
        std::int32_t status = 0;
        qv::ImportXML(scans, options, status);
        if (status != 0 || scans[0].IOBS.size() != points) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(scans[0].IOBS.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
}

void BM_ImportXML_5027Points(benchmark::State& state) {
    const std::string path = SharedScan("XRD-918-16_10.xrdml");
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("XRD-918-16_10.xrdml not found");
        return;
    }
    ReadXml(state, path, 5027);
}
BENCHMARK(BM_ImportXML_5027Points)->Unit(benchmark::kMicrosecond);

void BM_ImportXML_Large(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const std::string path = (std::filesystem::temp_directory_path() / "qv-bench-large.xrdml").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements "
               "xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\"><xrdMeasurement measurementType=\"Scan\">"
               "<scan scanAxis=\"2Theta\" mode=\"Continuous\"><dataPoints><positions axis=\"2Theta\" unit=\"deg\">"
               "<startPosition>5</startPosition><endPosition>"
            << qv::FormatFixed(5 + 0.001 * static_cast<double>(points - 1), 3)
            << "</endPosition></positions><commonCountingTime>0.5</commonCountingTime><intensities>";
        for (std::size_t i = 0; i < points; ++i) out << qv::IntToStr(static_cast<std::int64_t>(1000 + (i * 7919) % 50000)) << ' ';
        out << "</intensities></dataPoints></scan></xrdMeasurement></xrdMeasurements>\n";
    }
    ReadXml(state, path, points);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ImportXML_Large)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
