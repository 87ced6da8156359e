// Reading XML measurement files: the real 5 027-point file of the shared test data and a large
// generated one; items per second = data points read (parsing, conversion and the opener's
// checks).
#include <fstream>

#include "bench/BenchSupport.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "core/NumberText.h"
#include "formats/XmlConverter.h"

namespace {

// The options are filled once, outside the lambda, so that step is not repeated with each import.
// The lambda holds them by reference, so they must outlive the TimeScanReader call.
void ReadXml(benchmark::State& state, const std::string& path, std::size_t points) {
    qv::TOptional options;
    qv::InitOptional(options, qv::GetUserSettings());
    qv::bench::TimeScanReader(
        state, path, points,
        [&](qv::TMeasurementParameterarray& scans, std::int32_t& status) { qv::ImportXML(scans, options, qv::UserReaderDefaults(qv::GetUserSettings()), status); },
        static_cast<std::int64_t>(points));
}

void BM_ImportXML_5027Points(benchmark::State& state) {
    // The count is written by hand and must change if the shared file does.
    ReadXml(state, qv::bench::SharedScan("XRD-918-16_10.xrdml"), 5027);
}
BENCHMARK(BM_ImportXML_5027Points)->Unit(benchmark::kMicrosecond);

// A continuous scan of `points` intensities from 5 degrees in steps of 0.001.
std::string WriteLargeXml(const qv::bench::TempFolder& folder, std::size_t points) {
    const std::string path = folder.File("large.xrdml");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The end position counts the gaps, not the points: 1000000 points end at 5 + 0.001 * 999999 =
    // 1004.999. points must be at least 1, since points - 1 is unsigned and would wrap at 0.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements "
           "xmlns=\"http://www.xrdml.com/XRDMeasurement/1.5\"><xrdMeasurement measurementType=\"Scan\">"
           "<scan scanAxis=\"2Theta\" mode=\"Continuous\"><dataPoints><positions axis=\"2Theta\" unit=\"deg\">"
           "<startPosition>5</startPosition><endPosition>"
        << qv::FormatFixed(5 + 0.001 * static_cast<double>(points - 1), 3)
        << "</endPosition></positions><commonCountingTime>0.5</commonCountingTime><intensities>";
    // The intensities are repeatable and stay within 1000 to 50999: i = 0, 1, 7 give 1000, 8919,
    // 6433. A stream that fails ends the loop early.
    for (std::size_t i = 0; i < points && out; ++i)
        out << qv::IntToStr(static_cast<std::int64_t>(1000 + (i * 7919) % 50000)) << ' ';
    out << "</intensities></dataPoints></scan></xrdMeasurement></xrdMeasurements>\n";
    // An open or write error noticed by now gives an empty path. The stream closes on return,
    // before the caller reads the file.
    return out ? path : std::string();
}

void BM_ImportXML_Large(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const qv::bench::TempFolder folder;
    ReadXml(state, folder.Ok() ? WriteLargeXml(folder, points) : std::string(), points);
}
BENCHMARK(BM_ImportXML_Large)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
