#include <cmath>

#include <gtest/gtest.h>

#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/MainGraphics.h"
#include "graphics/MultiScanViews.h"

namespace qv {
namespace {

constexpr int kMultiW = 1050, kMultiH = 600;

class MultiScanViewsTest : public ::testing::Test {
protected:
    MultiScanViewsTest() : doc(1, GetUserSettings()) { test::DrawingOptions(doc.Options); }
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
        r.W = kMultiW, r.H = kMultiH, r.ToMetafile = toMetafile;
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
    const double h = kMultiH / 1.33 / 3;
    for (int k = 0; k < 3; ++k) {
        int lowest = 0;  // the zero count at 20 deg lies on the curve bottom
        for (const ScenePoint& p : curves[static_cast<std::size_t>(k)]->Points) lowest = std::max(lowest, p.Y);
        const double B = kMultiH / 9.6 + (k + 1) * h;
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
    const int v = static_cast<int>(std::lround(kMultiW / 9.1)), A = static_cast<int>(std::lround(kMultiH / 1.17));
    const auto scans = s.WithRole("scan3d");  // drawn from the back
    ASSERT_EQ(scans.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        const TRect plane = scans[static_cast<std::size_t>(3 - j)]->Box;  // its floor's left corner
        EXPECT_EQ((ScenePoint{plane.Left, plane.Bottom}), (ScenePoint{v + 10 * (j + 1), A - 10 * (j + 1)})) << j;
    }
    const TRect wall = s.WithRole("backwall")[0]->Box;
    EXPECT_EQ(wall.Left, v + 50);
    EXPECT_EQ(wall.Top, std::lround(kMultiH / 4.0) - 50);
}

TEST_F(MultiScanViewsTest, ScansSelectedInTheScanListAreMarkedOnTheScreenOnly) {
    MakeScans(4);
    doc.Scans[1].SCANVISIBLE = false;  // rows 2 and 3 selected: only scan 3 (the second visible) shows
    doc.Options.D3BOX = 10, doc.Options.D3XV = 5, doc.Options.D3YV = 5, doc.Options.D3VIEWBOXWIDTH = 100;
    const auto build = [&](bool metafile, std::uint8_t mode) {
        doc.Views.MainView = mode;
        Scene s;
        AnalyzeViewRequest r;
        r.W = kMultiW, r.H = kMultiH, r.ToMetafile = metafile;
        r.SelectedScanFirst = 2, r.SelectedScanLast = 3;
        BuildMainGraphics(s, metrics, doc, r);
        return s;
    };
    const Scene s = build(false, kView3D);
    const auto marks = s.WithRole("selectedscan");
    ASSERT_EQ(marks.size(), 1u);
    // d = 10 / 4; the second scan from the front is shifted by Round(2 * 2.5 * 5) = 25.
    const int v = static_cast<int>(std::lround(kMultiW / 9.1)), A = static_cast<int>(std::lround(kMultiH / 1.17));
    EXPECT_EQ(marks[0]->Points, (std::vector<ScenePoint>{{kMultiW, A - 25}, {v + 25, A - 25}, {v + 25, 0}}));
    EXPECT_EQ(marks[0]->Pen, MakePen(0x00FF00, 2));
    EXPECT_TRUE(build(true, kView3D).WithRole("selectedscan").empty());
    EXPECT_TRUE(build(false, kViewCompare).WithRole("selectedscan").empty());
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

TEST_F(MultiScanViewsTest, CompareViewMarksPeaksLikeTheAnalyzeView) {
    // Marks above the plot over the common window, with the arrow head on a peak that is neither
    // matched nor pure K-alpha2; a peak outside the window gets no mark.
    MakeScans(2);
    doc.MultiXStart = 25, doc.MultiXEnd = 35;
    TPeakTable& p = *doc.PeakTable;
    const struct {
        float Pos;
        bool Matched;
        int Alpha2;
    } peaks[] = {{27, false, 0}, {30, true, 0}, {33, false, 2}, {38, false, 0}};
    for (const auto& k : peaks) {
        const int i = ++p.NOOFPEAKS;
        p.TWOTHETA[i] = k.Pos, p.PEAKHEIGHT[i] = 100, p.PEAKBACKGR[i] = 10;
        p.INCLUDED[i] = true, p.MATCHED[i] = k.Matched, p.ALPHA2[i] = k.Alpha2;
    }
    doc.Options.PEAKDISPLAY = 2;
    const Scene s = Build(kViewCompare);
    const auto marks = s.WithRole("peakmark");
    ASSERT_EQ(marks.size(), 3u);
    const int x27 = ValueToPixel(27, 25, 35, static_cast<float>(kMultiW / 9.1), static_cast<float>(kMultiW / 1.185));
    EXPECT_EQ(marks[0]->Points[0].X, x27);
    const auto arrows = s.WithRole("peakarrow");
    ASSERT_EQ(arrows.size(), 2u);
    for (const SceneItem* a : arrows) EXPECT_EQ(a->Points[0], marks[0]->Points[1]);
    EXPECT_TRUE(s.WithRole("peakstick").empty());  // PEAKDISPLAY 2: outside only
}

TEST_F(MultiScanViewsTest, CountsPerSecondCurvesMeetTheirAxisOnEveryScale) {
    // A plateau of 20 counts at 2 s per step is 10 counts/s: the curve must lie on the axis row
    // of 10 in the compare and 2D views, also on the logarithmic scale, where dividing the
    // counts after the mapping is not the same as before it.
    doc.Scans.clear();
    for (int k = 0; k < 2; ++k) {
        doc.Scans.push_back(test::MakeScan(20, 0.02f, 1001, [](float p) { return p < 30 ? 20 : 2000; }));
        doc.Scans.back().SCANVISIBLE = true;
        doc.Scans.back().SCANSTEPTIME = 2;
    }
    doc.Rescale3D();
    doc.Options.INTENUNITS = 1;
    for (std::uint8_t scale : {1, 2, 3}) {
        doc.Options.INTENSCALE = scale;
        const Scene s = Build(kViewCompare);
        int axisRow = -1;
        for (const SceneItem* label : s.WithRole("ylabel"))
            if (label->Text == "10") axisRow = label->Points[0].Y;
        if (scale == 3) {
            ASSERT_NE(axisRow, -1);
        } else {
            // Linear and root scales: the row of 10 counts/s by the axis's own mapping.
            axisRow = IntensityToPixel(scale, 10, 0, 1000, static_cast<float>(kMultiH / 9.6),
                                       static_cast<float>(kMultiH / 1.17), static_cast<float>(kMultiH / 1.33));
        }
        const auto scans = s.WithRole("scan3d");
        ASSERT_EQ(scans.size(), 2u);
        const ScenePoint plateau = scans[0]->Points[5];
        EXPECT_NEAR(plateau.Y, axisRow, 1) << int(scale);
    }
}

TEST_F(MultiScanViewsTest, LogarithmicStripLabelsNeverRunIntoEachOther) {
    // Counts up to 1001: each strip's decade 1000 sits at its top edge, right under the "1" at
    // the bottom of the strip above; that label is left out, the other decades stay.
    doc.Scans.clear();
    for (int k = 0; k < 3; ++k) {
        doc.Scans.push_back(test::MakeScan(20, 0.02f, 1001, [](float p) { return 1 + static_cast<int>((p - 20) * 50); }));
        doc.Scans.back().SCANVISIBLE = true;
    }
    doc.Rescale3D();
    doc.Options.INTENSCALE = 3;
    for (std::uint8_t view : {kView2D, kView3D}) {
        const Scene s = Build(view);
        const auto labels = s.WithRole("ylabel");
        ASSERT_EQ(labels.size(), view == kView2D ? 9u : 4u) << int(view);  // 1, 10, 100 per strip; 1 to 1000
        for (std::size_t i = 0; i < labels.size(); ++i)
            for (std::size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_GE(std::abs(labels[i]->Points[0].Y - labels[j]->Points[0].Y), 12)
                    << int(view) << ": " << labels[i]->Text << " / " << labels[j]->Text;
    }
}

}  // namespace
}  // namespace qv
