#include "FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/ScanFileConventions.h"

namespace qv::fuzz {
namespace {

std::string& FolderText() {
    static std::string folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ec;
    if (!FolderText().empty()) std::filesystem::remove_all(FolderText(), ec);
}

}  // namespace

void Prepare() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    static SilentNotifier notifier;
    SetNotifier(&notifier);
    // In memory where the system offers it: every input is written there as a file, and a
    // rewrite on a disk's file system costs more than many a read of it.
    std::error_code ec;
    const std::filesystem::path shared = "/dev/shm";
    const bool inMemory = std::filesystem::is_directory(shared, ec) && ::access(shared.c_str(), W_OK | X_OK) == 0;
    std::string pattern = ((inMemory ? shared : std::filesystem::temp_directory_path()) / "qv-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FolderText() = pattern + "/";
    std::atexit(RemoveFolder);
    ::setenv("QUORVANTA_CONFIG_DIR", pattern.c_str(), 1);
    ::setenv("TMPDIR", pattern.c_str(), 1);
    ReleaseUserRegistry();
    FreeUserSettings();
    TUserSettings& settings = GetUserSettings();
    settings.TemplateDirectory = Folder();
    settings.DatabasePath = Folder() + "no database";
}

const std::string& Folder() { return FolderText(); }

TPeakTable& ClearedPeakTable() {
    Prepare();  // the cleared values follow the user settings
    static const std::unique_ptr<const TPeakTable> cleared = [] {
        auto table = std::make_unique<TPeakTable>();
        InitPeakTable(*table, GetUserSettings());
        return table;
    }();
    static const std::unique_ptr<TPeakTable> table = std::make_unique<TPeakTable>();
    *table = *cleared;
    return *table;
}

void ResetUserStore() {
    ReleaseUserRegistry();
    std::error_code ec;
    std::filesystem::remove(UserSettingsFileName(), ec);
}

std::string WriteInput(std::string_view bytes, const std::string& extension) {
    const std::string path = Folder() + "input" + extension;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) Finding("the input file could not be written", __FILE__, __LINE__);
    return path;
}

void Finding(const char* what, const char* file, int line) {
    std::fprintf(stderr, "fuzz finding: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}

bool IsReaderStatus(std::int32_t status) {
    return status == kStatusOK || status == kStatusRefused || status == kStatusReadFailed;
}

void CheckScanAsOpener(TMeasurementParameter& scan) {
    std::int32_t status = 0;
    if (CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults)) {
        QV_FUZZ_CHECK(status == kStatusOK);
        CheckScanConsistent(scan);
    } else {
        QV_FUZZ_CHECK(status == kStatusRefused);
    }
}

void CheckScanConsistent(const TMeasurementParameter& scan) {
    QV_FUZZ_CHECK(scan.NOOFDATAPOINTSORG >= 0);
    const auto n = static_cast<std::size_t>(scan.NOOFDATAPOINTSORG);
    QV_FUZZ_CHECK(scan.IOBS.size() == n);
    for (std::size_t size : {scan.ICALC.size(), scan.IBACKGR.size(), scan.IOBSESD.size(), scan.IRESIDUAL.size()})
        QV_FUZZ_CHECK(size == 0 || size == n);
    QV_FUZZ_CHECK(scan.ADDON >= 0);
    QV_FUZZ_CHECK(scan.NOOFDATAPOINTS >= 0);
    QV_FUZZ_CHECK(static_cast<std::int64_t>(scan.ADDON) + scan.NOOFDATAPOINTS <=
                  static_cast<std::int64_t>(scan.IOBS.size()));
}

void CheckPeaksConsistent(const TPeakTable& peaks) {
    QV_FUZZ_CHECK(peaks.NOOFPEAKS >= 0);
    QV_FUZZ_CHECK(peaks.NOOFPEAKS <= kMaxPeaks);
}

namespace {

// Default records of a reader, the scan naming the input written as a file.
void PrepareRecords(std::string_view bytes, const std::string& extension, TMeasurementParameter& scan,
                    TOptional& options) {
    Prepare();
    InitMeasurementParameter(scan, GetUserSettings());
    scan.SCANNAME = WriteInput(bytes, extension);
    InitOptional(options, GetUserSettings());
}

}  // namespace

void ReadScanFile(std::string_view bytes, const std::string& extension, const ScanRead& read) {
    TMeasurementParameter scan;
    TOptional options;
    PrepareRecords(bytes, extension, scan, options);
    std::int32_t status = -1;
    read(scan, options, status);
    QV_FUZZ_CHECK(IsReaderStatus(status));
    if (status == kStatusOK) CheckScanAsOpener(scan);
}

void ReadPeakFile(std::string_view bytes, const std::string& extension, const PeakRead& read) {
    TMeasurementParameter scan;
    TOptional options;
    PrepareRecords(bytes, extension, scan, options);
    TPeakTable& peaks = ClearedPeakTable();
    std::int32_t status = -1;
    read(scan, options, peaks, status);
    QV_FUZZ_CHECK(IsReaderStatus(status));
    if (status == kStatusOK) CheckPeaksConsistent(peaks);
}

}  // namespace qv::fuzz
