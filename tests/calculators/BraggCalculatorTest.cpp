// The Bragg and alpha/beta calculators: conversions of every column kind, range messages, the
// wavelength selection and the "-" lines.
#include <gtest/gtest.h>

#include "CalculatorFixture.h"
#include "calculators/BraggCalculator.h"
#include "core/Anodes.h"
#include "core/UserSettings.h"

namespace qv::test {
namespace {

using BraggTest = CalculatorTest;

// Returns a copy of the row's text, with the row number in column 0, so a test may alter it
// without touching the grid.
std::vector<std::string> RowCells(const GridData& grid, int row) { return grid.Row(row); }

// With wavelength 1.540598 and d 2.97621, the sine is 1.540598 / (2 x 2.97621) = 0.258819. Its
// square is 0.0669873 and theta is 15, which gives 30 for 2-theta and 60 for 4-theta.
TEST_F(BraggTest, CopperKAlpha1RowFromEveryKind) {
    // A value typed into each column gives the same row (d 2.97621 is 2-theta 30 with Cu Ka1).
    struct Case {
        int kind;
        const char* typed;
    } cases[] = {{1, "2.97621"}, {2, "30"}, {3, "15"}, {4, "60"}, {5, "0.0669873"}, {6, "0.258819"}};
    for (const Case& c : cases) {
        // A fresh grid for each kind keeps the entry at row 1 and stops an earlier result from
        // hiding a missing calculation.
        GridData grid;
        TBraggCalculator calc(grid, GetUserSettings());
        Create(calc);
        Type(calc, c.kind, 1, c.typed);
        const std::vector<std::string> expected = {"1", "2.97621", "30.000", "15.000", "60.000", "0.06699", "0.25882"};
        std::vector<std::string> row = RowCells(grid, 1);
        // The kind is also the column index: kind 2 leaves "30" where a calculated cell would read
        // "30.000".
        row[static_cast<std::size_t>(c.kind)] = expected[static_cast<std::size_t>(c.kind)];  // the typed cell keeps its text
        EXPECT_EQ(row, expected) << "kind " << c.kind;
        EXPECT_EQ(grid.Cell(c.kind, 1), c.typed);
        EXPECT_TRUE(notifier_.Empty());
    }
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    EXPECT_EQ(RowCells(grid_, 1), (std::vector<std::string>{"1", "3.34", "26.668", "13.334", "53.336", "0.05319", "0.23063"}));
}

// A spacing shorter than half the wavelength reflects at no angle: every angle column, the sines
// too, shows "-"; just above half the wavelength the angles are there.
TEST_F(BraggTest, ShortDSpacingShowsDashesInTheAngleColumns) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    // Half of 1.540598 is 0.770299, so 0.7702 falls just short and 0.7704 just passes. The latter
    // has a sine of about 0.99987, hence the 2-theta of 178.145 expected below.
    const struct {
        const char* d;
        bool reflects;
    } cases[] = {{"0.5", false}, {"0.7702", false}, {"0.7704", true}};
    int row = 1;
    for (const auto& c : cases) {
        Type(calc, 1, row, c.d);
        EXPECT_EQ(grid_.Cell(0, row), std::to_string(row));
        // Comparing the two booleans checks both directions: a dash where nothing reflects, and no
        // dash where something does.
        for (int col = 2; col <= 6; ++col) EXPECT_EQ(grid_.Cell(col, row) == "-", !c.reflects) << c.d << " column " << col;
        ++row;
    }
    EXPECT_EQ(grid_.Cell(2, 3), "178.145");
    // Row 0, the three filled rows and the empty entry row after them.
    EXPECT_EQ(grid_.RowCount(), 5);
}

TEST_F(BraggTest, RangeMessages) {
    // The double space before the upper limit is part of the text. The hex escape ends at the
    // bracket because that is no hex digit; a letter from A to F there would be read into it.
    EXPECT_EQ(TBraggCalculator::RangeMessage(1), "D-spacing must be between 0.1 and  1000 [\xC5].");
    EXPECT_EQ(TBraggCalculator::RangeMessage(2), "Position 2Theta must be between 0.5 and  179 degrees.");
    EXPECT_EQ(TBraggCalculator::RangeMessage(3), "Position Theta must be between 0.25 and  89.5 degrees.");
    EXPECT_EQ(TBraggCalculator::RangeMessage(4), "Position 4Theta must be between 1 and  358 degrees.");
    EXPECT_EQ(TBraggCalculator::RangeMessage(5), "Sin2(Theta) must be between 1E-5 and  0.99999");
    EXPECT_EQ(TBraggCalculator::RangeMessage(6), "Sin(Theta) must be between 1E-5 and  0.99999");
    // Kinds are numbered per calculator: 4 means 4-theta in the Bragg grid but a 2-theta column
    // here.
    EXPECT_EQ(TAlphaBetaCalculator::RangeMessage(4), "Position 2Theta must be between 0.5 and  179 degrees.");

    struct Case {
        int kind;
        const char* typed;
    } refused[] = {{1, "0.05"}, {1, "1000.5"}, {2, "0.4"}, {2, "179.1"}, {3, "90"}, {4, "0.5"}, {5, "1"}, {6, "0"}};
    for (const Case& c : refused) {
        GridData grid;
        TBraggCalculator calc(grid, GetUserSettings());
        Create(calc);
        // Clearing after Create means the count of one below covers only what the typed value
        // raised.
        notifier_.Clear();
        Type(calc, c.kind, 1, c.typed);
        ASSERT_EQ(notifier_.MessageTexts().size(), 1u) << c.kind << " " << c.typed;
        EXPECT_EQ(notifier_.MessageTexts()[0], TBraggCalculator::RangeMessage(c.kind));
        EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
        // A refused value adds no row and gets no row number, so only row 0 and the entry row
        // exist.
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.Cell(0, 1), "");
    }
}

TEST_F(BraggTest, LineWithoutWavelengthDisablesTheGrid) {
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    calc.AnodeIndex = kCalcAnodeOther;
    calc.KBeta.Available = false;
    calc.AnodeChanged();
    // Losing K-Beta does not matter while the calculation rests on another line; the grid is
    // disabled only once K-Beta is selected.
    EXPECT_TRUE(calc.GridEnabled);
    calc.SetPosBasedOn(TCalcLine::KBeta);
    EXPECT_FALSE(calc.GridEnabled);
    EXPECT_EQ(notifier_.MessageTexts().back(),
              "Calculation based on K-Beta not possible because wave length not between 0.05 and  240 [\xC5].");
    // Another line enables it again and the rows follow that line.
    calc.SetPosBasedOn(TCalcLine::KAlpha2);
    EXPECT_TRUE(calc.GridEnabled);
    EXPECT_FLOAT_EQ(calc.Wavelength, 1.544426f);
    // The typed d-spacing is what stays fixed when the line changes, and the angle is worked out
    // anew from it with the K-Alpha2 wavelength.
    EXPECT_EQ(grid_.Cell(2, 1), FormatCell("%1.3f", DToTwoTheta(3.34f, 1.544426f)));
}

TEST_F(BraggTest, LocaleSeparatorInCellsAndMessages) {
    // The separator is global, not held by a calculator: the static RangeMessage follows it too,
    // as do parsing and cell formatting.
    SetDisplayDecimalSeparator(',');
    TBraggCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3,34");
    EXPECT_EQ(grid_.Cell(2, 1), "26,668");
    EXPECT_EQ(grid_.Cell(5, 1), "0,05319");
    Type(calc, 2, 2, "30");
    EXPECT_EQ(grid_.Cell(1, 2), "2,97621");
    EXPECT_EQ(TBraggCalculator::RangeMessage(1), "D-spacing must be between 0,1 and  1000 [\xC5].");
    // A point is no number here.
    Type(calc, 1, 3, "3.34");
    // 3.34 would be within the limits, so this shows that text which cannot be read as a number
    // gets the same message as a value out of range.
    EXPECT_EQ(notifier_.MessageTexts().back(), "D-spacing must be between 0,1 and  1000 [\xC5].");
}

using AlphaBetaTest = CalculatorTest;

TEST_F(AlphaBetaTest, EveryLineOfTheAnodeSideBySide) {
    TAlphaBetaCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    const TWavelength ka = calc.KAlpha;
    // After the row number and d-spacing come the 2-theta columns for K-Beta, K-Alpha1, K-Alpha
    // and K-Alpha2, in that order.
    EXPECT_EQ(RowCells(grid_, 1),
              (std::vector<std::string>{"1", "3.34", FormatCell("%1.3f", DToTwoTheta(3.34f, 1.39225f)), "26.668",
                                        FormatCell("%1.3f", DToTwoTheta(3.34f, ka.Value)),
                                        FormatCell("%1.3f", DToTwoTheta(3.34f, 1.544426f))}));
    // A position of one line gives the d-spacing.
    Type(calc, 3, 2, "30");
    EXPECT_EQ(grid_.Cell(1, 2), "2.97621");
    EXPECT_EQ(grid_.Cell(0, 2), "2");
}

TEST_F(AlphaBetaTest, KBetaShownAsDash) {
    TAlphaBetaCalculator calc(grid_, GetUserSettings());
    Create(calc);
    Type(calc, 1, 1, "3.34");
    calc.AnodeIndex = kCalcAnodeOther;
    calc.KBeta.Available = false;
    calc.AnodeChanged();
    // Unlike in the Bragg grid, a missing line costs only its own column; rows can still be
    // entered and the other columns calculated.
    EXPECT_EQ(grid_.Cell(2, 1), "-");
    Type(calc, 1, 2, "2");
    EXPECT_EQ(grid_.Cell(2, 2), "-");
    EXPECT_EQ(grid_.Cell(3, 2), FormatCell("%1.3f", DToTwoTheta(2, 1.540598f)));
    // A value typed into that column of the entry row is ignored: one empty entry row stays.
    ASSERT_EQ(grid_.RowCount(), 4);
    Type(calc, 2, 3, "30");
    EXPECT_EQ(grid_.RowCount(), 4);
    // The typed "30" must vanish as well, and no row number may appear.
    for (int c = 0; c < grid_.ColCount(); ++c) EXPECT_EQ(grid_.Cell(c, 3), "") << c;
    EXPECT_TRUE(notifier_.Empty());

    // A new K-Beta, left: the column follows at once.
    calc.KBeta = {true, 1.4f};
    // Both existing rows are recalculated from their d-spacings, so the dashes give way to angles
    // without retyping.
    calc.WavelengthLeft(true);
    EXPECT_EQ(grid_.Cell(2, 1), FormatCell("%1.3f", DToTwoTheta(3.34f, 1.4f)));
    EXPECT_EQ(grid_.Cell(2, 2), FormatCell("%1.3f", DToTwoTheta(2, 1.4f)));
}

}  // namespace
}  // namespace qv::test
