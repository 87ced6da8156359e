// Dock sites as geometry (rows, hit tests, layout, size) and the bar drag over them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeBarWindow.h"
#include "FakeTimers.h"
#include "bars/BarDrag.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"

namespace qv {
namespace {

using test::FakeBarWindow;

struct DockFixture : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBars& bars = m.Bars();
    TuxDockControl& top = bars.EdgeSite(dsTop);
    TuxDockControl& bottom = bars.EdgeSite(dsBottom);
    int buttons = 4;

    DockFixture() {
        bars.WindowMaker = [this](TuxBar& b) { return std::make_unique<FakeBarWindow>(b, buttons, nullptr); };
        top.Bounds = {0, 0, 600, 0};
        bars.EdgeSite(dsLeft).Bounds = {0, 100, 0, 400};
        bars.EdgeSite(dsRight).Bounds = {600, 100, 600, 400};
        bottom.Bounds = {0, 400, 600, 400};
    }
    TuxBar& Shown(const std::string& name, TuxBarDockingStyle style, int row, bool oneOnRow = true, int left = 0) {
        TuxBar& b = m.AddBar(name);
        b.SetCaption(name);
        b.SetDockingStyle(style);
        b.SetRow(row);
        b.OneOnRow = oneOnRow;
        b.SetDockedLeft(left);
        b.SetVisible(true);
        return b;
    }
    int RowOf(TuxBar& b) const { return b.Control()->DockSite->Find(*b.Control()).Row; }
};

TEST_F(DockFixture, WhichRowAPointJoins) {
    // Three rows of 26 pixels at y 0, 26 and 52 (22-pixel buttons and a 4-pixel frame).
    Shown("A", dsTop, 0);
    Shown("B", dsTop, 1);
    Shown("C", dsTop, 2);
    ASSERT_EQ(top.RowCount(), 3);
    ASSERT_EQ(top.RowThickness(1), 26);
    ASSERT_EQ(top.Bounds.Bottom, 78);
    struct Case {
        int from, to;
        BarRowHit hit;
    };
    const Case cases[] = {{0, 8, {0, false}},  {9, 13, {1, true}},  {14, 34, {1, false}},
                          {35, 39, {2, true}}, {40, 60, {2, false}}, {66, 86, {3, true}}};
    for (const Case& c : cases)
        for (int y = c.from; y <= c.to; ++y) EXPECT_EQ(top.RowAtPoint({50, y}), c.hit) << "y " << y;
    // The reference points a picked-up bar starts from: the row's start edge, or the divider
    // before it for a bar that keeps its row to itself.
    EXPECT_EQ(top.GetRowPoint(1, false, {70, 5}), (BarPoint{70, 26}));
    EXPECT_EQ(top.GetRowPoint(1, true, {70, 5}), (BarPoint{70, 11}));
    EXPECT_EQ(top.GetDockZone(), (TRect{-23, -23, 623, 101}));
}

TEST_F(DockFixture, AWholeRowBarNeverSharesItsRow) {
    TuxBar& menu = Shown("Menu", dsTop, 0, false);
    menu.SetWholeRow(true);
    TuxBar& b = Shown("B", dsTop, 1);
    top.MoveBar(*b.Control(), {300, 3});  // over the menu's row
    EXPECT_EQ(top.RowCount(), 2);
    EXPECT_EQ(top.Rows(RowOf(menu)).Columns.size(), 1u);
    EXPECT_EQ(top.Rows(RowOf(b)).Columns.size(), 1u);
}

TEST_F(DockFixture, ARowThatIsTooShortStretchesTheFirstBarAndTruncatesTheLast) {
    top.Bounds = {0, 0, 100, 0};
    // Each bar needs 4 * 23 + 10 = 102 pixels and at least 23 + 10.
    TuxBar& a = Shown("A", dsTop, 0, false, 0);
    TuxBar& b = Shown("B", dsTop, 0, false, 70);
    ASSERT_EQ(top.RowCount(), 1);
    const TRect ra = a.Control()->Bounds, rb = b.Control()->Bounds;
    EXPECT_EQ(ra.Left, 0);
    EXPECT_EQ(ra.Right, rb.Left);  // the first bar takes what the second leaves
    EXPECT_EQ(rb.Left, 67);
    EXPECT_EQ(rb.Right, 100);  // the truncated last bar reaches the end
    EXPECT_TRUE(a.Control()->HasHiddenLinks);
    EXPECT_TRUE(b.Control()->HasHiddenLinks);

    // With room enough every bar has its whole length, the second pushed past the first.
    top.Bounds = {0, 0, 600, 26};
    top.UpdateDock();
    EXPECT_EQ(b.Control()->Bounds.Left, 102);
    EXPECT_EQ(b.Control()->Bounds.Right - b.Control()->Bounds.Left, 102);
    EXPECT_FALSE(b.Control()->HasHiddenLinks);
}

TEST_F(DockFixture, ABottomSiteGrowsUpwards) {
    Shown("A", dsBottom, 0);
    EXPECT_EQ(bottom.Bounds, (TRect{0, 374, 600, 400}));
    m.SetSunkenBorder(true);  // the sites follow the manager's border
    Shown("B", dsBottom, 1);
    EXPECT_EQ(bottom.TotalSize(), 2 * 26 + 2);
    EXPECT_EQ(bottom.Bounds.Bottom, 400);
    EXPECT_EQ(bottom.Bounds.Top, 400 - 54);
}

TEST_F(DockFixture, ASiteTakesTheManagersBorderAndColourUnlessItHasItsOwn) {
    EXPECT_FALSE(top.GetSunkenBorder());
    m.SetSunkenBorder(true);
    EXPECT_TRUE(top.GetSunkenBorder());
    top.SetSunkenBorder(false);
    EXPECT_FALSE(top.GetSunkenBorder());
    EXPECT_TRUE(bottom.GetSunkenBorder());

    const BarRgb form{10, 20, 30};
    EXPECT_EQ(top.Colour(form), form);  // AutoDockColor: the owner window's colour
    m.SetDockColor({1, 2, 3});
    EXPECT_EQ(top.Colour(form), (BarRgb{1, 2, 3}));
    top.SetColor({7, 8, 9});
    EXPECT_EQ(top.Colour(form), (BarRgb{7, 8, 9}));
    EXPECT_EQ(bottom.Colour(form), (BarRgb{1, 2, 3}));
}

TEST_F(DockFixture, RestoredRowsNeverOutnumberTheBars) {
    // A stored row number far beyond the bars makes no more rows than there are bars.
    TuxBar& a = m.AddBar("A");
    a.SetDockingStyle(dsTop);
    a.SetRow(2000000000);
    a.OneOnRow = true;
    FakeBarWindow w(a, 2, nullptr);
    {
        BarsLoadingScope loading(bars);
        BarWindowUpdateLock lock(w);
        w.MoveToDockSite(dsTop, &top);
        top.InsertBar(w, {0, 0}, true);
    }
    EXPECT_LE(top.RowCount(), bars.Count());
    top.RemoveBar(w, true);
    top.DropEmptyRows();
    EXPECT_EQ(top.RowCount(), 0);
}

// A new style reaches the bars shown at once: each window redoes its frame, and the sites place
// their bars with the new grip (6 pixels enhanced, 9 standard) without waiting for a change of
// their own.
TEST_F(DockFixture, ANewStyleReLaysOutEveryShownBarAtOnce) {
    // The windows go with the manager: the log lives as long as the window maker.
    auto shared = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& log = *shared;
    bars.WindowMaker = [this, shared](TuxBar& b) { return std::make_unique<FakeBarWindow>(b, buttons, shared.get()); };
    TuxBar& a = Shown("A", dsTop, 0, false, 0);
    TuxBar& b = Shown("B", dsTop, 0, false, 102);
    TuxBar& side = Shown("Side", dsLeft, 0);
    Shown("Floating", dsNone, 0);
    TuxBar& hidden = m.AddBar("Hidden");
    ASSERT_EQ(a.Control()->Bounds, (TRect{0, 0, 102, 26}));
    ASSERT_EQ(b.Control()->Bounds.Left, 102);
    ASSERT_EQ(side.Control()->Bounds.Bottom - side.Control()->Bounds.Top, 4 * 22 + 10);
    ASSERT_EQ(hidden.Control(), nullptr);

    log.clear();
    m.SetStyle(bmsStandard);
    EXPECT_EQ(log, (std::vector<std::string>{"A:RecalcFrame", "B:RecalcFrame", "Side:RecalcFrame",
                                             "Floating:RecalcFrame"}));
    EXPECT_EQ(a.Control()->Bounds, (TRect{0, 0, 105, 26}));
    EXPECT_EQ(b.Control()->Bounds.Left, 105);  // pushed along by the wider first bar
    EXPECT_EQ(b.Control()->Bounds.Right - b.Control()->Bounds.Left, 105);
    EXPECT_EQ(side.Control()->Bounds.Bottom - side.Control()->Bounds.Top, 4 * 22 + 13);
    EXPECT_EQ(top.Bounds.Bottom, 26);

    // The same style again changes nothing; a bar shown later comes in the current style.
    log.clear();
    m.SetStyle(bmsStandard);
    EXPECT_TRUE(log.empty());
    hidden.SetDockingStyle(dsTop);
    hidden.SetRow(1);
    hidden.SetVisible(true);
    EXPECT_EQ(hidden.Control()->Bounds.Right - hidden.Control()->Bounds.Left, 105);
}

// The button metrics reach the shown bars at once too: large icons and both arrow widths; the
// same large-icons value again does nothing.
TEST_F(DockFixture, NewButtonMetricsReLayOutEveryShownBar) {
    auto shared = std::make_shared<std::vector<std::string>>();
    bars.WindowMaker = [this, shared](TuxBar& b) { return std::make_unique<FakeBarWindow>(b, buttons, shared.get()); };
    Shown("A", dsTop, 0);
    Shown("Floating", dsNone, 0);
    const std::vector<std::string> both{"A:RecalcFrame", "Floating:RecalcFrame"};
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"large icons", [this] { m.SetLargeIcons(true); }},
        {"arrow width", [this] { m.SetButtonArrowWidth(13); }},
        {"large arrow width", [this] { m.SetLargeButtonArrowWidth(15); }},
    };
    for (const auto& [what, change] : changes) {
        shared->clear();
        change();
        EXPECT_EQ(*shared, both) << what;
    }
    shared->clear();
    m.SetLargeIcons(true);
    m.SetButtonArrowWidth(1);  // refused
    EXPECT_TRUE(shared->empty());
}

// The manager's dock settings reach every site at once, not at the site's next paint or layout:
// the border makes the docked windows redo their frames and the site grow by it, the colours
// repaint the sites that have none of their own.
TEST_F(DockFixture, TheManagersDockSettingsReachEverySiteAtOnce) {
    auto shared = std::make_shared<std::vector<std::string>>();
    bars.WindowMaker = [this, shared](TuxBar& b) { return std::make_unique<FakeBarWindow>(b, buttons, shared.get()); };
    Shown("A", dsTop, 0);
    Shown("B", dsBottom, 0);
    ASSERT_EQ(top.Bounds.Bottom, 26);
    int topPaints = 0, bottomPaints = 0;
    top.OnRepaint = [&] { ++topPaints; };
    bottom.OnRepaint = [&] { ++bottomPaints; };
    bottom.SetColor({7, 8, 9});  // a colour of its own
    ASSERT_TRUE(bottom.UseOwnColor());
    const BarRgb form{10, 20, 30};
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> log;
        int topPaints, bottomPaints, topThickness;
        BarRgb topColour;
    };
    const Case cases[] = {
        {"sunken border", [&] { m.SetSunkenBorder(true); }, {"A:RecalcFrame", "B:RecalcFrame"}, 1, 1, 28, form},
        {"the same border", [&] { m.SetSunkenBorder(true); }, {}, 0, 0, 28, form},
        {"dock colour", [&] { m.SetDockColor({1, 2, 3}); }, {}, 1, 0, 28, {1, 2, 3}},
        {"auto dock colour", [&] { m.SetAutoDockColor(true); }, {}, 1, 0, 28, form},
        {"no border", [&] { m.SetSunkenBorder(false); }, {"A:RecalcFrame", "B:RecalcFrame"}, 1, 1, 26, form},
    };
    for (const Case& c : cases) {
        shared->clear();
        topPaints = bottomPaints = 0;
        c.change();
        EXPECT_EQ(*shared, c.log) << c.what;
        EXPECT_EQ(topPaints, c.topPaints) << c.what;
        EXPECT_EQ(bottomPaints, c.bottomPaints) << c.what;
        EXPECT_EQ(top.Bounds.Bottom - top.Bounds.Top, c.topThickness) << c.what;
        EXPECT_EQ(top.Colour(form), c.topColour) << c.what;
        EXPECT_EQ(bottom.Colour(form), (BarRgb{7, 8, 9})) << c.what;
    }
    // Its own colour given up, the site takes the manager's again at once.
    bottomPaints = 0;
    bottom.SetUseOwnColor(false);
    EXPECT_EQ(bottom.Colour(form), form);
    EXPECT_EQ(bottomPaints, 1);
}

// A placeable site: a new alignment reaches its bars and its size at once; a colour given to it
// is its own (not while the bars are loaded); it never takes a bar whose window holds it.
TEST_F(DockFixture, APlaceableSiteFollowsItsAlignmentAndKeepsItsOwnColour) {
    auto shared = std::make_shared<std::vector<std::string>>();
    bars.WindowMaker = [this, shared](TuxBar& b) { return std::make_unique<FakeBarWindow>(b, buttons, shared.get()); };
    TuxDockControl site(bars, dsNone);
    site.Name = "pnlDock";
    site.Bounds = {100, 100, 400, 400};
    bars.RegisterDockControl(site);
    int paints = 0;
    site.OnRepaint = [&] { ++paints; };
    TuxBar& a = m.AddBar("A");
    a.SetDockControl(&site);
    a.SetVisible(true);
    ASSERT_NE(a.Control(), nullptr);
    ASSERT_EQ(a.Control()->DockSite, &site);
    ASSERT_EQ(site.Bounds, (TRect{100, 100, 400, 126}));

    shared->clear();
    site.Bounds = {100, 100, 400, 400};
    site.SetAlign(dsLeft);
    EXPECT_EQ(a.DockingStyle(), dsLeft);
    EXPECT_EQ(a.Control()->DockingStyle, dsLeft);
    EXPECT_EQ(*shared, std::vector<std::string>{"A:RecalcFrame"});
    // Its window stands upright now, and the site is as wide as the window.
    const TRect upright = a.Control()->Bounds;
    EXPECT_GT(upright.Bottom - upright.Top, upright.Right - upright.Left);
    EXPECT_EQ(site.Bounds.Right - site.Bounds.Left, upright.Right - upright.Left);
    EXPECT_EQ(paints, 1);

    const BarRgb form{10, 20, 30};
    site.SetColor({7, 8, 9});
    EXPECT_TRUE(site.UseOwnColor());
    EXPECT_EQ(site.Colour(form), (BarRgb{7, 8, 9}));
    site.SetUseOwnColor(false);
    EXPECT_EQ(site.Colour(form), form);
    {
        BarsLoadingScope loading(bars);
        site.SetColor({4, 5, 6});  // read from a stored form: not yet its own
    }
    EXPECT_FALSE(site.UseOwnColor());

    TuxBar& b = Shown("B", dsNone, 0);
    site.LiesInside = [&](const TuxBarWindow& W) { return &W == a.Control(); };
    EXPECT_FALSE(bars.CanDocking(a, dsLeft, &site));
    EXPECT_TRUE(bars.CanDocking(b, dsLeft, &site));
    a.SetVisible(false);
    bars.UnregisterDockControl(site);
}

// What changes while the manager's update lock is held shows once it is released: a bar hidden
// for being left empty by its category leaves its site's rows at once.
TEST_F(DockFixture, ABarHiddenInsideTheUpdateLockLeavesItsSiteOnceTheLockGoes) {
    m.Categories().Add("Other");
    TuxBarItem& item = m.AddItem("actOther", 1);
    Shown("A", dsTop, 0);
    TuxBar& b = Shown("B", dsTop, 1);
    b.ItemLinks().Add().SetItem(&item);
    ASSERT_EQ(top.Bounds.Bottom, 52);
    m.SetAutoHideEmptyBars(true);
    m.SetCategoryItemsVisible(1, ivNever);
    ASSERT_FALSE(b.Visible());
    EXPECT_EQ(top.RowCount(), 1);
    EXPECT_EQ(top.Bounds.Bottom, 26);
    EXPECT_FALSE(m.LockUpdate());
}

// A bar shown with a row beyond the site's rows gets the row after the last; that row, not the
// one it asked for, is its place from then on (what a stored layout keeps).
TEST_F(DockFixture, ABarShownBeyondTheRowsKeepsTheRowItWasGiven) {
    Shown("A", dsTop, 0);
    TuxBar& toolbox = Shown("Toolbox", dsTop, 3);
    EXPECT_EQ(RowOf(toolbox), 1);
    EXPECT_EQ(toolbox.Row(), 1);
    EXPECT_EQ(toolbox.DockedTop(), 26);
}

struct DragFixture : DockFixture {
    test::FakeTimers timers;
    BarDragLoop drag{bars, timers};
};

TEST_F(DragFixture, AFloatingBarDocksAfterRestingInAZone) {
    TuxBar& f = Shown("F", dsNone, 0);
    TuxBarWindow& w = *f.Control();
    ASSERT_TRUE(drag.Begin(w, {300, 200}));
    drag.MouseMove({300, 10});  // in the top site's zone
    EXPECT_EQ(w.DockingStyle, dsNone);
    timers.Advance(15);
    drag.MouseMove({301, 11});  // each move starts the wait again
    timers.Advance(20);
    EXPECT_EQ(w.DockingStyle, dsNone);
    timers.Advance(1);
    EXPECT_EQ(w.DockingStyle, dsTop);
    EXPECT_EQ(w.DockSite, &top);
    drag.ButtonUp();
    EXPECT_FALSE(bars.Dragging);
    EXPECT_FALSE(w.Dragging);
    EXPECT_EQ(timers.Running(), 0u);
}

TEST_F(DragFixture, CtrlKeepsTheBarFloatingAndActsAtOnce) {
    TuxBar& a = Shown("A", dsTop, 0);
    TuxBarWindow& w = *a.Control();
    ASSERT_TRUE(drag.Begin(w, {10, 10}));
    drag.CtrlChanged(true, {10, 10});  // no mouse move needed
    EXPECT_EQ(w.DockingStyle, dsNone);
    drag.MouseMove({12, 12});
    timers.Advance(100);
    EXPECT_EQ(w.DockingStyle, dsNone);
    drag.CtrlChanged(false, {12, 12});
    timers.Advance(21);
    EXPECT_EQ(w.DockingStyle, dsTop);
}

TEST_F(DragFixture, DockingRulesOfTheBar) {
    TuxBar& a = Shown("A", dsTop, 0);
    a.NotDocking = kAllDockingStyles;
    EXPECT_FALSE(drag.Begin(*a.Control(), {10, 10}));
    EXPECT_FALSE(bars.Dragging);

    // dsNone forbidden: it cannot be pulled off its site.
    a.NotDocking = DockingStyleBit(dsNone);
    ASSERT_TRUE(drag.Begin(*a.Control(), {10, 10}));
    drag.MouseMove({300, 250});
    EXPECT_EQ(a.Control()->DockingStyle, dsTop);
    drag.End();

    // Esc leaves it where the last move put it.
    a.NotDocking = 0;
    ASSERT_TRUE(drag.Begin(*a.Control(), {10, 10}));
    drag.MouseMove({300, 250});
    ASSERT_EQ(a.Control()->DockingStyle, dsNone);
    const TRect at = a.Control()->Bounds;
    drag.KeyDown(0x41);  // other keys are swallowed
    EXPECT_TRUE(drag.Active());
    drag.KeyDown(0x1B);
    EXPECT_FALSE(drag.Active());
    drag.MouseMove({320, 270});
    EXPECT_EQ(a.Control()->Bounds, at);
    EXPECT_EQ(at.Left, 300 - 5);  // held at its grab point
}

TEST_F(DragFixture, APickedUpBarKeepsItsRowUntilThePointerLeavesTheRowBand) {
    TuxBar& a = Shown("A", dsTop, 0, false, 0);
    TuxBar& b = Shown("B", dsTop, 0, false, 200);
    TuxBar& c = Shown("C", dsTop, 1);
    ASSERT_EQ(top.RowCount(), 2);
    ASSERT_TRUE(drag.Begin(*b.Control(), {210, 10}));
    for (int y : {1, 5, 18}) {
        drag.MouseMove({220, y});
        EXPECT_EQ(RowOf(b), 0) << y;
        EXPECT_EQ(RowOf(a), 0) << y;
    }
    drag.MouseMove({220, 19});  // out of the band: a row of its own between A and C
    EXPECT_EQ(top.RowCount(), 3);
    EXPECT_EQ(RowOf(b), 1);
    EXPECT_EQ(RowOf(c), 2);
    drag.ButtonUp();
}

TEST(FloatingSizing, NeverDiagonalNorTooSmallNorTooHigh) {
    EXPECT_EQ(FloatingFrameEdge(BarFrameEdge::TopLeft, 2, 60, 4), BarFrameEdge::Top);
    EXPECT_EQ(FloatingFrameEdge(BarFrameEdge::TopLeft, 4, 60, 4), BarFrameEdge::Left);
    EXPECT_EQ(FloatingFrameEdge(BarFrameEdge::BottomRight, 57, 60, 4), BarFrameEdge::Bottom);
    EXPECT_EQ(FloatingFrameEdge(BarFrameEdge::BottomRight, 40, 60, 4), BarFrameEdge::Right);

    const char form = 0;
    BarLibrary lib;
    TuxBarManager m(lib, &form);
    m.SetStyle(bmsFlat);
    TuxBar& bar = m.AddBar("F");
    FakeBarWindow w(bar, 6, nullptr);
    const int ncw = bar.NonClientWidth(dsNone), nch = bar.NonClientHeight(dsNone);
    const TRect current{100, 50, 100 + 6 * 23 + ncw, 50 + 22 + nch};
    // Narrower by the right edge: three buttons a row, two rows.
    TRect r = FloatingSizingRect(w, BarFrameEdge::Right, {100, 50, 100 + 80 + ncw, 50 + 22 + nch}, current);
    EXPECT_EQ(r, (TRect{100, 50, 100 + 69 + ncw, 50 + 44 + nch}));
    // By the top edge: the bottom stays, and the top never goes above -15.
    r = FloatingSizingRect(w, BarFrameEdge::Top, {100, -40, 200, current.Bottom}, current);
    EXPECT_EQ(r.Top, -15);
    // Other edges keep the bounds; nothing below 10 x 10.
    EXPECT_EQ(FloatingSizingRect(w, BarFrameEdge::None, {0, 0, 1, 1}, current), current);
    r = FloatingSizingRect(w, BarFrameEdge::Right, {0, 0, 1, 1}, {0, 0, 5, 5});
    EXPECT_GE(r.Right - r.Left, 10);
}

}  // namespace
}  // namespace qv
