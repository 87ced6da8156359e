#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Paths.h"
#include "engines/IsoChartEngine.h"
#include "engines/IsoContours.h"

namespace qv {
namespace {

IsoGridData Grid(std::int32_t columns, std::int32_t rows, double (*f)(double, double)) {
    IsoGridData g;
    g.Columns = columns;
    g.Rows = rows;
    for (std::int32_t r = 0; r < rows; ++r)
        for (std::int32_t c = 0; c < columns; ++c) g.Z.push_back(f(c, r));
    return g;
}

// The value of the grid at a point on a cell edge, interpolated along the edge.
double OnEdge(const IsoGridData& g, const IsoPoint& p) {
    const double c = std::floor(p.x), r = std::floor(p.y);
    const auto at = [&](double cc, double rr) {
        return g.At(static_cast<std::int32_t>(std::min<double>(cc, g.Columns - 1)),
                    static_cast<std::int32_t>(std::min<double>(rr, g.Rows - 1)));
    };
    if (p.x == c) return at(c, r) + (p.y - r) * (at(c, r + 1) - at(c, r));
    return at(c, r) + (p.x - c) * (at(c + 1, r) - at(c, r));
}

TEST(IsoContoursTest, MarchingSquaresCloseALoopAroundAPeak) {
    const IsoGridData cone = Grid(7, 7, [](double c, double r) { return 10 - std::hypot(c - 3, r - 3); });
    std::vector<IsoSegment> segments;
    ContourSegments(cone, 7.5, segments);
    ASSERT_GE(segments.size(), 8u);
    std::map<std::pair<long, long>, int> ends;
    for (const IsoSegment& s : segments) {
        for (const IsoPoint& p : {s.a, s.b}) {
            EXPECT_NEAR(OnEdge(cone, p), 7.5, 1e-9);
            EXPECT_DOUBLE_EQ(p.z, 7.5);
            ++ends[{std::lround(p.x * 1e6), std::lround(p.y * 1e6)}];
        }
    }
    // Closed: every end point is shared by exactly two segments.
    for (const auto& [point, count] : ends) EXPECT_EQ(count, 2) << point.first << "," << point.second;
    // Nothing at a level outside the grid's values.
    segments.clear();
    ContourSegments(cone, 11, segments);
    EXPECT_TRUE(segments.empty());
}

TEST(IsoContoursTest, SaddlesFollowTheAsymptoticDecider) {
    // Corners (0,0) and (1,1) at 1, the others at 0: the bilinear surface's saddle value is 0.5.
    const IsoPoint cell[4] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const auto cutCorners = [&](double level) {
        std::vector<IsoSegment> segments;
        CellSegments(cell, level, segments);
        std::vector<std::string> corners;
        for (const IsoSegment& s : segments) {
            const double mx = (s.a.x + s.b.x) / 2, my = (s.a.y + s.b.y) / 2;
            corners.push_back(std::to_string(std::lround(mx)) + std::to_string(std::lround(my)));
        }
        std::sort(corners.begin(), corners.end());
        return corners;
    };
    // Below the saddle value the high corners are joined: the low corners (1,0) and (0,1) are cut off.
    EXPECT_EQ(cutCorners(0.4), (std::vector<std::string>{"01", "10"}));
    // Above it the high corners (0,0) and (1,1) stand apart.
    EXPECT_EQ(cutCorners(0.6), (std::vector<std::string>{"00", "11"}));
}

double Area(const std::vector<IsoPoint>& poly) {
    double a = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const IsoPoint& p = poly[i];
        const IsoPoint& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::abs(a) / 2;
}

TEST(IsoContoursTest, ZonesCutACellWithoutGapsOrOverlaps) {
    // z rises across the unit cell from 0 to 1.
    const std::vector<IsoPoint> cell = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}};
    EXPECT_NEAR(Area(ClipToBand(cell, 0.25, 0.75)), 0.5, 1e-12);
    const std::vector<double> levels = ContourLevels(0, 1, 4);
    ASSERT_EQ(levels, (std::vector<double>{0.25, 0.5, 0.75}));
    double total = 0;
    for (std::size_t k = 0; k <= levels.size(); ++k) {
        const double lo = k == 0 ? -1e300 : levels[k - 1], hi = k < levels.size() ? levels[k] : 1e300;
        total += Area(ClipToBand(cell, lo, hi));
    }
    EXPECT_NEAR(total, 1, 1e-12);
    EXPECT_TRUE(ClipToBand(cell, 2, 3).empty());
    EXPECT_EQ(ZoneOf(-5, levels), 0);
    EXPECT_EQ(ZoneOf(0.5, levels), 2);  // a value on a level belongs to the zone above it
    EXPECT_EQ(ZoneOf(9, levels), 3);
}

TEST(IsoContoursTest, ReducingTheGridKeepsEveryPeak) {
    IsoGridData g = Grid(10000, 3, [](double, double) { return 1.0; });
    g.Z[1 * 10000 + 7777] = 50;  // one point of one row
    std::vector<double> columnOf, rowOf;
    const IsoGridData small = ReduceGrid(g, 0, 9999, 100, 2, columnOf, rowOf);
    EXPECT_EQ(small.Columns, 100);
    EXPECT_EQ(small.Rows, 2);  // rows 0 and 1 in one, row 2 alone
    EXPECT_DOUBLE_EQ(*std::max_element(small.Z.begin(), small.Z.end()), 50);
    EXPECT_DOUBLE_EQ(small.At(77, 0), 50);
    EXPECT_DOUBLE_EQ(small.At(77, 1), 1);
    EXPECT_DOUBLE_EQ(columnOf[77], 7749.5);
    EXPECT_EQ(rowOf, (std::vector<double>{0.5, 2}));
}

TEST(IsoContoursTest, StyleFilesAreCheckedLineByLine) {
    test::TempConfig config;
    const std::string file = config.Path("styles.sty");
    struct Case {
        const char* text;
        std::size_t zones;  // 0: refused
    };
    const Case cases[] = {
        {"# comment\r\n0 0 255\r\n\r\n255 0 0\r\n", 2},
        {"  10\t20 30  \n40 50 60\n70 80 90\n", 3},
        {"0 0 255\n", 0},
        {"0 0 256\n1 1 1\n", 0},
        {"0 0\n1 1 1\n", 0},
        {"0 0 0 0\n1 1 1\n", 0},
        {"red green blue\n1 1 1\n", 0},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary) << c.text;
        if (c.zones == 0) {
            EXPECT_THROW(ReadContourStyles(file), Exception) << c.text;
            continue;
        }
        EXPECT_EQ(ReadContourStyles(file).size(), c.zones) << c.text;
    }
    std::ofstream(file, std::ios::binary) << "255 128 0\n0 0 0\n";
    EXPECT_EQ(ReadContourStyles(file)[0], 0x0080FF);  // stored as 0x00BBGGRR
    EXPECT_THROW(ReadContourStyles(config.Path("missing.sty")), Exception);
    // The table that ships with the program.
    EXPECT_EQ(ReadContourStyles(ProgramFolder() + "Contour.sty").size(), 12u);
}

class IsoChartEngineTest : public ::testing::Test {
protected:
    IsoChartEngineTest() {
        e.SetViewport(600, 400);
        e.SetColumnCount(101);
        e.SetRowCount(11);
        for (int r = 1; r <= 11; ++r)
            for (int c = 1; c <= 101; ++c) e.SetValue(c, r, c + 10.0 * r);
    }
    void MouseDrag(int x0, int y0, int x1, int y1) {
        e.HandleInput(kIsoMsgLeftDown, 0, 0, x0, y0);
        e.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, (x0 + x1) / 2, (y0 + y1) / 2);
        e.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, x1, y1);
        e.HandleInput(kIsoMsgLeftUp, 0, 0, x1, y1);
    }
    void Map(std::int32_t start, std::int32_t drag, std::int32_t end, std::int32_t cancel) {
        e.ResetActionMaps();
        e.AddActionMap(kIsoMsgLeftDown, 0, 0, start);
        e.AddActionMap(kIsoMsgMouseMove, kIsoModLeftButton, 0, drag);
        e.AddActionMap(kIsoMsgLeftUp, 0, 0, end);
        e.AddActionMap(kIsoMsgKeyDown, kIsoModLeftButton, kIsoKeyEscape, cancel);
    }
    IsoChartEngine e;
};

TEST_F(IsoChartEngineTest, ZoomRectangleSelectsPartOfThePlaneAndResetShowsItAll) {
    Map(kIsoActZoomStart, kIsoActZoom, kIsoActZoomEnd, kIsoActZoomCancel);
    const double x25 = e.PlaneX(25), x75 = e.PlaneX(75), y2 = e.PlaneY(2), y8 = e.PlaneY(8);
    MouseDrag(static_cast<int>(std::lround(x25)), static_cast<int>(std::lround(y8)), static_cast<int>(std::lround(x75)),
              static_cast<int>(std::lround(y2)));
    double c0, c1, r0, r1;
    e.ShownPlane(c0, c1, r0, r1);
    EXPECT_NEAR(c0, 25, 0.5);
    EXPECT_NEAR(c1, 75, 0.5);
    EXPECT_NEAR(r0, 2, 0.1);
    EXPECT_NEAR(r1, 8, 0.1);
    // A rectangle dragged and dropped with Escape changes nothing.
    e.HandleInput(kIsoMsgLeftDown, 0, 0, 100, 100);
    e.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, 300, 300);
    EXPECT_TRUE(e.ZoomBand().Valid);
    EXPECT_TRUE(e.HandleInput(kIsoMsgKeyDown, kIsoModLeftButton, kIsoKeyEscape, 300, 300));
    EXPECT_FALSE(e.ZoomBand().Valid);
    e.HandleInput(kIsoMsgLeftUp, 0, 0, 300, 300);
    double d0, d1, s0, s1;
    e.ShownPlane(d0, d1, s0, s1);
    EXPECT_EQ(std::vector<double>({d0, d1, s0, s1}), std::vector<double>({c0, c1, r0, r1}));
    e.CallAction(kIsoActReset, 0, 0);
    e.ShownPlane(c0, c1, r0, r1);
    EXPECT_EQ(std::vector<double>({c0, c1, r0, r1}), std::vector<double>({0, 100, 0, 10}));
}

TEST_F(IsoChartEngineTest, AGridPlacedAnewShowsItsWholePlane) {
    Map(kIsoActZoomStart, kIsoActZoom, kIsoActZoomEnd, kIsoActZoomCancel);
    const auto zoom = [&] {
        MouseDrag(static_cast<int>(e.PlaneX(25)), static_cast<int>(e.PlaneY(8)), static_cast<int>(e.PlaneX(75)),
                  static_cast<int>(e.PlaneY(2)));
    };
    const auto shown = [&] {
        double c0, c1, r0, r1;
        e.ShownPlane(c0, c1, r0, r1);
        return std::vector<double>({c0, c1, r0, r1});
    };
    // The same grid loaded again (a rebuild of the view) keeps the zoomed part.
    zoom();
    const std::vector<double> zoomed = shown();
    ASSERT_NE(zoomed, std::vector<double>({0, 100, 0, 10}));
    e.SetXOrigin(0);
    e.SetXStep(1);
    e.SetColumnCount(101);
    e.SetRowCount(11);
    EXPECT_EQ(shown(), zoomed);
    // Another size, origin or step: the part no longer means the same positions and scans.
    e.SetRowCount(3);
    EXPECT_EQ(shown(), std::vector<double>({0, 100, 0, 2}));
    for (auto place : {+[](IsoChartEngine& c) { c.SetXOrigin(10); }, +[](IsoChartEngine& c) { c.SetXStep(0.02); },
                       +[](IsoChartEngine& c) { c.SetYOrigin(2); }, +[](IsoChartEngine& c) { c.SetYStep(2); }}) {
        zoom();
        ASSERT_NE(shown(), std::vector<double>({0, 100, 0, 2}));
        place(e);
        EXPECT_EQ(shown(), std::vector<double>({0, 100, 0, 2}));
    }
}

TEST(IsoAxisTicksTest, MultiplesOfOneTwoOrFiveInsideTheRange) {
    const float step = 0.04f;  // a scan's step, single precision
    const struct {
        double lo, hi;
        std::int32_t limit;
        bool whole;
        std::vector<double> ticks;
    } cases[] = {
        {0, 10, 11, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, 10, 6, false, {0, 2, 4, 6, 8, 10}},
        {3, 17, 4, false, {5, 10, 15}},
        // Grid ends 5 + 875 and 10 + 500 single-precision steps fall a little short of 40 and 30.
        {5, 5 + 875 * double(step), 14, false, {5, 10, 15, 20, 25, 30, 35, 40}},
        {10, 10 + 500 * double(step), 14, false, {10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
        {1, 3, 14, true, {1, 2, 3}},
        {1.2, 1.8, 14, true, {}},
        {5, 5, 14, false, {}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got = IsoAxisTicks(c.lo, c.hi, c.limit, c.whole);
        ASSERT_EQ(got.size(), c.ticks.size()) << c.lo << ".." << c.hi;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.ticks[i], 1e-9) << c.lo << ".." << c.hi;
        EXPECT_LE(got.size(), static_cast<std::size_t>(c.limit));
    }
}

TEST(IsoLegendTest, LevelValuesKeepAtLeastALineApart) {
    const struct {
        double zone, text;
        std::int32_t stride;
    } cases[] = {{25, 14, 1}, {14, 14, 1}, {13.9, 14, 2}, {11, 14, 2}, {7, 14, 2}, {6.9, 14, 3}, {0, 14, 1}, {1e-9, 14, 64}};
    for (const auto& c : cases) EXPECT_EQ(IsoLegendLabelStride(c.zone, c.text), c.stride) << c.zone;
}

TEST_F(IsoChartEngineTest, RotateMoveAndScaleChangeTheSurfaceViewUntilReset) {
    e.SetMeshed(true);
    const IsoViewParameters initial = e.View();
    // Rotation about z only: the tilt stays.
    Map(kIsoActModifyStart, kIsoActRotate, kIsoActModifyEnd, kIsoActModifyCancel);
    e.CallAction(kIsoActRotateAboutZ, 0, 0);
    MouseDrag(100, 100, 160, 140);
    EXPECT_DOUBLE_EQ(e.View().Azimuth, initial.Azimuth + 30);
    EXPECT_DOUBLE_EQ(e.View().Elevation, initial.Elevation);
    // Free rotation tilts too.
    e.CallAction(kIsoActRotateFree, 0, 0);
    MouseDrag(100, 100, 100, 120);
    EXPECT_DOUBLE_EQ(e.View().Elevation, initial.Elevation + 10);
    // Escape during a gesture restores the view it started from.
    const IsoViewParameters before = e.View();
    e.HandleInput(kIsoMsgLeftDown, 0, 0, 0, 0);
    e.HandleInput(kIsoMsgMouseMove, kIsoModLeftButton, 0, 200, 200);
    EXPECT_NE(e.View().Azimuth, before.Azimuth);
    e.HandleInput(kIsoMsgKeyDown, kIsoModLeftButton, kIsoKeyEscape, 200, 200);
    EXPECT_DOUBLE_EQ(e.View().Azimuth, before.Azimuth);
    EXPECT_DOUBLE_EQ(e.View().Elevation, before.Elevation);
    // A move without the button held matches no entry.
    EXPECT_FALSE(e.HandleInput(kIsoMsgMouseMove, 0, 0, 5, 5));
    Map(kIsoActModifyStart, kIsoActMove, kIsoActModifyEnd, kIsoActModifyCancel);
    const auto centre = e.Project(50, 5, e.ZMin());
    MouseDrag(10, 10, 40, -10);
    const auto moved = e.Project(50, 5, e.ZMin());
    EXPECT_NEAR(moved.X - centre.X, 30, 1e-9);
    EXPECT_NEAR(moved.Y - centre.Y, -20, 1e-9);
    Map(kIsoActModifyStart, kIsoActScale, kIsoActModifyEnd, kIsoActModifyCancel);
    MouseDrag(10, 200, 10, 50);  // upwards: larger
    EXPECT_GT(e.View().Scale, 2);
    e.CallAction(kIsoActReset, 0, 0);
    EXPECT_DOUBLE_EQ(e.View().Azimuth, initial.Azimuth);
    EXPECT_DOUBLE_EQ(e.View().Elevation, initial.Elevation);
    EXPECT_DOUBLE_EQ(e.View().Scale, 1);
    EXPECT_DOUBLE_EQ(e.View().OffsetX, 0);
    EXPECT_DOUBLE_EQ(e.View().OffsetY, 0);
}

TEST_F(IsoChartEngineTest, ZoomOnTheSurfaceMagnifiesTheRectangleIntoThePlot) {
    e.SetShaded(true);
    Map(kIsoActZoomStart, kIsoActZoom, kIsoActZoomEnd, kIsoActZoomCancel);
    const IsoChartEngine::Layout l = e.ComputeLayout();
    const auto corner = e.Project(0, 0, e.ZMin());
    const int x = static_cast<int>(std::lround(corner.X)), y = static_cast<int>(std::lround(corner.Y));
    MouseDrag(x - 20, y - 20, x + 20, y + 20);
    const auto after = e.Project(0, 0, e.ZMin());
    // The mouse hit whole pixels: up to half a pixel off, magnified.
    const double slack = 0.5 * e.View().Scale + 1e-9;
    EXPECT_NEAR(after.X, (l.Plot.Left + l.Plot.Right) / 2, slack);
    EXPECT_NEAR(after.Y, (l.Plot.Top + l.Plot.Bottom) / 2, slack);
    EXPECT_NEAR(e.View().Scale, std::min(l.Plot.Width(), l.Plot.Height()) / 40, 1e-9);
}

TEST_F(IsoChartEngineTest, SeenFromAboveTheSurfaceIsThePlane) {
    e.SetMeshed(true);
    Map(kIsoActModifyStart, kIsoActRotate, kIsoActModifyEnd, kIsoActModifyCancel);
    const IsoViewParameters v = e.View();
    // Turn to azimuth 0 and tilt to 90 degrees.
    MouseDrag(0, 0, static_cast<int>(-v.Azimuth * 2), static_cast<int>((90 - v.Elevation) * 2));
    ASSERT_DOUBLE_EQ(e.View().Azimuth, 0);
    ASSERT_DOUBLE_EQ(e.View().Elevation, 90);
    const auto low = e.Project(30, 4, e.ZMin()), high = e.Project(30, 4, e.ZMax());
    EXPECT_NEAR(low.X, high.X, 1e-9);
    EXPECT_NEAR(low.Y, high.Y, 1e-9);
    EXPECT_GT(high.Depth, low.Depth);
    EXPECT_GT(e.Project(60, 4, 0).X, low.X);  // x to the right
    EXPECT_LT(e.Project(30, 8, 0).Y, low.Y);  // later scans further up
}

TEST_F(IsoChartEngineTest, RefusesWhatItCannotDo) {
    EXPECT_THROW(e.SetValue(0, 1, 1), Exception);
    EXPECT_THROW(e.SetValue(102, 1, 1), Exception);
    EXPECT_THROW(e.SetValue(1, 12, 1), Exception);
    EXPECT_THROW(e.CallAction(12, 0, 0), Exception);
    EXPECT_THROW(e.SetDataLayout(2), Exception);
    EXPECT_THROW(e.SetColumnCount(-1), Exception);
    EXPECT_THROW(e.SetRowCount(2'000'000'000), Exception);
    EXPECT_NO_THROW(e.SetDataLayout(1));
    // The grid is still the one loaded.
    EXPECT_EQ(e.Grid().Columns, 101);
    EXPECT_DOUBLE_EQ(e.ZMin(), 11);
    EXPECT_DOUBLE_EQ(e.ZMax(), 211);
    EXPECT_EQ(e.Levels().size(), 9u);  // the chart's own 10 zones
}

}  // namespace
}  // namespace qv
