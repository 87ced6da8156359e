#pragma once
// Document: everything one document window owns. The scans (element 0 the working scan, whose
// file name is the document's name), the options, the peak table, the annotations, the
// label-peaks settings, the search-match switches, candidates and accepted patterns, the file
// information with its process history and log, the view state, the undo and redo stacks and
// the flags of the window's life. The operations on it are DocumentController's; the record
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

class Document {
public:
    // A record with the values of a window at creation: one default scan, cleared peak table,
    // file information and options, views analyze / zoom overview, empty lists and stacks.
    // DocumentController::Create fills in the rest (name, stamps, template).
    // The defaults of a new document (instrument, radiation, peak profile) are those of Settings.
    Document(std::int32_t windowNumber, const TUserSettings& Settings);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // --- Content ----------------------------------------------------------------------------
    TOptional Options;
    std::unique_ptr<TPeakTable> PeakTable;
    std::unique_ptr<TPeakTable> PeakTableBackup;
    std::unique_ptr<TPSLabelPeaks> LabelPeaksSet;
    std::unique_ptr<TPSLabelPeaks> LabelPeaksSetBackup;
    TSearchMatchScoreParameters SearchMatchSwitches;
    TLettering Lettering;
    TLettering LetteringBackup;
    ViewModes Views;
    ViewModes ViewModesBackup;
    TMeasurementParameterarray Scans;
    TMeasurementParameterarray ScansBackup;
    TSearchParameter SearchParameter;
    TColCandidate Candidates;
    TFileInfo FileInfo;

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
    bool Busy = false;
    // A pattern-retrieval window of the document (by reference code, by text, by restrictions) is
    // open: it keeps the document busy, yet the analyze and pattern views may still be chosen.
    bool ModelessDialogOpen = false;
    bool ProfileFitting = false;
    bool StepNotExecuted = false;
    // The captions of the steps of the running batch that were not executed, in order.
    std::vector<std::string> StepsNotExecuted;
    // The steps of the running batch that did not apply to the scan (the treatment refused the
    // scan itself: slit type, scan axis, an earlier stripping), each as caption and reason. They
    // are named in the notice at the end but do not make the batch fail.
    std::vector<std::string> StepsNotApplicable;
    bool ZoomMode = true;
    // The other cursor modes of the graphics: writing and erasing lettering, the 3D view's angle
    // and depth adjustment, and the spectral-lines overlay of the mouse position.
    bool TextMode = false;
    bool EraserMode = false;
    bool Adjust3DAngle = false;
    bool Adjust3DDepth = false;
    bool SpectralLinesOn = false;
    bool MainGraphMaximized = false;
    // The workers that keep the window from closing (treatment, anchor tools, peak labelling)
    // and the batch runner, which does not; set by the code that starts them.
    bool TreatmentRunning = false;
    bool AnchorToolRunning = false;
    bool LabelPeaksRunning = false;
    bool BatchRunning = false;
    // From the start of a profile fit to its end (ProfileFitting is cleared earlier by a stop).
    bool ProfileFitRunning = false;
    float ManualXLow = -1.0f, ManualXHigh = -1.0f;
    float ZoomPrevXStart = -1.0f, ZoomPrevXEnd = -1.0f;
    std::int32_t ZoomPrevYHigh = -1, ZoomPrevYLow = -1;

    // --- Search-match -----------------------------------------------------------------------
    // The status text shown when the search-match dialog opened (shown again when it closes).
    std::string SavedStatusText;
    // The range last handed to the search-match driver by range tracking.
    float TrackedRangeStart = 0, TrackedRangeEnd = 0;
    // The insert-reflection cursor mode of the graphics.
    bool InsertReflectionMode = false;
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
    // A worker that keeps the window from closing is running (a profile fit is one of them).
    bool HasClosingBlocker() const { return TreatmentRunning || AnchorToolRunning || LabelPeaksRunning || ProfileFitRunning; }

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
};

// Deep copies used by adoption and snapshots (CopyPatternList: refdb/PatternListUtils.h).
void CopyCandidates(const TColCandidate& source, TColCandidate& dest);

// The radiation options kept by a template applied to a document with scan data, and by undo
// and redo ([REFA2A1RATIO] travels with a template but not with a snapshot).
void CopyRadiationOptions(const TOptional& source, TOptional& dest, bool withRefineRatio);

}  // namespace qv
