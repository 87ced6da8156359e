#include <cmath>

#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/MainGraphics.h"
#include "graphics/MultiScanViews.h"

namespace qv {
namespace {

constexpr int kW = 1050, kH = 600;

class MultiScanViewsTest : public ::testing::Test {
protected:
    MultiScanViewsTest() : doc(1) { test::DrawingOptions(doc.Options); }
    // n visible scans 20..40 deg, counts rising with the position (scan k k+1 times higher).
    void MakeScans(int n) {
        doc.Scans.clear();
        for (int k = 0; k < n; ++k) {
            doc.Scans.push_back(test::MakeScan(20, 0.02f, 1001, [k](float p) { return static_cast<int>((p - 20) * 10 * (k + 1)); }));
            doc.Scans.back().SCANVISIBLE = true;
            doc.Scans.back().MPLINECOLOR = 0x100 * k;
        }
        doc.Rescale3D();
    }
    Scene Build(std::uint8_t mode, bool toMetafile = false, MainGraphicsResult* result = nullptr) {
        doc.Views.MainView = mode;
        Scene s;
        AnalyzeViewRequest r;
        r.W = kW, r.H = kH, r.ToMetafile = toMetafile;
        const MainGraphicsResult out = BuildMainGraphics(s, metrics, doc, r);
        if (result) *result = out;
        return s;
    }
    Document doc;
    test::FixedMetrics metrics;
};

TEST_F(MultiScanViewsTest, FewerThanTwoVisibleScansShowTheAnalyzeView) {
    MakeScans(2);
    doc.Scans[1].SCANVISIBLE = false;
    for (std::uint8_t mode : {kView2D, kView3D, kViewCompare}) {
        MainGraphicsResult r;
        const Scene s = Build(mode, false, &r);
        EXPECT_TRUE(r.FellBack) << int(mode);
        EXPECT_EQ(r.Drawn, kViewAnalyze);
        EXPECT_EQ(doc.Views.MainView, kViewAnalyze);
        EXPECT_FALSE(s.WithRole("scan").empty());  // the analyze view's curve
    }
    doc.Scans[1].SCANVISIBLE = true;
    MainGraphicsResult r;
    Build(kView2D, false, &r);
    EXPECT_FALSE(r.FellBack);
    EXPECT_EQ(r.Drawn, kView2D);
}

TEST_F(MultiScanViewsTest, PictureOf2DViewHasAWhitePlotArea) {
    MakeScans(2);
    doc.Options.GRAFBACKCOLOR = 0x123456;
    EXPECT_EQ(Build(kView2D, false).WithRole("plotarea")[0]->Brush.Color, 0x123456);
    EXPECT_EQ(Build(kView2D, true).WithRole("plotarea")[0]->Brush.Color, 0xFFFFFF);
}

TEST_F(MultiScanViewsTest, OnlyTheLastStripsCurveEndsTwoPixelsAboveItsBottom) {
    MakeScans(3);
    const Scene s = Build(kView2D);
    const auto curves = s.WithRole("scan2d");
    ASSERT_EQ(curves.size(), 3u);
    const double h = kH / 1.33 / 3;
    for (int k = 0; k < 3; ++k) {
        int lowest = 0;  // the zero count at 20 deg lies on the curve bottom
        for (const ScenePoint& p : curves[static_cast<std::size_t>(k)]->Points) lowest = std::max(lowest, p.Y);
        const double B = kH / 9.6 + (k + 1) * h;
        EXPECT_EQ(lowest, std::lround(B - (k == 2 ? 2 : 1))) << k;
    }
    EXPECT_EQ(s.WithRole("separator").size(), 2u);
}

TEST_F(MultiScanViewsTest, FlatStripHasNoTicksButItsCurve) {
    MakeScans(2);
    for (TMeasurementParameter& scan : doc.Scans) {
        for (std::int32_t& c : scan.IOBS) c = 0;
        scan.IMAXORG = scan.IMINORG = 0;
    }
    doc.Rescale3D();
    const Scene s = Build(kView2D);
    EXPECT_TRUE(s.WithRole("ylabel").empty());
    EXPECT_TRUE(s.WithRole("ymajor").empty());
    EXPECT_EQ(s.WithRole("scan2d").size(), 2u);
}

TEST_F(MultiScanViewsTest, ThreeDScansSitDeeperFromFrontToBack) {
    MakeScans(4);
    doc.Options.D3BOX = 10, doc.Options.D3XV = 5, doc.Options.D3YV = 5, doc.Options.D3SOLID = true;
    doc.Options.D3VIEWBOXWIDTH = 100;
    const Scene s = Build(kView3D);
    const int v = static_cast<int>(std::lround(kW / 9.1)), A = static_cast<int>(std::lround(kH / 1.17));
    const auto scans = s.WithRole("scan3d");  // drawn from the back
    ASSERT_EQ(scans.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        const TRect plane = scans[static_cast<std::size_t>(3 - j)]->Box;  // its floor's left corner
        EXPECT_EQ((ScenePoint{plane.Left, plane.Bottom}), (ScenePoint{v + 10 * (j + 1), A - 10 * (j + 1)})) << j;
    }
    const TRect wall = s.WithRole("backwall")[0]->Box;
    EXPECT_EQ(wall.Left, v + 50);
    EXPECT_EQ(wall.Top, std::lround(kH / 4.0) - 50);
}

TEST_F(MultiScanViewsTest, FillColoursChangeWithDepth) {
    MakeScans(3);
    doc.Options.D3SOLID = true;
    doc.Options.D3BOX = 10, doc.Options.D3XV = 5, doc.Options.D3YV = 5, doc.Options.D3VIEWBOXWIDTH = 100;
    doc.Options.D3DEPTHCUEING = 0.5f;
    EXPECT_EQ(DepthCueStep(3, 0.5f), 64);
    struct Case {
        std::uint8_t Change;
        std::int32_t Base;
        std::int32_t Back, Middle, Front;
    } cases[] = {
        {1, 0xC0C0C0, 0x808080, 0x404040, 0x000000},  // darker with depth, stopping at 0
        {2, 0x101010, 0x505050, 0x909090, 0xD0D0D0},
        {4, 0, 0xFF0000, 0x7F007F, 0x0000FF},         // blue at the back, red at the front
    };
    for (const Case& c : cases) {
        doc.Options.D3FILLCOLORCHANGE = c.Change;
        doc.Options.D3FILLCOLOR = c.Base;
        const Scene s = Build(kView3D);
        const auto scans = s.WithRole("scan3d");
        ASSERT_EQ(scans.size(), 3u);
        EXPECT_EQ(scans[0]->Brush.Color, c.Back) << int(c.Change);
        EXPECT_EQ(scans[1]->Brush.Color, c.Middle) << int(c.Change);
        EXPECT_EQ(scans[2]->Brush.Color, c.Front) << int(c.Change);
    }
}

TEST_F(MultiScanViewsTest, CompareViewDrawsFlatAndGivesTheBoxOptionsBack) {
    MakeScans(3);
    TOptional& o = doc.Options;
    o.D3BOX = 10, o.D3XV = 5, o.D3YV = 4, o.D3SOLID = true;
    const Scene s = Build(kViewCompare);
    const auto scans = s.WithRole("scan3d");
    ASSERT_EQ(scans.size(), 3u);
    EXPECT_EQ(scans[0]->Kind, ItemKind::Polyline);  // never filled
    EXPECT_TRUE(s.WithRole("backwall").empty());
    EXPECT_FALSE(s.WithRole("frame").empty());
    EXPECT_EQ(o.D3BOX, 10);
    EXPECT_EQ(o.D3YV, 4);
    EXPECT_TRUE(o.D3SOLID);
    // Also when the paint gives up.
    doc.Scans[1].SCANVISIBLE = doc.Scans[2].SCANVISIBLE = false;
    Build(kViewCompare);
    EXPECT_EQ(o.D3XV, 5);
    EXPECT_TRUE(o.D3SOLID);
}

}  // namespace
}  // namespace qv
