#pragma once
// What the program knows of a file format: one descriptor beside each reader and writer, the
// way xylib lists its formats. The open and save tables (FormatTable.cpp) and the filters of the
// open and save dialogs are built from the descriptors; adding a format means one descriptor and
// one row there.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ScanFileConventions.h"
#include "core/DocumentRecords.h"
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
// The same reader given the file's bytes, which the opener has read once for the content check
// and the parse: it does not open the file again.
using FormatParser = void (*)(StagingDocument& Doc, const ReaderDefaults& Defaults, const FileBytes& Content,
                              std::int32_t& Status);

// ---- Writing ---------------------------------------------------------------------------------

// What the save-as command hands a writer: the document's records and, for the peak writers,
// the two choices of the "Export Data" dialog.
struct WriteSource {
    TMeasurementParameterarray& Scans;  // element 0 the working scan
    const TOptional& Options;
    const TPeakTable& Peaks;
    const TFileInfo& FileInfo;
    bool WriteExcludedPeaks = true;
    bool WriteIncludedPeaks = true;
    // The profile a peak file is simulated with ("ETA Parameter", "HWB Parameter" of the writer's
    // settings).
    float EtaParameter = 0;
    float HwbParameter = 0;
    // The user the writer's caller writes for (GetCurrentUserName of its settings): the owner of
    // a JCAMP file, the author of an XML measurement.
    std::string Author = {};
};

// Writes scan Index of the source (0 the working scan; the whole-file writers are always given
// 0) to FileName. Status as the readers': 0 written, the OS code, 99 refused; every failure has
// been reported through the Notifier. A writer without a status (the XML measurement) throws.
using FormatWriter = void (*)(const std::string& FileName, WriteSource& Source, std::size_t Index,
                              std::int32_t& Status);

// What the save-as command does with a file type.
enum class WriteKind {
    None,       // not written
    Document,   // the whole document, written by the document window, which takes the file's name
    WholeFile,  // one file from the writer (the template, the legacy document with its scans)
    Scan,       // the working scan, then each further scan the user ticks under a name of its own
    Peaks,      // the peak table, after the "Export Data" dialog
    Picture,    // a picture of the graphics, painted by the window
};

// Properties of a file type of the save-as dialog.
enum WriterFlags : unsigned {
    kWriterTextScan = 1u << 0,         // a text scan: a position-sensitive-detector scan is refused
    kWriterAnyScanAxis = 1u << 1,      // takes a working scan of any axis (else not the non-angle axes)
    kWriterFurtherScans = 1u << 2,     // offers the further scans of the document
    kWriterFurtherAnyAxis = 1u << 3,   // writes a ticked further scan of a non-angle axis too
    kWriterFurtherPsdScans = 1u << 4,  // writes a ticked further position-sensitive-detector scan too
};

// One file type of the save-as dialog.
struct WriterEntry {
    std::string_view Caption;  // the dialog's filter text, "KELVORN binary scan (*.RD)"; empty: none
    std::string_view Extension;  // upper case with the dot
    WriteKind Kind = WriteKind::None;
    unsigned Flags = 0;
    FormatWriter Write = nullptr;  // null for the kinds the window writes (document, picture)

    bool Has(WriterFlags Flag) const { return (Flags & Flag) != 0; }
};

struct FormatDescriptor {
    std::string_view Name;          // short name, unique
    std::string_view Description;   // the open dialog's caption without its pattern; empty: not listed
    std::array<std::string_view, 2> Extensions;  // upper case with the dot; the first one is listed
    ContentKind Gives;
    // Optional test of the file's first bytes (kContentProbeSize of them, more where the first
    // two lines are longer and the opener holds the file), for an
    // extension that several formats share; null: any file of the extensions. A format with a
    // check is tried before one without.
    bool (*Check)(std::string_view Head) = nullptr;
    FormatReader Read = nullptr;  // null: a format that is only written
    // The file types of the save-as dialog that write the format (a second one where one
    // extension holds two kinds of content); unused entries have no caption.
    std::array<WriterEntry, 2> Writers{};
    // Reads the bytes of the file the opener read; null: the opener calls Read, which opens the
    // file itself.
    FormatParser Parse = nullptr;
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
    Reader(Doc.Scans[0], Doc.Options, *Doc.PeakTable, Defaults, Status);
}

// ---- Adapters of the common writer signatures ------------------------------------------------

using ScanWriterWithOptions = void (*)(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                                       std::int32_t& Status);
using PeakWriterWithOptions = void (*)(const std::string& FileName, TMeasurementParameter Scan, TOptional Options,
                                       std::int32_t& Status, bool WriteExcluded, bool WriteIncluded,
                                       const TPeakTable& Peaks);

template <ScanWriterWithOptions Writer>
void WriteScanWithOptions(const std::string& FileName, WriteSource& Source, std::size_t Index, std::int32_t& Status) {
    Writer(FileName, Source.Scans[Index], Source.Options, Status);
}

// The peak writers write the working scan's peaks.
template <PeakWriterWithOptions Writer>
void WritePeaksWithOptions(const std::string& FileName, WriteSource& Source, std::size_t, std::int32_t& Status) {
    Writer(FileName, Source.Scans[0], Source.Options, Status, Source.WriteExcludedPeaks, Source.WriteIncludedPeaks,
           Source.Peaks);
}

}  // namespace qv
