// The grip bar of a sizable drop-down window: its height from the system sizes, the corner it
// takes against its editor, and where the frame, the size grip and the close button lie.
#include <gtest/gtest.h>

#include "bars/DropDownGrip.h"

namespace qv {
namespace {

TEST(DropDownGrip, BarHeightFollowsTheScrollBarUnlessTheCaptionButtonsAreTaller) {
    struct Case {
        int hScroll, cySize, height;
    } cases[] = {{16, 18, 19}, {16, 22, 23}, {16, 19, 20}, {14, 18, 19}, {20, 18, 23}};
    for (const Case& c : cases) {
        DropDownMetrics m;
        m.HScrollHeight = c.hScroll;
        m.CaptionButtonHeight = c.cySize;
        EXPECT_EQ(DropDownGripBarHeight(m), c.height) << c.hScroll << " " << c.cySize;
    }
}

TEST(DropDownGrip, TheCornerPointsAwayFromTheEditorAndHitTestsAsItsSizingCorner) {
    const TRect editor{100, 100, 200, 120};
    struct Case {
        TRect dropDown;
        TGripCorner corner;
        int hit;
    } cases[] = {
        {{100, 120, 300, 300}, gcBottomRight, 17},  // below, extending right
        {{-150, 120, 100, 300}, gcBottomLeft, 16},  // below, ending left of the editor
        {{100, -80, 300, 100}, gcTopRight, 14},     // opened above
        {{-150, -80, 100, 100}, gcTopLeft, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GripCornerOfDropDown(editor, c.dropDown), c.corner);
        EXPECT_EQ(GripCornerHitTest(c.corner), c.hit);
    }
}

TEST(DropDownGrip, OnlyASizableWindowWithAnActiveControlGivesUpTheBarOnItsCornerSide) {
    const DropDownMetrics m;  // bar 19
    const TRect editor{0, 0, 100, 20};
    const DropDownClientArea below = DropDownNCCalcSize(200, 150, true, true, editor, {0, 20, 200, 170}, m);
    EXPECT_TRUE(below.CornerSet);
    EXPECT_EQ(below.Corner, gcBottomRight);
    EXPECT_EQ(below.Client, (TRect{1, 1, 199, 130}));
    const DropDownClientArea above = DropDownNCCalcSize(200, 150, true, true, editor, {0, -150, 200, 0}, m);
    EXPECT_EQ(above.Corner, gcTopRight);
    EXPECT_EQ(above.Client, (TRect{1, 20, 199, 149}));
    for (const auto& [sizable, active] : {std::pair{false, true}, std::pair{true, false}}) {
        const DropDownClientArea plain = DropDownNCCalcSize(200, 150, sizable, active, editor, {0, 20, 200, 170}, m);
        EXPECT_FALSE(plain.CornerSet);
        EXPECT_EQ(plain.Client, (TRect{1, 1, 199, 149}));
    }
}

TEST(DropDownGrip, ABottomRightBarHasTheGripInTheCornerAndTheCloseButtonAtItsOtherEnd) {
    const DropDownMetrics m;
    const DropDownFrameLayout f = DropDownNCPaint(200, 150, true, gcBottomRight, {500, 300}, false, true, true, true, m);
    EXPECT_EQ(f.Border, (TRect{0, 0, 200, 150}));
    EXPECT_EQ(f.Bar, (TRect{1, 131, 199, 149}));
    EXPECT_EQ(f.Separator, (TRect{1, 130, 199, 131}));
    // The grip square sits in the bar's bottom-right corner and keeps 2-pixel face bands on its
    // outer sides; the grip is not mirrored.
    EXPECT_EQ(f.SizeGrip.Square, (TRect{183, 133, 199, 149}));
    EXPECT_EQ(f.SizeGrip.VerticalBand, (TRect{197, 133, 199, 149}));
    EXPECT_EQ(f.SizeGrip.HorizontalBand, (TRect{183, 147, 197, 149}));
    EXPECT_EQ(f.SizeGrip.Grip, (TRect{183, 133, 197, 147}));
    EXPECT_FALSE(f.SizeGrip.MirrorX);
    EXPECT_FALSE(f.SizeGrip.MirrorY);
    // Grown by 2 and clipped to the bar, on the screen.
    EXPECT_EQ(f.GripRect, (TRect{681, 431, 701, 449}));
    // Close button: SM_CXSIZE wide at the left end, top (131 + 149 - 18 - 1) div 2 + 1 = 131,
    // then 1 and 2 pixels in.
    EXPECT_EQ(f.CloseButton.Square, (TRect{2, 133, 18, 148}));
    EXPECT_EQ(f.CloseButton.Clip, (TRect{4, 135, 16, 146}));
    EXPECT_EQ(f.CloseButton.Glyph, (TRect{3, 135, 17, 147}));  // one lower: SM_CXSIZE is not 22
    EXPECT_EQ(f.CloseRect, (TRect{502, 433, 518, 448}));
    EXPECT_TRUE(f.CloseHighlighted);
    EXPECT_FALSE(f.ClosePressed);
    // Both scroll bars: their meeting square above the separator is filled.
    EXPECT_EQ(f.ScrollCorner, (TRect{183, 114, 199, 130}));
}

TEST(DropDownGrip, ATopLeftBarMirrorsTheGripAndAPlainWindowHasNothingToHitTest) {
    DropDownMetrics m;
    m.CaptionButtonWidth = 22;
    const DropDownFrameLayout f = DropDownNCPaint(200, 150, true, gcTopLeft, {0, 0}, true, true, true, true, m);
    EXPECT_EQ(f.Bar, (TRect{1, 1, 199, 19}));
    EXPECT_EQ(f.Separator, (TRect{1, 19, 199, 20}));
    EXPECT_EQ(f.SizeGrip.Square, (TRect{1, 1, 17, 17}));
    EXPECT_EQ(f.SizeGrip.Grip, (TRect{3, 3, 17, 17}));
    EXPECT_TRUE(f.SizeGrip.MirrorX);
    EXPECT_TRUE(f.SizeGrip.MirrorY);
    EXPECT_EQ(f.GripRect, (TRect{-1, 1, 19, 19}));
    EXPECT_EQ(f.CloseButton.Square.Right, 198);  // at the right end, away from the grip
    EXPECT_EQ(f.CloseButton.Glyph.Top, f.CloseButton.InnerFrame.Top);  // SM_CXSIZE 22: not lowered
    EXPECT_TRUE(f.ClosePressed);
    EXPECT_EQ(f.ScrollCorner, TRect{});  // the bar is at the top

    const DropDownFrameLayout plain = DropDownNCPaint(200, 150, false, gcBottomRight, {500, 300}, true, true, true,
                                                      true, m);
    EXPECT_EQ(plain.Border, (TRect{0, 0, 200, 150}));
    EXPECT_EQ(plain.Bar, TRect{});
    EXPECT_EQ(plain.GripRect, TRect{});
    EXPECT_EQ(plain.CloseRect, TRect{});
}

}  // namespace
}  // namespace qv
