#include "graphics/SecondaryGraphs.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/EnumTables.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "graphics/AnalyzeView.h"
#include "graphics/PatternViews.h"
#include "graphics/PlotAxes.h"
#include "numerics/ScanOperations.h"

namespace qv {
namespace {




std::int32_t PeakX(float pos, const TMeasurementParameter& scan, std::int32_t W) {
    return ValueToPixel(pos, scan.STARTPOSITION, scan.ENDPOSITION, static_cast<float>(W / 9.1),
                        static_cast<float>(W / 1.185));
}

// The intensity scale of the difference plot, then its curve. A scale whose maximum is too small
// to draw ends the plot (not even the curve is drawn); without an automatic maximum there is no
// curve either, as the differences are drawn in proportion to it.
void AddDifferencePlot(Scene& scene, const TextMetrics& metrics, const Document& doc, std::int32_t Wi, std::int32_t Hi,
                       const SceneFont& font, bool ToMetafile) {
    const TOptional& o = doc.Options;
    const TMeasurementParameter& scan = doc.Scans[0];
    const double W = Wi, H = Hi;
    const double M = H / 2, C = H / 1.33, T = H / 9.6, bottom = H / 1.12;
    if (o.DIFFGRID) DrawSecondXGrid(scene, metrics, o, scan, Wi, Hi, ToMetafile);
    const ScenePen tickPen = MakePen(o.BORDERCOLOR, o.TICKWIDTH);
    if (o.DIFFSCALE) {
        double s = 0;
        const double imax = scan.IMAX;
        switch (o.INTENSCALE) {
            case 1: s = imax; break;
            case 2: s = RoundToInt64(std::sqrt(std::max(0.0, imax))); break;
            case 3: s = imax > 0 ? static_cast<double>(RoundToInt64(std::log(imax))) : 0; break;
            default: break;
        }
        if (s < 0.1) return;
        const double t = DifferenceScaleStep(s);
        const std::int32_t x0 = RoundToInt32(W / 9.1 - W * 0.01), x1 = RoundToInt32(W / 9.1);
        const std::int32_t right = RoundToInt32(W / 1.049), labelX = RoundToInt32(W / 10.5);
        const double halfText = metrics.TextHeight(font) / 2.0;
        // Labels run outwards from the zero line; on a low graph one that would overlap its inner
        // neighbour is left out (its tick stays).
        double upperTop = 1e300, lowerBottom = -1e300;
        const auto tick = [&](std::int32_t y, std::int64_t i, double value) {
            scene.AddLine(x0, y, x1, y, tickPen, "difftick");
            if (o.DIFFGRID && i > 0) scene.AddLine(x1, y, right, y, GridPen(o), "diffgrid");
            const bool upper = value >= 0;
            if (upper ? !(y + halfText <= upperTop) : !(y - halfText >= lowerBottom)) return;
            scene.AddText(i == 0 ? std::string("0") : IntToStr(RoundToInt64(value)), labelX, y,
                          TextAnchor::MiddleRight, font, "difflabel");
            if (upper) upperTop = y - halfText;
            if (i == 0 || !upper) lowerBottom = y + halfText;
        };
        const std::int64_t n = static_cast<std::int64_t>(std::trunc(s / t));
        for (std::int64_t i = 0; i <= n; ++i) {
            const double l = C * static_cast<double>(i) * t / s;
            const std::int32_t up = RoundToInt32(M - l), down = RoundToInt32(M + l);
            if (up > T) tick(up, i, static_cast<double>(i) * t);
            if (down < bottom && i > 0) tick(down, i, -static_cast<double>(i) * t);
        }
    }
    // The curve of observed minus calculated counts in the displayed window.
    if (scan.IMAX == 0) return;
    // The differences of the points in the window on their own grid, decimated per pixel column
    // like the scan curves (y = Round(M - C * difference / IMAX) is the linear intensity mapping
    // with bottom M, extent C and the range 0..IMAX), then held inside the frame.
    const std::int64_t size = static_cast<std::int64_t>(std::min(scan.IOBS.size(), scan.ICALC.size()));
    const std::int64_t first = std::max<std::int64_t>(scan.ADDON, 0);
    const std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(scan.ADDON) + scan.NOOFDATAPOINTS, size);
    if (first >= last) return;
    std::vector<std::int32_t> diffs;
    diffs.reserve(static_cast<std::size_t>(last - first));
    for (std::int64_t k = first; k < last; ++k) {
        const std::int64_t d = static_cast<std::int64_t>(scan.IOBS[static_cast<std::size_t>(k)]) -
                               scan.ICALC[static_cast<std::size_t>(k)];
        diffs.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(d, INT32_MIN, INT32_MAX)));
    }
    PlotFrame f = SecondPlotFrame(Wi, Hi);
    f.Bottom = M;
    f.YExtent = C;
    const double gridStart = scan.STARTPOSITION + static_cast<double>(first - scan.ADDON) * scan.STEP;
    const std::vector<ScenePoint> raw = CountCurvePoints(diffs, gridStart, scan.STEP, scan.STARTPOSITION,
                                                         scan.ENDPOSITION, f, 1, 0, scan.IMAX, true);
    const std::int32_t xLow = RoundToInt32(W / 9.1), xHigh = RoundToInt32(W / 1.049) - o.BORDERWIDTH;
    const std::int32_t yLow = RoundToInt32(T), yHigh = RoundToInt32(bottom);
    std::vector<ScenePoint> points;
    points.reserve(raw.size());
    for (ScenePoint p : raw) {
        p = {std::clamp(p.X, xLow, xHigh), std::clamp(p.Y, yLow, yHigh)};
        if (points.empty() || !(points.back() == p)) points.push_back(p);
    }
    if (!points.empty()) scene.AddPolyline(std::move(points), MakePen(o.DIFFCOLOR, o.SCANLINEWIDTH, o.IDIFFLINESTYLE), "diff");
}

// The peak positions under the top of the difference plot: included peaks first row, excluded
// ones one mark lower.
void AddPeakPositions(Scene& scene, const Document& doc, std::int32_t W, std::int32_t H) {
    const TOptional& o = doc.Options;
    const TMeasurementParameter& scan = doc.Scans[0];
    const TPeakTable& p = *doc.PeakTable;
    const std::int32_t top = RoundToInt32(H / 9.6) + o.BORDERWIDTH, length = RoundToInt32(H / 20.0);
    bool havePrevious = false;
    std::int32_t previousX = 0;
    for (std::int32_t i = 1; i <= std::min(p.NOOFPEAKS, kMaxPeaks); ++i) {
        const float pos = p.TWOTHETA[i];
        if (!(pos > scan.STARTPOSITION && pos < scan.ENDPOSITION)) continue;
        const std::int32_t x = PeakX(pos, scan, W);
        if (!(x < W / 1.049) || (havePrevious && x == previousX)) continue;
        havePrevious = true;
        previousX = x;
        const bool included = p.INCLUDED[i];
        const std::int32_t y = included ? top : top + length;
        scene.AddLine(x, y, x, y + length,
                      MakePen(included ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, o.HISTOWIDTH, p.ALPHA2[i] == 2 ? kPenDot : kPenSolid),
                      "peakpos");
    }
}

void AddFWHMStatistics(Scene& scene, const TextMetrics& metrics, const Document& doc, std::int32_t Wi, std::int32_t Hi,
                       const SceneFont& font, bool ToMetafile) {
    const TOptional& o = doc.Options;
    const TMeasurementParameter& scan = doc.Scans[0];
    const TPeakTable& p = *doc.PeakTable;
    const double W = Wi, H = Hi;
    const double D = H / 1.12, P = H / 1.26792452, T = H / 9.6;
    if (o.DIFFGRID) DrawSecondXGrid(scene, metrics, o, scan, Wi, Hi, ToMetafile);
    const std::int32_t n = std::min(p.NOOFPEAKS, kMaxPeaks);
    const auto inside = [&](std::int32_t i) { return p.TWOTHETA[i] > scan.STARTPOSITION && p.TWOTHETA[i] < scan.ENDPOSITION; };
    double largest = 0;
    for (std::int32_t i = 1; i <= n; ++i)
        if (inside(i)) largest = std::max(largest, static_cast<double>(p.FWHM[i]));
    const double m = FWHMScaleMaximum(largest);
    const std::int32_t x1 = RoundToInt32(W / 9.1), right = RoundToInt32(W / 1.049), labelX = RoundToInt32(W / 10.5);
    // Labels go from the bottom up; on a low graph one that would overlap the label below it is
    // left out (its tick stays).
    const double halfText = metrics.TextHeight(font) / 2.0;
    double previousTop = 1e300;
    for (int i = 0; i <= 10; i += 2) {
        const std::int32_t y = RoundToInt32(D - P * i / 10);
        scene.AddLine(x1 - 5, y, x1, y, MakePen(o.BORDERCOLOR, o.TICKWIDTH), "fwhmtick");
        if (o.DIFFGRID && y > T && y < D) scene.AddLine(x1, y, right, y, GridPen(o), "fwhmgrid");
        if (!(y + halfText <= previousTop)) continue;
        scene.AddText(FormatFixed(i * m / 10, 2), labelX, y, TextAnchor::MiddleRight, font, "fwhmlabel");
        previousTop = y - halfText;
    }
    bool havePrevious = false;
    ScenePoint previous;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (!inside(i)) continue;
        const ScenePoint c{PeakX(p.TWOTHETA[i], scan, Wi), RoundToInt32(D - P * p.FWHM[i] / m)};
        if (!(c.X < W / 1.049) || (havePrevious && c == previous)) continue;
        havePrevious = true;
        previous = c;
        SceneItem e;
        e.Kind = ItemKind::Ellipse;
        e.Box = {c.X - 3, c.Y - 3, c.X + 3, c.Y + 3};
        e.Pen = MakePen(p.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, 1);
        e.Brush = {BrushKind::Solid, o.GRAFBACKCOLOR};
        e.Role = "fwhmpeak";
        scene.Items.push_back(std::move(e));
    }
}

// The working scan's window fields, set to the whole scan while the overview is drawn and
// restored afterwards, also when drawing throws.
class WholeScanWindow {
public:
    explicit WholeScanWindow(TMeasurementParameter& s)
        : s_(s), start_(s.STARTPOSITION), end_(s.ENDPOSITION), maxVisible_(s.IMAXVISIBLE),
          minVisible_(s.IMINVISIBLE), addon_(s.ADDON), max_(s.IMAX), min_(s.IMIN) {
        s.STARTPOSITION = s.STARTPOSITIONORG;
        s.ENDPOSITION = s.ENDPOSITIONORG;
        s.IMAXVISIBLE = s.IMAXORG;
        s.IMINVISIBLE = std::min(0, s.IMINORG);
        s.ADDON = 0;
        s.IMAX = s.IMAXORG;
        s.IMIN = s.IMINORG;
    }
    ~WholeScanWindow() {
        s_.STARTPOSITION = start_, s_.ENDPOSITION = end_;
        s_.IMAXVISIBLE = maxVisible_, s_.IMINVISIBLE = minVisible_;
        s_.ADDON = addon_, s_.IMAX = max_, s_.IMIN = min_;
    }
    WholeScanWindow(const WholeScanWindow&) = delete;
    WholeScanWindow& operator=(const WholeScanWindow&) = delete;
    float Start() const { return start_; }
    float End() const { return end_; }
    std::int32_t MaxVisible() const { return maxVisible_; }
    std::int32_t MinVisible() const { return minVisible_; }

private:
    TMeasurementParameter& s_;
    float start_, end_;
    std::int32_t maxVisible_, minVisible_, addon_, max_, min_;
};

TRect AddZoomOverview(Scene& scene, const TextMetrics& metrics, Document& doc, const SecondGraphRequest& r) {
    const TOptional& o = doc.Options;
    TMeasurementParameter& scan = doc.Scans[0];
    const std::int32_t W = r.W, H = r.H;
    const PlotFrame f = MainPlotFrame(W, H, o.BORDERWIDTH);
    WholeScanWindow whole(scan);
    scene.AddRect(f.Box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH), {BrushKind::Solid, o.GRAFBACKCOLOR}, "plotarea");

    // The displayed window in overview pixels.
    const std::int32_t top = RoundToInt32(f.Top), bottom = RoundToInt32(f.Bottom + o.BORDERWIDTH);
    const auto yOf = [&](std::int32_t v) {
        const std::int32_t y = IntensityToPixel(o.INTENSCALE, static_cast<float>(v),
                                                static_cast<float>(std::min(scan.IMINORG, 0)),
                                                static_cast<float>(scan.IMAXORG), static_cast<float>(f.Top),
                                                static_cast<float>(f.Bottom + o.BORDERWIDTH),
                                                static_cast<float>(f.YExtent + o.BORDERWIDTH));
        return std::min(std::max(y, top), bottom);
    };
    const auto xOf = [&](float pos) {
        return ValueToPixel(pos, scan.STARTPOSITIONORG, scan.ENDPOSITIONORG, static_cast<float>(f.Left),
                            static_cast<float>(f.XExtent));
    };
    const TRect frame{xOf(whole.Start()), yOf(whole.MaxVisible()), xOf(whole.End()), yOf(whole.MinVisible())};

    AddScanAxes(scene, metrics, o, scan, W, H, r.ToMetafile);
    // The observed scan alone.
    if (!(o.INTENSCALE == 3 && scan.IMAX < 1.1)) {
        scene.AddClip({0, top, W, RoundToInt32(f.Bottom) + o.BORDERWIDTH});
        AddCountCurve(scene, scan.IOBS, scan.STARTPOSITIONORG, scan.STEP, scan.STARTPOSITION, scan.ENDPOSITION, f,
                      o.INTENSCALE, scan.IMINVISIBLE, scan.IMAXVISIBLE, o.LINE, MakePen(scan.MPLINECOLOR, o.SCANLINEWIDTH),
                      "scan");
        scene.AddUnclip();
    }
    scene.AddFrameOutline(f.Box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH));
    SceneItem selection;
    selection.Kind = ItemKind::SelectionFrame;
    selection.Box = frame;
    selection.Inset = RoundToInt32(o.BORDERWIDTH / 2.0);
    selection.CornerGrips = o.CUTINTENSITY;
    selection.Role = "overviewframe";
    scene.Items.push_back(selection);
    return frame;
}

}  // namespace

double DifferenceScaleStep(double s) {
    struct Band {
        double Limit;
        bool Inclusive;
        double Step;
    };
    static constexpr Band kBands[] = {
        {4, true, 1},           {9, true, 2},           {20, false, 5},          {50, false, 10},
        {100, false, 25},       {200, false, 50},       {500, false, 100},       {1000, false, 200},
        {2000, false, 500},     {4999, true, 1000},     {9999, true, 2000},      {19999, true, 5000},
        {49999, true, 10000},   {99999, true, 20000},   {199999, true, 50000},   {499999, true, 100000},
        {999999, true, 200000},
    };
    for (const Band& b : kBands)
        if (b.Inclusive ? s <= b.Limit : s < b.Limit) return b.Step;
    return 500000;
}

double FWHMScaleMaximum(double largest) {
    static constexpr double kSteps[] = {0.1, 0.15, 0.2, 0.25, 0.5, 0.75, 1, 1.5, 2, 4};
    for (double step : kSteps)
        if (largest <= step) return step;
    return largest;
}

TRect OverviewDragLimits(std::int32_t W, std::int32_t H, const TRect& Frame, std::uint8_t Grip) {
    TRect r{RoundToInt32(W / 9.1), RoundToInt32(H / 9.6), RoundToInt32(W / 1.049), RoundToInt32(H / 1.12)};
    const bool left = Grip >= 1 && Grip <= 3, right = Grip >= 6 && Grip <= 8;
    const bool topEdge = Grip == 1 || Grip == 4 || Grip == 6, bottomEdge = Grip == 3 || Grip == 5 || Grip == 8;
    if (left) r.Right = Frame.Right - 6;
    if (right) r.Left = Frame.Left + 6;
    if (topEdge) r.Bottom = Frame.Bottom - 6;
    if (bottomEdge) r.Top = Frame.Top + 6;
    return r;
}

SecondGraphResult BuildSecondGraphics(Scene& scene, const TextMetrics& metrics, Document& doc,
                                      const SecondGraphRequest& request) {
    const TOptional& o = doc.Options;
    const std::int32_t W = request.W, H = request.H;
    scene.SetArea(W, H, o.BACKCOLOR, request.ToMetafile);
    SecondGraphResult result;
    const bool analyze = doc.Views.MainView == kViewAnalyze;
    const SceneFont font = DocumentFont(o, request.ToMetafile);
    switch (doc.Views.SecondaryView) {
        case kSecondDifferences:
            result.Painted = true;
            if (!analyze || doc.Scans[0].ICALC.empty()) break;
            UpdateDisplayIntensityRange(o, doc.Scans[0]);
            DrawSecondGraphFrame(scene, o, W, H);
            {
                const std::int32_t y = RoundToInt32(H / 2.0);
                const TRect box = SecondPlotFrame(W, H).Box;
                scene.AddLine(box.Left, y, box.Right, y, MakePen(o.BORDERCOLOR, 1, kPenDot), "zeroline");
            }
            AddDifferencePlot(scene, metrics, doc, W, H, font, request.ToMetafile);
            AddPeakPositions(scene, doc, W, H);
            break;
        case kSecondFWHM:
            result.Painted = true;
            if (!analyze || !doc.HasPeaks()) break;
            DrawSecondGraphFrame(scene, o, W, H);
            AddFWHMStatistics(scene, metrics, doc, W, H, font, request.ToMetafile);
            {
                const std::string caption = ScanAxisCaption(doc.Scans[0].SCANAXIS, acFwhm);
                if (H / 9.6 > metrics.TextHeight(font) && !caption.empty())
                    scene.AddText(caption, 5, 0, TextAnchor::TopLeft, font, "fwhmcaption");
            }
            break;
        case kSecondOverview:
            result.Painted = true;
            if (!analyze || !doc.HasScanData()) break;
            result.OverviewFrame = AddZoomOverview(scene, metrics, doc, request);
            result.HasOverviewFrame = true;
            break;
        case kSecondSeparate:
        case kSecondAllInOne:
        case kSecondCompare:
        case kSecondPattern: {
            PatternGraphRequest p;
            p.W = W, p.H = H, p.ToMetafile = request.ToMetafile, p.PreviewColor = request.PreviewColor;
            p.SelectedCandidate = request.SelectedCandidate, p.SelectedPattern = request.SelectedPattern;
            p.SelectedPatternFirst = request.SelectedPatternFirst, p.SelectedPatternLast = request.SelectedPatternLast;
            p.PatternListFocused = request.PatternListFocused;
            const std::uint8_t style = doc.Views.SecondaryView;
            // Without a visible pattern the pattern view keeps the picture it showed last.
            result.Painted = true;
            if (style == kSecondCompare) BuildSecondCompare(scene, metrics, doc, p);
            else if (style == kSecondPattern) result.Painted = BuildSecondPatternView(scene, metrics, doc, p);
            else BuildSecondPatternStrips(scene, metrics, doc, p, style == kSecondAllInOne);
            break;
        }
        default: DrawSecondGraphFrame(scene, o, W, H); break;
    }
    return result;
}

}  // namespace qv
