#pragma once
// Document: everything one document window owns. Its content (DocumentContent: the scans,
// element 0 the working scan, whose file name is the document's name; the options, the peak
// table, the annotations, the label-peaks settings, the search-match switches, candidates and
// accepted patterns, the file information with its process history and log, the view modes),
// the backups the running work needs, the undo and redo stacks, what the document is doing
// (DocumentActivity) and the view toggles. The operations on it are DocumentController's; the record
// itself only answers the state queries and keeps the small derived values (multi-scan ranges,
// angular extent) that several operations recompute.
//
// The peak tables are large (4096 entries per field) and live on the heap; the options, the peak
// table, the accepted-pattern list and the switches keep their addresses for the document's
// whole life, so that a search-match driver may refer to them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "params/LabelPeaksSet.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "document/UndoSnapshots.h"
#include "formats/DocumentContent.h"
#include "refdb/Candidates.h"
#include "refdb/PatternListUtils.h"

namespace qv {

// Main view modes of the document window.
enum : std::uint8_t {
    kViewAnalyze = 1,
    kView2D = 2,
    kView3D = 3,
    kViewPattern = 4,
    kViewIsolines = 5,
    kViewCompare = 6,
};

// The index of the view tab of a main view mode; the tabs are "Isolines View", "3D View",
// "2D View", "Compare View", "Analyze View" and "Pattern View". A mode outside 1..6 gives the
// analyze tab.
int ViewTabIndex(std::uint8_t MainView);

// What a document is doing; one thing at a time.
enum class DocumentActivity : std::uint8_t {
    Idle,
    Treatment,           // a treatment runs (its window is open), or a range is clipped
    AnchorTool,          // an anchor-scan tool is open
    LabelPeaks,          // the label-peaks tool is open
    Batch,               // a user batch runs
    ProfileFit,          // a profile fit runs
    ProfileFitStopping,  // a profile fit told to stop finishes its cycle
    SearchMatchDialog,   // the search-match dialog is open
    PatternWindow,       // a pattern-retrieval window or the restrictions editor is open
    FindWindow,          // only the find window of the pattern or candidate list is open
};

// Whether a document doing From may begin To: an idle document may begin anything but the stop
// of a fit; a running profile fit may be told to stop; the pattern windows pass the document
// between the retrieval and the find kind. Nothing begins Idle (End does).
bool ActivityMayBegin(DocumentActivity From, DocumentActivity To);

// The lettering tools of the graphics' cursor.
enum class TextTool : std::uint8_t { None, Write, Erase };
// The mouse adjustment of the 3D view: none, the angle (x/y) or the depth (z).
enum class Adjust3D : std::uint8_t { None, Angle, Depth };

class Document : public DocumentContent {
public:
    // A record with the values of a window at creation: one default scan, cleared peak table,
    // file information and options, views analyze / zoom overview, empty lists and stacks.
    // DocumentController::Create fills in the rest (name, stamps, template).
    // The defaults of a new document (instrument, radiation, peak profile) are those of Settings.
    Document(std::int32_t windowNumber, const TUserSettings& Settings);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // --- Content ----------------------------------------------------------------------------
    // The records themselves are the DocumentContent this document is; Content() is all of them.
    DocumentContent& Content() { return *this; }
    const DocumentContent& Content() const { return *this; }
    // What treatments, tools and dialogs work against and give back on cancel.
    std::unique_ptr<TPeakTable> PeakTableBackup;
    std::unique_ptr<TPSLabelPeaks> LabelPeaksSetBackup;
    TLettering LetteringBackup;
    ViewModes ViewModesBackup;
    TMeasurementParameterarray ScansBackup;

    // --- Multi-scan ranges (Rescale3D) ------------------------------------------------------
    float MultiXStart = 0, MultiXFullStart = 0, MultiXEnd = 0, MultiXFullEnd = 0;
    std::int32_t MultiShownPoints = 0, MultiTotalPoints = 0;
    std::int32_t MultiYLow = 0, MultiYHigh = 0, MultiYFullHigh = 0, MultiYFullLow = 0;
    std::int32_t MultiGridPoints = 0;
    float MultiPeakCps = 0, MultiPeakCpsFull = 0;
    std::int32_t MultiYShownLow = 0, MultiYShownHigh = 0;
    float MultiPeakStepTime = 0, MultiPeakStepTimeFull = 0;

    // --- Undo and redo ----------------------------------------------------------------------
    BackRedoStack UndoStack{};
    BackRedoStack RedoStack{};

    // --- Window state -----------------------------------------------------------------------
    std::string Caption;
    const std::int32_t WindowNumber;
    std::int32_t AutoSaveNumber = 0;
    bool Modified = false;
    bool AutoSaving = false;
    bool Closing = false;
    bool StepNotExecuted = false;
    // The captions of the steps of the running batch that were not executed, in order.
    std::vector<std::string> StepsNotExecuted;
    // The steps of the running batch that did not apply to the scan (the treatment refused the
    // scan itself: slit type, scan axis, an earlier stripping), each as caption and reason. They
    // are named in the notice at the end but do not make the batch fail.
    std::vector<std::string> StepsNotApplicable;

    // What the document is doing. A busy document starts nothing else.
    DocumentActivity Activity() const { return activity_; }
    bool Busy() const { return activity_ != DocumentActivity::Idle; }
    // Starts To: true when the document does To now. Refused (false, nothing changes) unless
    // ActivityMayBegin allows it.
    bool Begin(DocumentActivity To);
    // Ends What (a stopping profile fit ends as ProfileFit): the document is idle again. Refused
    // (false, nothing changes) while it does something else, so that a late or second end never
    // ends another's work.
    bool End(DocumentActivity What);
    // A pattern-retrieval window is open: the analyze and pattern views may still be chosen.
    bool ModelessDialogOpen() const { return activity_ == DocumentActivity::PatternWindow; }
    // A profile fit runs and has not been told to stop.
    bool ProfileFitting() const { return activity_ == DocumentActivity::ProfileFit; }
    // A worker that keeps the window from closing is running (a profile fit is one of them; a
    // batch, a dialog or a pattern window is not).
    bool HasClosingBlocker() const;

    // --- View toggles -----------------------------------------------------------------------
    // The cursor modes of the graphics: zoom (else select), inserting reflections, writing or
    // erasing lettering, the 3D view's angle or depth adjustment, and the spectral-lines
    // overlay of the mouse position; the main graphics filling the window.
    bool ZoomMode = true;
    bool InsertReflectionMode = false;
    TextTool TextCursor = TextTool::None;
    Adjust3D Adjust3DMode = Adjust3D::None;
    bool SpectralLinesOn = false;
    bool MainGraphMaximized = false;
    bool TextMode() const { return TextCursor == TextTool::Write; }
    bool EraserMode() const { return TextCursor == TextTool::Erase; }
    bool Adjust3DAngle() const { return Adjust3DMode == Adjust3D::Angle; }
    bool Adjust3DDepth() const { return Adjust3DMode == Adjust3D::Depth; }

    float ManualXLow = -1.0f, ManualXHigh = -1.0f;
    float ZoomPrevXStart = -1.0f, ZoomPrevXEnd = -1.0f;
    std::int32_t ZoomPrevYHigh = -1, ZoomPrevYLow = -1;

    // --- Search-match -----------------------------------------------------------------------
    // The status text shown when the search-match dialog opened (shown again when it closes).
    std::string SavedStatusText;
    // The range last handed to the search-match driver by range tracking.
    float TrackedRangeStart = 0, TrackedRangeEnd = 0;
    // The reference code the "Reference Pattern Peaks" window shows (empty: none open).
    std::string PatternPeaksCode;
    // Reference-code number of the selected candidate; -1 none kept.
    std::int32_t SelectedCandidate = -1;

    // --- State queries ----------------------------------------------------------------------
    bool HasScanData() const { return !Scans[0].IOBS.empty(); }
    std::int32_t LastScanIndex() const { return static_cast<std::int32_t>(Scans.size()) - 1; }
    std::uint8_t GetScanAxis() const { return Scans[0].SCANAXIS; }
    bool HasPeaks() const { return PeakTable->NOOFPEAKS > 0; }
    bool HasIncludedPeaks() const;
    bool HasAcceptedPatterns() const { return !SearchParameter.Patterns.empty(); }
    bool PatternListNotEmpty() const { return HasAcceptedPatterns(); }
    bool HasVisiblePatterns() const;
    bool CandidateListNotEmpty() const;
    bool HasLettering() const { return !Lettering.Lines.empty(); }
    bool CanUndo() const { return !UndoStack[0].Caption.empty(); }
    bool CanRedo() const { return !RedoStack[0].Caption.empty(); }
    bool IsoViewMeshedOrShaded() const;

    // The working scan's file name; when empty it is first set to the caption.
    std::string GetDocumentFileName();

    // --- Derived values ---------------------------------------------------------------------
    // Recomputes the common 2-theta window, intensity limits and grid of all scans (the
    // multi-scan views), then the intensity ranges of all scans inside it.
    void Rescale3D();
    // Each scan's [IMIN3D]/[IMAX3D] over its points inside the common window ([IMINORG]/[IMAXORG]
    // when none lies inside): every scan, which also sets [IMIN3DORG]/[IMAX3DORG], or only the
    // visible scans.
    void UpdateScanIntensityRanges(bool AllScans);
    // Angular extent of the peaks and the visible accepted patterns (at the [RADIATION]
    // wavelength): TMAXORG and TMINORG of the accepted-pattern list, kept within 1..179.
    void GetSPTMaxOrg();

    // Backup copies that treatments and anchor tools work against; ClearScansBackup ends them.
    void BackupDocument();
    void ClearScansBackup(const TUserSettings& Settings);

private:
    DocumentActivity activity_ = DocumentActivity::Idle;
};

// Deep copies used by adoption and snapshots (CopyPatternList: refdb/PatternListUtils.h). The
// candidates keep their order and the sort that gave it (column, direction, sorted).
void CopyCandidates(const TColCandidate& source, TColCandidate& dest);

// The radiation options kept by a template applied to a document with scan data, and by undo
// and redo ([REFA2A1RATIO] travels with a template but not with a snapshot).
void CopyRadiationOptions(const TOptional& source, TOptional& dest, bool withRefineRatio);

// The one-line summary a document window shows over its graphics: the numbers of scans, of points
// in the working scan, of peaks and of accepted patterns.
std::string DocumentSummaryText(const Document& d);

}  // namespace qv
