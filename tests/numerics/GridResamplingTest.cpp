#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "../common/RecordBuilders.h"
#include "../common/TempConfig.h"
#include "core/Anodes.h"
#include "core/CalibrationSets.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/GridResampling.h"

namespace qv {
namespace {

// A scan of the counts at start, start + step, .. with the whole range visible.
TMeasurementParameter MakeScan(float start, float step, const std::vector<std::int32_t>& counts,
                               float timePerStep = 1, const std::string& name = "/data/scans/first.raw") {
    TMeasurementParameter scan = test::ScanOfCounts(counts, start, step);
    scan.SCANSTEPTIME = timePerStep;
    scan.SCANNAME = name;
    scan.ANODEMATERIAL = 1;
    scan.GONIORADIUS = 240;
    return scan;
}

// Even counts that vary, so that every midpoint mean is a whole number.
std::vector<std::int32_t> EvenCounts(int n) {
    std::vector<std::int32_t> counts;
    for (int i = 0; i < n; ++i) counts.push_back(2 * (100 + (i * 37) % 50));
    return counts;
}

class GridResamplingTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
        GetUserSettings().InstrumentDefaults.TimePerStep = 2.5f;
    }
    void TearDown() override { FreeUserSettings(); }

    // The status texts and whether the last progress call ended the display.
    std::vector<std::string> StatusTexts() const {
        std::vector<std::string> texts;
        for (const auto& e : notifier_.Events())
            if (e.kind == RecordingNotifier::Kind::Status) texts.push_back(e.text);
        return texts;
    }
    bool ProgressEnded() const {
        const auto& events = notifier_.Events();
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (e->kind == RecordingNotifier::Kind::Progress) return e->maximum == 0;
        return false;
    }

    // The instrument defaults a caller passes: those of the settings the fixture reads.
    static const TInstrumentDefaults& Defaults() { return GetUserSettings().InstrumentDefaults; }

    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scope_{notifier_};
    TCalibrationSet calibration_;
};

TEST_F(GridResamplingTest, RealValuesAreResampledWithoutRounding) {
    // Deviations of low counts: interpolated as they are, on the grid the counts would get.
    TMeasurementParameter scan = MakeScan(10, 0.02f, {2, 2, 1, 1});
    TDynamicSinglearray values{1.41f, 1.41f, 0.4f, 1.0f};
    PutValuesOnGrid(scan, values, false, calibration_, kGridConstant, 0.01f, Defaults(), notifier_);
    ASSERT_EQ(values.size(), 7u);
    EXPECT_FLOAT_EQ(scan.STEP, 0.01f);
    EXPECT_EQ(scan.IOBS.size(), 7u);
    const float expected[] = {1.41f, 1.41f, 1.41f, 0.905f, 0.4f, 0.7f, 1.0f};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(values[i], expected[i], 1e-4) << i;
    // Correcting by nothing keeps every value.
    TMeasurementParameter same = MakeScan(10, 0.02f, {2, 2, 1, 1});
    TDynamicSinglearray kept{1.41f, 1.41f, 0.4f, 1.0f};
    PutValuesOnGrid(same, kept, true, calibration_, kGridConstant, -1, Defaults(), notifier_);
    ASSERT_EQ(kept.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(kept[i], (std::vector<float>{1.41f, 1.41f, 0.4f, 1.0f})[i], 1e-4);
}

TEST_F(GridResamplingTest, HalvingTheStepKeepsOldPointsAndAddsMidpointMeans) {
    const std::vector<std::int32_t> counts = EvenCounts(501);
    TMeasurementParameter scan = MakeScan(10, 0.02f, counts);
    scan.IOBSESD.assign(501, 3.0f);
    scan.ICALC.assign(501, 7);
    scan.IBACKGR.assign(501, 5);
    // In place: the scan is First, Second and Result at once.
    CombineScansOnGrid(scan, scan, scan, false, false, calibration_, 0, 0.01f, 0, Defaults(), notifier_);
    ASSERT_EQ(scan.IOBS.size(), 1001u);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 1001);
    EXPECT_EQ(scan.NOOFDATAPOINTSORG, 1001);
    EXPECT_EQ(scan.ADDON, 0);
    EXPECT_FLOAT_EQ(scan.STEP, 0.01f);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, 10);
    EXPECT_LE(scan.ENDPOSITION, 20.0f);
    EXPECT_NEAR(scan.ENDPOSITION, 20, 1e-5);
    EXPECT_EQ(scan.ENDPOSITIONORG, scan.ENDPOSITION);
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(scan.IOBS[2 * i], counts[i]) << i;
    for (std::size_t i = 0; i + 1 < counts.size(); ++i)
        EXPECT_EQ(scan.IOBS[2 * i + 1], (counts[i] + counts[i + 1]) / 2) << i;
    EXPECT_NEAR(scan.SCANSTEPTIME, 501.0 / 1001.0, 1e-6);
    // ESDs are combined only when adding or subtracting; the old profile and background no
    // longer fit the grid and are dropped.
    EXPECT_EQ(scan.IOBSESD, std::vector<float>(1001, 0.0f));
    EXPECT_TRUE(scan.ICALC.empty());
    EXPECT_TRUE(scan.IBACKGR.empty());
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"Calculating: first.raw"});
    EXPECT_TRUE(ProgressEnded());
}

TEST_F(GridResamplingTest, TooSmallStepsAreRefusedAndChangeNothing) {
    const TMeasurementParameter original = MakeScan(10, 0.02f, EvenCounts(501));
    TMeasurementParameter result = original;
    try {
        CombineScansOnGrid(original, original, result, false, false, calibration_, 0, 0.0009f, 0, Defaults(), notifier_);
        FAIL() << "no exception";
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "Stepsize to small to interpolate.");
    }
    EXPECT_EQ(result, original);
    EXPECT_TRUE(ProgressEnded());

    // A source scan without a step cannot be spread, whatever the new step.
    TMeasurementParameter flat = original;
    flat.STEP = 0;
    EXPECT_THROW(CombineScansOnGrid(flat, flat, result, false, false, calibration_, 0, 0.01f, 0, Defaults(), notifier_), AssertionFailure);
    EXPECT_EQ(result, original);

    // 0.0014 is used as 0.001 (rounded to 3 decimals).
    TMeasurementParameter small = MakeScan(10, 0.02f, EvenCounts(11));
    CombineScansOnGrid(small, small, small, false, false, calibration_, 0, 0.0014f, 0, Defaults(), notifier_);
    EXPECT_FLOAT_EQ(small.STEP, 0.001f);
    EXPECT_EQ(small.NOOFDATAPOINTS, 201);
}

TEST_F(GridResamplingTest, StepsThatDataMakeImpossibleAreRefusedInPlainWords) {
    // What a user's scan or a stored step brings is refused as data, never as an assertion; what
    // the check lets pass is resampled without reaching the assertions.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string noStep = "The scan has no valid step size.";
    const std::string tooSmall = "Stepsize to small to interpolate.";
    struct Case {
        float source;
        float grid;
        std::string message;  // empty: accepted
    };
    for (const Case& c : {Case{0.02f, 0.02f, ""}, Case{0.02f, 0.001f, ""}, Case{0.0005f, 0.01f, ""},
                          Case{0, 0.02f, noStep}, Case{-0.02f, 0.02f, noStep}, Case{nan, 0.02f, noStep},
                          Case{inf, 0.02f, noStep}, Case{0.0005f, 0.0005f, tooSmall}, Case{0.02f, 0, tooSmall},
                          Case{0.02f, -1, tooSmall}, Case{0.02f, nan, tooSmall}, Case{0.02f, inf, tooSmall}}) {
        SCOPED_TRACE(testing::Message() << c.source << " on " << c.grid);
        if (!c.message.empty()) {
            test::ExpectRaises([&] { CheckGridSteps(c.source, c.grid); }, c.message);
            continue;
        }
        EXPECT_NO_THROW(CheckGridSteps(c.source, c.grid));
        TMeasurementParameter scan = MakeScan(10, c.source, EvenCounts(21));
        EXPECT_NO_THROW(CombineScansOnGrid(scan, scan, scan, false, false, calibration_, 0, c.grid, 0, Defaults(), notifier_));
        EXPECT_FLOAT_EQ(scan.STEP, c.grid);
    }
}

TEST_F(GridResamplingTest, AddingAveragesByTimePerStepAndSubtractingCancels) {
    const std::vector<std::int32_t> counts = EvenCounts(101);
    struct Case {
        float timePerStep;
        bool subtract;
        std::int32_t divisor;  // result = counts / divisor, 0 for zeros
    };
    for (const Case& c : {Case{1, false, 1}, Case{2, false, 2}, Case{1, true, 0}}) {
        const TMeasurementParameter a = MakeScan(10, 0.02f, counts, c.timePerStep);
        TMeasurementParameter result;
        CombineScansOnGrid(a, a, result, c.subtract, false, calibration_, 0, 0, 0, Defaults(), notifier_);
        ASSERT_EQ(result.IOBS.size(), counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(result.IOBS[i], c.divisor ? counts[i] / c.divisor : 0) << i;
        EXPECT_FLOAT_EQ(result.SCANSTEPTIME, c.timePerStep);
    }
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"Adding: first.raw", "Adding: first.raw",
                                                       "Subtracting: first.raw"}));
}

TEST_F(GridResamplingTest, AddedEsdsCombine) {
    TMeasurementParameter a = MakeScan(10, 0.02f, EvenCounts(51));
    a.IOBSESD.assign(51, 4.0f);
    TMeasurementParameter result;
    CombineScansOnGrid(a, a, result, false, false, calibration_, 0, 0, 0, Defaults(), notifier_);
    ASSERT_EQ(result.IOBSESD.size(), 51u);
    // sqrt(4^2 + 4^2) over the two weights: the ESD of a mean of two measurements.
    for (float e : result.IOBSESD) EXPECT_NEAR(e, 4 / std::sqrt(2.0), 1e-3);
}

TEST_F(GridResamplingTest, AddingScansOfDifferentRangesAndSteps) {
    const TMeasurementParameter first = MakeScan(10, 0.02f, std::vector<std::int32_t>(501, 100));
    const TMeasurementParameter second = MakeScan(15.01f, 0.01f, std::vector<std::int32_t>(1500, 300), 1,
                                                  "C:\\measurements\\a rather long scan file name.raw");
    TMeasurementParameter result;
    CombineScansOnGrid(first, second, result, false, false, calibration_, 0, 0, 0, Defaults(), notifier_);
    EXPECT_FLOAT_EQ(result.STARTPOSITION, 10);
    EXPECT_FLOAT_EQ(result.STEP, 0.01f);
    EXPECT_NEAR(result.ENDPOSITION, 30, 1e-4);
    ASSERT_EQ(result.NOOFDATAPOINTS, 2001);
    EXPECT_EQ(result.IOBS[0], 100);     // first scan only
    EXPECT_EQ(result.IOBS[300], 100);
    EXPECT_EQ(result.IOBS[800], 200);   // 18.00: both, averaged
    EXPECT_EQ(result.IOBS[1500], 300);  // 25.00: second scan only
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"Adding: a rathe~file name.raw"});
    // (501 points of 1 s) / 2001 points.
    EXPECT_NEAR(result.SCANSTEPTIME, 501.0 / 2001.0, 1e-6);

    // A second scan that begins earlier on the first's step: the grid starts at the earliest
    // point of the first scan's grid that is not before it.
    const TMeasurementParameter early = MakeScan(9.95f, 0.02f, std::vector<std::int32_t>(20, 100));
    CombineScansOnGrid(first, early, result, false, false, calibration_, 0, 0, 0, Defaults(), notifier_);
    EXPECT_NEAR(result.STARTPOSITION, 9.96, 1e-5);
    EXPECT_FLOAT_EQ(result.STEP, 0.02f);
}

TEST_F(GridResamplingTest, WavelengthConversion) {
    // A Cu scan 20..80 with a line at 40 degrees, converted to Mo onto the Mo scan's step.
    std::vector<std::int32_t> counts(3001, 10);
    for (int d = -5; d <= 5; ++d) counts[static_cast<std::size_t>(1000 + d)] = 1000 - 150 * std::abs(d);
    TMeasurementParameter scan = MakeScan(20, 0.02f, counts);
    TMeasurementParameter molybdenum = MakeScan(5, 0.01f, {1, 2, 3});
    molybdenum.ENDPOSITIONORG = 180;
    molybdenum.ANODEMATERIAL = 2;
    const float mo = kAnodeTable[1].KAlpha1;
    CombineScansOnGrid(molybdenum, scan, scan, false, true, calibration_, kGridWavelength, 0, mo, Defaults(), notifier_);
    const float cu = kAnodeTable[0].KAlpha1;
    EXPECT_EQ(scan.ANODEMATERIAL, 2);
    EXPECT_FLOAT_EQ(scan.STEP, 0.01f);
    EXPECT_NEAR(scan.STARTPOSITION, ConvertTwoThetaWavelength(20, cu, mo), 5e-4);
    // The end: the converted end less the old step, on the new grid (within half a step).
    EXPECT_NEAR(scan.ENDPOSITION, ConvertTwoThetaWavelength(80, cu, mo) - 0.02f, 0.0051);
    const auto top = std::max_element(scan.IOBS.begin(), scan.IOBS.end()) - scan.IOBS.begin();
    EXPECT_NEAR(scan.STARTPOSITION + top * 0.01, ConvertTwoThetaWavelength(40, cu, mo), 0.011);
    EXPECT_EQ(scan.IOBS[5], 10);  // the flat part stays flat
    EXPECT_EQ(StatusTexts(), std::vector<std::string>{"Wavelength conversion"});

    // Mo to Cu: the end is capped at 178 less the old step; points beyond 180 are left out.
    TMeasurementParameter wide = MakeScan(5, 0.02f, std::vector<std::int32_t>(4251, 10));  // 5..90
    wide.ANODEMATERIAL = 2;
    TMeasurementParameter copper = MakeScan(5, 0.02f, {1, 2, 3});
    copper.ENDPOSITIONORG = 180;
    CombineScansOnGrid(copper, wide, wide, false, true, calibration_, kGridWavelength, 0, cu, Defaults(), notifier_);
    EXPECT_NEAR(wide.ENDPOSITION, 177.98, 0.0101);
    EXPECT_GE(wide.STARTPOSITION, 0.1f);
    EXPECT_EQ(wide.ANODEMATERIAL, 1);

    // The reference only lends its step and anode: a Mo scan 5..40 inserted beside a Cu scan
    // that ends at 40 keeps all of its converted range, to about 95.9 degrees.
    TMeasurementParameter measured = MakeScan(5, 0.04f, std::vector<std::int32_t>(876, 10));
    measured.ANODEMATERIAL = 2;
    const TMeasurementParameter working = MakeScan(5, 0.04f, std::vector<std::int32_t>(876, 20));  // 5..40
    CombineScansOnGrid(working, measured, measured, false, true, calibration_, kGridWavelength, 0, cu, Defaults(), notifier_);
    EXPECT_NEAR(measured.ENDPOSITION, ConvertTwoThetaWavelength(40, mo, cu) - 0.04f, 0.0201);
    EXPECT_EQ(measured.IOBS.back(), 10);
}

TEST_F(GridResamplingTest, CorrectionsMoveTheGridPositions) {
    // A ramp: the count at position x is 5000 (x - 10).
    std::vector<std::int32_t> ramp;
    for (int i = 0; i < 501; ++i) ramp.push_back(100 * i);
    const TMeasurementParameter scan = MakeScan(10, 0.02f, ramp);
    struct Case {
        std::int32_t mode;
        double (*moved)(double x);
        void (*set)(TCalibrationSet& c);
    };
    const Case cases[] = {
        {kGridConstant, [](double x) { return x - 0.1; }, [](TCalibrationSet& c) { c.Constant[0] = 0.1L; }},
        {kGridLinear, [](double x) { return x - (0.1 + 0.01 * x); },
         [](TCalibrationSet& c) { c.Linear[0] = 0.1L, c.Linear[1] = 1.01L; }},
        {kGridQuadratic, [](double x) { return x - 0.001 * x * x; },
         [](TCalibrationSet& c) { c.Quadratic[1] = 1, c.Quadratic[2] = 0.001L; }},
        {kGridCubic, [](double x) { return x - (0.05 + 0.0001 * x * x * x); },
         [](TCalibrationSet& c) { c.Cubic[0] = 0.05L, c.Cubic[1] = 1, c.Cubic[3] = 0.0001L; }},
        {kGridDisplacement,
         [](double x) { return x - 2 * 0.5 * std::cos(x / 2 * std::numbers::pi / 180) / 240 * 180 / std::numbers::pi; },
         [](TCalibrationSet& c) { c.Linear[0] = 0.5L; }},
        // Epsilon 0.5 per cent: the shift 2·0.005·tan θ in radians, converted to degrees.
        {kGridTempPressure,
         [](double x) { return x + 2 * 0.005 * std::tan(x / 2 * std::numbers::pi / 180) * 180 / std::numbers::pi; },
         [](TCalibrationSet& c) { c.Linear[0] = 0.5L; }},
        {77, [](double x) { return x; }, [](TCalibrationSet&) {}},
    };
    for (const Case& c : cases) {
        TCalibrationSet calibration;
        c.set(calibration);
        TMeasurementParameter result;
        CombineScansOnGrid(scan, scan, result, false, true, calibration, c.mode, 0, 0, Defaults(), notifier_);
        ASSERT_EQ(result.IOBS.size(), 501u) << c.mode;
        EXPECT_FLOAT_EQ(result.STARTPOSITION, 10);
        for (std::size_t i : {100u, 250u, 400u}) {
            const double x = 10 + 0.02 * static_cast<double>(i);
            EXPECT_NEAR(result.IOBS[i], 5000 * (c.moved(x) - 10), 2) << "mode " << c.mode << " point " << i;
        }
    }
    EXPECT_EQ(StatusTexts().back(), "Correcting: first.raw");

    // No goniometer radius: no displacement correction, and nothing changed.
    TMeasurementParameter result = scan;
    TMeasurementParameter flat = scan;
    flat.GONIORADIUS = 0;
    TCalibrationSet displacement;
    displacement.Linear[0] = 0.5L;
    EXPECT_THROW(CombineScansOnGrid(flat, flat, result, false, true, displacement, kGridDisplacement, 0, 0, Defaults(), notifier_), Exception);
    EXPECT_EQ(result, scan);
    EXPECT_TRUE(ProgressEnded());
}

TEST_F(GridResamplingTest, UnusableRangesAndTimes) {
    // A time per step of 0 gives the user's default.
    TMeasurementParameter scan = MakeScan(10, 0.02f, EvenCounts(51), 0);
    CombineScansOnGrid(scan, scan, scan, false, false, calibration_, 0, 0.01f, 0, Defaults(), notifier_);
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 2.5f);

    // A range of 100000 degrees on a step of 0.001 would be 10^8 points.
    TMeasurementParameter huge = MakeScan(10, 0.02f, EvenCounts(51));
    huge.ENDPOSITIONORG = 100010;
    const TMeasurementParameter before = huge;
    test::ExpectRaises([&] { CombineScansOnGrid(huge, huge, huge, false, false, calibration_, 0, 0.001f, 0, Defaults(), notifier_); },
                       "The scan range cannot be put on a grid of this step.");
    EXPECT_EQ(huge, before);
}

}  // namespace
}  // namespace qv
