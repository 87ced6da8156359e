/*
 * Turns fit samples and scan temperatures into two charts, each a Scene of lines, texts and
 * rectangles. Both builders take the same path: a white area, an early return when there is too
 * little data, then the frame, the horizontal ticks, the value axis and the curves. They share the
 * frame's proportions and the tick helpers, and ChartScaleStep spaces the value labels of both.
 * The early returns also keep the later divisions by the sample or scan count away from zero.
 */
#include "graphics/FitCharts.h"

#include <algorithm>
#include <cmath>

#include "core/MeasurementParameter.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "graphics/SceneColours.h"

namespace qv {

namespace {

// The frame and the value-to-pixel rules shared by both charts.
struct ChartFrame {
    double W, H;
    double Left() const { return W / 9.1; }
    double Top() const { return H / 9.6; }
    double Right() const { return W / 1.049; }
    double Bottom() const { return H / 1.17; }
};

SceneFont ChartFont(std::int32_t pixels, std::int32_t color = kBlack) {
    SceneFont font;
    font.Name = "Arial";
    font.PixelHeight = pixels;
    font.Color = color;
    return font;
}

void AddFrame(Scene& scene, const ChartFrame& f) {
    TRect box{RoundToInt32(f.Left()), RoundToInt32(f.Top()), RoundToInt32(f.Right()), RoundToInt32(f.Bottom())};
    scene.AddRect(box, MakePen(kBlack, 2), SceneBrush{}, "frame");
}

// The label of a value-axis tick; 0 is written "  0".
std::string TickLabel(long long value) { return value == 0 ? std::string("  0") : std::to_string(value); }

// A tick below the frame at x: 0.7 % of H, or 2 % with its label centred below.
void AddBottomTick(Scene& scene, const ChartFrame& f, double x, const std::string* label, const SceneFont& font) {
    // The line and its label use the same rounded x and lower end, so the label stays centred
    // under its tick at any drawing size.
    const std::int32_t px = RoundToInt32(x);
    const double length = label ? 0.02 * f.H : 0.007 * f.H;
    scene.AddLine(px, RoundToInt32(f.Bottom()), px, RoundToInt32(f.Bottom() + length), MakePen(kBlack, 1), "xtick");
    if (label) scene.AddText(*label, px, RoundToInt32(f.Bottom() + length), TextAnchor::TopCentre, font, "xlabel");
}

void AddLeftTick(Scene& scene, const ChartFrame& f, double y) {
    const std::int32_t py = RoundToInt32(y);
    scene.AddLine(RoundToInt32(f.Left() - 0.01 * f.W), py, RoundToInt32(f.Left()), py, MakePen(kBlack, 1), "ytick");
}

}  // namespace

std::int32_t ChartScaleStep(double Range) {
    struct Limit {
        double below;
        std::int32_t step;
    };
    // The first row whose limit exceeds the range wins, so the rows must stay in ascending order.
    // A range of 7.5 gives step 2, and a range of exactly 5 also falls through to the second row.
    // NaN fails each comparison and ends at 100000.
    static constexpr Limit kLimits[] = {{5, 1},      {10, 2},     {20, 5},       {50, 10},       {100, 20},
                                        {200, 50},   {600, 100},  {3000, 500},   {5000, 1000},   {40000, 5000},
                                        {100000, 10000}, {500000, 50000}};
    for (const Limit& limit : kLimits)
        if (Range < limit.below) return limit.step;
    return 100000;
}

// 10 points become 13 pixels (13.33 rounded) and 12 points become 16.
std::int32_t ChartFontPixels(double Points) { return RoundToInt32(Points * 96.0 / 72.0); }

Scene BuildRValuesChart(const RValueSeries& Samples, std::int32_t W, std::int32_t H, const TextMetrics& Metrics) {
    Scene scene;
    scene.SetArea(W, H, 0xFFFFFF, false);
    const std::vector<RValueSample>& samples = Samples.Samples();
    if (samples.empty()) return scene;
    const ChartFrame f{static_cast<double>(W), static_cast<double>(H)};
    const SceneFont font = ChartFont(ChartFontPixels(10));
    AddFrame(scene, f);

    // Sample axis.
    const auto n = static_cast<std::int32_t>(samples.size());
    // Widens the label spacing as samples are added: 12 samples have 12 ticks, but only 5 and 10
    // are labelled.
    const std::int32_t labelStep = n >= 30 ? 10 : n >= 10 ? 5 : n >= 5 ? 2 : 1;
    // Sample k lies k / n of the way across, so the last one is on the right edge and the left
    // edge itself holds no sample.
    const auto xOf = [&](std::int32_t k) { return static_cast<double>(k) / n * (f.Right() - f.Left()) + f.Left(); };
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::string label = std::to_string(k);
        AddBottomTick(scene, f, xOf(k), k % labelStep == 0 ? &label : nullptr, font);
    }

    // Value axis.
    double m = Samples.Largest();
    // Written as a negation so that NaN is replaced too; m is a divisor for the ticks and the
    // curves below.
    if (!(m > 0)) m = 1;
    scene.AddText(ResText(Res::RValuesAxisTitle), 5, RoundToInt32(0.005 * H), TextAnchor::TopLeft, font, "ytitle");
    const std::int32_t s = ChartScaleStep(m);
    // A largest value of 7.5 has step 2 and trunc(3.75) = 3, which gives the labels 0, 2, 4 and 6.
    const auto ticks = static_cast<std::int32_t>(std::trunc(m / s));
    const std::int32_t textHeight = Metrics.TextHeight(font);
    for (std::int32_t i = 0; i <= ticks; ++i) {
        const double y = H / 1.17 - H / 1.33 * i * s / m;
        AddLeftTick(scene, f, y);
        scene.AddText(TickLabel(static_cast<long long>(i) * s), 3, RoundToInt32(y) - textHeight / 2,
                      TextAnchor::TopLeft, font, "ylabel");
    }

    // Curves and legend.
    const auto curve = [&](std::size_t series, std::int32_t color, const char* role) {
        std::vector<ScenePoint> points;
        for (std::int32_t k = 1; k <= n; ++k) {
            const double value = samples[static_cast<std::size_t>(k - 1)].Values[series];
            // The scale puts the largest value slightly above the frame: at H = 400 it lands at
            // 341.9 - 300.8 = 41.1, while the frame's top is at 41.7. The curve is lifted 2 pixels
            // more, so max holds it at the top edge.
            const double y = std::max(H / 9.6, H / 1.17 - H / 1.33 * value / m - 2);
            points.push_back({RoundToInt32(xOf(k)), RoundToInt32(y)});
        }
        scene.AddPolyline(std::move(points), MakePen(color, 1), role);
    };
    const Res legends[3] = {Res::RValuesRexp, Res::RValuesRp, Res::RValuesRwp};
    const std::int32_t colors[3] = {kRed, kBlue, kGreen};
    for (std::size_t c = 0; c < 3; ++c) {
        scene.AddText(ResText(legends[c]), RoundToInt32(W / 1.049 - 40), RoundToInt32(H / 9.6) + 20 * static_cast<int>(c),
                      TextAnchor::TopLeft, ChartFont(font.PixelHeight, colors[c]), "legend");
        curve(c, colors[c], "curve");
    }
    // These series have no legend entry, and the loop reads up to index 9, so Values needs ten
    // entries. A series that starts at 0 and rises later is not drawn.
    for (std::size_t series = 3; series < 10; ++series)
        if (samples.front().Values[series] > 0) curve(series, kRed, "further");
    return scene;
}

void TemperatureProfileData::SetTemperature(std::int32_t Index, float Temperature) {
    // Must come before the cast, which would turn -1 into a huge index and a huge resize.
    if (Index < 0) return;
    const auto at = static_cast<std::size_t>(Index);
    // Setting index 4 in an empty array makes five entries, the first four marked as not given.
    if (temperatures_.size() <= at) temperatures_.resize(at + 1, kTemperatureNotGiven);
    temperatures_[at] = Temperature;
}

Scene BuildTemperatureChart(const std::vector<float>& Temperatures, std::int32_t W, std::int32_t H,
                            std::int32_t FontPixels, const TextMetrics& Metrics) {
    Scene scene;
    scene.SetArea(W, H, 0xFFFFFF, false);
    const auto n = static_cast<std::int32_t>(Temperatures.size());
    // Scans without a temperature (the user took it away) keep their place on the scan axis but
    // have no point.
    std::vector<float> given;
    for (const float t : Temperatures)
        if (TemperatureGiven(t)) given.push_back(t);
    // Two given temperatures also mean n is at least 2, so the division by n - 1 in xOf holds.
    if (given.size() < 2) return scene;
    const ChartFrame f{static_cast<double>(W), static_cast<double>(H)};
    const SceneFont font = ChartFont(FontPixels);
    AddFrame(scene, f);

    // Scan axis.
    const std::int32_t labelStep = n >= 30 ? 10 : n >= 10 ? 5 : n >= 6 ? 2 : 1;
    const auto xOf = [&](std::int32_t k) {
        return static_cast<double>(k) / (n - 1) * (f.Right() - f.Left()) + f.Left();
    };
    for (std::int32_t k = 0; k < n; ++k) {
        const std::string label = std::to_string(k + 1);
        AddBottomTick(scene, f, xOf(k), k % labelStep == 0 ? &label : nullptr, font);
    }

    // Temperature axis.
    double minimum = *std::min_element(given.begin(), given.end());
    double maximum = *std::max_element(given.begin(), given.end());
    // Equal temperatures would make yOf divide by zero. With 25 throughout, the axis runs from 23
    // to 27 with step 1 and the curve lies halfway up.
    if (maximum - minimum < 0.001) {
        minimum -= 2;
        maximum += 2;
    }
    const double range = maximum - minimum;
    const std::int32_t textHeight = Metrics.TextHeight(font);
    scene.AddText(ResText(Res::SeTemperature), 5, RoundToInt32(H / 9.6 - 1.5 * textHeight), TextAnchor::TopLeft, font,
                  "ytitle");
    const std::int32_t s = ChartScaleStep(range);
    const auto yOf = [&](double v) { return H / 1.17 - (v - minimum) * (H / 1.33) / range; };
    // Casting a quotient that is not finite to long long is undefined, so such a range gets no
    // ticks.
    if (std::isfinite(range)) {
        const auto first = static_cast<long long>(std::trunc(minimum / s));
        // The highest multiple not above the maximum (below freezing, trunc would give one above).
        const auto last = static_cast<long long>(std::floor(maximum / s));
        // The cap bounds the number of ticks, since the step stops growing at 100000 however wide
        // the range is.
        for (long long i = first; i <= last && i - first <= 1000; ++i) {
            const long long v = i * s;
            // For a positive minimum trunc can give a multiple below it: 23.5 with step 1 starts
            // at 23, which would fall under the frame.
            if (static_cast<double>(v) < minimum) continue;
            const double y = yOf(static_cast<double>(v));
            AddLeftTick(scene, f, y);
            scene.AddText(TickLabel(v), RoundToInt32(W / 10.5), RoundToInt32(y), TextAnchor::MiddleRight, font, "ylabel");
        }
    }

    // Curve.
    scene.AddText(ResText(Res::TemperatureProfileScanNumber), RoundToInt32(W / 1.8), RoundToInt32(0.92 * H),
                  TextAnchor::TopRight, font, "xtitle");
    // A scan without a temperature interrupts the curve: no segment is drawn across it.
    std::vector<ScenePoint> points;
    bool previousGiven = false;
    for (std::int32_t k = 0; k < n; ++k) {
        const float t = Temperatures[static_cast<std::size_t>(k)];
        if (!TemperatureGiven(t)) {
            previousGiven = false;
            continue;
        }
        // The last scan maps exactly to the right edge, so its point is pulled 2 pixels inside the
        // frame.
        const double x = std::min(W / 1.049 - 2, xOf(k));
        const double y = std::max(H / 9.6, yOf(t) - 2);
        points.push_back({RoundToInt32(x), RoundToInt32(y)});
        // The list holds given points only, so its last two are neighbouring scans just when this
        // flag is set. Temperatures 20, none, 22, 23 give three points but a single segment, from
        // 22 to 23.
        if (previousGiven) {
            const ScenePoint& a = points[points.size() - 2];
            scene.AddLine(a.X, a.Y, points.back().X, points.back().Y, MakePen(kRed, 1), "curve");
        }
        previousGiven = true;
    }
    for (const ScenePoint& p : points)
        scene.AddRect(TRect{p.X - 3, p.Y - 3, p.X + 3, p.Y + 3}, MakePen(kBlue, 1), SceneBrush{}, "point");
    return scene;
}

// A screen 1920 wide gives 1968.75, rounded to 1969.
std::int32_t TemperaturePrintWidth(std::int32_t ScreenWidth) { return RoundToInt32(ScreenWidth / 1024.0 * 1050.0); }
std::int32_t TemperaturePrintHeight(std::int32_t ScreenHeight) { return RoundToInt32(ScreenHeight / 768.0 * 770.0); }

}  // namespace qv
