// The R-values and temperature charts as numbers: frame, axes, labels and curves.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "graphics/FitCharts.h"

namespace qv {
namespace {

using test::FixedMetrics;

std::vector<std::string> ChartTexts(const Scene& scene, const std::string& role) {
    std::vector<std::string> texts;
    for (const SceneItem* item : scene.WithRole(role)) texts.push_back(item->Text);
    return texts;
}

// A drawing of 910 x 960: the frame from (100, 100) to (867, 821).
constexpr std::int32_t kChartW = 910, kChartH = 960;

TEST(FitCharts, ScaleStepsFollowTheRange) {
    const std::pair<double, std::int32_t> cases[] = {
        {0.5, 1},       {4.99, 1},      {5, 2},         {10, 5},        {19.9, 5},      {20, 10},
        {50, 20},       {100, 50},      {199, 50},      {200, 100},     {599, 100},     {600, 500},
        {3000, 1000},   {4999, 1000},   {5000, 5000},   {40000, 10000}, {99999, 10000}, {100000, 50000},
        {499999, 50000}, {500000, 100000}, {1e9, 100000}};
    for (const auto& [range, step] : cases) EXPECT_EQ(ChartScaleStep(range), step) << range;
}

TEST(FitCharts, RValuesAreDrawnWithinTheFrameAndClamped) {
    RValueSeries samples;
    std::array<float, RValueSeries::kFurtherValues> further{};
    further.fill(-1);
    FixedMetrics metrics;
    EXPECT_TRUE(BuildRValuesChart(samples, kChartW, kChartH, metrics).Items.empty());

    for (int k = 0; k < 12; ++k) samples.AddRValues(150, -3, 50, further);  // stored as 100, 0, 50
    const Scene scene = BuildRValuesChart(samples, kChartW, kChartH, metrics);
    ASSERT_EQ(scene.WithRole("frame").size(), 1u);
    EXPECT_EQ(scene.WithRole("frame")[0]->Box, (TRect{100, 100, 867, 821}));
    EXPECT_EQ(scene.WithRole("frame")[0]->Pen.Width, 2);
    EXPECT_EQ(ChartTexts(scene, "ytitle"), std::vector<std::string>{"R-values [%]"});
    EXPECT_EQ(ChartTexts(scene, "ylabel"), (std::vector<std::string>{"  0", "50", "100"}));
    EXPECT_EQ(ChartTexts(scene, "xlabel"), (std::vector<std::string>{"5", "10"}));  // 12 samples: every 5th
    EXPECT_EQ(scene.WithRole("xtick").size(), 12u);
    EXPECT_EQ(ChartTexts(scene, "legend"), (std::vector<std::string>{"Rexp.", "Rpr.", "Rwpr."}));

    const auto curves = scene.WithRole("curve");
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0]->Pen.Color, 0x0000FF);  // red
    EXPECT_EQ(curves[1]->Pen.Color, 0xFF0000);  // blue
    ASSERT_EQ(curves[0]->Points.size(), 12u);
    // Sample k at x = k / n of the frame width; 100 % at the frame's top, 0 % just above its bottom.
    EXPECT_EQ(curves[0]->Points[0], (ScenePoint{164, 100}));
    EXPECT_EQ(curves[0]->Points[11].X, 867);
    EXPECT_EQ(curves[1]->Points[0].Y, 819);
    EXPECT_EQ(curves[2]->Points[0].Y, 458);
    EXPECT_TRUE(scene.WithRole("further").empty());  // the fit passes -1 for the further values

    further[0] = 30;
    RValueSeries withFurther;
    withFurther.AddRValues(1, 2, 3, further);
    EXPECT_EQ(BuildRValuesChart(withFurther, kChartW, kChartH, metrics).WithRole("further").size(), 1u);
}

TEST(FitCharts, TemperatureChartOfEqualTemperaturesSpansFourDegrees) {
    FixedMetrics metrics;
    EXPECT_TRUE(BuildTemperatureChart({25}, kChartW, kChartH, 13, metrics).Items.empty());  // one scan: nothing

    const Scene scene = BuildTemperatureChart({25, 25, 25}, kChartW, kChartH, 13, metrics);
    EXPECT_EQ(ChartTexts(scene, "ylabel"), (std::vector<std::string>{"23", "24", "25", "26", "27"}));
    EXPECT_EQ(ChartTexts(scene, "xlabel"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(ChartTexts(scene, "xtitle"), std::vector<std::string>{"Scan number"});
    EXPECT_EQ(ChartTexts(scene, "ytitle"), std::vector<std::string>{"Temperature [\xB0" "C]"});
    const auto points = scene.WithRole("point");
    ASSERT_EQ(points.size(), 3u);
    // 25 lies in the middle of 23..27; the last point is kept 2 pixels inside the frame.
    EXPECT_EQ(points[0]->Box, (TRect{97, 455, 103, 461}));
    EXPECT_EQ(points[2]->Box.Left, 865 - 3);
    EXPECT_EQ(points[0]->Pen.Color, 0xFF0000);
    const auto segments = scene.WithRole("curve");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0]->Pen.Color, 0x0000FF);
}

TEST(FitCharts, TemperatureAxisAndScanLabels) {
    FixedMetrics metrics;
    std::vector<float> temperatures;
    for (int k = 0; k < 12; ++k) temperatures.push_back(-7.5f + 10.0f * static_cast<float>(k));  // -7.5 .. 102.5
    const Scene scene = BuildTemperatureChart(temperatures, kChartW, kChartH, 13, metrics);
    // Range 110: every 50 degrees from the first multiple not below the minimum.
    EXPECT_EQ(ChartTexts(scene, "ylabel"), (std::vector<std::string>{"  0", "50", "100"}));
    // 12 scans: every fifth scan from the first is labelled; 6 scans: every second.
    EXPECT_EQ(ChartTexts(scene, "xlabel"), (std::vector<std::string>{"1", "6", "11"}));
    temperatures.resize(6);
    EXPECT_EQ(ChartTexts(BuildTemperatureChart(temperatures, kChartW, kChartH, 13, metrics), "xlabel"),
              (std::vector<std::string>{"1", "3", "5"}));
    const auto labels = scene.WithRole("ylabel");
    EXPECT_EQ(labels[0]->Anchor, TextAnchor::MiddleRight);
    EXPECT_EQ(labels[0]->Points[0].X, 87);  // W / 10.5
    // The lowest temperature sits at the frame's bottom, less 2 pixels.
    EXPECT_EQ(scene.WithRole("point")[0]->Box.Top + 3, 819);
}

TEST(FitCharts, TemperatureTicksStayBetweenTheLowestAndHighestTemperature) {
    // Scans below freezing: -150 .. -105 (range 45, a tick every 10 degrees). -100 lies above
    // the highest temperature and would sit above the frame.
    FixedMetrics metrics;
    const Scene scene = BuildTemperatureChart({-150, -130, -105}, kChartW, kChartH, 13, metrics);
    EXPECT_EQ(ChartTexts(scene, "ylabel"), (std::vector<std::string>{"-150", "-140", "-130", "-120", "-110"}));
    for (const SceneItem* tick : scene.WithRole("ytick")) EXPECT_GE(tick->Points[0].Y, 100);  // the frame's top
}

// Scans whose files give no temperature keep their number on the scan axis but get no point, no
// segment and no say in the temperature axis.
TEST(FitCharts, ScansWithoutATemperatureHaveNoPoint) {
    FixedMetrics metrics;
    const float none = kTemperatureNotGiven;
    EXPECT_TRUE(BuildTemperatureChart({25, none, none}, kChartW, kChartH, 13, metrics).Items.empty());

    const Scene scene = BuildTemperatureChart({20, none, 40, 50}, kChartW, kChartH, 13, metrics);
    EXPECT_EQ(ChartTexts(scene, "xlabel"), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(ChartTexts(scene, "ylabel"), (std::vector<std::string>{"20", "30", "40", "50"}));
    const auto points = scene.WithRole("point");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]->Box.Top + 3, 819);  // 20, the lowest, at the frame's bottom less 2 pixels
    const auto segments = scene.WithRole("curve");
    ASSERT_EQ(segments.size(), 1u);  // from scan 3 to scan 4 only
    EXPECT_EQ(segments[0]->Points[0].X, points[1]->Box.Left + 3);
}

TEST(FitCharts, TemperatureArrayGrowsToTheIndex) {
    TemperatureProfileData data;
    data.SetTemperature(2, 40);
    data.SetTemperature(0, 20);
    data.SetTemperature(-1, 99);
    // The scan in between was never given a temperature: it has none, not 0 degrees.
    EXPECT_EQ(data.Temperatures(), (std::vector<float>{20, kTemperatureNotGiven, 40}));
}

}  // namespace
}  // namespace qv
