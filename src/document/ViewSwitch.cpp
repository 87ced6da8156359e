/*
 * Translates the visible x window from the view being left to the view being entered. SwitchView
 * stores the new mode, then branches on the target: the analyze view clips the window to the
 * working scan, the multi-scan views take it as it is and realign the scans, and the pattern view
 * clips it to its own extent. Scans[0] is the working scan, so the document must hold at least one
 * scan when the mode changes.
 */
#include "document/ViewSwitch.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"

namespace qv {
namespace {

// The working scan's window from another view's window Start..End, kept on the scan; a window
// wholly beyond one end of the scan gives that end.
void AnalyzeWindowFrom(TMeasurementParameter& s, float Start, float End) {
    // On a scan from 10 to 80, a window 5..40 becomes 10..40. A window 90..120 first gives 90..80;
    // the start then lies past the scan's end and returns to 10, so the whole scan is shown.
    s.STARTPOSITION = std::max(Start, s.STARTPOSITIONORG);
    s.ENDPOSITION = std::min(End, s.ENDPOSITIONORG);
    if (s.STARTPOSITION > s.ENDPOSITIONORG) s.STARTPOSITION = s.STARTPOSITIONORG;
    if (s.ENDPOSITION < s.STARTPOSITIONORG) s.ENDPOSITION = s.ENDPOSITIONORG;
    if (s.STEP > 0) {
        // Both ends count, hence the + 1: a window 20..30 with step 0.5 has 21 points, and on a
        // scan that begins at 10 it skips ADDON = 20 points.
        s.NOOFDATAPOINTS = RoundToInt32((static_cast<double>(s.ENDPOSITION) - s.STARTPOSITION) / s.STEP) + 1;
        s.ADDON = RoundToInt32((static_cast<double>(s.STARTPOSITION) - s.STARTPOSITIONORG) / s.STEP);
    }
}

void WholeScan(TMeasurementParameter& s) {
    s.ADDON = 0;
    s.STARTPOSITION = s.STARTPOSITIONORG;
    s.ENDPOSITION = s.ENDPOSITIONORG;
    // Counted from the data itself, so the result holds without a usable STEP.
    s.NOOFDATAPOINTS = static_cast<std::int32_t>(s.IOBS.size());
}

}  // namespace

void RealignScans(Document& doc) {
    for (TMeasurementParameter& s : doc.Scans) {
        // The negated test also passes over a NaN step; such a scan keeps its previous values.
        if (!(s.STEP > 0)) continue;
        s.NOOFDATA3D = RoundToInt32((static_cast<double>(doc.MultiXEnd) - doc.MultiXStart) / s.STEP) + 1;
        // Negative when the scan begins after the window: a window from 10 and a scan from 12 with
        // step 0.5 give -4.
        s.ADDON3D = RoundToInt32((static_cast<double>(doc.MultiXStart) - s.STARTPOSITIONORG) / s.STEP);
    }
}

std::uint8_t PaintableMainView(std::uint8_t Stored) { return Stored >= 1 && Stored <= 6 ? Stored : static_cast<std::uint8_t>(kViewAnalyze); }

ViewSwitchResult SwitchView(Document& doc, std::uint8_t To) {
    ViewSwitchResult r;
    const std::uint8_t from = doc.Views.MainView;
    if (To == kViewIsolines || To < kViewAnalyze || To > kViewCompare) return r;
    doc.Views.MainView = To;
    if (from == To) {
        r.Redraw = To != kViewAnalyze;
        return r;
    }
    r.Changed = r.Redraw = true;
    doc.ZoomPrevXStart = doc.ZoomPrevXEnd = -1.0f;
    doc.ZoomPrevYHigh = doc.ZoomPrevYLow = -1;
    if (To == kViewAnalyze || To == kView2D || To == kViewPattern) doc.ZoomMode = true;
    TMeasurementParameter& scan = doc.Scans[0];
    TSearchParameter& sp = doc.SearchParameter;
    const bool cut = doc.Options.CUTINTENSITY;

    if (To == kViewAnalyze) {
        if (IsMultiScanView(from)) {
            AnalyzeWindowFrom(scan, doc.MultiXStart, doc.MultiXEnd);
            // The shown intensity range travels only between the analyze view and the 3D and
            // compare views, and only while CUTINTENSITY is on; the 2D view is left out in both
            // directions.
            if ((from == kView3D || from == kViewCompare) && cut) {
                scan.IMINVISIBLE = doc.MultiYShownLow;
                scan.IMAXVISIBLE = doc.MultiYShownHigh;
            }
        } else if (from == kViewPattern && doc.HasScanData()) {
            AnalyzeWindowFrom(scan, sp.TMIN, sp.TMAX);
        } else {
            WholeScan(scan);
            r.AnchorTopRow = 1;
        }
        doc.Modified = true;
        return r;
    }
    // A switch between two multi-scan views matches none of the inner branches: they share
    // MultiXStart..MultiXEnd, so there is nothing to carry over.
    if (IsMultiScanView(To)) {
        if (from == kViewAnalyze) {
            doc.MultiXStart = scan.STARTPOSITION;
            doc.MultiXEnd = scan.ENDPOSITION;
            RealignScans(doc);
            if (To != kView2D && cut) {
                doc.MultiYShownLow = scan.IMINVISIBLE;
                doc.MultiYShownHigh = scan.IMAXVISIBLE;
            }
        } else if (from == kViewPattern) {
            doc.MultiXStart = sp.TMIN;
            doc.MultiXEnd = sp.TMAX;
            RealignScans(doc);
        } else if (!IsMultiScanView(from)) {  // the isolines view, or a stored mode without a view
            doc.MultiXStart = doc.MultiXFullStart;
            doc.MultiXEnd = doc.MultiXFullEnd;
            for (TMeasurementParameter& s : doc.Scans) {
                s.NOOFDATA3D = s.NOOFDATA3DORG;
                if (s.STEP > 0)
                    s.ADDON3D = RoundToInt32((static_cast<double>(doc.MultiXStart) - s.STARTPOSITIONORG) / s.STEP);
            }
        }
        // ADDON3D may be 0 or negative, while the list counts its rows from 1.
        r.AnchorTopRow = std::max(scan.ADDON3D, 1);
        return r;
    }
    // The pattern view, within the extent of the peaks and visible patterns.
    doc.GetSPTMaxOrg();
    if (from == kViewAnalyze && doc.HasScanData()) {
        sp.TMIN = std::max(scan.STARTPOSITION, sp.TMINORG);
        sp.TMAX = std::min(scan.ENDPOSITION, sp.TMAXORG);
    } else if (IsMultiScanView(from)) {
        sp.TMIN = std::max(doc.MultiXStart, sp.TMINORG);
        sp.TMAX = std::min(doc.MultiXEnd, sp.TMAXORG);
    } else {
        sp.TMIN = sp.TMINORG;
        sp.TMAX = sp.TMAXORG;
    }
    doc.Modified = true;
    return r;
}

}  // namespace qv
