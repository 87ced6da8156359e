// Kα2 stripping: the wrapper's checks and call order, the treatment on synthetic and real scans,
// the peaks, the write-back and the dialog rules.
#include <cmath>

#include "../common/ExpectRaises.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "TreatmentsFixture.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "formats/OpenFile.h"
#include "treatments/BatchManager.h"
#include "treatments/StripKAlpha2.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

// Records the calls in order and strips nothing.
class RecordingEngine : public KAlpha2StripEngine {
public:
    // The engine holds a reference, so the vector must outlive the wrapper that owns the engine.
    // The tests declare the vector first and read the log from it.
    explicit RecordingEngine(std::vector<std::string>& calls) : calls_(calls) {}
    // Real-valued settings log a bare name and integer ones append their value, as in "method3".
    // The log therefore proves the order of the former, and both order and value of the latter.
    void SetIntensityRatio(double) override { calls_.push_back("ratio"); }
    void SetStripMethod(std::int16_t m) override { calls_.push_back("method" + std::to_string(m)); }
    void ExecuteStrip() override { calls_.push_back("strip"); }
    // The index is logged and the count dropped, since GetPoint makes up its own results.
    void SetPoint(std::int32_t i, double) override { calls_.push_back("set" + std::to_string(i)); }
    void GetPoint(std::int32_t i, double& c) override {
        calls_.push_back("get" + std::to_string(i));
        // A result ending in .5 is exact in binary, so it exposes the rounding rule: rounding
        // halves away from zero would turn 10.5 into 11, and truncation would turn 11.5 into 11.
        c = 10.5 + i;
    }
    void SetKAlpha1(double) override { calls_.push_back("ka1"); }
    void SetKAlpha2(double) override { calls_.push_back("ka2"); }
    void SetStartAngle(double) override { calls_.push_back("start"); }
    void SetEndAngle(double) override { calls_.push_back("end"); }
    void SetStepSize(double) override { calls_.push_back("step"); }
    void SetPointCount(std::int32_t n) override { calls_.push_back("count" + std::to_string(n)); }
    void SetAnode(std::int32_t a) override { calls_.push_back("anode" + std::to_string(a)); }
    void SetWavelengthRatioCorrection(double) override { calls_.push_back("corr"); }

private:
    std::vector<std::string>& calls_;
};

// Returns a wrapper that passes the checks, so that a test can break one input at a time.
// IntensityRatio, Method and WavelengthRatioCorrection keep their defaults, which must therefore
// be valid too.
TAlph2StripDLLWrapper ValidWrapper(std::vector<std::string>& calls) {
    TAlph2StripDLLWrapper w(std::make_unique<RecordingEngine>(calls));
    w.KAlpha1 = 1.540598;
    w.KAlpha2 = 1.544426;
    w.StartAngle = 10;
    w.EndAngle = 11;
    w.StepSize = 0.5;
    w.Anode = 0;
    w.SetIntensities({1, 2});
    return w;
}

// Each case spoils a valid wrapper and expects one exact text. The second case breaks both the
// ratio and the method and still expects the ratio's text, which fixes the order of these two
// checks. Several values sit on a limit: an end angle equal to the start angle and a correction of
// exactly 0.0009 are both refused.
TEST(StripWrapperTest, ChecksInOrderWithTheirTexts) {
    struct Case {
        std::function<void(TAlph2StripDLLWrapper&)> change;
        std::string text;
    };
    const Case cases[] = {
        {[](auto& w) { w.IntensityRatio = 0; }, "Intensity ratio must be > 0!"},
        {[](auto& w) { w.IntensityRatio = 0; w.Method = 2; }, "Intensity ratio must be > 0!"},
        {[](auto& w) { w.Method = 2; }, "Weights and Levers not correct!"},
        {[](auto& w) { w.KAlpha1 = 0; }, "K-Alpha1 must be > 0!"},
        {[](auto& w) { w.KAlpha2 = -1; }, "K-Alpha2 must be > 0!"},
        {[](auto& w) { w.KAlpha1 = 1.6; }, "K-Alpha1 must be <= K-Alpha2!"},
        {[](auto& w) { w.EndAngle = 10; }, "StartAngle >= EndAngle!"},
        {[](auto& w) { w.StepSize = 0; }, "Stepsize <= 0!"},
        {[](auto& w) { w.Anode = -1; }, "AnodeMaterial unknown!"},
        {[](auto& w) { w.Anode = 8; }, "AnodeMaterial unknown!"},
        {[](auto& w) { w.WavelengthRatioCorrection = 0.0009; }, "Wavelength Ratio must be > -0.0009 and < 0.0009!"},
        {[](auto& w) { w.WavelengthRatioCorrection = -0.0009; }, "Wavelength Ratio must be > -0.0009 and < 0.0009!"},
        {[](auto& w) { w.SetIntensities({}); }, "Scan Intensities array empty!"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> calls;
        // The wrapper is built anew for each case, because the change is made in place and would
        // otherwise add up from case to case.
        TAlph2StripDLLWrapper w = ValidWrapper(calls);
        c.change(w);
        try {
            w.Execute();
            ADD_FAILURE() << c.text;
        } catch (const AssertionFailure& e) {
            // Compares the bare text of the assertion rather than what().
            EXPECT_EQ(e.text(), c.text);
        }
        // An empty log shows that the checks run before the first engine call, so a refused input
        // leaves the engine untouched.
        EXPECT_TRUE(calls.empty());
    }
    // The values just inside the limits pass, which together with the refused ±0.0009 pins the
    // limits as exclusive.
    for (double corr : {0.000899, -0.000899}) {
        std::vector<std::string> calls;
        TAlph2StripDLLWrapper w = ValidWrapper(calls);
        w.WavelengthRatioCorrection = corr;
        EXPECT_NO_THROW(w.Execute());
    }
}

// Fixes the protocol between wrapper and engine: settings first, then the point count, then the
// points from index 0, then the strip, and the results are read back last. Two counts are enough
// to show the loops on both sides of the strip.
TEST(StripWrapperTest, CallOrderAndRoundedResult) {
    std::vector<std::string> calls;
    TAlph2StripDLLWrapper w = ValidWrapper(calls);
    w.Method = 3;
    w.Execute();
    EXPECT_EQ(calls, (std::vector<std::string>{"ratio", "method3", "ka1", "ka2", "start", "end", "step", "anode0",
                                               "corr", "count2", "set0", "set1", "strip", "get0", "get1"}));
    EXPECT_EQ(w.GetIntensities(), (TDynamicIntegerarray{10, 12}));  // 10.5 and 11.5, halves to even
}

// The position in the array is the anode code and the entry is the number the engine expects.
// Codes 0 and 11 give -1, which the wrapper refuses as an unknown anode. Codes 7, 9 and 10 share
// the number 7, so the map cannot be reversed.
TEST(StripWrapperTest, AnodeMap) {
    const std::int32_t expected[] = {-1, 0, 5, 2, 1, 3, 4, 7, 6, 7, 7, -1};
    for (int code = 0; code <= 11; ++code)
        EXPECT_EQ(ComponentAnodeOf(static_cast<std::uint8_t>(code)), expected[code]) << code;
}

class StripTest : public TreatmentsTest {
protected:
    // Sets the radiation and the scan axis but no counts or positions; a test that strips a scan
    // adds those itself.
    void Fill(TStripKAlpha2& t) {
        t.FKAlpha1 = 1.540598f;
        t.FKAlpha2 = 1.544426f;
        t.FAnodeType = 1;
        t.FScanAxis = 1;
    }
};

// CanExecute reports a refusal by its return value and leaves the reason in FStatus. The stripped
// flag is cleared again before the axis loops, since it would refuse every axis.
TEST_F(StripTest, RefusalsAndPeaks) {
    TStripKAlpha2 t{test::ProgramContext()};
    Fill(t);
    t.FNoKAlpha2 = true;
    EXPECT_FALSE(t.CanExecute());
    EXPECT_EQ(t.FStatus, "not executed, Scan already K-Alpha2 stripped;");
    t.FNoKAlpha2 = false;
    for (std::uint8_t axis : {3, 10}) {
        t.FScanAxis = axis;
        EXPECT_FALSE(t.CanExecute()) << int(axis);
    }
    for (std::uint8_t axis : {0, 1, 2, 11, 12}) {
        t.FScanAxis = axis;
        EXPECT_TRUE(t.CanExecute()) << int(axis);
    }
    // The three peaks differ in the last field, KAlphaStatus. Status 3 is the peak that still
    // mixes both lines, and stripping turns it into status 1.
    t.FudtPeaks = {{40, 1500, 300, true, 3}, {40, 1500, 300, true, 2}, {40, 1500, 300, true, 1}};
    t.TreatPeaks();
    // The mixed peak is moved from the weighted mean wavelength to Kα1. With the ratio 0.5 the
    // mean is (2 * 1.540598 + 1.544426) / 3 = 1.541874, and Bragg's law then takes 40 down to
    // about 39.9655.
    EXPECT_NEAR(t.FudtPeaks[0].Position, 39.9655, 5e-4);
    EXPECT_EQ(t.FudtPeaks[0].KAlphaStatus, 1);
    // Height and background are both divided by 1 + ratio: 1500 / 1.5 = 1000 and 300 / 1.5 = 200.
    EXPECT_FLOAT_EQ(t.FudtPeaks[0].Height, 1000);
    EXPECT_FLOAT_EQ(t.FudtPeaks[0].Background, 200);
    EXPECT_EQ(t.FudtPeaks[1].Position, 40);  // pure Kα2 stays for the document to remove
    EXPECT_EQ(t.FudtPeaks[1].KAlphaStatus, 2);
}

TEST_F(StripTest, RealScanInABatchStepBecomesMonochromatic) {
    StagingDocument doc;
    ASSERT_EQ(OpenFile(test::SharedScan("BT86.raw"), doc, GetUserSettings()), 0);
    RegisterTreatmentClasses();
    // The batch is started by an action name, so the classes are registered and then tied to their
    // actions before the runner is used.
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    TBatchManager runner{test::ProgramContext()};
    runner.SetScanCount(1);
    CopyMeasurementParameter(doc.Scans[0], runner.FudtScans[0]);
    TMeasurementParameter& scan = runner.FudtScans[0];
    // The flags are set by hand so that the scan counts as unstripped whatever the file says; a
    // scan marked as stripped would be refused.
    scan.PRIMMONOCHROM = false;
    scan.KALPHASTRIPPED = false;
    scan.SCANAXIS = 1;
    doc.Options.RADIATIONTYPE = 1;
    doc.Options.MONOCHROM = false;
    doc.Options.KA2KA1RATIO = 0.5f;
    const TDynamicIntegerarray counts = scan.IOBS;
    // Makes sure that the input has no negative counts, so that the same check after stripping
    // says something about the stripping.
    ASSERT_GE(*std::min_element(counts.begin(), counts.end()), 0);
    TPeakTable& table = *doc.PeakTable;
    // The table is filled from index 1, so two peaks occupy the entries 1 and 2.
    table.NOOFPEAKS = 2;
    table.TWOTHETA[1] = 20;
    table.ALPHA2[1] = 1;
    // These values are chosen to divide evenly by 1 + 0.5: 600, 60 and 6 become 400, 40 and 4.
    table.PEAKHEIGHT[1] = 600, table.AREA[1] = 60, table.SIGMAAREA[1] = 6;
    table.TWOTHETA[2] = 20.05f;
    table.ALPHA2[2] = 2;
    runner.FOptions = &doc.Options;
    runner.FPeakTable = &table;
    std::string log;
    // The callback copies the log after each run, so the second run below replaces the text of the
    // first.
    runner.FOnAfterTreatment = [&log](TBatchManager& b) { log = b.FLogText; };
    runner.RunBatchTreatment("actStripKAlpha2", "Default");
    EXPECT_TRUE(log.starts_with("Strip K-Alpha2;Method = \"Rachinger\";Intensity ratio = \"0.50\";")) << log;
    ASSERT_EQ(scan.IOBS.size(), counts.size());
    EXPECT_GE(*std::min_element(scan.IOBS.begin(), scan.IOBS.end()), 0);
    // The highest count must fall, because part of it belonged to Kα2.
    EXPECT_LT(*std::max_element(scan.IOBS.begin(), scan.IOBS.end()), *std::max_element(counts.begin(), counts.end()));
    // The result is written back to the scan and to the document's options: the radiation now
    // counts as monochromatic and the ratio becomes 0. The scan's flag is what the second run is
    // refused on.
    EXPECT_TRUE(scan.KALPHASTRIPPED);
    EXPECT_TRUE(doc.Options.MONOCHROM);
    EXPECT_EQ(doc.Options.KA2KA1RATIO, 0);
    EXPECT_EQ(table.NOOFPEAKS, 1);  // the pure-Kα2 peak left
    // The peak's height is its Kα1 line's now, and so is its area.
    EXPECT_FLOAT_EQ(table.PEAKHEIGHT[1], 400);
    EXPECT_FLOAT_EQ(table.AREA[1], 40);
    EXPECT_FLOAT_EQ(table.SIGMAAREA[1], 4);
    // A second stripping is refused.
    runner.RunBatchTreatment("actStripKAlpha2", "Default");
    EXPECT_EQ(log, "Strip K-Alpha2;not executed, Scan already K-Alpha2 stripped;");
}

TEST_F(StripTest, EsdCarriesTheRemovedIntensity) {
    TStripKAlpha2 t{test::ProgramContext()};
    Fill(t);
    t.FStartPosition = 30;
    t.FStep = 0.01f;
    // 200 points span 199 steps, so the scan ends at 31.99.
    t.FEndPosition = 30 + 0.01f * 199;
    for (int i = 0; i < 200; ++i) t.FudtIntensities.push_back(400);
    t.ExecuteBatch("Default");
    ASSERT_TRUE(t.FExecuted);
    // No ESD was given, so the treatment has to create one value for each count.
    ASSERT_EQ(t.FudtESD.size(), 200u);
    // Flat 400 strips to about 267; the ESD is √(removed + 400).
    EXPECT_NEAR(t.FudtIntensities[150], 267, 1);
    // About 133 counts are removed, so the ESD is √(133 + 400), about 23.1, instead of the 20 that
    // the raw count would give. Index 150 lies far from the start, where the Rachinger method has
    // no stripped counts at lower angles to work from; further in, the result settles at 400 /
    // 1.5.
    EXPECT_NEAR(t.FudtESD[150], std::sqrt(400.0f - t.FudtIntensities[150] + 400.0f), 1e-3);
}

TEST_F(StripTest, APreviewOfAScanWithoutAUsableStepIsRefusedWithTheReason) {
    // The dialog's guard shows the message; the counts stay as they were.
    TStripKAlpha2 t{test::ProgramContext()};
    Fill(t);
    t.FudtIntensitiesOrg = t.FudtIntensities = {100, 200, 300};
    t.FStartPositionOrg = 10;
    t.FEndPositionOrg = 10.04f;
    // The step is not worked out from the ends: three counts from 10 to 10.04 would give 0.02, yet
    // the preview is refused.
    t.FStepOrg = 0;
    test::ExpectRaises([&t] { t.Preview(); }, "The scan has no valid step size.");
    EXPECT_EQ(t.FudtIntensities, (TDynamicIntegerarray{100, 200, 300}));
}

TEST_F(StripTest, DialogOffersLadellOnlyForSomeAnodes) {
    auto sets = TColPSStripKAlpha2::Create(UserRegistry());
    auto set = std::make_unique<TPSStripKAlpha2>();
    set->Name = "Ladell";
    set->Method = wlLadell;
    // The set holds the correction as a ratio and the form shows it in ppm: 0.0001 * 1000000 =
    // 100. The Kα2 wavelength on the form is shown with this correction applied.
    set->DeltaWavelengthRatio = 0.0001f;
    sets->StoreParameterSet(std::move(set), GetUserSettings());

    TfrmStripKAlpha2 cu{GetUserSettings(), UserRegistry()};
    cu.SetScanValues(1.540598f, 1.544426f, 1);
    cu.FobjParameterSets = sets.get();
    cu.FormShow();
    EXPECT_EQ(cu.Methods, (std::vector<std::string>{"Rachinger", "Ladell"}));
    EXPECT_EQ(cu.MethodIndex, 1);
    EXPECT_EQ(cu.WavelengthRatio.Text, "100");
    EXPECT_EQ(cu.AnodeMaterial.Text, "Cu");
    EXPECT_EQ(cu.KAlpha2Edit.Text, FormatFixed(1.544426f * 1.0001f, 6));
    // A set that suits the anode keeps its name when the form opens.
    EXPECT_EQ(sets->GetCurrentName(), "Ladell");

    TfrmStripKAlpha2 mo{GetUserSettings(), UserRegistry()};
    // The second form shares the collection and differs in its scan values; anode 2 does not offer
    // Ladell.
    mo.SetScanValues(0.70932f, 0.71361f, 2);
    mo.FobjParameterSets = sets.get();
    mo.FormShow();
    EXPECT_EQ(mo.Methods, (std::vector<std::string>{"Rachinger"}));
    EXPECT_EQ(mo.MethodIndex, 0);
    // The stored method is not available here, so the form falls back to Rachinger and writes this
    // to the set at once, under "Untitled".
    EXPECT_EQ(sets->GetCurrentName(), "Untitled");
    EXPECT_EQ(sets->GetMethod(), wlRachinger);

    mo.CorrectionTyped("900");  // beyond ±899 ppm: not taken
    mo.ControlsChanged();
    EXPECT_FLOAT_EQ(sets->GetDeltaWavelengthRatio(), 0.0001f);

    // A typed ratio is clamped to its limits; a text that is no number keeps the ratio; the edit
    // always shows the ratio that the set (and so the stripping) holds.
    struct RatioCase {
        const char* typed;
        const char* shown;
        float stored;
    };
    // The order of the rows matters: "abc" and the empty text keep 0.6 from the row before them. A
    // comma is read as a decimal sign. The lower limit is 0.000001 and not 0, because the wrapper
    // refuses a ratio of 0.
    for (const RatioCase& c : {RatioCase{"0.7", "0.700000", 0.7f}, RatioCase{"0,6", "0.600000", 0.6f},
                               RatioCase{"abc", "0.600000", 0.6f}, RatioCase{"", "0.600000", 0.6f},
                               RatioCase{"5", "1.000000", 1.0f}, RatioCase{"-1", "0.000001", 0.000001f}}) {
        mo.RatioTyped(c.typed);
        mo.ControlsChanged();
        EXPECT_EQ(mo.IntensityRatio.Text, c.shown) << c.typed;
        EXPECT_FLOAT_EQ(sets->GetIntensityRatio(), c.stored) << c.typed;
    }

    // With the third argument true the form gets no scan values: it shows "ACTUAL" in place of a
    // wavelength and, with no anode to rule one out, offers both methods.
    TfrmStripKAlpha2 edit(GetUserSettings(), UserRegistry(), true);
    edit.FobjParameterSets = sets.get();
    edit.FormShow();
    EXPECT_EQ(edit.KAlpha1Edit.Text, "ACTUAL");
    EXPECT_EQ(edit.Methods.size(), 2u);
}

}  // namespace
}  // namespace qv::test
