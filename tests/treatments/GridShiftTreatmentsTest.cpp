// Step-size interpolation, sample-displacement and temperature/pressure corrections: the sets,
// the treatments in a batch and the dialog rules.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "../common/ExpectRaises.h"
#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "core/SettingsStore.h"
#include "TreatmentsFixture.h"
#include "core/Errors.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "treatments/BatchManager.h"
#include "treatments/CorrectSystematicError.h"
#include "treatments/GridShiftTreatments.h"
#include "treatments/StandardSets.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

class GridShiftTest : public TreatmentsTest {
protected:
    GridShiftTest() {
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        runner_.SetScanCount(1);
        runner_.FOptions = &options_;
        runner_.FPeakTable = table_.get();
        runner_.FOnAfterTreatment = [this](TBatchManager& b) { log_ = b.FLogText; };
    }
    // A single-peak scan: a Gaussian at Centre on 10 .. 130 with step 0.01.
    TMeasurementParameter& PeakScan(float centre) {
        TMeasurementParameter& scan = runner_.FudtScans[0];
        scan = Scan(1, 10, 0.01f);
        scan.IOBS.clear();
        const int n = 12001;
        for (int i = 0; i < n; ++i) {
            const double x = 10 + i * 0.01;
            scan.IOBS.push_back(static_cast<std::int32_t>(std::lround(100 + 10000 * std::exp(-std::pow((x - centre) / 0.05, 2)))));
        }
        scan.ENDPOSITIONORG = scan.ENDPOSITION = 130;
        scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
        scan.SCANSTEPTIME = 1;
        table_->NOOFPEAKS = 1;
        table_->TWOTHETA[1] = centre;
        table_->PEAKHEIGHT[1] = 10000;
        return scan;
    }
    static float MaximumAt(const TMeasurementParameter& scan) {
        const auto top = std::max_element(scan.IOBS.begin(), scan.IOBS.end()) - scan.IOBS.begin();
        return scan.STARTPOSITIONORG + static_cast<float>(top) * scan.STEP;
    }
    template <class Set, class Col>
    void Store(std::unique_ptr<Set> set) {
        auto sets = Col::Create(UserRegistry());
        sets->StoreParameterSet(std::move(set), GetUserSettings());
        sets->Save(UserRegistry());
    }

    TBatchManager runner_{test::ProgramContext()};
    TOptional options_;
    std::unique_ptr<TPeakTable> table_ = std::make_unique<TPeakTable>();
    std::string log_;
};

// ---- Step-size interpolation ---------------------------------------------------------------------

TEST_F(GridShiftTest, StepSizeSetsReadBothForms) {
    auto old = TPSInterpolatePSDStepSize::CreateFromString("old", "39000.5;ann;7;");
    EXPECT_FLOAT_EQ(old->TargetStep, 0.01f);
    EXPECT_FALSE(old->Derived);
    EXPECT_FLOAT_EQ(TPSInterpolatePSDStepSize::CreateFromString("o", "39000.5;ann;22;")->TargetStep, 1.0f);
    auto derived = TPSInterpolatePSDStepSize::CreateFromString("d", "39000.5;ann;0;");
    EXPECT_TRUE(derived->Derived);
    EXPECT_FLOAT_EQ(derived->TargetStep, 0.01f);
    try {
        TPSInterpolatePSDStepSize::CreateFromString("bad", "39000.5;ann;23;");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "InterpolatePSDStepSize - IntToInterpolStep: Step Size invalid!!");
    }
    TPSInterpolatePSDStepSize set;
    set.TargetStep = 0.025f;
    set.Derived = false;
    EXPECT_TRUE(set.GetParameterValues().ends_with(";0.02500000;0;"));
    auto back = TPSInterpolatePSDStepSize::CreateFromString("b", set.GetParameterValues());
    EXPECT_FLOAT_EQ(back->TargetStep, 0.025f);
    EXPECT_FALSE(back->Derived);
    EXPECT_TRUE(set.GetInfo().starts_with("Step Size = \"0.0250\";"));
    EXPECT_TRUE(TPSInterpolatePSDStepSize().GetInfo().starts_with("Step Size = \"Derived\";"));
}

TEST_F(GridShiftTest, InterpolationResamplesEveryArrayAndKeepsTheTimeConsistent) {
    TMeasurementParameter& scan = runner_.FudtScans[0];
    scan = Scan(11, 20.0004f, 0.02f);  // start rounds to 20.000
    scan.SCANSTEPTIME = 2;
    scan.IBACKGR = TDynamicIntegerarray(11, 50);
    scan.IOBSESD = TDynamicSinglearray(11, 9.6f);
    table_->NOOFPEAKS = 1;
    table_->TWOTHETA[1] = 20.1f;

    runner_.RunBatchTreatment("actInterpolatePSDStepSize", "Default");  // derived: the scan's own step
    EXPECT_EQ(log_, "Interpolate Step Size;Step Size = \"Derived\";Modification time = \"2003-03-31 00:00:00\";"
                    "Modification editor = \"Dravonetics\";");
    EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, 20.0f);
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_EQ(scan.IOBS.size(), 11u);

    auto target = std::make_unique<TPSInterpolatePSDStepSize>();
    target->Name = "Fine";
    target->Derived = false;
    target->TargetStep = 0.01f;
    Store<TPSInterpolatePSDStepSize, TColPSInterpolatePSDStepSize>(std::move(target));
    runner_.RunBatchTreatment("actInterpolatePSDStepSize", "Fine");
    EXPECT_FLOAT_EQ(scan.STEP, 0.01f);
    ASSERT_EQ(scan.IOBS.size(), 21u);
    EXPECT_EQ(scan.IOBS[1], (scan.IOBS[0] + scan.IOBS[2]) / 2);  // linear between the old points
    EXPECT_EQ(scan.IBACKGR.size(), 21u);
    EXPECT_EQ(scan.IOBSESD.size(), 21u);
    // The ESD is resampled as it is, not rounded: the first point kept 0.98 of 9.6 when the
    // start moved to 20.000, and the new points lie linearly between the old ones.
    EXPECT_NEAR(scan.IOBSESD[0], 0.98 * 9.6, 1e-3);
    EXPECT_NEAR(scan.IOBSESD[2], 9.6, 1e-4);
    EXPECT_NEAR(scan.IOBSESD[1], (scan.IOBSESD[0] + scan.IOBSESD[2]) / 2, 1e-4);
    // 11 points of 2 s become 21 points: each array is resampled from the same time per step.
    EXPECT_NEAR(scan.SCANSTEPTIME, 11.0 * 2 / 21, 1e-6);
    EXPECT_FLOAT_EQ(table_->TWOTHETA[1], 20.1f);  // peaks stay
}

TEST_F(GridShiftTest, StepSizeDialogRules) {
    auto sets = TColPSInterpolatePSDStepSize::Create(UserRegistry());
    TfrmInterpolatePSDStepSize form{GetUserSettings(), UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.FScanAxis = 1;
    form.SetScanValues(0.0123f);
    form.FormShow();
    EXPECT_EQ(form.ActualLabel, "Actual step size [\xB0" "2Th.]:");
    EXPECT_EQ(form.TargetLabel, "Target &step size [\xB0" "2Th.]:");
    EXPECT_EQ(form.ActualStepSize.Text, "0.0123");
    EXPECT_TRUE(form.Derived);
    EXPECT_FALSE(form.StepSize.Enabled);
    form.DerivedClick(false, true);
    EXPECT_TRUE(form.StepSize.Enabled);
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    form.StepTyped("5", false);
    form.StepLeft();  // the edit refuses values above 1
    EXPECT_EQ(form.StepSize.Text, "1.000");
    form.StepTyped("0.0001", true);
    EXPECT_FLOAT_EQ(sets->GetStepSize(), 0.001f);
    EXPECT_FALSE(sets->GetDerived());

    TfrmInterpolatePSDStepSize edit(GetUserSettings(), UserRegistry(), true);
    edit.FobjParameterSets = sets.get();
    edit.FormShow();
    EXPECT_EQ(edit.ActualLabel, "Actual step size:");
    EXPECT_EQ(edit.DerivedLabel, "&Derived step size");
    EXPECT_EQ(edit.ActualStepSize.Text, "ACTUAL");
}

TEST_F(GridShiftTest, DeletingTheSetOfTheAutomaticProcessingAsksAndSwitchesItOff) {
    auto sets = TColPSInterpolatePSDStepSize::Create(UserRegistry());
    // The settings handed in are read and changed; the program's stay as they are.
    TUserSettings settings = GetUserSettings();
    TfrmInterpolatePSDStepSize form{settings, UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.FormShow();
    form.DerivedClick(false, true);  // stores "Untitled"
    settings.StepSizeInterpolation = true;
    settings.StepSizeInterpolationParameterSetName = "Untitled";
    GetUserSettings().StepSizeInterpolation = false;
    GetUserSettings().StepSizeInterpolationParameterSetName = "Untitled";
    notifier_.Answer(mbNo);
    form.btnDeleteClick();
    EXPECT_EQ(sets->Count(), 2);
    ASSERT_EQ(notifier_.Events().size(), 1u);
    EXPECT_EQ(notifier_.Events()[0].message.text,
              "The parameter set is used in automatic processing.\nDeleting this parameter set will restore the "
              "automatic processing step size interpolation factory defaults. Continue?");
    notifier_.Answer(mbYes);
    form.btnDeleteClick();
    EXPECT_EQ(sets->Count(), 1);
    EXPECT_FALSE(settings.StepSizeInterpolation);
    EXPECT_EQ(settings.StepSizeInterpolationParameterSetName, "");
    EXPECT_EQ(GetUserSettings().StepSizeInterpolationParameterSetName, "Untitled");
}

// ---- Sample displacement -------------------------------------------------------------------------

TEST_F(GridShiftTest, DisplacementMovesPeaksAndScanAlike) {
    EXPECT_NEAR(DisplacementShift(20, 0.1f, 240), 0.0470, 5e-5);
    EXPECT_NEAR(DisplacementShift(120, 0.1f, 240), 0.0239, 5e-5);
    auto set = std::make_unique<TPSCorrectDisplacement>();
    set->Name = "Above";
    set->KnownDisplacement = 0.1f;
    EXPECT_TRUE(set->GetInfo().starts_with("Known displacement = \"0.100 [mm]\";"));
    EXPECT_TRUE(set->GetParameterValues().ends_with(";0.100;"));
    Store<TPSCorrectDisplacement, TColPSCorrectDisplacement>(std::move(set));

    for (float centre : {20.0f, 120.0f}) {
        TMeasurementParameter& scan = PeakScan(centre);
        const float before = MaximumAt(scan);
        runner_.RunBatchTreatment("actCorrectDisplacement", "Default");  // D = 0 changes nothing
        EXPECT_FLOAT_EQ(MaximumAt(scan), before);
        EXPECT_FLOAT_EQ(table_->TWOTHETA[1], centre);
        runner_.RunBatchTreatment("actCorrectDisplacement", "Above");
        const float shift = DisplacementShift(centre, 0.1f, 240);
        EXPECT_NEAR(table_->TWOTHETA[1], centre + shift, 1e-4) << centre;
        EXPECT_NEAR(MaximumAt(scan), before + shift, 0.01) << centre;
        // The scan moves up: the first grid points have no measured source and go, instead of
        // being filled with zero counts; the grid's start follows, its end stays.
        EXPECT_EQ(*std::min_element(scan.IOBS.begin(), scan.IOBS.end()), 100) << centre;
        EXPECT_NEAR(scan.STARTPOSITIONORG, 10 + DisplacementShift(10, 0.1f, 240), 0.01) << centre;
        EXPECT_NEAR(scan.ENDPOSITIONORG, 130, 1e-3) << centre;
        EXPECT_EQ(static_cast<long>(scan.IOBS.size()),
                  std::lround((scan.ENDPOSITIONORG - scan.STARTPOSITIONORG) / scan.STEP) + 1) << centre;
    }

    TMeasurementParameter& scan = PeakScan(30);
    scan.SCANAXIS = 10;
    runner_.RunBatchTreatment("actCorrectDisplacement", "Above");
    EXPECT_EQ(log_, "Correct Displacement;not allowed with scan axis Z-scan;");
    scan.SCANAXIS = 1;
    scan.GONIORADIUS = 0;  // no radius: refused, nothing changed
    const TDynamicIntegerarray counts = scan.IOBS;
    runner_.RunBatchTreatment("actCorrectDisplacement", "Above");
    EXPECT_EQ(log_, "Correct Displacement;not executed, Goniometer radius must be > 0!;");
    EXPECT_EQ(scan.IOBS, counts);
    EXPECT_FLOAT_EQ(table_->TWOTHETA[1], 30);
}

TEST_F(GridShiftTest, AScanThatCannotBeResampledKeepsItsPeaks) {
    // Replace after a refused preview treats the peaks alone: they must not move away from
    // counts that stayed where they were.
    auto displacement = std::make_unique<TPSCorrectDisplacement>();
    displacement->Name = "Shift";
    displacement->KnownDisplacement = 0.1f;
    Store<TPSCorrectDisplacement, TColPSCorrectDisplacement>(std::move(displacement));
    auto epsilon = std::make_unique<TPSCorrectTempPress>();
    epsilon->Name = "Shift";
    epsilon->Epsilon = 1;
    Store<TPSCorrectTempPress, TColPSCorrectTempPress>(std::move(epsilon));
    WritePredefinedCalibrationSets(runner_.FParameterStore);
    for (const char* action : {"actCorrectDisplacement", "actCorrectTempPress", "actCorrectSystematicErrors"}) {
        SCOPED_TRACE(action);
        std::unique_ptr<TTreatment> t = TTreatment::FindTreatmentClass(action)->Create(runner_.Context());
        TMeasurementParameter scan = Scan(3, 40, 0);
        TPeakTable& table = *table_;
        table.NOOFPEAKS = 1;
        table.TWOTHETA[1] = 40;
        FillTreatment(*t, {scan, options_, table});
        t->FobjColParameterSet->SelectParameterSet(std::string(action) == "actCorrectSystematicErrors" ? "Default"
                                                                                                      : "Shift");
        t->BackupData();
        ExpectRaises([&] { t->TreatPeaks(); }, "The scan has no valid step size.");
        EXPECT_EQ(t->FudtPeaks[0].Position, 40);
    }
}

TEST_F(GridShiftTest, DeviationsAreResampledAsReals) {
    // Low counts have deviations such as 1.41 (two counts); rounded to integers before the
    // resampling they became 1. Each treatment here leaves the grid as it is with its "Default"
    // set (no displacement, no epsilon, the derived step).
    for (const char* action : {"actCorrectDisplacement", "actCorrectTempPress", "actInterpolatePSDStepSize"}) {
        TMeasurementParameter& scan = PeakScan(30);
        scan.IOBSESD.assign(scan.IOBS.size(), 1.41f);
        scan.IOBSESD[6000] = 0.4f;
        runner_.RunBatchTreatment(action, "Default");
        ASSERT_EQ(scan.IOBSESD.size(), 12001u) << action << ": " << log_;
        EXPECT_NEAR(scan.IOBSESD[0], 1.41, 1e-3) << action;
        EXPECT_NEAR(scan.IOBSESD[5999], 1.41, 1e-3) << action;
        EXPECT_NEAR(scan.IOBSESD[6000], 0.4, 1e-3) << action;
        EXPECT_NEAR(scan.IOBSESD[12000], 1.41, 1e-3) << action;
    }
}

TEST_F(GridShiftTest, DisplacementDialogRules) {
    auto sets = TColPSCorrectDisplacement::Create(UserRegistry());
    TfrmCorrectDisplacement form{GetUserSettings(), UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.SetScanValues(240);
    form.FormShow();
    EXPECT_EQ(form.GonioRadius.Text, "240.0");
    EXPECT_EQ(form.KnownDisplacement.Text, "0.000");
    form.DisplacementTyped("-7");
    form.DisplacementLeft();
    EXPECT_EQ(form.KnownDisplacement.Text, "-3.000");
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_FLOAT_EQ(sets->GetKnownDisplacement(), -3);
    TfrmCorrectDisplacement edit(GetUserSettings(), UserRegistry(), true);
    edit.FobjParameterSets = sets.get();
    edit.FormShow();
    EXPECT_EQ(edit.GonioRadius.Text, "ACTUAL");
}

// ---- Temperature and pressure --------------------------------------------------------------------

TEST_F(GridShiftTest, TempPressShiftsByTheStoredEpsilon) {
    auto sets = TColPSCorrectTempPress::Create(UserRegistry());
    TfrmCorrectTempPress form{GetUserSettings(), UserRegistry()};
    form.FobjParameterSets = sets.get();
    form.FormShow();
    form.EpsilonTyped("1");  // per mille
    form.EpsilonLeft();
    EXPECT_FLOAT_EQ(sets->GetEpsilon(), 0.1f);
    EXPECT_TRUE(sets->CopyCurrentAs("x")->GetInfo().starts_with("Epsilon = \"0.100 [%]\";"));
    sets->Save(UserRegistry());
    form.EpsilonTyped("75");
    form.EpsilonLeft();
    EXPECT_EQ(form.KnownEpsilon.Text, "50.00");  // the edit refuses more than 50 per mille

    // 1 per mille at 90°: Δ2θ = −2·0.001·tan 45° rad = −0.1146°, so 90° moves to 89.885°.
    EXPECT_NEAR(90 + TempPressShift(90, 0.1f), 89.885, 1e-3);
    EXPECT_GT(TempPressShift(30, -0.1f), 0);
    EXPECT_LT(std::fabs(TempPressShift(30, 0.1f)), std::fabs(TempPressShift(120, 0.1f)));

    auto stored = std::make_unique<TPSCorrectTempPress>();
    stored->Name = "Hot";
    stored->Epsilon = 0.1f;
    Store<TPSCorrectTempPress, TColPSCorrectTempPress>(std::move(stored));
    TMeasurementParameter& scan = PeakScan(90);
    const float before = MaximumAt(scan);
    runner_.RunBatchTreatment("actCorrectTempPress", "Default");
    EXPECT_FLOAT_EQ(MaximumAt(scan), before);
    runner_.RunBatchTreatment("actCorrectTempPress", "Hot");
    EXPECT_NEAR(table_->TWOTHETA[1], 89.885, 1e-3);
    EXPECT_NEAR(MaximumAt(scan), 89.885, 0.01);
    // The scan moves down: the last grid points have no measured source and go.
    EXPECT_EQ(*std::min_element(scan.IOBS.begin(), scan.IOBS.end()), 100);
    EXPECT_NEAR(scan.STARTPOSITIONORG, 10, 1e-3);
    EXPECT_NEAR(scan.ENDPOSITIONORG, 130 + TempPressShift(130, 0.1f), 0.01);
    EXPECT_EQ(static_cast<long>(scan.IOBS.size()),
              std::lround((scan.ENDPOSITIONORG - scan.STARTPOSITIONORG) / scan.STEP) + 1);
    scan.SCANAXIS = 3;
    runner_.RunBatchTreatment("actCorrectTempPress", "Hot");
    EXPECT_EQ(log_, "Correct Temperature / Pressure;not allowed with scan axis Omega-2Theta;");
}

// ---- A correction of zero ------------------------------------------------------------------------

TEST_F(GridShiftTest, ZeroCorrectionsLeaveARealScanAndItsPeaksBitForBit) {
    // The detector scan as the program opens it: its step of 0.0131 is interpolated to the derived
    // 0.013 first. Grid positions such as 4.007 + k·0.013 are no exact binary fractions; where the
    // grid and the scan computed them in different precisions, a few counts on steep flanks took a
    // share of a neighbour and changed by 1.
    StagingDocument doc;
    ASSERT_EQ(OpenFile(SharedScan("XRD-918-16_10.xrdml"), doc, GetUserSettings()), 0);
    TMeasurementParameter& scan = runner_.FudtScans[0];
    CopyMeasurementParameter(doc.Scans[0], scan);
    scan.STARTPOSITIONORG = scan.STARTPOSITION;
    scan.ENDPOSITIONORG = scan.ENDPOSITION;
    runner_.RunBatchTreatment("actInterpolatePSDStepSize", "Default");
    ASSERT_FLOAT_EQ(scan.STEP, 0.013f) << log_;
    ASSERT_EQ(scan.IOBS.size(), 5077u);
    scan.IBACKGR = scan.IOBS;
    for (std::int32_t& b : scan.IBACKGR) b /= 3;
    scan.IOBSESD.assign(scan.IOBS.size(), 0);
    for (std::size_t i = 0; i < scan.IOBS.size(); ++i) scan.IOBSESD[i] = std::sqrt(static_cast<float>(scan.IOBS[i]));
    table_->NOOFPEAKS = 3;
    table_->TWOTHETA[1] = 20.86f;
    table_->TWOTHETA[2] = 26.6394f;
    table_->TWOTHETA[3] = 50.1417f;
    WritePredefinedCalibrationSets(runner_.FParameterStore);

    const TMeasurementParameter before = scan;
    const TPeakTable peaks = *table_;
    for (const char* action : {"actCorrectDisplacement", "actCorrectTempPress", "actCorrectSystematicErrors",
                               "actInterpolatePSDStepSize"}) {
        SCOPED_TRACE(action);
        runner_.RunBatchTreatment(action, "Default");
        EXPECT_EQ(log_.find("not executed"), std::string::npos) << log_;
        EXPECT_EQ(scan.STARTPOSITIONORG, before.STARTPOSITIONORG);
        EXPECT_EQ(scan.ENDPOSITIONORG, before.ENDPOSITIONORG);
        EXPECT_EQ(scan.STEP, before.STEP);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < std::min(scan.IOBS.size(), before.IOBS.size()); ++i)
            changed += scan.IOBS[i] != before.IOBS[i];
        EXPECT_EQ(changed, 0u);
        EXPECT_EQ(scan.IOBS, before.IOBS);
        EXPECT_EQ(scan.IBACKGR, before.IBACKGR);
        EXPECT_EQ(scan.IOBSESD, before.IOBSESD);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(table_->TWOTHETA[k], peaks.TWOTHETA[k]) << k;
    }
}

// Every correction of zero (D = 0, E = 0, the systematic error of each order with a polynomial
// f(x) = x) on scans on and off the 0.001 grid, with steps of 3 and 4 decimals and a detector
// scan as it is read (start 4.006565, step of about 0.0131): scan, background, profile, ESD and
// peaks stay bit for bit. The derived step leaves a scan that is already on the grid it makes as
// it is; a scan off that grid is put on it from the rounded start with the rounded step.
TEST_F(GridShiftTest, ZeroCorrectionsLeaveEveryScanAsItIs) {
    StagingDocument doc;
    ASSERT_EQ(OpenFile(SharedScan("XRD-918-16_10.xrdml"), doc, GetUserSettings()), 0);
    WritePredefinedCalibrationSets(runner_.FParameterStore);
    for (EnmPolynomialSelection order : {poConstant, poLinear, poQuadratic, poCubic}) {
        auto set = std::make_unique<TPSCorrectSystematicError>();
        set->Name = "Order " + std::to_string(static_cast<int>(order));
        set->Selection = order;
        Store<TPSCorrectSystematicError, TColPSCorrectSystematicError>(std::move(set));
    }
    struct Case {
        const char* what;
        float start, step;
        bool onGrid;  // start a multiple of 0.001 and a step of at most 3 decimals
    };
    const Case cases[] = {
        {"on the grid, step 0.02", 10.0f, 0.02f, true},
        {"start off the grid, step 0.02", 10.0004f, 0.02f, false},
        {"on the grid, step 0.0125", 10.0f, 0.0125f, false},
        {"start off the grid, step 0.0131", 5.00037f, 0.0131f, false},
        {"detector scan as read", 0, 0, false},
    };
    const std::pair<const char*, const char*> corrections[] = {
        {"actCorrectDisplacement", "Default"},      {"actCorrectTempPress", "Default"},
        {"actCorrectSystematicErrors", "Order 0"}, {"actCorrectSystematicErrors", "Order 1"},
        {"actCorrectSystematicErrors", "Order 2"}, {"actCorrectSystematicErrors", "Order 3"},
        {"actInterpolatePSDStepSize", "Default"},
    };
    for (const Case& c : cases) {
        TMeasurementParameter given;
        if (c.step > 0) {
            // Steep peaks of up to 100000 counts on a background of 300.
            const int n = 2001;
            given = Scan(n, c.start, c.step);
            for (int i = 0; i < n; ++i) {
                const double x = c.start + i * static_cast<double>(c.step);
                given.IOBS[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
                    std::lround(300 + 100000 * std::exp(-std::pow((x - c.start - 7.3) / 0.03, 2)) +
                                20000 * std::exp(-std::pow((x - c.start - 21.7) / 0.05, 2))));
            }
        } else {
            CopyMeasurementParameter(doc.Scans[0], given);
            given.STARTPOSITIONORG = given.STARTPOSITION;
            given.ENDPOSITIONORG = given.ENDPOSITION;
            ASSERT_FLOAT_EQ(given.STARTPOSITIONORG, 4.006565f);
        }
        given.SCANSTEPTIME = 1.5f;
        given.IBACKGR = given.IOBS;
        for (std::int32_t& b : given.IBACKGR) b /= 3;
        given.ICALC = given.IOBS;
        for (std::int32_t& p : given.ICALC) p -= p / 7;
        given.IOBSESD.resize(given.IOBS.size());
        for (std::size_t i = 0; i < given.IOBS.size(); ++i)
            given.IOBSESD[i] = std::sqrt(static_cast<float>(given.IOBS[i]));
        const float at = given.STARTPOSITIONORG;
        const float peaks[] = {at + 7.3f, at + 7.3037f, at + 21.70011f};

        for (const auto& [action, setName] : corrections) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << action << " " << setName);
            TMeasurementParameter& scan = runner_.FudtScans[0];
            CopyMeasurementParameter(given, scan);
            table_->NOOFPEAKS = 3;
            for (int k = 1; k <= 3; ++k) table_->TWOTHETA[k] = peaks[k - 1];
            runner_.RunBatchTreatment(action, setName);
            EXPECT_EQ(log_.find("not executed"), std::string::npos) << log_;
            for (int k = 1; k <= 3; ++k) EXPECT_EQ(table_->TWOTHETA[k], peaks[k - 1]) << k;
            if (std::string_view(action) == "actInterpolatePSDStepSize" && !c.onGrid) {
                // The interpolation's own job: the grid from the rounded start, the step rounded.
                EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, std::round(given.STARTPOSITIONORG * 1000) / 1000);
                EXPECT_FLOAT_EQ(scan.STEP, std::round(given.STEP * 1000) / 1000);
                continue;
            }
            EXPECT_EQ(scan.STARTPOSITIONORG, given.STARTPOSITIONORG);
            EXPECT_EQ(scan.ENDPOSITIONORG, given.ENDPOSITIONORG);
            EXPECT_EQ(scan.STEP, given.STEP);
            EXPECT_EQ(scan.NOOFDATAPOINTS, given.NOOFDATAPOINTS);
            EXPECT_EQ(scan.SCANSTEPTIME, given.SCANSTEPTIME);
            EXPECT_EQ(scan.IOBS, given.IOBS);
            EXPECT_EQ(scan.IBACKGR, given.IBACKGR);
            EXPECT_EQ(scan.ICALC, given.ICALC);
            EXPECT_EQ(scan.IOBSESD, given.IOBSESD);
        }
    }
}

// A correction that moves the scan keeps its step, also one of 4 decimals, and starts the grid
// at the start rounded to 0.001.
TEST_F(GridShiftTest, ACorrectionKeepsTheStepAndRoundsTheStart) {
    auto set = std::make_unique<TPSCorrectTempPress>();
    set->Name = "Strained";
    set->Epsilon = 0.1f;
    Store<TPSCorrectTempPress, TColPSCorrectTempPress>(std::move(set));
    TMeasurementParameter& scan = runner_.FudtScans[0];
    scan = Scan(1001, 20.0004f, 0.0131f);
    runner_.RunBatchTreatment("actCorrectTempPress", "Strained");
    EXPECT_EQ(log_.find("not executed"), std::string::npos) << log_;
    EXPECT_EQ(scan.STEP, 0.0131f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITIONORG, scan.STARTPOSITIONORG + static_cast<float>(scan.IOBS.size() - 1) * 0.0131f);
    // The shift moves the features down, so the grid keeps its (rounded) start and loses points
    // at its end that have no measured source.
    EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, 20.0f);
    EXPECT_LT(scan.IOBS.size(), 1001u);
    EXPECT_GT(scan.IOBS.size(), 900u);
}

}  // namespace
}  // namespace qv::test
