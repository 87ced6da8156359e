// The toolbar row layout and size questions, as numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bars/BarLayout.h"

namespace qv {
namespace {

// Links from a pattern such as "A B |C D >E": one letter per link, "|" begins a group, ">" aligns
// right, "=" aligns to the client, "^" centres; every control is Size x 22 (23 x 23 on vertical bars).
std::vector<BarLayoutLink> LinksOf(const std::string& Pattern, int Width = 23, int Height = 22) {
    std::vector<BarLayoutLink> links;
    BarLayoutLink next;
    for (char c : Pattern) {
        if (c == ' ') continue;
        if (c == '|') next.BeginGroup = true;
        else if (c == '>') next.Align = iaRight;
        else if (c == '=') next.Align = iaClient;
        else if (c == '^') next.Align = iaCenter;
        else {
            next.Width = Width;
            next.Height = Height;
            links.push_back(next);
            next = {};
        }
    }
    return links;
}

// The rows the layout made, as letters ("AB/CDE"): the shown links, a row ending at LastInRow.
std::string RowsOf(const std::vector<BarLayoutLink>& Links) {
    std::string rows;
    for (std::size_t i = 0; i < Links.size(); ++i) {
        if (Links[i].Rect == TRect{}) continue;
        if (!rows.empty() && rows.back() == '.') rows.back() = '/';
        rows += static_cast<char>('A' + i);
        if (Links[i].LastInRow) rows += '.';
    }
    if (!rows.empty() && rows.back() == '.') rows.pop_back();
    return rows;
}

BarLayoutBar Floating(int ClientWidth) {
    BarLayoutBar bar;
    bar.DockingStyle = BarDock::None;
    bar.ClientWidth = ClientWidth;
    return bar;
}

TEST(BarLayoutTest, SingleRowDockedBarShowsTheLeadingLinksThatFitBeforeTheMark) {
    BarLayoutBar bar;
    bar.DockingStyle = BarDock::Top;
    bar.ClientWidth = 100;
    bar.ClientHeight = 26;
    bar.MarkExists = true;
    std::vector<BarLayoutLink> links = LinksOf("A B C D E", 23, 22);
    CalcControlsPositions(bar, links);
    EXPECT_EQ(links[0].Rect, (TRect{0, 2, 23, 24}));
    EXPECT_EQ(links[1].Rect.Left, 23);
    EXPECT_EQ(links[2].Rect.Left, 46);
    EXPECT_FALSE(links[1].LastInRow);
    EXPECT_TRUE(links[2].LastInRow);
    EXPECT_EQ(links[3].Rect, TRect{});
    EXPECT_EQ(links[4].Rect, TRect{});
    EXPECT_EQ(links[0].RowThickness, 22);

    // Without the mark, in 95 pixels, the fourth fits too (92); a separator pushes it out again.
    bar.MarkExists = false;
    bar.ClientWidth = 95;
    CalcControlsPositions(bar, links);
    EXPECT_EQ(RowsOf(links), "ABCD");
    links = LinksOf("A B C |D");
    CalcControlsPositions(bar, links);
    EXPECT_EQ(RowsOf(links), "ABC");
}

TEST(BarLayoutTest, WrappingKeepsGroupsTogether) {
    struct Case {
        const char* pattern;
        int length;
        const char* rows;
        BarSize size;
    };
    const Case cases[] = {
        {"A B |C D E", 100, "AB/CDE", {100, 50}},  // the whole group C D E moves
        {"A B C D E", 100, "ABCD/E", {100, 44}},   // no groups: plain wrapping
        {"A B C D E |F", 100, "ABCD/E/F", {100, 72}},  // a long group splits; the next starts a row
        {"A |B C", 60, "A/BC", {60, 50}},
        {"A |B |C", 200, "ABC", {200, 22}},  // everything fits: one row
        {"A B C", 10, "A/B/C", {23, 66}},   // the length is at least the widest control
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        BarLayoutBar bar = Floating(c.length);
        std::vector<BarLayoutLink> links = LinksOf(c.pattern);
        const BarSize size = CalcWrappedSize(bar, links, BarDock::None, c.length);
        EXPECT_EQ(size, c.size);
        bar.ClientWidth = size.Width;
        CalcControlsPositions(bar, links);
        EXPECT_EQ(RowsOf(links), c.rows);
    }
}

TEST(BarLayoutTest, RowsOfAFloatingBarStackWithTheGroupSeparatorBetweenThem) {
    BarLayoutBar bar = Floating(100);
    std::vector<BarLayoutLink> links = LinksOf("A B |C D E");
    CalcWrappedSize(bar, links, BarDock::None, 100);
    EXPECT_TRUE(links[2].RowBreak);
    EXPECT_FALSE(links[3].RowBreak);
    CalcControlsPositions(bar, links);
    EXPECT_TRUE(links[1].LastInRow);
    EXPECT_TRUE(links[4].LastInRow);
    EXPECT_EQ(links[2].Rect, (TRect{0, 28, 23, 50}));  // 22 + 6 below the first row
    EXPECT_EQ(links[4].Rect.Left, 46);
}

TEST(BarLayoutTest, ControlsOfDifferentThicknessAreCentredInTheirRow) {
    BarLayoutBar bar = Floating(100);
    std::vector<BarLayoutLink> links = LinksOf("A B C");
    links[1].Height = 30;
    CalcControlsPositions(bar, links);
    EXPECT_EQ(links[0].Rect.Top, 4);
    EXPECT_EQ(links[1].Rect.Top, 0);
    for (const BarLayoutLink& l : links) EXPECT_EQ(l.RowThickness, 30);
}

TEST(BarLayoutTest, AlignedItemsEndTheirRow) {
    struct Case {
        const char* pattern;
        BarDock dock;
        const char* rows;
        std::vector<TRect> rects;  // of the first links
        bool hidden;
    };
    const Case cases[] = {
        // Floating: the right-aligned item ends its row; the links after it start the next one.
        {"A >B C", BarDock::None, "AB/C", {{0, 0, 23, 22}, {177, 0, 200, 22}, {0, 22, 23, 44}}, true},
        {"A >B", BarDock::None, "AB", {{0, 0, 23, 22}, {177, 0, 200, 22}}, false},
        {"A =B", BarDock::None, "AB", {{0, 0, 23, 22}, {23, 0, 200, 22}}, false},
        {"A ^B", BarDock::None, "AB", {{0, 0, 23, 22}, {100, 0, 123, 22}}, false},
        // Docked single-row: what follows the aligned item is hidden.
        {"A >B C", BarDock::Top, "AB", {{0, 0, 23, 22}, {177, 0, 200, 22}, {}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        BarLayoutBar bar = Floating(200);
        bar.DockingStyle = c.dock;
        bar.ClientHeight = 22;
        std::vector<BarLayoutLink> links = LinksOf(c.pattern);
        CalcControlsPositions(bar, links);
        EXPECT_EQ(RowsOf(links), c.rows);
        for (std::size_t i = 0; i < c.rects.size(); ++i) EXPECT_EQ(links[i].Rect, c.rects[i]) << i;
        EXPECT_EQ(bar.HasHiddenLinks, c.hidden);
    }
}

TEST(BarLayoutTest, ClientAlignedItemKeepsItsMinimumLength) {
    BarLayoutBar bar = Floating(40);
    std::vector<BarLayoutLink> links = LinksOf("A =B");
    links[1].MinLength = 50;
    links[1].Width = 50;
    CalcWrappedSize(bar, links, BarDock::None, 40);
    CalcControlsPositions(bar, links);
    EXPECT_EQ(links[1].Rect, (TRect{0, 22, 50, 44}));
}

TEST(BarLayoutTest, SystemButtonsTakeRoomAtTheEndOfTheRow) {
    BarLayoutBar bar = Floating(200);
    bar.ShowsSystemButtons = true;
    bar.SystemButtonWidth = 16;
    bar.SystemButtonHeight = 14;  // three buttons: 3 x 16 + 2 = 50 along the bar
    std::vector<BarLayoutLink> links = LinksOf("A >B");
    CalcControlsPositions(bar, links);
    EXPECT_EQ(links[1].Rect.Left, 200 - 50 - 23);
    // A single-row bar loses their room before anything is placed.
    bar.DockingStyle = BarDock::Top;
    bar.ClientWidth = 100;
    links = LinksOf("A B C D");
    CalcControlsPositions(bar, links);
    EXPECT_EQ(RowsOf(links), "AB");
    // Wrapping: they join the last row when it has room, else they get a band of their own.
    bar.DockingStyle = BarDock::None;
    EXPECT_EQ(CalcWrappedSize(bar, links, BarDock::None, 150), (BarSize{150, 22}));
    EXPECT_EQ(CalcWrappedSize(bar, links, BarDock::None, 100), (BarSize{100, 22 + 14}));
}

TEST(BarLayoutTest, VerticalMultiRowBarFillsItsColumnsFromTheRightEdge) {
    BarLayoutBar bar;
    bar.DockingStyle = BarDock::Left;
    bar.MultiLine = true;
    bar.ClientWidth = 60;
    bar.ClientHeight = 50;
    std::vector<BarLayoutLink> links = LinksOf("A B C D", 23, 23);
    links[2].Width = 19;
    const BarSize size = CalcWrappedSize(bar, links, BarDock::Left, 50);
    EXPECT_EQ(size, (BarSize{46, 50}));
    CalcControlsPositions(bar, links);
    EXPECT_EQ(RowsOf(links), "AB/CD");
    EXPECT_EQ(links[0].Rect, (TRect{37, 0, 60, 23}));
    EXPECT_EQ(links[1].Rect, (TRect{37, 23, 60, 46}));
    EXPECT_EQ(links[2].Rect, (TRect{16, 0, 35, 23}));  // centred in the second column (14..37)
    EXPECT_EQ(links[3].Rect, (TRect{14, 23, 37, 46}));
}

TEST(BarLayoutTest, SingleRowVerticalBarStacksCentredControls) {
    BarLayoutBar bar;
    bar.DockingStyle = BarDock::Right;
    bar.ClientWidth = 27;
    bar.ClientHeight = 60;
    std::vector<BarLayoutLink> links = LinksOf("A |B C", 23, 23);
    CalcControlsPositions(bar, links);
    EXPECT_EQ(links[0].Rect, (TRect{2, 0, 25, 23}));
    EXPECT_EQ(links[1].Rect, (TRect{2, 29, 25, 52}));
    EXPECT_EQ(links[2].Rect, TRect{});
    EXPECT_TRUE(links[1].LastInRow);
}

TEST(BarLayoutTest, MinimumAndMaximumSizes) {
    struct Case {
        const char* name;
        BarDock dock;
        bool multiLine, mark, system;
        int minWidth, maxWidth, minHeight, maxHeight;
    };
    // Widths 23, 23, 30 (the third begins a group), heights 22, 22, 25.
    const Case cases[] = {
        {"top", BarDock::Top, false, false, false, 23, 82, 25, 25},
        {"top with mark", BarDock::Top, false, true, false, 34, 93, 25, 25},
        {"top with system buttons", BarDock::Top, false, false, true, 73, 132, 25, 25},
        {"top multi-row", BarDock::Top, true, true, false, 41, 93, 25, 75},
        {"floating", BarDock::None, false, true, false, 30, 82, 25, 75},
        {"left", BarDock::Left, false, false, false, 30, 30, 22, 75},
        {"left with mark", BarDock::Left, false, true, false, 30, 30, 33, 86},
        {"left with system buttons", BarDock::Left, false, false, true, 30, 30, 66, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarLayoutBar bar;
        bar.MultiLine = c.multiLine;
        bar.MarkExists = c.mark;
        bar.ShowsSystemButtons = c.system;
        bar.SystemButtonWidth = 16;
        bar.SystemButtonHeight = 14;
        std::vector<BarLayoutLink> links = LinksOf("A B |C");
        links[2].Width = 30;
        links[2].Height = 25;
        EXPECT_EQ(CalcMinWidth(bar, links, c.dock), c.minWidth);
        EXPECT_EQ(CalcMaxWidth(bar, links, c.dock), c.maxWidth);
        EXPECT_EQ(CalcMinHeight(bar, links, c.dock), c.minHeight);
        EXPECT_EQ(CalcMaxHeight(bar, links, c.dock), c.maxHeight);
    }
}

TEST(BarLayoutTest, BarWithoutLinksMeasuresTheEmptyBarSize) {
    for (BarDock dock : {BarDock::None, BarDock::Top, BarDock::Left}) {
        SCOPED_TRACE(static_cast<int>(dock));
        BarLayoutBar bar;
        bar.FloatClientWidth = 0;
        std::vector<BarLayoutLink> none;
        EXPECT_EQ(CalcSizeForDockingStyle(bar, none, dock), (BarSize{23, 22}));
        EXPECT_EQ(CalcMinWidth(bar, none, dock), 23);
        EXPECT_EQ(CalcMaxHeight(bar, none, dock), 22);
    }
}

TEST(BarLayoutTest, SingleRowBarWithRecentOrderingShowsTheMostRecentLinksThatFit) {
    BarLayoutBar bar;
    bar.DockingStyle = BarDock::Top;
    bar.RecentOrdering = true;
    std::vector<BarLayoutLink> links = LinksOf("A B |C D E");
    const int ranks[] = {4, 0, 3, 1, 2};
    for (std::size_t i = 0; i < links.size(); ++i) links[i].RecentRank = ranks[i];

    struct Case {
        bool mark;
        int width;
        int count;
        int measured;
    };
    const Case cases[] = {
        {false, 80, 3, 75},    // B, D, E with the separator that hidden C began: 23 + 6 + 23 + 23
        {true, 80, 2, 63},     // the mark's 11 pixels count: B, D
        {false, 121, -1, 121},  // everything fits
        {false, 10, 1, 23},    // at least the most recent link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        bar.MarkExists = c.mark;
        const BarSize size = CalcSizeForWidth(bar, links, BarDock::Top, c.width);
        EXPECT_EQ(bar.FittingRecentCount, c.count);
        EXPECT_EQ(size, (BarSize{c.measured, 22}));
    }

    // Put in force, the count decides which links the layout places.
    bar.MarkExists = false;
    bar.RecentItemCount = 3;
    bar.ClientWidth = 200;
    bar.ClientHeight = 22;
    CalcControlsPositions(bar, links);
    EXPECT_EQ(RowsOf(links), "BDE");
    EXPECT_EQ(links[3].Rect.Left, 29);
    EXPECT_EQ(links[4].Rect.Left, 52);

    // Without recently-used ordering the links are measured as they are.
    bar.RecentOrdering = false;
    bar.RecentItemCount = -1;
    EXPECT_EQ(CalcSizeForWidth(bar, links, BarDock::Top, 80), (BarSize{121, 22}));
    EXPECT_EQ(bar.FittingRecentCount, -1);
}

TEST(BarLayoutTest, SizeForDockingStyle) {
    struct Case {
        const char* name;
        BarDock dock;
        bool wholeRow;
        BarSize size;
    };
    const Case cases[] = {
        {"floating", BarDock::None, false, {100 + 8, 50 + 20}},  // rows AB / CDE at FloatClientWidth
        {"top", BarDock::Top, false, {121 + 4, 22 + 4}},
        {"top, whole row", BarDock::Top, true, {500, 22 + 4}},
        {"left", BarDock::Left, false, {23 + 4, 121 + 4}},
        {"left, whole row", BarDock::Left, true, {23 + 4, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarLayoutBar bar;
        bar.DockingStyle = c.dock;
        bar.FloatClientWidth = 100;
        bar.NonClientWidth = c.dock == BarDock::None ? 8 : 4;
        bar.NonClientHeight = c.dock == BarDock::None ? 20 : 4;
        bar.DockClientWidth = 500;
        bar.DockClientHeight = 300;
        bar.WholeRow = c.wholeRow;
        bar.ClientWidth = c.size.Width - bar.NonClientWidth;
        bar.ClientHeight = c.size.Height - bar.NonClientHeight;
        std::vector<BarLayoutLink> links = LinksOf("A B |C D E", 23, IsHorizontalDock(c.dock) ? 22 : 23);
        EXPECT_EQ(CalcSizeForDockingStyle(bar, links, c.dock), c.size);
        // The layout ran for the window's client size.
        EXPECT_NE(links[0].Rect, TRect{});
    }
}

TEST(BarLayoutTest, VerticalMultiRowBarShortensUntilAsWideAsAsked) {
    BarLayoutBar bar;
    bar.DockingStyle = BarDock::Left;
    bar.MultiLine = true;
    std::vector<BarLayoutLink> links = LinksOf("A B C D", 23, 23);
    EXPECT_EQ(CalcSizeForWidth(bar, links, BarDock::Left, 23), (BarSize{23, 92}));
    // One pixel shorter than all four already needs a second column.
    EXPECT_EQ(CalcSizeForWidth(bar, links, BarDock::Left, 46), (BarSize{46, 91}));
    // And a horizontal multi-row bar narrows until as tall as asked.
    bar.DockingStyle = BarDock::Top;
    EXPECT_EQ(CalcSizeForHeight(bar, links, BarDock::Top, 46), (BarSize{91, 46}));
}

// A floating bar whose buttons grow (large icons) or shrink keeps its rows: the narrowest width
// with no more rows than before, groups kept together; a count no width reaches gives the widest.
TEST(BarLayoutTest, AFloatingBarKeepsItsRowsWhenItsLinksChangeSize) {
    struct Case {
        const char* pattern;
        int size, rows, width;
        const char* wrapped;
    };
    const Case cases[] = {
        {"A B C D", 39, 1, 156, "ABCD"},       // one row of large buttons
        {"A B C D", 39, 2, 78, "AB/CD"},
        {"A B C D E", 39, 2, 117, "ABC/DE"},
        {"A B C D", 23, 1, 92, "ABCD"},        // and back to the small ones
        {"A B |C D E", 39, 2, 117, "AB/CDE"},  // the group stays whole on a row of its own
        {"A B C", 39, 9, 39, "A/B/C"},         // more rows than links: one link a row
        {"A B C", 39, 0, 117, "ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" rows ") + std::to_string(c.rows));
        BarLayoutBar bar = Floating(0);
        std::vector<BarLayoutLink> links = LinksOf(c.pattern, c.size, c.size - 1);
        const int width = CalcWidthForRows(bar, links, c.rows);
        EXPECT_EQ(width, c.width);
        bar.ClientWidth = width;
        CalcControlsPositions(bar, links);
        EXPECT_EQ(RowsOf(links), c.wrapped);
    }
}

}  // namespace
}  // namespace qv
