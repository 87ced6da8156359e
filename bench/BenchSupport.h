#pragma once
// What the file-reading benchmarks share: the real instrument files of the shared test data,
// a temporary folder that is removed again, and the timing loop of a scan reader.
#include <stdlib.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "formats/BinaryScanFile.h"

namespace qv::bench {

#ifndef QV_SHARED_TESTDATA_DIR
#define QV_SHARED_TESTDATA_DIR "../shared/testdata"
#endif

// A real instrument file of the shared test data; empty when it is missing.
inline std::string SharedScan(const std::string& name) {
    const std::filesystem::path path = (std::filesystem::path(QV_SHARED_TESTDATA_DIR) / "scans" / name).lexically_normal();
    return std::filesystem::exists(path) ? path.string() : std::string();
}

// A fresh temporary folder for generated files, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Ok() const { return !folder_.empty(); }
    std::string File(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

// Makes Folder the working folder for its lifetime, then goes back to the one before.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& Folder) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        if (!ec && !Folder.empty()) std::filesystem::current_path(Folder, ec);
    }
    ~WorkingFolder() {
        std::error_code ec;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// Writes a step scan of Count points from Start in steps of Step with the .RD writer (counts
// spread over 180 .. 6879, Cu radiation); the path, or empty when it could not be written.
inline std::string WriteRdScan(const std::string& path, float Start, float Step, std::size_t Count) {
    TMeasurementParameter scan;
    TOptional options;
    scan.STARTPOSITIONORG = Start;
    scan.STEP = Step;
    scan.ENDPOSITIONORG = Start + Step * static_cast<float>(Count - 1);
    scan.SCANTYPE = "STEP";
    scan.IOBS.resize(Count);
    for (std::size_t i = 0; i < Count; ++i) scan.IOBS[i] = 180 + static_cast<int>((i * 7919) % 6700);
    options.RADIATION = 1.540598f;
    std::int32_t status = 0;
    ExportBinaryScan(path, scan, options, status);
    return status == 0 ? path : std::string();
}

// Times `read(scan record, status)` on the file; the benchmark fails when the file is missing
// or the reader does not return `points` counts. Items per second = `itemsPerRead` per read.
template <typename Read>
void TimeScanReader(benchmark::State& state, const std::string& path, std::size_t points, Read read,
                    std::int64_t itemsPerRead = 0) {
    if (path.empty() || !std::filesystem::exists(path)) {
        state.SkipWithError("test file not found or not written");
        return;
    }
    for (auto _ : state) {
        TMeasurementParameterarray scans(1);
        scans[0].SCANNAME = path;
        std::int32_t status = 0;
        read(scans, status);
        if (status != 0 || scans[0].IOBS.size() != points) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(scans[0].IOBS.data());
    }
    if (itemsPerRead > 0) state.SetItemsProcessed(state.iterations() * itemsPerRead);
}

// CPU time of the process in seconds: a loop's figure without the waits for the disk.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace qv::bench
