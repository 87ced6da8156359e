/*
 * Checks where plot frames, axis ticks, labels, captions and grid lines land, by drawing into a
 * Scene and reading the recorded items back by role instead of comparing images. The fixtures hold
 * one options object and fixed text metrics; their helpers select a scale, draw one axis and
 * return the scene. Expected pixels come from fixed proportions of the area, such as W / 9.1 for
 * the left edge and H / 1.17 for the axis line. Options persist between draws within a test, so a
 * scale or unit set for one draw still applies to the next.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "core/Anodes.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/PlotAxes.h"

namespace qv {
namespace {

// The literal pixels in the tests depend on this size: the plot starts at 1600 / 9.1 = 175.8, is
// 1600 / 1.185 = 1350.2 wide, and its axis lies at 1000 / 1.17 = 854.7.
constexpr int kAxesW = 1600, kAxesH = 1000;

// Copies the texts in the order WithRole yields them, so the expected lists check drawing order as
// well as content.
std::vector<std::string> Texts(const Scene& s, const char* role) {
    std::vector<std::string> out;
    for (const SceneItem* item : s.WithRole(role)) out.push_back(item->Text);
    return out;
}

// Takes the first point of each item: the anchor of a label or one end of a line. That lets
// vertical grid lines be compared with labels by X alone.
std::vector<int> Xs(const Scene& s, const char* role) {
    std::vector<int> out;
    for (const SceneItem* item : s.WithRole(role)) out.push_back(item->Points[0].X);
    return out;
}

// GoogleTest builds a new fixture for each test, so options changed in one test do not reach
// another; within one test they accumulate.
class AxesTest : public ::testing::Test {
protected:
    AxesTest() { test::DrawingOptions(o); }
    // Leaves the chosen unit in the shared options, where a later DrawSecondXGrid call picks it
    // up. The height is pinned to kAxesH, so tests of low areas fill an XAxisContext themselves.
    Scene XAxis(std::uint8_t unit, int W = kAxesW, float start = 20, float end = 80) {
        o.ANGLESCALE = unit;
        XAxisContext c;
        c.W = W, c.H = kAxesH, c.Start = start, c.End = end;
        Scene s;
        DrawXAxis(s, metrics, o, c);
        return s;
    }
    // Valid only for the default 20..80 window, whose limits are written in. The last two
    // arguments are the left edge and the width of the plot, not its right edge: at 1600 pixels,
    // 20 degrees gives 176 and 80 degrees gives 175.8 + 1350.2 = 1526.
    int PixelOf(double twoTheta, int W = kAxesW) {
        return ValueToPixel(static_cast<float>(twoTheta), 20, 80, static_cast<float>(W / 9.1),
                            static_cast<float>(W / 1.185));
    }
    TOptional o;
    test::FixedMetrics metrics;
};

TEST(PlotFrame, ProportionsRoundHalvesToEven) {
    // The expected bottom is written as the rounded proportion plus the border, since the border
    // moves only that edge: 1000 / 1.17 = 854.7 gives 855, and a border of 1 makes it 856.
    struct Case {
        int W, H, border;
        TRect box;
    };
    // 24 / 9.6 = 2.5 -> 2 and 72 / 9.6 = 7.5 -> 8.
    for (const Case& c : {Case{1600, 1000, 1, {176, 104, 1525, 855 + 1}}, Case{910, 24, 2, {100, 2, 867, 21 + 2}},
                          Case{910, 72, 0, {100, 8, 867, 62}}}) {
        const PlotFrame f = MainPlotFrame(c.W, c.H, c.border);
        EXPECT_EQ(f.Box.Left, c.box.Left) << c.W;
        EXPECT_EQ(f.Box.Top, c.box.Top) << c.H;
        EXPECT_EQ(f.Box.Right, c.box.Right) << c.W;
        EXPECT_EQ(f.Box.Bottom, c.box.Bottom) << c.H;
    }
    // The second graph has its own bottom proportion, 224 / 1.12 = 200, in place of the main
    // graph's 1.17.
    const PlotFrame second = SecondPlotFrame(1600, 224);
    EXPECT_EQ(second.Box.Bottom, 200);
    EXPECT_NEAR(second.YExtent, second.Bottom - second.Top, 1e-3);
}

TEST(PlotFrame, MetafileSizeFollowsTheScreenAndTheShare) {
    struct Case {
        int sw, sh;
        float share;
        bool secondary;
        int w, h;
    };
    // A 1024 x 768 screen gives 1050 x 770, and larger screens scale from there. The main graph
    // takes its share of the height, 770 * 0.7 = 539, and the secondary graph the rest, 770 * 0.3
    // = 231, so a full share leaves the secondary graph a height of 0.
    for (const Case& c : {Case{1024, 768, 1.0f, false, 1050, 770}, Case{1024, 768, 0.7f, false, 1050, 539},
                          Case{1024, 768, 0.7f, true, 1050, 231}, Case{1024, 768, 1.0f, true, 1050, 0},
                          Case{2048, 1536, 0.5f, false, 2100, 770}}) {
        const AreaSize a = MetafileSize(c.sw, c.sh, c.share, c.secondary);
        EXPECT_EQ(a.W, c.w) << c.sw;
        EXPECT_EQ(a.H, c.h) << c.share << c.secondary;
    }
}

TEST_F(AxesTest, TwoThetaWindowTicksEveryDegreeLabelsEveryTen) {
    const Scene s = XAxis(2);
    // Both ends of the window carry a tick, hence 80 - 20 + 1 = 61.
    EXPECT_EQ(s.WithRole("xminor").size(), 61u);
    EXPECT_EQ(Texts(s, "xlabel"), (std::vector<std::string>{"20", "30", "40", "50", "60", "70", "80"}));
    EXPECT_EQ(Xs(s, "xlabel").front(), PixelOf(20));
    EXPECT_EQ(Xs(s, "xlabel").back(), PixelOf(80));
    // The literal is split because a hex escape takes in every hex digit that follows, so the 2
    // would otherwise become part of the character code.
    EXPECT_EQ(Texts(s, "xcaption"), std::vector<std::string>{"Position [\xB0" "2Theta]"});
}

TEST_F(AxesTest, ThetaAndFourThetaLabelTheSamePixels) {
    const Scene theta = XAxis(1);
    EXPECT_EQ(Texts(theta, "xlabel"), (std::vector<std::string>{"10", "20", "30", "40"}));
    const Scene four = XAxis(3);
    EXPECT_EQ(Texts(four, "xlabel").front(), "40");
    EXPECT_EQ(Texts(four, "xlabel").back(), "160");
    // The factor takes a label back to 2-theta: theta 10 times 2 and 4-theta 40 times 0.5 both
    // mean 20 degrees and must share a pixel.
    for (const auto& [scene, factor] : {std::pair{&theta, 2.0}, std::pair{&four, 0.5}}) {
        const auto labels = scene->WithRole("xlabel");
        for (const SceneItem* l : labels) EXPECT_EQ(l->Points[0].X, PixelOf(std::stod(l->Text) * factor)) << l->Text;
    }
    EXPECT_EQ(Texts(theta, "xcaption"), std::vector<std::string>{"Position [\xBATheta]"});
}

TEST_F(AxesTest, SineSquareLabelsHaveThreeDecimalsAtUnevenPixels) {
    const Scene s = XAxis(4);
    const auto labels = s.WithRole("xlabel");
    ASSERT_GE(labels.size(), 2u);
    // The window starts at sin^2(10 degrees) = 0.030, so the first label is the next multiple of
    // 0.05 above it rather than the window's edge.
    EXPECT_EQ(labels.front()->Text, "0.050");
    for (const SceneItem* l : labels) {
        EXPECT_EQ(l->Text.size(), 5u) << l->Text;
        // Inverts the scale: 0.250 has the root 0.5, whose arcsine is 30 degrees, so that label
        // belongs at 2-theta 60. One pixel of tolerance covers rounding in the conversions.
        const double twoTheta = 2 * std::asin(std::sqrt(std::stod(l->Text))) * 180 / 3.14159265358979;
        EXPECT_NEAR(l->Points[0].X, PixelOf(twoTheta), 1) << l->Text;
    }
    const auto gaps = Xs(s, "xlabel");
    // Equal steps in sin^2 are unequal steps in angle, so equal gaps would mean that the labels
    // had been spaced linearly.
    EXPECT_NE(gaps[1] - gaps[0], gaps[2] - gaps[1]);
}

// On a narrow area the label step grows (1-2-5) until neighbouring labels keep a digit's width
// between them: no label overlaps, none is dropped out of step, and every long tick is labelled.
TEST_F(AxesTest, AngleLabelsKeepAGapAndAnEvenStepOnNarrowAreas) {
    struct Case {
        std::uint8_t unit;
        int W;
        float start, end;
    };
    // For 4-theta on 200 pixels the plot is 169 pixels wide for 120 units. A step of 10 is 14
    // pixels, which leaves 2 between two-digit labels; a step of 20 is 28 pixels and leaves 10
    // even between three-digit ones.
    for (const Case& c : {Case{3, 200, 20, 80}, Case{3, 320, 20, 80}, Case{2, 120, 20, 80}, Case{2, 260, 10, 140},
                          Case{1, 90, 20, 80}, Case{4, 260, 20, 140}, Case{2, 200, 30.5f, 31.7f}, Case{2, kAxesW, 20, 80}}) {
        SCOPED_TRACE("unit " + std::to_string(c.unit) + " width " + std::to_string(c.W) + " window " +
                     std::to_string(c.start) + ".." + std::to_string(c.end));
        const Scene s = XAxis(c.unit, c.W, c.start, c.end);
        const auto labels = s.WithRole("xlabel");
        ASSERT_GE(labels.size(), 2u);
        const double step = std::stod(labels[1]->Text) - std::stod(labels[0]->Text);
        for (std::size_t k = 1; k < labels.size(); ++k) {
            // Labels are centred on their X at 6 pixels a character, so each reaches 3 pixels per
            // character to either side. The gap runs from the right end of one label to the left
            // end of the next.
            const int gap = (labels[k]->Points[0].X - 3 * static_cast<int>(labels[k]->Text.size())) -
                            (labels[k - 1]->Points[0].X + 3 * static_cast<int>(labels[k - 1]->Text.size()));
            EXPECT_GE(gap, 6) << labels[k - 1]->Text << " " << labels[k]->Text;
            EXPECT_NEAR(std::stod(labels[k]->Text) - std::stod(labels[k - 1]->Text), step, 1e-9) << labels[k]->Text;
        }
        EXPECT_EQ(s.WithRole("xmajor").size(), labels.size());
        // The secondary graph's grid of the same window and width stands at the labels.
        TMeasurementParameter scan;
        // The grid takes its window from the scan and its unit from the options, which the XAxis
        // call above has just set; drawing the grid first would use the previous case's unit.
        scan.STARTPOSITION = c.start, scan.ENDPOSITION = c.end;
        Scene grid;
        DrawSecondXGrid(grid, metrics, o, scan, c.W, 300, false);
        std::vector<int> inside;
        // Only labels strictly between the frame's sides get a grid line, as a line on or past a
        // side is not drawn.
        for (const int x : Xs(s, "xlabel"))
            if (c.W / 9.1 < x && x < c.W / 1.049) inside.push_back(x);
        EXPECT_EQ(Xs(grid, "secondgrid"), inside);
    }
    // A wide area keeps the table's step.
    EXPECT_EQ(Texts(XAxis(3), "xlabel").size(), 13u);  // 40, 50, ... 160
}

// A zoomed window is labelled in between as a wide one is: at least three labels at an even
// 1-2-5 step, whatever the window and the width of the area.
TEST_F(AxesTest, ZoomedWindowsGetIntermediateLabels) {
    struct Case {
        float start, end;
    };
    for (const Case& c : {Case{30, 40}, Case{30.01f, 39.99f}, Case{29.97f, 40.03f}, Case{30, 32}, Case{30, 31},
                          Case{34.5f, 35.5f}, Case{30, 45}, Case{5, 120}, Case{20, 80}}) {
        for (const int W : {300, 450, 650, 1000, kAxesW}) {
            SCOPED_TRACE("window " + std::to_string(c.start) + ".." + std::to_string(c.end) + " width " +
                         std::to_string(W));
            const auto labels = Texts(XAxis(2, W, c.start, c.end), "xlabel");
            ASSERT_GE(labels.size(), 3u);
            const double step = std::stod(labels[1]) - std::stod(labels[0]);
            // The small addition keeps a step that subtraction left a hair below a power of ten in
            // its own decade. Without it, 0.0999999 would fall into the 0.01 decade and give a
            // mantissa near 10 instead of 1.
            const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            const double mantissa = step / decade;
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 ||
                        std::fabs(mantissa - 5) < 1e-6)
                << step;
            for (std::size_t k = 1; k < labels.size(); ++k)
                EXPECT_NEAR(std::stod(labels[k]) - std::stod(labels[k - 1]), step, 1e-9) << labels[k];
        }
    }
}

TEST_F(AxesTest, DSpacingRunsRightToLeftAndDropsOverlappingLabels) {
    // Bragg's law, d = wavelength / (2 sin theta), turns the window's ends round: 20 degrees is
    // the largest d and 80 degrees the smallest. Labels at whole d values must therefore lie
    // between 1.198 and 4.436.
    EXPECT_NEAR(TwoThetaToD(20, o.RADIATION), 4.436, 0.001);
    EXPECT_NEAR(TwoThetaToD(80, o.RADIATION), 1.198, 0.001);
    const Scene wide = XAxis(5);
    EXPECT_EQ(Texts(wide, "xlabel"), (std::vector<std::string>{"2.00", "3.00", "4.00"}));
    const auto xs = Xs(wide, "xlabel");
    EXPECT_GT(xs[0], xs[1]);
    EXPECT_GT(xs[1], xs[2]);
    EXPECT_EQ(wide.WithRole("xminor").size(), 6u);  // 1.5, 2.0, ... 4.0
    EXPECT_EQ(Texts(wide, "xcaption"), std::vector<std::string>{"d-spacing [\xC5]"});

    // On a narrow area "4.00" would overlap "3.00": it goes with its long tick, the minor stays.
    const Scene narrow = XAxis(5, 150);
    EXPECT_EQ(Texts(narrow, "xlabel"), (std::vector<std::string>{"2.00", "3.00"}));
    EXPECT_EQ(narrow.WithRole("xmajor").size(), 2u);
    EXPECT_EQ(narrow.WithRole("xminor").size(), 6u);
}

TEST_F(AxesTest, EmptyOrInvertedWindowDrawsOnlyTheCaption) {
    for (std::uint8_t unit = 1; unit <= 5; ++unit) {
        // Equal ends leave no range to divide by, so no scale may place a tick, yet the caption
        // must still appear.
        const Scene s = XAxis(unit, kAxesW, 50, 50);
        EXPECT_TRUE(s.WithRole("xminor").empty()) << int(unit);
        EXPECT_EQ(s.WithRole("xcaption").size(), 1u);
    }
    // A caption that does not fit under the frame is left out.
    XAxisContext c;
    // The frame ends at 60 / 1.17 = 51, which leaves 9 pixels for 12-pixel text.
    c.W = kAxesW, c.H = 60, c.Start = 20, c.End = 80;
    Scene s;
    DrawXAxis(s, metrics, o, c);
    EXPECT_TRUE(s.WithRole("xcaption").empty());
}

TEST_F(AxesTest, PositionLabelsStayWhollyInsideALowArea) {
    // 12-pixel text (9 above the baseline) under a frame at H / 1.17 + 1: at 1000 pixels the
    // labels hang under their long ticks; at 95 they move up to end on the area's bottom; at 85
    // they stop just under the axis, their baseline still inside; at 70 even that row would cut
    // the digits, so no label is drawn. The ticks are the same in all cases.
    const struct {
        // At 95 the top is 95 - 12 = 83. At 85 the label starts 2 pixels under the axis at 73, and
        // its baseline 75 + 9 = 84 still fits; at 70 the same rule gives 62 + 9 = 71, which is
        // outside.
        int H;
        int top;  // label top, -1: none
    } cases[] = {{1000, 876}, {95, 83}, {85, 75}, {70, -1}};
    for (const auto& c : cases) {
        XAxisContext x;
        x.W = kAxesW, x.H = c.H, x.Start = 20, x.End = 80;
        Scene s;
        DrawXAxis(s, metrics, o, x);
        EXPECT_EQ(s.WithRole("xmajor").size(), 7u) << c.H;
        const auto labels = s.WithRole("xlabel");
        EXPECT_EQ(labels.size(), c.top < 0 ? 0u : 7u) << c.H;
        for (const SceneItem* label : labels) {
            EXPECT_EQ(label->Points[0].Y, c.top) << c.H;
            EXPECT_LE(label->Points[0].Y + 9, c.H);
            EXPECT_GT(label->Points[0].Y, s.WithRole("xmajor")[0]->Points[0].Y);  // under the axis line
        }
    }
}

TEST_F(AxesTest, SecondaryGridFollowsTheLabelsOfTheWindow) {
    TMeasurementParameter scan;
    scan.STARTPOSITION = 20, scan.ENDPOSITION = 80;
    o.GRIDSTYLE = 2;
    struct Case {
        std::uint8_t unit;
        std::size_t lines;
    };
    // The window end lies a pixel right of the frame (W / 1.185 reaches past W / 1.049): no line there.
    for (const Case& c : {Case{2, 6}, Case{1, 3}, Case{5, 6}, Case{0, 0}}) {
        o.ANGLESCALE = c.unit;
        Scene s;
        DrawSecondXGrid(s, metrics, o, scan, kAxesW, 300, false);
        const auto lines = s.WithRole("secondgrid");
        EXPECT_EQ(lines.size(), c.lines) << int(c.unit);
        if (lines.empty()) continue;
        // The grid style set above arrives as the pen's third value.
        EXPECT_EQ(lines[0]->Pen, (ScenePen{o.BORDERCOLOR, 1, 2}));
        EXPECT_EQ(lines[0]->Points[0].Y, 31);  // 300 / 9.6
        EXPECT_EQ(lines[0]->Points[1].Y, 268);  // 300 / 1.12
    }
    Scene frame;
    DrawSecondGraphFrame(frame, o, kAxesW, 300);
    ASSERT_EQ(frame.Items.size(), 1u);
    EXPECT_EQ(frame.Items[0].Box.Bottom, 268);
    EXPECT_EQ(frame.Items[0].Brush.Color, o.GRAFBACKCOLOR);
}

class YAxisTest : public AxesTest {
protected:
    // The time per step of 2 matters only when INTENUNITS is on, where it halves the labelled
    // values.
    Scene YAxis(std::uint8_t scale, int min, int max) {
        o.INTENSCALE = scale;
        TMeasurementParameter scan;
        scan.IMIN = min, scan.IMAX = max, scan.SCANSTEPTIME = 2;
        Scene s;
        DrawYAxis(s, metrics, o, scan, kAxesW, kAxesH, false);
        return s;
    }
};

TEST_F(YAxisTest, LogarithmicScaleLabelsDecadesAndTicksTheirMultiples) {
    // The scan's maximum gets no tick of its own here: the last decade stops at 4000, although the
    // scale reaches 5000.
    const Scene s = YAxis(3, 0, 5000);
    EXPECT_EQ(Texts(s, "ylabel"), (std::vector<std::string>{"1", "10", "100", "1000"}));
    EXPECT_EQ(s.WithRole("ytick").size(), 9u + 9u + 9u + 4u);  // 1..9, 10..90, 100..900, 1000..4000
    EXPECT_EQ(s.WithRole("ymajor").size(), 4u);
    const auto ticks = s.WithRole("ytick");
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i]->Points[0].Y, ticks[i - 1]->Points[0].Y);
    EXPECT_LE(ticks.front()->Points[0].Y, std::lround(kAxesH / 1.17) - 2);  // never on the bottom line
}

TEST_F(YAxisTest, LinearAndSquareRootLabelsAndUnits) {
    const Scene linear = YAxis(1, 0, 5000);
    EXPECT_EQ(Texts(linear, "ylabel"), (std::vector<std::string>{"0", "2000", "4000"}));
    EXPECT_EQ(Texts(linear, "ycaption"), std::vector<std::string>{"Counts"});
    EXPECT_EQ(linear.WithRole("ylabel").front()->Points[0].Y, std::lround(kAxesH / 1.17));

    const Scene root = YAxis(2, 0, 10000);  // ticks at roots 0, 50, 100, labelled with their squares
    EXPECT_EQ(Texts(root, "ylabel"), (std::vector<std::string>{"0", "2500", "10000"}));
    const auto rootTicks = root.WithRole("ymajor");
    // Root 50 is half of root 100, so its tick stands at half the scale height even though its
    // label, 2500, is a quarter of the maximum.
    EXPECT_EQ(rootTicks[1]->Points[0].Y, std::lround(kAxesH / 1.17 - kAxesH / 1.33 / 2));

    o.INTENUNITS = true;  // counts per second: divided by the time per step (2 s)
    // The maximum becomes 5000 / 2 = 2500 counts per second, so the step drops from 2000 to 1000.
    // This draw comes last because the unit option stays on.
    const Scene cps = YAxis(1, 0, 5000);
    EXPECT_EQ(Texts(cps, "ycaption"), std::vector<std::string>{"Counts/s"});
    EXPECT_EQ(Texts(cps, "ylabel"), (std::vector<std::string>{"0", "1000", "2000"}));
}

TEST_F(YAxisTest, FlatScanDrawsOnlyTheCaption) {
    // With minimum and maximum equal there is no intensity range to scale, so neither ticks nor
    // labels may be placed.
    const Scene s = YAxis(1, 0, 0);
    EXPECT_EQ(s.Items.size(), 1u);
    EXPECT_EQ(s.Items[0].Role, "ycaption");
}

// Above the frame the caption stands 1.1 text heights high; on a low area (the additional
// graphics) it keeps to the top edge rather than losing its upper part.
TEST_F(YAxisTest, CaptionStaysInsideALowArea) {
    TMeasurementParameter scan;
    scan.IMIN = 0, scan.IMAX = 100;
    // At a height of 80 the caption would start at 8.3 - 13.2, above the area, so it is held at 0.
    for (const auto& [H, y] : {std::pair{kAxesH, 91}, std::pair{80, 0}, std::pair{40, 0}}) {
        Scene s;
        DrawYAxis(s, metrics, o, scan, kAxesW, H, false);
        ASSERT_EQ(s.WithRole("ycaption").size(), 1u);
        EXPECT_EQ(s.WithRole("ycaption")[0]->Points[0].Y, y) << H;  // 1000 / 9.6 - 13.2
    }
}

// In a small window the top label would sit under the caption: it is left out there, and kept
// where the graph is wide enough for both.
TEST_F(YAxisTest, TopLabelNeverRunsIntoTheCaption) {
    struct Case {
        std::uint8_t scale;
        int W, H;
        bool topLabelShown;
    };
    for (const Case& c : {Case{1, 700, 400, false}, Case{1, kAxesW, kAxesH, true}, Case{3, 700, 400, false}}) {
        o.INTENSCALE = c.scale;
        TMeasurementParameter scan;
        // The logarithmic scale leaves out a tick at the maximum itself, so the maximum is set one
        // count higher to make 100000 a candidate for a label.
        scan.IMIN = 0, scan.IMAX = c.scale == 3 ? 100001 : 100000;
        Scene s;
        DrawYAxis(s, metrics, o, scan, c.W, c.H, false);
        const SceneItem& caption = *s.WithRole("ycaption").at(0);
        const int captionRight = caption.Points[0].X + metrics.TextWidth(caption.Text, {});
        const int captionBottom = caption.Points[0].Y + 12;
        bool topShown = false;
        for (const SceneItem* l : s.WithRole("ylabel")) {
            // Intensity labels end at their X and are centred on their Y, whereas the caption
            // starts at its X and hangs from its Y. A collision needs both rows and columns to
            // overlap; on the large area the rows still do, and only the width keeps the two
            // apart.
            const int left = l->Points[0].X - metrics.TextWidth(l->Text, {});
            const bool rows = l->Points[0].Y - 6 < captionBottom && l->Points[0].Y + 6 > caption.Points[0].Y;
            EXPECT_FALSE(rows && left < captionRight) << l->Text << " at " << c.W << "x" << c.H;
            topShown = topShown || l->Text == "100000";
        }
        EXPECT_EQ(topShown, c.topLabelShown) << c.W << "x" << c.H;
        EXPECT_GE(s.WithRole("ylabel").size(), 2u);  // only the colliding label goes
    }
}

TEST_F(YAxisTest, OverlappingLabelsAreSkippedFromTheBottomUp) {
    o.INTENSCALE = 1;
    TMeasurementParameter scan;
    scan.IMIN = 0, scan.IMAX = 100;
    Scene s;
    DrawYAxis(s, metrics, o, scan, kAxesW, 30, false);  // ticks 50 counts and 11 pixels apart: 0 and 100 labelled
    // Skipping a label leaves its tick in place: 50 lies 11 pixels above 0, less than the 12-pixel
    // text height, while 100 lies 22 above and fits.
    EXPECT_EQ(s.WithRole("ymajor").size(), 3u);
    EXPECT_EQ(Texts(s, "ylabel"), (std::vector<std::string>{"0", "100"}));
    const auto labels = s.WithRole("ylabel");
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_GE(labels[i - 1]->Points[0].Y - labels[i]->Points[0].Y, 12);
}

}  // namespace
}  // namespace qv
