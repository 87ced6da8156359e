#pragma once
// The view state of a document window's graphics and the queries and setters through which the
// main window's actions read and change it. The main and secondary view modes, the x and
// intensity windows of every view and the zoom-previous window live in the Document (they are
// saved with it or belong to its scans); what only the window needs (last drawn window, last
// manual range, picks, the isolines mouse mode) is GraphicsViewState. Setters change the state
// only; the caller redraws.
#include <cstdint>

#include "document/Document.h"

namespace qv {

struct TInstrumentDefaults;

// Secondary-graph modes.
enum : std::uint8_t {
    kSecondDifferences = 0,
    kSecondFWHM = 1,
    kSecondSeparate = 2,
    kSecondAllInOne = 3,
    kSecondCompare = 4,
    kSecondOverview = 5,
    kSecondPattern = 6,
};

// Mouse modes of the isolines chart.
enum : std::int32_t { kIsoZoom = 7, kIsoMove = 6, kIsoScale = 5, kIsoRotate = 104, kIsoRotateZ = 102 };

struct GraphicsViewState {
    float LastDrawnStart = 0, LastDrawnEnd = 0;
    float LastManualStart = -1, LastManualEnd = -1, LastManualIMin = -1, LastManualIMax = -1;
    bool PeaksPicked = false, PeaksPickedInList = false;
    bool ScrollEventsEnabled = true;
    std::int32_t IsoMouseMode = kIsoZoom;
    std::int32_t DocumentSettingsPage = 0;
};

// --- Which view or graph may be chosen ----------------------------------------------------------
// ModelessOpen: only a modeless dialog keeps the document busy.
bool CanShowAnalyzeView(const Document& doc, bool ModelessOpen);
bool CanShowMultiScanView(const Document& doc);  // 2D, 3D, compare and isolines views
inline bool CanShow2DView(const Document& doc) { return CanShowMultiScanView(doc); }
inline bool CanShow3DView(const Document& doc) { return CanShowMultiScanView(doc); }
inline bool CanShowCompareView(const Document& doc) { return CanShowMultiScanView(doc); }
inline bool CanShowIsolinesView(const Document& doc) { return CanShowMultiScanView(doc); }
bool CanShowPatternView(const Document& doc, bool ModelessOpen);
// Whether a click on the view tab of Mode may switch to it: the view has its data and the
// document is idle, except that a retrieval window (the document busy with a modeless dialog)
// leaves the analyze and pattern views open.
bool ViewTabSwitchAllowed(const Document& doc, std::uint8_t Mode);
bool CanShowDifferencePlot(const Document& doc);
inline bool CanShowFWHMStatistics(const Document& doc) { return CanShowDifferencePlot(doc); }
bool CanShowSeparatePatterns(const Document& doc);
inline bool CanShowAllInOne(const Document& doc) { return CanShowSeparatePatterns(doc); }
bool CanShowCompareMode(const Document& doc);
bool CanShowZoomOverview(const Document& doc);
bool CanShowSecondPatternView(const Document& doc);
inline bool HasCandidates(const Document& doc) { return doc.CandidateListNotEmpty(); }

// --- The current state ----------------------------------------------------------------------------
inline bool IsAnalyzeView(const Document& d) { return d.Views.MainView == kViewAnalyze; }
inline bool Is2DView(const Document& d) { return d.Views.MainView == kView2D; }
inline bool Is3DView(const Document& d) { return d.Views.MainView == kView3D; }
inline bool IsPatternView(const Document& d) { return d.Views.MainView == kViewPattern; }
inline bool IsIsoView(const Document& d) { return d.Views.MainView == kViewIsolines; }
inline bool IsCompareView(const Document& d) { return d.Views.MainView == kViewCompare; }
inline bool IsSecondGraphDifferences(const Document& d) { return d.Views.SecondaryView == kSecondDifferences; }
inline bool IsSecondGraphFWHM(const Document& d) { return d.Views.SecondaryView == kSecondFWHM; }
inline bool IsSecondGraphSeparate(const Document& d) { return d.Views.SecondaryView == kSecondSeparate; }
inline bool IsSecondGraphAllInOne(const Document& d) { return d.Views.SecondaryView == kSecondAllInOne; }
inline bool IsSecondGraphCompare(const Document& d) { return d.Views.SecondaryView == kSecondCompare; }
inline bool IsZoomOverviewShown(const Document& d) { return d.Views.SecondaryView == kSecondOverview; }
inline bool IsSecondGraphPattern(const Document& d) { return d.Views.SecondaryView == kSecondPattern; }
inline bool IsIsoZoomMode(const GraphicsViewState& s) { return s.IsoMouseMode == kIsoZoom; }
inline bool IsIsoScaleMode(const GraphicsViewState& s) { return s.IsoMouseMode == kIsoScale; }
inline bool IsIsoMoveMode(const GraphicsViewState& s) { return s.IsoMouseMode == kIsoMove; }
inline bool IsIsoRotateMode(const GraphicsViewState& s) { return s.IsoMouseMode == kIsoRotate; }
inline bool IsIsoRotateZMode(const GraphicsViewState& s) { return s.IsoMouseMode == kIsoRotateZ; }
bool SecondGraphHasContent(const Document& doc);
// The current view shows less than its full range (enables zoom out and fixing the range).
bool IsZoomed(const Document& doc);
// A previous x window is stored and differs (exactly) from the displayed one.
bool CanZoomPrevious(const Document& doc);

// --- Queries of treatment and editing actions -----------------------------------------------------
inline bool HasCalcProfile(const Document& d) { return !d.Scans[0].ICALC.empty(); }
inline bool HasBackground(const Document& d) { return !d.Scans[0].IBACKGR.empty(); }
inline bool IsAutomaticSlitScan(const Document& d) { return d.Scans[0].DIVSLITTYPE == 1; }
bool CanStripKAlpha2(const Document& doc);

// --- Setters ------------------------------------------------------------------------------------
inline void SetSecondGraphStyle(Document& d, std::uint8_t Style) { d.Views.SecondaryView = Style; }
inline void SetYAxisScale(Document& d, std::uint8_t Scale) { d.Options.INTENSCALE = Scale; }
inline void SetXAxisUnit(Document& d, std::uint8_t Unit) { d.Options.ANGLESCALE = Unit; }
// 1 -> 2 -> 3 -> 1; any other value is left.
void CycleYAxis(Document& d);
// 1 -> 2 -> 3 -> 4 -> 5 -> 1; any other value is left.
void CycleXAxis(Document& d);
// Counts <-> counts per second.
inline void ToggleCPS(Document& d) { d.Options.INTENUNITS = !d.Options.INTENUNITS; }
// The zoom-previous window forgotten (window creation and every view switch).
void ClearZoomPrevious(Document& d);

// --- Manual ranges ----------------------------------------------------------------------------------
// Applies a range of the Manual Ranges dialog (degrees 2-theta and counts) to the current view:
// intensity zoom is switched on, the range is kept as the last manual range, and the view's
// windows are set (analyze: the working scan's x and intensity window with its point count and
// first index; 2D: the multi-scan x window and every scan's point range; 3D and compare: also
// the intensity window; pattern view: TMIN and TMAX). The caller redraws.
// Returns true when it had to switch intensity zoom on (ToggleCutPeakTops).
bool ApplyManualRanges(Document& doc, GraphicsViewState& state, float Start, float End, float IMin, float IMax);

// --- The calculated profile ---------------------------------------------------------------------
// Recomputes the working scan's ICALC from the peak table (Whole: the whole scan, else the
// displayed window; a scan without a profile always gets a whole one) with the profile shape
// EtaParameter (the caller's "ETA Parameter"), and marks the document modified.
void GenerateProfile(Document& doc, bool Whole, float EtaParameter, const TInstrumentDefaults& Defaults);

// --- Scroll bars of the main graphics ----------------------------------------------------------
// Applies is false in the isolines view (and any other mode): the bars stay as they are.
struct ScrollBarVisibility {
    bool Applies = true;
    bool Horizontal = false;
    bool Vertical = false;
};
ScrollBarVisibility MainScrollBarVisibility(const Document& doc);
// The vertical bar of the analyze, 3D and compare views: maximum, position, small and large
// change. Valid is false when the bar keeps its range (an intensity window at least as large
// as the full span, or another view).
struct VerticalScrollRange {
    bool Valid = false;
    std::int32_t Maximum = 0, Position = 0, SmallChange = 0, LargeChange = 0;
};
VerticalScrollRange MainVerticalScrollRange(const Document& doc);
// The horizontal bar (minimum 0): analyze view one position per point, multi-scan views one per
// point of the working scan's step, pattern view one per degree. Valid is false in the isolines
// view and for a step of 0. In the multi-scan views it first recomputes the shown and total point
// counts; in the pattern view it pulls TMIN back to TMINORG when it lies below it.
struct HorizontalScrollRange {
    bool Valid = false;
    std::int32_t Maximum = 0, Position = 0;
};
HorizontalScrollRange MainHorizontalScrollRange(Document& doc);
// The x window after the horizontal bar moved to Position: the window keeps its width and starts
// Position points (degrees in the pattern view) after the full range's start. False when nothing
// changed (another view, a position beyond the data).
bool ScrollMainHorizontal(Document& doc, std::int32_t Position);
// The intensity window after the vertical bar (whose top is the top of the intensity range) moved
// to Position of Maximum: analyze, 3D and compare views; it keeps its height. False elsewhere.
bool ScrollMainVertical(Document& doc, std::int32_t Position, std::int32_t Maximum);

// --- Display toggles --------------------------------------------------------------------------------
// "Zoom Intensity On/Off": CUTINTENSITY toggled and the document modified. Switching on starts the
// intensity windows at 0 .. the automatic maximum. Returns true when it was switched off: the
// caller then redraws once with SCALE forced on (ScopedForcedScale) so that the automatic range
// fits the shown window.
bool ToggleCutPeakTops(Document& doc);
// While it lives, SCALE is on; its old value comes back afterwards.
class ScopedForcedScale {
public:
    explicit ScopedForcedScale(Document& doc) : doc_(doc), old_(doc.Options.SCALE) { doc.Options.SCALE = true; }
    ~ScopedForcedScale() { doc_.Options.SCALE = old_; }
    ScopedForcedScale(const ScopedForcedScale&) = delete;
    ScopedForcedScale& operator=(const ScopedForcedScale&) = delete;

private:
    Document& doc_;
    bool old_;
};

// --- Peak list --------------------------------------------------------------------------------------
// The peak-list row (1-based peak number) that belongs at the top for the displayed window: the
// first peak whose position is greater than the working scan's STARTPOSITION; 0 without such a
// peak.
std::int32_t PeakListTopRow(const Document& doc);

}  // namespace qv
