/*
 * Checks the rules behind popup menus as plain functions and small state machines: size,
 * placement, row layout, scrolling, tear-off, animation, keys and delayed expansion. Layout keeps
 * no state of its own: the scroll position is TopIndex in PopupLayoutInput, and the scroll
 * functions return a new value that the caller stores before laying out again. Delays run on
 * FakeTimers, so a test can stop one millisecond short of a limit. The geometry tests join the
 * steps on real links: LimitPopupLinks picks what shows, ViewPopupLinks turns it into rows, and
 * CalcPopupGeometry sizes, places and lays out the menu.
 */
#include "bars/PopupMenuRules.h"

#include <gtest/gtest.h>

#include "FakeTimers.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {
namespace {

TEST(PopupSize, WidthAndHeightFollowTheControlsTheBandAndTheStyle) {
    // The margins add 6 pixels to the widest control, or 4 with the style flag set. A side band
    // comes on top: 120 + 21 + 6 = 147. With the last argument false the same sizes give 100
    // instead.
    EXPECT_EQ(PopupWidth(120, 0, false, true), 126);
    EXPECT_EQ(PopupWidth(120, 0, true, true), 124);
    EXPECT_EQ(PopupWidth(120, 21, false, true), 147);
    EXPECT_EQ(PopupWidth(120, 21, false, false), 100);
    // 200 + 4, or + 3 in the other style. Unlike PopupWidth, this result leaves out the window's
    // frame: the geometry tests further down add 2 more pixels for it.
    EXPECT_EQ(PopupHeight(200, 19, false, 0, false), 204);
    EXPECT_EQ(PopupHeight(200, 19, false, 0, true), 203);
    EXPECT_EQ(PopupHeight(200, 19, true, 0, false), 223);   // the expand button's row
    EXPECT_EQ(PopupHeight(0, 19, false, 0, false), 23);     // an empty menu keeps one row
    EXPECT_EQ(PopupHeight(200, 19, false, 10, false), 214); // the detach bar
}

TEST(PopupSize, MetricsOfTheWindowFont) {
    // The expected sizes depend on rounding to odd numbers. An even chevron size of 4 counts as 5,
    // so 2 x 5 + 4 = 14, the same as for a size of 5. For the detach bar half of 16 is 8, made 9,
    // and 9 + 3 = 12.
    const PopupMetrics standard = MakePopupMetrics(13, 16, false);
    EXPECT_EQ(standard.ItemTextHeight, 19);
    EXPECT_EQ(standard.ArrowSize, 4);
    EXPECT_EQ(standard.MenuArrowWidth, 13);
    EXPECT_EQ(standard.ExpandButtonHeight, 14);  // chevron size (14 - 6) div 2 = 4 is even
    EXPECT_EQ(MakePopupMetrics(15, 16, false).ExpandButtonHeight, 14);  // an odd chevron size 5 -> 2 x 5 + 4
    EXPECT_EQ(standard.DetachBarHeight, 12);     // half of 16 made odd, + 3
    EXPECT_EQ(standard.SeparatorSize, 10);
    const PopupMetrics flat = MakePopupMetrics(13, 14, true);
    EXPECT_EQ(flat.ItemTextHeight, 20);
    EXPECT_EQ(flat.ExpandButtonHeight, 12);
    EXPECT_EQ(flat.DetachBarHeight, 8);      // 7 is odd already, + 1
    EXPECT_EQ(flat.GlyphBoxSize, 20);
}

// One row of the placement table. The text in what is attached to the expectations, because all
// rows run through the same test body and a failure would otherwise not tell which one it was.
struct PlacementCase {
    const char* what;
    PopupPlacementRequest request;
    TRect bounds;
    bool flippedH, flippedV, cut;
};

class PopupPlacementTable : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PopupPlacementTable, Places) {
    const PlacementCase& c = GetParam();
    const PopupPlacement p = PlacePopup(c.request);
    EXPECT_EQ(p.Bounds, c.bounds) << c.what;
    EXPECT_EQ(p.FlippedH, c.flippedH) << c.what;
    EXPECT_EQ(p.FlippedV, c.flippedV) << c.what;
    EXPECT_EQ(p.Cut, c.cut) << c.what;
}

constexpr TRect kScreen{0, 0, 1000, 800};

// The work area comes before the two preferred directions here, unlike in the request, so that a
// case can give an area and keep the defaults. An owner width marks a sub-menu, an owner height a
// toolbar drop-down, and neither a menu opened at a point.
PopupPlacementRequest Req(BarPoint at, int w, int h, int ow, int oh, TRect wa = kScreen, bool right = true,
                          bool down = true) {
    return {at, w, h, ow, oh, right, down, wa};
}

// The requested point is the corner next to the owner, so a flip also steps over the owner. At x =
// 900 a width of 200 would end at 1100; flipped over an item 150 wide it ends at 900 - 150 = 750
// and starts at 550. Flipping needs more room on the other side: at x = 300 there are 150 pixels
// on the left and 700 on the right, so the menu stays right and is pushed to 200. The drop-down at
// y = 700 over a 20 pixel button ends at 680.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupPlacementTable,
    ::testing::Values(
        PlacementCase{"sub-menu near the right edge opens left of its item", Req({900, 100}, 200, 100, 150, 0),
                      {550, 100, 750, 200}, true, false, false},
        PlacementCase{"more room on the right: kept right, pushed into the area", Req({300, 100}, 800, 100, 150, 0),
                      {200, 100, 1000, 200}, false, false, false},
        PlacementCase{"point menu moves left to the edge", Req({950, 100}, 200, 100, 0, 0),
                      {800, 100, 1000, 200}, false, false, false},
        PlacementCase{"point menu near the bottom opens above the point", Req({100, 750}, 150, 200, 0, 0),
                      {100, 550, 250, 750}, false, true, false},
        PlacementCase{"menu taller than the area is cut and scrolls", Req({100, 100}, 150, 1000, 0, 0),
                      {100, 0, 250, 800}, false, false, true},
        PlacementCase{"toolbar drop-down flips above its button", Req({100, 700}, 150, 300, 0, 20),
                      {100, 380, 250, 680}, false, true, false},
        PlacementCase{"toolbar drop-down with less room above is cut", Req({100, 200}, 150, 700, 0, 20),
                      {100, 200, 250, 800}, false, false, true},
        PlacementCase{"sub-menu near the bottom moves up", Req({100, 700}, 150, 300, 150, 0),
                      {100, 500, 250, 800}, false, false, false},
        PlacementCase{"left-preferring sub-menu at the left edge flips right",
                      Req({120, 100}, 200, 100, 100, 0, kScreen, false), {120, 100, 320, 200}, true, false, false},
        PlacementCase{"second monitor's work area", Req({1950, 10}, 200, 100, 0, 0, {1000, 0, 2000, 800}),
                      {1800, 10, 2000, 110}, false, false, false},
        PlacementCase{"drop-down above its button taller than the room above shrinks",
                      Req({100, 700}, 150, 750, 0, 20), {100, 0, 250, 680}, false, true, true}));

TEST(PopupPlacement, TheAnimationGrowsFromTheEdgeNextToTheItem) {
    // Flipped to the left of its item: anchored at its right edge.
    EXPECT_TRUE(PlacePopup(Req({900, 100}, 200, 100, 150, 0)).AnchoredRight);
    // Opens to the right without a flip, so the edge next to the item is the left one. The next
    // case is anchored right without being flipped, so the anchor cannot be taken from FlippedH.
    EXPECT_FALSE(PlacePopup(Req({300, 100}, 200, 100, 150, 0)).AnchoredRight);
    // A left-preferring menu that stayed left.
    EXPECT_TRUE(PlacePopup(Req({600, 100}, 200, 100, 100, 0, kScreen, false)).AnchoredRight);
    // Opens above the point, so the bottom edge is the one that stays put.
    EXPECT_TRUE(PlacePopup(Req({100, 750}, 150, 200, 0, 0)).AnchoredBottom);
    EXPECT_FALSE(PlacePopup(Req({100, 100}, 150, 200, 0, 0)).AnchoredBottom);
}

TEST(PopupPlacement, RightButtonPicksInContextMenusAndTheirCascades) {
    // No owner size means a menu opened at a point, which takes the right button. The drop-down of
    // a button 22 pixels high does not. The sub-menu in the third case does, with the flag set
    // that stands for its parent.
    EXPECT_TRUE(RightButtonPicks(0, 0, false));
    EXPECT_FALSE(RightButtonPicks(0, 22, false));
    EXPECT_TRUE(RightButtonPicks(120, 0, true));
}

// ---- Layout and scrolling

PopupLayoutInput Rows(int count, int height, int clientHeight) {
    PopupLayoutInput in;
    in.ClientWidth = 150;
    in.ClientHeight = clientHeight;
    in.ItemTextHeight = 19;
    // Rows start without a group and marked as recent, so a test changes just the rows it is
    // about.
    for (int i = 0; i < count; ++i) in.Rows.push_back({height, false, true});
    return in;
}

TEST(PopupLayoutRows, SeparatorsAndRecentRunsTakeTheirRoom) {
    PopupLayoutInput in = Rows(5, 20, 500);
    in.SideBand = 21;
    in.RecentMode = true;
    in.Rows[2].BeginGroup = true;
    in.Rows[0].BeginGroup = true;  // the first row shown never gets a separator
    in.Rows[2].Recent = in.Rows[3].Recent = false;
    const PopupLayout l = LayoutPopup(in);
    // The second row ends at 42. The third begins a group and a run of rows that are not recent,
    // so it starts at 42 + 10 + 1 = 53. The fifth is recent again, which starts another run: 93 +
    // 1 = 94.
    const std::vector<int> tops = {2, 22, 53, 73, 94};  // separator 10 and a pixel per run start
    for (int i = 0; i < 5; ++i) EXPECT_EQ(l.Rows[static_cast<std::size_t>(i)].Rect.Top, tops[static_cast<std::size_t>(i)]) << i;
    // The left edge is the margin of 2 plus the side band of 21; the right edge is the client
    // width of 150 less 2.
    EXPECT_EQ(l.Rows[0].Rect, (TRect{23, 2, 148, 22}));
    EXPECT_FALSE(l.Rows[0].Separator);
    EXPECT_TRUE(l.Rows[2].Separator);
    EXPECT_TRUE(l.Rows[2].NotRecent && l.Rows[3].NotRecent && !l.Rows[4].NotRecent);
    EXPECT_TRUE(l.Rows[2].RunStart && !l.Rows[3].RunStart && l.Rows[4].RunStart);
    EXPECT_EQ(l.ItemsBottom, 114);

    in.Flat = true;
    in.SeparatorSize = 5;
    const PopupLayout f = LayoutPopup(in);
    // The flat style has a margin of 1 instead of 2, which also moves the left edge below to 1 +
    // 21 = 22.
    EXPECT_EQ(f.Rows[2].Rect.Top, 46);  // 1 + 2 x 20 + 5; no pixel for run starts
    EXPECT_EQ(f.Rows[0].Rect.Left, 22);

    // Without the full menu showing there are no marks.
    in.RecentMode = false;
    EXPECT_FALSE(LayoutPopup(in).Rows[2].NotRecent);
}

TEST(PopupLayoutRows, ACutMenuScrollsAndShowsTheUpArrowOnlyAfterScrollingDown) {
    PopupLayoutInput in = Rows(10, 20, 104);  // room for five rows
    PopupLayout l = LayoutPopup(in);
    // (104 - 4) div 20 = 5. PlacedEnd is exclusive and includes the row that lies under the down
    // arrow, so PlacedEnd - 1 is not the last row a user can see.
    EXPECT_EQ(l.PlacedEnd, 5);
    EXPECT_FALSE(l.UpArrow);
    EXPECT_TRUE(l.DownArrow);
    EXPECT_EQ(l.FirstShown(), 0);
    EXPECT_EQ(l.LastShown(), 3);  // the down arrow covers the fifth position

    in.TopIndex = ScrollStep(in, false);
    // One step moves the first readable row from 0 to 2, because row 1 now lies under the up
    // arrow. Rows above TopIndex get an empty rectangle, so they cannot be drawn or hit by
    // position.
    EXPECT_EQ(in.TopIndex, 1);
    l = LayoutPopup(in);
    EXPECT_TRUE(l.UpArrow);
    EXPECT_EQ(l.FirstShown(), 2);
    EXPECT_TRUE(l.Rows[0].Rect == TRect{});

    in.TopIndex = 5;
    EXPECT_FALSE(LayoutPopup(in).DownArrow);
    // At either end ScrollStep returns the index it was given, and callers can compare the two to
    // learn that nothing moved.
    EXPECT_EQ(ScrollStep(in, false), 5);  // the end is shown
    in.TopIndex = 0;
    EXPECT_EQ(ScrollStep(in, true), 0);
}

TEST(PopupLayoutRows, TheDownArrowTakesTheNextPositionEvenWhenThatRowWouldNeedSeparatorRoom) {
    PopupLayoutInput in = Rows(10, 20, 104);  // room for five rows
    in.Rows[4].BeginGroup = true;
    PopupLayout l = LayoutPopup(in);
    ASSERT_EQ(l.PlacedEnd, 5);
    EXPECT_TRUE(l.DownArrow);
    // 2 + 4 x 20 = 82. With its separator the row would need 92 to 112, past the limit of 102.
    // Since the arrow covers this position anyway, the row is placed without the separator.
    EXPECT_EQ(l.Rows[4].Rect.Top, 82);  // straight below the fourth row: no empty space under the arrow
    EXPECT_EQ(l.ItemsBottom, 102);
    EXPECT_FALSE(l.Rows[4].Separator);
    EXPECT_EQ(l.LastShown(), 3);

    // Scrolled down, the same row shows above the arrow with its separator.
    in.TopIndex = ScrollToSelection(in, 4);
    // TopIndex has changed, so the layout must be computed again; the old one still describes the
    // position before the scroll.
    l = LayoutPopup(in);
    EXPECT_TRUE(l.Rows[4].Separator);
    EXPECT_GE(l.LastShown(), 4);

    // The very last row is no arrow's place: it waits for a scroll rather than lose its separator.
    PopupLayoutInput last = Rows(5, 20, 104);
    last.Rows[4].BeginGroup = true;
    l = LayoutPopup(last);
    EXPECT_EQ(l.PlacedEnd, 4);
    EXPECT_TRUE(l.DownArrow);
}

TEST(PopupLayoutRows, SelectingScrollsTheSelectionIntoView) {
    PopupLayoutInput in = Rows(10, 20, 104);
    EXPECT_EQ(ScrollToSelection(in, 2), 0);
    // From index 3 the rows 3 to 7 are placed. The up arrow covers row 3 and the down arrow row 7,
    // which leaves row 6 as the last one readable.
    EXPECT_EQ(ScrollToSelection(in, 6), 3);  // shown just above the down arrow
    in.TopIndex = 3;
    EXPECT_EQ(ScrollToSelection(in, 3), 2);  // just below the up arrow
    // Row 1 could not show at index 1, under the up arrow. At index 0 that arrow is gone.
    EXPECT_EQ(ScrollToSelection(in, 1), 0);
    in.TopIndex = 0;
    // The last row needs no place for a down arrow, so rows 5 to 9 fill the menu: 10 - 5 = 5.
    EXPECT_EQ(ScrollToSelection(in, 9), 5);
    in.TopIndex = 8;
    EXPECT_EQ(ScrollBackForSpace(in), 5);  // no empty space below the last row
}

TEST(PopupLayoutRows, RestingOnAnArrowScrollsEvery80MsUntilTheCursorLeavesOrTheEndShows) {
    test::FakeTimers timers;
    PopupLayoutInput in = Rows(10, 20, 104);
    using A = PopupScroller::Arrow;
    A under = A::Down;
    int stopped = 0;
    // The callbacks are, in order, the arrow under the cursor at this moment, one scroll step that
    // reports whether anything moved, and the notice that scrolling stopped. The false returned at
    // the end of the list is what tells the scroller that there is nothing left to scroll.
    PopupScroller s(timers, {[&] { return under; },
                             [&](bool up) {
                                 const int next = ScrollStep(in, up);
                                 const bool moved = next != in.TopIndex;
                                 in.TopIndex = next;
                                 return moved;
                             },
                             [&] { ++stopped; }});
    s.MouseMove(A::Down, false);  // a repeated position starts nothing
    EXPECT_FALSE(s.Running());
    s.MouseMove(A::Down, true);
    // Entering the arrow does not scroll by itself; the first step comes after a full period of 80
    // ms.
    timers.Advance(79);
    EXPECT_EQ(in.TopIndex, 0);
    timers.Advance(1);
    EXPECT_EQ(in.TopIndex, 1);
    timers.Advance(160);
    EXPECT_EQ(in.TopIndex, 3);
    timers.Advance(1000);
    EXPECT_EQ(in.TopIndex, 5);  // the last link shows: the timer stopped
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(stopped, 1);

    under = A::Up;
    s.MouseMove(A::Up, true);
    timers.Advance(80);
    EXPECT_EQ(in.TopIndex, 4);
    // No MouseMove reports this change. The tick has to ask for the arrow again before it scrolls,
    // or the menu would run on without the cursor.
    under = A::None;  // the cursor went elsewhere between ticks
    timers.Advance(80);
    EXPECT_EQ(in.TopIndex, 4);
    EXPECT_EQ(stopped, 2);
    s.MouseMove(A::Up, true);
    s.MouseMove(A::None, true);  // moving off the arrow stops at once
    timers.Advance(500);
    EXPECT_EQ(in.TopIndex, 4);
}

TEST(PopupLayoutRows, TheExpandButtonTakesTheLastTextRow) {
    PopupLayoutInput in = Rows(5, 20, 123);
    in.ExpandButtonShows = true;
    const PopupLayout l = LayoutPopup(in);
    // Five rows end at 2 + 100 = 102, the button takes 19 more and the lower margin 2, which is
    // exactly 123. One pixel less and the last row gives way, not the button.
    EXPECT_EQ(l.PlacedEnd, 5);
    EXPECT_EQ(l.ExpandButton, (TRect{2, 102, 148, 121}));
    in.ClientHeight = 122;
    EXPECT_EQ(LayoutPopup(in).PlacedEnd, 4);
}

// ---- Tear-off

TEST(PopupTearOffDrag, LeavingTheBarBy15PixelsFloatsTheToolbarAndReleasingLeavesIt) {
    PopupTearOff t({100, 100, 300, 106}, 16, 200);
    using S = PopupTearOff::Step;
    EXPECT_EQ(t.Move({150, 110}).Action, S::None);
    EXPECT_EQ(t.Move({150, 120}).Action, S::None);  // 14 px below: still inside
    // The bar ends at 106, so 121 is the first point 15 pixels away. The position puts the cursor
    // in the middle of a strip of 200 x 16: 150 - 100 = 50 and 121 - 8 = 113.
    EXPECT_EQ(t.Move({150, 121}), (PopupTearOff::Outcome{S::Detach, {50, 113}, false}));
    EXPECT_EQ(t.Move({150, 121}).Action, S::None);  // an unchanged point
    EXPECT_EQ(t.Move({400, 300}), (PopupTearOff::Outcome{S::Follow, {300, 292}, false}));
    // The last field is true for the outcomes that end the drag, and Running is false afterwards.
    // A caller must not expect further steps from this object.
    EXPECT_EQ(t.ButtonUp(), (PopupTearOff::Outcome{S::Release, {}, true}));
    EXPECT_FALSE(t.Running());
}

TEST(PopupTearOffDrag, ComingBackOrEscapeReopensTheMenu) {
    using S = PopupTearOff::Step;
    PopupTearOff back({100, 100, 300, 106}, 16, 200);
    back.Move({50, 50});
    // The distance of 15 pixels applies to leaving. Here the cursor is back on the bar itself, and
    // the drag ends with the menu open again instead of a floating toolbar.
    EXPECT_EQ(back.Move({110, 104}), (PopupTearOff::Outcome{S::Reattach, {}, true}));
    PopupTearOff esc({100, 100, 300, 106}, 16, 200);
    esc.Move({50, 50});
    EXPECT_EQ(esc.Escape().Action, S::Reattach);
    PopupTearOff early({100, 100, 300, 106}, 16, 200);
    // Before anything has floated there is no menu to bring back, so Escape gives End where the
    // case above gives Reattach.
    EXPECT_EQ(early.Escape(), (PopupTearOff::Outcome{S::End, {}, true}));
    PopupTearOff click({100, 100, 300, 106}, 16, 200);
    EXPECT_EQ(click.ButtonUp().Action, S::End);  // released on the bar: nothing floats
    EXPECT_TRUE(CanTearOff(2, 0));
    EXPECT_FALSE(CanTearOff(0, 0));
    EXPECT_FALSE(CanTearOff(-1, 0));
}

TEST(PopupTearOffDrag, TheDetachBarLightsUpAndExplainsItself) {
    // The arguments are whether the bar was lit, whether the cursor is on it and whether an item
    // is selected. The result says whether it is lit now, whether that changed, and whether to
    // show or hide the hint. Staying on the bar changes nothing, so it neither repaints nor shows
    // the hint again.
    EXPECT_EQ(DetachBarMove(false, true, false),
              (DetachBarHover{true, true, true, false, "Drag to make this menu float"}));
    EXPECT_EQ(DetachBarMove(true, true, false), (DetachBarHover{true, false, false, false, ""}));
    EXPECT_EQ(DetachBarMove(true, false, false), (DetachBarHover{false, true, false, true, ""}));
    // A selected item keeps its own hint.
    EXPECT_EQ(DetachBarMove(true, false, true), (DetachBarHover{false, true, false, false, ""}));
}

// ---- Animation

TEST(PopupAnimationFrames, ShownAtOnceWithoutAnimationLinksOrWhileCustomizing) {
    // Each of the four refusals fails one condition alone, so each condition is enough to show the
    // menu at once. A single link is enough to animate.
    EXPECT_FALSE(PopupAnimates(true, maNone, 3, false));
    EXPECT_FALSE(PopupAnimates(true, maUnfold, 0, false));
    EXPECT_FALSE(PopupAnimates(true, maSlide, 3, true));
    EXPECT_FALSE(PopupAnimates(false, maSlide, 3, false));
    EXPECT_TRUE(PopupAnimates(true, maRandom, 1, false));
}

TEST(PopupAnimationFrames, UnfoldRunsDistanceDiv8FramesSlideDiv17) {
    const TRect tall{500, 300, 600, 500};  // 100 x 200
    PopupAnimationPlan p = PlanPopupAnimation(maUnfold, tall, false, false, 0);
    EXPECT_EQ(p.Frames, 12);  // the width, 100 div 8
    // Both sides grow by the same 8 pixels a frame. The longer side starts ahead by the difference
    // of the two: 200 - 100 + 8 = 108. Menu and frame thus reach full size together in both
    // directions.
    EXPECT_EQ(p.Frame(1), (TRect{500, 300, 508, 408}));
    const TRect wide{500, 300, 700, 400};  // 200 x 100
    p = PlanPopupAnimation(maUnfold, wide, false, false, 0);
    EXPECT_EQ(p.Frames, 12);  // the height
    EXPECT_EQ(p.Frame(1), (TRect{500, 300, 608, 308}));
    p = PlanPopupAnimation(maSlide, {0, 0, 120, 170}, false, false, 0);
    EXPECT_EQ(p.Frames, 10);
    // Sliding keeps the full width and grows in height alone: 170 div 17 gives 10 frames, and the
    // third is 3 x 17 = 51 high.
    EXPECT_EQ(p.Frame(3), (TRect{0, 0, 120, 51}));
    // The last argument is the random draw, and it matters for maRandom. Values up to 49 unfold
    // and 50 slides.
    EXPECT_EQ(PlanPopupAnimation(maRandom, tall, false, false, 50).Kind, maSlide);
    EXPECT_EQ(PlanPopupAnimation(maRandom, tall, false, false, 49).Kind, maUnfold);
    // Anchored at the right and bottom: those edges stay put.
    p = PlanPopupAnimation(maUnfold, tall, true, true, 0);
    // The same 8 x 108 pixels as in the first case, now measured back from the right and bottom
    // edges: 600 - 8 = 592 and 500 - 108 = 392.
    EXPECT_EQ(p.Frame(1), (TRect{592, 392, 600, 500}));
}

TEST(PopupAnimationFrames, AKeyCompletesTheAnimationFirst) {
    PopupAnimationRun run(PlanPopupAnimation(maSlide, {0, 0, 120, 170}, false, false, 0));
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.Next(), (TRect{0, 0, 120, 17}));
    EXPECT_EQ(run.Next(), (TRect{0, 0, 120, 34}));
    // Complete jumps to the final bounds and returns true just when it cut a running animation
    // short. The second call below finds nothing to finish and returns false.
    EXPECT_TRUE(run.Complete());
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(run.Bounds(), (TRect{0, 0, 120, 170}));
    EXPECT_FALSE(run.Complete());
    int frames = 0;
    PopupAnimationRun all(PlanPopupAnimation(maSlide, {0, 0, 120, 170}, false, false, 0));
    while (all.Running()) {
        all.Next();
        // The limit also ends the loop if Running were to stay true, so a mistake in the frame
        // count fails the test instead of hanging it.
        ASSERT_LE(++frames, 10);
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(all.Bounds(), (TRect{0, 0, 120, 170}));
}

// ---- Keys and closing

TEST(PopupKeys, EscapeLeftAndRightInCascadedMenus) {
    PopupKeyContext mainMenuChild{.HasParent = true, .ParentIsMenu = false, .ParentHasSelection = true,
                                  .HasRootToolbar = true};
    PopupKeyContext subMenu{.HasParent = true, .ParentIsMenu = true, .ParentHasSelection = true,
                            .HasRootToolbar = true};
    PopupKeyContext contextMenu{};
    PopupKeyContext vertical = mainMenuChild;
    vertical.RootToolbarVertical = true;
    struct Case {
        int key;
        // A reference, so the contexts declared above have to outlive the table.
        const PopupKeyContext& context;
        PopupKeyAnswer answer;
    };
    // Left depends on what opened the menu. Under a horizontal toolbar it moves to the previous
    // root item, inside a cascade it closes one level, and under a vertical toolbar it escapes.
    // Right moves the root on even from a sub-menu. A context menu has no root toolbar, so it
    // leaves both keys unhandled.
    const Case cases[] = {
        {vkEscape, mainMenuChild, PopupKeyAnswer::CloseThis},  // menu mode stays on the main menu
        {vkEscape, subMenu, PopupKeyAnswer::CloseThis},
        {vkEscape, contextMenu, PopupKeyAnswer::ClosePopup},
        {vkLeft, mainMenuChild, PopupKeyAnswer::RootPrevious},
        {vkLeft, subMenu, PopupKeyAnswer::CloseThis},
        {vkLeft, vertical, PopupKeyAnswer::EscapeThis},
        {vkLeft, contextMenu, PopupKeyAnswer::Unhandled},
        {vkRight, mainMenuChild, PopupKeyAnswer::RootNext},
        {vkRight, subMenu, PopupKeyAnswer::RootNext},
        {vkRight, contextMenu, PopupKeyAnswer::Unhandled},
        {vkReturn, contextMenu, PopupKeyAnswer::Press},
    };
    for (const Case& c : cases) EXPECT_EQ(PopupKey(c.key, 0, c.context), c.answer) << c.key;
    // A sub-item under the selection took Right itself (it opened its menu).
    PopupKeyContext took = mainMenuChild;
    took.SelectionTookKey = true;
    EXPECT_EQ(PopupKey(vkRight, 0, took), PopupKeyAnswer::Unhandled);
}

TEST(PopupKeys, HiddenLinksExpandWithCtrlDownOrMovingPastTheLastLink) {
    PopupKeyContext c{.HiddenLinks = true};
    // Ctrl+Down expands wherever the selection is. A plain Down or Tab does so just on the last
    // visible link, and it must then be handled again so that the selection can move on to a link
    // that was hidden before. Shift+Tab moves backwards and needs no expansion.
    EXPECT_EQ(PopupKey(vkDown, ssCtrl, c), PopupKeyAnswer::Expand);
    EXPECT_EQ(PopupKey(vkDown, 0, c), PopupKeyAnswer::Unhandled);
    c.OnLastVisible = true;
    EXPECT_EQ(PopupKey(vkDown, 0, c), PopupKeyAnswer::ExpandAndRepeat);
    EXPECT_EQ(PopupKey(vkTab, 0, c), PopupKeyAnswer::ExpandAndRepeat);
    EXPECT_EQ(PopupKey(vkTab, ssShift, c), PopupKeyAnswer::Unhandled);
    c.HiddenLinks = false;
    EXPECT_EQ(PopupKey(vkDown, ssCtrl, c), PopupKeyAnswer::Unhandled);
}

TEST(PopupKeys, ClosingADropDownWithAClickOnItsButtonDoesNotReopenIt) {
    // The first result follows the first argument. The second follows the second argument, except
    // when the third says that keyboard navigation goes on.
    EXPECT_EQ(OwnerButtonOnClose(true, true, false), (PopupOwnerClose{true, true}));
    EXPECT_EQ(OwnerButtonOnClose(true, false, false), (PopupOwnerClose{true, false}));
    EXPECT_EQ(OwnerButtonOnClose(false, true, false), (PopupOwnerClose{false, true}));
    EXPECT_EQ(OwnerButtonOnClose(false, true, true), (PopupOwnerClose{false, false}));  // keyboard navigation goes on
}

// ---- Expand timers

struct ExpandFixture : ::testing::Test {
    // The timers and the chain state are declared here so that several PopupExpandTimers in one
    // test can share them, like the menus of one cascade. They also outlive the objects a test
    // creates on top of them.
    test::FakeTimers timers;
    PopupChainState chain;
    int expanded = 0, repaints = 0;
    bool subMenuOpen = false;
    std::vector<std::string> hints;
    PopupExpandTimers::Callbacks Callbacks() {
        // The callbacks capture this and count into the fixture, so two menus in one test add to
        // the same counters. The last callback is null in these tests.
        return {[this] { ++expanded; }, [this] { ++repaints; },
                [this](bool show, const std::string& text) { hints.push_back(show ? text : "(hidden)"); },
                [this] { return subMenuOpen; }, nullptr};
    }
    PopupExpandTimers::Settings settings;
};

TEST_F(ExpandFixture, AMenuLeftAloneExpandsAfterFourSeconds) {
    PopupExpandTimers t(timers, chain, settings, Callbacks());
    t.Activated();
    timers.Advance(3999);
    EXPECT_EQ(expanded, 0);
    timers.Advance(1);
    EXPECT_EQ(expanded, 1);
    EXPECT_TRUE(chain.FullMenusShown);
    // Later menus of the chain open full: no timer.
    PopupExpandTimers later(timers, chain, settings, Callbacks());
    later.Activated();
    // Zero means two things here: the second menu started no timer, and the first menu's timer did
    // not keep running after it fired.
    EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(ExpandFixture, MovingThroughTheMenuLightsTheButtonFourSecondsAfterTheLastChange) {
    PopupExpandTimers t(timers, chain, settings, Callbacks());
    t.Activated();
    timers.Advance(3000);
    // The change restarts the wait and also replaces the expansion that was due: 6999 ms after
    // activation the button is still dark and nothing has expanded.
    t.SelectionChanged();
    timers.Advance(3999);
    EXPECT_EQ(t.MarkState(), 0);
    timers.Advance(1);
    EXPECT_EQ(t.MarkState(), 1);
    EXPECT_EQ(repaints, 1);
    timers.Advance(20000);
    EXPECT_EQ(expanded, 0);  // lit, but it expands only when the cursor rests on it
    // Not while a sub-menu is open from the menu.
    PopupExpandTimers other(timers, chain, settings, Callbacks());
    // Nothing has expanded in this chain yet, so the open sub-menu is the one thing that keeps the
    // button dark.
    subMenuOpen = true;
    other.SelectionChanged();
    timers.Advance(4000);
    EXPECT_EQ(other.MarkState(), 0);
}

TEST_F(ExpandFixture, RestingOneSecondOnTheButtonExpandsLeavingItEarlierDoesNot) {
    PopupExpandTimers t(timers, chain, settings, Callbacks());
    t.MouseMove(true);
    timers.Advance(999);
    // Leaving cancels the wait completely. The next visit needs a full second again and does not
    // carry on from 999 ms.
    t.MouseMove(false);
    timers.Advance(5000);
    EXPECT_EQ(expanded, 0);
    t.MouseMove(true);
    timers.Advance(999);
    t.MouseMove(true);  // small moves on the button do not restart the wait
    timers.Advance(1);
    EXPECT_EQ(expanded, 1);
}

TEST_F(ExpandFixture, CtrlDownExpandsAtOnceDownOnTheLastLinkRepeatsTheKey) {
    PopupExpandTimers t(timers, chain, settings, Callbacks());
    bool repeat = true;
    EXPECT_FALSE(t.Key(vkDown, 0, false, repeat));
    // The third argument says that the selection is on the last visible link. Without it the key
    // above is left to the normal handling.
    EXPECT_TRUE(t.Key(vkDown, 0, true, repeat));
    EXPECT_TRUE(repeat);
    EXPECT_EQ(expanded, 1);
    // The expansion above belongs to the other chain; a state of its own lets the second menu
    // start unexpanded.
    PopupChainState other;
    PopupExpandTimers u(timers, other, settings, Callbacks());
    EXPECT_TRUE(u.Key(vkDown, ssCtrl, false, repeat));
    // Ctrl+Down is used up by expanding, so repeat is cleared even though it came in as true.
    // HiddenLinks drops to false at the same time, which is why the same key is not taken again.
    EXPECT_FALSE(repeat);
    EXPECT_FALSE(u.HiddenLinks);
    EXPECT_FALSE(u.Key(vkDown, ssCtrl, false, repeat));  // once only
}

TEST_F(ExpandFixture, WithoutShowFullMenusAfterDelayHoveringOnlyShowsTheHint) {
    settings.ShowFullMenusAfterDelay = false;
    PopupExpandTimers t(timers, chain, settings, Callbacks());
    t.Activated();
    t.SelectionChanged();
    t.MouseMove(true);
    // Far beyond both the four-second and the one-second wait, to show that neither activating,
    // selecting nor hovering has started an expansion.
    timers.Advance(60000);
    EXPECT_EQ(expanded, 0);
    t.MouseMove(false);
    EXPECT_EQ(hints, (std::vector<std::string>{"Expand (Ctrl-Down)", "(hidden)"}));
    t.Press();
    t.Press();  // the first press lights it, the second expands
    EXPECT_EQ(expanded, 1);
}

TEST_F(ExpandFixture, AClosedMenuHearsNoTimer) {
    {
        // The inner block destroys the menu with its four-second timer still pending. Its
        // destructor has to cancel the timer, or the callback would run on an object that is gone.
        PopupExpandTimers t(timers, chain, settings, Callbacks());
        t.Activated();
    }
    timers.Advance(5000);
    EXPECT_EQ(expanded, 0);
    // Set before the timers are created. While customizing, neither activation nor resting on the
    // button may expand the menu.
    settings.Customizing = true;
    PopupExpandTimers c(timers, chain, settings, Callbacks());
    c.Activated();
    c.MouseMove(true);
    timers.Advance(5000);
    EXPECT_EQ(expanded, 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

const char geometryForm = 0;

// A sub-menu of buttons in a recently-used manager.
struct GeometryFixture : ::testing::Test {
    BarLibrary lib;
    TuxBarManager m{lib, &geometryForm};
    // A reference to an item the manager holds, so m must be declared before it and must stay
    // alive as long as it is used.
    TuxBarSubItem& sub = m.Add<TuxBarSubItem>("File", 0);
    PopupChainState chain;
    void AddButtons(int count) {
        for (int i = 0; i < count; ++i) {
            auto& b = m.Add<TuxBarButton>("b" + std::to_string(i), 0);
            sub.ItemLinks().Add().SetItem(&b);
        }
    }
    // A snapshot of the links that show now. It has to be taken after LimitPopupLinks and taken
    // anew when FullMenusShown changes. The fixed height of 19 matches ItemTextHeight of the
    // metrics used in Input.
    PopupLinksView View() {
        return ViewPopupLinks(sub.ItemLinks(), m.UsesRecentItems(), chain.FullMenusShown,
                              [](const TuxBarItemLink&) { return 19; });
    }
    // Leaves the menu's width and height unset, because CalcPopupGeometry works them out from the
    // view. The owner has a width and no height, so the menu is placed as a sub-menu and moves up
    // instead of flipping.
    PopupGeometryInput Input(TRect workArea) {
        PopupGeometryInput in;
        in.Metrics = MakePopupMetrics(13, 16, false);
        in.WidestControl = 120;
        in.Request.Requested = {100, 50};
        in.Request.OwnerWidth = 80;
        in.Request.WorkArea = workArea;
        return in;
    }
};

TEST_F(GeometryFixture, AMenuTallerThanTheWorkAreaIsCutAndScrolls) {
    AddButtons(30);
    LimitPopupLinks(sub.ItemLinks(), false, false);
    const PopupLinksView view = View();
    EXPECT_FALSE(view.MarkExists);
    PopupGeometry g = CalcPopupGeometry(Input({0, 0, 800, 300}), view);
    // 30 rows need 2 + 570 + 4 = 576 pixels, more than the 300 available, so the menu starts at
    // the top of the area and takes its full height.
    EXPECT_EQ(g.Placement.Bounds, (TRect{100, 0, 226, 300}));  // 120 + 6 wide, moved up and cut
    EXPECT_TRUE(g.Placement.Cut);
    EXPECT_EQ(g.Client, (TRect{1, 1, 125, 299}));
    EXPECT_FALSE(g.Layout.UpArrow);
    EXPECT_TRUE(g.Layout.DownArrow);
    EXPECT_EQ(g.Layout.PlacedEnd, 15);  // (298 - 4) div 19
    // Row rectangles count from the client area, not from the window: 124 pixels of client width
    // less a margin of 2 gives 122.
    EXPECT_EQ(g.Layout.Rows[0].Rect, (TRect{2, 2, 122, 21}));
    // The geometry hands back its layout input, so scrolling lays out the rows again without
    // sizing or placing the window anew.
    g.LayoutInput.TopIndex = ScrollStep(g.LayoutInput, false);
    EXPECT_TRUE(LayoutPopup(g.LayoutInput).UpArrow);

    // The same menu fits a taller work area: no arrows, 30 rows + 4.
    g = CalcPopupGeometry(Input({0, 0, 800, 1000}), view);
    EXPECT_EQ(g.Placement.Bounds, (TRect{100, 50, 226, 50 + 2 + 30 * 19 + 4}));
    EXPECT_FALSE(g.Layout.DownArrow);
    EXPECT_EQ(g.Layout.PlacedEnd, 30);
}

TEST_F(GeometryFixture, ARecentlyUsedMenuShowsItsRecentLinksAndTheExpandButtonUntilExpanded) {
    AddButtons(6);
    // Link 4 is used before link 1, so the order of use differs from the menu order that the view
    // is expected to keep.
    for (int i : {4, 1})
        for (int n = 0; n < 10; ++n) sub.ItemLinks()[i]->MarkUsed(true);
    LimitPopupLinks(sub.ItemLinks(), m.UsesRecentItems(), chain.FullMenusShown);
    PopupLinksView view = View();
    ASSERT_TRUE(view.MarkExists);
    ASSERT_EQ(view.Links.size(), 2u);
    EXPECT_EQ(view.Links[0], sub.ItemLinks()[1]);  // in menu order
    PopupGeometry g = CalcPopupGeometry(Input({0, 0, 800, 600}), view);
    // Two rows, the expand button's row and the frame.
    EXPECT_EQ(g.Placement.Bounds.Bottom - g.Placement.Bounds.Top, 2 + 2 * 19 + 4 + 19);
    EXPECT_EQ(g.Layout.PlacedEnd, 2);
    // The two rows end at 2 + 38 = 40, and the button's row takes the next 19 pixels.
    EXPECT_EQ(g.Layout.ExpandButton, (TRect{2, 40, 122, 59}));

    chain.FullMenusShown = true;  // the chain expanded
    // Setting the flag is not enough: the limits must be computed again before a new view is
    // taken, or the hidden links would stay out.
    LimitPopupLinks(sub.ItemLinks(), m.UsesRecentItems(), chain.FullMenusShown);
    view = View();
    EXPECT_FALSE(view.MarkExists);
    ASSERT_EQ(view.Links.size(), 6u);
    std::string marks;
    for (const PopupRowInput& r : view.Rows) marks += r.Recent ? 'R' : '-';
    // The full menu shows six rows but still tells the two used ones apart, and the run starts
    // checked below come from these marks.
    EXPECT_EQ(marks, "-R--R-");
    g = CalcPopupGeometry(Input({0, 0, 800, 600}), view);
    EXPECT_TRUE(g.Layout.Rows[1].RunStart && g.Layout.Rows[2].RunStart && !g.Layout.Rows[3].RunStart);
    EXPECT_TRUE(g.Layout.Rows[0].NotRecent);
}

TEST_F(GeometryFixture, ListsExpandInPlaceWhileTheMenuIsOpenAndTheirLinkComesBack) {
    auto& open = m.Add<TuxBarButton>("Open", 0);
    open.SetCaption("&Open");
    auto& files = m.Add<TuxBarListItem>("Files", 0);
    files.SetCaption("Files");
    files.Items = {"a.caf", "b.caf"};
    int fills = 0;
    files.OnGetData = [&](TuxBarItem&) { ++fills; };
    auto& exit = m.Add<TuxBarButton>("Exit", 0);
    exit.SetCaption("E&xit");
    TuxBarItemLinks& links = sub.ItemLinks();
    // The same list item is linked twice, so both of its links have to be expanded and later
    // restored independently.
    for (TuxBarItem* i : std::initializer_list<TuxBarItem*>{&open, &files, &exit, &files}) links.Add().SetItem(i);
    TuxBarItemLink* own = links[1];
    links[0]->MarkUsed(true);
    own->MarkUsed(true);  // the list's link is the most recent
    auto captions = [&] {
        std::string s;
        for (int i = 0; i < links.Count(); ++i) s += links[i]->Caption() + "|";
        return s;
    };
    PopupGeneratedLinks generated;
    generated.Add(links, true);  // customising: one row
    EXPECT_EQ(captions(), "&Open|Files|E&xit|Files|");
    generated.Add(links, false);
    // The numbering starts again at 1 for the second link. The item is asked for its data once for
    // both links, while the container count shows that each link is tracked separately.
    EXPECT_EQ(captions(), "&Open|&1 a.caf|&2 b.caf|E&xit|&1 a.caf|&2 b.caf|");
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(generated.ContainerCount(), 2);
    generated.Remove();
    EXPECT_EQ(captions(), "&Open|Files|E&xit|Files|");
    // The pointer is compared because a new link with the same caption would not do: the original
    // object must return with its place in the recent order. The count of 4 shows that no
    // generated link stayed in the recent list.
    EXPECT_EQ(links[1], own);
    EXPECT_EQ(own->GetRecentIndex(), 0);
    EXPECT_EQ(links.RecentCount(), 4);
}

TEST(PopupColours, TheRecentBrushIsTheFaceColourLightened) {
    // The first channel gains 20 and becomes 212. Adding as much to 240 or 250 would pass the
    // limit of a colour channel, so both stop at 255.
    EXPECT_EQ(RecentBrushColour({192, 240, 250}), (BarRgb{212, 255, 255}));
}

}  // namespace
}  // namespace qv
