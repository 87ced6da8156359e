/*
 * Turns the visible scans into one surface for the chart and binds the mouse to it. SetIsoView
 * drives the work: it applies the display switches, has CheckIsoGrid derive the common range, step
 * and size, and passes that geometry to ForEachIsoCell, whose values go into the chart one cell at
 * a time. MainView is set to the isolines view only after the whole load has succeeded.
 * SetIsoMouseMode comes last there, but needs no loaded grid from this code and can be called
 * alone to change the mode.
 */
#include "graphics/IsoView.h"

#include <algorithm>
#include <cmath>

#include "core/EnumTables.h"
#include "core/GraphicsCoordinates.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "graphics/SceneColours.h"

namespace qv {

namespace {

// ForEachIsoCell has its own constant of the same value. The two must stay equal, or a start point
// accepted here could be skipped when column 1 is filled.
constexpr double kTolerance = 0.00001;

IsoGridCheck Refuse(IsoGridStatus Status) {
    IsoGridCheck check;
    check.Status = Status;
    return check;
}

// Whether the positions Start + r * Step (r = 0 .. Count - 1), walked from the first, reach a
// position within the tolerance of X before one beyond it.
bool HasPointAt(double Start, double Step, std::size_t Count, double X) {
    if (!(Step > 0)) return false;
    // The division lands on or next to the wanted point, and the two loops correct its rounding.
    // With Start 10, Step 0.02 and X 10.04 the quotient is 1.9995, so r becomes 2 and the position
    // 10.04 matches if Count is at least 3.
    double r = std::max(0.0, std::ceil((X - kTolerance - Start) / Step));
    while (r > 0 && Start + (r - 1) * Step >= X - kTolerance) --r;
    while (Start + r * Step < X - kTolerance) ++r;
    return r < static_cast<double>(Count) && Start + r * Step <= X + kTolerance;
}

}  // namespace

IsoGridCheck CheckIsoGrid(const Document& doc) {
    const std::int32_t n = CountVisibleScans(doc.Scans);
    if (n < 2) return Refuse(IsoGridStatus::TooFewScans);
    const TMeasurementParameter* first = nullptr;
    // Each visible scan can only narrow this range: scans over 10 to 80 and 20 to 90 leave 20 to
    // 80. A scan starting below 0 still gives a common start of 0.
    double xmin = 0, xmax = 360;
    std::size_t longest = 0;
    for (const TMeasurementParameter& scan : doc.Scans) {
        if (!scan.SCANVISIBLE) continue;
        // Later steps are compared with the first visible scan, not with their neighbour, so small
        // differences cannot add up from scan to scan.
        if (!first) first = &scan;
        else if (!SameWithin(first->STEP, scan.STEP, static_cast<float>(kTolerance))) return Refuse(IsoGridStatus::StepSizes);
        xmin = std::max(xmin, static_cast<double>(scan.STARTPOSITIONORG));
        xmax = std::min(xmax, static_cast<double>(scan.ENDPOSITIONORG));
        longest = std::max(longest, scan.IOBS.size());
    }
    const double step = first->STEP;
    // A step of 0 or below, or positions that are no numbers, give no grid; nor does one larger
    // than the longest scan's data.
    const double columns = std::nearbyint((xmax - xmin) / step) + 1;
    // A range of 20 to 80 with step 0.02 gives 3000 + 1 = 3001 columns. Ranges that miss each
    // other by a step or more give 0 or less and are refused. The negated comparison also catches
    // a step that is no number.
    if (!(step > 0) || !std::isfinite(columns) || columns < 1 || columns > static_cast<double>(longest) + 1)
        return Refuse(IsoGridStatus::NotSameGrid);
    // A visible scan without data passes this check; it keeps its row number but fills no cell.
    for (const TMeasurementParameter& scan : doc.Scans)
        if (scan.SCANVISIBLE && !scan.IOBS.empty() && !HasPointAt(scan.STARTPOSITIONORG, scan.STEP, scan.IOBS.size(), xmin))
            return Refuse(IsoGridStatus::NotSameGrid);
    IsoGridCheck check;
    check.Geometry = {xmin, xmax, step, static_cast<std::int32_t>(columns), n};
    return check;
}

std::string IsoIntensityCaption(const TOptional& Options) {
    // The scale and unit choices must match those of IsoCellValue, or the axis would name another
    // quantity than the one plotted.
    std::string caption = Options.INTENUNITS ? "Counts/s" : "Counts";
    if (Options.INTENSCALE == 2) caption = "Sqrt(" + caption + ")";
    else if (Options.INTENSCALE == 3) caption = "Ln(" + caption + ")";
    return caption;
}

double IsoCellValue(std::int32_t Count, float StepTime, const TOptional& Options) {
    // The unit comes before the scale: a count of 100 over a step time of 4 becomes 25, then 5 on
    // the square-root scale.
    double z = Count;
    // A scan without a time per step keeps its counts rather than dividing by 0.
    if (Options.INTENUNITS && StepTime > 0) z /= StepTime;
    if (Options.INTENSCALE == 2) z = z > 0 ? std::sqrt(z) : 0;
    else if (Options.INTENSCALE == 3) z = z > 0 ? std::log(z) : 0;
    return z;
}

void SetIsoMouseMode(IsoChart& Chart, GraphicsViewState& State, std::int32_t Mode) {
    std::int32_t drag = 0;
    switch (Mode) {
        case kIsoZoom: break;
        case kIsoRotate:
        case kIsoRotateZ: drag = kIsoActRotate; break;
        case kIsoMove: drag = kIsoActMove; break;
        case kIsoScale: drag = kIsoActScale; break;
        // An unknown mode leaves before the reset, so the installed map and IsoMouseMode stay as
        // they were.
        default: return;
    }
    Chart.ResetActionMaps();
    if (Mode == kIsoZoom) {
        Chart.AddActionMap(kIsoMsgLeftDown, 0, 0, kIsoActZoomStart);
        Chart.AddActionMap(kIsoMsgMouseMove, kIsoModLeftButton, 0, kIsoActZoom);
        Chart.AddActionMap(kIsoMsgLeftUp, 0, 0, kIsoActZoomEnd);
        Chart.AddActionMap(kIsoMsgKeyDown, kIsoModLeftButton, kIsoKeyEscape, kIsoActZoomCancel);
    } else {
        Chart.AddActionMap(kIsoMsgLeftDown, 0, 0, kIsoActModifyStart);
        Chart.AddActionMap(kIsoMsgMouseMove, kIsoModLeftButton, 0, drag);
        Chart.AddActionMap(kIsoMsgLeftUp, 0, 0, kIsoActModifyEnd);
        Chart.AddActionMap(kIsoMsgKeyDown, kIsoModLeftButton, kIsoKeyEscape, kIsoActModifyCancel);
    }
    // Both rotation modes install the same drag action; this call is what tells them apart.
    if (Mode == kIsoRotate) Chart.CallAction(kIsoActRotateFree, 0, 0);
    else if (Mode == kIsoRotateZ) Chart.CallAction(kIsoActRotateAboutZ, 0, 0);
    State.IsoMouseMode = Mode;
}

IsoViewOutcome SetIsoView(Document& doc, GraphicsViewState& State, IsoChart& Chart, IsoViewHost& Host,
                          const std::string& StyleFile) {
    const TOptional& o = doc.Options;
    Host.HideScrollBars();
    Chart.SetMeshed(o.ISOMESHED);
    Chart.SetShaded(o.ISOSHADED);
    Chart.SetZoned(o.ISOZONED);
    Chart.SetContoured(o.ISOCONTOUR);
    Chart.SetBackColor(o.BACKCOLOR);
    Chart.SetBorderStyle(IsoFrame::A, 3);
    Chart.SetBorderWidth(IsoFrame::A, 4);
    {
        // The destructor restores the cursor on every way out of the block, including the early
        // returns below and a rethrown error.
        struct Hourglass {
            IsoViewHost& host;
            explicit Hourglass(IsoViewHost& h) : host(h) { host.SetWaitCursor(true); }
            ~Hourglass() { host.SetWaitCursor(false); }
        } wait(Host);
        const IsoGridCheck check = CheckIsoGrid(doc);
        // A view that cannot be rebuilt while it is shown (a scan made visible, undo, a document
        // stored in this view) gives way to the analyze view instead of leaving an empty area.
        const auto refuse = [&](const char* Message) {
            ShowWarning(Message);
            if (doc.Views.MainView == kViewIsolines) Host.ShowAnalyzeView();
            return IsoViewOutcome::Refused;
        };
        switch (check.Status) {
            case IsoGridStatus::Ok: break;
            case IsoGridStatus::TooFewScans: Host.ShowAnalyzeView(); return IsoViewOutcome::AnalyzeView;
            case IsoGridStatus::StepSizes: return refuse(kIsoStepSizesMessage);
            case IsoGridStatus::NotSameGrid: return refuse(kIsoSameGridMessage);
        }
        const IsoGridGeometry& g = check.Geometry;
        try {
            Chart.SetIsBatched(true);
            Chart.SetDataBatched(true);
            Chart.SetDataLayout(1);
            Chart.SetXOrigin(g.XMin);
            Chart.SetXStep(g.Step);
            // Rows are labelled 1, 2, 3 by their order among the visible scans, so hidden scans
            // leave no gap in the numbering.
            Chart.SetYOrigin(1.0);
            Chart.SetYStep(1.0);
            Chart.SetMeshBottomColor(o.ISOMESHBOTCOLOR);
            Chart.SetMeshTopColor(o.ISOMESHTOPCOLOR);
            Chart.SetShadedBottomColor(o.ISOMESHBOTCOLOR);
            Chart.SetShadedTopColor(o.ISOMESHTOPCOLOR);
            if (o.CONTOURINCOLOR) Chart.LoadContourStyles(StyleFile);
            else Chart.ResetContourStyles();
            Chart.SetAxisTitle(IsoAxis::Z, IsoIntensityCaption(o));
            Chart.SetAxisTitle(IsoAxis::Y, "Scan number");
            Chart.SetAxisTitle(IsoAxis::X, IsolinePositionCaption(doc.Scans[0].SCANAXIS));
            for (IsoAxis axis : {IsoAxis::X, IsoAxis::Y, IsoAxis::Z}) Chart.SetAxisTickLimit(axis, 14);
            Chart.SetDataBatched(true);
            Chart.SetColumnCount(g.Columns);
            Chart.SetRowCount(g.Rows);
            ForEachIsoCell(doc, g, [&Chart](std::int32_t t, std::int32_t c, double z) { Chart.SetValue(t, c, z); });
            Chart.SetBorderStyle(IsoFrame::B, 3);
            Chart.SetBorderWidth(IsoFrame::B, 4);
            Chart.SetInteriorColor(IsoFrame::B, kWhite);
            Chart.SetInteriorColor(IsoFrame::A, kWhite);
            // The values are released before the chart as a whole; the error path keeps the same
            // order.
            Chart.SetDataBatched(false);
            Chart.SetIsBatched(false);
        } catch (...) {
            // The chart must not stay batched (it would never draw again).
            try {
                Chart.SetDataBatched(false);
                Chart.SetIsBatched(false);
            } catch (...) {  // boundary: a failed reset must not replace the error passed on below
            }
            throw;
        }
    }
    doc.Views.MainView = kViewIsolines;
    Host.ShowChart();
    SetIsoMouseMode(Chart, State, kIsoZoom);
    Host.RepaintSecondGraphics();
    Host.ClearPositionReadouts();
    return IsoViewOutcome::Shown;
}

}  // namespace qv
