/*
 * Lays out a stick graph of one pattern's lines as scene items, and loads, stores and steps the
 * viewer's choices. BuildReferencePatternGraph draws the frame and captions, gets the 2-theta
 * window from StickGraphAngleRange, and adds axes and sticks only if that window is drawable. The
 * axis helpers and the sticks share one Plot, whose window stays in degrees 2-theta whatever angle
 * scale is shown, so a tick and a stick at the same angle get the same pixel. Each scale therefore
 * converts its tick values back to 2-theta before placing them.
 */
#include "graphics/ReferencePatternGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/Anodes.h"
#include "core/AxisTicks.h"
#include "core/GraphicsCoordinates.h"
#include "core/NumberText.h"
#include "core/Rounding.h"
#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "graphics/AxisLabelSpacing.h"
#include "graphics/SceneColours.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr const char* kSection = "Show Pattern";

std::string AxisCaption(std::uint8_t AngleScale) {
    switch (AngleScale) {
        case kStickTheta: return "Position [\xBATheta]";
        // The literal is split because a hex escape takes in every hex digit that follows, so the
        // 4 would become part of the character code. The T of Theta is no hex digit, so the line
        // above needs no split.
        case kStickFourTheta: return "Position [\xBA" "4Theta]";
        case kStickSinSqrTheta: return "Position [Sin**2(\xBATheta)]";
        case kStickDSpacing: return "d-spacing [\xC5]";
        default: return "Position [\xBA" "2Theta]";
    }
}

// Pixel geometry of the plot, unrounded: canvas W and H, left edge L, width X, bottom edge B and
// intensity height S. Low and High are degrees 2-theta and must be set before X0 is used.
struct Plot {
    double W, H, L, X, B, S;
    double Low, High;
    std::int32_t X0(double twoTheta) const {
        return ValueToPixel(static_cast<float>(twoTheta), static_cast<float>(Low), static_cast<float>(High),
                            static_cast<float>(L), static_cast<float>(X));
    }
};

// Draws ticks and labels below the frame. The d-spacing scale has its own branch because d falls
// as the angle rises; the other scales are converted to a displayed unit and share one loop.
// Returning early leaves the graph without an angle axis, but the caller still draws the rest.
void AddAngleAxis(Scene& scene, const TextMetrics& metrics, const SceneFont& font, const Plot& p,
                  std::uint8_t scale, float wavelength) {
    const ScenePen pen = MakePen(0, 1);
    const std::int32_t y0 = RoundToInt32(p.B);
    const std::int32_t minorEnd = RoundToInt32(p.B + 0.007 * p.H);
    const std::int32_t majorEnd = RoundToInt32(p.B + 0.02 * p.H);
    if (scale == kStickDSpacing) {
        // 1000 d from the low end (large d) down to the high end.
        const long double a = 1000.0L * TwoThetaToD(static_cast<float>(p.Low), wavelength);
        const long double b = 1000.0L * TwoThetaToD(static_cast<float>(p.High), wavelength);
        // Written as a negated comparison so that NaN also ends here. The limit on the span bounds
        // the loop below, which takes one step per thousandth of d.
        if (!(a > b) || !std::isfinite(static_cast<double>(a)) || a - b > 2'000'000) return;
        std::int32_t decimals = 0, major = 1, labelStep = 1;
        AxisTickLayout(decimals, major, labelStep, static_cast<float>(a - b));
        // major is a divisor in the loop, so zero must not get past this point.
        if (major <= 0) return;
        // Holds the left edge of the last label placed. A label that would reach it is left out,
        // but its major tick is still drawn.
        std::int64_t limit = INT64_MAX;  // labels are placed from the right (small d) leftwards
        for (std::int64_t k = static_cast<std::int64_t>(b); k <= static_cast<std::int64_t>(a) + 1; ++k) {
            // The cast truncates b, so the first k can lie just below the window; k is therefore
            // tested again here. Ticks fall on multiples of major, not at steps counted from the
            // window's edge.
            if (k < b || k > a || k % major != 0) continue;
            const float d = static_cast<float>(k) / 1000.0f;
            const std::int32_t x = p.X0(DToTwoTheta(d, wavelength));
            // The label interval is worked out anew for each tick from its own d, so the spacing
            // of labels may differ along the axis. The test for zero or less comes before the
            // modulo and leaves a minor tick.
            const std::int32_t interval = ScaledTickInterval(labelStep, static_cast<float>((a - b) / 1000), d);
            if (interval <= 0 || k % interval != 0) {
                scene.AddLine(x, y0, x, minorEnd, pen, "xminor");
                continue;
            }
            scene.AddLine(x, y0, x, majorEnd, pen, "xmajor");
            const std::string label = FormatFixedPrecision(d, 7, decimals);
            const std::int32_t half = metrics.TextWidth(label, font) / 2;
            if (x + half < limit) {
                scene.AddText(label, x, majorEnd, TextAnchor::TopCentre, font, "xlabel");
                limit = x - half;
            }
        }
        return;
    }
    long double lo = p.Low, hi = p.High;
    switch (scale) {
        case kStickTheta: lo /= 2, hi /= 2; break;
        case kStickFourTheta: lo *= 2, hi *= 2; break;
        case kStickSinSqrTheta: {
            const long double s1 = std::sin(p.Low / 2 * kDegToRad), s2 = std::sin(p.High / 2 * kDegToRad);
            // Sin squared is stretched by 200 so that the shared tick code works on numbers the
            // size of angles. At 60 degrees 2-theta, theta is 30, sin squared 0.25 and the value
            // 50; labelOf divides by 200 again to label it.
            lo = 200 * s1 * s1, hi = 200 * s2 * s2;
            break;
        }
        default: break;
    }
    if (!(hi > lo)) return;
    const float tickStep = AngleTickStep(static_cast<float>(hi - lo));
    // k counts hundredths of the displayed unit, and so does this step. The minimum of 1 keeps the
    // modulo in the loop from dividing by zero.
    const std::int64_t tickEvery = tickStep >= 1 ? static_cast<std::int64_t>(tickStep) : 1;
    // Reverses the conversion above, from displayed value to 2-theta to pixel. For sin squared, 50
    // gives 0.25, its root 0.5, theta 30 and 2-theta 60. The clamp keeps the root and arcsine
    // within their domain when v lies outside 0..200, which the margin around the window allows.
    const auto xOf = [&](long double v) {
        double twoTheta = 0;
        switch (scale) {
            case kStickTheta: twoTheta = static_cast<double>(2 * v); break;
            case kStickFourTheta: twoTheta = static_cast<double>(v / 2); break;
            case kStickSinSqrTheta:
                twoTheta = 2 * std::asin(std::sqrt(std::clamp(static_cast<double>(v / 200), 0.0, 1.0))) / kDegToRad;
                break;
            default: twoTheta = static_cast<double>(v); break;
        }
        return p.X0(twoTheta);
    };
    const auto labelOf = [&](long double v) {
        return scale == kStickSinSqrTheta ? FormatFixed(v / 200, 3) : AngleLabel(v);
    };
    // Whole units with one unit of margin on each side: a window of 24.6 to 80.3 gives 2300 to
    // 8100. The loop drops what lies outside lo..hi.
    const std::int64_t first = static_cast<std::int64_t>(lo) * 100 - 100, last = static_cast<std::int64_t>(hi) * 100 + 100;
    // The spacing helper gets the pixel and text width of a candidate label through the callback,
    // so it measures the same text at the same place as the loop draws.
    const std::int64_t labelStep =
        SpacedLabelStep(AxisLabelStep(scale, static_cast<float>(hi - lo)), tickEvery, first, last, lo, hi,
                        metrics.TextWidth("0", font), [&](long double v) {
                            return std::pair{xOf(v), metrics.TextWidth(labelOf(v), font)};
                        });
    // Here x grows with v, so this holds the right edge of the last label, the mirror image of the
    // d-spacing branch.
    std::int64_t limit = INT64_MIN;
    for (std::int64_t k = first; k <= last; ++k) {
        const long double v = k / 100.0L;
        if (v < lo || v > hi || k % tickEvery != 0) continue;
        const std::int32_t x = xOf(v);
        if (labelStep <= 0 || k % labelStep != 0) {
            scene.AddLine(x, y0, x, minorEnd, pen, "xminor");
            continue;
        }
        scene.AddLine(x, y0, x, majorEnd, pen, "xmajor");
        const std::string label = labelOf(v);
        const std::int32_t half = metrics.TextWidth(label, font) / 2;
        if (x - half > limit) {
            scene.AddText(label, x, majorEnd, TextAnchor::TopCentre, font, "xlabel");
            limit = x + half;
        }
    }
}

// Draws the intensity ticks and labels left of the frame for a fixed scale of 0 to 100 percent,
// whatever the pattern's own intensities are. A scale that is neither logarithmic nor square root
// is drawn as linear.
void AddIntensityAxis(Scene& scene, const SceneFont& font, const Plot& p, std::uint8_t scale) {
    const ScenePen pen = MakePen(0, 1);
    const std::int32_t axisX = RoundToInt32(p.L);
    const std::int32_t labelRight = RoundToInt32(p.W / 10.5);
    if (scale == kScaleLogarithmic) {
        const std::int32_t bottom = RoundToInt32(p.B);
        const auto tick = [&](int value) {
            // Two decades fill the height, so 10 sits halfway up and 100 at the top. Zero has no
            // logarithm and is placed at the bottom instead.
            std::int32_t y = value == 0 ? bottom : RoundToInt32(p.B - std::log(value) * p.S / std::log(100.0));
            // Keeps ticks at least two pixels above the bottom edge; the ticks for 0 and 1 both
            // end up there.
            y = std::min(y, RoundToInt32(p.B - 2));
            const bool decade = value == 1 || value == 10 || value == 100;
            scene.AddLine(RoundToInt32(p.L - p.W * (decade ? 0.012 : 0.006)), y, axisX, y, pen, decade ? "ymajor" : "ytick");
            if (decade) scene.AddText(IntToStr(value), labelRight, y, TextAnchor::MiddleRight, font, "ylabel");
        };
        for (int v = 1; v <= 9; ++v) tick(v);
        for (int v = 10; v <= 100; v += 10) tick(v);
        tick(0);
        return;
    }
    // The square root axis runs evenly from 0 to 10, the root of 100, and is labelled with the
    // squares: the tick at 5, halfway up, reads 25.
    const double top = scale == kScaleSquareRoot ? 10.0 : 100.0;
    const std::int64_t step = IntensityTickStep(scale == kScaleSquareRoot ? kScaleSquareRoot : kScaleLinear, top);
    // step is in thousandths of the axis value, which keeps the count in integers. It must be
    // positive for the loop to end.
    for (std::int64_t k = 0; k * step <= static_cast<std::int64_t>(top * 1000); ++k) {
        const long double v = static_cast<long double>(k * step) / 1000.0L;
        const std::int32_t y = RoundToInt32(p.B - p.S * static_cast<double>(v) / top);
        const long double value = scale == kScaleSquareRoot ? v * v : v;
        std::string label = "0";
        if (k != 0) label = value != std::trunc(value) ? FormatFixed(value, 3) : IntToStr(RoundToInt64(static_cast<double>(value)));
        scene.AddLine(RoundToInt32(p.L - p.W * 0.01), y, axisX, y, pen, "ymajor");
        scene.AddText(label, labelRight, y, TextAnchor::MiddleRight, font, "ylabel");
    }
}

}  // namespace

// Lines whose angle is not finite are skipped. Lines at 28.4 and 95 degrees give 27.4 to 96; lines
// from 110 to 130 give 99 to 131, because smallest starts at 100. Without a usable line the result
// is Low 99 and High 1, so callers must check Drawable before using the limits.
StickGraphRange StickGraphAngleRange(const TReferencePattern& Pattern, float Wavelength) {
    double smallest = 100, largest = 0;
    bool any = false;
    const std::int32_t n = Pattern.GetNoOfLines();
    for (std::int32_t i = 0; i < n; ++i) {
        const double t = DToTwoTheta(Pattern.GetDValue(i), Wavelength);
        if (!std::isfinite(t)) continue;
        smallest = std::min(smallest, t);
        largest = any ? std::max(largest, t) : t;
        any = true;
    }
    StickGraphRange r;
    r.Low = std::max(smallest - 1, 1.0);
    r.High = std::min(largest + 1, 178.0);
    if (!any || !(r.High > r.Low)) return r;
    // Stops at the first line that can be drawn. The conditions must match those of the stick loop
    // in BuildReferencePatternGraph, or axes could appear without a stick.
    for (std::int32_t i = 0; i < n && !r.Drawable; ++i) {
        if (!(Pattern.GetDValue(i) > 0.1f)) continue;
        const double t = DToTwoTheta(Pattern.GetDValue(i), Wavelength);
        r.Drawable = t > r.Low && t < r.High;
    }
    return r;
}

// Fills in only the size and the printing flag; scales and wavelength keep their defaults until
// the caller sets them. A 1920 x 1080 screen gives 1969 x 1083.
StickGraphRequest StickGraphCanvas(std::int32_t ScreenW, std::int32_t ScreenH, bool ForPrinting) {
    StickGraphRequest r;
    r.W = RoundToInt32(1050.0 * ScreenW / 1024.0);
    r.H = RoundToInt32(770.0 * ScreenH / 768.0);
    r.ForPrinting = ForPrinting;
    return r;
}

void BuildReferencePatternGraph(Scene& scene, const TextMetrics& metrics, const TReferencePattern& Pattern,
                                const StickGraphRequest& r) {
    scene.SetArea(r.W, r.H, 0xFFFFFF, false);
    const double W = r.W, H = r.H;
    // 1 and 178 only fill the window until the pattern's own range replaces them below.
    Plot p{W, H, W / 9.1, W / 1.185, H / 1.17, H / 1.33, 1, 178};
    SceneFont font;
    font.Name = "Arial";
    // Converts points to pixels at 96 per inch: 12 points give 16 pixels, 18 give 24.
    font.PixelHeight = RoundToInt32((r.ForPrinting ? 12 : 18) * 96.0 / 72.0);
    const std::int32_t textHeight = metrics.TextHeight(font);

    scene.AddRect({RoundToInt32(W / 9.1), RoundToInt32(H / 9.6), RoundToInt32(W / 1.049), RoundToInt32(H / 1.17)},
                  MakePen(0, 2), {}, "frame");
    scene.AddText(AxisCaption(r.AngleScale), RoundToInt32(W / 1.8), RoundToInt32(0.92 * H), TextAnchor::TopRight, font,
                  "xcaption");
    scene.AddText("Intensity [%]", 5, RoundToInt32(H / 9.6 - 1.5 * textHeight), TextAnchor::TopLeft, font, "ycaption");

    const StickGraphRange range = StickGraphAngleRange(Pattern, r.Wavelength);
    if (range.Drawable) {
        // Must come before the axes and sticks, as X0 maps through these limits.
        p.Low = range.Low, p.High = range.High;
        AddAngleAxis(scene, metrics, font, p, r.AngleScale, r.Wavelength);
        AddIntensityAxis(scene, font, p, r.IntensityScale);
        float imax = 0;
        // The maximum is taken over every line, including those the stick loop leaves out.
        for (std::int32_t i = 0; i < Pattern.GetNoOfLines(); ++i) imax = std::max(imax, Pattern.GetRelativeIntensity(i));
        // An unknown scale falls back to linear, as AddIntensityAxis does, so sticks and axis
        // agree.
        const std::uint8_t scale = r.IntensityScale >= 1 && r.IntensityScale <= 3 ? r.IntensityScale : kScaleLinear;
        const std::int32_t bottom = RoundToInt32(p.B);
        for (std::int32_t i = 0; i < Pattern.GetNoOfLines(); ++i) {
            if (!(Pattern.GetDValue(i) > 0.1f)) continue;
            const double t = DToTwoTheta(Pattern.GetDValue(i), r.Wavelength);
            if (!(t > p.Low && t < p.High)) continue;
            const std::int32_t x = p.X0(t);
            // Value and maximum are both raised to at least 1, so a pattern with only zero
            // intensities still has a range above zero.
            const float value = std::max(Pattern.GetRelativeIntensity(i), 1.0f);
            const std::int32_t y = IntensityToPixelClipped(scale, value, 0, std::max(imax, 1.0f),
                                                           static_cast<float>(p.B - p.S), static_cast<float>(p.B),
                                                           static_cast<float>(p.S));
            scene.AddLine(x, bottom, x, y, MakePen(kBlue, 1), "stick");
        }
    }
    const std::string title =
        " Ref. Pattern: " + Trim(Pattern.GetCompoundName()) + ", " + Trim(Pattern.GetReferenceCode());
    scene.AddText(title, RoundToInt32(W / 9.1), RoundToInt32(H / 9.6 + 2), TextAnchor::TopLeft, font, "title");
}

// Starts from the defaults and passes them as fallbacks for the reads. Scales are checked as
// 32-bit numbers before narrowing, since 257 cast to a byte would pass as 1. A NaN wavelength
// fails the comparison and leaves the default.
ShowPatternChoices ShowPatternChoices::Load(const SettingsStore& Store) {
    ShowPatternChoices c;
    const std::int32_t angle = Store.ReadInteger(kSection, "Angle Scale", c.AngleScale);
    if (angle >= 1 && angle <= 5) c.AngleScale = static_cast<std::uint8_t>(angle);
    const std::int32_t intensity = Store.ReadInteger(kSection, "Intensity Scale", c.IntensityScale);
    if (intensity >= 1 && intensity <= 3) c.IntensityScale = static_cast<std::uint8_t>(intensity);
    c.ShowPeaks = Store.ReadBool(kSection, "Show Peaks", c.ShowPeaks);
    c.WavelengthFromDocument = Store.ReadBool(kSection, "Wavelength from Document", c.WavelengthFromDocument);
    const double wavelength = Store.ReadFloat(kSection, "Wavelength", c.OtherWavelength);
    if (wavelength >= kMinViewerWavelength && wavelength <= kMaxViewerWavelength)
        c.OtherWavelength = static_cast<float>(wavelength);
    return c;
}

// Keys and section must stay the same as in Load. Nothing is checked here; Load rejects values out
// of range when they are read back.
void ShowPatternChoices::Store(SettingsStore& Store) const {
    Store.WriteInteger(kSection, "Angle Scale", AngleScale);
    Store.WriteInteger(kSection, "Intensity Scale", IntensityScale);
    Store.WriteBool(kSection, "Show Peaks", ShowPeaks);
    Store.WriteBool(kSection, "Wavelength from Document", WavelengthFromDocument);
    Store.WriteSingle(kSection, "Wavelength", OtherWavelength);
}

// Any value outside the range, such as 0 or 9, also restarts at 1; the intensity version below
// does the same.
std::uint8_t NextAngleScale(std::uint8_t Scale) { return Scale >= 1 && Scale < 5 ? Scale + 1 : 1; }
std::uint8_t NextIntensityScale(std::uint8_t Scale) { return Scale >= 1 && Scale < 3 ? Scale + 1 : 1; }

// Uses the reference code untrimmed, unlike the title inside the graph.
std::string ShowPatternCaption(const TReferencePattern& Pattern) {
    return "Reference Pattern: " + Pattern.GetReferenceCode();
}

}  // namespace qv
