#include "graphics/MultiScanViews.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "core/Anodes.h"
#include "core/AxisTicks.h"
#include "core/EnumTables.h"
#include "core/GraphicsCoordinates.h"
#include "core/MeasurementParameter.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "graphics/SceneColours.h"
#include "numerics/CountInterpolation.h"
#include "numerics/ScanOperations.h"
#include "refdb/PatternListUtils.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr std::int64_t kMaxTicks = 2'000'000;

// An intensity axis drawn left of a plot: Bottom..Top are the axis values (already divided and
// rooted), Base the pixel row of Bottom, Extent the height of the range.
struct IntensityAxis {
    std::uint8_t Scale = 1;
    double Top = 0, Bottom = 0;
    double Base = 0, Extent = 0;
    double W = 0;
    // Labels whose top lies above this row are not written (2D strips); none: -infinity.
    double LabelLimit = -std::numeric_limits<double>::infinity();
    // The lowest row of a logarithmic tick: Round(Base) - LogLift.
    std::int32_t LogLift = 1;
};

// Ticks, labels and, through wall(y, nonZero), the grid or wall lines of one intensity axis.
template <typename Wall>
void AddIntensityTicks(Scene& scene, const TextMetrics& metrics, const TOptional& o, const SceneFont& font,
                       const IntensityAxis& a, Wall wall) {
    const double range = a.Top - a.Bottom;
    if (!(std::abs(range) > 0.00001) || !std::isfinite(range)) return;
    const double W = a.W;
    const std::int32_t axisX = RoundToInt32(W / 9.1), labelX = RoundToInt32(W / 10.5);
    const std::int32_t textHeight = metrics.TextHeight(font);
    const ScenePen tick = MakePen(o.BORDERCOLOR, o.TICKWIDTH);
    const long double s = static_cast<long double>(IntensityTickStep(a.Scale, range));
    const std::int32_t base = RoundToInt32(a.Base);
    double previousTop = std::numeric_limits<double>::infinity();
    // A label is written only below the top of its strip and clear of the label below it.
    const auto labelFits = [&](std::int32_t y) {
        return y + textHeight / 2.0 < previousTop && y - textHeight / 2.0 >= a.LabelLimit;
    };
    // The decades of a logarithmic axis lie far enough apart; a decade label keeps half a line
    // clear of its strip's top, where the lowest label of the strip above reaches down.
    const auto decadeFits = [&](std::int32_t y) { return y - textHeight >= a.LabelLimit; };
    if (a.Scale == 3) {
        const double lnRange = std::log(range);
        const std::int64_t last = static_cast<std::int64_t>(std::trunc(a.Top / static_cast<double>(s)));
        std::int64_t b = DecimalOrder(static_cast<std::int32_t>(
            std::clamp(std::trunc(a.Bottom / static_cast<double>(s)), 0.0, 2e9)));
        for (std::int64_t count = 0; b < last && count < kMaxTicks; ++count) {
            const std::int32_t bi = static_cast<std::int32_t>(std::min<std::int64_t>(b, INT32_MAX));
            const std::int32_t decade = DecimalOrderBelow(bi);
            if (b == 0 || b % decade == 0) {
                std::int32_t y = base;
                if (b - a.Bottom > 0) {
                    const double yy = a.Base - a.Extent * std::log(b - a.Bottom) / lnRange;
                    if (std::isfinite(yy)) y = RoundToInt32(yy);
                }
                y = std::min(y, base - a.LogLift);
                scene.AddLine(RoundToInt32(W / 9.1 - 0.006 * W), y, axisX, y, tick, "ytick");
                if (b == decade) {
                    scene.AddLine(RoundToInt32(W / 9.1 - 0.012 * W), y, axisX, y, tick, "ymajor");
                    if (decadeFits(y))
                        scene.AddText(b == 0 ? std::string("0") : IntToStr(RoundToInt64(static_cast<double>(b * s))),
                                      labelX, y, TextAnchor::MiddleRight, font, "ylabel");
                    wall(y, b != 0);
                }
            }
            b += DecimalOrder(bi);
        }
        return;
    }
    const std::int64_t k0 = static_cast<std::int64_t>(std::trunc(1000.0L * a.Bottom / s));
    const std::int64_t k1 = static_cast<std::int64_t>(std::trunc(1000.0L * a.Top / s));
    if (k1 - k0 > kMaxTicks) return;
    for (std::int64_t b = k0; b <= k1; ++b) {
        const double value = static_cast<double>(b * s / 1000.0L);
        if (value < a.Bottom) continue;
        std::int32_t y = RoundToInt32(a.Base - a.Extent * (value - a.Bottom) / range);
        y = std::min(y, base - 1);
        const double shown = a.Scale == 2 ? value * value : value;
        std::string label = "0";
        if (b != 0) label = shown != std::trunc(shown) ? FormatFixed(shown, 3) : IntToStr(RoundToInt64(shown));
        scene.AddLine(RoundToInt32(W / 9.1 - 0.01 * W), y, axisX, y, tick, "ymajor");
        wall(y, b != 0);
        if (labelFits(y)) {
            scene.AddText(label, labelX, y, TextAnchor::MiddleRight, font, "ylabel");
            previousTop = y - textHeight / 2.0;
        }
    }
}

// Value transformed for the axis: divided by Divisor, rooted on the square-root scale.
double AxisValue(double v, double divisor, std::uint8_t scale) {
    v /= divisor;
    if (scale == 2) return std::sqrt(std::max(v, 0.0));
    return v;
}

// The curve of one scan's counts over MultiXStart..MultiXEnd in the frame f, decimated per pixel
// column; the counts are divided by divisor and min..max is in that unit, as on the axis.
std::vector<ScenePoint> ScanPoints(const Document& doc, const TMeasurementParameter& s, const PlotFrame& f,
                                   std::uint8_t scale, double min, double max, bool asLine, double divisor) {
    return CountCurvePoints(s.IOBS, s.STARTPOSITIONORG, s.STEP, doc.MultiXStart, doc.MultiXEnd, f, scale, min, max,
                            asLine, divisor);
}

std::string AxisUnit(int axis) { return axis >= 0 && axis <= 12 ? ScanAxisUnit(axis) : std::string(); }

SceneFont LegendFont(const TOptional& o, bool toMetafile, std::int32_t color) {
    SceneFont font = DocumentFont(o, toMetafile);
    if (o.SCANVIEWTEXTLINECOL) font.Color = color;
    return font;
}

}  // namespace

void UpdateCommonIntensityRange(Document& doc) {
    std::int32_t high = INT_MIN + 1, low = INT_MAX;
    float peakCps = 1.0f;
    for (const TMeasurementParameter& s : doc.Scans) {
        if (!s.SCANVISIBLE) continue;
        low = std::min(s.IMIN3D, low);
        high = std::max(s.IMAX3D, high);
        if (s.SCANSTEPTIME > 0 && s.IMAX3D / s.SCANSTEPTIME > peakCps) {
            peakCps = s.IMAX3D / s.SCANSTEPTIME;
            doc.MultiPeakStepTime = s.SCANSTEPTIME;
        }
    }
    doc.MultiYLow = low, doc.MultiYHigh = high, doc.MultiPeakCps = peakCps;
    doc.MultiYShownHigh = high;
    doc.MultiYShownLow = std::min(low, 0);
}

bool Build2DView(Scene& scene, const TextMetrics& metrics, Document& doc, const AnalyzeViewRequest& r) {
    TOptional& o = doc.Options;
    const std::int32_t n = CountVisibleScans(doc.Scans);
    if (n < 2) return false;
    const std::int32_t Wi = r.W, Hi = r.H;
    const double W = Wi, H = Hi;
    scene.SetArea(Wi, Hi, o.BACKCOLOR, r.ToMetafile);
    const PlotFrame frame = MainPlotFrame(Wi, Hi, o.BORDERWIDTH);
    // A picture's plot area is white: the new canvas's brush.
    scene.AddRect(frame.Box, {o.BORDERCOLOR, 1, kPenClear}, Solid(r.ToMetafile ? 0xFFFFFF : o.GRAFBACKCOLOR),
                  "plotarea");
    if (o.SCALE) {
        doc.UpdateScanIntensityRanges(false);
    } else {
        for (TMeasurementParameter& s : doc.Scans)
            if (s.SCANVISIBLE) s.IMAX3D = s.IMAX3DORG, s.IMIN3D = s.IMIN3DORG;
    }
    XAxisContext x;
    x.W = Wi, x.H = Hi, x.Start = doc.MultiXStart, x.End = doc.MultiXEnd;
    x.ScanAxis = doc.Scans[0].SCANAXIS;
    x.DrawingMode = kView2D;
    x.ToMetafile = r.ToMetafile;
    DrawXAxis(scene, metrics, o, x);
    const SceneFont font = DocumentFont(o, r.ToMetafile);
    const std::int32_t textHeight = metrics.TextHeight(font);
    scene.AddText(o.INTENUNITS == 1 ? "Counts/s" : "Counts", 5, RoundToInt32(H / 9.6 - 1.1 * textHeight),
                  TextAnchor::TopLeft, font, "ycaption");

    const double h = H / 1.33 / n;
    const std::uint8_t scale = o.INTENSCALE;
    const std::int32_t left = RoundToInt32(W / 9.1), right = RoundToInt32(W / 1.049);
    // Intensity axes.
    std::int32_t k = 0;
    for (const TMeasurementParameter& s : doc.Scans) {
        if (!s.SCANVISIBLE) continue;
        const double divisor = o.INTENUNITS == 1 && s.SCANSTEPTIME > 0 ? s.SCANSTEPTIME : 1.0;
        IntensityAxis a;
        a.Scale = scale;
        a.Top = AxisValue(s.IMAX3D, divisor, scale);
        a.Bottom = scale == 1 ? std::min(s.IMIN3D, 0) / divisor : 0.0;
        if (scale == 2) a.Bottom = 0;
        a.Base = H / 9.6 + (k + 1) * h;
        a.Extent = h;
        a.W = W;
        a.LabelLimit = H / 1.17 - (n - k) * h;
        AddIntensityTicks(scene, metrics, o, font, a, [&](std::int32_t y, bool nonZero) {
            if (o.HELPGRID && nonZero) scene.AddLine(left, y, right, y, GridPen(o), "ygrid");
        });
        ++k;
    }
    const ScenePen tickPen = MakePen(o.BORDERCOLOR, o.TICKWIDTH);
    for (std::int32_t j = 1; j < n; ++j) {
        const std::int32_t y = RoundToInt32(H / 1.17 - j * h);
        scene.AddLine(left, y, right, y, tickPen, "separator");
    }
    // Curves.
    k = 0;
    for (const TMeasurementParameter& s : doc.Scans) {
        if (!s.SCANVISIBLE) continue;
        const double B = H / 9.6 + (k + 1) * h;
        const double c = B - (k == n - 1 ? 2 : 1);
        if (o.SHOWLEGEND) {
            const std::string legend = ScanLegendText(s, o.SCANVIEWTEXTS);
            if (!legend.empty()) {
                const SceneFont font = LegendFont(o, r.ToMetafile, s.MPLINECOLOR);
                scene.AddText(LegendWithin(legend, right - left - o.BORDERWIDTH - 2, metrics, font), left,
                              RoundToInt32(c - h), TextAnchor::TopLeft, font, "legend");
            }
        }
        PlotFrame f;
        f.Left = W / 9.1, f.XExtent = W / 1.185, f.Top = c - h, f.Bottom = c, f.YExtent = h;
        const double divisor = o.INTENUNITS == 1 && s.SCANSTEPTIME > 0 ? s.SCANSTEPTIME : 1.0;
        const double low = scale == 1 ? std::min(s.IMIN3D, 0) : 0;
        std::vector<ScenePoint> points =
            ScanPoints(doc, s, f, scale, low / divisor, s.IMAX3D / divisor, o.LINE, divisor);
        const std::int32_t yTop = RoundToInt32(c - h), yBottom = RoundToInt32(c) + 2;
        for (ScenePoint& p : points) p = {std::clamp(p.X, left, right), std::clamp(p.Y, yTop, yBottom)};
        const ScenePen pen = MakePen(s.MPLINECOLOR, o.SCANLINEWIDTH, s.LINESTYLE);
        if (!points.empty()) {
            if (o.LINE) scene.AddPolyline(std::move(points), pen, "scan2d");
            else
                for (const ScenePoint& p : points) scene.AddRect({p.X - 1, p.Y - 1, p.X + 1, p.Y + 1}, pen, {}, "scan2d");
        }
        ++k;
    }
    // The scans selected in the scan list (row r shows scan r - 1): a green stroke right of the
    // plot area at the bottom of the scan's strip, on the screen only.
    if (!r.ToMetafile) {
        std::int32_t w = 0;
        for (std::size_t i = 0; i < doc.Scans.size(); ++i) {
            if (!doc.Scans[i].SCANVISIBLE) continue;
            ++w;
            const auto row = static_cast<std::int32_t>(i) + 1;
            if (row < r.SelectedScanFirst || row > r.SelectedScanLast) continue;
            const std::int32_t y = RoundToInt32(H / 1.17) - RoundToInt32((n - w) * H / 1.33 / n);
            scene.AddLine(right + 4, y, Wi, y, MakePen(0x00FF00, 2), "selectedscan");
        }
    }
    scene.AddFrameOutline(frame.Box, MakePen(o.BORDERCOLOR, o.BORDERWIDTH));
    AddDocumentLettering(scene, doc, Wi, Hi, r.ToMetafile);
    return true;
}

std::int32_t DepthCueStep(std::int32_t n, float Cueing) {
    if (n < 2) return 0;
    return RoundToInt32(255.0 / (n - 1) * Cueing);
}

std::int32_t DepthCueColor(std::int32_t Color, std::int32_t m, bool Darker) {
    std::int32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::int32_t byte = (Color >> shift) & 0xFF;
        byte = Darker ? std::max(byte - m, 0) : std::min(byte + m, 255);
        out |= byte << shift;
    }
    return out;
}

std::int32_t RampFillColor(const TOptional& o, std::int32_t j, std::int32_t n, std::int32_t FillColor) {
    switch (o.D3FILLCOLORCHANGE) {
        case 3: return FillColor;
        case 4: {
            const std::int32_t c = n - 1;
            if (c <= 4) return BlendColors(kRed, kBlue, j, c);
            const std::int32_t h = RoundToInt32(c / 2.0);
            if (j <= h) return BlendColors(kRed, kGreen, j, h);
            return BlendColors(kGreen, kBlue, std::min(j - h, h), h);
        }
        default: return o.D3FILLCOLOR;
    }
}

namespace {

// The four options the compare view draws without, given back however the paint ends.
class CompareViewOptions {
public:
    CompareViewOptions(TOptional& o, bool active)
        : o_(o), active_(active), box_(o.D3BOX), xv_(o.D3XV), yv_(o.D3YV), solid_(o.D3SOLID) {
        if (active) o.D3BOX = 0, o.D3XV = 0, o.D3YV = 0, o.D3SOLID = false;
    }
    ~CompareViewOptions() {
        if (active_) o_.D3BOX = box_, o_.D3XV = xv_, o_.D3YV = yv_, o_.D3SOLID = solid_;
    }
    CompareViewOptions(const CompareViewOptions&) = delete;
    CompareViewOptions& operator=(const CompareViewOptions&) = delete;

private:
    TOptional& o_;
    bool active_;
    float box_, xv_, yv_;
    bool solid_;
};

struct Geometry3D {
    double W = 0, H = 0;
    std::int32_t v = 0, B = 0;
    double A = 0, u = 0, w = 0, D = 0;
    double bx = 0, by = 0;
};

// The sticks of a reference pattern in the compare view, over the multi-scan window and inside the
// working scan's own range.
void AddCompareSticks(Scene& scene, const Document& doc, const TReferencePattern& pattern, double shift, double factor,
                      bool limitD, std::int32_t color, const Geometry3D& g, double lo, double hi, double divisor) {
    const TOptional& o = doc.Options;
    const TMeasurementParameter& scan = doc.Scans[0];
    const ScenePen pen = MakePen(color, o.MATCHWIDTH);
    for (std::int32_t i = 0; i < pattern.GetNoOfLines(); ++i) {
        const float d = pattern.GetDValue(i);
        if (limitD && d <= 0.1f) continue;
        const double p = DToTwoTheta(d, o.RADIATION) + shift;
        if (!std::isfinite(p) || p < doc.MultiXStart || p > doc.MultiXEnd) continue;
        if (!(p > scan.STARTPOSITIONORG && p < scan.ENDPOSITIONORG)) continue;
        const double height = pattern.GetRelativeIntensity(i) / 100.0 * scan.IMAXORG * factor +
                              IntensityAtPosition(scan.IBACKGR, p, scan.STARTPOSITIONORG, scan.STEP);
        const std::int32_t x = ValueToPixel(static_cast<float>(p), doc.MultiXStart, doc.MultiXEnd,
                                            static_cast<float>(g.v), static_cast<float>(g.w));
        const std::int32_t y = IntensityToPixelClipped(o.INTENSCALE, static_cast<float>(height / divisor),
                                                       static_cast<float>(lo), static_cast<float>(hi),
                                                       static_cast<float>(g.u), static_cast<float>(g.A),
                                                       static_cast<float>(g.D));
        scene.AddLine(x, RoundToInt32(g.A), x, y, pen, "refstick");
    }
}

void AddComparePeaks(Scene& scene, const Document& doc, const Geometry3D& g, double lo, double hi, double divisor) {
    const TOptional& o = doc.Options;
    const TPeakTable& p = *doc.PeakTable;
    const std::int32_t n = std::min(p.NOOFPEAKS, kMaxPeaks);
    const auto row = [&](double v) {
        return IntensityToPixelClipped(o.INTENSCALE, static_cast<float>(v / divisor), static_cast<float>(lo),
                                       static_cast<float>(hi), static_cast<float>(g.u), static_cast<float>(g.A),
                                       static_cast<float>(g.D));
    };
    const auto xOf = [&](float pos) {
        return ValueToPixel(pos, doc.MultiXStart, doc.MultiXEnd, static_cast<float>(g.v), static_cast<float>(g.w));
    };
    if (o.PEAKDISPLAY == pdInsideAndOutside || o.PEAKDISPLAY == pdOutside)
        AddPeakMarkers(scene, doc, RoundToInt32(g.W), RoundToInt32(g.H), doc.MultiXStart, doc.MultiXEnd);
    if (o.PEAKDISPLAY == pdInsideAndOutside || o.PEAKDISPLAY == pdInside) {
        for (std::int32_t i = 1; i <= n; ++i) {
            if (!(p.TWOTHETA[i] >= doc.MultiXStart && p.TWOTHETA[i] <= doc.MultiXEnd)) continue;
            const ScenePen pen = MakePen(p.INCLUDED[i] ? o.INPEAKSCOLOR : o.EXPEAKSCOLOR, o.HISTOWIDTH,
                                         p.ALPHA2[i] == 2 ? kPenDot : kPenSolid);
            const std::int32_t x = xOf(p.TWOTHETA[i]);
            const std::int32_t yb = row(p.PEAKBACKGR[i]);
            const std::int32_t yt = row(static_cast<double>(p.PEAKHEIGHT[i]) + p.PEAKBACKGR[i]);
            scene.AddLine(x - 3, yb, x + 3, yb, pen, "peakbase");
            scene.AddLine(x, yb, x, yt, pen, "peakstick");
        }
    }
}

}  // namespace

bool Build3DView(Scene& scene, const TextMetrics& metrics, Document& doc, const AnalyzeViewRequest& r) {
    TOptional& o = doc.Options;
    const bool compare = doc.Views.MainView == kViewCompare;
    CompareViewOptions saved(o, compare);
    const std::int32_t n = CountVisibleScans(doc.Scans);
    if (n < 2) return false;
    Geometry3D g;
    g.W = r.W, g.H = r.H;
    const double W = g.W, H = g.H;
    scene.SetArea(r.W, r.H, o.BACKCOLOR, r.ToMetafile);
    float factorX = 1, factorRight = 1;
    g.v = RoundToInt32(W / 9.1);
    g.A = H / 1.17;
    if (compare) {
        g.w = W / 1.185, g.B = RoundToInt32(W / 1.049), g.u = H / 9.6, g.D = H / 1.33;
    } else {
        Calc3DBoxFactors(o.D3VIEWBOXWIDTH, factorX, factorRight);
        g.w = factorRight != 0 ? W / factorRight : 0;
        g.B = factorX != 0 ? RoundToInt32(W / factorX) : g.v;
        g.u = H / 4, g.D = H / 1.65371;
    }
    g.bx = static_cast<double>(o.D3BOX) * o.D3XV;
    g.by = static_cast<double>(o.D3BOX) * o.D3YV;
    const ScenePen border = MakePen(o.BORDERCOLOR, o.BORDERWIDTH);
    const std::int32_t A = RoundToInt32(g.A);
    const auto R = [](double v) { return RoundToInt32(v); };
    if (!compare) {
        scene.AddRect({R(g.v + g.bx), R(g.u - g.by), R(g.B + g.bx), R(g.A - g.by)}, border, Solid(o.D3WALLCOLOR),
                      "backwall");
        SceneItem wall;
        wall.Kind = ItemKind::Polygon;
        wall.Points = {{g.v, A}, {g.v, R(g.u)}, {R(g.v + g.bx), R(g.u - g.by)}, {R(g.v + g.bx), R(g.A - g.by)}};
        wall.Pen = border, wall.Brush = Solid(o.D3WALLCOLOR), wall.Role = "leftwall";
        scene.Items.push_back(wall);
        SceneItem floor;
        floor.Kind = ItemKind::Polygon;
        floor.Points = {{g.v, A}, {R(g.v + g.bx), R(g.A - g.by)}, {R(g.B + g.bx), R(g.A - g.by)}, {g.B, A}};
        floor.Pen = border, floor.Brush = Solid(o.D3BOTTCOLOR), floor.Role = "floor";
        scene.Items.push_back(floor);
    } else {
        scene.AddRect({g.v, R(H / 9.6), g.B, A + o.BORDERWIDTH}, {o.BORDERCOLOR, 1, kPenClear},
                      Solid(o.GRAFBACKCOLOR), "plotarea");
    }
    // The intensity range.
    if (!o.CUTINTENSITY) {
        if (o.SCALE) {
            doc.UpdateScanIntensityRanges(false);
            UpdateCommonIntensityRange(doc);
        } else {
            doc.MultiYHigh = doc.MultiYFullHigh, doc.MultiYLow = doc.MultiYFullLow;
            doc.MultiYShownLow = std::min(0, doc.MultiYFullLow), doc.MultiYShownHigh = doc.MultiYFullHigh;
            doc.MultiPeakCps = doc.MultiPeakCpsFull, doc.MultiPeakStepTime = doc.MultiPeakStepTimeFull;
        }
    }
    const std::uint8_t scale = o.INTENSCALE;
    double top = 0, bottom = 0;
    if (o.CUTINTENSITY) {
        if (doc.MultiYShownHigh < doc.MultiYShownLow) std::swap(doc.MultiYShownHigh, doc.MultiYShownLow);
        top = doc.MultiYShownHigh, bottom = doc.MultiYShownLow;
    } else {
        top = doc.MultiYHigh, bottom = scale == 1 ? std::min(doc.MultiYLow, 0) : 0;
    }
    const bool cps = o.INTENUNITS == 1 && doc.MultiPeakStepTime > 0;
    const double stepTime = cps ? doc.MultiPeakStepTime : 1.0;
    {
        IntensityAxis a;
        a.Scale = scale;
        a.Top = AxisValue(top, stepTime, scale), a.Bottom = AxisValue(bottom, stepTime, scale);
        a.Base = g.A, a.Extent = g.D, a.W = W, a.LogLift = 2;
        const SceneFont font = DocumentFont(o, r.ToMetafile);
        const ScenePen tick = MakePen(o.BORDERCOLOR, o.TICKWIDTH);
        if (std::abs(a.Top - a.Bottom) > 0.000001)
            AddIntensityTicks(scene, metrics, o, font, a, [&](std::int32_t y, bool nonZero) {
                const std::int32_t y2 = y - R(g.by);
                scene.AddLine(g.v, y, R(g.v + g.bx), y2, tick, "wallline");
                if (!compare) scene.AddLine(R(g.v + g.bx), y2, R(g.B + g.bx), y2, tick, "wallline");
                else if (o.HELPGRID && nonZero) scene.AddLine(g.v, y, g.B, y, GridPen(o), "ygrid");
            });
        const std::int32_t textHeight = metrics.TextHeight(font);
        scene.AddText(o.INTENUNITS == 1 ? "Counts/s" : "Counts", 5,
                      R((compare ? H / 9.6 : H / 4) - 1.1 * textHeight), TextAnchor::TopLeft, font, "ycaption");
    }
    XAxisContext x;
    x.W = r.W, x.H = r.H, x.Start = doc.MultiXStart, x.End = doc.MultiXEnd;
    x.ScanAxis = doc.Scans[0].SCANAXIS;
    x.DrawingMode = doc.Views.MainView;
    x.Box3DFactorX = factorX, x.Box3DFactorRight = factorRight;
    x.ToMetafile = r.ToMetafile;
    DrawXAxis(scene, metrics, o, x);

    const double d = static_cast<double>(o.D3BOX) / (n + 1);
    const std::int32_t m = DepthCueStep(n, o.D3DEPTHCUEING);

    // Compare view: the reference sticks and the peaks.
    if (compare) {
        const double divisor = o.INTENUNITS == 1 && doc.Scans[0].SCANSTEPTIME > 0 ? doc.Scans[0].SCANSTEPTIME : 1.0;
        const double lo = doc.MultiYShownLow / stepTime, hi = doc.MultiYShownHigh / stepTime;
        if ((doc.HasVisiblePatterns() || doc.CandidateListNotEmpty()) && o.SHOWMATCHES) {
            const std::int32_t row = r.SelectedCandidate;
            if (o.SHOWSELCANDIDATE && row >= 0 && row < doc.Candidates.GetNoOfCandidates()) {
                const TCandidate& c = doc.Candidates.Items(row);
                if (c.Pattern)
                    AddCompareSticks(scene, doc, *c.Pattern, c.PeakShift, c.ScalingFactor, true, r.PreviewColor, g, lo,
                                     hi, divisor);
            }
            for (const TAcceptedPattern& p : doc.SearchParameter.Patterns)
                if (p.VISIBLE && p.Pattern)
                    AddCompareSticks(scene, doc, *p.Pattern, p.Displacement, p.ScaleFactor, false, p.LINECOLOR, g, lo,
                                     hi, divisor);
        }
        AddComparePeaks(scene, doc, g, lo, hi, divisor);
    }

    // The scans, back to front.
    std::vector<const TMeasurementParameter*> visible;
    for (const TMeasurementParameter& s : doc.Scans)
        if (s.SCANVISIBLE) visible.push_back(&s);
    std::vector<std::int32_t> penColors(visible.size(), 0);
    std::int32_t running = o.D3FILLCOLOR;
    for (std::int32_t j = n - 1; j >= 0; --j) {
        const TMeasurementParameter& s = *visible[static_cast<std::size_t>(j)];
        const std::int32_t S = j + 1;
        const std::int32_t dx = R(S * d * o.D3XV), dy = -R(S * d * o.D3YV);
        std::int32_t fill = o.D3FILLCOLOR;
        if (o.D3FILLCOLORCHANGE == 1 || o.D3FILLCOLORCHANGE == 2) {
            running = DepthCueColor(running, m, o.D3FILLCOLORCHANGE == 1);
            fill = running;
        } else {
            fill = RampFillColor(o, j, n, s.FILLCOLOR);
        }
        const std::int32_t lineColor = !compare && o.D3LINECOLOR == 1 ? fill : s.MPLINECOLOR;
        penColors[static_cast<std::size_t>(j)] = lineColor;
        // A scan selected in the scan list: a green line along its floor from the right edge of
        // the area and up its left edge (on the screen only).
        const auto row = static_cast<std::int32_t>(&s - doc.Scans.data()) + 1;
        if (!compare && !r.ToMetafile && row >= r.SelectedScanFirst && row <= r.SelectedScanLast) {
            scene.AddPolyline({{r.W, A + dy}, {g.v + dx, A + dy}, {g.v + dx, 0}}, MakePen(0x00FF00, 2),
                              "selectedscan");
        }
        double lo = 0, hi = 0, divisor = 1;
        if (o.INTENUNITS == 0) {
            lo = doc.MultiYShownLow, hi = doc.MultiYShownHigh;
        } else if (o.INTENUNITS == 1) {
            lo = doc.MultiYShownLow / stepTime, hi = doc.MultiYShownHigh / stepTime;
            divisor = s.SCANSTEPTIME > 0 ? s.SCANSTEPTIME : 1.0;
        } else {
            hi = doc.MultiYHigh;
        }
        scene.AddClip({g.v + dx, R(dy + g.u), g.B + dx, R(dy + g.A)});
        PlotFrame f;
        f.Left = g.v, f.XExtent = g.w, f.Top = g.u, f.Bottom = g.A, f.YExtent = g.D;
        std::vector<ScenePoint> points = ScanPoints(doc, s, f, scale, lo, hi, o.LINE || o.D3SOLID, divisor);
        for (ScenePoint& p : points) p.X += dx, p.Y += dy;
        const ScenePen pen = MakePen(lineColor, o.SCANLINEWIDTH, s.LINESTYLE);
        if (o.D3SOLID && !points.empty()) {
            // The area down to the floor under the highest point of each pixel column (what the
            // whole curve would fill), then the curve itself on top of it.
            SceneItem area;
            area.Kind = ItemKind::ColumnFill;
            for (const ScenePoint& p : points) {
                if (!area.Points.empty() && area.Points.back().X == p.X)
                    area.Points.back().Y = std::min(area.Points.back().Y, p.Y);
                else
                    area.Points.push_back(p);
            }
            area.Box = {g.v + dx, R(dy + g.u), g.B + dx, A + dy};  // the floor of this scan's plane
            area.Brush = Solid(fill), area.Role = "scan3d";
            scene.Items.push_back(std::move(area));
            scene.AddPolyline(std::move(points), pen, "scan3dline");
        } else if (o.LINE && !points.empty()) {
            scene.AddPolyline(std::move(points), pen, "scan3d");
        } else {
            for (const ScenePoint& p : points) scene.AddRect({p.X - 1, p.Y - 1, p.X + 1, p.Y + 1}, pen, {}, "scan3d");
        }
        scene.AddUnclip();
        if (!compare && o.SHOWTEMPLABEL != 0) {
            const std::int32_t y = A + dy;
            scene.AddLine(g.B + dx, y, R(0.01 * W + g.B + dx), y, MakePen(o.BORDERCOLOR, 1), "templabeltick");
            std::string label;
            // A scan has no humidity: label 2 draws the tick alone.
            // Nor has a scan whose temperature the user took away.
            if (o.SHOWTEMPLABEL == 1) {
                if (TemperatureGiven(s.TEMPERATURE)) label = FormatFixed(s.TEMPERATURE, 2) + " [\xB0" "C]";
            }
            else if (o.SHOWTEMPLABEL == 3) label = FormatFixed(s.STEPAXISVALUE, 4) + " " + AxisUnit(s.SECONDSCANAXIS);
            else if (o.SHOWTEMPLABEL == 4) label = FormatFixed(s.OFFSET, 2) + " " + AxisUnit(s.SCANAXIS);
            if (!label.empty()) {
                SceneFont font = DocumentFont(o, r.ToMetafile);
                scene.AddText(label, R(0.015 * W + g.B + dx), R(dy + g.A - metrics.TextHeight(font) / 2.0),
                              TextAnchor::TopLeft, font, "templabel");
            }
        }
    }
    // The legend, the first visible scan on the top row.
    if (o.SHOWLEGEND) {
        const SceneFont font = DocumentFont(o, r.ToMetafile);
        const double t = metrics.TextHeight(font);
        const double U = n * t + t / 2;
        std::int32_t row = 0;
        for (std::int32_t j = n - 1; j >= 0; --j, ++row) {
            const TMeasurementParameter& s = *visible[static_cast<std::size_t>(j)];
            const std::string legend = ScanLegendText(s, o.SCANVIEWTEXTS);
            if (legend.empty()) continue;
            const std::int32_t color = penColors[static_cast<std::size_t>(j)];
            const std::int32_t y = R(U - (row + 1) * t + g.u);
            scene.AddLine(g.v, y, R(0.05 * g.w + g.v), y, MakePen(color, 1, s.LINESTYLE), "legendline");
            scene.AddText(legend, R(0.05 * g.w + g.v), R(g.u) + R(U - t / 2 - (row + 1) * t), TextAnchor::TopLeft,
                          LegendFont(o, r.ToMetafile, color), "legend");
        }
    }
    if (compare) scene.AddFrameOutline({g.v, R(H / 9.6), g.B, A + o.BORDERWIDTH}, border);
    AddDocumentLettering(scene, doc, r.W, r.H, r.ToMetafile);
    return true;
}

}  // namespace qv
