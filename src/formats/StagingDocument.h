#pragma once
// The staging document: the records a file is read into before a document window adopts them
// or inserts its working scan (OpenFile.h), and that a window moves into its document. One of
// each kind that a document window owns; also the form in which undo snapshots are read back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/DocumentRecords.h"
#include "params/LabelPeaksSet.h"
#include "core/MeasurementParameter.h"
#include "core/DocumentOptions.h"
#include "core/PeakTable.h"
#include "core/ReferenceResolver.h"
#include "core/Candidates.h"

namespace qv {

class CifBlockSelection;

// The options of the template "Normal.CLT" as last read, with the file's size and time, so that
// an unchanged template is not read again at every open.
struct TemplateCache {
    std::string FileName;
    std::uintmax_t Size = 0;
    std::int64_t WriteTime = 0;
    TOptional Defaults;                // the options the template was applied to
    std::optional<TOptional> Options;  // the result; empty: nothing cached
    // When the file was last found unchanged (the installed clock's day number), and how many
    // templates the program had written by then (ApplyNormalTemplate).
    double CheckedAt = 0;
    std::uint64_t WrittenBefore = 0;
};

// Scans holds at least the working scan (element 0); a file of several scans (Bruker .RAW
// ranges, XML measurements, appended .IDF scans, documents) fills further elements, and
// NOOFADDITIONALSCANS of the working scan always counts them. The peak table is large, so it
// lives on the heap, and it is only cleared again after a read that used it.
struct StagingDocument {
    // One default scan (NOOFADDITIONALSCANS 0), default options, an empty peak table, cleared
    // file information, lettering, view modes, switches, patterns and candidates; the defaults
    // those take from settings are the ones of Settings (the factory's without them).
    StagingDocument();
    explicit StagingDocument(const TUserSettings& Settings);

    TMeasurementParameterarray Scans;
    TOptional Options;
    std::unique_ptr<TPeakTable> Peaks;
    TFileInfo FileInfo;
    TLettering Lettering;
    ViewModes Views;
    TSearchParameter Patterns;
    TSearchMatchScoreParameters Switches;
    TColCandidate Candidates;
    std::unique_ptr<TPSLabelPeaks> LabelPeaks;

    // Whether the peak table may hold more than a cleared table: set by every read of a file
    // that brings peaks, cleared by the reset that clears the table. Whoever else changes the
    // table (a window adopting the staged peaks) sets it, so that the next open clears it.
    bool PeaksUsed = false;
    TemplateCache Template;
    // Where the reference codes of a document are looked up (not owned); null: no database, so
    // documents open without their accepted patterns and candidates, with a warning.
    ReferenceResolver* Resolver = nullptr;
    // The structure choice of a CIF that holds several data blocks (the window's dialog): true
    // when the user confirmed the marked blocks. Unset (headless runs): the first seven blocks
    // are taken without asking.
    std::function<bool(CifBlockSelection&)> ChooseCifBlocks;
};

}  // namespace qv
