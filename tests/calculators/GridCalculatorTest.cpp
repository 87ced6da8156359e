// The grid-calculator rules: the key filter, the commit protocol of the entry row, sorting, the
// column layout and the anode panel, on the Bragg calculator's columns.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "CalculatorFixture.h"
#include "calculators/ElementData.h"
#include "calculators/GridCalculator.h"
#include "calculators/ElementData.h"

namespace qv::test {
namespace {

using GridCalculatorTest = CalculatorTest;

TEST(GridCalculatorRules, KeyFilterPassesDigitsAndOneSeparator) {
    struct Case {
        char key;
        const char* text;
        const char* selected;
        char separator;
        bool passes;
    } cases[] = {
        {'7', "", "", '.', true},       {'\b', "1.5", "", '.', true},  {'.', "12", "", '.', true},
        {'.', "1.5", "", '.', false},   // a second separator is dropped
        {'.', "1.5", ".5", '.', true},  // unless it replaces the selected one
        {',', "1,5", "", ',', false},   {'.', "15", "", ',', false},   {'-', "", "", '.', false},
        {'e', "1", "", '.', false},     {'a', "", "", '.', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculatorKeyPasses(c.key, c.text, c.selected, c.separator), c.passes)
            << "key '" << c.key << "' on \"" << c.text << "\"";
}

TEST(GridCalculatorRules, AnodeListAndWeightedKAlpha) {
    EXPECT_EQ(CalcAnodeText(0), "Copper (Cu)");
    EXPECT_EQ(CalcAnodeText(8), "Gold (Au)");
    EXPECT_EQ(CalcAnodeText(9), "Other");
    const int numbers[] = {29, 42, 27, 47, 24, 26, 28, 74, 79};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(AnodeIndexOfElement(numbers[i]), i);
    for (const int other : {1, 22, 30, 80, 0}) EXPECT_EQ(AnodeIndexOfElement(other), kCalcAnodeOther);
    EXPECT_FLOAT_EQ(WeightedKAlpha(0.5f, 1.544426f, 1.540598f), (0.5f * 1.544426f + 1.540598f) / 1.5f);
    EXPECT_FLOAT_EQ(WeightedKAlpha(0, 2, 1), 1);
}

TEST_F(GridCalculatorTest, EnterFillsTheEntryRowAppendsOneAndMovesDownTabStaysInTheRow) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    EXPECT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(grid_.Cell(0, 1), "1");
    EXPECT_EQ(grid_.Cell(2, 1), "26.668");
    EXPECT_EQ(grid_.Cell(1, 2), "");
    EXPECT_EQ(calc.CurRow, 2);
    EXPECT_EQ(calc.EditRow, 2);
    EXPECT_FALSE(calc.EditPending);

    // Tab: the grid moved to the next column of the same row, which stays current.
    Type(calc, 1, 2, "2", TGridKey::Tab, 2, 2);
    EXPECT_EQ(grid_.RowCount(), 4);
    EXPECT_EQ(grid_.Cell(0, 2), "2");
    EXPECT_EQ(calc.CurRow, 2);
    EXPECT_EQ(calc.EditCol, 2);
    EXPECT_EQ(calc.EditRow, 2);
    EXPECT_TRUE(notifier_.Empty());

    // Tab in the new entry row without typing commits nothing; a value typed in the next column
    // is that row's value.
    calc.CurCol = 1;
    calc.CurRow = 3;
    calc.MousePressed(3);
    calc.CurCol = 2;
    calc.KeyReleased(TGridKey::Tab);
    calc.CellEdited("30");
    calc.KeyReleased(TGridKey::Enter);
    EXPECT_EQ(grid_.Cell(1, 3), "2.97621");
    EXPECT_EQ(grid_.RowCount(), 5);
}

TEST_F(GridCalculatorTest, CaretKeysInsideTheCellCommitNothing) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    calc.CurCol = 1;
    calc.CurRow = 1;
    calc.MousePressed(1);
    calc.CellEdited("3.3");
    calc.KeyReleased(TGridKey::Left);
    calc.KeyReleased(TGridKey::Right);
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_TRUE(calc.EditPending);
    // Right that left the cell commits and moves down.
    calc.CurCol = 2;
    calc.KeyReleased(TGridKey::Right);
    EXPECT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(calc.CurRow, 2);
    // Without a pending edit a key commits nothing.
    calc.KeyReleased(TGridKey::Down);
    EXPECT_EQ(grid_.RowCount(), 3);
}

TEST_F(GridCalculatorTest, RefusedValueReturnsToTheCellAndAnEmptiedComputedCellIsRefused) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    // Typed into the entry row, then Down: refused, the focus goes back to the cell.
    Type(calc, 1, 2, "0.05", TGridKey::Down, 1, 2);
    EXPECT_EQ(notifier_.MessageTexts().back(), "D-spacing must be between 0.1 and  1000 [\xC5].");
    EXPECT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(grid_.Cell(1, 2), "0.05");
    EXPECT_EQ(calc.CurCol, 1);
    EXPECT_EQ(calc.CurRow, 2);
    // An emptied cell of a computed row: the range message, the row keeps its other cells.
    grid_.SetCell(1, 2, "");
    notifier_.Clear();
    Type(calc, 1, 1, "", TGridKey::Up, 1, 1);
    EXPECT_EQ(notifier_.MessageTexts().size(), 1u);
    EXPECT_EQ(grid_.Cell(2, 1), "26.668");
}

TEST_F(GridCalculatorTest, HeaderClickSortsOnlyWithTwoDataRows) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    calc.MousePressed(0);
    EXPECT_EQ(grid_.SortOptions.SortDirection, sdNone);
    Type(calc, 1, 2, "2.5");
    calc.MousePressed(0);
    EXPECT_EQ(grid_.SortOptions.SortDirection, sdDescending);
    EXPECT_EQ(grid_.SortOptions.SortCol, 1);

    // The sort: the entry row leaves before and comes back after, the rows are renumbered.
    calc.BeforeSort();
    EXPECT_EQ(grid_.RowCount(), 3);
    grid_.SortOptions.SortDirection = sdAscending;
    grid_.SortByColumn(1);
    calc.AfterSort();
    EXPECT_EQ(grid_.RowCount(), 4);
    EXPECT_EQ(grid_.Cell(1, 1), "2.5");
    EXPECT_EQ(grid_.Cell(0, 1), "1");
    EXPECT_EQ(grid_.Cell(0, 2), "2");
    EXPECT_EQ(grid_.Cell(1, 3), "");
    EXPECT_EQ(calc.CurRow, 3);
    EXPECT_EQ(calc.EditRow, 3);
    // A press on a data row clears the direction.
    calc.MousePressed(1);
    EXPECT_EQ(grid_.SortOptions.SortDirection, sdNone);
}

TEST_F(GridCalculatorTest, ColumnShownAgainGoesToTheRightEndWithItsDefaultWidth) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    calc.ColWidths[4] = 55;
    calc.SetItemVisible(2, false);  // kind 4, the third result column
    EXPECT_EQ(grid_.ColCount(), 6);
    EXPECT_EQ(Col(calc, 4), -1);
    EXPECT_FALSE(calc.VisibleItems[2]);
    calc.SetItemVisible(2, true);
    ASSERT_EQ(grid_.ColCount(), 7);
    EXPECT_EQ(calc.ColumnKinds.back(), 4);
    EXPECT_EQ(calc.ColWidths.back(), 100);
    EXPECT_EQ(grid_.Cell(6, 0), "4Theta [\xB0]");
    EXPECT_EQ(grid_.Cell(6, 1), "53.336");
    EXPECT_EQ(grid_.Cell(6, 2), "");
    EXPECT_TRUE(calc.VisibleItems[2]);
}

// The window measures what each kind's header and widest value need in its fonts: no column is
// laid out narrower, the table widths stay the least, and a stored width is kept where it fits.
TEST_F(GridCalculatorTest, ColumnsAreNeverNarrowerThanTheirTextsNeed) {
    GetUserSettings().SetBraggColumns({0, 1, 2, 4});
    GetUserSettings().SetBraggColumnWidths({30, 150, 60, 140});
    TBraggCalculator calc(grid_, GetUserSettings());
    calc.FitWidths = {52, 120, 90, 110, 130, 80, 70};
    Create(calc);
    EXPECT_EQ(calc.ColWidths, (std::vector<int>{52, 150, 90, 140}));
    calc.SetItemVisible(1, true);  // kind 3
    calc.SetItemVisible(3, true);  // kind 5: its table width is wider than it needs
    EXPECT_EQ(calc.ColWidths, (std::vector<int>{52, 150, 90, 140, 110, 100}));
    // A larger font: every column that became too narrow widens, wider ones stay.
    calc.SetFitWidths({60, 160, 95, 115, 150, 90, 90});
    EXPECT_EQ(calc.ColWidths, (std::vector<int>{60, 160, 95, 150, 115, 100}));
    calc.FactoryDefault();
    EXPECT_EQ(calc.ColWidths, (std::vector<int>{60, 160, 100, 115, 150, 100, 100}));
}

TEST_F(GridCalculatorTest, WidestTextOfEachKindInTheDisplayFormat) {
    TBraggCalculator bragg(grid_, GetUserSettings());
    GridData other;
    TAlphaBetaCalculator alphaBeta(other, GetUserSettings());
    const std::vector<std::string> braggTexts = {"9999", "1000.00000", "179.000", "89.500", "358.000", "0.99999", "0.99999"};
    for (int kind = 0; kind < bragg.KindCount(); ++kind)
        EXPECT_EQ(bragg.KindWidestText(kind), braggTexts[static_cast<std::size_t>(kind)]) << kind;
    const std::vector<std::string> alphaBetaTexts = {"9999", "1000.00000", "179.000", "179.000", "179.000", "179.000"};
    for (int kind = 0; kind < alphaBeta.KindCount(); ++kind)
        EXPECT_EQ(alphaBeta.KindWidestText(kind), alphaBetaTexts[static_cast<std::size_t>(kind)]) << kind;
    SetDisplayDecimalSeparator(',');
    EXPECT_EQ(bragg.KindWidestText(1), "1000,00000");
}

TEST_F(GridCalculatorTest, StoredLayoutOutOfKindOrderKeepsTicksAndOrder) {
    GetUserSettings().SetBraggColumns({0, 5, 1, 2, 6});
    GetUserSettings().SetBraggColumnWidths({30, 80, 90, 70, 60, 50, 40});
    {
        TBraggCalculator calc(grid_, GetUserSettings());
        Create(calc);
        EXPECT_EQ(calc.ColumnKinds, (TDynamicIntegerarray{0, 5, 1, 2, 6}));
        EXPECT_EQ(calc.ColWidths, (std::vector<int>{30, 80, 90, 70, 60}));
        EXPECT_EQ(calc.VisibleItems, (std::vector<bool>{true, false, false, true, true}));
        EXPECT_EQ(calc.GetBaseColumn(), 2);
        Type(calc, 2, 1, "3.34");
        EXPECT_EQ(grid_.Cell(1, 1), "0.05319");
        // A column moved by the user keeps its kind.
        grid_.MoveColumn(4, 1);
        calc.ColumnMoved(4, 1);
        EXPECT_EQ(calc.ColumnKinds, (TDynamicIntegerarray{0, 6, 5, 1, 2}));
        EXPECT_EQ(calc.GetBaseColumn(), 3);
        EXPECT_EQ(calc.CurCol, 1);
        EXPECT_EQ(calc.CurRow, grid_.RowCount() - 1);
        calc.SaveColumnLayout();
    }
    EXPECT_EQ(GetUserSettings().GetBraggColumns(), (TDynamicIntegerarray{0, 6, 5, 1, 2}));
    EXPECT_EQ(GetUserSettings().GetBraggColumnWidths(), (TDynamicIntegerarray{30, 60, 80, 90, 70}));
    // Created again, the ticks follow the stored columns.
    GridData again;
    TBraggCalculator calc(again, GetUserSettings());
    Create(calc);
    EXPECT_EQ(calc.VisibleItems, (std::vector<bool>{true, false, false, true, true}));
}

TEST_F(GridCalculatorTest, TheColumnLayoutIsThatOfTheSettingsGiven) {
    // The program's settings hold one layout of each calculator; the settings given another.
    GetUserSettings().SetBraggColumns({0, 1, 2});
    GetUserSettings().SetAlphaBetaColumns({0, 1, 2});
    TUserSettings own;
    own.SetBraggColumns({0, 1, 4});
    own.SetAlphaBetaColumns({0, 1, 5});
    const struct {
        const char* name;
        std::function<std::unique_ptr<TGridCalculator>(GridData&)> make;
        TDynamicIntegerarray ownKinds;
        std::function<TDynamicIntegerarray()> stored;
        std::function<TDynamicIntegerarray()> global;
    } cases[] = {
        {"Bragg", [&own](GridData& g) { return std::make_unique<TBraggCalculator>(g, own); }, {0, 1, 4},
         [&own] { return own.GetBraggColumns(); }, [] { return GetUserSettings().GetBraggColumns(); }},
        {"alpha-beta", [&own](GridData& g) { return std::make_unique<TAlphaBetaCalculator>(g, own); }, {0, 1, 5},
         [&own] { return own.GetAlphaBetaColumns(); }, [] { return GetUserSettings().GetAlphaBetaColumns(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridData grid;
        const std::unique_ptr<TGridCalculator> calc = c.make(grid);
        Create(*calc);
        EXPECT_EQ(calc->ColumnKinds, c.ownKinds);
        calc->ColumnKinds.push_back(3);
        calc->ColWidths.push_back(100);
        calc->SaveColumnLayout();
        TDynamicIntegerarray expected = c.ownKinds;
        expected.push_back(3);
        EXPECT_EQ(c.stored(), expected);
        EXPECT_EQ(c.global(), (TDynamicIntegerarray{0, 1, 2}));
    }
}

TEST_F(GridCalculatorTest, DamagedStoredLayoutGivesTheFactoryLayout) {
    for (const TDynamicIntegerarray& kinds :
         {TDynamicIntegerarray{}, TDynamicIntegerarray{0, 2, 3}, TDynamicIntegerarray{0, 1, 9}, TDynamicIntegerarray{0, 1, 1},
          TDynamicIntegerarray{1, 0, 2}}) {
        GetUserSettings().SetBraggColumns(kinds);
        GridData grid;
        TBraggCalculator calc(grid, GetUserSettings());
        Create(calc);
        EXPECT_EQ(calc.ColumnKinds, (TDynamicIntegerarray{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(calc.ColWidths, (std::vector<int>{30, 100, 100, 100, 100, 100, 100}));
    }
}

// A stored width no window can have is taken as no width: the column gets its default, and the
// window's width stays a number.
TEST_F(GridCalculatorTest, AWidthBeyondAnyScreenGivesTheDefaultWidth) {
    GetUserSettings().SetBraggColumns({0, 1, 2});
    GetUserSettings().SetBraggColumnWidths({30, 2147483647, kMaxCalculatorColumnWidth});
    GridData grid;
    TBraggCalculator calc(grid, GetUserSettings());
    Create(calc);
    EXPECT_EQ(calc.ColumnKinds, (TDynamicIntegerarray{0, 1, 2}));
    EXPECT_EQ(calc.ColWidths, (std::vector<int>{30, 100, kMaxCalculatorColumnWidth}));
}

TEST_F(GridCalculatorTest, ColumnsToDefaultBringsTheDSpacingsToColumnOne) {
    GetUserSettings().SetBraggColumns({0, 2, 1});
    GetUserSettings().SetBraggColumnWidths({30, 100, 100});
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 2, 1, "3.34");
    calc.FactoryDefault();
    EXPECT_EQ(calc.ColumnKinds, (TDynamicIntegerarray{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(grid_.Cell(1, 0), "d-spacing [\xC5]");
    EXPECT_EQ(grid_.Cell(1, 1), "3.34000");
    EXPECT_EQ(grid_.Cell(2, 1), "26.668");
    EXPECT_EQ(grid_.Cell(6, 1), "0.23063");
    EXPECT_EQ(calc.VisibleItems, std::vector<bool>(5, true));
    EXPECT_EQ(calc.CurRow, grid_.RowCount() - 1);
    EXPECT_EQ(calc.CurCol, 1);
}

TEST_F(GridCalculatorTest, CopyAndClearTable) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    Type(calc, 1, 2, "2");
    const std::string text = calc.CopyText();
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "No.\td-spacing [\xC5]\t2Theta [\xB0]\tTheta [\xB0]\t4Theta [\xB0]\tsin**2(Th.)\tsin(Th.)");
    EXPECT_NE(text.find("\r\n1\t3.34000\t26.668\t13.334\t53.336\t0.05319\t"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    calc.ClearTable();
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_EQ(grid_.Cell(1, 1), "");
    EXPECT_EQ(calc.CurCol, 1);
    EXPECT_EQ(calc.EditRow, 1);
    EXPECT_EQ(calc.CopyText(), text.substr(0, text.find("\r\n") + 2));
}

TEST_F(GridCalculatorTest, KnownAnodeSetsItsLinesOtherKeepsAndFreesThem) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc, 3);  // Cobalt
    EXPECT_FLOAT_EQ(calc.KAlpha1.Value, 1.78901f);
    EXPECT_FLOAT_EQ(calc.KBeta.Value, 1.62083f);
    EXPECT_FLOAT_EQ(calc.KAlpha.Value, WeightedKAlpha(0.5f, 1.7929f, 1.78901f));
    EXPECT_TRUE(calc.WavelengthsReadOnly);
    calc.AnodeIndex = kCalcAnodeOther;
    calc.AnodeChanged();
    EXPECT_FALSE(calc.WavelengthsReadOnly);
    EXPECT_FLOAT_EQ(calc.KAlpha1.Value, 1.78901f);
    // A K-Alpha2 shown as "-" makes K-Alpha "-".
    calc.KAlpha2.Available = false;
    calc.WavelengthLeft(false);
    EXPECT_FALSE(calc.KAlpha.Available);
    calc.KAlpha2 = {true, 1.8f};
    calc.Ratio = 1;
    calc.WavelengthLeft(false);
    EXPECT_FLOAT_EQ(calc.KAlpha.Value, (1.8f + 1.78901f) / 2);
}

TEST_F(GridCalculatorTest, PeriodicTableAnswer) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    // An element outside the anode list: its lines, "-" for a line outside 0.05 .. 240.
    calc.PeriodicTablePicked(true, 22, 2.74851f, 2.75216f, 0.01f);
    EXPECT_EQ(calc.AnodeIndex, kCalcAnodeOther);
    EXPECT_FLOAT_EQ(calc.KAlpha1.Value, 2.74851f);
    EXPECT_FALSE(calc.KBeta.Available);
    EXPECT_TRUE(calc.KAlpha.Available);
    EXPECT_FALSE(calc.WavelengthsReadOnly);
    // An anode element: the anode's own lines replace the table's.
    calc.PeriodicTablePicked(true, 42, 0.70932f, 0.71361f, 0.63230f);
    EXPECT_EQ(calc.AnodeIndex, 1);
    EXPECT_FLOAT_EQ(calc.KAlpha1.Value, 0.7093187f);
    EXPECT_TRUE(calc.KBeta.Available);
    // Cancelled: the anode is applied again, nothing else changes.
    calc.PeriodicTablePicked(false, 29, 1, 1, 1);
    EXPECT_EQ(calc.AnodeIndex, 1);
    EXPECT_FLOAT_EQ(calc.KAlpha1.Value, 0.7093187f);
}

}  // namespace
}  // namespace qv::test
