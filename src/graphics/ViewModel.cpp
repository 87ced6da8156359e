#include "graphics/ViewModel.h"

#include <algorithm>

#include "core/Rounding.h"
#include "core/UserSettings.h"
#include "numerics/CalculatedProfile.h"

namespace qv {
namespace {

bool NotBusyOrModeless(const Document& doc, bool modelessOpen) { return !doc.Busy || modelessOpen; }

bool InPatternCapableView(const Document& doc) {
    const std::uint8_t m = doc.Views.MainView;
    return m == kViewAnalyze || m == kView2D || m == kViewPattern || m == kViewCompare;
}

bool PatternsOrCandidates(const Document& doc) { return doc.HasAcceptedPatterns() || doc.CandidateListNotEmpty(); }

}  // namespace

bool CanShowAnalyzeView(const Document& doc, bool ModelessOpen) {
    return doc.HasScanData() && NotBusyOrModeless(doc, ModelessOpen);
}

bool CanShowMultiScanView(const Document& doc) {
    return doc.HasScanData() && doc.LastScanIndex() >= 1 && !doc.Busy;
}

bool CanShowPatternView(const Document& doc, bool ModelessOpen) {
    return doc.HasVisiblePatterns() && NotBusyOrModeless(doc, ModelessOpen);
}

bool CanShowDifferencePlot(const Document& doc) { return doc.HasPeaks() && doc.Views.MainView == kViewAnalyze; }

bool CanShowSeparatePatterns(const Document& doc) { return PatternsOrCandidates(doc) && InPatternCapableView(doc); }

bool CanShowCompareMode(const Document& doc) { return CanShowSeparatePatterns(doc) && doc.HasScanData(); }

bool CanShowZoomOverview(const Document& doc) { return doc.HasScanData() && doc.Views.MainView == kViewAnalyze; }

bool CanShowSecondPatternView(const Document& doc) { return doc.HasAcceptedPatterns() && InPatternCapableView(doc); }

bool SecondGraphHasContent(const Document& doc) {
    switch (doc.Views.SecondaryView) {
        case kSecondDifferences:
        case kSecondFWHM: return doc.HasPeaks();
        case kSecondCompare: return doc.HasScanData();
        case kSecondSeparate:
        case kSecondAllInOne:
        case kSecondPattern: return PatternsOrCandidates(doc);
        default: return false;
    }
}

bool IsZoomed(const Document& doc) {
    const TMeasurementParameter& scan = doc.Scans[0];
    const bool cut = doc.Options.CUTINTENSITY;
    const bool multiX = doc.MultiXStart != doc.MultiXFullStart || doc.MultiXEnd != doc.MultiXFullEnd;
    switch (doc.Views.MainView) {
        case kViewAnalyze: return static_cast<std::int64_t>(scan.IOBS.size()) > scan.NOOFDATAPOINTS || cut;
        case kView2D: return multiX;
        case kView3D:
        case kViewCompare: return multiX || cut;
        case kViewPattern:
            return doc.SearchParameter.TMIN != doc.SearchParameter.TMINORG ||
                   doc.SearchParameter.TMAX != doc.SearchParameter.TMAXORG;
        case kViewIsolines: return true;
        default: return false;
    }
}

bool CanZoomPrevious(const Document& doc) {
    if (!(doc.ZoomPrevXStart >= 0 && doc.ZoomPrevXEnd >= 0)) return false;
    float start = doc.MultiXStart, end = doc.MultiXEnd;
    if (doc.Views.MainView == kViewAnalyze) {
        start = doc.Scans[0].STARTPOSITION;
        end = doc.Scans[0].ENDPOSITION;
    } else if (doc.Views.MainView == kViewPattern) {
        start = doc.SearchParameter.TMIN;
        end = doc.SearchParameter.TMAX;
    }
    return doc.ZoomPrevXStart != start || doc.ZoomPrevXEnd != end;
}

bool CanStripKAlpha2(const Document& doc) {
    return !doc.Scans[0].PRIMMONOCHROM && !doc.Options.MONOCHROM && doc.Options.KA2KA1RATIO != 0;
}

void CycleYAxis(Document& d) {
    std::uint8_t& s = d.Options.INTENSCALE;
    if (s >= 1 && s <= 3) s = static_cast<std::uint8_t>(s % 3 + 1);
}

void CycleXAxis(Document& d) {
    std::uint8_t& s = d.Options.ANGLESCALE;
    if (s >= 1 && s <= 5) s = static_cast<std::uint8_t>(s % 5 + 1);
}

void ClearZoomPrevious(Document& d) {
    d.ZoomPrevXStart = d.ZoomPrevXEnd = -1.0f;
    d.ZoomPrevYHigh = d.ZoomPrevYLow = -1;
}

namespace {

// Round((End - Start) / Step) + 1 and Round((Start - Origin) / Step); nothing with a step of 0.
void SetPointRange(float Start, float End, float Origin, float Step, std::int32_t& Count, std::int32_t& First) {
    if (!(Step > 0)) return;
    Count = RoundToInt32((static_cast<double>(End) - Start) / Step) + 1;
    First = RoundToInt32((static_cast<double>(Start) - Origin) / Step);
}

}  // namespace

void ApplyManualRanges(Document& doc, GraphicsViewState& state, float Start, float End, float IMin, float IMax) {
    doc.Options.CUTINTENSITY = true;
    state.LastManualStart = Start, state.LastManualEnd = End;
    state.LastManualIMin = IMin, state.LastManualIMax = IMax;
    const std::uint8_t mode = doc.Views.MainView;
    if (mode == kViewAnalyze) {
        TMeasurementParameter& s = doc.Scans[0];
        s.STARTPOSITION = Start, s.ENDPOSITION = End;
        s.IMINVISIBLE = RoundToInt32(IMin), s.IMAXVISIBLE = RoundToInt32(IMax);
        SetPointRange(Start, End, s.STARTPOSITIONORG, s.STEP, s.NOOFDATAPOINTS, s.ADDON);
    } else if (mode == kView2D || mode == kView3D || mode == kViewCompare) {
        doc.MultiXStart = Start, doc.MultiXEnd = End;
        for (TMeasurementParameter& s : doc.Scans)
            SetPointRange(Start, End, s.STARTPOSITIONORG, s.STEP, s.NOOFDATA3D, s.ADDON3D);
        if (mode != kView2D) doc.MultiYShownLow = RoundToInt32(IMin), doc.MultiYShownHigh = RoundToInt32(IMax);
    } else if (mode == kViewPattern) {
        doc.SearchParameter.TMIN = Start, doc.SearchParameter.TMAX = End;
    }
}

void GenerateProfile(Document& doc, bool Whole) {
    GenerateScanProfile(doc.Scans[0], *doc.PeakTable, doc.Options, GetUserSettings().EtaParameter, Whole);
    doc.Modified = true;
}

ScrollBarVisibility MainScrollBarVisibility(const Document& doc) {
    const TMeasurementParameter& scan = doc.Scans[0];
    const bool cut = doc.Options.CUTINTENSITY;
    const bool multiX = doc.MultiXEnd - doc.MultiXStart < doc.MultiXFullEnd - doc.MultiXFullStart;
    ScrollBarVisibility v;
    switch (doc.Views.MainView) {
        case kViewAnalyze:
            v.Horizontal = scan.NOOFDATAPOINTS < static_cast<std::int64_t>(scan.IOBS.size());
            v.Vertical = cut && !(scan.IMAXVISIBLE >= scan.IMAXORG && std::min(0, scan.IMINORG) >= scan.IMINVISIBLE);
            break;
        case kView2D: v.Horizontal = multiX; break;
        case kView3D:
        case kViewCompare:
            v.Horizontal = multiX;
            v.Vertical = cut && !(doc.MultiYShownHigh >= doc.MultiYFullHigh &&
                                  std::min(0, doc.MultiYFullLow) >= doc.MultiYShownLow);
            break;
        case kViewPattern:
            v.Horizontal = doc.SearchParameter.TMAX - doc.SearchParameter.TMIN <
                           doc.SearchParameter.TMAXORG - doc.SearchParameter.TMINORG;
            break;
        default: v.Applies = false; break;
    }
    return v;
}

VerticalScrollRange MainVerticalScrollRange(const Document& doc) {
    std::int64_t maxOrg = 0, minOrg = 0, low = 0, high = 0;
    if (doc.Views.MainView == kViewAnalyze) {
        const TMeasurementParameter& s = doc.Scans[0];
        maxOrg = s.IMAXORG, minOrg = s.IMINORG, low = s.IMINVISIBLE, high = s.IMAXVISIBLE;
    } else if (doc.Views.MainView == kView3D || doc.Views.MainView == kViewCompare) {
        maxOrg = doc.MultiYFullHigh, minOrg = doc.MultiYFullLow, low = doc.MultiYShownLow, high = doc.MultiYShownHigh;
    } else {
        return {};
    }
    const std::int64_t floor = std::min<std::int64_t>(0, minOrg);
    VerticalScrollRange r;
    const std::int64_t m = maxOrg + low - floor - high;
    if (m <= 0) return r;
    r.Valid = true;
    r.Maximum = static_cast<std::int32_t>(std::min<std::int64_t>(m, INT32_MAX));
    r.Position = static_cast<std::int32_t>(std::clamp<std::int64_t>(m - (low - floor), 0, r.Maximum));
    r.SmallChange = RoundToInt32(r.Maximum / 100.0);
    r.LargeChange = RoundToInt32(r.Maximum / 10.0);
    return r;
}

}  // namespace qv
