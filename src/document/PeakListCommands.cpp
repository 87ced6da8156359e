/*
 * Carries out the peak list and anchor-scan commands on the document: adding, editing and deleting
 * peaks, changing their included or Ka2 status, and editing scan points. Free functions turn table
 * rows or dragged pixels into a position range, and the range commands touch the peaks whose
 * 2-theta lies inside it. A command takes its undo backup before it alters the document, writes a
 * history and a process log line, and ends with Refresh. Adding a peak takes two steps:
 * ProposeAddPeak prepares a copy of the table, and AddPeak moves the entered peak from it into the
 * document's own table. Peak entries count from 1 to NOOFPEAKS.
 */
#include "document/PeakListCommands.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Clock.h"
#include "core/EnumTables.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "document/AnchorScanEdit.h"
#include "document/DocumentController.h"
#include "numerics/CalculatedProfile.h"
#include "refdb/SearchMatch.h"

namespace qv {

namespace {

constexpr std::uint8_t kSourceManual = 5;
constexpr std::uint8_t kRawDataDummyPattern = 32;
// The third status used here, the literal 3, is the Ka1 + Ka2 doublet.
constexpr std::int32_t kPureKa1 = 1;
constexpr std::int32_t kPureKa2 = 2;
// Widens a range built from table rows, so that the border peaks still pass the inclusive InRange
// test after float rounding.
constexpr float kRowMargin = 0.001f;
constexpr float kDefaultHwbParameter = 0.1f;

// The clamp keeps loops and index arithmetic inside the table even when NOOFPEAKS holds a bad
// value.
std::int32_t PeakCount(const TPeakTable& p) { return std::clamp(p.NOOFPEAKS, 0, kMaxPeaks); }

// Both ends belong to the range; a NaN position is never inside.
bool InRange(float x, const PeakRange& r) { return r.Start <= x && x <= r.End; }

// A new peak of the document is a Kalpha1 line with monochromatic radiation, else a doublet.
std::int32_t NewPeakKAlphaStatus(const TOptional& Options) { return Options.MONOCHROM ? kPureKa1 : 3; }

// The grid of a scan made from the user settings: its point count, 0 when it makes no grid.
std::int64_t SettingsGridPoints(const TUserSettings& s) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(s.Step2Theta > 0)) return 0;
    // Both end points count, hence the + 1: 10 to 90 with step 0.02 gives 4000 + 1 = 4001 points.
    // Computed in double and range-checked before the cast, so an oversized quotient cannot
    // overflow the integer.
    const double points = std::nearbyint((static_cast<double>(s.End2Theta) - s.Start2Theta) / s.Step2Theta) + 1;
    return points >= 2 && points <= DocumentMatching::kMaxSimulatedPoints ? static_cast<std::int64_t>(points) : 0;
}

}  // namespace

// Each part ends in ';', so the text can be appended directly behind a caption and its ';' in a
// history line.
std::string PeakRangeText(float Start, float End) {
    return ResText(Res::PkStartPosition) + " = " + FormatFixedPrecision(Start, 7, 4) + ";" + ResText(Res::PkEndPosition) +
           " = " + FormatFixedPrecision(End, 7, 4) + ";";
}

// Rows may come in either order and beyond the table: rows 5 and 2 of a table with 3 peaks become
// 2 to 3. Relies on the table being sorted by position, since the first row supplies the start and
// the last row the end. With peaks at 20 and 30 the result is 19.999 to 30.001.
std::optional<PeakRange> RangeFromPeakRows(const TPeakTable& Peaks, int FirstRow, int LastRow) {
    const std::int32_t n = PeakCount(Peaks);
    if (n == 0) return std::nullopt;
    const std::int32_t first = std::clamp(std::min(FirstRow, LastRow), 1, n);
    const std::int32_t last = std::clamp(std::max(FirstRow, LastRow), 1, n);
    return PeakRange{Peaks.TWOTHETA[first] - kRowMargin, Peaks.TWOTHETA[last] + kRowMargin};
}

// The plot area begins at Width / 9.1 and is Width / 1.185 wide; a pixel is scaled linearly from
// there to the window's positions. With Width 1185 and a window of 10 to 90, pixel 630 gives 10 +
// (630 - 130.2) * 80 / 1000, about 49.98. Pixels outside the plot area are extrapolated, not
// clamped.
PeakRange RangeFromDragPixels(int X1, int X2, int Width, float WindowStart, float WindowEnd) {
    const float w = static_cast<float>(Width);
    const auto value = [&](int x) {
        return WindowStart + (static_cast<float>(x) - w / 9.1f) * (WindowEnd - WindowStart) / (w / 1.185f);
    };
    // A width of 0 or less would divide by zero, so the range collapses to the window start.
    const float a = Width > 0 ? value(X1) : WindowStart, b = Width > 0 ? value(X2) : WindowStart;
    return {std::min(a, b), std::max(a, b)};
}

// Uses the same plot geometry as RangeFromDragPixels but snaps each end to a whole scan step. With
// Width 1185, 2000 visible points, Start 10 and Step 0.02, pixel 630 is point 999.56, rounded to
// 1000, which gives position 30.
PeakRange Ka2RangeFromDragPixels(int X1, int X2, int Width, std::int32_t VisiblePoints, float Start, float Step) {
    const double w = Width;
    const auto position = [&](int x) {
        const double k = Width > 0 ? std::nearbyint((x - w / 9.1) / (w / 1.185) * VisiblePoints) : 0;
        return static_cast<float>(Start + k * Step);
    };
    const float a = position(X1), b = position(X2);
    return {std::min(a, b), std::max(a, b)};
}

// Derives the menu item's state from the selected rows, given in either order. Rows that are all
// Ka1 or doublets give {true, false}, all pure Ka2 gives {true, true}, and a mixture gives {false,
// false}. A selection that covers no peak leaves both flags set and so takes the first case.
KAlpha2ItemState KAlpha2PeakItemState(const TPeakTable& Peaks, int FirstRow, int LastRow) {
    const std::int32_t n = PeakCount(Peaks);
    bool allKa1 = true, allKa2 = true;
    for (std::int32_t i = std::max(std::min(FirstRow, LastRow), 1); i <= std::min(std::max(FirstRow, LastRow), n); ++i) {
        const std::int32_t status = Peaks.ALPHA2[i];
        allKa1 = allKa1 && (status == kPureKa1 || status == 3);
        allKa2 = allKa2 && status == kPureKa2;
    }
    if (allKa1) return {true, false};
    if (allKa2) return {true, true};
    return {false, false};
}

PeakListCommands::PeakListCommands(DocumentController& Controller) : controller_(Controller) {}

// The common last step of the commands, to be called once the tables and profiles are final,
// because the search-match driver and its lists are updated from them here. ScanChanged must be
// true when scan data or the calculated profile were altered, otherwise the window is not told.
// Also marks the document as modified.
void PeakListCommands::Refresh(bool ScanChanged) {
    Document& d = controller_.Doc();
    // The driver is optional; when there is one, Scans must hold at least one scan.
    if (TSearchMatch* driver = controller_.SearchMatch()) driver->ScanOrPeaksChanged(d.Scans[0]);
    if (ScanChanged) controller_.Views().Window().ScansChanged();
    controller_.Matching().FillSearchMatchLists(false);
    d.Modified = true;
}

// Must run after RemovePeaks and before Refresh: it decides by the new NOOFPEAKS. With no peak
// left the calculated profile is dropped, otherwise it is generated again from the remaining peaks
// if there is scan data.
void PeakListCommands::ProfileAfterDelete() {
    Document& d = controller_.Doc();
    if (d.PeakTable->NOOFPEAKS == 0) d.Scans[0].ICALC.clear();
    else if (d.HasScanData())
        GenerateScanProfile(d.Scans[0], *d.PeakTable, d.Options, controller_.Settings().EtaParameter,
                            controller_.Settings().InstrumentDefaults, true);
}

// ---- Editing and adding --------------------------------------------------------------------------

void PeakListCommands::EditPeak(const TPeakTable& Edited, const std::string& Changes) {
    // An empty change list means the dialog changed nothing, so neither an undo step nor a history
    // line is made.
    if (Changes.empty()) return;
    Document& d = controller_.Doc();
    const std::string caption = ResText(Res::PkEditPeakParameters);
    controller_.DoUndoBackUp(caption);
    controller_.AddHistoryLine(caption + ";" + Changes);
    controller_.AddProcessLogLine(caption + ";");
    *d.PeakTable = Edited;
    // The edit may have moved the peak past its neighbours; functions that take a range from rows
    // need ascending positions.
    SortPeakTable(*d.PeakTable, 1, d.PeakTable->NOOFPEAKS);
    Refresh(false);
}

// Changes nothing in the document: the new peak is written into a copy of the table, one entry
// behind the last. Returns nothing when the table is full, or, after an error message, when the
// settings give no usable grid.
std::optional<AddPeakProposal> PeakListCommands::ProposeAddPeak() {
    Document& d = controller_.Doc();
    const TUserSettings& settings = controller_.Settings();
    const TPeakTable& peaks = *d.PeakTable;
    const std::int32_t n = PeakCount(peaks);
    if (n >= kMaxPeaks) return std::nullopt;  // the table is full
    AddPeakProposal p;
    if (d.HasScanData()) {
        const TMeasurementParameter& scan = d.Scans[0];
        // The height limit is the table's largest peak height, or the scan's maximum when there
        // are no peaks yet.
        p.Height = n > 0 ? peaks.PEAKHEIGHTMAX : static_cast<float>(scan.IMAXORG);
        // The lowest allowed position lies 1 above the scan start; RangeStart below takes that 1
        // off again to recover the start itself.
        p.MinPosition = scan.STARTPOSITIONORG + 1;
        p.RangeEnd = scan.ENDPOSITIONORG;
        p.Background = scan.AVERAGE;
    } else {
        // The flat scan made for the peak must be one the pattern simulation could make.
        if (SettingsGridPoints(settings) == 0) {
            ShowError(controller_.Context().Notify, ResText(Res::DsmSimulationRangeInvalid));
            return std::nullopt;
        }
        p.Height = static_cast<float>(settings.MaxCounts);
        p.MinPosition = settings.Start2Theta + 1;
        p.RangeEnd = settings.End2Theta;
        p.Background = static_cast<float>(settings.BackgroundCounts);
        // Only a note for the caller; AddPeak creates the scan itself when the document has no
        // scan data.
        p.NeedsScan = true;
    }
    p.RangeStart = p.MinPosition - 1;
    p.Peaks = peaks;
    p.PeakNumber = n + 1;
    TPeakTable& t = p.Peaks;
    const std::int32_t k = p.PeakNumber;
    // Clears the slot first, so that fields not set below hold defaults rather than leftovers of
    // an earlier peak.
    ClearPeakEntry(t, k, settings.EtaParameter, NewPeakKAlphaStatus(d.Options));
    // A width of 0 would give an infinite height: the default width stands in for it.
    const float fwhm = settings.HwbParameter > 0 ? settings.HwbParameter : kDefaultHwbParameter;
    const float factor = d.Options.TIPWIDTHTOFWHM > 0 ? d.Options.TIPWIDTHTOFWHM : 1.0f;
    t.TWOTHETA[k] = p.MinPosition;
    t.FWHM[k] = fwhm;
    t.TIPWIDTH[k] = fwhm / factor;
    t.AREA[k] = 100;
    // Area, height and width must agree, as height times FWHM gives the area: an area of 100 with
    // a width of 0.1 starts at height 1000.
    t.PEAKHEIGHT[k] = 100 / fwhm;
    t.INCLUDED[k] = true;
    t.SOURCE[k] = kSourceManual;
    t.PEAKBACKGR[k] = p.Background;
    t.PEAKHEIGHTMAX = p.Height;
    return p;
}

// Takes the peak from entry PeakNumber of the dialog's table and adds it to the document's table,
// creating a flat scan first if there is no scan data. Returns false when the peak cannot be
// added.
bool PeakListCommands::AddPeak(const AddPeakProposal& Proposal, const TPeakTable& DialogTable) {
    Document& d = controller_.Doc();
    const TUserSettings& settings = controller_.Settings();
    const std::int32_t k = Proposal.PeakNumber;
    const float position = DialogTable.TWOTHETA[k];
    // The negated form also refuses a NaN position. This check and the next come before the undo
    // backup, so a refusal here leaves no trace.
    if (!(Proposal.MinPosition <= position && position <= Proposal.RangeEnd)) return false;
    if (PeakCount(*d.PeakTable) >= kMaxPeaks) return false;
    const std::string caption = ResText(Res::PkAddPeak);
    controller_.DoUndoBackUp(caption);
    // Axis numbers above 12 use the unit of axis 12.
    controller_.AddHistoryLine(caption + ";" + ResText(Res::PkPeakPosition) + " " + ScanAxisUnit(d.GetScanAxis() <= 12 ? d.GetScanAxis() : 12) +
                               " = " + FormatFixed(position, 4) + ";");
    controller_.AddProcessLogLine(caption + ";");

    if (!d.HasScanData()) {
        const std::int64_t n = SettingsGridPoints(settings);
        if (n == 0) return false;  // the settings changed since the proposal
        // Leaves exactly one scan, creating it if the document had none.
        d.Scans.resize(1);
        TMeasurementParameter& scan = d.Scans[0];
        const std::int32_t background = settings.BackgroundCounts;
        // Every point gets the background count, which is why minimum, maximum and average below
        // are all that value and SIGMA is 0.
        scan.IOBS.assign(static_cast<std::size_t>(n), background);
        scan.IOBSESD.clear();
        scan.ICALC.clear();
        scan.IBACKGR.clear();
        scan.IRESIDUAL.clear();
        scan.STARTPOSITION = scan.STARTPOSITIONORG = settings.Start2Theta;
        scan.STEP = settings.Step2Theta;
        // The end is computed from the point count so that it lies on the grid, which End2Theta
        // need not do: 10 to 10.1 with step 0.03 gives 4 points and an end of 10.09.
        scan.ENDPOSITION = scan.ENDPOSITIONORG =
            static_cast<float>(settings.Start2Theta + static_cast<double>(settings.Step2Theta) * static_cast<double>(n - 1));
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = static_cast<std::int32_t>(n);
        scan.ADDON = 0;
        scan.IMIN = scan.IMAX = scan.IMINORG = scan.IMAXORG = background;
        scan.IMINVISIBLE = 0;
        scan.IMAXVISIBLE = background;
        scan.AVERAGE = static_cast<float>(background);
        scan.SIGMA = 0;
        scan.NOOFADDITIONALSCANS = 0;
        scan.DATETIME = DateTimeToText(GetClock().Now()).substr(0, 79);
        scan.RAWDATAORG = kRawDataDummyPattern;
    }

    TPeakTable& t = *d.PeakTable;
    // The slot is counted again in the document's table: k indexes the dialog's copy, i the
    // document's own entries.
    const std::int32_t i = PeakCount(t) + 1;
    ClearPeakEntry(t, i, settings.EtaParameter, NewPeakKAlphaStatus(d.Options));
    t.NOOFPEAKS = i;
    t.PEAKHEIGHT[i] = DialogTable.PEAKHEIGHT[k];
    t.TWOTHETA[i] = position;
    t.FWHM[i] = DialogTable.FWHM[k];
    t.AREA[i] = DialogTable.AREA[k];
    t.INCLUDED[i] = DialogTable.INCLUDED[k];
    t.TIPWIDTH[i] = DialogTable.TIPWIDTH[k];
    t.ALPHA2[i] = DialogTable.ALPHA2[k];
    t.SHAPE[i] = DialogTable.SHAPE[k];
    t.PEAKBACKGR[i] = DialogTable.PEAKBACKGR[k];
    t.SIGNIFICANCE[i] = DialogTable.SIGNIFICANCE[k];
    t.ASYM[i] = DialogTable.ASYM[k];
    // Set here rather than copied, so the peak counts as manual whatever the dialog's table holds.
    t.SOURCE[i] = kSourceManual;
    // NOOFPEAKS must already include the new peak for it to be sorted in; afterwards i may point
    // to a different peak.
    SortPeakTable(t, 1, t.NOOFPEAKS);
    // The maximum can only rise: a larger value already in the table stays.
    for (std::int32_t j = 1; j <= t.NOOFPEAKS; ++j) t.PEAKHEIGHTMAX = std::max(t.PEAKHEIGHTMAX, t.PEAKHEIGHT[j]);

    // Needs the complete table, since the profile is calculated from the peaks including the new
    // one.
    GenerateScanProfile(d.Scans[0], t, d.Options, settings.EtaParameter, settings.InstrumentDefaults, true);
    Refresh(true);
    return true;
}

// ---- Deleting ----------------------------------------------------------------------------------------

void PeakListCommands::DeletePeakRows(const std::vector<std::int32_t>& Rows) {
    Document& d = controller_.Doc();
    TPeakTable& t = *d.PeakTable;
    if (!d.HasPeaks()) return;
    const std::string caption = ResText(Res::PkDeletePeaks);
    controller_.DoUndoBackUp(caption);
    const std::int32_t n = PeakCount(t);
    // One mark per peak, so rows may arrive unordered or repeated. Row 1 is mark 0.
    std::vector<bool> marks(static_cast<std::size_t>(n));
    // Start values beyond any real angle, so the first valid row replaces both.
    float smallest = 2147483648.0f, largest = -2147483648.0f;
    for (std::int32_t row : Rows) {
        if (row < 1 || row > n) continue;
        marks[static_cast<std::size_t>(row - 1)] = true;
        // The positions are gathered before the removal, because afterwards the row numbers no
        // longer lead to the deleted peaks.
        smallest = std::min(smallest, t.TWOTHETA[row]);
        largest = std::max(largest, t.TWOTHETA[row]);
    }
    RemovePeaks(t, [&marks](std::int32_t i) { return marks[static_cast<std::size_t>(i - 1)]; });
    ProfileAfterDelete();
    controller_.AddHistoryLine(caption + ";" + PeakRangeText(smallest, largest));
    controller_.AddProcessLogLine(caption + ";");
    Refresh(true);
}

void PeakListCommands::DeleteSpecialPeaks(bool Included) {
    Document& d = controller_.Doc();
    const std::string caption = ResText(Included ? Res::PkDeleteIncludedPeaks : Res::PkDeleteExcludedPeaks);
    controller_.DoUndoBackUp(caption);
    controller_.AddHistoryLine(caption + ";");
    controller_.AddProcessLogLine(caption + ";");
    TPeakTable& t = *d.PeakTable;
    // The flag selects which group goes: true removes the included peaks, false the excluded ones.
    RemovePeaks(t, [&t, Included](std::int32_t i) { return t.INCLUDED[i] == Included; });
    ProfileAfterDelete();
    Refresh(true);
}

void PeakListCommands::DeleteAllKAlpha2Peaks() {
    Document& d = controller_.Doc();
    const std::string caption = ResText(Res::PkDeleteAllKAlpha2Peaks);
    controller_.DoUndoBackUp(caption);
    controller_.AddHistoryLine(caption + ";");
    controller_.AddProcessLogLine(caption + ";");
    TPeakTable& t = *d.PeakTable;
    // Only pure Ka2 lines from 0 to 200 are removed; doublets with status 3 stay.
    RemovePeaks(t, [&t](std::int32_t i) { return t.ALPHA2[i] == kPureKa2 && InRange(t.TWOTHETA[i], {0, 200}); });
    Refresh(false);
}

// ---- Status ------------------------------------------------------------------------------------------

namespace {

// Delete leaves the switch and shares the final return, so the function yields a caption for any
// value.
std::string ActionCaption(PeakAction Action) {
    switch (Action) {
        case PeakAction::Include: return ResText(Res::PkSetPeaksIncluded);
        case PeakAction::Exclude: return ResText(Res::PkSetPeaksExcluded);
        case PeakAction::Invert: return ResText(Res::PkInvertPeakStatus);
        case PeakAction::Delete: break;
    }
    return ResText(Res::PkDeletePeaks);
}

// Delete matches no branch and leaves the peak as it is; removal is done by the callers through
// RemovePeaks.
void ApplyStatus(TPeakTable& t, std::int32_t i, PeakAction Action) {
    if (Action == PeakAction::Include) t.INCLUDED[i] = true;
    else if (Action == PeakAction::Exclude) t.INCLUDED[i] = false;
    else if (Action == PeakAction::Invert) t.INCLUDED[i] = !t.INCLUDED[i];
}

}  // namespace

void PeakListCommands::SetListPeaks(std::int32_t FirstRow, std::int32_t LastRow, PeakAction Action) {
    Document& d = controller_.Doc();
    TPeakTable& t = *d.PeakTable;
    const std::int32_t n = PeakCount(t);
    if (FirstRow < 1 || n == 0 || Action == PeakAction::Delete) return;
    // Rows past the end are drawn back to the last peak, and a LastRow before FirstRow selects
    // FirstRow alone: with 10 peaks, rows 8 and 3 change only peak 8.
    const std::int32_t first = std::min(FirstRow, n), last = std::clamp(LastRow, first, n);
    const std::string caption = ActionCaption(Action);
    controller_.DoUndoBackUp(caption);
    for (std::int32_t i = first; i <= last; ++i) ApplyStatus(t, i, Action);
    controller_.AddHistoryLine(caption + ";" + PeakRangeText(t.TWOTHETA[first], t.TWOTHETA[last]));
    controller_.AddProcessLogLine(caption + ";");
    Refresh(false);
}

// Applies an action to the peaks inside a position range. Deleting also changes the calculated
// profile, so it goes through ProfileAfterDelete and reports a changed scan; the status actions
// refresh the peaks only.
void PeakListCommands::PhaseAssignement(PeakAction Action, const std::optional<PeakRange>& Range) {
    Document& d = controller_.Doc();
    TPeakTable& t = *d.PeakTable;
    if (Range) {
        const std::string caption = ActionCaption(Action);
        controller_.DoUndoBackUp(caption);
        controller_.AddHistoryLine(caption + ";" + PeakRangeText(Range->Start, Range->End));
        controller_.AddProcessLogLine(caption + ";");
        if (Action == PeakAction::Delete)
            RemovePeaks(t, [&](std::int32_t i) { return InRange(t.TWOTHETA[i], *Range); });
        else
            for (std::int32_t i = PeakCount(t); i >= 1; --i)
                if (InRange(t.TWOTHETA[i], *Range)) ApplyStatus(t, i, Action);
    }
    if (Action == PeakAction::Delete) {
        ProfileAfterDelete();
        Refresh(true);
    } else {
        Refresh(false);
    }
}

// Both settings write a pure line, so a doublet (3) inside the range becomes 2 when Checked and 1
// otherwise.
void PeakListCommands::KAlpha2Peak(bool Checked, const std::optional<PeakRange>& Range) {
    Document& d = controller_.Doc();
    TPeakTable& t = *d.PeakTable;
    if (Range) {
        const std::string caption = ResText(Res::PkChangeKAlpha2Status);
        controller_.DoUndoBackUp(caption);
        controller_.AddHistoryLine(caption + ";" + PeakRangeText(Range->Start, Range->End));
        controller_.AddProcessLogLine(caption + ";");
        for (std::int32_t i = 1; i <= PeakCount(t); ++i)
            if (InRange(t.TWOTHETA[i], *Range)) t.ALPHA2[i] = Checked ? kPureKa2 : kPureKa1;
    }
    Refresh(false);
}

void PeakListCommands::SetPeakStatus(const TPeakTable& Result, const std::string& Description) {
    Document& d = controller_.Doc();
    const std::string caption = ResText(Res::PkSetPeakStatus);
    controller_.DoUndoBackUp(caption);
    controller_.AddProcessLogLine(caption + ";");
    // Description already starts with the command's caption, unlike the change list in EditPeak,
    // so it is logged without a prefix.
    controller_.AddHistoryLine(Description);
    *d.PeakTable = Result;
    Refresh(false);
}

// ---- Anchor-scan points ----------------------------------------------------------------------------

void PeakListCommands::EditAnchorScan(const AnchorScanEditResult& Result, std::int32_t FirstRow, std::int32_t LastRow) {
    // An empty description means no value was changed, so no undo step is made.
    if (Result.Description.empty()) return;
    Document& d = controller_.Doc();
    TMeasurementParameter& scan = d.Scans[0];
    const std::string caption = ResText(Res::PkEditAnchorScan);
    controller_.DoUndoBackUp(caption);
    controller_.AddHistoryLine(caption + ";" + Result.Description);
    controller_.AddProcessLogLine(caption + ";");
    const auto points = static_cast<std::int32_t>(scan.IOBS.size());
    // Rows count from 1 and may come in either order; they are cut to the existing points, and
    // with no points the loop does not run.
    const std::int32_t first = std::max(std::min(FirstRow, LastRow), 1), last = std::min(std::max(FirstRow, LastRow), points);
    // A calculated or background curve of one point or fewer counts as absent and is not written.
    const bool hasEsd = !scan.IOBSESD.empty(), hasCalc = scan.ICALC.size() > 1, hasBack = scan.IBACKGR.size() > 1;
    for (std::int32_t r = first; r <= last; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        if (Result.Write[aiObserved]) {
            scan.IOBS[i] = Result.Value[aiObserved];
            // The standard deviation follows the counts as their square root: 400 counts give 20.
            // Negative input is raised to 0 first, since its root would be NaN.
            if (hasEsd && i < scan.IOBSESD.size())
                scan.IOBSESD[i] = static_cast<float>(std::sqrt(std::max(0.0, static_cast<double>(Result.Value[aiObserved]))));
        }
        if (Result.Write[aiCalculated] && hasCalc && i < scan.ICALC.size()) scan.ICALC[i] = Result.Value[aiCalculated];
        if (Result.Write[aiBackground] && hasBack && i < scan.IBACKGR.size()) scan.IBACKGR[i] = Result.Value[aiBackground];
    }
    // The extremes follow the observed counts alone.
    if (!scan.IOBS.empty()) {
        // IMINORG and IMAXORG cover the whole scan, while IMIN and IMAX below cover only the part
        // that starts at ADDON.
        const auto [lo, hi] = std::minmax_element(scan.IOBS.begin(), scan.IOBS.end());
        scan.IMINORG = *lo;
        scan.IMAXORG = *hi;
        // With 100 points, ADDON 20 and NOOFDATAPOINTS 50 the part runs from index 20 up to but
        // not including 70. The limits keep at least one point in it, since the results of
        // minmax_element may not be dereferenced for an empty range.
        const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::max(scan.ADDON, 0)), scan.IOBS.size() - 1);
        const std::size_t to = std::min(scan.IOBS.size(), from + static_cast<std::size_t>(std::max(scan.NOOFDATAPOINTS, 1)));
        const auto [vlo, vhi] = std::minmax_element(scan.IOBS.begin() + static_cast<std::ptrdiff_t>(from),
                                                    scan.IOBS.begin() + static_cast<std::ptrdiff_t>(to));
        scan.IMIN = *vlo;
        scan.IMAX = *vhi;
    }
    Refresh(true);
}

}  // namespace qv
