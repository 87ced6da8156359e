/*
 * Moves the displayed x and intensity window of a document: zooming out, going back to the
 * previous window, scrolling by a degree, by wheel or by the scan grid. The main view decides
 * which window is meant: the working scan's own in the analyze view, the shared Multi fields in
 * the multi-scan views, TMIN and TMAX in the pattern view. ZoomOut stores the window it leaves,
 * and ZoomPrevious exchanges that with the shown one. First indices and point counts follow from
 * the x window, so they are brought up to date after it changes and before the grid's anchor row
 * is taken from them.
 */
#include "graphics/ViewNavigation.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"
#include "document/ViewSwitch.h"
#include "graphics/ScanWindows.h"

namespace qv {
namespace {

// Grid rows count from 1, so a first index of 0 gives row 1, as does the negative index of a scan
// that begins after the multi-scan window's start.
std::int32_t AnchorRow(std::int32_t first) { return std::max(first, 1); }

// Start..End shifted by one degree towards Right, stopped at the full range's end (Org) with its
// width; nothing when the window already ends there.
bool ShiftWindow(float& Start, float& End, float OrgStart, float OrgEnd, bool Right) {
    const float width = End - Start;
    if (Right) {
        if (End == OrgEnd) return false;
        Start += 1, End += 1;
        // Stopping assigns OrgEnd itself, so the exact comparison above recognises the end on the
        // next call. With a full range ending at 30.5, 10..30 moves right to 10.5..30.5, and a
        // further call returns false.
        if (End > OrgEnd) End = OrgEnd, Start = OrgEnd - width;
    } else {
        if (Start == OrgStart) return false;
        Start -= 1, End -= 1;
        if (Start < OrgStart) Start = OrgStart, End = OrgStart + width;
    }
    return true;
}

}  // namespace

std::int32_t AnchorRowOfWindow(const Document& doc) {
    const TMeasurementParameter& s = doc.Scans[0];
    return AnchorRow(IsMultiScanView(doc.Views.MainView) ? s.ADDON3D : s.ADDON);
}

NavigationResult ZoomOut(Document& doc) {
    NavigationResult r;
    const std::uint8_t mode = doc.Views.MainView;
    // The pattern view takes its range from the search parameters, so it can be zoomed out without
    // scan data.
    if (!doc.HasScanData() && mode != kViewPattern) return r;
    doc.ZoomMode = true;
    TMeasurementParameter& s = doc.Scans[0];
    const bool cut = doc.Options.CUTINTENSITY;
    if (mode == kViewAnalyze) {
        // The old window must be stored before the assignments below overwrite it. Intensity
        // limits are stored only while intensity zoom is on.
        doc.ZoomPrevXStart = s.STARTPOSITION, doc.ZoomPrevXEnd = s.ENDPOSITION;
        if (cut) doc.ZoomPrevYHigh = s.IMAXVISIBLE, doc.ZoomPrevYLow = s.IMINVISIBLE;
        s.IMIN = s.IMINORG, s.IMAX = s.IMAXORG;
        // The shown range starts at zero unless the data go below it: an IMINORG of 120 gives 0,
        // one of -15 gives -15.
        s.IMINVISIBLE = std::min(0, s.IMINORG), s.IMAXVISIBLE = s.IMAXORG;
        s.ADDON = 0;
        s.STARTPOSITION = s.STARTPOSITIONORG, s.ENDPOSITION = s.ENDPOSITIONORG;
        s.NOOFDATAPOINTS = static_cast<std::int32_t>(s.IOBS.size());
        doc.InsertReflectionMode = false;
        r.AnchorTopRow = AnchorRow(s.ADDON);
    } else if (mode == kViewPattern) {
        TSearchParameter& sp = doc.SearchParameter;
        doc.GetSPTMaxOrg();
        doc.ZoomPrevXStart = sp.TMIN, doc.ZoomPrevXEnd = sp.TMAX;
        sp.TMIN = sp.TMINORG, sp.TMAX = sp.TMAXORG;
    } else if (IsMultiScanView(mode)) {
        doc.ZoomPrevXStart = doc.MultiXStart, doc.ZoomPrevXEnd = doc.MultiXEnd;
        if (mode != kView2D && cut) doc.ZoomPrevYHigh = doc.MultiYShownHigh, doc.ZoomPrevYLow = doc.MultiYShownLow;
        doc.MultiXStart = doc.MultiXFullStart, doc.MultiXEnd = doc.MultiXFullEnd;
        doc.MultiYLow = doc.MultiYFullLow, doc.MultiYHigh = doc.MultiYFullHigh;
        doc.MultiYShownLow = std::min(0, doc.MultiYFullLow), doc.MultiYShownHigh = doc.MultiYFullHigh;
        for (TMeasurementParameter& each : doc.Scans) {
            each.NOOFDATA3D = each.NOOFDATA3DORG;
            // The index counts from the scan's own start and may be negative: with a common start
            // of 10, a scan starting at 12 with step 0.02 gets -100. A scan without a positive
            // step keeps its old index, which avoids a division by zero.
            if (each.STEP > 0)
                each.ADDON3D = RoundToInt32((static_cast<double>(doc.MultiXStart) - each.STARTPOSITIONORG) / each.STEP);
        }
        r.AnchorTopRow = AnchorRow(s.ADDON3D);
    } else {
        return r;
    }
    r.Redraw = true;
    doc.Modified = true;
    return r;
}

NavigationResult ZoomPrevious(Document& doc) {
    NavigationResult r;
    const std::uint8_t mode = doc.Views.MainView;
    // A negative start or an end of 0 or less means that no previous window is stored.
    if (!(doc.ZoomPrevXStart >= 0 && doc.ZoomPrevXEnd > 0)) return r;
    if (!doc.HasScanData() && mode != kViewPattern) return r;
    TMeasurementParameter& s = doc.Scans[0];
    const bool cut = doc.Options.CUTINTENSITY;
    if (mode == kViewAnalyze) {
        // The stored window is limited to the scan's full range before the exchange, so that the
        // shown window cannot reach beyond the data.
        doc.ZoomPrevXEnd = std::min(doc.ZoomPrevXEnd, s.ENDPOSITIONORG);
        doc.ZoomPrevXStart = std::max(doc.ZoomPrevXStart, s.STARTPOSITIONORG);
        if (cut) {
            doc.ZoomPrevYHigh = std::min(doc.ZoomPrevYHigh, s.IMAXORG);
            doc.ZoomPrevYLow = std::max(doc.ZoomPrevYLow, s.IMINORG);
            std::swap(s.IMAXVISIBLE, doc.ZoomPrevYHigh);
            std::swap(s.IMINVISIBLE, doc.ZoomPrevYLow);
        }
        // Swapping makes a second call undo the first: with 20..40 shown and 10..90 stored, 10..90
        // is shown and 20..40 stored.
        std::swap(s.STARTPOSITION, doc.ZoomPrevXStart);
        std::swap(s.ENDPOSITION, doc.ZoomPrevXEnd);
        RecountWindow(s);
        r.AnchorTopRow = AnchorRow(s.ADDON);
    } else if (IsMultiScanView(mode)) {
        if (mode != kView2D && cut) {
            doc.ZoomPrevYHigh = std::min(doc.ZoomPrevYHigh, doc.MultiYFullHigh);
            doc.ZoomPrevYLow = std::max(doc.ZoomPrevYLow, doc.MultiYFullLow);
            std::swap(doc.MultiYShownHigh, doc.ZoomPrevYHigh);
            std::swap(doc.MultiYShownLow, doc.ZoomPrevYLow);
        }
        doc.ZoomPrevXEnd = std::min(doc.ZoomPrevXEnd, doc.MultiXFullEnd);
        doc.ZoomPrevXStart = std::max(doc.ZoomPrevXStart, doc.MultiXFullStart);
        std::swap(doc.MultiXStart, doc.ZoomPrevXStart);
        std::swap(doc.MultiXEnd, doc.ZoomPrevXEnd);
        RealignScans(doc);
        r.AnchorTopRow = AnchorRow(s.ADDON3D);
    } else if (mode == kViewPattern) {
        doc.GetSPTMaxOrg();
        std::swap(doc.SearchParameter.TMIN, doc.ZoomPrevXStart);
        std::swap(doc.SearchParameter.TMAX, doc.ZoomPrevXEnd);
    } else {
        return r;
    }
    r.Redraw = true;
    return r;
}

NavigationResult ScrollBy1Degree(Document& doc, bool Right) {
    NavigationResult r;
    const std::uint8_t mode = doc.Views.MainView;
    TMeasurementParameter& s = doc.Scans[0];
    if (mode == kViewAnalyze) {
        if (!ShiftWindow(s.STARTPOSITION, s.ENDPOSITION, s.STARTPOSITIONORG, s.ENDPOSITIONORG, Right)) return r;
        RecountWindow(s);
        r.AnchorTopRow = AnchorRow(s.ADDON);
    } else if (IsMultiScanView(mode)) {
        if (!ShiftWindow(doc.MultiXStart, doc.MultiXEnd, doc.MultiXFullStart, doc.MultiXFullEnd, Right)) return r;
        RealignScans(doc);
        r.AnchorTopRow = AnchorRow(s.ADDON3D);
    } else if (mode == kViewPattern) {
        TSearchParameter& sp = doc.SearchParameter;
        // The pattern window may reach beyond its full range, where ShiftWindow's equality test
        // would not stop it. With TMAX 95 and TMAXORG 90, scrolling right would otherwise pull the
        // window back to the left.
        const bool room = Right ? sp.TMAX < sp.TMAXORG : sp.TMIN > sp.TMINORG;
        if (!room || !ShiftWindow(sp.TMIN, sp.TMAX, sp.TMINORG, sp.TMAXORG, Right)) return r;
    } else {
        return r;
    }
    r.Redraw = true;
    doc.Modified = true;
    return r;
}

// The step is in scroll bar positions: a Delta of 120 gives 48 points, or 1.2 degrees in the
// pattern view. It is 0 when the whole scan is already shown.
double WheelScrollStep(const Document& doc, std::int32_t Delta) {
    const TMeasurementParameter& s = doc.Scans[0];
    switch (doc.Views.MainView) {
        case kViewAnalyze:
            return static_cast<std::int64_t>(s.IOBS.size()) > s.NOOFDATAPOINTS ? Delta * 0.4 : 0.0;
        case kView2D:
        case kView3D:
        case kViewCompare: return s.NOOFDATA3D != s.NOOFDATA3DORG ? Delta * 0.4 : 0.0;
        case kViewPattern: return doc.HasVisiblePatterns() ? Delta * 0.01 : 0.0;
        default: return 0.0;
    }
}

std::int32_t WheelScrollPosition(std::int32_t Position, double Step, std::int32_t Minimum, std::int32_t Maximum) {
    // Clamping before rounding keeps a large step within the 32-bit range. Minimum must not exceed
    // Maximum, as std::clamp requires.
    const double p = std::clamp(static_cast<double>(Position) + Step, static_cast<double>(Minimum),
                                static_cast<double>(Maximum));
    return RoundToInt32(p);
}

bool AnchorScanGridTopRowChanged(Document& doc, std::int32_t TopRow, bool Syncing, bool ScrollEventsEnabled) {
    TMeasurementParameter& s = doc.Scans[0];
    if (Syncing || !ScrollEventsEnabled || !(s.STEP > 0)) return false;
    if (static_cast<std::int64_t>(s.IOBS.size()) == s.NOOFDATAPOINTS) return false;
    // Row 1 is the scan's first point: row 101 with step 0.02 and start 10 gives 12 degrees.
    const float p = static_cast<float>((TopRow - 1) * static_cast<double>(s.STEP) + s.STARTPOSITIONORG);
    const float oldStart = s.STARTPOSITION, oldEnd = s.ENDPOSITION;
    // N points span N - 1 steps, so 501 points at 0.02 cover 10 degrees. The point count stays the
    // same while the window moves.
    const double span = (s.NOOFDATAPOINTS - 1) * static_cast<double>(s.STEP);
    if (p < s.STARTPOSITION) {
        s.STARTPOSITION = std::max(p, s.STARTPOSITIONORG);
        s.ENDPOSITION = static_cast<float>(span + s.STARTPOSITION);
        s.ADDON = RoundToInt32((static_cast<double>(s.STARTPOSITION) - s.STARTPOSITIONORG) / s.STEP);
    }
    // After the branch above the start is no longer below p, so at most one of the two branches
    // moves the window.
    if (p > s.STARTPOSITION) {
        s.STARTPOSITION = p;
        s.ENDPOSITION = static_cast<float>(span + s.STARTPOSITION);
        // At the end of the data the window slides back with its span kept: for a scan of 10..90
        // and a span of 10, a p of 85 gives 80..90. The index is computed afterwards from this
        // final start, 3500 at step 0.02.
        if (s.ENDPOSITION > s.ENDPOSITIONORG) {
            s.ENDPOSITION = s.ENDPOSITIONORG;
            s.STARTPOSITION = static_cast<float>(s.ENDPOSITIONORG - span);
        }
        s.ADDON = RoundToInt32((static_cast<double>(s.STARTPOSITION) - s.STARTPOSITIONORG) / s.STEP);
    }
    return s.STARTPOSITION != oldStart || s.ENDPOSITION != oldEnd;
}

void ToggleLineType(Document& doc) {
    doc.Options.LINE = !doc.Options.LINE;
    doc.Modified = true;
}

// A toggle made while a ScopedForcedScale lives is lost, because its destructor writes the old
// SCALE back.
void ToggleMaximumScale(Document& doc) {
    doc.Options.SCALE = !doc.Options.SCALE;
    doc.Modified = true;
}

void Toggle3DTransparent(Document& doc) { doc.Options.D3SOLID = !doc.Options.D3SOLID; }

}  // namespace qv
