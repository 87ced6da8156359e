#pragma once
// What every fuzz target shares. A target is one LLVMFuzzerTestOneInput that hands its input to
// one reader or parser. With clang and QV_FUZZ it links libFuzzer; otherwise ReplayMain.cpp
// feeds it the files of its corpus (see tests/fuzz/README.md).
//
// A finding is a crash or sanitizer report, a hang, an allocation beyond the RSS limit, an
// exception that the reader's header does not allow, or a record that a reader returned with
// status 0 in an inconsistent state (QV_FUZZ_CHECK). Everything else - refusals, status codes,
// messages - is normal.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/DocumentOptions.h"
#include "core/PeakTable.h"
#include "formats/ScanFileConventions.h"  // the status codes

namespace qv::fuzz {

using qv::SilentNotifier;  // answers every message box with its default button, shows nothing

// Prepares the process once (later calls do nothing): installs the silent notifier, makes a
// private temporary folder (in /dev/shm when it can) the user's config folder and TMPDIR
// (removed at exit), and points the template folder and the reference-database path of the user
// settings into it.
void Prepare();

// Forgets the user store and deletes its file, so that the next input starts from an empty one.
void ResetUserStore();

// A peak table as InitPeakTable leaves it, for one input: the same table every time, overwritten
// with a copy of one cleared once. A new table per input costs more than most reads (a megabyte
// of fresh pages to fault in, clear and unmap again).
TPeakTable& ClearedPeakTable();

// The private folder, with a trailing "/".
const std::string& Folder();

inline std::string_view Input(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes Bytes as the file Folder() + "input" + Extension (replacing it) and returns its path.
std::string WriteInput(std::string_view bytes, const std::string& extension);

// Reports a finding on stderr and aborts, so that libFuzzer saves the input and the replay
// fails.
[[noreturn]] void Finding(const char* what, const char* file, int line);

// The status a reader may return for a file that exists and is readable: 0, 99 or 999.
bool IsReaderStatus(std::int32_t status);

// What the opener does with a scan read with status 0 (CheckReadScan), then the invariants a
// checked scan must keep: IOBS holds NOOFDATAPOINTSORG counts, the other count lists are empty
// or as long, and the visible part lies inside the counts.
void CheckScanAsOpener(TMeasurementParameter& scan);
void CheckScanConsistent(const TMeasurementParameter& scan);
void CheckPeaksConsistent(const TPeakTable& peaks);

// The scan and peak file readers of the scan-file conventions: Bytes is written as the file
// "input" + Extension, named by SCANNAME of fresh records, and Read reads it. The status must
// be a reader's; a scan read with status 0 must pass CheckScanAsOpener, a peak table
// CheckPeaksConsistent.
using ScanRead = std::function<void(TMeasurementParameter& Scan, TOptional& Options, std::int32_t& Status)>;
using PeakRead =
    std::function<void(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks, std::int32_t& Status)>;
void ReadScanFile(std::string_view bytes, const std::string& extension, const ScanRead& read);
void ReadPeakFile(std::string_view bytes, const std::string& extension, const PeakRead& read);

}  // namespace qv::fuzz

#define QV_FUZZ_CHECK(condition) \
    do {                         \
        if (!(condition)) ::qv::fuzz::Finding(#condition, __FILE__, __LINE__); \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
