// Customising mode, the drag of commands and links with its drop mark and drop rules, the
// library's popups and the rules of the customising dialogs, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarRouting.h"
#include "bars/BarSubItems.h"
#include "bars/Customizing.h"
#include "bars/CustomizingDialogModel.h"
#include "bars/CustomizingPopups.h"
#include "bars/FakeTimers.h"
#include "bars/MdiMerging.h"
#include "bars/NoBarInput.h"
#include "core/Notifier.h"

namespace qv {
namespace {

// A manager with the toolbar "Standard": A B | C D, each button 23 pixels wide on one row, and a
// second, empty toolbar "Empty". Category 0 "File" holds A, B; category 1 "Edit" holds C, D, E.
struct Bars : ::testing::Test {
    // The library and the form come before the manager because its initialiser uses both. Members
    // are destroyed in reverse order, so the manager also goes while the two still exist.
    BarLibrary lib;
    // The address is what counts here: it identifies the manager's form, and the routing test
    // passes the same address to the router as the window that received input.
    int form = 0;
    TuxBarManager m{lib, &form};
    TuxBar* standard = nullptr;
    TuxBar* empty = nullptr;
    TuxBarItem *a, *b, *c, *d, *e;

    Bars() {
        // File goes in at index 0 and pushes the category already there to 1, where the next line
        // deletes it. Edit then lands at 1, so the 0 and 1 given to Button below mean File and
        // Edit.
        m.Categories().Insert(0, "File");
        m.Categories().Delete(1);
        m.Categories().Add("Edit");
        a = &Button("A", 0);
        b = &Button("B", 0);
        c = &Button("C", 1);
        d = &Button("D", 1);
        e = &Button("E", 1);
        standard = &m.AddBar("Standard");
        standard->SetCaption("Standard Toolbar");
        // The order of this list fixes the indices used with Link in the tests: 0 is A, 1 is B, 2
        // is C and 3 is D. E gets no link, so it serves as the command that is not yet on the bar.
        for (TuxBarItem* i : {a, b, c, d}) standard->ItemLinks().Add().SetItem(i);
        // The group start must be set before Layout runs, since it shifts C and D by 8 pixels. The
        // rects become A 0 to 23, B 23 to 46, C 54 to 77 and D 77 to 100.
        Link(2).SetBeginGroup(true);
        Layout();
        empty = &m.AddBar("Empty");
        empty->SetCaption("Empty");
        // New bars start hidden; these two are shown.
        standard->SetVisible(true);
        empty->SetVisible(true);
    }
    TuxBarItem& Button(const char* name, int category) {
        auto& item = m.Add<TuxBarButton>(name, category);
        item.SetCaption(name);
        return item;
    }
    TuxBarItemLinks& Links() { return standard->ItemLinks(); }
    // The index is looked up anew at each call, so after a drop the same number can mean another
    // link. Tests that go on after a drop count from the new order.
    TuxBarItemLink& Link(int i) { return *Links()[i]; }
    // Lays the standard bar out on one row: 23 pixels a button, 8 more before a group.
    void Layout() {
        // Tests call this again after a drop or a changed group start and before they use Centre
        // or On, which read these rects. Otherwise the pointer positions would come from the old
        // order, and a newly added link would not have been placed.
        int x = 0;
        for (int i = 0; i < Links().Count(); ++i) {
            if (Link(i).BeginGroup()) x += 8;
            Link(i).ItemRect = {x, 0, x + 23, 22};
            x += 23;
        }
    }
    // Writes the links as one string with a bar before a link that begins a group, so a single
    // comparison checks order and separators together. The starting state reads AB|CD.
    std::string Order(const TuxBarItemLinks& links) {
        std::string s;
        for (int i = 0; i < links.Count(); ++i) {
            if (links[i]->BeginGroup()) s += '|';
            s += links[i]->Item()->Name;
        }
        return s;
    }
    std::string Order() { return Order(Links()); }
    // Builds what the pointer would hit over link i. Without flags it is the second half of the
    // link, so a drop there means after it; Ctrl is not part of the hit but is given to the drag
    // itself.
    DragHit On(int i, DropFlags flags = {}, BarPoint p = {-1, -1}) {
        DragHit h;
        h.At = DragHit::Where::Bar;
        h.Links = &Links();
        h.Link = &Link(i);
        h.Flags = flags;
        const TRect& r = Link(i).ItemRect;
        // A negative X means that no point was given, and the Y passed with it is then ignored.
        // For D, 77 to 100 wide, the point becomes (88, 10), the same one that Centre(3) returns,
        // so a drag from there has covered no distance.
        h.Point = p.X < 0 ? BarPoint{(r.Left + r.Right) / 2, 10} : p;
        return h;
    }
    BarPoint Centre(int i) { return {(Link(i).ItemRect.Left + Link(i).ItemRect.Right) / 2, 10}; }
};

// The first value is OnGroupGap and the second is FirstHalf; the third stays false in these four.
// kNone therefore stands for the second half of a link, away from the gap before a group.
constexpr DropFlags kNone{};
constexpr DropFlags kFirst{false, true, false};
constexpr DropFlags kGap{true, false, false};
constexpr DropFlags kGapFirst{true, true, false};

// ---------------------------------------------------------------- drop mark

TEST_F(Bars, DropMarkIsShownExactlyWhereTheDropWouldChangeSomething) {
    struct Case {
        // Target and dragged are indices into AB|CD. The expected value follows from comparing the
        // order and the group starts before and after the drop, not from whether the target is a
        // different link.
        int target;
        DropFlags flags;
        int dragged;  // -1: a command from the dialog
        bool copy;
        bool needed;
    };
    // Links: A B |C D
    const Case cases[] = {
        {1, kNone, 1, false, false},     // onto itself
        {1, kFirst, 1, false, false},
        {1, kGapFirst, 1, false, true},  // the gap before itself, first half
        {0, kNone, 1, false, false},     // after the link before it
        {0, kFirst, 1, false, true},     // before the link before it
        {2, kFirst, 1, false, true},     // before C takes C's group start over
        {2, kGapFirst, 1, false, false},
        {3, kFirst, 2, false, false},    // before D, which begins no group: where C is
        {3, kNone, 2, false, true},
        {1, kFirst, 0, false, false},
        {3, kNone, 3, false, false},
        {2, kNone, 3, false, false},     // D is last: after C is where D is
        {2, kFirst, 3, false, true},
        {1, kNone, 1, true, true},       // a copy always shows the mark
        {1, kNone, -1, false, true},     // as does a new command
    };
    for (const Case& k : cases) {
        // The null pointer stands for a command that has no link on a bar yet. It has no old
        // position that a drop could leave unchanged, so the mark is expected even over B's own
        // link.
        const TuxBarItemLink* dragged = k.dragged < 0 ? nullptr : &Link(k.dragged);
        EXPECT_EQ(DropMarkNeeded(&Link(k.target), k.flags, dragged, k.copy), k.needed)
            << "target " << k.target << " dragged " << k.dragged << " gap " << k.flags.OnGroupGap << " first "
            << k.flags.FirstHalf << " copy " << k.copy;
    }
    // Without a target link there is no place for a mark. This holds even with copy set, which
    // shows the mark on every real target.
    EXPECT_FALSE(DropMarkNeeded(nullptr, kNone, nullptr, true));
    // A link of another bar is always a change.
    empty->ItemLinks().Add().SetItem(e);
    EXPECT_TRUE(DropMarkNeeded(empty->ItemLinks()[0], kNone, &Link(0), false));
}

TEST_F(Bars, DropMarkStandsBeforeOrAfterTheRightControl) {
    struct Case {
        int target;
        DropFlags flags;
        bool lastInRow;
        // The index of the link whose edge carries the mark, which need not be the target. For the
        // first half of C's gap it is B with the far side, so the mark stands at 46, before the
        // gap, rather than at C's left edge at 54.
        int at;
        bool far;
    };
    const Case cases[] = {
        {2, kGapFirst, false, 1, true},  // gap, first half: far side of the control before
        {2, kGap, false, 2, false},      // gap: near side of this one
        {0, kFirst, false, 0, false},
        {0, kNone, false, 1, false},     // second half: near side of the next control
        {1, kNone, false, 1, true},      // ...unless the next one begins a group
        {0, kNone, true, 0, true},       // ...or this one ends its row
        {3, kNone, false, 3, true},      // the last control
        {0, kGapFirst, false, 0, false}, // no control before the first
    };
    for (const Case& k : cases) {
        // Whether the link ends its row is passed in by the table and not read from the rects.
        // That way A can be tried as a row end although B stands beside it.
        const DropMarkPlace p = DropMarkAt(Link(k.target), k.flags, k.lastInRow);
        EXPECT_EQ(p.Link, &Link(k.at)) << "target " << k.target;
        EXPECT_EQ(p.FarSide, k.far) << "target " << k.target;
    }
    EXPECT_FALSE(IsLastInRow(Link(0), false));
    EXPECT_TRUE(IsLastInRow(Link(3), false));
    // C's top is now 22, where the first row ends. B therefore ends its row although C still
    // follows it in the list: the answer depends on the rects as well as on the list order.
    Link(2).ItemRect = {0, 22, 23, 44};  // C wrapped into the next row
    EXPECT_TRUE(IsLastInRow(Link(1), false));
}

TEST(DropMarkLines, IBeamAlongTheNearOrFarEdge) {
    const TRect r{10, 2, 33, 24};
    // The mark is 6 pixels across. At the near edge the caps run from 10 to 16, the upper one at y
    // 2 and the lower one at y 23, one less than the bottom of 24. The stem keeps 2 pixels away
    // from both ends and so runs from 4 to 22.
    const auto near = DropMarkLines(r, false, false);
    EXPECT_EQ(near[0], (BarLine{{10, 2}, {16, 2}}));
    EXPECT_EQ(near[2], (BarLine{{12, 4}, {12, 22}}));
    EXPECT_EQ(near[5], (BarLine{{10, 23}, {16, 23}}));
    // The far side keeps the same shape but measures back from the right edge: 33 less 6 gives 27.
    const auto far = DropMarkLines(r, true, false);
    EXPECT_EQ(far[0], (BarLine{{27, 2}, {33, 2}}));
    // With the last argument true the mark is turned for a vertical bar. Far now means the bottom,
    // so the caps run from 24 less 6, which is 18, down to 24, and the stem runs across from 12 to
    // 31.
    const auto down = DropMarkLines(r, true, true);
    EXPECT_EQ(down[0], (BarLine{{10, 18}, {10, 24}}));
    EXPECT_EQ(down[3], (BarLine{{12, 21}, {31, 21}}));
    EXPECT_EQ(down[5], (BarLine{{32, 18}, {32, 24}}));
}

TEST_F(Bars, DropInTheFreeEndOfARowLandsAfterItsLastControl) {
    // The row holds A, B and C where Layout puts them. The flag after each rect says whether the
    // control is right-aligned, and the flag in the expected InsertionPoint says whether the drop
    // goes before the link.
    const std::vector<RowControl> row = {
        {&Link(0), {0, 0, 23, 22}, false}, {&Link(1), {23, 0, 46, 22}, false}, {&Link(2), {54, 0, 77, 22}, false}};
    EXPECT_EQ(InsertionUnderNoControl(row, {200, 10}, false), (InsertionPoint{&Link(2), false}));
    // X 50 lies in the gap between B, which ends at 46, and C, which starts at 54. It still gives
    // the end of the row: with no right-aligned control the nearest neighbour does not matter.
    EXPECT_EQ(InsertionUnderNoControl(row, {50, 10}, false), (InsertionPoint{&Link(2), false}));
    // Y 30 is below the row, which ends at 22, so no link is found and the default InsertionPoint
    // comes back.
    EXPECT_EQ(InsertionUnderNoControl(row, {200, 30}, false), InsertionPoint{});
    // A right-aligned last control: a point before it drops before it.
    std::vector<RowControl> right = row;
    right[2] = {&Link(2), {150, 0, 173, 22}, true};
    // C at the right leaves free space from 46 to 150. X 100 lies in it and drops before C, while
    // 180 in the next check is past C's right edge at 173 and drops after it.
    EXPECT_EQ(InsertionUnderNoControl(right, {100, 10}, false), (InsertionPoint{&Link(2), true}));
    EXPECT_EQ(InsertionUnderNoControl(right, {180, 10}, false), (InsertionPoint{&Link(2), false}));
}

TEST(EditSizing, StopsAtTwentyPixels) {
    // The result is the distance between the first two values less the third: 200 - 50 - 30 is
    // 120. In the next check 60 - 50 - 30 is -20, which is raised to 20. In the last one the first
    // value is the smaller, and the distance of 150 still counts as positive.
    EXPECT_EQ(SizedEditWidth(200, 50, 30), 120);
    EXPECT_EQ(SizedEditWidth(60, 50, 30), 20);
    EXPECT_EQ(SizedEditWidth(0, 150, 30), 120);  // sized from the left edge
}

// ---------------------------------------------------------------- the drag

TEST_F(Bars, CtrlCopiesAndReleasingItDuringTheDragMovesAtOnce) {
    {
        // The arguments are the manager, the command, the link it was taken from, the state of
        // Ctrl and the starting point. The inner block ends this drag before the manager is given
        // another one.
        CommandDrag drag(m, *a, &Link(0), true, Centre(0));
        EXPECT_TRUE(m.IsDragging);
        drag.Move(On(3));
        EXPECT_EQ(drag.Cursor(), DragCursor::Copy);
        EXPECT_EQ(drag.Release(), DropResult::Copied);
    }
    EXPECT_EQ(Order(), "AB|CDA");
    EXPECT_FALSE(m.IsDragging);
    EXPECT_EQ(m.DraggingLink, nullptr);

    Layout();
    // The bar now holds A, B, C, D and the copied A. Ctrl is released after the last Move, so
    // cursor and mark must be worked out again from the stored hit without another pointer move. B
    // then goes behind D, giving A|CDBA.
    CommandDrag drag(m, *b, &Link(1), true, Centre(1));
    drag.Move(On(3));
    drag.SetCtrl(false);
    EXPECT_EQ(drag.Cursor(), DragCursor::Move);
    EXPECT_TRUE(drag.MarkShown());
    EXPECT_EQ(drag.Release(), DropResult::Moved);
    EXPECT_EQ(Order(), "A|CDBA");
}

TEST_F(Bars, EscapeAndALostGrabChangeNothing) {
    CommandDrag drag(m, *a, &Link(0), false, Centre(0));
    drag.Move(On(3));
    EXPECT_TRUE(drag.MarkShown());
    drag.Cancel();
    EXPECT_FALSE(drag.MarkShown());
    // Cancel has already ended the drag, so the release that still follows when the button goes up
    // must not carry out the drop, although the last hit was a valid target.
    EXPECT_EQ(drag.Release(), DropResult::Nothing);
    EXPECT_EQ(Order(), "AB|CD");
    EXPECT_FALSE(m.IsDragging);
}

TEST_F(Bars, ALinkDroppedOnItselfFollowsTheDistanceForItsSeparator) {
    struct Case {
        // The horizontal distance from the starting point decides: 4 pixels to the right sets the
        // separator, 4 to the left clears it, and 3 either way is too little. A link that already
        // begins a group gains nothing from 4 to the right, so the result is Nothing.
        int dx;
        bool startsWithGroup;
        bool group;
        DropResult result;
    };
    const Case cases[] = {
        {4, false, true, DropResult::GroupSet},     {-4, true, false, DropResult::GroupCleared},
        {3, false, false, DropResult::Nothing},     {-3, true, true, DropResult::Nothing},
        {4, true, true, DropResult::Nothing},
    };
    for (const Case& k : cases) {
        // D's group start is set before Layout, and Centre is read after it. With the separator D
        // moves from 77 to 85 and its centre from 88 to 96, so a start taken earlier would spoil
        // the distance.
        Link(3).SetBeginGroup(k.startsWithGroup);
        Layout();
        const BarPoint start = Centre(3);
        CommandDrag drag(m, *d, &Link(3), false, start);
        drag.Move(On(3, kNone, {start.X + k.dx, start.Y}));
        // No mark shows even in the rows that change the separator. Release therefore has to treat
        // a link over itself apart from the rule that a drop without a mark does nothing.
        EXPECT_FALSE(drag.MarkShown());
        EXPECT_EQ(drag.Release(), k.result) << k.dx;
        // The flag stored in the link itself is read here, the one that SetBeginGroup wrote at the
        // start of the row.
        EXPECT_EQ(Link(3).RawBeginGroup(), k.group) << k.dx;
        EXPECT_EQ(Links().Count(), 4);
    }
}

TEST_F(Bars, ADropWhereNoMarkShowsMovesNothing) {
    CommandDrag drag(m, *b, &Link(1), false, Centre(1));
    drag.Move(On(0, kNone));  // after A: where B is
    EXPECT_FALSE(drag.MarkShown());
    // Cursor and mark answer different questions. The cursor says that this bar takes the link,
    // while the missing mark says that the drop would leave the order as it is.
    EXPECT_EQ(drag.Cursor(), DragCursor::Move);
    EXPECT_EQ(drag.Release(), DropResult::Nothing);
    EXPECT_EQ(Order(), "AB|CD");
}

TEST_F(Bars, ADropOnTheGroupGapTakesTheGroupStartOver) {
    CommandDrag drag(m, *e, nullptr, false);
    drag.Move(On(2, kGap));
    ASSERT_TRUE(drag.MarkShown());
    // The mark stands at the near side of C, after the gap. E is inserted at C's index and begins
    // the group in its place, so C loses its flag and the separator is neither doubled nor lost.
    EXPECT_EQ(drag.Mark(), (DropMarkPlace{&Link(2), false}));
    EXPECT_EQ(drag.Release(), DropResult::Added);
    EXPECT_EQ(Order(), "AB|ECD");
    // The first half of a group-begin link does the same.
    Layout();
    // After the first drop the order is A, B, E, C, D, so C is link 3 and the group starts at link
    // 2, which is E. Dropping C on E's first half hands the group start from E to C.
    CommandDrag again(m, *c, &Link(3), false, Centre(3));
    again.Move(On(2, kFirst));
    EXPECT_EQ(again.Release(), DropResult::Moved);
    EXPECT_EQ(Order(), "AB|CED");
}

TEST_F(Bars, ACommandDroppedOnAnEmptyToolbarBecomesItsFirstLink) {
    CommandDrag drag(m, *e, nullptr, false);
    DragHit h;
    h.At = DragHit::Where::Bar;
    // The link of the hit stays null. On a bar without links that is a valid place, because there
    // is only one position to insert at.
    h.Links = &empty->ItemLinks();
    h.Point = {5, 5};
    drag.Move(h);
    // The cursor is Copy although Ctrl is not held: a command from the dialog stays in its list,
    // and the bar gets a new link to it.
    EXPECT_EQ(drag.Cursor(), DragCursor::Copy);
    EXPECT_EQ(drag.Release(), DropResult::Added);
    EXPECT_EQ(Order(empty->ItemLinks()), "E");
    EXPECT_TRUE(m.Modified);
}

TEST_F(Bars, UnderNoControlOfABarWithLinksTheDropIsRefused) {
    CommandDrag drag(m, *e, nullptr, false);
    DragHit h = On(0);
    // The pointer is on the bar but on none of its controls. As the bar has links, there is no
    // telling where the new one belongs, unlike on the empty toolbar in the test above.
    h.Link = nullptr;
    drag.Move(h);
    EXPECT_EQ(drag.Cursor(), DragCursor::NoDrop);
    EXPECT_EQ(drag.Release(), DropResult::Nothing);
    EXPECT_EQ(Order(), "AB|CD");
}

TEST_F(Bars, ALinkDroppedOutsideEveryBarGoesUnlessCtrlIsHeld) {
    {
        CommandDrag drag(m, *c, &Link(2), true, Centre(2));
        // A default hit lies on no bar. With Ctrl held the drag is a copy, which has nowhere to
        // go, so the original link must stay.
        drag.Move(DragHit{});
        EXPECT_EQ(drag.Cursor(), DragCursor::NoDrop);
        EXPECT_EQ(drag.Release(), DropResult::Nothing);
        EXPECT_EQ(Order(), "AB|CD");
    }
    CommandDrag drag(m, *c, &Link(2), false, Centre(2));
    drag.Move(On(1));
    drag.Move(DragHit{});  // on and off a bar: the last position counts
    EXPECT_FALSE(drag.MarkShown());
    EXPECT_EQ(drag.Release(), DropResult::Deleted);
    // The group keeps its separator: D begins it now.
    EXPECT_EQ(Order(), "AB|D");
}

TEST_F(Bars, NoDropWithoutAMove) {
    CommandDrag drag(m, *a, &Link(0), false, Centre(0));
    // This has to differ from a release outside every bar, which would delete the link. Without a
    // Move no position is known, so a plain click on a link leaves it in place.
    EXPECT_EQ(drag.Release(), DropResult::Nothing);
    EXPECT_EQ(Order(), "AB|CD");
}

TEST_F(Bars, ACommandDroppedOnACategoryMovesBehindItsLastCommand) {
    Button("F", 0);  // items: A B C D E F; "File" holds A B F, "Edit" C D E
    auto items = [&] {
        std::string s;
        // This is the manager's own list of commands, separate from the links on a bar. A drop on
        // a category reorders this list and leaves the toolbar alone.
        for (int i = 0; i < m.ItemCount(); ++i) s += m.Item(i).Name;
        return s;
    };
    DragHit cat;
    cat.At = DragHit::Where::Category;
    cat.Category = 1;
    {
        CommandDrag drag(m, *a, nullptr, false);
        drag.Move(On(1));
        drag.Move(cat);
        EXPECT_TRUE(drag.ToCategory());
        EXPECT_EQ(drag.SelectedCategory(), 1);
        EXPECT_EQ(drag.Cursor(), DragCursor::Move);
        // The drag crossed B on the bar first, and the later hit on the category replaced that
        // target. Taking A out gives BCDEF, and putting it behind E, the last command of Edit,
        // gives BCDEAF.
        EXPECT_EQ(drag.Release(), DropResult::CategoryChanged);
    }
    EXPECT_EQ(a->Category, 1);
    EXPECT_EQ(items(), "BCDEAF");  // right behind E, not behind F of another category
    EXPECT_EQ(Order(), "AB|CD");   // no link was added to the bar it crossed
    // Back into "File": behind its last command F.
    CommandDrag back(m, *a, nullptr, false);
    cat.Category = 0;
    back.Move(cat);
    back.Release();
    EXPECT_EQ(items(), "BCDEFA");
    // Empty space in the list: the command's own category and nothing happens.
    CommandDrag none(m, *c, nullptr, false);
    DragHit blank;
    blank.At = DragHit::Where::CategoryListEmpty;
    none.Move(blank);
    EXPECT_EQ(none.SelectedCategory(), 1);
    EXPECT_EQ(none.Cursor(), DragCursor::NoDrop);
    EXPECT_EQ(none.Release(), DropResult::Nothing);
}

TEST_F(Bars, ASubMenuDroppedIntoItsOwnMenuIsRefused) {
    auto& menu = m.Add<TuxBarSubItem>("mniMenu", 0);
    menu.ItemLinks().Add().SetItem(a);
    Links().Add().SetItem(&menu);
    CommandDrag drag(m, menu, nullptr, false);
    DragHit h;
    h.At = DragHit::Where::Bar;
    // The target is the list of links inside the menu that is being dragged. Accepting the drop
    // would make the menu contain itself, so walking through its links would never end.
    h.Links = &menu.ItemLinks();
    h.Link = menu.ItemLinks()[0];
    drag.Move(h);
    // Refused is a result of its own, apart from Nothing, which is returned when there was no
    // change to make or no valid target.
    EXPECT_EQ(drag.Release(), DropResult::Refused);
    EXPECT_EQ(menu.ItemLinks().Count(), 1);
}

TEST_F(Bars, AToolbarThatRefusesDropsIsNoTarget) {
    CommandDrag drag(m, *e, nullptr, false);
    DragHit h = On(0);
    // Without this flag the same hit would be accepted, since a command dropped on A shows a mark.
    // The refusal therefore comes from the toolbar's setting and not from the position.
    h.AcceptsDrops = false;
    drag.Move(h);
    EXPECT_EQ(drag.Cursor(), DragCursor::NoDrop);
    EXPECT_FALSE(drag.MarkShown());
    EXPECT_EQ(drag.Release(), DropResult::Nothing);
    EXPECT_EQ(Order(), "AB|CD");
}

// ---------------------------------------------------------------- mode

struct RecordingHost : CustomizingHost {
    // The host only notes each call by name and makes no windows or dialog. Because the list keeps
    // the order, the test can check the sequence of steps as well as which steps ran.
    std::vector<std::string> calls;
    void CloseBarWindows(TuxBarManager&) override { calls.push_back("close"); }
    void CreateDialog(TuxBarManager&) override { calls.push_back("create"); }
    void DestroyDialog() override { calls.push_back("destroy"); }
    void UpdateBarWindows(TuxBarManager&) override { calls.push_back("update"); }
};

TEST_F(Bars, CustomizingModeOpensOneDialogAndClosingItLeavesTheModeOnce) {
    RecordingHost host;
    // The host is declared first because this object works through it, so the host must also be
    // the last to go.
    BarCustomizing customizing(lib, host);
    int shown = 0, hidden = 0;
    customizing.OnShowCustomizingForm = [&](TuxBarManager&) { ++shown; };
    customizing.OnHideCustomizingForm = [&](TuxBarManager&) { ++hidden; };
    // An item shown only while customising joins the bar's lists.
    d->SetVisible(ivInCustomizing);
    EXPECT_EQ(Links().VisibleCount(), 3);

    customizing.SetCustomizing(m, true);
    EXPECT_TRUE(m.IsCustomizing);
    EXPECT_EQ(Links().VisibleCount(), 4);
    // The windows are closed before the mode changes and updated after it, as the lists of visible
    // links differ between the two states: D counts only while customising.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "create", "update"}));
    customizing.SetCustomizing(m, true);
    // The address of the counter merely serves as a form different from the first one. Both
    // managers share the library, and the mode allows one dialog for them together.
    TuxBarManager other(lib, &shown);
    customizing.SetCustomizing(other, true);  // a second dialog is refused
    EXPECT_FALSE(other.IsCustomizing);
    EXPECT_EQ(shown, 1);

    host.calls.clear();
    customizing.DialogClosed();  // the close box: the dialog frees itself
    EXPECT_FALSE(m.IsCustomizing);
    EXPECT_FALSE(customizing.DialogExists());
    // There is no destroy call here because the dialog is already on its way out. Asking the host
    // to free it as well would free it twice.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "update"}));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(Links().VisibleCount(), 3);
    // The mode has already been left, so a repeated report must not fire the hide event again; the
    // count stays at 1.
    customizing.DialogClosed();
    EXPECT_EQ(hidden, 1);

    // Leaving the mode from the program frees the dialog.
    customizing.SetCustomizing(m, true);
    host.calls.clear();
    customizing.SetCustomizing(m, false);
    // Leaving by program differs from the close box by the destroy step, which stands between
    // closing and updating the bar windows.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"close", "destroy", "update"}));
    EXPECT_EQ(hidden, 2);
}

// ---------------------------------------------------------------- routing

TEST_F(Bars, WhileCustomizingTheManagedWindowsTakeOnlyTheMouseOnTheirBars) {
    test::NoBarInput env;
    BarInputRouter router(lib, env);
    using C = BarInputRouter::CustomizingInput;
    const int otherWindow = 0;
    // The arguments after the window say whether the pointer is in one of its bars and whether the
    // input comes from the mouse.
    EXPECT_EQ(router.WhileCustomizing(&form, false, true), C::Pass);  // not customising
    // Another manager's mode swallows the input of this manager's window too.
    int otherForm = 0;
    TuxBarManager other(lib, &otherForm);
    // The flag is set directly, without a BarCustomizing, so no dialog is involved. The first
    // manager is not customising itself, and its form is blocked because the router finds the
    // other manager through the shared library.
    other.IsCustomizing = true;
    struct Case {
        const void* window;
        bool inBar, mouse;
        C route;
    };
    // Input reaches a bar window only when it is from the mouse and on a bar of a managed window,
    // so keys are swallowed even with the pointer over a bar. A window that belongs to no manager,
    // or no window, passes through.
    const Case cases[] = {
        {&form, true, true, C::ToBarWindow}, {&form, false, true, C::Swallow},   {&form, true, false, C::Swallow},
        {&form, false, false, C::Swallow},   {&otherWindow, false, true, C::Pass}, {nullptr, false, false, C::Pass},
    };
    for (const Case& k : cases)
        EXPECT_EQ(router.WhileCustomizing(k.window, k.inBar, k.mouse), k.route) << k.inBar << k.mouse;
}

// ---------------------------------------------------------------- popups

TEST_F(Bars, ToolbarsPopupListsTheClosableToolbarsThenCustomize) {
    CustomizingBarTable table;
    TuxBar& main = m.AddBar("Main Menu");
    main.SetIsMainMenu(true);
    main.SetVisible(true);
    TuxBar& fixed = m.AddBar("Fixed");
    table.Of(fixed).AllowClose = false;
    TuxBar& hidden = m.AddBar("Hidden");
    table.Of(hidden).Hidden = true;
    empty->SetVisible(false);

    // Of the five toolbars the main menu, the one that may not be closed and the one marked hidden
    // drop out. Standard and Empty remain, and the Customize entry makes three. Empty is merely
    // invisible, so it stays listed without a check mark.
    auto entries = ToolbarsPopupEntries(m, table, false);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Caption, "Standard Toolbar");
    EXPECT_EQ(entries[0].Tag, 0);
    EXPECT_TRUE(entries[0].Down);
    EXPECT_EQ(entries[1].Tag, 1);
    EXPECT_FALSE(entries[1].Down);
    EXPECT_EQ(entries[2].Caption, "&Customize...");
    EXPECT_EQ(entries[2].Tag, 1000);
    EXPECT_TRUE(entries[2].BeginGroup);
    EXPECT_TRUE(entries[2].Enabled);
    EXPECT_FALSE(ToolbarsPopupEntries(m, table, true).back().Enabled);

    RecordingHost host;
    BarCustomizing customizing(lib, host);
    // The tag of the chosen entry comes back here: 1 stands for Empty and shows it again, while
    // the tag 1000 cannot be mistaken for one of these toolbars and opens the dialog.
    ToolbarsPopupClick(customizing, m, 1);
    EXPECT_TRUE(empty->Visible());
    ToolbarsPopupClick(customizing, m, kCustomizeEntryTag);
    EXPECT_TRUE(m.IsCustomizing);

    // Nothing to list and no customising: no popup at all.
    m.CanCustomize = false;
    table.Of(*standard).AllowClose = false;
    table.Of(*empty).AllowClose = false;
    EXPECT_TRUE(ToolbarsPopupEntries(m, table, false).empty());
    (void)main;
}

TEST_F(Bars, CustomizingPopupFollowsTheLinkItWorksOn) {
    auto& edit = m.Add<TuxBarEdit>("Find", 0);
    edit.SetCaption("Find");
    Links().Add().SetItem(&edit);
    Link(1).SetUserPaintStyle(psCaptionGlyph);

    const auto forButton = CustomizingPopupEntries(Link(1));
    ASSERT_EQ(forButton.size(), 8u);
    const char* captions[] = {"&Reset", "&Delete", "&Name:", "Defa&ult style", "&Text Only (Always)",
                              "Text &Only (in Menus)", "Image &and Text", "Begin a &Group"};
    for (int i = 0; i < 8; ++i) {
        // The tag equals the position in the list, so reordering the captions would change what a
        // click means. Group starts at 2, 3 and 7 divide the commands, the name, the styles and
        // the group option.
        EXPECT_EQ(forButton[static_cast<std::size_t>(i)].Caption, captions[i]);
        EXPECT_EQ(forButton[static_cast<std::size_t>(i)].Tag, i);
        EXPECT_EQ(forButton[static_cast<std::size_t>(i)].BeginGroup, i == 2 || i == 3 || i == 7);
    }
    EXPECT_EQ(forButton[2].EntryKind, BarPopupEntry::Kind::Edit);
    EXPECT_EQ(forButton[2].Text, "B");
    EXPECT_TRUE(forButton[6].Down);
    EXPECT_FALSE(forButton[3].Down);
    EXPECT_TRUE(forButton[4].Enabled);
    EXPECT_TRUE(forButton[7].Enabled);
    EXPECT_FALSE(forButton[7].Down);

    const auto forEdit = CustomizingPopupEntries(Link(4));
    // Entries 3 to 6 are the paint styles, which an edit control cannot choose. They stay in the
    // list but disabled, so the tags after them do not shift; the default style is still shown as
    // chosen.
    for (int i = 3; i <= 6; ++i) EXPECT_FALSE(forEdit[static_cast<std::size_t>(i)].Enabled);
    EXPECT_TRUE(forEdit[3].Down);
    // A first link has nothing before it to be separated from, so the group entry is disabled for
    // it.
    EXPECT_FALSE(CustomizingPopupEntries(Link(0))[7].Enabled);  // first link
    EXPECT_TRUE(CustomizingPopupEntries(Link(2))[7].Down);

    CustomizingPopupClick(Link(1), cpBeginGroup);
    EXPECT_TRUE(Link(1).RawBeginGroup());
    CustomizingPopupClick(Link(1), cpTextOnlyInMenus);
    EXPECT_EQ(Link(1).PaintStyle(), psCaptionInMenu);
    EXPECT_TRUE(CustomizingPopupClick(Link(1), cpReset));
    EXPECT_EQ(Link(1).PaintStyle(), psStandard);
    // The result tells the caller whether the link is still on the bar: true after a reset, false
    // after a delete. The count goes from 5 to 4, so the link passed in must not be used
    // afterwards.
    EXPECT_FALSE(CustomizingPopupClick(Link(4), cpDelete));
    EXPECT_EQ(Links().Count(), 4);
}

TEST_F(Bars, CustomizingPopupRefusesABlankNameAndResetDropsTheUserCaption) {
    RecordingNotifier notes;
    // Messages on this thread go to the recorder while the scope lives. It is declared after the
    // recorder so that it is undone before the recorder goes.
    ScopedThreadNotifier scope(notes);
    EXPECT_TRUE(CustomizingPopupNameChanged(Link(0), "Open file"));
    EXPECT_EQ(Link(0).Caption(), "Open file");
    EXPECT_FALSE(CustomizingPopupNameChanged(Link(0), ""));
    EXPECT_EQ(Link(0).Caption(), "Open file");
    ASSERT_EQ(notes.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notes.Messages(MsgKind::Error)[0].text, "A command name cannot be blank. Please enter a name.");
    CustomizingPopupClick(Link(0), cpReset);
    // The new name was stored with the link and not in the command. That is why dropping it brings
    // back the command's own caption.
    EXPECT_EQ(Link(0).Caption(), "A");
}

TEST_F(Bars, QuickCustomiseOffersTheLinksThatDidNotFitAndAChecklist) {
    CustomizingBarTable table;
    EXPECT_TRUE(QuickCustomizeOverflow(*standard).empty());
    // An empty rect is how a link shows that it found no room on the bar; the overflow list is
    // drawn from that.
    Link(3).ItemRect = {};
    const auto overflow = QuickCustomizeOverflow(*standard);
    ASSERT_EQ(overflow.size(), 1u);
    EXPECT_EQ(overflow[0], &Link(3));
    EXPECT_TRUE(AddRemoveButtonsEntry(*standard, table).Enabled);
    table.Of(*standard).AllowQuickCustomizing = false;
    EXPECT_FALSE(AddRemoveButtonsEntry(*standard, table).Enabled);

    // A user-made bar: no reset; "&Customize..." begins the group.
    Link(1).SetVisible(false);
    auto menu = AddRemoveMenu(*standard, table, true, false);
    // Four links and the Customize entry make five. Marking the bar as loaded from the form
    // further down adds the reset entry and makes six, and the group start moves from Customize to
    // that entry.
    ASSERT_EQ(menu.size(), 5u);
    EXPECT_EQ(menu[1].Source, &Link(1));
    EXPECT_FALSE(menu[1].Checked);  // a link hidden this way stays listed, unchecked
    EXPECT_TRUE(menu[0].Checked);
    EXPECT_EQ(menu[4].EntryKind, QuickCustomizeEntry::Kind::Customize);
    EXPECT_TRUE(menu[4].BeginGroup);
    // A built-in bar that may be reset.
    table.Of(*standard).LoadedFromForm = true;
    menu = AddRemoveMenu(*standard, table, true, true);
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_EQ(menu[4].Caption, "&Reset Toolbar");
    EXPECT_TRUE(menu[4].BeginGroup);
    EXPECT_FALSE(menu[5].BeginGroup);
    EXPECT_FALSE(menu[5].Enabled);  // the dialog is open
    EXPECT_EQ(AddRemoveMenu(*standard, table, false, false).size(), 5u);
    // The system menu merged from a maximised document gets no entry of its own.
    TuxBarItemLink& system = Links().Add();
    system.SetItem(&m.Add<TSystemMenuSubItem>({}, 0));
    // The system menu is put at the front, where a plain listing would show it first. The size and
    // the first source must match the menu built before it was added.
    system.SetIndex(0);
    const auto merged = AddRemoveMenu(*standard, table, true, true);
    ASSERT_EQ(merged.size(), menu.size());
    EXPECT_EQ(merged[0].Source, menu[0].Source);
    // Taking the system menu out again restores the indices, so Link(0) and Link(1) below mean A
    // and B once more.
    Links().Delete(0);

    ToggleQuickEntry(*menu[1].Source);
    EXPECT_TRUE(Link(1).Visible());
    ToggleQuickEntry(*menu[0].Source);
    EXPECT_FALSE(Link(0).Visible());
    EXPECT_EQ(Links().VisibleCount(), 3);
}

TEST(QuickCustomise, PopupStaysOnTheWorkArea) {
    const TRect area{0, 0, 1000, 700};
    const QuickPopupOwner horizontal{};
    // Under the mark, its right edge at the mark's right edge (frame 3 and 3).
    EXPECT_EQ(PlaceQuickPopup({400, 10, 411, 32}, 100, 50, 3, 3, horizontal, area), (TRect{305, 32, 411, 88}));
    // Past the right edge: moved left onto it; near the left edge: moved right.
    EXPECT_EQ(PlaceQuickPopup({1100, 10, 1111, 32}, 100, 50, 3, 3, horizontal, area).Right, 1000);
    // Aligned with the mark's right edge at 11 the popup would start at 11 less 106, which is -95,
    // so it is moved to the left border of the area.
    EXPECT_EQ(PlaceQuickPopup({0, 10, 11, 32}, 100, 50, 3, 3, horizontal, area).Left, 0);
    // Below the bottom: above the mark.
    EXPECT_EQ(PlaceQuickPopup({400, 680, 411, 700}, 100, 50, 3, 3, horizontal, area).Top, 680 - 56);
    // A vertical owner opens at the right, or at the left when that sticks out.
    const QuickPopupOwner vertical{true, false};
    EXPECT_EQ(PlaceQuickPopup({10, 400, 32, 411}, 100, 50, 3, 3, vertical, area).Left, 32);
    // Opening at the right would start at 1000, already the end of the area, so the popup changes
    // to the other side of the mark and ends at 980.
    EXPECT_EQ(PlaceQuickPopup({980, 400, 1000, 411}, 100, 50, 3, 3, vertical, area).Left, 980 - 106);
    // From 680 the popup would reach 736. A vertical owner's popup is moved up until it ends at
    // 700, while that of a horizontal owner is put above its mark.
    EXPECT_EQ(PlaceQuickPopup({10, 680, 32, 691}, 100, 50, 3, 3, vertical, area).Bottom, 700);
    // A floating flat owner opens at the mark's left edge.
    EXPECT_EQ(PlaceQuickPopup({400, 10, 411, 32}, 100, 50, 3, 3, {false, true}, area).Left, 400);
}

TEST(QuickCustomise, Resting200msOnAnotherToolbarClosesThePopup) {
    test::FakeTimers timers;
    // The timer's check reads this variable when the time is up, so the test can move the pointer
    // while the timer runs.
    bool outside = true;
    int closed = 0;
    QuickCloseTimer close(timers, [&] { return outside; }, [&] { ++closed; });
    close.OtherBarSelected(true);  // the popup is in menu mode itself
    EXPECT_FALSE(close.Running());
    close.OtherBarSelected(false);
    timers.Advance(199);
    EXPECT_EQ(closed, 0);
    // 199 milliseconds have already passed. If this call restarted the timer, the one millisecond
    // that follows would not close the popup.
    close.OtherBarSelected(false);  // a running timer is not restarted
    timers.Advance(1);
    EXPECT_EQ(closed, 1);
    // Back on the popup before the time is up: it stays.
    close.OtherBarSelected(false);
    outside = false;
    timers.Advance(200);
    EXPECT_EQ(closed, 1);
}

// ---------------------------------------------------------------- dialog rules

TEST_F(Bars, ToolbarButtonsFollowWhoMadeTheBar) {
    CustomizingBarTable table;
    // The marking covers the toolbars that exist at this moment, Standard and Empty. The two added
    // below count as made by the user, so moving this line down would change what the checks
    // expect.
    table.MarkLoadedFromForm(m);
    TuxBar& user = m.AddBar("Custom 1");
    TuxBar& fixedUser = m.AddBar("Custom 2");
    table.Of(fixedUser).AllowClose = false;
    table.Of(*empty).AllowReset = false;
    // The values stand for rename, delete and reset. A toolbar from the form can at most be reset
    // and one made by the user can be renamed; a user's toolbar that may not be closed cannot be
    // deleted either.
    EXPECT_EQ(ToolbarButtonsFor(standard, table), (ToolbarButtons{false, false, true}));
    EXPECT_EQ(ToolbarButtonsFor(empty, table), (ToolbarButtons{false, false, false}));
    EXPECT_EQ(ToolbarButtonsFor(&user, table), (ToolbarButtons{true, true, false}));
    EXPECT_EQ(ToolbarButtonsFor(&fixedUser, table), (ToolbarButtons{true, false, false}));
    EXPECT_EQ(ToolbarButtonsFor(nullptr, table), ToolbarButtons{});
}

TEST_F(Bars, TheBarsOwnFieldsDecideListingClosingResettingAndPlacing) {
    // This variant reads the settings from the members of the toolbars themselves, where the other
    // tests use a table kept beside them. The dialog rules take either one.
    CustomizingBarFields fields;
    TuxBar& hidden = m.AddBar("Hidden");
    hidden.SetHidden(true);
    standard->SetAllowClose(false);
    // Predefined plays the part here that the loaded mark plays in the table: it allows a reset
    // and rules out renaming.
    standard->SetPredefined(true);
    const auto listed = ListedToolbars(m, fields);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), &hidden), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), standard), 1);
    EXPECT_FALSE(ToggleToolbar(*standard, fields));  // not closable: stays
    EXPECT_TRUE(standard->Visible());
    EXPECT_TRUE(ToolbarButtonsFor(standard, fields).Reset);
    standard->AllowReset = false;
    EXPECT_FALSE(ToolbarButtonsFor(standard, fields).Reset);
    EXPECT_FALSE(ToolbarButtonsFor(empty, fields).Reset);  // not predefined
    EXPECT_TRUE(ToolbarButtonsFor(empty, fields).Rename);

    TuxBar& made = AddNewToolbar(m, fields, "My tools", {300, 200});
    EXPECT_EQ(made.Caption(), "My tools");
    EXPECT_EQ(made.DockingStyle(), dsNone);
    EXPECT_EQ(made.FloatLeft(), 300);
    EXPECT_EQ(made.FloatTop(), 200);
}

TEST_F(Bars, ToolbarListSkipsHiddenBarsAndSelectsTheFirstVisibleOne) {
    CustomizingBarTable table;
    TuxBar& main = m.AddBar("Main Menu");
    main.SetIsMainMenu(true);
    main.SetVisible(true);
    table.Of(*standard).Hidden = true;
    empty->SetVisible(false);
    const auto listed = ListedToolbars(m, table);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], empty);
    // The selection goes to the main menu at index 1, because Empty at index 0 is listed but not
    // visible.
    EXPECT_EQ(FirstSelectedToolbar(listed), 1);
    // The main menu beeps and stays.
    EXPECT_FALSE(ToggleToolbar(main, table));
    EXPECT_TRUE(main.Visible());
    EXPECT_TRUE(ToggleToolbar(*empty, table));
    EXPECT_TRUE(empty->Visible());
    // The arguments are the removed index and the number of entries left. The index is kept, as
    // the next entry has moved up into it, but is limited to the count less one; with nothing left
    // this gives -1, no selection.
    EXPECT_EQ(SelectionAfterRemoval(1, 2), 1);
    EXPECT_EQ(SelectionAfterRemoval(2, 2), 1);  // the last entry went: the new last one
    EXPECT_EQ(SelectionAfterRemoval(0, 0), -1);
}

TEST_F(Bars, NewToolbarGetsAUniqueNameAndFloatsBesideTheDialog) {
    m.AddBar("Custom 1");
    m.AddBar("Custom 3");
    // The lowest free number is taken, filling the gap between 1 and 3 rather than going on to 4.
    EXPECT_EQ(MakeUniqueBarName(m, "Custom "), "Custom 2");
    const TRect area{0, 0, 1600, 1000};
    // The toolbar goes 50 pixels left of the dialog: 400 less 50 is 350. At a left edge of 20 that
    // would be -30, outside the area, so it goes 10 pixels right of the dialog's edge at 420. A
    // top above the area is brought down to 10.
    EXPECT_EQ(NewToolbarPlace({400, 300, 800, 700}, area), (BarPoint{350, 300}));
    EXPECT_EQ(NewToolbarPlace({20, 300, 420, 700}, area), (BarPoint{430, 300}));
    EXPECT_EQ(NewToolbarPlace({400, -20, 800, 380}, area), (BarPoint{350, 10}));

    CustomizingBarTable table;
    TuxBar& bar = AddNewToolbar(m, table, "My tools", {430, 300});
    // The internal name is generated, and the text typed by the user becomes the caption only.
    EXPECT_EQ(bar.Name, "Custom 2");
    EXPECT_EQ(bar.Caption(), "My tools");
    EXPECT_TRUE(bar.Visible());
    EXPECT_TRUE(table.ValuesOf(bar).Floating);
    EXPECT_EQ(table.ValuesOf(bar).FloatLeft, 430);
    EXPECT_FALSE(table.LoadedFromForm(bar));
}

TEST_F(Bars, DeletingAToolbarAsksFirst) {
    RecordingNotifier notes;
    ScopedThreadNotifier scope(notes);
    TuxBar& bar = m.AddBar("Custom 1");
    bar.SetCaption("Custom 1");
    // The answer is set before the question is asked, since the call waits for it and there is
    // nobody to press a button.
    notes.Answer(mbCancel);
    EXPECT_FALSE(AskDeleteToolbar(m, bar));
    EXPECT_EQ(m.BarCount(), 3);
    notes.Answer(mbOK);
    // The toolbar is gone after this, so the reference must not be used again; the checks below
    // look at the count and the recorded texts.
    EXPECT_TRUE(AskDeleteToolbar(m, bar));
    EXPECT_EQ(m.BarCount(), 2);
    const auto asked = notes.MessageTexts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Are you sure you want to delete the 'Custom 1' toolbar?");

    CustomizingBarTable table;
    int resets = 0;
    table.OnReset = [&](TuxBar&) { ++resets; };
    notes.Answer(mbOK);
    EXPECT_TRUE(AskResetToolbar(*standard, table));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(notes.MessageTexts().back(),
              "Are you sure you want to reset the changes made to the 'Standard Toolbar' toolbar?");
}

TEST_F(Bars, ToolbarNamesMustBeFilledAndUnused) {
    RecordingNotifier notes;
    ScopedThreadNotifier scope(notes);
    EXPECT_FALSE(ToolbarNameAcceptable(""));
    EXPECT_FALSE(ConfirmToolbarName(m, "", nullptr));
    // A blank name is refused without a message, unlike a duplicate, which reports an error. That
    // leaves exactly two errors to count at the end.
    EXPECT_TRUE(notes.Empty());
    EXPECT_TRUE(ConfirmToolbarName(m, "standard toolbar", nullptr));  // case differs
    // The last argument is the toolbar being renamed, which is left out of the comparison so that
    // keeping its caption is allowed. A null pointer means a new toolbar, for which every caption
    // counts.
    EXPECT_TRUE(ConfirmToolbarName(m, "Standard Toolbar", standard));  // its own caption
    EXPECT_FALSE(ConfirmToolbarName(m, "Standard Toolbar", empty));
    EXPECT_FALSE(ConfirmToolbarName(m, "Standard Toolbar", nullptr));
    ASSERT_EQ(notes.Messages(MsgKind::Error).size(), 2u);
    EXPECT_EQ(notes.Messages(MsgKind::Error)[0].text,
              "A toolbar named 'Standard Toolbar' already exists. Type another name.");
    EXPECT_EQ(ToolbarNameDialogCaption(ToolbarNameMode::NewToolbar), "Custom ");
    EXPECT_EQ(ToolbarNameDialogCaption(ToolbarNameMode::Rename), "Rename Toolbar");
}

TEST_F(Bars, OptionsPageMapsEveryControlToTheManagerAndBack) {
    using O = CustomizingOption;
    struct Case {
        O option;
        std::function<int()> read;
    };
    const Case cases[] = {
        {O::MenusShowRecentItemsFirst, [&] { return int(m.MenusShowRecentItemsFirst); }},
        {O::ShowFullMenusAfterDelay, [&] { return int(m.ShowFullMenusAfterDelay); }},
        {O::LargeIcons, [&] { return int(m.LargeIcons()); }},
        {O::ShowHint, [&] { return int(m.ShowHint); }},
        {O::ShowShortCutInHint, [&] { return int(m.ShowShortCutInHint); }},
    };
    // Writing 1, 0 and 1 again covers both changes whatever the option held at first, so an option
    // that is never written cannot pass by its default.
    for (const Case& k : cases)
        for (int v : {1, 0, 1}) {
            WriteCustomizingOption(m, k.option, v);
            EXPECT_EQ(k.read(), v) << int(k.option);
        }
    // The order ends on 2, the position of Unfold in the list of texts. The check after the
    // invalid 7 relies on that value still being set.
    for (int v : {3, 1, 0, 2}) {
        WriteCustomizingOption(m, O::MenuAnimations, v);
        EXPECT_EQ(ReadCustomizingOptions(m).MenuAnimations, v);
    }
    WriteCustomizingOption(m, O::MenuAnimations, 7);  // no such animation: unchanged
    EXPECT_EQ(m.MenuAnimations, maUnfold);
    EXPECT_EQ(MenuAnimationTexts(), (std::vector<std::string>{"(None)", "Random", "Unfold", "Slide"}));

    m.SetStyle(bmsStandard);
    // Hints stay off for both styles below, so the style alone decides whether the shortcut box is
    // enabled.
    m.ShowHint = false;
    auto s = ReadCustomizingOptions(m);
    EXPECT_FALSE(s.Enhanced);
    EXPECT_TRUE(s.ShowShortCutInHintEnabled);  // the standard panel's box stays enabled
    m.SetStyle(bmsFlat);
    s = ReadCustomizingOptions(m);
    EXPECT_TRUE(s.Enhanced);
    EXPECT_FALSE(s.ShowShortCutInHintEnabled);
    // The delay for full menus has a meaning only while menus start with the recent items, so its
    // box follows this option.
    WriteCustomizingOption(m, O::MenusShowRecentItemsFirst, 0);
    EXPECT_FALSE(ReadCustomizingOptions(m).ShowFullMenusAfterDelayEnabled);
    WriteCustomizingOption(m, O::MenusShowRecentItemsFirst, 1);
    EXPECT_TRUE(ReadCustomizingOptions(m).ShowFullMenusAfterDelayEnabled);
}

TEST_F(Bars, CommandListShowsContainersInParentheses) {
    auto& list = m.Add<TuxBarListItem>("mniRecent", 0);
    list.SetCaption("&Recent Files");
    auto& sub = m.Add<TuxBarSubItem>("mniFile", 0);
    sub.SetCaption("&File");
    // The ampersand that marks the access key is removed in both texts, but the parentheses go
    // only to the list item; a submenu appears under its plain caption.
    EXPECT_EQ(CommandListText(list), "(Recent Files)");
    EXPECT_EQ(CommandListText(sub), "File");
    EXPECT_EQ(ListedCommands(m, 1), (std::vector<TuxBarItem*>{c, d, e}));
    m.SetCategoryVisible(0, false);
    // The result holds category indices and not positions in the list, so Edit stays 1 although
    // File before it is no longer shown.
    EXPECT_EQ(ListedCategories(m), std::vector<int>{1});
}

}  // namespace
}  // namespace qv
