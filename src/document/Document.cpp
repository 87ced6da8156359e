/*
 * Implements the document's own state rules and the small values derived from its content. Begin
 * and End guard one activity value, so that two pieces of work never hold the document at once.
 * Rescale3D first finds the window common to all scans, then gives each scan its grid in that
 * window, and finally has UpdateScanIntensityRanges read the counts through that grid. The backup
 * functions and the free copy functions make the separate copies that treatments, undo snapshots
 * and templates work with.
 */
#include "document/Document.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Anodes.h"
#include "core/Rounding.h"
#include "refdb/ReferencePattern.h"

namespace qv {

int ViewTabIndex(std::uint8_t MainView) {
    switch (MainView) {
        case kView2D: return 2;
        case kView3D: return 1;
        case kViewPattern: return 5;
        case kViewIsolines: return 0;
        case kViewCompare: return 3;
        // kViewAnalyze has no case of its own and lands here together with unknown modes.
        default: return 4;
    }
}

bool ActivityMayBegin(DocumentActivity From, DocumentActivity To) {
    using A = DocumentActivity;
    if (To == A::Idle) return false;
    // A stop makes sense only for a fit that is running, so an idle document refuses it.
    if (From == A::Idle) return To != A::ProfileFitStopping;
    if (From == A::ProfileFit) return To == A::ProfileFitStopping;
    if (From == A::PatternWindow) return To == A::FindWindow;
    if (From == A::FindWindow) return To == A::PatternWindow;
    return false;
}

// Beginning the activity already under way is refused as well, so a second Begin(Batch) during a
// batch returns false.
bool Document::Begin(DocumentActivity To) {
    if (!ActivityMayBegin(activity_, To)) return false;
    activity_ = To;
    return true;
}

bool Document::End(DocumentActivity What) {
    // The code that ends a fit need not know whether a stop was requested: End(ProfileFit) is
    // accepted in both states. The reverse, End(ProfileFitStopping) during a fit not told to stop,
    // is refused.
    const bool stopping = What == DocumentActivity::ProfileFit && activity_ == DocumentActivity::ProfileFitStopping;
    if (What == DocumentActivity::Idle || (activity_ != What && !stopping)) return false;
    activity_ = DocumentActivity::Idle;
    return true;
}

// An activity not listed here lets the window close, so a new kind of worker that must finish
// first has to be added.
bool Document::HasClosingBlocker() const {
    switch (activity_) {
    case DocumentActivity::Treatment:
    case DocumentActivity::AnchorTool:
    case DocumentActivity::LabelPeaks:
    case DocumentActivity::ProfileFit:
    case DocumentActivity::ProfileFitStopping: return true;
    default: return false;
    }
}

Document::Document(std::int32_t windowNumber, const TUserSettings& Settings)
    : DocumentContent(Settings),
      PeakTableBackup(std::make_unique<TPeakTable>()),
      ScansBackup(1),
      WindowNumber(windowNumber) {
    // The backups get valid default records at once, so ScansBackup[0] exists before the first
    // BackupDocument.
    InitPeakTable(*PeakTableBackup, Settings);
    InitMeasurementParameter(ScansBackup[0], Settings);
}

bool Document::HasIncludedPeaks() const {
    // Peaks are numbered from 1 to NOOFPEAKS; entry 0 of the table is not a peak.
    for (std::int32_t i = 1; i <= PeakTable->NOOFPEAKS; ++i)
        if (PeakTable->INCLUDED[i]) return true;
    return false;
}

bool Document::HasVisiblePatterns() const {
    return std::any_of(SearchParameter.Patterns.begin(), SearchParameter.Patterns.end(),
                       [](const TAcceptedPattern& p) { return p.VISIBLE; });
}

// Hidden candidates do not count: a list in which all are hidden is reported as empty.
bool Document::CandidateListNotEmpty() const {
    for (std::int32_t i = 0; i < Candidates.GetNoOfCandidates(); ++i)
        if (!Candidates.Items(i).Hidden) return true;
    return false;
}

bool Document::IsoViewMeshedOrShaded() const { return Options.ISOMESHED || Options.ISOSHADED; }

std::string Document::GetDocumentFileName() {
    if (Scans[0].SCANNAME.empty()) Scans[0].SCANNAME = Caption;
    return Scans[0].SCANNAME;
}

void Document::Rescale3D() {
    // The limits start at opposite extremes so that the scans' own limits replace them in the loop
    // below.
    MultiXStart = 200;
    MultiXEnd = 0;
    MultiYHigh = INT_MIN + 1;
    MultiYLow = INT_MAX;
    MultiGridPoints = 0;
    MultiPeakCps = 1;
    for (const TMeasurementParameter& scan : Scans) {
        MultiXStart = std::min(MultiXStart, scan.STARTPOSITIONORG);
        MultiXEnd = std::max(MultiXEnd, scan.ENDPOSITIONORG);
        MultiYLow = std::min(MultiYLow, scan.IMINORG);
        MultiYHigh = std::max(MultiYHigh, scan.IMAXORG);
        // Rates are compared, not counts: 3000 counts in 0.5 s (6000 cps) beat 5000 counts in 2 s
        // (2500 cps). A scan with no step time would divide by zero and is left out of this
        // comparison.
        if (scan.SCANSTEPTIME > 0) {
            const float cps = static_cast<float>(scan.IMAXORG) / scan.SCANSTEPTIME;
            if (cps > MultiPeakCps) {
                MultiPeakCps = cps;
                MultiPeakStepTime = scan.SCANSTEPTIME;
            }
        }
    }
    // The shown window and the full window start out equal; the grid below is laid over the full
    // one.
    MultiXFullStart = MultiXStart;
    MultiXFullEnd = MultiXEnd;
    MultiYFullLow = MultiYShownLow = MultiYLow;
    MultiYFullHigh = MultiYShownHigh = MultiYHigh;
    MultiPeakCpsFull = MultiPeakCps;
    MultiPeakStepTimeFull = MultiPeakStepTime;
    for (TMeasurementParameter& scan : Scans) {
        // A scan without a step has no grid of its own; it keeps a single point.
        if (!(scan.STEP > 0)) {
            scan.NOOFDATA3D = scan.NOOFDATA3DORG = 1;
            scan.ADDON3D = 0;
        } else {
            // Counted in 64 bits and clamped: a tiny step under the range of a wide further scan
            // gives more points than an int holds.
            scan.NOOFDATA3D = ClampToInt32(ClampToInt32(RoundToInt64((MultiXFullEnd - MultiXFullStart) / scan.STEP)) + std::int64_t{1});
            scan.NOOFDATA3DORG = scan.NOOFDATA3D;
            // ADDON3D turns a grid index into an index of the scan's own points. With a window
            // from 10 to 90 and a step of 0.02 the grid has 4001 points; a scan starting at 20
            // gets ADDON3D = -500, so grid point 500 is its point 0.
            scan.ADDON3D = RoundToInt32((MultiXFullStart - scan.STARTPOSITIONORG) / scan.STEP);
        }
        MultiGridPoints = std::max(MultiGridPoints, scan.NOOFDATA3D);
    }
    // Must come last, since it reads the NOOFDATA3D and ADDON3D just set.
    UpdateScanIntensityRanges(true);
}

void Document::UpdateScanIntensityRanges(bool AllScans) {
    for (TMeasurementParameter& scan : Scans) {
        // A scan passed over here keeps the range it had.
        if (!AllScans && !scan.SCANVISIBLE) continue;
        std::int32_t high = INT_MIN + 1;
        std::int32_t low = INT_MAX;
        bool any = false;
        const auto count = static_cast<std::int64_t>(scan.IOBS.size());
        for (std::int32_t p = 0; p < scan.NOOFDATA3D; ++p) {
            // The sum is formed in 64 bits so that it cannot overflow. A negative index lies
            // before the scan's first point and one from count on lies behind its last; both are
            // grid points the scan has no data for.
            const std::int64_t i = static_cast<std::int64_t>(scan.ADDON3D) + p;
            if (i < 0 || i >= count) continue;
            const auto counts = static_cast<std::int32_t>(scan.IOBS[static_cast<std::size_t>(i)]);
            high = std::max(high, counts);
            low = std::min(low, counts);
            any = true;
        }
        scan.IMAX3D = any ? high : scan.IMAXORG;
        scan.IMIN3D = any ? low : scan.IMINORG;
        if (AllScans) {
            scan.IMAX3DORG = scan.IMAX3D;
            scan.IMIN3DORG = scan.IMIN3D;
        }
    }
}

// Takes the extremes over all peaks, included or not, then over the visible patterns. With
// neither, the starting values pass through and give TMAXORG 1 and TMINORG 178.
void Document::GetSPTMaxOrg() {
    float maximum = 0;
    float minimum = 179;
    for (std::int32_t i = 1; i <= PeakTable->NOOFPEAKS; ++i) {
        maximum = std::max(maximum, PeakTable->TWOTHETA[i]);
        minimum = std::min(minimum, PeakTable->TWOTHETA[i]);
    }
    // A visible pattern widens the extent from its smallest d-value (largest angle) to its largest
    // (smallest angle). A pattern without lines has no extent and is passed over.
    for (const TAcceptedPattern& entry : SearchParameter.Patterns) {
        if (!entry.VISIBLE || !entry.Pattern || entry.Pattern->GetNoOfLines() == 0) continue;
        maximum = std::max(maximum, DToTwoTheta(entry.Pattern->GetMinDValue(), Options.RADIATION));
        minimum = std::min(minimum, DToTwoTheta(entry.Pattern->GetMaxDValue(), Options.RADIATION));
    }
    // One degree of margin is added on each side before clamping: peaks from 20.5 to 88 give 19.5
    // to 89, while a highest peak at 178.6 gives 179.
    SearchParameter.TMAXORG = std::min(maximum + 1, 179.0f);
    SearchParameter.TMINORG = std::max(minimum - 1, 1.0f);
}

void Document::BackupDocument() {
    // Fresh records are made first, so nothing of an earlier backup remains in them.
    // LabelPeaksSetBackup is not touched by this function.
    ScansBackup.assign(Scans.size(), TMeasurementParameter{});
    for (std::size_t i = 0; i < Scans.size(); ++i) CopyMeasurementParameter(Scans[i], ScansBackup[i]);
    *PeakTableBackup = *PeakTable;
    CopyLettering(Lettering, LetteringBackup);
    ViewModesBackup = Views;
}

void Document::ClearScansBackup(const TUserSettings& Settings) {
    // One default scan stays, so that element 0 can still be read. The peak table, lettering and
    // view backups keep their contents.
    ScansBackup.resize(1);
    InitMeasurementParameter(ScansBackup[0], Settings);
}

void CopyCandidates(const TColCandidate& source, TColCandidate& dest) {
    // Copying a list onto itself would otherwise clear the source before it is read.
    if (&source == &dest) return;
    dest.Clear();
    for (std::int32_t i = 0; i < source.GetNoOfCandidates(); ++i) {
        const TCandidate& from = source.Items(i);
        auto copy = std::make_unique<TCandidate>();
        copy->Hidden = from.Hidden;
        copy->PDFNumber = from.PDFNumber;
        // Each copy gets a pattern object of its own, so later changes to one list do not reach
        // the other; a candidate without a pattern stays without one. A field added to TCandidate
        // must be added to this loop as well, or snapshots lose it.
        if (from.Pattern) {
            copy->Pattern = NewReferencePattern();
            copy->Pattern->Assign(*from.Pattern);
        }
        copy->Score = from.Score;
        copy->TotalPeaks = from.TotalPeaks;
        copy->MatchedPeaks = from.MatchedPeaks;
        copy->NewMatchedPeaks = from.NewMatchedPeaks;
        copy->StrongUnmatchedPeaks = from.StrongUnmatchedPeaks;
        copy->PeakShift = from.PeakShift;
        copy->ScalingFactor = from.ScalingFactor;
        copy->Deltad_d = from.Deltad_d;
        copy->SpecDispl = from.SpecDispl;
        dest.Add(std::move(copy));
    }
    // The order copied is that of the source's sort: the header's sort mark shows it.
    dest.Sorted = source.Sorted;
    dest.SortColumn = source.SortColumn;
    dest.SortAscending = source.SortAscending;
}

// Everything else in dest stays as it was. Undo copies from the snapshot into the document, so
// display options survive an undo; a template gets the document's radiation copied into it before
// it is applied.
void CopyRadiationOptions(const TOptional& source, TOptional& dest, bool withRefineRatio) {
    dest.MONOCHROM = source.MONOCHROM;
    dest.RADIATION = source.RADIATION;
    dest.KALPHA2 = source.KALPHA2;
    dest.KBETA = source.KBETA;
    dest.KA2KA1RATIO = source.KA2KA1RATIO;
    dest.RADIATIONTYPE = source.RADIATIONTYPE;
    if (withRefineRatio) dest.REFA2A1RATIO = source.REFA2A1RATIO;
    dest.STARTA2A1 = source.STARTA2A1;
}

// Reads Scans[0], so the document must hold at least one scan.
std::string DocumentSummaryText(const Document& d) {
    return std::to_string(d.Scans.size()) + " scan(s), " + std::to_string(d.Scans[0].IOBS.size()) +
           " point(s) in the working scan, " + std::to_string(d.PeakTable->NOOFPEAKS) + " peak(s), " +
           std::to_string(d.SearchParameter.Patterns.size()) + " accepted pattern(s)";
}

}  // namespace qv
