// The Scherrer calculator: the rule table, size and strain, range messages, the row records and
// the wavelength changes.
#include <gtest/gtest.h>

#include "CalculatorFixture.h"
#include "calculators/ScherrerCalculator.h"
#include "core/Anodes.h"

namespace qv::test {
namespace {

class ScherrerTest : public CalculatorTest {
protected:
    ScherrerTest() : calc_(grid_) { calc_.FormCreate(); }
    // Types the row's cells (B obs, B std, position, B struct, result; nullptr leaves a cell
    // alone) and evaluates it as Enter does.
    bool Enter(int row, const char* obs, const char* std_, const char* pos, const char* str = nullptr,
               const char* result = nullptr) {
        const char* cells[] = {obs, std_, pos, str, result};
        for (int c = 0; c < 5; ++c)
            if (cells[c]) grid_.SetCell(c + 1, row, cells[c]);
        calc_.CurRow = row;
        return calc_.AssignCase();
    }
    std::vector<std::string> Row(int row) const { return grid_.Row(row); }

    TScherrerCalculator calc_;
};

TEST_F(ScherrerTest, SizeAndStrainOfOnePeak) {
    EXPECT_EQ(grid_.Cell(5, 0), "Crystallite size [\xC5]");
    ASSERT_TRUE(Enter(1, "0.3", "0.1", "30"));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "0.300", "0.100", "30.000", "0.200", "411"}));
    EXPECT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(calc_.CurRow, 2);
    EXPECT_FLOAT_EQ(calc_.LastWavelength, 1.540598f);
    EXPECT_FALSE(calc_.NothingCalculated);

    calc_.CurRow = 1;
    calc_.ModeChanged(TScherrerMode::LatticeStrain);
    EXPECT_EQ(grid_.Cell(5, 0), "Lattice strain [%]");
    EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "0.300", "0.100", "30.000", "0.283", "0.461"}));
    EXPECT_EQ(Row(2), (std::vector<std::string>(6, "")));
    EXPECT_TRUE(notifier_.Empty());
}

// The cells show three decimals, the calculation uses what was typed: the same typed values give
// the same row whatever the order in which the cells were typed and the row worked out.
TEST_F(ScherrerTest, TheResultDoesNotDependOnTheTypingOrder) {
    // By hand: D = 0.9 * 1.540598 / ((0.1234 - 0.0456) * pi / 180 * cos 15) = 1057.2 angstrom.
    ASSERT_TRUE(Enter(1, "0.1234", "0.0456", "30"));
    const std::vector<std::string> allAtOnce = Row(1);
    EXPECT_EQ(allAtOnce[5], "1057");
    // The widths first (B struct is worked out and every width rewritten with three decimals),
    // then the position.
    calc_.ClearTable();
    ASSERT_TRUE(Enter(1, "0.1234", "0.0456", nullptr));
    EXPECT_EQ(Row(1)[1], "0.123");
    ASSERT_TRUE(Enter(1, nullptr, nullptr, "30"));
    EXPECT_EQ(Row(1), allAtOnce);
    // The position first, then B std, then B obs.
    calc_.ClearTable();
    Enter(1, nullptr, nullptr, "30");
    Enter(1, nullptr, "0.0456", nullptr);
    ASSERT_TRUE(Enter(1, "0.1234", nullptr, nullptr));
    EXPECT_EQ(Row(1), allAtOnce);
    // A cell the user types anew counts with its new value.
    ASSERT_TRUE(Enter(1, "0.2234", nullptr, nullptr));
    EXPECT_EQ(Row(1)[5], "463");
}

TEST_F(ScherrerTest, RulesInTableOrder) {
    // Which cells are given decides the rule (fresh row: every given value is a change).
    struct Case {
        const char *obs, *std_, *pos, *str, *result;
        int rule;
    } cases[] = {
        {"0.3", "0.1", "30", "0.2", "411", 1}, {"0.3", "0.1", "30", nullptr, nullptr, 5}, {"0.3", "0.1", nullptr, nullptr, "411", 6},
        {nullptr, "0.1", "30", "0.2", nullptr, 3}, {nullptr, "0.1", "30", nullptr, "411", 4},
        {"0.3", nullptr, "30", "0.2", nullptr, 7}, {"0.3", nullptr, nullptr, "0.2", "411", 8},
        {nullptr, "0.1", nullptr, "0.2", "411", 10}, {nullptr, "0.1", nullptr, "0.2", nullptr, 11},
        {nullptr, nullptr, "30", "0.2", nullptr, 12}, {"0.3", "0.1", nullptr, nullptr, nullptr, 13},
        {"0.3", nullptr, nullptr, "0.2", nullptr, 14}, {nullptr, nullptr, "30", nullptr, "411", 16},
        {nullptr, nullptr, nullptr, "0.2", "411", 18}, {nullptr, nullptr, nullptr, nullptr, "411", 0},
        {"0.3", nullptr, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        calc_.ClearTable();
        const char* cells[] = {c.obs, c.std_, c.pos, c.str, c.result};
        for (int col = 0; col < 5; ++col) grid_.SetCell(col + 1, 1, cells[col] ? cells[col] : "");
        calc_.CurRow = 1;
        EXPECT_EQ(calc_.DetermineCase(), c.rule) << "case of rule " << c.rule;
    }
}

TEST_F(ScherrerTest, EveryRuleReproducesTheConsistentRow) {
    // From the consistent row B obs 0.3, B std 0.1, 2-theta 30, B struct 0.2 (size 411 A), each
    // sufficient subset gives back the missing values; the blanked ones show "-". The size is
    // shown to whole angstroms, so a position worked out from it lies a little off.
    struct Case {
        const char *obs, *std_, *pos, *str, *result;
        std::vector<std::string> row;
    } cases[] = {
        {"0.3", "0.1", nullptr, nullptr, "411", {"1", "0.300", "0.100", "29.764", "0.200", "411"}},
        {nullptr, "0.1", "30", "0.2", nullptr, {"1", "0.300", "0.100", "30.000", "0.200", "411"}},
        {"0.3", nullptr, "30", "0.2", nullptr, {"1", "0.300", "0.100", "30.000", "0.200", "411"}},
        {nullptr, "0.1", "30", nullptr, "411", {"1", "0.300", "0.100", "30.000", "0.200", "411"}},
        {nullptr, nullptr, "30", nullptr, "411", {"1", "-", "-", "30.000", "0.200", "411"}},
        {"0.3", "0.1", nullptr, nullptr, nullptr, {"1", "0.300", "0.100", "-", "0.200", "-"}},
    };
    for (const Case& c : cases) {
        calc_.ClearTable();
        ASSERT_TRUE(Enter(1, c.obs, c.std_, c.pos, c.str, c.result));
        EXPECT_EQ(Row(1), c.row);
    }
}

TEST_F(ScherrerTest, RangeMessagesRefuseTheRow) {
    struct Case {
        const char *obs, *std_, *pos, *str, *result;
        const char* message;
    } cases[] = {
        {"0.1", "0.1", "30", nullptr, nullptr,
         "The width of the standard profile must be less than the width of the broadened profile."},
        {"25", nullptr, "30", nullptr, nullptr, "Bobserved must be between 0.000 and  20.000"},
        {"0.3", "21", nullptr, nullptr, nullptr, "Bstandard must be between 0.000 and  20.000"},
        {nullptr, nullptr, "30", "20.5", nullptr, "Bstructure must be between 0.000 and  20.000"},
        {"0.3", "0.1", "0.5", nullptr, nullptr, "The Peak position must be between 1.000 and  179.000"},
        {nullptr, nullptr, "30", nullptr, "9001", "The Crystallite size must be between 0.000 and  9000.000"},
    };
    for (const Case& c : cases) {
        calc_.ClearTable();
        notifier_.Clear();
        calc_.RangeTimerActive = false;
        calc_.ReturnRow = 1;
        calc_.ReturnCol = 2;
        EXPECT_FALSE(Enter(1, c.obs, c.std_, c.pos, c.str, c.result));
        EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(grid_.Cell(0, 1), "");
        EXPECT_EQ(grid_.RowCount(), 2);
        EXPECT_TRUE(calc_.RangeTimerActive);
        EXPECT_TRUE(calc_.NothingCalculated);
        calc_.CurCol = 5;
        calc_.RangeTimerFired();
        EXPECT_EQ(calc_.CurCol, 2);
        EXPECT_FALSE(calc_.RangeTimerActive);
    }
    calc_.ClearTable();
    calc_.ModeChanged(TScherrerMode::LatticeStrain);
    EXPECT_FALSE(Enter(1, nullptr, nullptr, "30", nullptr, "101"));
    EXPECT_EQ(notifier_.MessageTexts().back(), "The Lattice strain must be between 0.000 and  100.000");
}

TEST_F(ScherrerTest, SecondEnterOnAnUnchangedRowDoesNothing) {
    ASSERT_TRUE(Enter(1, "0.3", "0.1", "30"));
    const auto before = calc_.RowValues[0].SizeOrStrain;
    EXPECT_EQ(calc_.DetermineCase(), 0) << "row 2 is empty";
    calc_.CurRow = 1;
    EXPECT_EQ(calc_.DetermineCase(), 0);
    EXPECT_FALSE(calc_.AssignCase());
    EXPECT_EQ(grid_.RowCount(), 3);
    // A change below the tolerance of the shown decimals is no change; a real one is.
    grid_.SetCell(3, 1, "30.0005");
    EXPECT_EQ(calc_.DetermineCase(), 0);
    grid_.SetCell(3, 1, "31");
    EXPECT_EQ(calc_.DetermineCase(), 2);
    // A new shape factor recalculates the row.
    grid_.SetCell(3, 1, "30.000");
    calc_.ShapeFactorK = 1.0f;
    calc_.RecalculateAllRows();
    EXPECT_NE(calc_.RowValues[0].SizeOrStrain, before);
    EXPECT_EQ(grid_.Cell(5, 1), "457");
}

TEST_F(ScherrerTest, BlankWidthsShowDashesAndFailuresShowUnableToCalculate) {
    // Position and size only: B struct follows; B obs and B std stay blank ("-", not a failure).
    ASSERT_TRUE(Enter(1, nullptr, nullptr, "30", nullptr, "411"));
    EXPECT_EQ(grid_.Cell(1, 1), "-");
    EXPECT_EQ(grid_.Cell(2, 1), "-");
    EXPECT_EQ(grid_.Cell(4, 1), "0.200");
    // B std given, B obs blank: B obs is not greater, which cannot be.
    calc_.ClearTable();
    ASSERT_TRUE(Enter(1, nullptr, "0.1", nullptr, "0.2"));  // rule 15
    EXPECT_EQ(grid_.Cell(1, 1), "0.300");
    // Strain: B std from B obs and a larger B struct is the root of a negative number.
    calc_.ClearTable();
    calc_.ModeChanged(TScherrerMode::LatticeStrain);
    ASSERT_TRUE(Enter(1, "0.2", nullptr, nullptr, "0.3"));  // rule 14
    EXPECT_EQ(grid_.Cell(2, 1), "Unable to calculate");
    EXPECT_EQ(grid_.Cell(1, 1), "0.200");
    // Size: a size too small for the width has no angle (arccos outside its domain).
    calc_.ClearTable();
    calc_.ModeChanged(TScherrerMode::CrystalliteSize);
    ASSERT_TRUE(Enter(1, nullptr, nullptr, nullptr, "0.2", "1"));  // rule 18
    EXPECT_EQ(grid_.Cell(3, 1), "Unable to calculate");
    EXPECT_EQ(grid_.Cell(4, 1), "0.200");
}

TEST_F(ScherrerTest, AnodeChangeKeepsEveryRowsDSpacing) {
    ASSERT_TRUE(Enter(1, "0.3", "0.1", "30"));
    ASSERT_TRUE(Enter(2, "0.5", "0.1", "60"));
    const float d1 = TwoThetaToD(30, 1.540598f), d2 = TwoThetaToD(60, 1.540598f);
    calc_.CurRow = 3;
    calc_.AnodeIndex = 2;  // Cobalt
    calc_.AnodeChanged();
    EXPECT_FLOAT_EQ(calc_.LastWavelength, 1.78901f);
    float p1 = 0, p2 = 0;
    ASSERT_TRUE(ReadCellFloat(grid_.Cell(3, 1), p1));
    ASSERT_TRUE(ReadCellFloat(grid_.Cell(3, 2), p2));
    EXPECT_NEAR(TwoThetaToD(p1, 1.78901f), d1, 1e-4);
    EXPECT_NEAR(TwoThetaToD(p2, 1.78901f), d2, 1e-4);
    EXPECT_EQ(grid_.Cell(3, 1), FormatCell("%1.3f", ConvertTwoThetaWavelength(30, 1.540598f, 1.78901f)));
    // Each row recalculated with the new wavelength.
    EXPECT_FLOAT_EQ(calc_.RowValues[0].Lambda, 1.78901f);
    EXPECT_FLOAT_EQ(calc_.RowValues[1].Lambda, 1.78901f);
    EXPECT_EQ(calc_.CurRow, 3);
    // The line choice counts too.
    calc_.CalcBasedOn = TCalcLine::KAlpha;
    calc_.AnodeChanged();
    EXPECT_FLOAT_EQ(calc_.LastWavelength, WeightedKAlpha(0.5f, 1.7929f, 1.78901f));
}

TEST_F(ScherrerTest, PositionsTypedBeforeTheFirstCalculationAreNotConverted) {
    grid_.SetCell(3, 1, "30");
    calc_.AnodeIndex = 2;
    calc_.AnodeChanged();
    EXPECT_EQ(grid_.Cell(3, 1), "30");
    EXPECT_TRUE(calc_.NothingCalculated);
}

TEST_F(ScherrerTest, PeriodicTableSetsTheLines) {
    calc_.PeriodicTablePicked(true, 22, 2.74851f, 2.75216f);
    EXPECT_EQ(calc_.AnodeIndex, kCalcAnodeOther);
    EXPECT_FALSE(calc_.WavelengthsReadOnly);
    EXPECT_FLOAT_EQ(calc_.KAlpha1.Value, 2.74851f);
    EXPECT_FLOAT_EQ(calc_.KAlpha, WeightedKAlpha(0.5f, 2.75216f, 2.74851f));
    calc_.PeriodicTablePicked(true, 1, 0, -1);  // no K lines: nothing changes
    calc_.PeriodicTablePicked(false, 29, 1.5f, 1.5f);
    EXPECT_EQ(calc_.AnodeIndex, kCalcAnodeOther);
    calc_.PeriodicTablePicked(true, 27, 1.7f, 1.7f);
    EXPECT_EQ(calc_.AnodeIndex, 2);
    EXPECT_FLOAT_EQ(calc_.KAlpha1.Value, 1.78901f);
    EXPECT_TRUE(calc_.WavelengthsReadOnly);
}

// A line without a wavelength (shown "-") gives no crystallite size, position or width that
// depends on it: those cells show "Unable to calculate", never a size of 0 or a position of 180.
// The strain does not depend on the wavelength.
TEST_F(ScherrerTest, ALineWithoutAWavelengthCalculatesNothingThatNeedsIt) {
    calc_.PeriodicTablePicked(true, 12, 9.8900f, -1);  // a K-Alpha1 without a K-Alpha2
    ASSERT_FALSE(calc_.KAlpha2.Available);
    calc_.CalcBasedOn = TCalcLine::KAlpha2;
    ASSERT_TRUE(Enter(1, "0.3", "0.1", "30"));
    EXPECT_EQ(Row(1), (std::vector<std::string>{"1", "0.300", "0.100", "30.000", "0.200", "Unable to calculate"}));
    ASSERT_TRUE(Enter(2, nullptr, "0.1", nullptr, "0.2", "400"));  // the position from B struct and the size
    EXPECT_EQ(grid_.Cell(3, 2), "Unable to calculate");
    ASSERT_TRUE(Enter(3, nullptr, "0.1", "30", nullptr, "400"));  // B struct from the position and the size
    EXPECT_EQ(grid_.Cell(4, 3), "Unable to calculate");
    EXPECT_EQ(grid_.Cell(1, 3), "Unable to calculate");

    calc_.CalcBasedOn = TCalcLine::KAlpha;  // averaged from a missing K-Alpha2
    calc_.RecalculateAllRows();
    EXPECT_EQ(grid_.Cell(5, 1), "Unable to calculate");

    calc_.ModeChanged(TScherrerMode::LatticeStrain);
    EXPECT_EQ(grid_.Cell(5, 1), "0.461");
}

TEST_F(ScherrerTest, CopyAndClear) {
    ASSERT_TRUE(Enter(1, "0.3", "0.1", "30"));
    ASSERT_TRUE(Enter(2, "0.5", "0.1", "60"));
    const std::string text = calc_.CopyText();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "No.\tB obs. [\xB0" "2Th]\tB std. [\xB0" "2Th]\tPeak pos. [\xB0" "2Th]\tB struct. [\xB0" "2Th]\tCrystallite size [\xC5]");
    EXPECT_NE(text.find("\r\n1\t0.300\t0.100\t30.000\t0.200\t411\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "\t\t\t\t\t\r\n");
    calc_.ClearTable();
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_EQ(Row(1), std::vector<std::string>(6, ""));
    EXPECT_TRUE(calc_.NothingCalculated);
    EXPECT_EQ(calc_.RowValues.size(), 1u);
    EXPECT_EQ(calc_.RowValues[0].BObserved, kScherrerBlank);
    // After clearing, the old row values are gone: the same row is a change again.
    EXPECT_TRUE(Enter(1, "0.3", "0.1", "30"));
}

}  // namespace
}  // namespace qv::test
