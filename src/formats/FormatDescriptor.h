#pragma once
// What the opener knows of a file format: one descriptor beside each reader, the way xylib
// lists its formats. The open table (OpenFile.cpp) and the open dialog's filter (OpenFilter)
// are built from the descriptors; adding a format means one descriptor and one row there.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"

namespace qv {

// What a file of the format brings, and so what the opener does after its reader returned 0.
enum class ContentKind {
    Scans,                // every scan read is checked and completed (CheckReadScans)
    Peaks,                // peaks: at least one, then the scan is simulated from them
    PeaksWithBackground,  // as Peaks, the simulated scan taking the peaks' backgrounds
    ScansOrPeaks,         // a profile (checked as Scans) or else peaks (as Peaks)
    Document,             // a whole document, taken as saved
    Options,              // a template: options only, no scan
};

// The reader as the opener calls it: the staging document (SCANNAME of the working scan names
// the file), the defaults for what a file does not give, and the status of the scan-file
// conventions.
using FormatReader = void (*)(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status);

struct FormatDescriptor {
    std::string_view Name;          // short name, unique
    std::string_view Description;   // the open dialog's caption without its pattern; empty: not listed
    std::array<std::string_view, 2> Extensions;  // upper case with the dot; the first one is listed
    ContentKind Gives;
    // Optional test of the file's first bytes (at most kContentProbeSize of them), for an
    // extension that several formats share; null: any file of the extensions. A format with a
    // check is tried before one without.
    bool (*Check)(std::string_view Head) = nullptr;
    FormatReader Read = nullptr;
};

// How many leading bytes of a file the content checks see.
inline constexpr std::size_t kContentProbeSize = 512;

// ---- Adapters of the common reader signatures (ScanFileConventions.h) ----------------------

template <ScanReader Reader>
void ReadWithOptions(StagingDocument& Doc, const ReaderDefaults&, std::int32_t& Status) {
    Reader(Doc.Scans[0], Doc.Options, Status);
}

template <ScanReaderWithoutOptions Reader>
void ReadWithoutOptions(StagingDocument& Doc, const ReaderDefaults&, std::int32_t& Status) {
    Reader(Doc.Scans[0], Status);
}

// Readers that take the defaults.
using ScanReaderWithDefaults = void (*)(TMeasurementParameter& Scan, TOptional& Options, const ReaderDefaults& Defaults,
                                        std::int32_t& Status);
using PeakReaderWithDefaults = void (*)(TMeasurementParameter& Scan, TOptional& Options, TPeakTable& Peaks,
                                        const ReaderDefaults& Defaults, std::int32_t& Status);

template <ScanReaderWithDefaults Reader>
void ReadWithDefaults(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    Reader(Doc.Scans[0], Doc.Options, Defaults, Status);
}

template <PeakReaderWithDefaults Reader>
void ReadPeaksWithDefaults(StagingDocument& Doc, const ReaderDefaults& Defaults, std::int32_t& Status) {
    Reader(Doc.Scans[0], Doc.Options, *Doc.Peaks, Defaults, Status);
}

}  // namespace qv
