#pragma once
// The small records a document owns besides its scans and peak table (file information,
// accepted patterns, search-match switches, annotations, undo entries, view modes), the records
// of user batches, reports and the command line, and the record arrays shared by the
// subsystems. Init routines give the defaults, Copy routines give the destination its own data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "core/ShortText.h"

namespace qv {

// ---- File information ----------------------------------------------------------------------

struct TFileInfo {
    text255 TITLE;
    text255 TOPIC;
    text255 AUTHOR;
    text255 MANAGER;
    text255 COMPANY;
    text255 CATEGORY;
    text255 KEYWORDS;
    text255 COMMENT;
    text255 FILEOPENTIME;
    text255 PRINTTIME;
    text255 LASTSAVEDNAME;  // file name under which the document was last saved
    float VERSION = 0;      // format version of the document
    std::int32_t EDITINGTIME = 0;
    TDynamicStringarray PROCESSHISTORY;  // "PROCESS HISTORY": one line per operation, oldest first
    std::vector<std::string> PROCESSLOG;  // "PROCESS LOG": lines written by batches and reports
};

// The texts empty, VERSION 1.0, EDITINGTIME 0, history and log empty.
void InitFileInfo(TFileInfo& info);
// Dest gets the texts, version, editing time and its own copies of history and log.
void CopyFileInfo(const TFileInfo& source, TFileInfo& dest);

// ---- Accepted reference patterns -----------------------------------------------------------

// The reference pattern belongs to the reference-database library above this one; the records
// here hold it through an owning pointer whose deleter the creator supplies, so the core never
// needs the pattern's definition. Create patterns with NewReferencePattern (refdb).
class TReferencePattern;
struct ReferencePatternDeleter {
    void (*destroy)(TReferencePattern*) = nullptr;
    // The pattern's nine-digit reference code, for the readers and writers below the reference
    // database (the document file stores accepted patterns by their code).
    std::string (*code)(const TReferencePattern*) = nullptr;
    void operator()(TReferencePattern* pattern) const noexcept {
        if (destroy) destroy(pattern);
    }
};
using ReferencePatternPtr = std::unique_ptr<TReferencePattern, ReferencePatternDeleter>;

// The reference code of a pattern made by NewReferencePattern.
std::string ReferenceCodeOf(const ReferencePatternPtr& Pattern);

// One accepted reference pattern of a document. The entry owns its pattern, so an entry (and a
// list of them) can be moved but not copied; a copy of a list clones every pattern.
struct TAcceptedPattern {
    std::int32_t OrderNumber = 0;  // 0 for the first accepted pattern, previous + 1 after that
    bool FromSearch = false;       // appended by accepting a search-match candidate
    // The figures of the accepted candidate, copied as one block (zero for entries read from a
    // document). A negative Score is a search-match status code.
    double Score = 0;
    std::int32_t TotalLines = 0;
    std::int32_t MatchedLines = 0;
    std::int32_t NewMatchedLines = 0;
    std::int32_t StrongUnmatchedLines = 0;
    double Displacement = 0;          // zero-point displacement, degrees 2-theta
    double ScaleFactor = 0;
    double DeltaDOverD = 0;           // mean delta-d/d, per mille
    double SpecimenDisplacement = 0;  // micrometres
    ReferencePatternPtr Pattern;      // the entry's own copy of the pattern
    bool VISIBLE = false;
    std::int32_t LINECOLOR = 0;
    std::int32_t SemiQuant = 0;  // weight per cent; 0 or less: none
    // The user typed the scale factor: the engine's figures no longer replace it. Documents keep
    // a typed factor with its flag.
    bool UserScaleFactor = false;
};

// The accepted-pattern list of a document and the search range (degrees 2-theta).
struct TSearchParameter {
    std::vector<TAcceptedPattern> Patterns;  // in acceptance order
    float TMIN = 0;
    float TMAX = 0;
    float TMAXORG = 0;
    float TMINORG = 0;
};

// The order number a newly accepted pattern gets: 0 for the first entry, otherwise the last
// entry's number + 1 (so numbers stay unique when entries were removed from the middle).
std::int32_t NextPatternOrderNumber(const TSearchParameter& list);

// Frees the patterns of the list, empties it and sets the range to TMIN 0, TMAX 90, TMAXORG 90,
// TMINORG 0 (degrees 2-theta).
void ClearPatternList(TSearchParameter& List);

// ---- Search-match switches of a document ---------------------------------------------------

struct TSearchMatchScoreParameters {
    bool ALLOWPATTERNSHIFT = false;
    bool AUTORESIDUE = false;
    std::uint8_t DATASOURCE = 0;  // 0 profile, 1 peak list, 2 profile and peak list
    bool DEMOTEUNMATCHEDSTRONG = false;
    bool FOMMULTIPHASE = false;
    bool MATCHINTENSITY = false;
    double TWOTHETASHIFT = 0;
    bool TRACKRANGE = false;
};

void InitSearchMatchScoreParameters(TSearchMatchScoreParameters& params);

// ---- Text annotations ----------------------------------------------------------------------

struct TTextLine {
    std::string Text;
    float Angle = 0;             // degrees; 0 horizontal, 90 and more vertical
    std::int32_t PositionX = 0;  // left edge, thousandths of the drawing area's width
    std::int32_t PositionY = 0;  // top edge, thousandths of its height
    std::int32_t FontHeight = 0;
    std::int32_t Weight = 0;  // 400 normal, 700 bold
    std::int32_t Italic = 0;  // 0 or 1
    std::int32_t Underline = 0;
    std::int32_t StrikeOut = 0;
    std::string FontName;
    std::int32_t FontColor = 0;
};

struct TLettering {
    std::vector<TTextLine> Lines;
    // State of a label being dragged in the graphics; never stored.
    bool Dragging = false;
    std::int32_t GrabX = 0;
    std::int32_t GrabY = 0;
};

// Dest's lines become a copy of source's; the drag state stays.
void CopyLettering(const TLettering& source, TLettering& dest);
// Removes line `index` (1-based); later lines move down one place. An index outside
// 1..number of lines changes nothing.
void DeleteTextLine(std::int32_t index, TLettering& lettering);

// ---- Undo and redo entries -----------------------------------------------------------------

struct TBackRedoSet {
    text25 Caption;            // name of the step; empty for a free slot
    std::string FileName;      // temporary document file holding the snapshot
    std::string DocumentName;  // scan name of the working scan when the snapshot was taken
};

// ---- User batches, reports, command line ---------------------------------------------------

struct TBatchItem {
    std::string ActionName;  // name of the main-window action
    std::string ParameterSetName;
};
using TBatchItems = std::vector<TBatchItem>;  // in execution order

struct TReportItem {
    std::string ActionName;
    std::string ParameterSetName;
    std::string BookmarkName;  // bookmark of the word-processor template that receives the item
};
using TReportItems = std::vector<TReportItem>;  // in report order

struct TCmdLineAction {
    char Action = 0;        // upper-cased switch letter, or 'D' for a document or scan file
    std::string Parameter;  // text after the switch's "=", or the file name
};

// ---- Peaks handed to treatments, pattern lines, peak-search results ------------------------

// One peak of a peak table as a treatment receives it.
struct TreatmentPeak {
    float Position = 0;
    float Height = 0;      // counts
    float Background = 0;  // counts
    bool Included = false;
    std::uint8_t KAlphaStatus = 0;  // 0..3 as ALPHA2 of the peak table
};
using TPeaks = std::vector<TreatmentPeak>;

// The lines of one reference pattern as the search-match engine holds them: parallel arrays of
// equal length.
struct TPDFLinesInfo {
    std::vector<std::uint16_t> CodedD;     // 16384 / d
    std::vector<std::uint16_t> Intensity;  // relative intensity in per mille
    std::vector<std::uint16_t> Matched;    // matched flag
};

// One peak found by the peak-search engine.
struct TPeaksInfo {
    std::int32_t FirstValue = 0;  // filled by the engine; not read by the system
    float Height = 0;             // net height above the background
    float Significance = 0;
    float Position = 0;
    double TipWidth = 0;
};
using TDynamicPeaksInfoarray = std::vector<TPeaksInfo>;
using TDynamicPeaksListarray = std::vector<TDynamicPeaksInfoarray>;

// One line of the combine-with-anchor list.
struct TCombineRec {
    std::int32_t ScanIndex = 0;  // among the additional scans, 0 being the document's second scan
    bool Subtract = false;       // subtract instead of add
    float ScaleFactor = 0;
};
using TDynamicCombineRecarray = std::vector<TCombineRec>;

// ---- Column items of the list layouts ------------------------------------------------------

struct TPeakListItem {
    std::int32_t Width = 0;
    EnmPeakListEntry Entry = EnmPeakListEntry(0);
};
struct TScanListItem {
    std::int32_t Width = 0;
    EnmScanListEntry Entry = EnmScanListEntry(0);
};
struct TCandidateListItem {
    std::int32_t Width = 0;
    EnmCandidateListEntry Entry = EnmCandidateListEntry(0);
};
struct TPatternListItem {
    std::int32_t Width = 0;
    EnmPatternListEntry Entry = EnmPatternListEntry(0);
};
struct TAnchorScanListItem {
    std::int32_t Width = 0;
    EnmAnchorListEntry Entry = EnmAnchorListEntry(0);
};
using TPeakListItems = std::vector<TPeakListItem>;
using TScanListItems = std::vector<TScanListItem>;
using TCandidateListItems = std::vector<TCandidateListItem>;
using TPatternListItems = std::vector<TPatternListItem>;
using TAnchorScanListItems = std::vector<TAnchorScanListItem>;

// ---- View modes ----------------------------------------------------------------------------

struct ViewModes {
    std::uint8_t MainView = 0;       // 1 analyze, 2 2D, 3 3D, 4 pattern, 5 isolines, 6 compare
    std::uint8_t SecondaryView = 0;  // 0..6
};

// Main view 1 (analyze), secondary view 5 (zoom overview).
void InitViewModes(ViewModes& modes);

}  // namespace qv
