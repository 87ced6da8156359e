#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "core/UserSettings.h"
#include "core/GraphicsCoordinates.h"
#include "graphics/CursorModes.h"
#include "graphics/SecondaryGraphs.h"
#include "graphics/SecondaryMouse.h"

namespace qv {
namespace {

// 1185 pixels wide: the plot starts at 130.2 and one pixel is 1/1000 of the shown window.
constexpr int kW2 = 1185, kH2 = 240;
const SecondMouseSizes kSizes{kW2, kH2, kW2, 600};

using Key = SecondMouseEvent::Key;

SecondMouseEvent Press(int x, int y, Key button = Key::Left, bool alt = false) {
    SecondMouseEvent e;
    e.Button = button, e.X = x, e.Y = y, e.Alt = alt;
    return e;
}
SecondMouseEvent Drag(int x, int y, bool alt = false) {
    SecondMouseEvent e;
    e.LeftHeld = true, e.X = x, e.Y = y, e.Alt = alt;
    return e;
}
SecondMouseEvent Hover(int x, int y) {
    SecondMouseEvent e;
    e.X = x, e.Y = y;
    return e;
}

class SecondaryMouseTest : public ::testing::Test {
protected:
    // A scan from 10 to 90 deg in steps of 0.02 (4001 points); the analyze view shows 30..50.
    SecondaryMouseTest() : doc(1, GetUserSettings()) {
        doc.Scans[0] = test::MakeScan(10, 0.02f, 4001, [](float p) { return 100 + static_cast<int>(p * 10); });
        test::DrawingOptions(doc.Options);
        doc.Views = {kViewAnalyze, kSecondOverview};
        ShowWindow(30, 50);
    }
    void ShowWindow(float start, float end) {
        TMeasurementParameter& s = doc.Scans[0];
        s.STARTPOSITION = start, s.ENDPOSITION = end;
        s.ADDON = static_cast<int>(std::lround((start - s.STARTPOSITIONORG) / s.STEP));
        s.NOOFDATAPOINTS = static_cast<int>(std::lround((end - start) / s.STEP)) + 1;
        s.IMINVISIBLE = std::min(0, s.IMINORG), s.IMAXVISIBLE = s.IMAXORG;
    }
    // The overview frame as the graph draws it.
    TRect Frame() {
        Scene scene;
        SecondGraphRequest r;
        r.W = kW2, r.H = kH2;
        return BuildSecondGraphics(scene, metrics, doc, r).OverviewFrame;
    }
    void AddPeak(float pos, int ka, bool included = true) {
        TPeakTable& p = *doc.PeakTable;
        const int i = ++p.NOOFPEAKS;
        p.TWOTHETA[i] = pos, p.ALPHA2[i] = ka, p.INCLUDED[i] = included, p.FWHM[i] = 0.1f;
    }
    // The secondary pixel of a position of the analyze window.
    int X(float pos) const {
        const TMeasurementParameter& s = doc.Scans[0];
        return ValueToPixel(pos, s.STARTPOSITION, s.ENDPOSITION, kW2 / 9.1f, kW2 / 1.185f);
    }
    float Width() const { return doc.Scans[0].ENDPOSITION - doc.Scans[0].STARTPOSITION; }

    Document doc;
    test::FixedMetrics metrics;
    SecondaryMouse mouse;
};

// ---- Zoom overview -------------------------------------------------------------------------------

TEST_F(SecondaryMouseTest, OverviewCursorByGripAndIntensityZoom) {
    const TRect f = Frame();
    const int midX = (f.Left + f.Right) / 2, midY = (f.Top + f.Bottom) / 2;
    struct Case {
        int x, y;
        bool cut;
        SecondCursor cursor;
    };
    const Case cases[] = {
        {midX, midY, false, SecondCursor::Drag},
        {f.Left + 2, midY, false, SecondCursor::SizeHorizontal},
        {f.Right - 2, midY, true, SecondCursor::SizeHorizontal},
        // Without intensity zoom the corners and the top and bottom grips only move the frame.
        {f.Left + 2, f.Top + 2, false, SecondCursor::Drag},
        {midX, f.Bottom - 2, false, SecondCursor::Drag},
        {f.Left + 2, f.Top + 2, true, SecondCursor::SizeDiagonalDown},
        {f.Right - 2, f.Top + 2, true, SecondCursor::SizeDiagonalUp},
        {midX, f.Bottom - 2, true, SecondCursor::SizeVertical},
        {f.Right + 20, midY, false, SecondCursor::Default},
    };
    for (const Case& c : cases) {
        doc.Options.CUTINTENSITY = c.cut;
        EXPECT_EQ(OverviewCursor(doc, c.x, c.y, f).Cursor, c.cursor) << c.x << "," << c.y << " cut " << c.cut;
    }
    // Only the analyze view with scan data has a frame to drag.
    doc.Views.MainView = kViewPattern;
    EXPECT_EQ(OverviewCursor(doc, midX, midY, f).Cursor, SecondCursor::Default);
}

TEST_F(SecondaryMouseTest, FrameDraggedAgainstTheRightEndKeepsItsWidth) {
    const TRect f = Frame();
    const int y = (f.Top + f.Bottom) / 2;
    int x = (f.Left + f.Right) / 2;
    mouse.Press(doc, Press(x, y), kSizes, f, false);
    ASSERT_TRUE(mouse.FrameDragActive());
    // A small move shifts the window and keeps its width exactly.
    SecondMouseResult r = mouse.Move(doc, Drag(x + 50, y), kSizes, f);
    EXPECT_TRUE(r.Redraw);
    EXPECT_GT(doc.Scans[0].STARTPOSITION, 30.f);
    EXPECT_FLOAT_EQ(Width(), 20.f);
    // Far beyond the plot: the mouse is held inside it, the window stops at the scan's end.
    for (int i = 0; i < 10; ++i) mouse.Move(doc, Drag(3000, y), kSizes, f);
    const TMeasurementParameter& s = doc.Scans[0];
    EXPECT_FLOAT_EQ(s.ENDPOSITION, 90.f);
    EXPECT_FLOAT_EQ(s.STARTPOSITION, 70.f);
    EXPECT_EQ(s.NOOFDATAPOINTS, 1001);
    EXPECT_EQ(s.ADDON, 3000);
    mouse.Release(doc, Press(3000, y), kSizes);
    EXPECT_FALSE(mouse.FrameDragActive());
}

TEST_F(SecondaryMouseTest, ResizeGripPastTheOtherEdgeSwapsTheEdges) {
    const TRect f = Frame();
    const int y = (f.Top + f.Bottom) / 2;
    // The right edge dragged 100 pixels past the left edge: the old start becomes the end.
    const int dx = -(f.Right - f.Left) - 100;
    const TRect after = DragOverviewFrame(doc, f, 7, SecondCursor::SizeHorizontal, dx, 0, kW2, kH2);
    const TMeasurementParameter& s = doc.Scans[0];
    EXPECT_NEAR(s.ENDPOSITION, 30.f, 0.1f);
    EXPECT_NEAR(s.STARTPOSITION, 30.f - 100 * 80.f / (kW2 / 1.185f), 0.1f);
    EXPECT_LT(after.Left, after.Right);
    EXPECT_EQ(s.NOOFDATAPOINTS, static_cast<int>(std::lround((s.ENDPOSITION - s.STARTPOSITION) / s.STEP)) + 1);
    // Through the mouse the grip stays 6 pixels away from the other edge: the window never
    // collapses below one step.
    ShowWindow(30, 50);
    const TRect g = Frame();
    mouse.Press(doc, Press(g.Right - 2, y), kSizes, g, false);
    EXPECT_EQ(mouse.Grip(), 7);
    mouse.Move(doc, Drag(0, y), kSizes, g);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 30.f);
    EXPECT_GT(Width(), doc.Scans[0].STEP);
    EXPECT_LT(Width(), 1.f);
}

TEST_F(SecondaryMouseTest, FrameEdgesWindowsAndRefusedDrags) {
    TRect f = Frame();
    const int y = (f.Top + f.Bottom) / 2;
    // A drag that starts outside the frame leaves the window.
    mouse.Press(doc, Press(f.Right + 40, y), kSizes, f, false);
    mouse.Move(doc, Drag(f.Right + 140, y), kSizes, f);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 30.f);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 50.f);
    mouse.Release(doc, Press(f.Right + 140, y), kSizes);
    // A left grip moved 100 pixels to the right: only the start follows.
    DragOverviewFrame(doc, f, 2, SecondCursor::SizeHorizontal, 100, 0, kW2, kH2);
    EXPECT_NEAR(doc.Scans[0].STARTPOSITION, 30.f + 100 * 80.f / (kW2 / 1.185f), 0.1f);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 50.f);
    // A grip put onto the other edge would leave less than one step: the window stays.
    ShowWindow(30, 50);
    f = Frame();
    DragOverviewFrame(doc, f, 2, SecondCursor::SizeHorizontal, f.Right - f.Left, 0, kW2, kH2);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 30.f);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 50.f);
    // With intensity zoom the top grip sets the top of the intensity window, clamped to the scan.
    doc.Options.CUTINTENSITY = true;
    f = Frame();
    const TRect after = DragOverviewFrame(doc, f, 4, SecondCursor::SizeVertical, 0, 30, kW2, kH2);
    EXPECT_LT(doc.Scans[0].IMAXVISIBLE, doc.Scans[0].IMAXORG);
    EXPECT_GT(doc.Scans[0].IMAXVISIBLE, doc.Scans[0].IMINVISIBLE);
    EXPECT_NEAR(after.Top, f.Top + 30, 1);
    DragOverviewFrame(doc, after, 4, SecondCursor::SizeVertical, 0, -500, kW2, kH2);
    EXPECT_EQ(doc.Scans[0].IMAXVISIBLE, doc.Scans[0].IMAXORG);
}

// ---- Bands, pans and read-outs -------------------------------------------------------------------

TEST_F(SecondaryMouseTest, ZoomBandSnapsToTheStepAndAClickChangesNothing) {
    doc.Views.SecondaryView = kSecondDifferences;
    AddPeak(40, 1);
    doc.ZoomMode = true;
    // A click without moving.
    mouse.Press(doc, Press(500, 100), kSizes, {}, false);
    SecondMouseResult r = mouse.Release(doc, Press(500, 100), kSizes);
    EXPECT_FLOAT_EQ(doc.Scans[0].STARTPOSITION, 30.f);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 50.f);
    EXPECT_TRUE(r.ClearFeedback);
    // A band from 300 to 777 pixels.
    mouse.Press(doc, Press(300, 100), kSizes, {}, false);
    r = mouse.Move(doc, Drag(777, 30), kSizes, {});
    ASSERT_TRUE(r.Band);
    EXPECT_EQ(*r.Band, (TRect{300, 30, 777, 100}));
    EXPECT_EQ(r.StatusText, "X position: 777;  Y position: 30");
    r = mouse.Release(doc, Press(777, 30), kSizes);
    EXPECT_TRUE(r.Redraw);
    const TMeasurementParameter& s = doc.Scans[0];
    EXPECT_NEAR(s.STARTPOSITION, 30 + (300 - kW2 / 9.1) / 50, 0.02);
    EXPECT_NEAR(s.ENDPOSITION, 30 + (777 - kW2 / 9.1) / 50, 0.02);
    for (float v : {s.STARTPOSITION, s.ENDPOSITION}) EXPECT_NEAR(std::remainder(v, s.STEP), 0.0, 1e-4) << v;
    EXPECT_FLOAT_EQ(s.ENDPOSITION, s.STARTPOSITION + static_cast<float>(s.NOOFDATAPOINTS - 1) * s.STEP);
    EXPECT_EQ(r.AnchorTopRow, s.ADDON);
    EXPECT_EQ(r.StatusText, "");
    EXPECT_FLOAT_EQ(doc.ZoomPrevXStart, 30.f);
}

TEST_F(SecondaryMouseTest, PatternViewBandIsWidenedAndKeptBelowTheUpperLimit) {
    doc.Views = {kViewPattern, kSecondSeparate};
    doc.Scans[0].IOBS.clear();
    TSearchParameter& sp = doc.SearchParameter;
    // No pattern or peak: the limits are 1..179 after GetSPTMaxOrg; show 170..179.
    sp.TMIN = 170, sp.TMAX = 179;
    // 0.5 degrees wide at the upper end: widened by 2, then held below TMAXORG.
    const int x1 = 1000, x2 = x1 + static_cast<int>(0.5f / 9 * (kW2 / 1.185f)) + 1;
    ZoomFromSecondGraph(doc, x1, x2, kSizes);
    EXPECT_LE(sp.TMAX, sp.TMAXORG);
    EXPECT_GE(sp.TMAX - sp.TMIN, 2.f - 1e-4f);
    // Narrower than 0.4: nothing.
    const float tmin = sp.TMIN, tmax = sp.TMAX;
    ZoomFromSecondGraph(doc, 500, 502, kSizes);
    EXPECT_EQ(sp.TMIN, tmin);
    EXPECT_EQ(sp.TMAX, tmax);
}

TEST_F(SecondaryMouseTest, AltDragPansTheAnalyzeViewAndACollapseGivesEightSteps) {
    doc.Views.SecondaryView = kSecondDifferences;
    AddPeak(40, 1);
    mouse.Press(doc, Press(600, 100, Key::Left, true), kSizes, {}, false);
    ASSERT_TRUE(mouse.PanActive());
    // Sideways: the window follows the mouse and keeps its width.
    SecondMouseResult r = mouse.Move(doc, Drag(540, 100, true), kSizes, {});
    EXPECT_TRUE(r.Redraw);
    EXPECT_NEAR(doc.Scans[0].STARTPOSITION, 31.f, 0.03f);
    EXPECT_NEAR(Width(), 20.f, 1e-3f);
    // Far down: the window narrows until it collapses to eight steps; collapsed beyond the end of
    // the scan, it stays on the scan.
    mouse.Move(doc, Drag(540, 5000, true), kSizes, {});
    EXPECT_NEAR(Width(), 8 * doc.Scans[0].STEP, 1e-3f);
    EXPECT_FLOAT_EQ(doc.Scans[0].ENDPOSITION, 90.f);
    EXPECT_EQ(doc.Scans[0].NOOFDATAPOINTS, 9);
    r = mouse.Release(doc, Press(540, 5000), kSizes);
    EXPECT_FALSE(mouse.PanActive());
    EXPECT_EQ(r.AnchorTopRow, doc.Scans[0].ADDON);
}

TEST_F(SecondaryMouseTest, HairlineAndPositionReadouts) {
    doc.Views.SecondaryView = kSecondFWHM;
    AddPeak(40, 1);
    doc.Options.CROSS = true;
    mouse.AngleDisplay = 2, mouse.AngleDisplay2 = 5;
    const int x = X(40);
    const SecondMouseSizes sizes{kW2, kH2, 2 * kW2, 600};
    SecondMouseResult r = mouse.Move(doc, Hover(x, 100), sizes, {});
    ASSERT_TRUE(r.SecondHairline && r.MainHairline);
    EXPECT_EQ(r.SecondHairline->X, x);
    EXPECT_EQ(r.SecondHairline->Top, 25);
    EXPECT_EQ(r.SecondHairline->Bottom, 214);
    EXPECT_EQ(x, 630);
    EXPECT_EQ(r.MainHairline->X, 2 * x);
    EXPECT_EQ(r.PositionText, "39.996");
    EXPECT_EQ(r.Position2Text, "2.2524");  // d-spacing for Cu K-alpha1
    EXPECT_EQ(r.IntensityText, "");
    // Another scan axis: the position itself, 3 decimals, in both read-outs.
    doc.Scans[0].SCANAXIS = 5;
    r = mouse.Move(doc, Hover(x, 100), sizes, {});
    EXPECT_EQ(r.Position2Text, "39.996");
    // Outside the plot: the read-outs are emptied and the hairline goes.
    r = mouse.Move(doc, Hover(5, 100), sizes, {});
    EXPECT_FALSE(r.SecondHairline);
    EXPECT_EQ(r.PositionText, "");
    EXPECT_TRUE(r.ClearFeedback);
    // The zoom overview has no hairline.
    doc.Views.SecondaryView = kSecondOverview;
    EXPECT_FALSE(mouse.Move(doc, Hover(x, 100), sizes, Frame()).SecondHairline);
}

TEST_F(SecondaryMouseTest, CursorOfTheGraphs) {
    struct Case {
        std::uint8_t style;
        bool zoom;
        SecondCursor cursor;
    };
    const Case cases[] = {
        {kSecondOverview, true, SecondCursor::Unchanged},  {kSecondDifferences, true, SecondCursor::Zoom},
        {kSecondDifferences, false, SecondCursor::Select}, {kSecondFWHM, false, SecondCursor::Select},
        {kSecondSeparate, false, SecondCursor::Zoom},      {kSecondCompare, false, SecondCursor::Zoom},
        {kSecondPattern, false, SecondCursor::Unchanged},
    };
    for (const Case& c : cases) {
        doc.Views.SecondaryView = c.style;
        doc.ZoomMode = c.zoom;
        EXPECT_EQ(SecondGraphCursor(doc), c.cursor) << int(c.style) << " zoom " << c.zoom;
    }
}

TEST_F(SecondaryMouseTest, NoGestureInThe3DAndIsolinesViewsNorOverPatternlessDifferencePlots) {
    AddPeak(40, 1);
    doc.Views.SecondaryView = kSecondDifferences;
    for (std::uint8_t view : {kView3D, kViewIsolines, kView2D}) {
        doc.Views.MainView = view;
        mouse.Press(doc, Press(400, 100), kSizes, {}, false);
        EXPECT_FALSE(mouse.RubberBandActive()) << int(view);
    }
    // The main window's menu bar is active: no band.
    doc.Views.MainView = kViewAnalyze;
    mouse.Press(doc, Press(400, 100), kSizes, {}, true);
    EXPECT_FALSE(mouse.RubberBandActive());
}

// ---- Picks ---------------------------------------------------------------------------------------

class SecondaryPickTest : public SecondaryMouseTest {
protected:
    SecondaryPickTest() {
        doc.Views.SecondaryView = kSecondDifferences;
        doc.ZoomMode = false;
        AddPeak(32, 1);
        AddPeak(36, 2, false);
        AddPeak(40, 1);
        AddPeak(44, 3);
        AddPeak(48, 2);
    }
    SecondMouseResult Band(float from, float to) {
        mouse.Press(doc, Press(X(from), 100), kSizes, {}, false);
        mouse.Move(doc, Drag(X(to), 60), kSizes, {});
        return mouse.Release(doc, Press(X(to), 60), kSizes);
    }
};

TEST_F(SecondaryPickTest, ABandOverThreePeaksPicksTheirRowsAndMarksThem) {
    const SecondMouseResult r = Band(39, 34.5f);  // drawn from right to left
    ASSERT_TRUE(r.Pick);
    EXPECT_TRUE(r.Redraw);
    const SecondGraphPick& pick = *r.Pick;
    EXPECT_EQ(pick.FirstRow, 2);
    EXPECT_EQ(pick.LastRow, 2);
    const SecondGraphPick three = *Band(34, 45).Pick;
    EXPECT_EQ(three.FirstRow, 2);
    EXPECT_EQ(three.LastRow, 4);
    ASSERT_EQ(three.Marks.size(), 3u);
    EXPECT_EQ(three.Marks[0].X, X(36));
    EXPECT_EQ(three.Marks[0].Color, doc.Options.EXPEAKSCOLOR);
    EXPECT_TRUE(three.Marks[0].Dotted);
    EXPECT_EQ(three.Marks[1].Color, doc.Options.INPEAKSCOLOR);
    EXPECT_FALSE(three.Marks[2].Dotted);
    EXPECT_EQ(three.Marks[1].Top, 25);
    EXPECT_EQ(three.Marks[1].Bottom, 214);
}

TEST_F(SecondaryPickTest, KAlpha2ItemFollowsThePickedStatuses) {
    struct Case {
        float from, to;
        bool enabled, checked;
    };
    const Case cases[] = {
        {35, 41, false, false},  // pure Ka2 and pure Ka1
        {35, 37, true, true},    // pure Ka2 only
        {39, 45, true, false},   // Ka1 and Ka1 + Ka2
    };
    for (const Case& c : cases) {
        const SecondGraphPick pick = *Band(c.from, c.to).Pick;
        EXPECT_EQ(pick.KAlpha2.Enabled, c.enabled) << c.from;
        EXPECT_EQ(pick.KAlpha2.Checked, c.checked) << c.from;
    }
    // Nothing in the range: no pick.
    EXPECT_FALSE(Band(33, 35).Pick->Any());
    // A busy document picks nothing.
    doc.Begin(DocumentActivity::Treatment);
    EXPECT_FALSE(Band(30, 50).Pick->Any());
}

TEST_F(SecondaryPickTest, ReleaseWithoutABandPicksNothing) {
    // The press did not start a band (the menu bar was active): the release finds no old band.
    Band(34, 45);
    mouse.Press(doc, Press(X(30.5f), 100), kSizes, {}, true);
    const SecondMouseResult r = mouse.Release(doc, Press(X(49), 100), kSizes);
    EXPECT_FALSE(r.Pick);
    EXPECT_FALSE(r.Redraw);
}

TEST_F(SecondaryPickTest, SetPeaksOnlyInTheDifferencePlotAndFWHMStatistics) {
    for (std::uint8_t style = 0; style <= kSecondPattern; ++style) {
        doc.Views.SecondaryView = style;
        EXPECT_EQ(SetPeaksEnabled(doc, true), style <= kSecondFWHM) << int(style);
    }
    doc.Views.SecondaryView = kSecondFWHM;
    EXPECT_FALSE(SetPeaksEnabled(doc, false));
    doc.Begin(DocumentActivity::Treatment);
    EXPECT_FALSE(SetPeaksEnabled(doc, true));
}

TEST_F(SecondaryPickTest, PeakListRowsMarkedInTheSecondaryGraph) {
    // The current peak lies outside the window: the graph is only repainted.
    ShowWindow(38, 50);
    EXPECT_FALSE(PeakListPick(doc, 1, 1, 3, kW2, kH2));
    // Inside: red marks for each selected row, dotted for pure Ka2; rows left of the window too.
    const std::optional<SecondGraphPick> pick = PeakListPick(doc, 3, 2, 3, kW2, kH2);
    ASSERT_TRUE(pick);
    ASSERT_EQ(pick->Marks.size(), 2u);
    EXPECT_EQ(pick->Marks[0].Color, 255);
    EXPECT_TRUE(pick->Marks[0].Dotted);
    EXPECT_EQ(pick->Marks[1].X, X(40));
    EXPECT_FALSE(pick->KAlpha2.Enabled);  // Ka2 and Ka1 mixed
    // A peak right of the plot gets no mark.
    ShowWindow(30, 46);
    EXPECT_EQ(PeakListPick(doc, 4, 4, 5, kW2, kH2)->Marks.size(), 1u);
    // Only the analyze view marks peaks.
    doc.Views.MainView = kView2D;
    EXPECT_FALSE(PeakListPick(doc, 3, 3, 3, kW2, kH2));
}

TEST(PeakListFocus, TakenOnlyWhereTheListCanBeSeen) {
    struct Case {
        PeakListPlace place;
        bool busy, focus;
    };
    const Case cases[] = {
        {{true, false, false, false}, false, true},  // the list outside the lists pane
        {{true, true, true, true}, false, true},
        {{true, true, false, true}, false, false},   // another page is active
        {{true, true, true, false}, false, false},   // the lists pane is hidden
        {{false, false, true, true}, false, false},  // the peak-list pane is hidden
        {{true, true, true, true}, true, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PeakListMayTakeFocus(c.place, c.busy), c.focus);
}

// ---- Cursor modes --------------------------------------------------------------------------------

TEST(CursorModes, ModesExcludeEachOtherAndPickTheCursor) {
    Document doc(1, GetUserSettings());
    doc.InsertReflectionMode = true;
    EXPECT_TRUE(ToggleZoomMode(doc));  // into select mode: the insert-peak mode ends
    EXPECT_FALSE(doc.ZoomMode);
    EXPECT_FALSE(doc.InsertReflectionMode);
    EXPECT_EQ(MainGraphicsCursorOf(doc), GraphicsCursorKind::Select);
    ToggleTextMode(doc);
    EXPECT_EQ(MainGraphicsCursorOf(doc), GraphicsCursorKind::Text);
    ToggleEraserMode(doc);
    EXPECT_FALSE(doc.TextMode());
    EXPECT_EQ(MainGraphicsCursorOf(doc), GraphicsCursorKind::Erase);
    ToggleEraserMode(doc);
    // The 3D modes exclude each other and leave zoom mode; switched off, zoom mode returns.
    Toggle3DMoveXYMode(doc);
    EXPECT_EQ(MainGraphicsCursorOf(doc), GraphicsCursorKind::MoveXY);
    Toggle3DMoveZMode(doc);
    EXPECT_FALSE(doc.Adjust3DAngle());
    EXPECT_FALSE(doc.ZoomMode);
    EXPECT_EQ(MainGraphicsCursorOf(doc), GraphicsCursorKind::MoveZ);
    Toggle3DMoveZMode(doc);
    EXPECT_TRUE(doc.ZoomMode);
    EXPECT_EQ(MainGraphicsCursorOf(doc), GraphicsCursorKind::Zoom);
    // Back into zoom mode from select mode ends a 3D mode.
    Toggle3DMoveXYMode(doc);
    doc.ZoomMode = false;
    EXPECT_FALSE(ToggleZoomMode(doc));
    EXPECT_FALSE(doc.Adjust3DAngle());
    EXPECT_TRUE(ToggleSpectralLines(doc) == false && doc.SpectralLinesOn);
    EXPECT_TRUE(ToggleSpectralLines(doc));
}

}  // namespace
}  // namespace qv
