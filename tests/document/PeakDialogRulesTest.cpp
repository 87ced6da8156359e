// The rules of the peak-status, peak-parameter and legend-items dialogs.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/DocumentOptions.h"
#include "core/UserSettings.h"
#include "core/EnumTables.h"
#include "document/LegendItems.h"
#include "document/PeakDialogRules.h"

namespace qv {
namespace {

// Heights 100, 4, 50, 4.99, 5 (relative 100 %, 4 %, 50 %, 4.99 %, 5 %), every peak excluded first.
TPeakTable StatusTable() {
    // Peaks are numbered from 1, so slot 0 stays unused and NOOFPEAKS is both the count and the
    // index of the last peak.
    TPeakTable t;
    InitPeakTable(t, GetUserSettings());
    const float heights[] = {100, 4, 50, 4.99f, 5};
    for (float h : heights) {
        // The count is raised before the slot is filled, so the first height lands in slot 1.
        // Positions follow the number and run 10, 20, 30, 40, 50.
        const std::int32_t i = ++t.NOOFPEAKS;
        t.TWOTHETA[i] = 10.0f * static_cast<float>(i);
        t.PEAKHEIGHT[i] = h;
        // Starting from excluded makes an untouched peak visible: a true in the result can only
        // come from the evaluation under test.
        t.INCLUDED[i] = false;
        // Peak 2 alone carries the assignment code 2, so a comparison on the assignment has
        // exactly one match.
        t.ALPHA2[i] = i == 2 ? 2 : 1;
    }
    return t;
}

// Copies the flags into a vector from 0, so element 0 belongs to peak 1 and a whole table can be
// compared at once.
std::vector<bool> Included(const TPeakTable& t) {
    std::vector<bool> v;
    for (std::int32_t i = 1; i <= t.NOOFPEAKS; ++i) v.push_back(t.INCLUDED[i]);
    return v;
}

TEST(SetPeakStatusRulesTest, ComparesThePropertyWithOrWithoutCompleteEvaluation) {
    struct Case {
        int property;
        int op;
        double value;
        int choice;
        // Status 0 includes the matching peaks and 1 excludes them.
        int status;
        // With complete evaluation the peaks that fail the comparison get the opposite status;
        // without it they keep the one they had.
        bool complete;
        std::vector<bool> included;
    };
    // Property 4 is the relative intensity and operators 0, 1 and 2 are <, > and =. Both limits
    // are strict: in the first row 4 and 4.99 are below 5, but peak 5 with exactly 5 % is not, and
    // in the fourth row the height 50 is not above 50. The third row compares positions, so 30, 40
    // and 50 exceed 25.
    const Case cases[] = {
        // Below 5 % excluded, every other peak included.
        {4, 0, 5, 0, 1, true, {true, false, true, false, true}},
        // Only the matching peaks change.
        {4, 0, 5, 0, 0, false, {false, true, false, true, false}},
        {1, 1, 25, 0, 0, false, {false, false, true, true, true}},
        {2, 1, 50, 0, 0, true, {true, false, false, false, false}},
        // The choice properties compare codes.
        {TSetPeakStatusRules::kAssignment, 2, 0, 2, 0, true, {false, true, false, false, false}},
        {TSetPeakStatusRules::kMatched, 2, 0, 0, 0, false, {true, true, true, true, true}},
    };
    for (const Case& k : cases) {
        TSetPeakStatusRules rules;
        rules.Peaks = StatusTable();
        // PropertyChanged must come before the other assignments, because it sets the operator
        // itself and would overwrite the one of the case.
        rules.PropertyChanged(k.property);
        rules.Operator = k.op;
        rules.Value = k.value;
        rules.Choice = k.choice;
        rules.Status = k.status;
        rules.CompleteEvaluation = k.complete;
        rules.Ok();
        EXPECT_EQ(Included(rules.Peaks), k.included) << k.property << " " << k.op << " " << k.value;
    }
}

// Switching the property rebuilds the operator list and the choices. The test goes from one choice
// property to the other and then to a numeric one, so leftovers of the earlier state would show.
TEST(SetPeakStatusRulesTest, ChoicePropertiesFixTheOperatorAndNumericOnesRestoreIt) {
    TSetPeakStatusRules rules;
    EXPECT_EQ(TSetPeakStatusRules::PropertyNames().size(), 15u);
    EXPECT_EQ(TSetPeakStatusRules::PropertyNames()[4], "Rel. Int. [%]");
    rules.PropertyChanged(TSetPeakStatusRules::kAssignment);
    EXPECT_EQ(rules.Operators, (std::vector<std::string>{"<", ">", "="}));
    // Index 2 is the "=" that only the choice properties add to the list.
    EXPECT_EQ(rules.Operator, 2);
    EXPECT_FALSE(rules.OperatorEnabled);
    EXPECT_TRUE(rules.ChoiceVisible);
    EXPECT_EQ(rules.Choices[static_cast<std::size_t>(rules.Choice)], "Pure KA2");
    rules.PropertyChanged(TSetPeakStatusRules::kMatched);
    EXPECT_EQ(rules.Choices[static_cast<std::size_t>(rules.Choice)], "True");
    rules.PropertyChanged(0);
    EXPECT_EQ(rules.Operators, (std::vector<std::string>{"<", ">"}));
    // The numeric list has two entries again, so the index 2 left by the choice property would
    // point past its end; it has to return to 0.
    EXPECT_EQ(rules.Operator, 0);
    EXPECT_TRUE(rules.OperatorEnabled);
    EXPECT_FALSE(rules.ChoiceVisible);
    EXPECT_EQ(rules.ValueDecimals, 5);
}

TEST(SetPeakStatusRulesTest, DescriptionQuotesItsValues) {
    TSetPeakStatusRules rules;
    // The description takes the text of the value box as it stands, not the number in Value, so
    // "5.00" keeps its two decimals.
    rules.ValueText = "5.00";
    // Apart from the text nothing has been set, so this also fixes the defaults: complete
    // evaluation, relative intensity, "<" and Excluded.
    EXPECT_EQ(rules.GetDescription(),
              "Set Peak Status;Complete evaluation = \"Yes\";Action = \"Set peaks with: Rel. Int. [%] < 5.00 to Excluded\";");
    rules.PropertyChanged(TSetPeakStatusRules::kAssignment);
    rules.CompleteEvaluation = false;
    rules.Status = 0;
    // For a choice property the name of the selected choice takes the place of ValueText, which
    // still holds "5.00".
    EXPECT_EQ(rules.GetDescription(),
              "Set Peak Status;Complete evaluation = \"No\";Action = \"Set peaks with: Assignment = Pure KA2 to Included\";");
}

TEST(SetPeakStatusRulesTest, AnEmptyOrFlatTableEvaluatesWithoutDividingByZero) {
    TSetPeakStatusRules rules;
    InitPeakTable(rules.Peaks, GetUserSettings());
    rules.Ok();
    EXPECT_EQ(rules.Peaks.NOOFPEAKS, 0);
    // Raising the count alone exposes two slots as InitPeakTable left them, so the strongest
    // height, the divisor of the relative intensity, is 0.
    rules.Peaks.NOOFPEAKS = 2;  // both heights 0: every relative intensity is 0
    rules.Value = 5;
    rules.Ok();
    // A relative intensity of 0 is below 5, so the default action excludes both peaks.
    EXPECT_EQ(Included(rules.Peaks), (std::vector<bool>{false, false}));
}

// ---- Edit Peak Parameters ----------------------------------------------------------------------

TEditPeakParametersRules PeakRules(std::uint8_t axis) {
    // Builds the dialog state for three peaks at 20, 40 and 60 degrees whose numbers agree with
    // each other: FWHM 0.2 is twice the tip width 0.1, and the area 100 is 500 x 0.2.
    TEditPeakParametersRules r;
    InitPeakTable(r.Peaks, GetUserSettings());
    r.Peaks.NOOFPEAKS = 3;
    for (std::int32_t i = 1; i <= 3; ++i) {
        r.Peaks.TWOTHETA[i] = 20.0f * static_cast<float>(i);
        r.Peaks.FWHM[i] = 0.2f;
        r.Peaks.TIPWIDTH[i] = 0.1f;
        r.Peaks.PEAKHEIGHT[i] = 500;
        r.Peaks.AREA[i] = 100;
        r.Peaks.PEAKBACKGR[i] = 10;
        r.Peaks.ALPHA2[i] = 1;
    }
    // Twice the height of the peaks, so a height of 500 reads as 50 %.
    r.Peaks.PEAKHEIGHTMAX = 1000;
    r.PeakNumber = 3;
    r.KAlpha1 = 1.5406f;
    r.KAlpha2 = 1.54439f;
    r.Ratio = 0.5f;
    r.ScanAxis = axis;
    r.TipWidthToFwhm = 2;
    r.TimePerStep = 2;
    // Show comes last because it derives the displayed values from the table and the parameters
    // set above; a test that changes the table afterwards has to call it again.
    r.Show();
    return r;
}

TEST(EditPeakParametersRulesTest, ATypedTipWidthCouplesWidthAndArea) {
    TEditPeakParametersRules r = PeakRules(0);
    EXPECT_FLOAT_EQ(r.RelativeIntensity, 50);
    // The sums run over all three peaks: 3 x 100 net counts, divided by 2 seconds per step for 150
    // cps, and three backgrounds of 10 added for the total of 330.
    EXPECT_DOUBLE_EQ(r.SumNetCts, 300);
    EXPECT_DOUBLE_EQ(r.SumNetCps, 150);
    EXPECT_DOUBLE_EQ(r.SumTotalCts, 330);
    EXPECT_EQ(r.PeakCount, 3);
    // The literal is split after the degree sign because a hex escape takes every hex digit that
    // follows, and the "2" would become part of it.
    EXPECT_EQ(r.PositionLabel, "&Pos. [\xB0" "2Th.]:");
    EXPECT_FLOAT_EQ(r.TipWidthMin, 0.005f);
    // The tip width drives the FWHM through the factor 2, 0.15 to 0.3, and the area grows with the
    // width from 100 to 150 while the height stays.
    r.TipWidthChanged(0.15f);
    EXPECT_FLOAT_EQ(r.Fwhm, 0.3f);
    EXPECT_FLOAT_EQ(r.Area, 0.3f * 500);
    EXPECT_FLOAT_EQ(r.Height, 500);
    r.Ok();
    EXPECT_EQ(r.Description, "Peak number = 3;FWHM / Tip width changed;Net area / Peak height changed;");
    // The table entry is compared after Ok, which writes the edited values back to the peak named
    // by PeakNumber.
    EXPECT_FLOAT_EQ(r.Peaks.FWHM[3], 0.3f);
    EXPECT_FLOAT_EQ(r.Peaks.TIPWIDTH[3], 0.15f);
    EXPECT_FLOAT_EQ(r.Peaks.AREA[3], 150);
    EXPECT_FLOAT_EQ(r.Peaks.FWHM[2], 0.2f);  // the other peaks stay
}

TEST(EditPeakParametersRulesTest, HeightAndAreaFollowEachOtherAndFlagsKeepTheirOrder) {
    TEditPeakParametersRules r = PeakRules(0);
    // At FWHM 0.2 the height 250 gives the area 50, and the area 20 typed next gives the height
    // 100.
    r.HeightChanged(250);
    EXPECT_FLOAT_EQ(r.Area, 50);
    EXPECT_FLOAT_EQ(r.RelativeIntensity, 25);
    r.AreaChanged(20);
    EXPECT_FLOAT_EQ(r.Height, 100);
    // The three edits are made in an order different from the one expected below, which shows that
    // the description lists changes in a fixed order and not as they were typed.
    r.SignificanceChanged(3);
    r.StatusChanged(false);
    r.PositionChanged(61);
    r.Ok();
    EXPECT_EQ(r.Description, "Peak number = 3;Position changed;Net area / Peak height changed;Included status changed;"
                             "Significance changed;");
    EXPECT_FALSE(r.Peaks.INCLUDED[3]);
    EXPECT_FLOAT_EQ(r.Peaks.PEAKHEIGHT[3], 100);

    TEditPeakParametersRules unchanged = PeakRules(0);
    unchanged.Ok();
    // An empty description is how the dialog reports that nothing changed;
    // PeakListCommands::EditPeak then leaves the document alone.
    EXPECT_EQ(unchanged.Description, "");
    EXPECT_EQ(unchanged.Peaks, PeakRules(0).Peaks);
}

// A fitted peak's height is the top of its line, 1.393 times below area / FWHM at shape 0.8: the
// area follows height x FWHM in proportion, also while a value is typed digit by digit through 0.
// A peak without a width has no proportion to keep: its area becomes height x FWHM.
TEST(EditPeakParametersRulesTest, TheAreaFollowsHeightTimesWidthInProportion) {
    using Typing = void (TEditPeakParametersRules::*)(float);
    // Each case types one value key by key. "0.1001" passes through 0, "0.", 0.1, 0.10 and 0.100,
    // and the 0 on the way must not wipe out the proportion between area and height x width: the
    // area ends at 1000 x 0.1001 / 0.1 = 1001.
    const struct {
        const char* name;
        float fwhm;
        Typing edit;
        std::vector<float> keys;  // the edit's value after each key
        float area, height;
    } cases[] = {
        {"FWHM 0.1001", 0.1f, &TEditPeakParametersRules::FwhmChanged, {0, 0, 0.1f, 0.1f, 0.1f, 0.1001f}, 1001, 7178.4f},
        {"tip width 0.1", 0.1f, &TEditPeakParametersRules::TipWidthChanged, {0, 0, 0.1f}, 2000, 7178.4f},
        {"height 3589.2", 0.1f, &TEditPeakParametersRules::HeightChanged, {3, 35, 358, 3589, 3589.2f}, 500, 3589.2f},
        {"area 500", 0.1f, &TEditPeakParametersRules::AreaChanged, {5, 50, 500}, 500, 3589.2f},
        {"FWHM 0.2 of a peak without width", 0, &TEditPeakParametersRules::FwhmChanged, {0, 0, 0.2f}, 7178.4f * 0.2f,
         7178.4f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TEditPeakParametersRules r = PeakRules(0);
        r.Peaks.AREA[3] = 1000, r.Peaks.FWHM[3] = k.fwhm, r.Peaks.TIPWIDTH[3] = k.fwhm / 2;
        r.Peaks.PEAKHEIGHT[3] = 7178.4f, r.Peaks.SHAPE[3] = 0.8f, r.Peaks.SOURCE[3] = kPeakOriginProfileFit;
        // The table was changed after PeakRules had already shown it, so the dialog has to read
        // the peak again before the keys are typed.
        r.Show();
        for (const float value : k.keys) (r.*k.edit)(value);
        r.Ok();
        EXPECT_NEAR(r.Peaks.AREA[3], k.area, 0.05f);
        EXPECT_NEAR(r.Peaks.PEAKHEIGHT[3], k.height, 0.05f);
    }
}

TEST(EditPeakParametersRulesTest, DSpacingFollowsTheAssignmentOnTwoThetaAxesOnly) {
    TEditPeakParametersRules r = PeakRules(0);
    EXPECT_TRUE(r.AssignmentEnabled);
    EXPECT_EQ(r.DSpacingText, "1.54060");  // 60 deg 2-theta: d = lambda
    // Code 2 switches the wavelength to KAlpha2, and at 60 degrees the d-spacing equals the
    // wavelength in use.
    r.AssignmentChanged(2);
    EXPECT_EQ(r.DSpacingText, "1.54439");
    // The two boxes have separate conditions: at 0.5 degrees the d-spacing is blank while the sine
    // square is still shown.
    r.PositionChanged(0.5f);
    EXPECT_EQ(r.DSpacingText, "");
    EXPECT_FALSE(r.SineSquareText.empty());

    TEditPeakParametersRules omega = PeakRules(3);
    EXPECT_FALSE(omega.AssignmentEnabled);
    EXPECT_EQ(omega.DSpacingText, "");
    EXPECT_EQ(omega.SineSquareText, "");
    EXPECT_EQ(omega.PositionLabel, "&Pos. [\xB0" "Omega]:");

    // With the stored maximum and every height at 0 there is no base to divide by, and the result
    // must be 0 rather than NaN.
    TEditPeakParametersRules noMax = PeakRules(0);
    noMax.Peaks.PEAKHEIGHTMAX = 0;
    for (std::int32_t i = 1; i <= 3; ++i) noMax.Peaks.PEAKHEIGHT[i] = 0;
    noMax.Show();
    EXPECT_FLOAT_EQ(noMax.RelativeIntensity, 0);
}

TEST(EditPeakParametersRulesTest, RelativeIntensityIsThatOfThePeakListWhateverTheZoom) {
    // A graphics window zoomed onto the weak peaks leaves their maximum as the stored one; the
    // dialog still shows the intensity relative to the strongest peak, as the peak list does.
    for (const float stored : {250.0f, 2000.0f}) {
        TEditPeakParametersRules r = PeakRules(0);
        r.Peaks.PEAKHEIGHT[1] = 1000;
        r.Peaks.PEAKHEIGHT[2] = r.Peaks.PEAKHEIGHT[3] = 250;
        r.Peaks.PEAKHEIGHTMAX = stored;
        r.Show();
        // The base is the larger of the stored maximum and the strongest peak in the table: 250 /
        // 1000 gives 25 %, and with 2000 stored it is 12.5 %.
        const float expected = 250 * 100 / std::max(1000.0f, stored);
        EXPECT_FLOAT_EQ(r.RelativeIntensity, expected) << stored;
        r.HeightChanged(500);  // typing keeps the base
        EXPECT_FLOAT_EQ(r.RelativeIntensity, 2 * expected) << stored;
    }
}

// ---- Legend items ------------------------------------------------------------------------------

TEST(LegendItemsRulesTest, ChosenItemsComeFirstCheckedThenTheRestNeverVisible) {
    TOptional options;
    // leVisible is among the chosen items on purpose: it must be dropped from the dialog's list
    // even when the options contain it.
    options.PATVIEWTEXTS = {leScore, leVisible, leAuthor};
    TLegendItemsRules rules;
    rules.Show(options, true);
    ASSERT_EQ(rules.Entries.size(), 25u);
    EXPECT_EQ(rules.Entries[0].Name, "Score");
    EXPECT_EQ(rules.Entries[1].Name, "Author");
    EXPECT_TRUE(rules.Entries[0].Checked && rules.Entries[1].Checked);
    EXPECT_EQ(rules.Entries[2].Name, "Chemical Formula");
    EXPECT_FALSE(rules.Entries[2].Checked);
    for (const auto& e : rules.Entries) EXPECT_NE(e.Name, "Visible");
    EXPECT_EQ(rules.Selected, 0);
    EXPECT_FALSE(rules.CanMoveUp());
    EXPECT_TRUE(rules.CanHide());

    rules.Selected = 2;
    // Ticking entry 2 and moving it up one place gives Score, Chemical Formula, Author. Ok writes
    // the ticked entries in list order, and leVisible is gone from the options.
    rules.SetChecked(true);
    rules.MoveUp();
    EXPECT_EQ(rules.Selected, 1);
    rules.Ok(options);
    EXPECT_EQ(options.PATVIEWTEXTS, (PatternListEntries{leScore, leChemFormula, leAuthor}));

    // Reopened: the same order.
    rules.Show(options, true);
    EXPECT_EQ(rules.Entries[1].Name, "Chemical Formula");
}

TEST(LegendItemsRulesTest, DroppingBelowTheLastEntryMovesItToTheEndAndEmptyLegendsStayEmpty) {
    TOptional options;
    options.SCANVIEWTEXTS = {seFileName, seDateTime};
    TLegendItemsRules rules;
    // The second argument picks the list: false edits the scan legend, true the pattern legend.
    rules.Show(options, false);
    ASSERT_EQ(rules.Entries.size(), 17u);
    rules.Selected = 0;
    // A target past the end counts as the last place, index 16 of 17, and the selection travels
    // with the entry.
    rules.Drop(100);
    EXPECT_EQ(rules.Entries.back().Name, ScanListEntryName(seFileName));
    EXPECT_EQ(rules.Selected, 16);
    EXPECT_FALSE(rules.CanMoveDown());
    rules.Drop(0);
    EXPECT_EQ(rules.Entries.front().Name, ScanListEntryName(seFileName));
    EXPECT_EQ(rules.Selected, 0);
    rules.Ok(options);
    EXPECT_EQ(options.SCANVIEWTEXTS, (ScanListEntries{seFileName, seDateTime}));

    // With nothing ticked Ok has to store an empty list and not fall back to the earlier items.
    for (auto& e : rules.Entries) e.Checked = false;
    rules.Ok(options);
    EXPECT_TRUE(options.SCANVIEWTEXTS.empty());
}

}  // namespace
}  // namespace qv
