/*
 * Checks the scenes that BuildSecondGraphics produces for the secondary graph: difference plot,
 * FWHM statistics and zoom overview, plus the canvas shown when data is missing. The fixture holds
 * one synthetic scan in a Document; a test changes that document, calls Build, and picks items out
 * of the returned Scene by role to compare their pixels, texts and colours. Expected pixels are
 * recomputed from the same ratios of width and height that the plot area uses, so a change of
 * layout has to be made here too. The two plain tests at the end of the helpers' part call the
 * scale and drag-limit functions directly, without a document.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/SecondaryGraphs.h"

namespace qv {
namespace {

// At this size the plot starts at 800 / 9.1 = 87.9 and is 800 / 1.185 = 675.1 pixels wide, so it
// ends at 763. Literal pixel values in the tests hold for 800 x 300 only.
constexpr int kW = 800, kH = 300;

// GoogleTest constructs a new fixture for each test, so tests may change doc freely without
// affecting one another.
class SecondaryGraphsTest : public ::testing::Test {
protected:
    // A flat scan of 1000 counts from 20 to 80 deg; the profile matches it except at 50 deg,
    // where it lies 500 counts lower.
    SecondaryGraphsTest() : doc(1, GetUserSettings()) {
        doc.Scans[0] = test::MakeScan(20, 0.02f, 3001, [](float) { return 1000; });
        test::DrawingOptions(doc.Options);
        doc.Views = {kViewAnalyze, kSecondDifferences};
        TMeasurementParameter& s = doc.Scans[0];
        s.ICALC = s.IOBS;
        // Index 1500 is 20 + 1500 * 0.02 = 50 deg, the middle of the scan. Observed minus
        // calculated is +500 there and 0 elsewhere.
        s.ICALC[1500] = 500;
    }
    void AddPeak(float pos, float fwhm, bool included = true) {
        TPeakTable& p = *doc.PeakTable;
        // The count is raised before it is used as index, so the first peak goes into slot 1.
        const int i = ++p.NOOFPEAKS;
        p.TWOTHETA[i] = pos, p.FWHM[i] = fwhm, p.INCLUDED[i] = included, p.ALPHA2[i] = 0;
    }
    Scene Build(SecondGraphResult* result = nullptr, int H = kH) {
        Scene s;
        SecondGraphRequest r;
        r.W = kW, r.H = H;
        const SecondGraphResult out = BuildSecondGraphics(s, metrics, doc, r);
        if (result) *result = out;
        return s;
    }
    static std::vector<std::string> Texts(const Scene& s, const char* role) {
        std::vector<std::string> out;
        for (const SceneItem* item : s.WithRole(role)) out.push_back(item->Text);
        return out;
    }
    // Follows the window currently set in the scan. With 20 to 80 deg, 30 deg gives 87.9 + 675.1 /
    // 6 = 200.4, hence pixel 200.
    std::int32_t X(float pos) const {
        return ValueToPixel(pos, doc.Scans[0].STARTPOSITION, doc.Scans[0].ENDPOSITION, kW / 9.1f, kW / 1.185f);
    }
    Document doc;
    test::FixedMetrics metrics;
};

// The steps build on each other: ICALC stays empty once cleared and no peak is added, so their
// order matters.
TEST_F(SecondaryGraphsTest, GraphsWithoutTheirDataShowTheCanvas) {
    SecondGraphResult r;
    doc.Views.MainView = kView2D;  // the difference plot belongs to the analyze view
    EXPECT_TRUE(Build(&r).Items.empty());
    EXPECT_TRUE(r.Painted);
    doc.Views.MainView = kViewAnalyze;
    doc.Scans[0].ICALC.clear();
    EXPECT_TRUE(Build().Items.empty());
    doc.Views.SecondaryView = kSecondFWHM;  // no peaks
    EXPECT_TRUE(Build().Items.empty());
    doc.Views = {kViewPattern, kSecondOverview};
    const Scene overview = Build(&r);
    EXPECT_TRUE(overview.Items.empty());
    EXPECT_TRUE(overview.FillBackground);
    EXPECT_FALSE(r.HasOverviewFrame);
    // No residue, pattern or candidate: the pattern graphs show the canvas; the pattern view
    // keeps its last picture.
    for (std::uint8_t style : {kSecondSeparate, kSecondAllInOne, kSecondCompare, kSecondPattern}) {
        doc.Views.SecondaryView = style;
        const Scene s = Build(&r);
        EXPECT_EQ(r.Painted, style != kSecondPattern) << int(style);
        EXPECT_TRUE(s.Items.empty()) << int(style);
    }
}

TEST_F(SecondaryGraphsTest, DifferencePlotScalesTheDifferenceToTheAutomaticMaximum) {
    doc.Options.DIFFSCALE = true;
    const Scene s = Build();
    ASSERT_EQ(s.WithRole("zeroline").size(), 1u);
    EXPECT_EQ(s.WithRole("zeroline")[0]->Points[0].Y, 150);
    EXPECT_EQ(s.WithRole("zeroline")[0]->Pen.Style, kPenDot);
    // Maximum 1000 counts, step 500: 0 and +500 above the midline, -500 below; +-1000 are
    // outside the frame.
    EXPECT_EQ(Texts(s, "difflabel"), (std::vector<std::string>{"0", "500", "-500"}));
    EXPECT_EQ(s.WithRole("difftick")[1]->Points[0].Y, 37);
    ASSERT_EQ(s.WithRole("diff").size(), 1u);
    const auto& pts = s.WithRole("diff")[0]->Points;
    // Decimated to a few points per column, the dip at 50 deg kept.
    EXPECT_LT(pts.size(), 4u * 800);
    // Pixel rows grow downwards, so the smallest Y is the largest positive difference.
    const auto top = std::min_element(pts.begin(), pts.end(), [](auto a, auto b) { return a.Y < b.Y; });
    EXPECT_EQ(top->Y, 37);  // Round(150 - 225.56 * 500 / 1000)
    EXPECT_EQ(top->X, X(50));
    EXPECT_EQ(pts.front().Y, 150);

    // A difference beyond the frame is held at its edge.
    doc.Scans[0].ICALC[1500] = -5000;
    // The points are copied by value because the temporary scene that owns them is gone after this
    // statement.
    const auto clipped = Build().WithRole("diff")[0]->Points;
    EXPECT_EQ(std::min_element(clipped.begin(), clipped.end(), [](auto a, auto b) { return a.Y < b.Y; })->Y, 31);
}

TEST_F(SecondaryGraphsTest, FlatZeroScanShowsFrameZeroLineAndPeakMarksOnly) {
    TMeasurementParameter& s = doc.Scans[0];
    std::fill(s.IOBS.begin(), s.IOBS.end(), 0);
    std::fill(s.ICALC.begin(), s.ICALC.end(), 0);
    // The stored extremes are set along with the counts, since filling IOBS directly does not
    // update them.
    s.IMAXORG = s.IMINORG = 0;
    doc.Options.DIFFSCALE = true;
    AddPeak(40, 0.1f);
    const Scene scene = Build();
    EXPECT_EQ(scene.WithRole("secondframe").size(), 1u);
    EXPECT_EQ(scene.WithRole("zeroline").size(), 1u);
    EXPECT_EQ(scene.WithRole("peakpos").size(), 1u);
    EXPECT_TRUE(scene.WithRole("difftick").empty());
    EXPECT_TRUE(scene.WithRole("diff").empty());
    doc.Options.DIFFSCALE = false;  // no scale to stop it, but no maximum to scale by either
    EXPECT_TRUE(Build().WithRole("diff").empty());
}

TEST_F(SecondaryGraphsTest, PeakPositionsMarkIncludedAndExcludedPeaksOncePerPixel) {
    AddPeak(20, 0.1f);  // on the window start: not strictly inside
    AddPeak(29.98f, 0.1f);
    AddPeak(30, 0.1f);  // the same pixel
    AddPeak(60, 0.1f, false);
    const Scene s = Build();
    const auto marks = s.WithRole("peakpos");
    ASSERT_EQ(marks.size(), 2u);
    // Confirms the premise of the count above: 0.02 deg is only 0.23 pixel, so both positions
    // round to column 200 and share one mark.
    EXPECT_EQ(X(29.98f), X(30));
    EXPECT_EQ(marks[0]->Points[0], (ScenePoint{X(30), 32}));  // Round(H / 9.6) + border
    EXPECT_EQ(marks[0]->Points[1].Y, 47);                      // down by Round(H / 20)
    EXPECT_EQ(marks[0]->Pen.Color, doc.Options.INPEAKSCOLOR);
    EXPECT_EQ(marks[1]->Points[0].Y, 47);  // excluded: one mark lower
    EXPECT_EQ(marks[1]->Pen.Color, doc.Options.EXPEAKSCOLOR);
}

TEST_F(SecondaryGraphsTest, FWHMStatisticsRiseToTheNextScaleStep) {
    doc.Views.SecondaryView = kSecondFWHM;
    AddPeak(30, 0.3f);
    AddPeak(30, 0.3f);  // the same point: one circle
    AddPeak(50, 0.1f, false);
    // If it were counted, its width of 3.0 would raise the scale maximum from 0.5 to 4 and change
    // every label above zero.
    AddPeak(90, 3.0f);  // outside the window: not counted
    const Scene s = Build();
    EXPECT_EQ(Texts(s, "fwhmlabel"), (std::vector<std::string>{"0.00", "0.10", "0.20", "0.30", "0.40", "0.50"}));
    const auto circles = s.WithRole("fwhmpeak");
    ASSERT_EQ(circles.size(), 2u);
    const double D = kH / 1.12, P = kH / 1.26792452;
    // The largest width in the window, 0.3, gives a scale up to 0.5, so the circle sits at 0.3 /
    // 0.5 = 0.6 of the height: 267.86 - 236.61 * 0.6 = 125.9, row 126, with a radius of 3.
    EXPECT_EQ(circles[0]->Box, (TRect{X(30) - 3, static_cast<int>(std::lround(D - P * 0.6)) - 3, X(30) + 3,
                                     static_cast<int>(std::lround(D - P * 0.6)) + 3}));
    EXPECT_EQ(circles[1]->Pen.Color, doc.Options.EXPEAKSCOLOR);
    // The literal is split because a hex escape takes in all hex digits that follow; joined, the 2
    // would become part of the escape.
    EXPECT_EQ(Texts(s, "fwhmcaption"), (std::vector<std::string>{"FWHM [\xB0" "2Th.]"}));
    EXPECT_TRUE(Build(nullptr, 100).WithRole("fwhmcaption").empty());  // lower than a text line
}

TEST_F(SecondaryGraphsTest, LowGraphsLeaveOutScaleLabelsThatWouldOverlap) {
    // 60 pixels high with 12-pixel text: the labels keep clear of each other, every tick stays.
    doc.Options.DIFFSCALE = true;
    TMeasurementParameter& scan = doc.Scans[0];  // 4 counts: step 1, ticks 11 pixels apart
    std::fill(scan.IOBS.begin(), scan.IOBS.end(), 4);
    scan.ICALC = scan.IOBS;
    scan.IMAXORG = scan.IMINORG = 4;
    const Scene diff = Build(nullptr, 60);
    // Ticks are 60 / 1.33 / 4 = 11.3 pixels apart around row 30, so 0, +-1 and +-2 fit and +-3
    // does not. Labels 12 pixels high need more than one tick distance, which leaves every second
    // one.
    EXPECT_EQ(diff.WithRole("difftick").size(), 5u);
    EXPECT_EQ(Texts(diff, "difflabel"), (std::vector<std::string>{"0", "2", "-2"}));

    doc.Views.SecondaryView = kSecondFWHM;
    AddPeak(30, 0.3f);
    const Scene fwhm = Build(nullptr, 60);
    EXPECT_EQ(fwhm.WithRole("fwhmtick").size(), 6u);
    EXPECT_EQ(Texts(fwhm, "fwhmlabel"), (std::vector<std::string>{"0.00", "0.20", "0.40"}));
    // Labels run from the bottom up. Each is taken as reaching 6 pixels either side of its point
    // and must end at or above the top of the one before; the start value lets the first one pass.
    std::int32_t previousTop = INT32_MAX;
    for (const SceneItem* label : fwhm.WithRole("fwhmlabel")) {
        EXPECT_LE(label->Points[0].Y + 6, previousTop);
        previousTop = label->Points[0].Y - 6;
    }
}

TEST(SecondaryGraphScales, StepsAndMaxima) {
    // Several pairs sit on both sides of a jump: 4999 gives 1000 but 5000 gives 2000, and 999999
    // gives 200000 but 1e6 gives 500000. The comparison is exact, so the steps must come out
    // without rounding error.
    const std::pair<double, double> steps[] = {{0.5, 1},     {4, 1},       {4.5, 2},      {9, 2},
                                               {19.9, 5},    {20, 10},     {99, 25},      {4999, 1000},
                                               {5000, 2000}, {9999, 2000}, {999999, 200000}, {1e6, 500000}};
    for (const auto& [s, t] : steps) EXPECT_EQ(DifferenceScaleStep(s), t) << s;
    // A width equal to a scale value keeps it (0.1, 4), one in between rises (0.3 to 0.5), and 0
    // still yields 0.1, which leaves a usable divisor.
    const std::pair<double, double> maxima[] = {{0, 0.1}, {0.1, 0.1}, {0.3, 0.5}, {0.76, 1}, {3, 4}, {4, 4}, {7.5, 7.5}};
    for (const auto& [m, top] : maxima) EXPECT_EQ(FWHMScaleMaximum(m), top) << m;
}

TEST(SecondaryGraphScales, OverviewDragKeepsSixPixelsOfTheFrame) {
    const TRect frame{200, 100, 400, 200};
    const TRect plot{88, 31, 763, 268};  // 800 x 300
    struct Case {
        std::uint8_t Grip;
        TRect Limits;
    };
    // Grip 0 moves the whole frame and may use the full plot. The others stop 6 pixels before the
    // opposite edge: grip 7 holds the right edge, so the mouse stays at or right of 200 + 6 = 206,
    // while grip 4 holds the top edge and stays at or above 200 - 6 = 194.
    const Case cases[] = {{0, plot},
                          {1, {88, 31, 394, 194}},
                          {2, {88, 31, 394, 268}},
                          {3, {88, 106, 394, 268}},
                          {4, {88, 31, 763, 194}},
                          {5, {88, 106, 763, 268}},
                          {6, {206, 31, 763, 194}},
                          {7, {206, 31, 763, 268}},
                          {8, {206, 106, 763, 268}}};
    for (const Case& c : cases) EXPECT_EQ(OverviewDragLimits(800, 300, frame, c.Grip), c.Limits) << int(c.Grip);
}

// Fails as soon as a text is measured, which interrupts the drawing partway through.
class ThrowingMetrics : public test::FixedMetrics {
public:
    std::int32_t TextWidth(const std::string&, const SceneFont&) const override { throw std::runtime_error("font"); }
};

TEST_F(SecondaryGraphsTest, ZoomOverviewFramesTheDisplayedWindowAndLeavesItAlone) {
    doc.Views.SecondaryView = kSecondOverview;
    TMeasurementParameter& s = doc.Scans[0];
    for (int i = 0; i < 3001; ++i) s.IOBS[static_cast<std::size_t>(i)] = i;  // 0 .. 3000 counts
    s.IMINORG = 0, s.IMAXORG = 3000;
    // ADDON is the index offset of the window start: (30 - 20) / 0.02 = 500.
    s.STARTPOSITION = 30, s.ENDPOSITION = 40, s.ADDON = 500;
    // IMAX and IMIN get values that do not match the scan, so that a recalculation left behind by
    // the drawing would show up in the checks below.
    s.IMINVISIBLE = 0, s.IMAXVISIBLE = 1500, s.IMAX = 1234, s.IMIN = 7;
    doc.Options.CUTINTENSITY = true;
    SecondGraphResult r;
    const Scene scene = Build(&r);
    ASSERT_TRUE(r.HasOverviewFrame);
    const float L = kW / 9.1f, XE = kW / 1.185f;
    // The full range 20 to 80 is given explicitly because X() would use the window 30 to 40 and
    // put 30 deg at the plot's left edge.
    EXPECT_EQ(r.OverviewFrame.Left, ValueToPixel(30, 20, 80, L, XE));
    EXPECT_EQ(r.OverviewFrame.Right, ValueToPixel(40, 20, 80, L, XE));
    // Half the full intensity: half the extent above the bottom (bottom and extent one border lower).
    EXPECT_EQ(r.OverviewFrame.Top, std::lround(kH / 1.17 + 1 - (kH / 1.33 + 1) / 2));
    EXPECT_EQ(r.OverviewFrame.Bottom, std::lround(kH / 1.17 + 1));
    const auto frames = scene.WithRole("overviewframe");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0]->CornerGrips);
    EXPECT_EQ(frames[0]->Kind, ItemKind::SelectionFrame);
    // The whole scan is drawn, its labels 20 .. 80.
    EXPECT_EQ(Texts(scene, "xlabel").front(), "20");
    EXPECT_EQ(Texts(scene, "xlabel").back(), "80");
    // s refers to the scan inside doc, so these checks read what the build left there.
    EXPECT_EQ(s.STARTPOSITION, 30);
    EXPECT_EQ(s.ADDON, 500);
    EXPECT_EQ(s.IMAX, 1234);
    EXPECT_EQ(s.IMAXVISIBLE, 1500);

    // Also when drawing fails.
    ThrowingMetrics failing;
    Scene broken;
    SecondGraphRequest request;
    request.W = kW, request.H = kH;
    // Called directly rather than through Build, which would use the fixture's working metrics.
    EXPECT_THROW(BuildSecondGraphics(broken, failing, doc, request), std::runtime_error);
    EXPECT_EQ(s.STARTPOSITION, 30);
    EXPECT_EQ(s.ENDPOSITION, 40);
    EXPECT_EQ(s.IMIN, 7);
    EXPECT_EQ(s.IMINVISIBLE, 0);

    doc.Options.CUTINTENSITY = false;
    // Without intensity zoom the frame is still drawn, but loses its corner grips.
    EXPECT_FALSE(Build().WithRole("overviewframe")[0]->CornerGrips);
}

}  // namespace
}  // namespace qv
