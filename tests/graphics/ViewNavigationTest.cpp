#include <gtest/gtest.h>

#include "core/UserSettings.h"
#include "GraphicsFixture.h"
#include "document/ViewSwitch.h"
#include "graphics/ViewNavigation.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Three scans: the working scan 10..60 deg in 0.02 steps, one 20..80 deg in 0.05 steps and one
// 10..60 deg; the analyze view shows the whole working scan.
class ViewNavigationTest : public ::testing::Test {
protected:
    ViewNavigationTest() : doc(1, GetUserSettings()) {
        test::DrawingOptions(doc.Options);
        doc.Scans[0] = test::MakeScan(10, 0.02f, 2501, [](float p) { return static_cast<int>(p * 10); });
        doc.Scans.push_back(test::MakeScan(20, 0.05f, 1201, [](float) { return 50; }));
        doc.Scans.push_back(test::MakeScan(10, 0.02f, 2501, [](float) { return 70; }));
        for (TMeasurementParameter& s : doc.Scans) s.SCANVISIBLE = true;
        doc.Rescale3D();
        doc.Views = {kViewAnalyze, kSecondOverview};
        doc.Modified = false;
    }
    void ShowAnalyze(float start, float end) {
        TMeasurementParameter& s = doc.Scans[0];
        s.STARTPOSITION = start, s.ENDPOSITION = end;
        s.ADDON = static_cast<int>(std::lround((start - s.STARTPOSITIONORG) / s.STEP));
        s.NOOFDATAPOINTS = static_cast<int>(std::lround((end - start) / s.STEP)) + 1;
    }
    void AddPattern(float d) {
        TAcceptedPattern entry;
        entry.Pattern = NewReferencePattern();
        entry.Pattern->AddLine(d, 100, 1, 0, 0);
        entry.Pattern->UpdateMaxIntensity();
        entry.VISIBLE = true;
        doc.SearchParameter.Patterns.push_back(std::move(entry));
    }
    Document doc;
};

TEST_F(ViewNavigationTest, AnalyzeWindowCarriesIntoTheMultiScanViewsAndBack) {
    ShowAnalyze(20, 30);
    const ViewSwitchResult r = SwitchView(doc, kView2D);
    EXPECT_TRUE(r.Changed);
    EXPECT_FLOAT_EQ(doc.MultiXStart, 20);
    EXPECT_FLOAT_EQ(doc.MultiXEnd, 30);
    // Every scan on its own grid.
    EXPECT_EQ(doc.Scans[0].ADDON3D, 500);
    EXPECT_EQ(doc.Scans[0].NOOFDATA3D, 501);
    EXPECT_EQ(doc.Scans[1].ADDON3D, 0);
    EXPECT_EQ(doc.Scans[1].NOOFDATA3D, 201);
    EXPECT_EQ(r.AnchorTopRow, 500);
    EXPECT_FALSE(doc.Modified);  // the multi-scan switches do not mark the document

    ShowAnalyze(10, 60);  // the analyze window is forgotten meanwhile
    SwitchView(doc, kView3D);
    EXPECT_FLOAT_EQ(doc.MultiXStart, 20);  // between multi-scan views the window stays
    const ViewSwitchResult back = SwitchView(doc, kViewAnalyze);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 20);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 30);
    EXPECT_EQ(doc.Scans[0].ADDON, 500);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 501);
    EXPECT_EQ(back.AnchorTopRow, 0);
    EXPECT_TRUE(doc.Modified);
}

TEST_F(ViewNavigationTest, WindowsOutsideTheScanGiveTheWholeScanOrItsEnd) {
    struct Case {
        float Start, End, WantStart, WantEnd;
    } cases[] = {
        {70, 80, 10, 60},   // wholly beyond the end: the whole scan
        {0, 5, 10, 60},     // wholly before the start
        {55, 80, 55, 60},   // partly beyond: clipped
    };
    for (const Case& c : cases) {
        doc.Views.MainView = kView2D;
        doc.MultiXStart = c.Start, doc.MultiXEnd = c.End;
        SwitchView(doc, kViewAnalyze);
        EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, c.WantStart) << c.Start;
        EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, c.WantEnd) << c.Start;
    }
}

TEST_F(ViewNavigationTest, FromIsolinesTheViewsShowTheirFullRange) {
    ShowAnalyze(20, 30);
    doc.MultiXStart = 30, doc.MultiXEnd = 40;
    doc.Views.MainView = kViewIsolines;
    const ViewSwitchResult r = SwitchView(doc, kViewAnalyze);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 60);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 2501);
    EXPECT_EQ(r.AnchorTopRow, 1);
    doc.Views.MainView = kViewIsolines;
    SwitchView(doc, kViewCompare);
    EXPECT_FLOAT_EQ(doc.MultiXStart, doc.MultiXFullStart);
    EXPECT_FLOAT_EQ(doc.MultiXEnd, doc.MultiXFullEnd);
    EXPECT_EQ(doc.Scans[1].NOOFDATA3D, doc.Scans[1].NOOFDATA3DORG);
}

TEST_F(ViewNavigationTest, SwitchingToTheShownViewKeepsZoomPrevious) {
    doc.ZoomPrevXStart = 12, doc.ZoomPrevXEnd = 14;
    const ViewSwitchResult same = SwitchView(doc, kViewAnalyze);
    EXPECT_FALSE(same.Changed);
    EXPECT_FALSE(same.Redraw);  // the analyze view does not even redraw
    EXPECT_FLOAT_EQ(doc.ZoomPrevXStart, 12);
    SwitchView(doc, kView2D);
    EXPECT_TRUE(SwitchView(doc, kView2D).Redraw);
    EXPECT_FLOAT_EQ(doc.ZoomPrevXStart, -1);  // cleared by the real switch
    EXPECT_FALSE(ZoomPrevious(doc).Redraw);  // nothing stored: nothing happens
}

TEST_F(ViewNavigationTest, PatternWindowIsClippedToThePatternExtent) {
    AddPattern(3.0f);  // 29.75 deg: extent 28.75..30.75
    ShowAnalyze(20, 30);
    SwitchView(doc, kViewPattern);
    EXPECT_NEAR(doc.SearchParameter.TMIN, 28.75, 0.01);
    EXPECT_FLOAT_EQ(doc.SearchParameter.TMAX, 30);
    EXPECT_TRUE(doc.Modified);
    SwitchView(doc, kView2D);
    EXPECT_NEAR(doc.MultiXStart, 28.75, 0.01);
}

TEST_F(ViewNavigationTest, StoredModesWithoutAPainterOpenAsTheAnalyzeView) {
    for (int mode = 0; mode <= 9; ++mode) {
        const int want = mode >= 1 && mode <= 6 ? mode : kViewAnalyze;
        EXPECT_EQ(int(PaintableMainView(static_cast<std::uint8_t>(mode))), want) << mode;
    }
}

TEST_F(ViewNavigationTest, ZoomOutAndZoomPreviousAlternate) {
    ShowAnalyze(20, 30);
    EXPECT_TRUE(ZoomOut(doc).Redraw);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 10);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 2501);
    for (float want : {20.0f, 10.0f, 20.0f}) {
        ZoomPrevious(doc);
        EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, want);
    }
    EXPECT_EQ(doc.Scans[0].ADDON, 500);
    // Multi-scan views.
    SwitchView(doc, kView3D);
    ZoomOut(doc);
    EXPECT_FLOAT_EQ(doc.MultiXStart, doc.MultiXFullStart);
    ZoomPrevious(doc);
    EXPECT_FLOAT_EQ(doc.MultiXStart, 20);
    EXPECT_EQ(doc.Scans[1].ADDON3D, 0);
}

TEST_F(ViewNavigationTest, StoredWindowPartlyOutsideTheScanIsClamped) {
    ShowAnalyze(20, 30);
    doc.ZoomPrevXStart = 5, doc.ZoomPrevXEnd = 70;
    ZoomPrevious(doc);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 60);
    EXPECT_FLOAT_EQ(doc.ZoomPrevXStart, 20);  // the shown window is kept for the way back
}

TEST_F(ViewNavigationTest, ScrollingStopsAtTheEndKeepingTheWidth) {
    ShowAnalyze(50, 60);
    EXPECT_FALSE(ScrollRight(doc).Redraw);  // at the end
    ShowAnalyze(49.5f, 59.5f);
    const NavigationResult r = ScrollRight(doc);
    EXPECT_TRUE(r.Redraw);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 60);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 50);
    EXPECT_EQ(r.AnchorTopRow, 2000);
    ScrollLeft(doc);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 49);
    // The pattern view in whole degrees against its extent.
    AddPattern(3.0f);
    doc.GetSPTMaxOrg();
    doc.Views.MainView = kViewPattern;
    doc.SearchParameter.TMIN = 29, doc.SearchParameter.TMAX = 30.5f;
    ScrollRight(doc);
    EXPECT_NEAR(doc.SearchParameter.TMAX, 30.75, 0.01);
    EXPECT_NEAR(doc.SearchParameter.TMIN, 29.25, 0.01);
}

TEST_F(ViewNavigationTest, WheelNotchMovesFortyEightPointsOrOneDegree) {
    EXPECT_EQ(WheelScrollStep(doc, 120), 0.0);  // the whole scan is shown
    ShowAnalyze(20, 30);
    EXPECT_DOUBLE_EQ(WheelScrollStep(doc, 120), 48);
    EXPECT_EQ(WheelScrollPosition(10, 48, 0, 2000), 58);
    EXPECT_EQ(WheelScrollPosition(1990, 48, 0, 2000), 2000);
    EXPECT_EQ(WheelScrollPosition(10, -48, 0, 2000), 0);
    doc.Views.MainView = kViewPattern;
    EXPECT_EQ(WheelScrollStep(doc, 120), 0.0);  // no visible pattern
    AddPattern(3.0f);
    EXPECT_DOUBLE_EQ(WheelScrollStep(doc, 120), 1.2);  // Round(position + 1.2): one degree
    doc.Views.MainView = kView2D;
    EXPECT_EQ(WheelScrollStep(doc, 120), 0.0);
    doc.Scans[0].NOOFDATA3D = 10;
    EXPECT_DOUBLE_EQ(WheelScrollStep(doc, -120), -48);
}

TEST_F(ViewNavigationTest, AnchorListTopRowMovesTheAnalyzeWindow) {
    ShowAnalyze(20, 30);
    EXPECT_FALSE(AnchorScanGridTopRowChanged(doc, 101, true, true));   // the program moved it
    EXPECT_FALSE(AnchorScanGridTopRowChanged(doc, 101, false, false)); // scroll events off
    EXPECT_TRUE(AnchorScanGridTopRowChanged(doc, 101, false, true));   // row 101 = 12 deg
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 12);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 22);
    EXPECT_EQ(doc.Scans[0].ADDON, 100);
    // Into the last window width: pinned to the end with the same point count.
    EXPECT_TRUE(AnchorScanGridTopRowChanged(doc, 2400, false, true));
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 60);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 50);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 501);
    EXPECT_FALSE(AnchorScanGridTopRowChanged(doc, 2400, false, true));
    ZoomOut(doc);
    EXPECT_FALSE(AnchorScanGridTopRowChanged(doc, 50, false, true));  // whole scan shown
}

TEST_F(ViewNavigationTest, DisplayTogglesFlipTheirOption) {
    struct Case {
        void (*Toggle)(Document&);
        bool TOptional::*Field;
        bool Modifies;
    } cases[] = {
        {ToggleLineType, &TOptional::LINE, true},
        {ToggleMaximumScale, &TOptional::SCALE, true},
        {Toggle3DTransparent, &TOptional::D3SOLID, false},
    };
    for (const Case& c : cases) {
        doc.Modified = false;
        const bool before = doc.Options.*c.Field;
        c.Toggle(doc);
        EXPECT_NE(doc.Options.*c.Field, before);
        EXPECT_EQ(doc.Modified, c.Modifies);
        c.Toggle(doc);
        EXPECT_EQ(doc.Options.*c.Field, before);
    }
}

}  // namespace
}  // namespace qv
