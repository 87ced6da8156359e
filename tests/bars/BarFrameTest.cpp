// The toolbar window's frame as numbers: insets per docking style, border and manager style, the
// parts of a floating caption, the hit test of a floating bar, the docked grip and mark.
#include <gtest/gtest.h>

#include "bars/BarControlHost.h"
#include "bars/BarFrame.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {
namespace {

struct BarFrameTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBar& bar = m.AddBar("Standard");
    BarFrameTest() { m.Bars().Metrics = {4, 4, 16, 16}; }
};

TEST_F(BarFrameTest, InsetsAddUpToTheBarsFrameSizes) {
    struct Case {
        TuxBarManagerStyle style;
        TuxBarBorderStyle border;
        TuxBarDockingStyle dock;
        BarFrameInsets want;
    };
    const Case cases[] = {
        // Floating: the sizing frame, the caption, and outside the flat style 4/2/4/1 more.
        {bmsStandard, bbsSingle, dsNone, {8, 22, 8, 5}},
        {bmsFlat, bbsSingle, dsNone, {4, 20, 4, 4}},
        // Docked with a border: 2 on every side and the drag handle before the links.
        {bmsStandard, bbsSingle, dsTop, {11, 2, 2, 2}},
        {bmsStandard, bbsSingle, dsLeft, {2, 11, 2, 2}},
        {bmsFlat, bbsSingle, dsRight, {2, 8, 2, 2}},
        {bmsEnhanced, bbsSingle, dsBottom, {8, 2, 2, 2}},
        // Without a border: the status-bar kind keeps a 2-pixel line at the top (and the size
        // grip at the right), elsewhere nothing.
        {bmsStandard, bbsNone, dsBottom, {0, 2, 16, 0}},
        {bmsStandard, bbsNone, dsTop, {0, 0, 0, 0}},
        {bmsStandard, bbsNone, dsLeft, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        m.SetStyle(c.style);
        bar.SetBorderStyle(c.border);
        bar.SetDockingStyle(c.dock);
        const BarFrameInsets in = BarFrameInsetsFor(bar, c.dock);
        SCOPED_TRACE(testing::Message() << "style " << int(c.style) << " border " << int(c.border) << " dock "
                                        << int(c.dock));
        EXPECT_EQ(in, c.want);
        EXPECT_EQ(in.Left + in.Right, bar.NonClientWidth(c.dock));
        EXPECT_EQ(in.Top + in.Bottom, bar.NonClientHeight(c.dock));
    }
    // Without a caption the floating frame loses the caption height only.
    m.SetStyle(bmsStandard);
    bar.SetBorderStyle(bbsSingle);
    EXPECT_EQ(BarFrameInsetsFor(bar, dsNone, false), (BarFrameInsets{8, 6, 8, 5}));
}

TEST_F(BarFrameTest, CaptionHoldsCloseButtonMarkAndText) {
    // Standard style: the mark at the left (13 wide), the close button a square at the right.
    BarCaptionParts p = FloatingCaptionParts(bar, 200, true);
    EXPECT_EQ(p.Caption, (TRect{4, 4, 196, 20}));
    EXPECT_EQ(p.CloseButton, (TRect{180, 4, 196, 20}));
    EXPECT_EQ(p.Mark, (TRect{4, 4, 17, 20}));
    EXPECT_EQ(p.Text, (TRect{17, 4, 180, 20}));
    // Flat style: the mark is a square left of the close button.
    m.SetStyle(bmsFlat);
    p = FloatingCaptionParts(bar, 200, true);
    EXPECT_EQ(p.Mark, (TRect{164, 4, 180, 20}));
    EXPECT_EQ(p.Text, (TRect{4, 4, 164, 20}));
    // No close button for a bar that cannot be closed, nor for the main menu.
    bar.SetAllowClose(false);
    EXPECT_TRUE(RectEmpty(FloatingCaptionParts(bar, 200, false).CloseButton));
    bar.SetAllowClose(true);
    bar.SetIsMainMenu(true);
    EXPECT_TRUE(RectEmpty(FloatingCaptionParts(bar, 200, false).CloseButton));
    // A window narrower than its caption parts never gets a reversed text rectangle.
    p = FloatingCaptionParts(bar, 20, true);
    EXPECT_LE(p.Text.Left, p.Text.Right);
}

TEST_F(BarFrameTest, FloatingHitTestNeverSizesDiagonally) {
    // A window of 120 x 60 with the standard frame: caption 4..20, client from (8, 22) to (112, 55).
    struct Case {
        BarPoint p;
        BarHitArea want;
    };
    const Case cases[] = {
        {{0, 0}, BarHitArea::Top},        {{0, 3}, BarHitArea::Top},      {{0, 4}, BarHitArea::Left},
        {{119, 0}, BarHitArea::Top},      {{119, 30}, BarHitArea::Right}, {{0, 59}, BarHitArea::Bottom},
        {{119, 56}, BarHitArea::Bottom},  {{119, 55}, BarHitArea::Right}, {{60, 59}, BarHitArea::Bottom},
        {{110, 10}, BarHitArea::Close},   {{6, 10}, BarHitArea::Mark},    {{50, 10}, BarHitArea::Drag},
        {{5, 30}, BarHitArea::Drag},      {{50, 21}, BarHitArea::Drag},   {{50, 30}, BarHitArea::Client},
        {{120, 30}, BarHitArea::None},    {{-1, 30}, BarHitArea::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatingHitTest(bar, 120, 60, true, c.p), c.want) << c.p.X << "," << c.p.Y;
    // While customising the mark moves the bar like the caption.
    m.IsCustomizing = true;
    EXPECT_EQ(FloatingHitTest(bar, 120, 60, true, {6, 10}), BarHitArea::Drag);
}

TEST_F(BarFrameTest, DockedGripAndMark) {
    m.SetStyle(bmsStandard);
    // The grip is the frame before the links: left of them on horizontal bars, above on vertical.
    EXPECT_EQ(DockedGripRect(bar, dsTop, 200, 26), (TRect{0, 0, 11, 26}));
    EXPECT_EQ(DockedGripRect(bar, dsRight, 26, 200), (TRect{0, 0, 26, 11}));
    EXPECT_TRUE(RectEmpty(DockedGripRect(bar, dsNone, 200, 26)));
    bar.SetBorderStyle(bbsNone);
    EXPECT_TRUE(RectEmpty(DockedGripRect(bar, dsTop, 200, 26)));
    // The mark: the last 11 pixels; 9 pixels thick in the standard style.
    EXPECT_EQ(DockedMarkRect(false, true, 100, 22), (TRect{89, 0, 100, 9}));
    EXPECT_EQ(DockedMarkRect(false, false, 100, 22), (TRect{89, 0, 100, 22}));
    EXPECT_EQ(DockedMarkRect(true, true, 23, 100), (TRect{14, 89, 23, 100}));
    EXPECT_EQ(DockedMarkRect(true, false, 23, 100), (TRect{0, 89, 23, 100}));
    EXPECT_EQ(DockedMarkRect(false, false, 5, 22), (TRect{0, 0, 5, 22}));
}

TEST(BarWorkArea, AFloatingBarNeverLeavesTheWorkAreaEntirely) {
    const TRect area{0, 0, 1000, 700};
    struct Case {
        TRect in, want;
    };
    const Case cases[] = {
        {{100, 100, 200, 150}, {100, 100, 200, 150}},    // inside
        {{-90, 100, 10, 150}, {-90, 100, 10, 150}},      // partly outside stays
        {{-200, 100, -100, 150}, {0, 100, 100, 150}},    // left of it
        {{-100, 100, 0, 150}, {0, 100, 100, 150}},       // touching from the left is outside
        {{1000, 100, 1100, 150}, {900, 100, 1000, 150}}, // right of it
        {{100, -80, 200, -30}, {100, 0, 200, 50}},       // above
        {{100, 800, 200, 850}, {100, 650, 200, 700}},    // below
        {{1200, 900, 1300, 950}, {900, 650, 1000, 700}}, // beyond a corner: both
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepInWorkArea(c.in, area), c.want) << c.in.Left << "," << c.in.Top;
}

}  // namespace
}  // namespace qv
