#pragma once
// The document file (.CAF): one whole document as text. File information with process history
// and log, the search-match switches, the accepted reference patterns and the candidates (by
// reference number only; an accepted pattern also with a scale factor the user typed), the
// options block, the view modes, every scan, the annotations, the label-peaks settings and the
// peak table. The file is read mostly by position (each line has a fixed place and its value a
// fixed column); only the options block is read by key, and the typed scale factors, which stand
// before it, by their key.
//
// Single-line text fields keep their line breaks as the bytes A4h (LF) and A5h (CR), so every
// saved document reopens (DocumentText.h). Reference patterns and candidates are looked up
// through the resolver the reader is given (core/ReferenceResolver.h; the program gives the main
// reference database, refdb/MainDatabaseResolver.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "params/LabelPeaksSet.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/Candidates.h"
#include "core/ReferenceResolver.h"

namespace qv {

// Writes the document to FileName. Scans must hold at least the working scan; NOOFADDITIONALSCANS
// of Scans[0] is set to the number of further scans before it is written (the only change to
// the caller's records). LabelPeaks may be null (the document has no label settings).
//
// The file is written whole to a temporary file and renamed over FileName, so a failed save
// leaves the previous file as it was. With KeepBak (the saving document's "Generate .BAK Files"
// setting), the previous file is kept under the same name with the extension ".BAK" (a
// failure there is reported with "Error, generating .BAK file: <name>" and saving goes on); undo
// snapshots, autosave files and batch saves pass false.
//
// Status: 0 written; otherwise the OS code, with the system's text for it in an error box.
void ExportCAF(const std::string& FileName, const TPeakTable& PeakTable, TMeasurementParameterarray& Scans,
               const TOptional& Options, const TLettering& Lettering, const ViewModes& Views,
               const TSearchParameter& SearchParameter, const TSearchMatchScoreParameters& ScoreParameters,
               const TColCandidate& Candidates, const TFileInfo& FileInfo, const TPSLabelPeaks* LabelPeaks,
               std::int32_t& Status, bool KeepBak = true);

// Reads the document whose name stands in SCANNAME of Scans[0] (Scans must not be empty). The
// records passed in hold the caller's defaults: what the file does not set keeps them. The
// document is read into fresh records that replace the caller's only when the whole file was
// read, so a refused or damaged file leaves every record as it was.
//
// Status: 0 read; the OS code when the file cannot be opened (error box: the system's text,
// ". " and "Document not loaded."); 99 when the content is refused: not a document or a damaged
// one (error box "File not of type ".CAF", document not loaded."), a document of a newer
// program version (warning), a negative or oversized count, a line search that reaches the end
// of the file.
//
// Accepted patterns and candidates are resolved through Resolver. Without a database
// (Resolver.Available() false) a warning names its folder, the candidates are left out and the
// accepted patterns are kept by their codes alone (Resolver.Placeholder), so that a save keeps them;
// codes the database lacks are left out and listed in the warnings list. The working scan's SCANNAME becomes the
// name of the opened file.
void ImportCAF(TPeakTable& PeakTable, TMeasurementParameterarray& Scans, TOptional& Options, TLettering& Lettering,
               ViewModes& Views, TSearchParameter& SearchParameter, TSearchMatchScoreParameters& ScoreParameters,
               TColCandidate& Candidates, TFileInfo& FileInfo, std::unique_ptr<TPSLabelPeaks>& LabelPeaks,
               std::int32_t& Status, ReferenceResolver& Resolver);

// True when a document version is "1.0b" or older: a version holding "V." is; otherwise the
// leading numbers are compared first, then the letters that follow them ("1.0", "1.0a" and
// "0.9z" are old, "1.0c" and "1.1" are not).
bool IsVersion1_0bOrOlder(std::string_view Version);

}  // namespace qv
