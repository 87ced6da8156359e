#include <gtest/gtest.h>

#include "controls/GridData.h"
#include "core/Errors.h"

namespace qv {
namespace {

// A one-column grid with the given data rows.
GridData Column(std::initializer_list<const char*> cells, int cols = 1) {
    GridData g(cols, static_cast<int>(cells.size()) + 1);
    int r = 1;
    for (const char* c : cells) g.SetCell(0, r++, c);
    return g;
}

std::vector<std::string> Col(const GridData& g, int c = 0) {
    std::vector<std::string> v;
    for (int r = 1; r < g.RowCount(); ++r) v.push_back(g.Cell(c, r));
    return v;
}

TEST(GridDataTest, AutomaticStyleDetectsNumbersOnce) {
    GridData g = Column({"10", "9", "100"});
    g.SortOptions.SortStyle = ssAutomatic;
    g.SortByColumn(0);
    EXPECT_EQ(Col(g), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(g.SortOptions.SortStyle, ssNumeric);
    GridData text = Column({"10", "9", "100"});
    text.SortByColumn(0);  // ssExtended: as text
    EXPECT_EQ(Col(text), (std::vector<std::string>{"10", "100", "9"}));
}

TEST(GridDataTest, DetectedStyles) {
    EXPECT_EQ(Column({"1.5", "2,5", "-3E2"}).DetectSortStyle(0), ssNumeric);
    EXPECT_EQ(Column({"31.12.2008 13:05", "2008-01-02"}).DetectSortStyle(0), ssDateTime);
    EXPECT_EQ(Column({"13:05", "1:05 PM", "00:00:10"}).DetectSortStyle(0), ssTime);
    EXPECT_EQ(Column({"1", ""}).DetectSortStyle(0), ssNormal);  // an empty cell is no number
    EXPECT_EQ(Column({"31.02.2008"}).DetectSortStyle(0), ssNormal);
    GridData none(1, 2);
    none.SetRowCount(1);
    EXPECT_EQ(none.DetectSortStyle(0), ssNumeric);
}

TEST(GridDataTest, EqualKeysKeepTheirOrderInBothDirectionsAndCase) {
    GridData g(2, 5);
    const char* rows[4][2] = {{"b", "1"}, {"C", "2"}, {"b", "3"}, {"a", "4"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) g.SetCell(c, r + 1, rows[r][c]);
    g.SortByColumn(0);
    EXPECT_EQ(Col(g, 1), (std::vector<std::string>{"4", "1", "3", "2"}));  // b before C without case
    g.SortOptions.SortDirection = sdDescending;
    g.SortByColumn(0);
    EXPECT_EQ(Col(g, 1), (std::vector<std::string>{"2", "1", "3", "4"}));  // equal b's keep 1 before 3
    g.SortOptions.SortDirection = sdAscending;
    g.SortOptions.SortCaseSensitive = true;
    g.SortByColumn(0);
    EXPECT_EQ(Col(g, 0), (std::vector<std::string>{"C", "a", "b", "b"}));  // byte 67 before 97
}

TEST(GridDataTest, SecondaryColumnsOrderTies) {
    GridData g(2, 5);
    const char* rows[4][2] = {{"x", "3"}, {"y", "1"}, {"x", "1"}, {"y", "2"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) g.SetCell(c, r + 1, rows[r][c]);
    g.SecondaryIndex = "1,0";
    std::vector<int> passes;
    g.SortByColumn(0, 0, [&](int k) { passes.push_back(k); });
    EXPECT_EQ(passes, (std::vector<int>{1, 0}));
    EXPECT_EQ(Col(g, 1), (std::vector<std::string>{"1", "3", "1", "2"}));
    EXPECT_EQ(Col(g, 0), (std::vector<std::string>{"x", "x", "y", "y"}));
    EXPECT_EQ(g.SortOptions.SortCol, 0);
    g.SecondaryIndex = "1,z";
    EXPECT_THROW(g.SortByColumn(0), ConvertError);
}

TEST(GridDataTest, NumbersThatDoNotConvertGoLastAndNothingBreaks) {
    GridData g = Column({"5", "x", "3", "", "1"});
    g.SortOptions.SortStyle = ssNumeric;
    g.SortByColumn(0);
    EXPECT_EQ(Col(g), (std::vector<std::string>{"1", "3", "5", "x", ""}));
    GridData one = Column({"b"});
    one.SortByColumn(0);  // one data row: never reordered
    EXPECT_EQ(Col(one), (std::vector<std::string>{"b"}));
    GridData fixed = Column({"b", "a"});
    fixed.SortByColumn(0, 1);  // left of the fixed columns: nothing
    EXPECT_EQ(Col(fixed), (std::vector<std::string>{"b", "a"}));
}

TEST(GridDataTest, RowAndColumnOperations) {
    GridData g = Column({"1", "2", "3", "4", "5", "6"}, 2);
    g.SwapRows(2, 5);
    EXPECT_EQ(Col(g), (std::vector<std::string>{"1", "5", "3", "4", "2", "6"}));
    g.InsertRow(1);
    EXPECT_EQ(g.RowCount(), 8);
    EXPECT_EQ(Col(g)[0], "");
    g.DeleteRow(1);
    EXPECT_EQ(Col(g), (std::vector<std::string>{"1", "5", "3", "4", "2", "6"}));
    g.SetCell(1, 0, "title");
    g.SwapColumns(0, 1);
    EXPECT_EQ(g.Cell(0, 0), "title");
    EXPECT_EQ(g.Cell(1, 1), "1");
    g.InsertColumn(0);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.Cell(1, 0), "title");
    g.Clear();
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cell(2, 1), "");
    EXPECT_EQ(g.Cell(1, 0), "title");  // the titles stay
}

TEST(GridDataTest, UpdateBracketsBelongToEachGrid) {
    GridData a, b;
    a.UpdateOnSizeChange = true;
    b.UpdateOnSizeChange = false;
    a.BeginUpdate();
    b.BeginUpdate();
    a.EndUpdate();
    b.EndUpdate();
    EXPECT_TRUE(a.UpdateOnSizeChange);
    EXPECT_FALSE(b.UpdateOnSizeChange);
}

TEST(GridDataTest, NestedBracketsKeepTheSizeChangeFlagAndTheFilterSetsIt) {
    // A sort opens a bracket of its own inside the caller's: the flag survives both.
    GridData g = Column({"b", "a"});
    g.UpdateOnSizeChange = true;
    g.BeginUpdate();
    g.SortByColumn(0);
    EXPECT_FALSE(g.UpdateOnSizeChange);  // still inside the outer bracket
    g.EndUpdate();
    EXPECT_TRUE(g.UpdateOnSizeChange);
    g.SortByColumn(0);
    EXPECT_TRUE(g.UpdateOnSizeChange);

    // The filter switches re-sorting on, also from inside an open bracket; removing the filter
    // leaves it on.
    GridData f = Column({"quartz", "calcite"});
    TSearchOptions search;
    search.SearchText = "quartz";
    f.BeginUpdate();
    f.SetFiltered(true, search);
    EXPECT_FALSE(f.UpdateOnSizeChange);
    f.EndUpdate();
    EXPECT_TRUE(f.UpdateOnSizeChange);
    f.SetFiltered(false, search);
    EXPECT_TRUE(f.UpdateOnSizeChange);
    // A surplus EndUpdate changes nothing.
    f.UpdateOnSizeChange = false;
    f.EndUpdate();
    EXPECT_FALSE(f.UpdateOnSizeChange);
}

TEST(GridDataTest, FilterGathersMatchesAndRestores) {
    // the filter ends with a sort by SortCol (column 0, equal texts here, so the order shows)
    GridData g(3, 11);
    for (int r = 1; r <= 10; ++r) {
        g.SetCell(0, r, "same");
        g.SetCell(1, r, "row" + std::to_string(r));
        g.SetCell(2, r, (r == 2 || r == 5 || r == 9) ? "Quartz" : "other");
    }
    TSearchOptions search;
    search.SearchText = "QUARTZ";
    g.SetFiltered(true, search);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.HiddenCount(), 7);
    EXPECT_EQ(Col(g, 1), (std::vector<std::string>{"row9", "row5", "row2"}));  // the last match first
    // a second grid filtered meanwhile does not disturb the first one's count
    GridData other = Column({"a", "b"});
    TSearchOptions none;
    none.SearchText = "zzz";
    other.SetFiltered(true, none);
    EXPECT_EQ(other.RowCount(), 2);
    EXPECT_EQ(other.Cell(0, 1), "");
    EXPECT_EQ(other.HiddenCount(), -2);
    other.SetFiltered(false, none);
    EXPECT_EQ(Col(other), (std::vector<std::string>{"a", "b"}));

    g.SetFiltered(false, search);
    EXPECT_EQ(g.RowCount(), 11);
    EXPECT_EQ(g.HiddenCount(), 0);
    search.SearchCol = 1;
    search.CaseSensitive = true;
    search.SearchText = "row1";  // row1 and row10
    g.SetFiltered(true, search);
    EXPECT_EQ(g.RowCount(), 3);
}

TEST(GridDataTest, TitleClicksMovesAndTitles) {
    TSortOptions o;
    o.SortCol = 2;
    o.SortDirection = sdAscending;
    EXPECT_EQ(NextSortDirection(o, 2, false), sdDescending);
    EXPECT_EQ(NextSortDirection(o, 3, false), sdAscending);
    EXPECT_EQ(NextSortDirection(o, 3, true), sdDescending);
    o.SortDirection = sdDescending;
    EXPECT_EQ(NextSortDirection(o, 2, false), sdAscending);
    o.SortDirection = sdNone;
    EXPECT_EQ(NextSortDirection(o, 2, true), sdNone);
    EXPECT_EQ(SortColAfterMove(2, 2, 5), 5);
    EXPECT_EQ(SortColAfterMove(2, 4, 1), 3);
    EXPECT_EQ(SortColAfterMove(2, 0, 3), 1);
    EXPECT_EQ(SortColAfterMove(2, 4, 5), -1);
    const auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 10; };
    EXPECT_EQ(FitTitle("Position", 100, width), "Position");
    EXPECT_EQ(FitTitle("Position", 50, width), "Pos..");
    EXPECT_EQ(FitTitle("Position", 5, width), "P..");  // never below three characters
    EXPECT_EQ(FitTitle("X", 1, width), "X");
}

TEST(GridDataTest, RowMarks) {
    RowMarks m(6);
    EXPECT_TRUE(m.Get(1));
    m.Click(2);
    m.CtrlClick(4);
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.Anchor(), 4);
    m.CtrlClick(4);  // a marked row is unmarked
    EXPECT_FALSE(m.Get(4));
    m.ShiftClick(5);  // the range from the anchor only
    EXPECT_EQ(m.Count(), 2);
    EXPECT_TRUE(m.Get(4) && m.Get(5));
    m.Fit(3);  // fewer rows: all anew
    EXPECT_EQ(m.Count(), 0);
}

// Rows made on demand: a million rows cost only the rows read; setting a cell keeps it; sorting
// and moving work on every row as if they had been stored; a refill drops them.
TEST(GridDataTest, RowsMadeOnDemandAreFormattedOnlyWhenRead) {
    GridData g(3, 2);
    g.SetCell(1, 0, "Pos.");
    int made = 0;
    g.SetRowSource(1000000, [&made](int row) {
        ++made;
        return std::vector<std::string>{std::to_string(row), std::to_string(1000000 - row)};
    });
    EXPECT_EQ(g.RowCount(), 1000001);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(g.Cell(1, 0), "Pos.");
    EXPECT_EQ(g.Cell(0, 999999), "999999");
    EXPECT_EQ(g.Cell(1, 999999), "1");
    EXPECT_EQ(g.Cell(2, 999999), "");  // a column the source does not give
    EXPECT_EQ(g.Row(999999).size(), 3u);
    EXPECT_EQ(made, 1);
    for (int r = 1; r <= 10000; ++r) (void)g.Cell(0, r);
    EXPECT_EQ(made, 10001);
    g.SetCell(1, 5, "edited");
    for (int r = 10001; r <= 20000; ++r) (void)g.Cell(0, r);  // long forgotten rows are made again
    EXPECT_EQ(g.Cell(1, 5), "edited");
    EXPECT_EQ(g.Cell(1, 6), "999994");
    EXPECT_THROW((void)g.Cell(0, 1000001), AssertionFailure);

    GridData small(2, 2);
    small.SetRowSource(4, [](int row) { return std::vector<std::string>{std::to_string(row), std::to_string(10 - row)}; });
    small.SortOptions.SortStyle = ssNumeric;
    small.SortOptions.SortDirection = sdAscending;
    small.SortByColumn(1);
    EXPECT_FALSE(small.HasRowSource());
    EXPECT_EQ(small.Cell(0, 1), "4");
    EXPECT_EQ(small.Cell(0, 4), "1");
    small.SetRowSource(3, [](int row) { return std::vector<std::string>{std::to_string(row)}; });
    small.MoveRow(1, 3);
    EXPECT_EQ(small.Cell(0, 3), "1");
    EXPECT_EQ(small.Cell(0, 1), "2");
    small.SetRowSource(3, [](int row) { return std::vector<std::string>{std::to_string(row)}; });
    small.ClearRowSource();
    EXPECT_EQ(small.RowCount(), 2);
    EXPECT_EQ(small.Cell(0, 1), "");
}

TEST(GridDataTest, PrintPagination) {
    EXPECT_EQ(PrintScale(600, 96), 6);
    EXPECT_EQ(PrintScale(300, 96), 3);
    // 4 columns of 99 (+1 = 100 each) at scale 6: 600 per column; a page of 1300 holds two
    EXPECT_EQ(ColumnStrips({99, 99, 99, 99}, 1300, 6), (std::vector<int>{0, 2}));
    EXPECT_EQ(ColumnStrips({500, 10}, 1000, 6), (std::vector<int>{0, 1}));  // a column wider than the page
    EXPECT_EQ(ColumnStrips({10, 10}, 10000, 6), (std::vector<int>{0}));
    // rows of 10 at scale 2 on a page of 200: from 40 to 160, six rows a page
    const std::vector<int> heights(20, 10);
    const auto pages = PageRows(heights, 1, 13, 200, 2);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pages[2], (std::vector<int>{13}));
    EXPECT_EQ(PageRows(heights, 5, 4, 200, 2).size(), 1u);  // an empty range: one page of titles
    EXPECT_EQ(PageRows({0, 500}, 1, 1, 200, 1).size(), 1u);  // a row taller than a page prints once
    EXPECT_EQ(PageText(1, 1, 1), "Page 1");
    EXPECT_EQ(PageText(1, 2, 2), "Page 1-2");
}

}  // namespace
}  // namespace qv
