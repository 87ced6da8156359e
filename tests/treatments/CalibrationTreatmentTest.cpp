// Standard reflection sets and the systematic-error correction: the predefined sets, creating,
// finding, recalling and deleting sets, matching peaks to reflections, the fit, the plot and the
// treatment.
#include <cmath>

#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "core/Anodes.h"
#include "core/Errors.h"
#include "numerics/CalibrationFit.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectSystematicError.h"
#include "treatments/StandardSets.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// Exercises the systematic-error correction end to end: measured peaks are matched to the
// reflections of a stored standard, polynomials are fitted to the position differences, and the
// treatment applies them to peaks and scan. The calibration sets live in a settings store under
// one-based numbers, and the dialogs, the lookup by name and the batch steps meet there. The test
// data carry a known linear error, so the expected coefficients can be worked out by hand. A
// correction is fitted in the dialog, accepted into the store, named by a saved parameter set and
// then run by the batch manager, in that order.
constexpr float kCu1 = 1.540598f, kCu2 = 1.544426f;

// The observed position of a reflection measured with a systematic error 0.02 + 0.0005·2θ.
float Observed(float d, float lambda = kCu1) {
    // For the first silicon reflection, d = 3.1355, t is about 28.443°, so the error is 0.02 +
    // 0.0142 = 0.034° and the peak is seen near 28.477°. The error stays below the default
    // matching window of 0.1° as long as 2θ is under 160°.
    const float t = DToTwoTheta(d, lambda);
    return t + 0.02f + 0.0005f * t;
}

// The third value is the peak's background, the same 10 for each peak. Status 2 marks the Kα2
// peaks in these tests; the default 1 makes a peak that can be matched.
TreatmentPeak Peak(float position, float height, bool included = true, std::uint8_t status = 1) {
    return {position, height, 10, included, status};
}

// The peaks of the first n silicon reflections, heights 1000, 900, ...
TPeaks SiliconPeaks(int n) {
    // Set 1 is silicon with 11 reflections, so n must not exceed 11. The falling heights make the
    // first peak the strongest, which fixes the relative intensities at 100, 90, 80 and so on.
    const TCalibrationSet si = PredefinedCalibrationSet(1);
    TPeaks peaks;
    for (int k = 0; k < n; ++k) peaks.push_back(Peak(Observed(si.DSpacings[k]), 1000.0f - 100.0f * k));
    return peaks;
}

// Gives each test a calibration dialog wired to one store and one collection of parameter sets.
// The dialog gets the collection as a raw pointer, so a form must not outlive the fixture.
class CalibrationTest : public TreatmentsTest {
protected:
    // A systematic-error dialog on a Cu scan with the given peaks, shown.
    std::unique_ptr<TfrmCorrectSystematicError> Dialog(TPeaks peaks, bool editOnly = false) {
        auto form = std::make_unique<TfrmCorrectSystematicError>(GetUserSettings(), store_, editOnly);
        form->FobjParameterSets = sets_.get();
        form->FScanAxis = editOnly ? 12 : 1;
        // The wavelengths and peaks have to be in place before FormShow, which builds the lists
        // and the displayed state from them. FormShow also writes the predefined sets when the
        // store holds fewer than four.
        form->SetScanValues(kCu1, kCu2, 0.5f, std::move(peaks));
        form->FormShow();
        return form;
    }
    // The user's store, which the batch runner below is handed too.
    SettingsStore& store_ = UserRegistry();
    // Must stay declared after store_: members are initialised in order of declaration, and Create
    // reads from that reference.
    std::unique_ptr<TColPSCorrectSystematicError> sets_ = TColPSCorrectSystematicError::Create(store_);
};

// ---- Standard sets ------------------------------------------------------------------------------

TEST_F(CalibrationTest, PredefinedSetsAreWrittenWhenFewerThanFourAreStored) {
    // Only the counter is set, with no sets behind it. A count below four is enough to have all
    // four predefined sets written when the dialog is shown.
    SetCalibrationSetCount(store_, 2);
    auto form = Dialog({});
    EXPECT_EQ(GetCalibrationSetCount(store_), 4);
    // The names are padded with blanks to 24 characters. "None" sits at index 0, so the index of a
    // standard in this list equals its set number in the store; "Add new standard" comes last.
    EXPECT_EQ(form->StandardItems,
              (std::vector<std::string>{"None", "Silicon (Si)            ", "Silicon oxide (SiO2)    ",
                                        "Aluminium oxide (Al2O3) ", "Silicon SRM640b (Si)    ", "Add new standard"}));
    TCalibrationSet si;
    LoadCalibrationSet(store_, si, 1);
    EXPECT_EQ(CalibrationSetName(si).substr(0, 23), "Silicon (Si)           ");
    EXPECT_EQ(si.PeakCount, 11);
    EXPECT_FLOAT_EQ(si.DSpacings[0], 3.1355f);
    EXPECT_EQ(si.Intensities[0], 100);
    // A date of 0 marks a set that has not been calibrated yet. Its polynomial is the identity,
    // with slope 1 in Linear[1], so applying it changes no position.
    EXPECT_EQ(si.DateTime, 0);
    EXPECT_EQ(si.Linear[1], 1);
    const int counts[] = {11, 25, 26, 12};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(PredefinedCalibrationSet(n).PeakCount, counts[n - 1]);
    // DSpacings is zero-based, so index 25 is the last of the 26 aluminium oxide reflections and
    // index 11 below is the last of the 12 in set 4.
    EXPECT_FLOAT_EQ(PredefinedCalibrationSet(3).DSpacings[25], 0.797f);
    EXPECT_FLOAT_EQ(PredefinedCalibrationSet(4).DSpacings[11], 0.78389f);
    // Four or more stored: nothing is rewritten.
    EXPECT_FALSE(WritePredefinedCalibrationSets(store_));
}

// Stored names carry padding at the end and the caller may add blanks in front, so both sides must
// be trimmed before they are compared. A failed search must leave the caller's record as it was.
TEST_F(CalibrationTest, FindCalibrationSetComparesTrimmedNames) {
    WritePredefinedCalibrationSets(store_);
    TCalibrationSet set;
    ResetCalibrationRecord(set);
    EXPECT_TRUE(FindCalibrationSet(store_, "Silicon (Si)", set));
    EXPECT_EQ(set.PeakCount, 11);
    EXPECT_TRUE(FindCalibrationSet(store_, "  Silicon SRM640b (Si)", set));
    EXPECT_EQ(set.PeakCount, 12);
    EXPECT_FALSE(FindCalibrationSet(store_, "silicon (si)", set));  // case matters
    EXPECT_EQ(set.PeakCount, 12);                           // and the record stays
}

// Runs the create dialog once per case against the same store. A refusal must give exactly one
// message and leave the set count alone; only the last case writes a set, as number 5, which is
// then read back.
TEST_F(CalibrationTest, CreatingAStandardSetChecksThePeaks) {
    WritePredefinedCalibrationSets(store_);
    TCalibrationSet record;
    struct Case {
        const char* what;
        TPeaks peaks;
        // Index of the peak choice: 0 takes the included peaks, 1 the excluded ones, 2 both.
        int use;
        const char* warning;  // nullptr: written
    };
    TPeaks four = SiliconPeaks(4);
    TPeaks withKAlpha2 = SiliconPeaks(4);
    // With all peaks chosen this would be the fifth one and the set would be accepted, so the
    // expected warning proves that status 2 is filtered out before counting.
    withKAlpha2.push_back(Peak(Observed(1.2459f, kCu2), 500, true, 2));  // never enters
    TPeaks many;
    // One more than the limit of 50.
    for (int i = 0; i < 51; ++i) many.push_back(Peak(20.0f + i, 100));
    TPeaks excluded = SiliconPeaks(6);
    excluded[0].Included = false;
    // The case with zero heights has just two peaks and yet expects the message about intensities,
    // so the heights must be checked before the minimum of five.
    const Case cases[] = {
        {"four", four, 0, "You must at least have 5 peaks"},
        {"four and a K-alpha2 peak", withKAlpha2, 2, "You must at least have 5 peaks"},
        {"fifty-one", many, 0, "The maximum number of peaks for a standard pattern is 50."},
        {"zero heights", {Peak(20, 0), Peak(30, 0)}, 0, "The intensities of the selected peaks are all zero"},
        {"excluded ones", excluded, 1, "You must at least have 5 peaks"},
        {"five of six", excluded, 0, nullptr},
    };
    int stored = 4;
    for (const Case& c : cases) {
        notifier_.Clear();
        TfrmCreateStandardSet create(kCu1, kCu2, 0.5f, c.peaks, record, store_);
        // The proposed name is made in FormShow from the user name and the next free number, so
        // the user has to be set first. The number stays at 5 until a set is really written.
        create.UserName = "analyst";
        create.FormShow();
        EXPECT_EQ(create.Name, "analyst" + std::to_string(stored + 1)) << c.what;
        create.UseIndex = c.use;
        const bool written = create.cmdOKClick();
        EXPECT_EQ(written, c.warning == nullptr) << c.what;
        if (c.warning) {
            ASSERT_EQ(notifier_.Events().size(), 1u) << c.what;
            EXPECT_EQ(notifier_.Events()[0].message.text, c.warning) << c.what;
        } else {
            ++stored;
        }
        EXPECT_EQ(GetCalibrationSetCount(store_), stored) << c.what;
    }
    TCalibrationSet made;
    LoadCalibrationSet(store_, made, 5);
    EXPECT_EQ(CalibrationSetName(made).substr(0, 8), "analyst5");
    EXPECT_EQ(made.PeakCount, 5);
    // The peak still carries the error added by Observed, about 0.044° at 47.3°, which is worth
    // some 0.0017 in d. The tolerance allows for that.
    EXPECT_NEAR(made.DSpacings[0], 1.9201, 2e-3);  // the excluded strongest peak is left out
    // The excluded peak of height 1000 remains the reference, so 900 becomes 90 and not 100.
    EXPECT_EQ(made.Intensities[0], 90);            // in per cent of the strongest of all peaks
    EXPECT_EQ(made.Linear[1], 1);

    // Names lose the characters a set name cannot hold; an empty name is refused.
    TfrmCreateStandardSet create(kCu1, kCu2, 0.5f, SiliconPeaks(5), record, store_);
    create.UserName = "analyst";
    create.FormShow();
    int caret = 4;
    create.NameChanged("a;b=", caret);
    EXPECT_EQ(create.Name, "ab");
    EXPECT_EQ(caret, 3);
    // A name of blanks alone counts as empty. The refusal also asks for the focus to go back to
    // the name field.
    create.NameChanged("   ", caret);
    notifier_.Clear();
    EXPECT_FALSE(create.cmdOKClick());
    EXPECT_TRUE(create.FocusName);
    EXPECT_EQ(notifier_.Events()[0].message.text, "Please enter a name for the standard peaks set.");
    // A threshold leaves out the weak peaks.
    create.NameChanged("Thresholded", caret);
    create.ThresholdClick(1);
    EXPECT_TRUE(create.Threshold.Enabled);
    // The five heights run from 1000 down to 600. A limit of 70 per cent of the strongest drops at
    // least the last one, which leaves fewer than the five peaks a set needs.
    create.ThresholdTyped("70");
    create.ThresholdLeft();
    EXPECT_FALSE(create.cmdOKClick());  // 1000, 900, 800 only
}

// The selection dialog reads each stored set to list it, but must do so without using the opener's
// record, which changes only when OK is clicked.
TEST_F(CalibrationTest, RecallingPolynomialsLeavesTheRecordAloneUntilOk) {
    WritePredefinedCalibrationSets(store_);
    TCalibrationSet record;
    ResetCalibrationRecord(record);
    TfrmSelectPolynomial select(record, store_);
    select.FormShow();
    ASSERT_EQ(select.Rows.size(), 4u);
    // Rows are zero-based while the first column shows the set number, so row 3 is set 4.
    // "Predefined set" stands where no calibration date exists, and the last column is the number
    // of reflections.
    EXPECT_EQ(select.Rows[3], (std::vector<std::string>{"4", "Predefined set", "Silicon SRM640b (Si)    ", "", "12"}));
    EXPECT_EQ(record.PeakCount, 0);  // listing does not touch the opener's record
    // Row 1 is set 2, the silicon oxide with 25 reflections.
    select.SelectedRow = 1;
    EXPECT_TRUE(select.cmdOKClick());
    EXPECT_EQ(record.PeakCount, 25);
}

// ---- Matching and fit ---------------------------------------------------------------------------

TEST_F(CalibrationTest, CalibrationModeMatchesFitsAndStoresThePolynomials) {
    TPeaks peaks = SiliconPeaks(8);
    peaks.push_back(Peak(Observed(3.1355f, kCu2), 500, true, 2));  // a Kα2 peak is never matched
    auto form = Dialog(peaks);
    EXPECT_EQ(form->StandardIndex, 0);
    EXPECT_TRUE(form->ActionEnabled);
    // Choosing a standard switches from applying a parameter set to calibrating. The action and
    // the parameter sets are disabled, the choice of peaks is enabled, and deletion stays off
    // because set 1 is predefined.
    form->StandardChange(1);
    EXPECT_TRUE(form->CalibrationMode());
    EXPECT_FALSE(form->ActionEnabled);
    EXPECT_FALSE(form->ParameterSetsEnabled);
    EXPECT_TRUE(form->UseEnabled);
    EXPECT_FALSE(form->DelStandardEnabled);
    ASSERT_EQ(form->Matches.size(), 8u);  // reflections 9..11 lie beyond the peaks
    EXPECT_EQ(form->Matches[0].PeakIndex, 0);
    EXPECT_EQ(form->Matches[7].ReflectionIndex, 7);
    EXPECT_TRUE(form->AcceptNewEnabled);
    // The fit recovers the error: std = (obs − 0.02) / 1.0005.
    EXPECT_NEAR(static_cast<double>(form->Record.Linear[1]), 1 / 1.0005, 2e-6);
    // Solving obs = 1.0005 · std + 0.02 for std gives the slope 0.9995 and the constant -0.01999.
    // The constant gets the wider tolerance, since small errors in the slope are multiplied by the
    // angle there.
    EXPECT_NEAR(static_cast<double>(form->Record.Linear[0]), -0.02 / 1.0005, 2e-4);
    // One header row and eight matches, so grid row r belongs to match r - 1.
    ASSERT_EQ(form->Grid.size(), 9u);
    // The literal is split after \xB0 because a hexadecimal escape takes in every hex digit that
    // follows; unsplit, the 2 of "2Th." would become part of the character code.
    EXPECT_EQ(form->Grid[0][2], "[\xB0" "2Th.] std.");
    EXPECT_EQ(form->Grid[0][7], "Rest error[\xB0" "2Th.]");
    EXPECT_EQ(form->Grid[1][0], "1");
    EXPECT_EQ(form->Grid[1][1], " * ");
    EXPECT_EQ(form->Grid[1][3], "100");
    EXPECT_EQ(form->Grid[1][5], "100");
    EXPECT_EQ(form->Grid[1][2], GridNumber(DToTwoTheta(3.1355f, kCu1), 4));
    // What remains after the fitted correction. The simulated error is exactly linear, so only
    // rounding is left.
    EXPECT_NEAR(std::stod(form->Grid[1][7]), 0, 2e-4);
    EXPECT_TRUE(form->FormulaLines[0].starts_with("1. Order : [\xB0" "2Th.]c = "));
    EXPECT_TRUE(form->FormulaLines[1].starts_with("Chi square: 0.0000"));
    EXPECT_EQ(form->CopyText().substr(0, 9), "No.\tUsed\t");

    // Writes the fitted polynomials back to the chosen standard, here set 1, and stamps it with
    // the current time, which replaces the 0 of the predefined set.
    form->cmdAcceptNewPolynomClick();
    TCalibrationSet stored;
    LoadCalibrationSet(store_, stored, 1);
    EXPECT_EQ(stored.DateTime, clock_.Now());
    EXPECT_NEAR(static_cast<double>(stored.Linear[1]), 1 / 1.0005, 2e-6);

    // The treatment with that set moves peaks and scan onto the standard's positions.
    auto set = std::make_unique<TPSCorrectSystematicError>();
    set->Name = "Si";
    set->PolynomialName = "Silicon (Si)";
    sets_->StoreParameterSet(std::move(set), GetUserSettings());
    // The batch step loads its parameter sets from the store, so a set held only in sets_ would
    // not be found by name.
    sets_->Save(UserRegistry());
    RegisterTreatmentClasses();
    // Actions are looked up by name, so the classes must be registered and connected to them
    // before a step can run.
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    runner.FudtScans[0] = Scan(3, 28.5f, 0.02f);
    TOptional options;
    auto table = std::make_unique<TPeakTable>();
    table->NOOFPEAKS = 1;
    // The peak table is filled from index 1. The entry is the measured position of the first
    // silicon peak, about 28.477°, which the run has to bring back to 28.443°.
    table->TWOTHETA[1] = peaks[0].Position;
    // The runner receives plain pointers, so options and table have to live until the last run
    // below.
    runner.FOptions = &options;
    runner.FPeakTable = table.get();
    std::string log;
    runner.FOnAfterTreatment = [&log](TBatchManager& b) { log = b.FLogText; };
    runner.RunBatchTreatment("actCorrectSystematicErrors", "Si");
    EXPECT_TRUE(log.starts_with("Correct Systematic Error;Polynomial name = \"Silicon (Si)\";Selection = \"1. Order\";"))
        << log;
    EXPECT_NEAR(table->TWOTHETA[1], DToTwoTheta(3.1355f, kCu1), 2e-4);
    EXPECT_EQ(runner.FudtScans[0].IOBS.size(), 3u);

    // A set that names no stored calibration set is no step at all, and says so.
    auto missing = std::make_unique<TPSCorrectSystematicError>();
    missing->Name = "Gone";
    missing->PolynomialName = "Gone";
    sets_->StoreParameterSet(std::move(missing), GetUserSettings());
    sets_->Save(UserRegistry());
    // A copy taken before the failing step, to show that a step that is not executed leaves the
    // counts untouched.
    const TDynamicIntegerarray counts = runner.FudtScans[0].IOBS;
    runner.RunBatchTreatment("actCorrectSystematicErrors", "Gone");
    EXPECT_EQ(log, "Correct Systematic Error;not executed, The calibration set named by the parameter set does not "
                   "exist: Gone;");
    EXPECT_EQ(runner.FudtScans[0].IOBS, counts);
}

// A batch step reads the calibration sets of the store its runner was given, whatever the
// program's store holds.
TEST_F(CalibrationTest, ABatchStepReadsTheCalibrationSetsOfItsRunnersStore) {
    SettingsStore mine;
    WritePredefinedCalibrationSets(mine);
    // The precondition of the test: the program's own store has no calibration sets, so a step
    // that looked there by mistake could not find silicon.
    ASSERT_EQ(GetCalibrationSetCount(UserRegistry()), 0);
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    // Runs the same step with the same user settings and varies only the store, so any difference
    // in the log comes from where the calibration sets were read.
    const auto run = [](SettingsStore& store) {
        TBatchManager runner{ContextOf(GetUserSettings(), store)};
        runner.SetScanCount(1);
        runner.FudtScans[0] = Scan(3, 28.5f, 0.02f);
        TOptional options;
        auto table = std::make_unique<TPeakTable>();
        runner.FOptions = &options;
        runner.FPeakTable = table.get();
        std::string log;
        runner.FOnAfterTreatment = [&log](TBatchManager& b) { log = b.FLogText; };
        runner.RunBatchTreatment("actCorrectSystematicErrors", "Default");  // names "Silicon (Si)"
        return log;
    };
    EXPECT_TRUE(run(mine).starts_with("Correct Systematic Error;Polynomial name = \"Silicon (Si)\";")) << run(mine);
    // The failure also shows that a batch step does not write the predefined sets itself; that
    // happens when the dialog is shown.
    EXPECT_EQ(run(UserRegistry()),
              "Correct Systematic Error;not executed, The calibration set named by the parameter set does not exist: "
              "Silicon (Si);");
}

// Each case opens a fresh dialog and picks silicon with the default window of 0.1°. PeakIndex
// counts in the full peak list, including peaks that the choice of peaks leaves out.
TEST_F(CalibrationTest, MatchingRules) {
    WritePredefinedCalibrationSets(store_);
    const float t1 = DToTwoTheta(3.1355f, kCu1);
    const float t2 = DToTwoTheta(1.9201f, kCu1);
    struct Case {
        const char* what;
        TPeaks peaks;
        int use;
        std::vector<int> matchedPeaks;
    };
    const Case cases[] = {
        {"two peaks at the same distance: the first wins", {Peak(t1 - 0.05f, 10), Peak(t1 + 0.05f, 10)}, 0, {0}},
        {"outside the window", {Peak(t1 + 0.2f, 10)}, 0, {}},
        {"excluded peaks only with Excluded Peaks", {Peak(t1, 10, false), Peak(t2, 10)}, 1, {0}},
        {"all peaks", {Peak(t1, 10, false), Peak(t2, 10)}, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        auto form = Dialog(c.peaks);
        // Set before the standard is chosen, so that the matching started by StandardChange
        // already sees the choice.
        form->UseIndex = c.use;
        form->StandardChange(1);
        std::vector<int> matched;
        for (const StandardMatch& m : form->Matches) matched.push_back(m.PeakIndex);
        EXPECT_EQ(matched, c.matchedPeaks) << c.what;
    }
    // A peak nearest to two consecutive reflections is used for the first only: with a window
    // of 30° the 28.4° peak is nearest to reflections 1 and 2.
    auto form = Dialog({Peak(t1, 10)});
    form->StandardChange(1);
    // The second reflection lies near 47.30°, 18.9° from the only peak and so inside the widened
    // window. Without the rule against using a peak twice in a row there would be more than one
    // match.
    form->ErrorWindowChange("30");
    EXPECT_EQ(form->Matches.size(), 1u);
    // Text that is not a number puts both the edit and the value back to the default of 0.1°.
    form->ErrorWindowChange("abc");
    EXPECT_EQ(form->ErrorWindowText, "0.1");
    EXPECT_FLOAT_EQ(form->ErrorWindow, 0.1f);
}

// A polynomial of order n needs n + 1 used pairs; with fewer it falls back to the identity. Three
// pairs are unticked one by one through mouse, keyboard and plot to walk down through these
// limits.
TEST_F(CalibrationTest, TogglingRowsRefitsAndUntickingAllResets) {
    auto form = Dialog(SiliconPeaks(3));
    form->StandardChange(1);
    ASSERT_EQ(form->Matches.size(), 3u);
    // The simulated error is linear, so this coefficient is only rounding residue. Being different
    // from zero tells that the fit ran, not that there is curvature.
    EXPECT_NE(form->Record.Quadratic[2], 0);  // three pairs: quadratic fitted, cubic identity
    // The identity: constant 0, slope 1 and no higher terms, so a corrected position equals the
    // observed one.
    EXPECT_EQ(form->Record.Cubic, (std::array<long double, 9>{0, 1, 0, 0, 0, 0, 0, 0, 0}));
    form->GridClick(1, 0);  // not the "Used" column
    EXPECT_TRUE(form->Used[0]);
    form->GridClick(1, 1);
    EXPECT_FALSE(form->Used[0]);
    EXPECT_EQ(form->Grid[1][1], "");
    EXPECT_EQ(form->Record.Quadratic[1], 1);  // two used pairs: no quadratic fit
    // The second key path turns off pair 2, leaving pair 3 alone. One used pair is still enough to
    // accept a result.
    form->GridKey(2, GridToggleKey::Insert);
    EXPECT_TRUE(form->AcceptNewEnabled);
    // The last used pair, toggled in the plot at its point.
    const DeviationPlot plot = form->BuildPlot(600, 400);
    ASSERT_FALSE(plot.Cleared);
    ASSERT_EQ(plot.Markers.size(), 3u);
    EXPECT_FALSE(plot.Markers[0].Used);
    // The click must be given the same size as BuildPlot, because the marker positions depend on
    // it. Two pixels off the centre still has to hit the marker.
    form->PlotClick(plot.Markers[2].X + 2, plot.Markers[2].Y - 2, 600, 400);
    EXPECT_FALSE(form->Used[2]);
    EXPECT_FALSE(form->AcceptNewEnabled);
    // With no used pair left the fit must not keep its last result, so the record returns to the
    // identity and accepting is disabled.
    EXPECT_EQ(form->Record.Linear, (std::array<long double, 5>{0, 1, 0, 0, 0}));
    // The unticked pairs stay listed, so that the grid can tick them again.
    ASSERT_EQ(form->Grid.size(), 4u);
    for (std::size_t r = 1; r < 4; ++r) EXPECT_EQ(form->Grid[r][1], "") << r;
    form->GridClick(3, 1);
    EXPECT_TRUE(form->Used[2]);
    EXPECT_TRUE(form->AcceptNewEnabled);
    // A single matched pair is toggled in the grid like any other.
    auto one = Dialog(SiliconPeaks(1));
    one->StandardChange(1);
    ASSERT_EQ(one->Matches.size(), 1u);
    EXPECT_TRUE(one->GridHasCheckBoxes());
    EXPECT_TRUE(one->AcceptNewEnabled);
    one->GridClick(1, 1);
    EXPECT_FALSE(one->Used[0]);
    EXPECT_FALSE(one->AcceptNewEnabled);
    one->GridKey(1, GridToggleKey::Space);
    EXPECT_TRUE(one->Used[0]);
    EXPECT_TRUE(one->AcceptNewEnabled);
    EXPECT_EQ(one->Grid[1][1], " * ");
}

// Checks the plot's mapping from degrees to pixels in both modes, since drawing and clicking on
// markers rely on the same geometry.
TEST_F(CalibrationTest, DeviationPlotGeometry) {
    auto form = Dialog(SiliconPeaks(4));
    // Parameter-set mode: 5 .. 140, the set's name, ticks every 10 degrees labelled.
    DeviationPlot p = form->BuildPlot(910, 960);
    EXPECT_EQ(p.Left, 5);
    EXPECT_EQ(p.Right, 140);
    EXPECT_DOUBLE_EQ(p.HalfRange, 0.2);
    EXPECT_DOUBLE_EQ(p.FrameLeft, 100);
    EXPECT_DOUBLE_EQ(p.FrameTop, 100);
    EXPECT_DOUBLE_EQ(p.XOf(5), 100);
    // The 135° of the axis span 910 / 1.185, about 768 pixels, so the right edge lies near 868.
    EXPECT_NEAR(p.XOf(140), 100 + 910 / 1.185, 1e-9);
    EXPECT_DOUBLE_EQ(p.YOf(0.2), 100);  // positive deviations above the zero line
    EXPECT_NEAR(p.YOf(-0.2), 960 / 1.17, 2);  // the frame's bottom
    ASSERT_EQ(p.Curves.size(), 4u);
    EXPECT_EQ(p.Curves[1].Color, 0x0000FFu);
    // One point every 0.1° from 5 to 140: 135 · 10 = 1350.
    EXPECT_EQ(p.Curves[1].Points.size(), 1350u);
    int labelled = 0;
    bool named = false;
    for (const PlotLabel& l : p.Labels) {
        // Only the tick labels are centred horizontally, which tells them from the other texts
        // such as the set's name.
        if (l.CenterX) ++labelled;
        if (l.Text.starts_with("Silicon (Si)")) named = true;
    }
    EXPECT_EQ(labelled, 14);  // 10, 20, .. 140
    EXPECT_TRUE(named);
    // Calibration mode: two degrees either side of the matched peaks; without a pair only cleared.
    form->StandardChange(1);
    p = form->BuildPlot(600, 400);
    EXPECT_DOUBLE_EQ(p.Left, form->Matches.front().Observed - 2.0);
    EXPECT_DOUBLE_EQ(p.Right, form->Matches.back().Observed + 2.0);
    // The simulated error grows with the angle, so the last match has the largest deviation and
    // sets the scale.
    EXPECT_NEAR(p.HalfRange, form->Matches.back().Observed - form->Matches.back().Standard, 1e-6);
    form->StandardChange(2);  // quartz: none of the silicon peaks within 0.1°
    EXPECT_TRUE(form->Matches.empty());
    EXPECT_TRUE(form->BuildPlot(600, 400).Cleared);
}

// Digits, the decimal point, backspace and Enter pass. The minus sign and the comma do not, so a
// negative window cannot be typed and the point is the only decimal separator.
TEST_F(CalibrationTest, ErrorWindowKeys) {
    for (char c : std::string("0123456789.\b\r")) EXPECT_TRUE(TfrmCorrectSystematicError::ErrorWindowKeyAccepted(c)) << c;
    for (char c : std::string("&(a-,")) EXPECT_FALSE(TfrmCorrectSystematicError::ErrorWindowKeyAccepted(c)) << c;
}

// ---- Parameter-set mode, creating and deleting standards ----------------------------------------

TEST_F(CalibrationTest, ParameterSetModeFallsBackToSilicon) {
    auto set = std::make_unique<TPSCorrectSystematicError>();
    set->Name = "Lost";
    set->PolynomialName = "Vanished";
    set->Selection = poCubic;
    // Storing a set also makes it the current one, which is why the dialog opened next starts on
    // "Lost".
    sets_->StoreParameterSet(std::move(set), GetUserSettings());
    auto form = Dialog({});
    EXPECT_EQ(sets_->GetCurrentName(), "Default");
    EXPECT_EQ(CalibrationSetName(form->Record), "Silicon (Si)           ");
    EXPECT_EQ(form->PolynomialIndex, 1);
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text, "Polynomial of parameter set does not exist, default is taken.");
    // The predefined silicon set has not been calibrated, so the formula shows the identity.
    EXPECT_EQ(form->FormulaLines[0], "1. Order : [\xB0" "2Th.]c = 0.000000 +1.000000 * [\xB0" "2Th.]o");
    // The index equals the polynomial order. Changing a control does not alter the named set; the
    // new state is stored as "Untitled".
    form->PolynomialClick(2);
    EXPECT_EQ(sets_->GetCurrentName(), "Untitled");
    EXPECT_EQ(sets_->GetPolynomialSelection(), poQuadratic);
    EXPECT_TRUE(form->FormulaLines[0].starts_with("2. Order"));
    // Recalling a stored set shows it and stores the controls as "Untitled".
    form->ShowSelectPolynomial = [](TfrmSelectPolynomial& select) {
        // The callback takes the place of the modal dialog, and its result tells whether OK was
        // clicked. Row 2 is set 3, the aluminium oxide with 26 reflections.
        select.SelectedRow = 2;
        return select.cmdOKClick();
    };
    form->cmdRecalPolynomialsClick();
    EXPECT_EQ(Trim(sets_->GetPolynomialName()), "Aluminium oxide (Al2O3)");
    EXPECT_EQ(form->Record.PeakCount, 26);
    form->ShowSelectPolynomial = [](TfrmSelectPolynomial&) { return false; };
    form->cmdRecalPolynomialsClick();  // Cancel: nothing changes
    EXPECT_EQ(form->Record.PeakCount, 26);

    // Edit-only: no standard list, no copy.
    auto edit = Dialog({}, true);
    EXPECT_FALSE(edit->StandardEnabled);
    EXPECT_FALSE(edit->CopyEnabled);
    EXPECT_FALSE(edit->ActionEnabled);
}

// Adds two user standards through the last list entry and deletes the first again, covering the
// refusal while a parameter set uses it and the renumbering afterwards.
TEST_F(CalibrationTest, AddingAndDeletingUserStandards) {
    auto form = Dialog(SiliconPeaks(6));
    int opened = 0;
    form->ShowCreateStandardSet = [&opened](TfrmCreateStandardSet& create) {
        ++opened;
        // The proposed name is the user of the settings the form was handed, with the next number.
        const std::string user = GetCurrentUserName(GetUserSettings());
        // A user name may hold characters that a set name cannot, or be too long, so the expected
        // text is filtered and cut in the same way.
        EXPECT_EQ(create.Name, KeepCharsInSet(StandardNameChars(), user + std::to_string(4 + opened))
                                   .substr(0, kCalibrationNameLength));
        int caret = 0;
        create.NameChanged("User " + std::to_string(opened), caret);
        return create.cmdOKClick();
    };
    // The index is taken anew in each round because the "Add new standard" entry moves down as
    // sets are added: 5 first, then 6.
    for (int i = 0; i < 2; ++i) form->StandardChange(static_cast<int>(form->StandardItems.size()) - 1);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(form->StandardIndex, 0);
    EXPECT_EQ(GetCalibrationSetCount(store_), 6);
    ASSERT_EQ(form->StandardItems.size(), 8u);
    EXPECT_EQ(form->StandardItems[6], "User 2                  ");

    form->StandardChange(5);
    EXPECT_TRUE(form->DelStandardEnabled);
    EXPECT_FALSE(form->RecallEnabled);
    // A parameter set naming it refuses the deletion.
    auto uses = std::make_unique<TPSCorrectSystematicError>();
    uses->Name = "Uses";
    uses->PolynomialName = "User 1";
    // Not saved to the store: the dialog checks the collection it was handed, so a set held only
    // in memory blocks the deletion too.
    sets_->StoreParameterSet(std::move(uses), GetUserSettings());
    form->cmdDelStandardClick();
    EXPECT_EQ(GetCalibrationSetCount(store_), 6);
    EXPECT_EQ(notifier_.Events().back().message.text, "Polynomial used in parameter set, delete not possible.");
    sets_->DeleteParameterSet("Uses");
    form->cmdDelStandardClick();
    EXPECT_EQ(GetCalibrationSetCount(store_), 5);
    TCalibrationSet moved;
    // Deleting closes the gap: the former set 6 moves to number 5, so the numbers stay
    // consecutive.
    LoadCalibrationSet(store_, moved, 5);
    EXPECT_EQ(Trim(CalibrationSetName(moved)), "User 2");
    EXPECT_EQ(form->StandardItems.size(), 7u);
    EXPECT_EQ(form->StandardIndex, 0);
    // Predefined sets cannot be deleted.
    form->StandardChange(4);
    EXPECT_FALSE(form->DelStandardEnabled);
    // Called although the button is disabled, to show that the handler itself refuses the four
    // predefined sets.
    form->cmdDelStandardClick();
    EXPECT_EQ(GetCalibrationSetCount(store_), 5);
}

TEST_F(CalibrationTest, ParameterSetTexts) {
    TPSCorrectSystematicError set;
    set.PolynomialName = "  Corundum ";
    set.Selection = poCubic;
    // The stored text keeps the name with its blanks, so that reading it back gives the same
    // value, while GetInfo trims it for display. The last field is the order, 3 for cubic.
    EXPECT_TRUE(set.GetParameterValues().ends_with(";  Corundum ;3;"));
    EXPECT_TRUE(set.GetInfo().starts_with("Polynomial name = \"Corundum\";Selection = \"3. Order\";"));
    auto back = TPSCorrectSystematicError::CreateFromString("b", set.GetParameterValues());
    EXPECT_EQ(back->PolynomialName, "  Corundum ");
    EXPECT_EQ(back->Selection, poCubic);
    try {
        // An order of 4 is one beyond cubic and must raise an exception instead of being stored as
        // an unknown selection.
        TPSCorrectSystematicError::CreateFromString("b", "1;a;x;4;");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "UConversion: Polynomial selection not correct!!");
    }
}

}  // namespace
}  // namespace qv::test
