/*
 * Computes the plot geometry and draws the axes, their lettering and the help grid of the main and
 * secondary graphs. For the position axis, DisplayWindow converts the 2-theta window into the
 * chosen unit, round values are stepped through in that unit, and each is mapped back to a pixel
 * on a scale that stays linear in 2-theta. The drawing functions repeat the width and height
 * fractions of MainPlotFrame and SecondPlotFrame instead of calling them, so a change to one must
 * be made in the others. Windows that are empty, reversed or too wide get no ticks.
 */
#include "graphics/PlotAxes.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/AxisTicks.h"
#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "graphics/AxisLabelSpacing.h"

namespace qv {
namespace {

constexpr double kAxisDegToRad = 3.14159265358979323846 / 180.0;
// Windows so wide that their hundredths would run into the millions are not labelled.
constexpr std::int64_t kMaxAxisSteps = 2'000'000;

// A width of 0 or less is raised to 1 so that ticks stay visible.
ScenePen TickPen(const TOptional& o) { return {o.BORDERCOLOR, std::max<std::int32_t>(o.TICKWIDTH, 1), kPenSolid}; }

// The window start..end (degrees 2-theta) in the display unit of ANGLESCALE: p at start, q at
// end (for d-spacing in 0.001 angstrom, so that p > q). False for another unit or a window that
// does not convert.
bool DisplayWindow(const TOptional& o, float start, float end, long double& p, long double& q) {
    switch (o.ANGLESCALE) {
        case 1: p = start / 2.0L, q = end / 2.0L; break;
        case 2: p = start, q = end; break;
        case 3: p = start * 2.0L, q = end * 2.0L; break;
        case 4: {
            // The factor 200 brings sin^2 into a range where steps of hundredths work as they do
            // for the angles. At 60 degrees 2-theta the value is 200 * 0.25 = 50, which
            // AngleUnitLabel divides again to print 0.250.
            const long double s1 = std::sin(start / 2.0 * kAxisDegToRad);
            const long double s2 = std::sin(end / 2.0 * kAxisDegToRad);
            p = 200 * s1 * s1, q = 200 * s2 * s2;
            break;
        }
        case 5:
            p = 1000.0L * TwoThetaToD(start, o.RADIATION);
            q = 1000.0L * TwoThetaToD(end, o.RADIATION);
            break;
        default: return false;
    }
    // Rejects an infinite or undefined bound, which would otherwise reach the integer casts of the
    // tick loops.
    return std::isfinite(static_cast<double>(p)) && std::isfinite(static_cast<double>(q));
}

// The fraction of the window start..end at which display value v (unit 4: 200 sin^2) lies.
long double UnitFraction(std::uint8_t unit, long double v, long double p, long double q, float start, float end) {
    // sin^2 is not linear along the axis, so the value is first turned back into 2-theta. In a
    // window of 20..100 the value 50 is 60 degrees and lies at 0.5, whereas interpolating between
    // p and q would give about 0.39. The lower bound of 0 keeps the square root defined for values
    // just below zero.
    if (unit == 4)
        return (2 * std::asin(std::sqrt(std::max(static_cast<double>(v / 200), 0.0))) / kAxisDegToRad - start) /
               (static_cast<long double>(end) - start);
    return (v - p) / (q - p);
}

// The pixel of display value v of units 1 to 4 over the window p..q, drawn from left over extent
// pixels.
std::int32_t AngleUnitX(std::uint8_t unit, long double v, long double p, long double q, float start, float end,
                        double left, double extent) {
    const long double fraction = UnitFraction(unit, v, p, q, start, end);
    return RoundToInt32(static_cast<double>(fraction * extent + left));
}

// The text of a label of units 1 to 4 at display value v.
std::string AngleUnitLabel(std::uint8_t unit, long double v) { return unit == 4 ? FormatFixed(v / 200, 3) : AngleLabel(v); }

// The label step (hundredths of the display unit) of units 1 to 4 over the window p..q, drawn
// from left over extent pixels: the table's step, grown on a narrow area until neighbouring
// labels keep a digit's width apart. The main view's labels and the secondary grid share it.
std::int64_t AngleUnitLabelStep(const TextMetrics& metrics, const SceneFont& font, std::uint8_t unit, long double p,
                                long double q, float start, float end, double left, double extent,
                                std::int64_t tickEvery) {
    // The casts drop the fraction, so one whole unit is added on both sides: a window of
    // 10.4..20.7 is covered by 900..2100 hundredths. The tick loops use the same range and skip
    // what lies outside the window.
    const std::int64_t first = static_cast<std::int64_t>(p) * 100 - 100, last = static_cast<std::int64_t>(q) * 100 + 100;
    return SpacedLabelStep(AxisLabelStep(unit, static_cast<float>(q - p)), tickEvery, first, last, p, q,
                           metrics.TextWidth("0", font), [&](long double v) {
                               return std::pair{AngleUnitX(unit, v, p, q, start, end, left, extent),
                                                metrics.TextWidth(AngleUnitLabel(unit, v), font)};
                           });
}

}  // namespace

// Grid lines are one pixel wide whatever the tick width is; a style outside 0..4 falls back to 0.
ScenePen GridPen(const TOptional& o) {
    const std::uint8_t style = o.GRIDSTYLE >= 0 && o.GRIDSTYLE <= 4 ? static_cast<std::uint8_t>(o.GRIDSTYLE) : 0;
    return {o.BORDERCOLOR, 1, style};
}

// Left, Top, Right and Bottom bound the drawn box, while XExtent and YExtent are the lengths that
// data is scaled over. Left plus XExtent comes out slightly beyond Right (0.9538 against 0.9533 of
// W), so the two are not interchangeable. BorderWidth lowers only the box, not Bottom.
PlotFrame MainPlotFrame(std::int32_t W, std::int32_t H, std::int32_t BorderWidth) {
    PlotFrame f;
    f.Left = W / 9.1;
    f.Right = W / 1.049;
    f.Top = H / 9.6;
    f.Bottom = H / 1.17;
    f.XExtent = W / 1.185;
    f.YExtent = H / 1.33;
    f.LabelColumn = RoundToInt32(W / 10.5);
    f.Box = {RoundToInt32(f.Left), RoundToInt32(f.Top), RoundToInt32(f.Right), RoundToInt32(f.Bottom) + BorderWidth};
    return f;
}

PlotFrame SecondPlotFrame(std::int32_t W, std::int32_t H) {
    PlotFrame f = MainPlotFrame(W, H, 0);
    // The secondary graph has no lettering under it and reaches further down, to 0.893 of H
    // instead of 0.855. YExtent has to grow with it, so that Top plus YExtent still meets Bottom;
    // the left, right and top edges stay those of the main frame.
    f.Bottom = H / 1.12;
    f.YExtent = H / 1.26792452;
    f.Box.Bottom = RoundToInt32(f.Bottom);
    return f;
}

AreaSize MetafileSize(std::int32_t ScreenW, std::int32_t ScreenH, float Share, bool Secondary) {
    // Share is the main graph's part of the height, and the secondary graph gets the rest. On a
    // 1024 by 768 screen a share of 0.6 gives 1050 by 462 for the main graph and 1050 by 308 for
    // the secondary one.
    const double part = Secondary ? 1.0 - static_cast<double>(Share) : static_cast<double>(Share);
    return {RoundToInt32(1050.0 * ScreenW / 1024.0), RoundToInt32(770.0 * ScreenH / 768.0 * part)};
}

SceneFont DocumentFont(const TOptional& o, bool ToMetafile) {
    SceneFont f;
    f.Name = o.BFONTNAME;
    // A stored pixel height wins over the point size, and its sign is ignored. Without one, 10
    // points become 13 pixels at 96 dots per inch, and 16 in a metafile after the factor of 1.2.
    std::int32_t px = o.BFONTHEIGHT != 0 ? std::abs(o.BFONTHEIGHT) : RoundToInt32(o.BFONTSIZE * 96.0 / 72.0);
    if (px <= 0) px = 12;
    if (ToMetafile) px = RoundToInt32(px * 1.2);
    f.PixelHeight = px;
    f.Color = o.BFONTCOLOR;
    f.Bold = o.BFONTSTYLE[fsBold];
    f.Italic = o.BFONTSTYLE[fsItalic];
    f.Underline = o.BFONTSTYLE[fsUnderline];
    f.StrikeOut = o.BFONTSTYLE[fsStrikeOut];
    return f;
}

std::string PositionAxisCaption(std::uint8_t ScanAxis, std::uint8_t AngleScale, std::uint8_t DrawingMode) {
    std::string caption = ScanAxis <= 12 ? ScanAxisPositionCaption(ScanAxis) : std::string();
    const bool twoTheta = ScanAxis == 0 || ScanAxis == 1 || ScanAxis == 2 || ScanAxis == 11;
    // The unit replaces the scan axis's own caption only on 2-theta axes or in drawing mode 4.
    // Angle scale 2 keeps that caption, since its values are plain 2-theta.
    if (twoTheta || DrawingMode == 4) {
        switch (AngleScale) {
            case 1: caption = "Position [\xBATheta]"; break;
            // The literal is split because a hexadecimal escape takes in every hex digit that
            // follows; joined, the 4 would become part of the character code.
            case 3: caption = "Position [\xBA" "4Theta]"; break;
            case 4: caption = "Position [Sin**2(\xBATheta)]"; break;
            case 5: caption = "d-spacing [\xC5]"; break;
            default: break;
        }
    }
    return caption;
}

// The caption comes first and does not depend on the window, so it appears even where no ticks can
// be drawn. After that d-spacing and the angle units take separate branches, because d runs
// against the axis direction.
void DrawXAxis(Scene& scene, const TextMetrics& metrics, const TOptional& o, const XAxisContext& c) {
    const double W = c.W, H = c.H;
    const bool is3D = c.DrawingMode == 3;
    // The axis starts below the frame's border, except in modes 3 and 4, where no border width is
    // added.
    double y0 = H / 1.17 + o.BORDERWIDTH;
    if (is3D || c.DrawingMode == 4) y0 = H / 1.17;
    const double left = W / 9.1;
    const double extent = is3D ? W / c.Box3DFactorRight : W / 1.185;
    const double right = is3D ? W / c.Box3DFactorX : W / 1.049;
    const double gridTop = is3D ? H / 4 : H / 9.6;
    const double minorLen = H * 0.008, majorLen = H * 0.02;
    const ScenePen tick = TickPen(o);
    const SceneFont font = DocumentFont(o, c.ToMetafile);
    const std::int32_t textHeight = metrics.TextHeight(font);
    const std::int32_t iy0 = RoundToInt32(y0);
    // On a low area (a small additional graphics pane, a short print share) the labels move up
    // to stay inside it, no higher than just under the axis line; where even that leaves their
    // baseline outside they are left out instead of being cut in half. The ticks stay as they are.
    const std::int32_t labelTop =
        std::max(iy0 + 1, std::min(RoundToInt32(y0 + majorLen), RoundToInt32(H) - textHeight));
    const bool labelsFit = labelTop + metrics.TextAscent(font) <= H;

    const std::string caption = PositionAxisCaption(c.ScanAxis, o.ANGLESCALE, c.DrawingMode);
    // The caption needs room under the axis: for H = 600 and no border the 87 pixels there allow a
    // text height of up to 34.
    if (!caption.empty() && (H - y0) / 2.5 > textHeight)
        scene.AddText(caption, RoundToInt32(W / 1.8), RoundToInt32(H * 0.92), TextAnchor::TopRight, font, "xcaption");

    const long double start = c.Start, end = c.End;
    // Written as a negation so that an undefined bound is refused as well.
    if (!(end > start) || !std::isfinite(static_cast<double>(end - start))) return;
    const auto gridLine = [&](std::int32_t x) {
        // Lines on the left or right edge are left out because they would run along the frame.
        if (o.HELPGRID && !is3D && left < x && x < right)
            scene.AddLine(x, iy0, x, RoundToInt32(gridTop), GridPen(o), "xgrid");
    };

    long double p = 0, q = 0;
    if (!DisplayWindow(o, c.Start, c.End, p, q)) return;

    if (o.ANGLESCALE == 5) {
        // d-spacing: p > q; labels are placed from the right (small d) to the left.
        if (!(p > q) || p - q > kMaxAxisSteps || p > 1e9L) return;
        std::int32_t decimals = 0, major = 1, labelStep = 1;
        AxisTickLayout(decimals, major, labelStep, static_cast<float>(p - q));
        // Left edge of the label placed last. The loop goes from small d to large d, so x falls
        // and a new label must end left of this edge.
        std::int64_t limit = INT64_MAX;
        for (std::int64_t k = static_cast<std::int64_t>(q) - 1; k <= static_cast<std::int64_t>(p) + 1; ++k) {
            // The range is widened by one because the casts drop fractions; this test takes out
            // the values beyond the window.
            if (k < q || k > p) continue;
            const float d = static_cast<float>(k) / 1000.0f;
            // Worked out anew for each d, because equal steps in d take up fewer and fewer pixels
            // towards large d.
            const std::int32_t interval = ScaledTickInterval(labelStep, static_cast<float>((p - q) / 1000), d);
            if (major <= 0 || k % major != 0) continue;
            const double twoTheta = DToTwoTheta(d, o.RADIATION);
            const std::int32_t x = RoundToInt32((twoTheta - c.Start) / (c.End - c.Start) * extent + left);
            scene.AddLine(x, iy0, x, RoundToInt32(y0 + minorLen), tick, "xminor");
            gridLine(x);
            if (interval <= 0 || k % interval != 0) continue;
            const std::string label = FormatFixedPrecision(d, 7, decimals);
            const std::int32_t half = metrics.TextWidth(label, font) / 2;
            // With the last label at 500 and half widths of 20 the limit is 480: a label at 450
            // ends at 470 and is placed, one at 465 would end at 485 and is dropped. The long tick
            // is dropped with it, while the short tick and the grid line stay.
            if (x + half < limit) {
                scene.AddLine(x, iy0, x, RoundToInt32(y0 + majorLen), tick, "xmajor");
                if (labelsFit) scene.AddText(label, x, labelTop, TextAnchor::TopCentre, font, "xlabel");
                limit = x - half;
            }
        }
        return;
    }

    // Besides empty and over-wide windows this refuses values above 1e7, which keeps the
    // hundredths well within the integer range.
    if (!(q > p) || (q - p) * 100 > kMaxAxisSteps || std::fabs(static_cast<double>(q)) > 1e7) return;
    const float tickStep = AngleTickStep(static_cast<float>(q - p));
    // A step below one hundredth divides every k; above it the step is a whole number.
    const std::int64_t tickEvery = tickStep >= 1 ? static_cast<std::int64_t>(tickStep) : 1;
    // On a narrow area the label step grows until neighbouring labels keep a digit's width apart,
    // so the labels stay evenly stepped instead of losing every other one at random.
    const std::int64_t labelStep =
        AngleUnitLabelStep(metrics, font, o.ANGLESCALE, p, q, c.Start, c.End, left, extent, tickEvery);
    // Right edge of the label placed last; here x rises, so the test runs the other way round from
    // the d-spacing branch.
    std::int64_t limit = INT64_MIN;
    for (std::int64_t k = static_cast<std::int64_t>(p) * 100 - 100; k <= static_cast<std::int64_t>(q) * 100 + 100;
         ++k) {
        const long double v = k / 100.0L;
        if (v < p || v > q || k % tickEvery != 0) continue;
        const std::int32_t x = AngleUnitX(o.ANGLESCALE, v, p, q, c.Start, c.End, left, extent);
        scene.AddLine(x, iy0, x, RoundToInt32(y0 + minorLen), tick, "xminor");
        if (labelStep <= 0 || k % labelStep != 0) continue;
        const std::string label = AngleUnitLabel(o.ANGLESCALE, v);
        // Long ticks and grid lines mark each label step, even where the label itself finds no
        // room.
        scene.AddLine(x, iy0, x, RoundToInt32(y0 + majorLen), tick, "xmajor");
        gridLine(x);
        const std::int32_t half = metrics.TextWidth(label, font) / 2;
        if (x - half > limit) {
            if (labelsFit) scene.AddText(label, x, labelTop, TextAnchor::TopCentre, font, "xlabel");
            limit = x + half;
        }
    }
}

void DrawYAxis(Scene& scene, const TextMetrics& metrics, const TOptional& o, const TMeasurementParameter& s,
               std::int32_t Wi, std::int32_t Hi, bool ToMetafile) {
    const double W = Wi, H = Hi;
    const SceneFont font = DocumentFont(o, ToMetafile);
    const std::int32_t textHeight = metrics.TextHeight(font);
    // Counts per second need a positive step time; otherwise counts are shown and the divisor
    // stays 1.
    const bool cps = o.INTENUNITS && s.SCANSTEPTIME > 0;
    const double divisor = cps ? s.SCANSTEPTIME : 1.0;
    // On a low area (the additional graphics) the caption keeps to the top edge instead of
    // losing its upper part.
    const std::string caption = cps ? "Counts/s" : "Counts";
    const std::int32_t captionTop = std::max(0, RoundToInt32(H / 9.6 - textHeight * 1.1));
    scene.AddText(caption, 5, captionTop, TextAnchor::TopLeft, font, "ycaption");
    // A label that would run into the caption (the top labels of a narrow graph) is left out.
    const std::int32_t captionRight = 5 + metrics.TextWidth(caption, font);
    const std::int32_t captionBottom = captionTop + textHeight;
    // Labels end at the given right edge and are centred on y, so the box is rebuilt from the text
    // size. A label is refused only if it overlaps the caption in both directions.
    const auto clearOfCaption = [&](const std::string& label, std::int32_t right, std::int32_t y) {
        const double top = y - textHeight / 2.0, bottom = y + textHeight / 2.0;
        const bool rows = top < captionBottom && bottom > captionTop;
        const bool columns = right - metrics.TextWidth(label, font) < captionRight;
        return !(rows && columns);
    };

    const std::uint8_t scale = o.INTENSCALE;
    double max = 0, min = 0;
    // With the intensity cut the axis follows the visible window. Otherwise it starts at 0, and
    // only the linear scale goes lower when the data has negative values.
    if (o.CUTINTENSITY) {
        max = s.IMAXVISIBLE, min = s.IMINVISIBLE;
        if (scale == 3) max = std::max(max, 0.0), min = std::max(min, 0.0);
    } else {
        max = s.IMAX;
        min = scale == 1 ? std::min(s.IMIN, 0) : 0;
    }
    // From here on max and min are in the units of the drawn scale. The roots are taken after
    // dividing by the step time, so a squared tick value is again counts or counts per second.
    if (scale == 2) {
        max = std::sqrt(std::max(max / divisor, 0.0));
        min = std::sqrt(std::max(min / divisor, 0.0));
    } else {
        max /= divisor, min /= divisor;
    }
    if (max == min || !std::isfinite(max) || !std::isfinite(min)) return;

    const double B = H / 1.17, E = H / 1.33;
    const std::int32_t axisX = RoundToInt32(W / 9.1);
    const std::int32_t labelRight = RoundToInt32(W / 10.5);
    const ScenePen tick = TickPen(o);
    const auto grid = [&](std::int32_t y) {
        if (o.HELPGRID) scene.AddLine(axisX, y, RoundToInt32(W / 1.049), y, GridPen(o), "ygrid");
    };

    if (scale == 1 || scale == 2) {
        const long double step = static_cast<long double>(IntensityTickStep(scale, max - min));
        // The step is in thousandths of an axis unit: a step of 500000 puts ticks 500 apart, and a
        // maximum of 2000 gives k1 = 4.
        const std::int64_t k0 = static_cast<std::int64_t>(1000.0L * min / step);
        const std::int64_t k1 = static_cast<std::int64_t>(1000.0L * max / step);
        if (k1 - k0 > kMaxAxisSteps) return;
        double previousTop = 1e300;
        for (std::int64_t k = k0; k <= k1; ++k) {
            const long double v = k * step / 1000.0L;
            // The cast rounds towards zero, so for a positive minimum the first k can lie below
            // the window.
            if (v < min) continue;
            const std::int32_t y = RoundToInt32(B - E * static_cast<double>(v - min) / (max - min));
            // Ticks are evenly spaced in the root but labelled with the intensity: a tick at 50
            // reads 2500.
            const long double value = scale == 2 ? v * v : v;
            std::string label = "0";
            if (k != 0) label = value != std::trunc(value) ? FormatFixed(value, 3) : IntToStr(RoundToInt64(value));
            scene.AddLine(RoundToInt32(W / 9.1 - W * 0.01), y, axisX, y, tick, "ymajor");
            if (k != 0) grid(y);
            // Ticks are visited from the bottom up, so a label fits when its lower edge is above
            // the top of the last one placed.
            if (y + textHeight / 2.0 < previousTop && clearOfCaption(label, labelRight, y)) {
                scene.AddText(label, labelRight, y, TextAnchor::MiddleRight, font, "ylabel");
                previousTop = y - textHeight / 2.0;
            }
        }
        return;
    }
    if (scale != 3) return;
    const std::int32_t bottom = RoundToInt32(B);
    // Heights follow the logarithm of the distance above min. With min 0 and max 10000, k = 100
    // gives ln(100) / ln(10000) = 0.5, half of the drawing height.
    const double lnRange = std::log(std::max(max - min, 0.0));
    const std::int64_t top = static_cast<std::int64_t>(max);
    // The step is taken from k itself, so it grows along the axis and a large range needs few
    // passes. The clamps keep the arguments within 32 bits, while k stays 64-bit so that the sum
    // cannot overflow.
    for (std::int64_t k = DecimalOrder(static_cast<std::int32_t>(std::clamp(min, 0.0, 2e9))); k < top;
         k += DecimalOrder(static_cast<std::int32_t>(std::min<std::int64_t>(k, INT32_MAX)))) {
        const std::int64_t decade = DecimalOrderBelow(static_cast<std::int32_t>(std::min<std::int64_t>(k, INT32_MAX)));
        if (k != 0 && k % decade != 0) continue;
        std::int32_t y = bottom;
        if (k - min > 0) {
            const double yy = B - std::log(k - min) * E / lnRange;
            // A range of exactly 1 makes lnRange zero and the quotient undefined or infinite; the
            // tick then stays at the bottom.
            if (std::isfinite(yy)) y = RoundToInt32(yy);
        }
        // Values up to 1 above min have a logarithm of at most zero and would land on or under the
        // axis, so ticks are held at least two pixels above it.
        y = std::min(y, bottom - 2);
        scene.AddLine(RoundToInt32(W / 9.1 - W * 0.006), y, axisX, y, tick, "ytick");
        if (k != 0) grid(y);
        // Only a k equal to its own decade gets the longer tick and a label; the values between
        // get short ticks.
        if (k == decade) {
            scene.AddLine(RoundToInt32(W / 9.1 - W * 0.012), y, axisX, y, tick, "ymajor");
            if (clearOfCaption(IntToStr(k), labelRight, y))
                scene.AddText(IntToStr(k), labelRight, y, TextAnchor::MiddleRight, font, "ylabel");
        }
    }
}

void DrawSecondGraphFrame(Scene& scene, const TOptional& o, std::int32_t W, std::int32_t H) {
    const PlotFrame f = SecondPlotFrame(W, H);
    scene.AddRect(f.Box, {o.BORDERCOLOR, std::max<std::int32_t>(o.BORDERWIDTH, 1), kPenSolid},
                  {BrushKind::Solid, o.GRAFBACKCOLOR}, "secondframe");
}

// Draws vertical lines at the main axis's label steps in the angle units, and at its major ticks
// for d-spacing. Wi and Hi are the secondary graph's own size, and the lines end at the bottom
// edge SecondPlotFrame uses.
void DrawSecondXGrid(Scene& scene, const TextMetrics& metrics, const TOptional& o, const TMeasurementParameter& Scan,
                     std::int32_t Wi, std::int32_t Hi, bool ToMetafile) {
    const double W = Wi, H = Hi;
    long double p = 0, q = 0;
    if (!DisplayWindow(o, Scan.STARTPOSITION, Scan.ENDPOSITION, p, q)) return;
    const double left = W / 9.1, extent = W / 1.185, right = W / 1.049;
    const std::int32_t top = RoundToInt32(H / 9.6), bottom = RoundToInt32(H / 1.12);
    const ScenePen pen = GridPen(o);
    const auto line = [&](long double fraction) {
        const std::int32_t x = RoundToInt32(static_cast<double>(left + extent * fraction));
        scene.AddLine(x, top, x, bottom, pen, "secondgrid");
        return x;
    };
    const float start = Scan.STARTPOSITION, end = Scan.ENDPOSITION;
    if (!(end > start)) return;
    if (o.ANGLESCALE == 5) {
        if (!(p > q) || p - q > kMaxAxisSteps || p > 1e9L) return;
        std::int32_t decimals = 0, major = 1, labelStep = 1;
        AxisTickLayout(decimals, major, labelStep, static_cast<float>(p - q));
        if (major <= 0) return;
        // Rounding q up makes the first k lie inside the window, so no test against q is needed in
        // the loop.
        for (std::int64_t k = static_cast<std::int64_t>(std::ceil(static_cast<double>(q))); k <= p; ++k) {
            if (k % major != 0) continue;
            line((DToTwoTheta(static_cast<float>(k) / 1000.0f, o.RADIATION) - start) /
                 (static_cast<long double>(end) - start));
        }
        return;
    }
    if (!(q > p) || (q - p) * 100 > kMaxAxisSteps || std::fabs(static_cast<double>(q)) > 1e7) return;
    const float tickStep = AngleTickStep(static_cast<float>(q - p));
    const std::int64_t tickEvery = tickStep >= 1 ? static_cast<std::int64_t>(tickStep) : 1;
    // No labels are drawn here, but their font and width still decide the step, so the grid thins
    // out on a narrow area just as the main labels do.
    const std::int64_t labelStep = AngleUnitLabelStep(metrics, DocumentFont(o, ToMetafile), o.ANGLESCALE, p, q, start,
                                                      end, left, extent, tickEvery);
    if (labelStep <= 0) return;
    for (std::int64_t k = static_cast<std::int64_t>(p) * 100 - 100; k <= static_cast<std::int64_t>(q) * 100 + 100;
         ++k) {
        const long double v = k / 100.0L;
        if (v < p || v > q || k % tickEvery != 0 || k % labelStep != 0) continue;
        const std::int32_t x = AngleUnitX(o.ANGLESCALE, v, p, q, start, end, left, extent);
        if (left < x && x < right) scene.AddLine(x, top, x, bottom, pen, "secondgrid");
    }
}

}  // namespace qv
