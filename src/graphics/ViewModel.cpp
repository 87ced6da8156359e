#include "graphics/ViewModel.h"

#include <algorithm>

#include "core/Rounding.h"
#include "core/UserSettings.h"
#include "numerics/CalculatedProfile.h"

namespace qv {
namespace {

bool NotBusyOrModeless(const Document& doc, bool modelessOpen) { return !doc.Busy() || modelessOpen; }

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
    return doc.HasScanData() && doc.LastScanIndex() >= 1 && !doc.Busy();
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
void SetViewPointRange(float Start, float End, float Origin, float Step, std::int32_t& Count, std::int32_t& First) {
    if (!(Step > 0)) return;
    Count = RoundToInt32((static_cast<double>(End) - Start) / Step) + 1;
    First = RoundToInt32((static_cast<double>(Start) - Origin) / Step);
}

}  // namespace

bool ApplyManualRanges(Document& doc, GraphicsViewState& state, float Start, float End, float IMin, float IMax) {
    const bool switchedOn = !doc.Options.CUTINTENSITY;
    if (switchedOn) ToggleCutPeakTops(doc);
    state.LastManualStart = Start, state.LastManualEnd = End;
    state.LastManualIMin = IMin, state.LastManualIMax = IMax;
    const std::uint8_t mode = doc.Views.MainView;
    if (mode == kViewAnalyze) {
        TMeasurementParameter& s = doc.Scans[0];
        s.STARTPOSITION = Start, s.ENDPOSITION = End;
        s.IMINVISIBLE = RoundToInt32(IMin), s.IMAXVISIBLE = RoundToInt32(IMax);
        SetViewPointRange(Start, End, s.STARTPOSITIONORG, s.STEP, s.NOOFDATAPOINTS, s.ADDON);
    } else if (mode == kView2D || mode == kView3D || mode == kViewCompare) {
        doc.MultiXStart = Start, doc.MultiXEnd = End;
        for (TMeasurementParameter& s : doc.Scans)
            SetViewPointRange(Start, End, s.STARTPOSITIONORG, s.STEP, s.NOOFDATA3D, s.ADDON3D);
        if (mode != kView2D) doc.MultiYShownLow = RoundToInt32(IMin), doc.MultiYShownHigh = RoundToInt32(IMax);
    } else if (mode == kViewPattern) {
        doc.SearchParameter.TMIN = Start, doc.SearchParameter.TMAX = End;
    }
    return switchedOn;
}

bool ToggleCutPeakTops(Document& doc) {
    doc.Options.CUTINTENSITY = !doc.Options.CUTINTENSITY;
    doc.Modified = true;
    if (!doc.Options.CUTINTENSITY) return true;
    TMeasurementParameter& s = doc.Scans[0];
    s.IMINVISIBLE = 0;
    s.IMAXVISIBLE = s.IMAX;
    doc.MultiYShownLow = 0;
    doc.MultiYShownHigh = doc.MultiYHigh;
    return false;
}

std::int32_t PeakListTopRow(const Document& doc) {
    const TPeakTable& p = *doc.PeakTable;
    const std::int32_t n = std::min(p.NOOFPEAKS, kMaxPeaks);
    for (std::int32_t i = 1; i <= n; ++i)
        if (p.TWOTHETA[i] > doc.Scans[0].STARTPOSITION) return i;
    return 0;
}

void GenerateProfile(Document& doc, bool Whole, float EtaParameter, const TInstrumentDefaults& Defaults) {
    GenerateScanProfile(doc.Scans[0], *doc.PeakTable, doc.Options, EtaParameter, Defaults, Whole);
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

HorizontalScrollRange MainHorizontalScrollRange(Document& doc) {
    HorizontalScrollRange r;
    const TMeasurementParameter& scan = doc.Scans[0];
    switch (doc.Views.MainView) {
        case kViewAnalyze:
            if (scan.STEP == 0) return r;
            r.Maximum = static_cast<std::int32_t>(static_cast<std::int64_t>(scan.IOBS.size()) - scan.NOOFDATAPOINTS);
            r.Position = RoundToInt32((static_cast<double>(scan.STARTPOSITION) - scan.STARTPOSITIONORG) / scan.STEP);
            break;
        case kView2D:
        case kView3D:
        case kViewCompare: {
            const double s = scan.STEP;
            if (s == 0) return r;
            // A tiny step under a wide range of further scans counts more points than an int
            // holds: the counts stop at the largest one instead of wrapping round.
            const auto points = [s](double from, double to) {
                return ClampToInt32(RoundToInt64((to - from) / s) + 1);
            };
            doc.MultiShownPoints = points(doc.MultiXStart, doc.MultiXEnd);
            doc.MultiTotalPoints = points(doc.MultiXFullStart, doc.MultiXFullEnd);
            r.Maximum = doc.MultiTotalPoints - doc.MultiShownPoints;
            r.Position = RoundToInt32((static_cast<double>(doc.MultiXStart) - doc.MultiXFullStart) / s);
            break;
        }
        case kViewPattern: {
            TSearchParameter& sp = doc.SearchParameter;
            r.Maximum = RoundToInt32((static_cast<double>(sp.TMAXORG) - sp.TMINORG) - (static_cast<double>(sp.TMAX) - sp.TMIN));
            const std::int32_t offset = RoundToInt32(static_cast<double>(sp.TMIN) - sp.TMINORG);
            if (offset < 0) {
                sp.TMIN = sp.TMINORG;
                r.Position = 0;
            } else {
                r.Position = std::min(r.Maximum, offset);
            }
            break;
        }
        default: return r;
    }
    r.Maximum = std::max(r.Maximum, 0);
    r.Position = std::clamp(r.Position, 0, r.Maximum);
    r.Valid = true;
    return r;
}

bool ScrollMainHorizontal(Document& doc, std::int32_t Position) {
    TMeasurementParameter& scan = doc.Scans[0];
    switch (doc.Views.MainView) {
        case kViewAnalyze:
            if (Position < 0 || Position >= static_cast<std::int64_t>(scan.IOBS.size()) || !(scan.STEP > 0)) return false;
            scan.STARTPOSITION = static_cast<float>(Position * static_cast<double>(scan.STEP) + scan.STARTPOSITIONORG);
            scan.ENDPOSITION =
                static_cast<float>((scan.NOOFDATAPOINTS - 1) * static_cast<double>(scan.STEP) + scan.STARTPOSITION);
            scan.ADDON = RoundToInt32((static_cast<double>(scan.STARTPOSITION) - scan.STARTPOSITIONORG) / scan.STEP);
            break;
        case kView2D:
        case kView3D:
        case kViewCompare: {
            const double s = scan.STEP;
            if (Position < 0 || Position >= doc.MultiTotalPoints || !(s > 0)) return false;
            doc.MultiXStart = static_cast<float>(Position * s + doc.MultiXFullStart);
            doc.MultiXEnd = static_cast<float>((doc.MultiShownPoints - 1) * s + doc.MultiXStart);
            for (TMeasurementParameter& each : doc.Scans)
                if (each.STEP > 0)
                    each.ADDON3D =
                        RoundToInt32((static_cast<double>(doc.MultiXStart) - each.STARTPOSITIONORG) / each.STEP);
            break;
        }
        case kViewPattern: {
            TSearchParameter& sp = doc.SearchParameter;
            const float width = sp.TMAX - sp.TMIN;
            sp.TMIN = static_cast<float>(Position) + sp.TMINORG;
            sp.TMAX = sp.TMIN + width;
            break;
        }
        default: return false;
    }
    return true;
}

bool ScrollMainVertical(Document& doc, std::int32_t Position, std::int32_t Maximum) {
    const auto shift = [&](std::int32_t& low, std::int32_t& high, std::int32_t minOrg) {
        const std::int32_t height = high - low;
        low = std::min(0, minOrg) + (Maximum - Position);
        high = low + height;
    };
    TMeasurementParameter& scan = doc.Scans[0];
    switch (doc.Views.MainView) {
        case kViewAnalyze: shift(scan.IMINVISIBLE, scan.IMAXVISIBLE, scan.IMINORG); return true;
        case kView3D:
        case kViewCompare: shift(doc.MultiYShownLow, doc.MultiYShownHigh, doc.MultiYFullLow); return true;
        default: return false;
    }
}

bool ViewTabSwitchAllowed(const Document& doc, std::uint8_t Mode) {
    bool data = false;
    if (Mode == kViewPattern) data = doc.HasVisiblePatterns();
    else if (Mode == kViewAnalyze) data = doc.HasScanData();
    else data = doc.Scans.size() > 1;
    // A retrieval window keeps the document busy but leaves the analyze and pattern views open;
    // the views of several scans wait until it closes (their commands are disabled as well).
    const bool singleView = Mode == kViewPattern || Mode == kViewAnalyze;
    return data && (!doc.Busy() || (singleView && doc.ModelessDialogOpen()));
}

}  // namespace qv
