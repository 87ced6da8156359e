// Reading a powder CIF end to end (file on disk to scan in memory), ours beside xylib's pdCIF
// reader (xylib::load_file), on every CIF of the shared test data; and every other file of the
// shared scans in a format that xylib reads (Bruker RAW and UXD, Philips RD and UDF, XRDML),
// opened by our open-any-file function beside xylib's reader of that format. Ours must take at
// most half of xylib's time on each file. Built only when xylib (Debian: libxy-dev) is found.
//
// Figures (Release build in build/rel, xylib 1.6 from Debian bookworm, 10 repetitions, fastest
// one, on a shared 8-core machine under a load of 8-10; medians scatter by up to 40 %):
//   file          points  ours before  ours now  open-any-file  xylib    now/xylib
//   1517474.cif     3296    499 us      307 us     357 us       1647 us    0.19
//   ALUMINA.cif     3300    695 us      443 us     381 us       1784 us    0.25
// "ours before" is the reader as it stood before the single-pass tokenizer and the case-blind
// name table (xylib beside it: 1552 and 1765 us, ratios 0.32 and 0.39).
// The other files through the open-any-file function (fastest of 10, same kind of machine and
// load; "before" is the first run of this benchmark, before the UDF, UXD and XML number paths):
//   file                  ours before  xylib   ratio    ours now  xylib   ratio
//   BT86.raw                 23.1 us    49.9 us  0.46      32.2 us   87.5 us  0.37
//   BT86_.UXD               150 us     566 us    0.27     209 us    941 us    0.22
//   CORUNDUM.RD              39.8 us   175 us    0.23      45.0 us  177 us    0.25
//   Sample2.rd               19.4 us    30.3 us  0.64      19.6 us   31.9 us  0.61
//   XRD-918-16_10.xrdml     158 us     261 us    0.61     144 us    258 us    0.56
//   format1.raw              17.4 us    26.5 us  0.66      17.5 us   28.7 us  0.61
//   sample2.raw              18.5 us    25.0 us  0.74      19.9 us   27.0 us  0.74
//   sample2.udf             107 us     120 us    0.89      55.6 us  148 us    0.38
//   sample2.uxd              47.9 us    78.3 us  0.61      38.8 us   98.8 us  0.39
//   schema15-sample.xrdml    57.3 us   126 us    0.45      58.9 us  133 us    0.44
// The small binary files after the anode lookup without extended rounding, the binary files read
// whole at once and the counts rounded without a library call (fastest of 10, alternated with
// the build before, load about 15):
//   file                  before  xylib   ratio    now     xylib   ratio
//   format1.raw           15.7 us  26.1 us  0.60    13.0 us  25.8 us  0.50
//   sample2.raw           16.0 us  23.7 us  0.67    13.5 us  22.7 us  0.59
//   Sample2.rd            17.4 us  28.1 us  0.62    12.7 us  28.1 us  0.45
//   XRD-918-16_10.xrdml  114 us   253 us    0.45   106 us   249 us    0.42
// The standard template checked against its file at most every 100 ms of a run of opens, and
// the RAW counts rounded in place four at a time (alternated with the build before, pinned, 30
// runs each under a load of about 6; median, fastest in brackets):
//   file                  before                    xylib           now                ratio
//   sample2.raw           13.2 us (12.4)  0.52      25.2 us (22.4)  10.7 us (9.7)     0.41 (0.43)
//   format1.raw           13.3 us (12.7)  0.50      26.4 us (25.0)  11.3 us (10.7)    0.42 (0.42)
//   Sample2.rd            13.7 us (12.3)  0.46      29.5 us (27.0)  11.1 us (10.2)    0.38 (0.38)
//   BT86.raw              17.1 us (16.5)  0.33      51.6 us (48.0)  12.4 us (11.8)    0.24 (0.25)
// What is left of theirs is mostly the fixed cost of opening: the four system calls of reading
// the file.
// The line end of the opener's probe found sixteen bytes at a time (a binary file without a CR or
// LF had its probe, and the GSAS check after it, look at each byte through a call of memchr):
// alternated with the build before, pinned, fastest of 20 runs under a load of about 15:
//   file                  before    xylib    ratio    now       xylib    ratio
//   version1-3901.raw     67.3 us   57.7 us  1.17     6.13 us   56.5 us  0.11
//   BT86.raw              28.0 us   41.9 us  0.67     5.40 us   41.4 us  0.13
//   format1.raw           10.6 us   16.9 us  0.63     4.47 us   23.6 us  0.19
//   sample2.raw           4.77 us   22.5 us  0.21     3.10 us   16.2 us  0.19
// (version1-3901.raw is written by this benchmark: 16 kB, 3901 counts, no CR or LF byte.) The
// other files stayed where they were; the highest ratio is now XRD-918-16_10.xrdml's, 0.42.
// To measure:
//   scripts/bench --benchmark_filter=Cif --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <xylib/xylib.h>

#include "bench/BenchSupport.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/UserSettings.h"
#include "formats/CifImport.h"
#include "formats/OpenFile.h"

namespace {

// The xylib format of a file of the shared scans, by its extension (any case); empty for one
// that xylib does not read.
std::string XylibFormat(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".cif") return "pdcif";
    if (ext == ".raw") return "bruker_raw";
    if (ext == ".uxd") return "uxd";
    if (ext == ".rd") return "philips_rd";
    if (ext == ".udf") return "philips_udf";
    if (ext == ".xrdml") return "xrdml";
    return {};
}

// Every file of the shared scans that xylib reads, by name.
std::vector<std::filesystem::path> XylibFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(QV_SHARED_TESTDATA_DIR) / "scans";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (!XylibFormat(entry.path()).empty() && entry.is_regular_file(ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A Bruker RAW file of version 1 with 3901 counts (16 kB; none of the shared scans is of this
// version): the 152-byte header with count, step time, step, start, sample and wavelengths, no
// further range, then the counts. No byte of it is a CR or LF, as in many measured files: the
// opener's probe for the first lines runs over the whole file. Empty when it cannot be written.
std::string WriteRawVersion1(const qv::bench::TempFolder& folder) {
    constexpr std::int32_t kCounts = 3901;
    std::vector<char> bytes(156 + 4 * static_cast<std::size_t>(kCounts), 0);
    const auto put = [&](std::size_t offset, const auto value) { std::memcpy(bytes.data() + offset, &value, sizeof value); };
    std::memcpy(bytes.data(), "RAW ", 4);
    put(4, kCounts);
    put(8, 1.0f);
    put(12, 0.025f);
    put(24, 10.0f);
    std::memcpy(bytes.data() + 40, "version 1 bench", 15);
    put(72, 1.5406f);
    put(76, 1.54439f);
    for (std::int32_t i = 0; i < kCounts; ++i) {
        float count = static_cast<float>(100 + (i * 7919) % 5000);
        const auto lineEnd = [](float value) {
            unsigned char b[4];
            std::memcpy(b, &value, 4);
            return std::any_of(b, b + 4, [](unsigned char c) { return c == '\r' || c == '\n'; });
        };
        while (lineEnd(count)) count += 1;
        put(156 + 4 * static_cast<std::size_t>(i), count);
    }
    const std::string path = folder.File("version1-3901.raw");
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? path : std::string();
}

// Our reader as the open function calls it: the whole file parsed, the first blocks read, the
// profile stored as the scan's counts.
void BM_CifOurs(benchmark::State& state, const std::string& path) {
    qv::SilentNotifier quiet;
    const qv::ScopedThreadNotifier scoped(quiet);
    static qv::TPeakTable peaks;
    qv::InitPeakTable(peaks, qv::GetUserSettings());
    std::size_t points = 0;
    for (auto _ : state) {
        qv::TMeasurementParameter scan;
        scan.SCANNAME = path;
        std::int32_t status = 0;
        bool peaksFound = false, profileFound = false;
        qv::ImportCIF(peaks, scan, status, 2.0f, true, false, peaksFound, profileFound, 0);
        if (status != 0 || scan.IOBS.empty()) state.SkipWithError("reading failed");
        points = scan.IOBS.size();
        benchmark::DoNotOptimize(scan.IOBS.data());
    }
    state.counters["points"] = static_cast<double>(points);
}

// A file through the open-any-file function, into a staging document reused as the main window
// reuses it.
void BM_OpenFile(benchmark::State& state, const std::string& path) {
    qv::SilentNotifier quiet;
    const qv::ScopedThreadNotifier scoped(quiet);
    const qv::bench::TempFolder folder;
    qv::GetUserSettings().TemplateDirectory = folder.File("");
    qv::StagingDocument doc;
    std::size_t points = 0;
    for (auto _ : state) {
        if (qv::OpenFile(path, doc, qv::GetUserSettings()) != 0 || doc.Scans[0].IOBS.empty()) state.SkipWithError("opening failed");
        points = doc.Scans[0].IOBS.size();
        benchmark::DoNotOptimize(doc.Scans[0].IOBS.data());
    }
    state.counters["points"] = static_cast<double>(points);
}

// xylib's reader of the file's format: the file parsed into blocks of columns of numbers.
void BM_Xylib(benchmark::State& state, const std::string& path, const std::string& format) {
    std::size_t points = 0;
    for (auto _ : state) {
        try {
            const std::unique_ptr<xylib::DataSet> data(xylib::load_file(path, format));
            const xylib::Block* block = data->get_block_count() > 0 ? data->get_block(0) : nullptr;
            if (block == nullptr || block->get_point_count() == 0) state.SkipWithError("reading failed");
            else points = static_cast<std::size_t>(block->get_point_count());
            benchmark::DoNotOptimize(data.get());
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
    }
    state.counters["points"] = static_cast<double>(points);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // On a shared machine the fastest repetition is the steadiest figure: with
    // --benchmark_repetitions=N the "_min" row gives it.
    const auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::vector<std::filesystem::path> files = XylibFiles();
    const qv::bench::TempFolder folder;
    if (const std::string v1 = folder.Ok() ? WriteRawVersion1(folder) : std::string(); !v1.empty()) files.push_back(v1);
    for (const std::filesystem::path& file : files) {
        const std::string path = file.string();
        const std::string name = file.filename().string();
        const std::string format = XylibFormat(file);
        const bool cif = format == "pdcif";
        if (cif)
            benchmark::RegisterBenchmark(("BM_CifOurs/" + name).c_str(), BM_CifOurs, path)
                ->Unit(benchmark::kMicrosecond)
                ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark(((cif ? "BM_CifOpenFile/" : "BM_OpenFile/") + name).c_str(), BM_OpenFile, path)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
        benchmark::RegisterBenchmark(((cif ? "BM_CifXylib/" : "BM_Xylib/") + name).c_str(), BM_Xylib, path, format)
            ->Unit(benchmark::kMicrosecond)
            ->ComputeStatistics("min", fastest);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
