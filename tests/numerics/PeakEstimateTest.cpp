#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/DocumentOptions.h"
#include "core/EnumTables.h"
#include "core/NumberText.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/PeakEstimate.h"

namespace qv {
namespace {

// A squared Lorentzian of the given height and FWHM above a flat background of 100, on the grid
// 29.00, 29.02, .., 31.00 (101 points); AVERAGE = 100.
constexpr float kScanStart = 29.0f;
constexpr float kScanStep = 0.02f;
constexpr int kScanPoints = 101;

TMeasurementParameter PeakScan(float centre, float height, float fwhm) {
    TMeasurementParameter scan;
    const double k = 4 * (std::sqrt(2.0) - 1) / (fwhm * fwhm);
    for (int i = 0; i < kScanPoints; ++i) {
        const double d = kScanStart + i * kScanStep - centre;
        const double q = 1 + k * d * d;
        scan.IOBS.push_back(static_cast<std::int32_t>(std::lround(100 + height / (q * q))));
    }
    scan.STARTPOSITION = scan.STARTPOSITIONORG = kScanStart;
    scan.STEP = kScanStep;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = kScanStart + (kScanPoints - 1) * kScanStep;
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = kScanPoints;
    scan.AVERAGE = 100;
    scan.IMAX = static_cast<std::int32_t>(100 + height);
    scan.SCANAXIS = 0;
    return scan;
}

TOptional CopperOptions() {
    TOptional options;
    options.RADIATION = 1.540598f;
    options.KALPHA2 = 1.544426f;
    options.KA2KA1RATIO = 0.5f;
    options.TIPWIDTHTOFWHM = 0.75f;
    return options;
}

class PeakEstimateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
        SetDisplayDecimalSeparator('.');
        InitPeakTable(peaks_, GetUserSettings());
    }
    void TearDown() override { FreeUserSettings(); }
    // The defaults and peak shape a window passes: the factory settings read above.
    static const TInstrumentDefaults& Defaults() { return GetUserSettings().InstrumentDefaults; }
    static float Shape() { return GetUserSettings().EtaParameter; }

    test::TempConfig config_;
    TPeakTable peaks_;
    std::string text_ = "untouched";
    bool failed_ = false;
    std::int32_t number_ = -7;
};

TEST(FitPeakTop, VertexOfTheLogarithmicParabola) {
    const std::vector<std::int32_t> symmetric = {5, 100, 200, 400, 800, 1000, 800, 400, 200, 100, 5};
    float offset = -1;
    float height = -1;
    std::int32_t negative = -1;
    ASSERT_TRUE(FitPeakTop(1000, symmetric, 6, offset, height, negative));  // centred on [5]
    EXPECT_NEAR(offset, 0, 1e-6);
    EXPECT_GT(height, 800);
    EXPECT_EQ(negative, 0);

    // Leaning right: the vertex lies right of the centre.
    const std::vector<std::int32_t> leaning = {100, 200, 400, 700, 900, 1000, 950, 700, 300};
    ASSERT_TRUE(FitPeakTop(1000, leaning, 5, offset, height, negative));
    EXPECT_GT(offset, 0.2f);
    EXPECT_LT(offset, 1.0f);

    // Counts beyond 99999 are divided by 10 before the fit and the height multiplied afterwards.
    std::vector<std::int32_t> tenfold = leaning;
    for (std::int32_t& c : tenfold) c *= 10;
    float offset10 = 0;
    float height10 = 0;
    ASSERT_TRUE(FitPeakTop(100000, tenfold, 5, offset10, height10, negative));
    EXPECT_FLOAT_EQ(offset10, offset);
    EXPECT_NEAR(height10, 10 * height, 1e-3 * height10);

    const std::vector<std::int32_t> negatives = {-1, -5, 20, 40, 60, 40, 20, -3, 7};
    ASSERT_TRUE(FitPeakTop(60, negatives, 5, offset, height, negative));
    EXPECT_EQ(negative, 3);
}

TEST(FitPeakTop, FailsCleanlyAtTheEndsOfTheCounts) {
    const std::vector<std::int32_t> counts = {100, 200, 400, 800, 1000, 800, 400, 200, 100, 50};
    float offset = 9;
    float height = 9;
    std::int32_t negative = 9;
    EXPECT_FALSE(FitPeakTop(1000, counts, 4, offset, height, negative));  // would start at [-1]
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(height, 0);
    EXPECT_FALSE(FitPeakTop(1000, counts, 7, offset, height, negative));  // would end at [10]
    EXPECT_FALSE(FitPeakTop(1000, counts, -100000, offset, height, negative));
    EXPECT_FALSE(FitPeakTop(1000, {}, 5, offset, height, negative));
    EXPECT_TRUE(FitPeakTop(1000, counts, 5, offset, height, negative));
    EXPECT_TRUE(FitPeakTop(1000, counts, 6, offset, height, negative));
    // A flat top: its own level, no offset.
    ASSERT_TRUE(FitPeakTop(1000, std::vector<std::int32_t>(9, 500), 5, offset, height, negative));
    EXPECT_NEAR(offset, 0, 1e-6);
    EXPECT_NEAR(height, 500, 1e-3);
}

TEST_F(PeakEstimateTest, PointBelowTheBackgroundGetsTheDefaultWidth) {
    TMeasurementParameter scan = PeakScan(30.5f, 1000, 0.1f);
    scan.IOBS[10] = 80;
    const TOptional options = CopperOptions();
    EstimatePeakAtPosition(10, scan, peaks_, options, text_, failed_, number_, false, Defaults(), Shape());
    ASSERT_FALSE(failed_);
    ASSERT_EQ(peaks_.NOOFPEAKS, 1);
    EXPECT_EQ(number_, 1);
    EXPECT_FLOAT_EQ(peaks_.TWOTHETA[1], kScanStart + 10 * kScanStep);
    EXPECT_FLOAT_EQ(peaks_.FWHM[1], 0.15f);
    EXPECT_FLOAT_EQ(peaks_.TIPWIDTH[1], 0.2f);
    EXPECT_FLOAT_EQ(peaks_.PEAKBACKGR[1], 100);
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHT[1], 1);  // 80 - 100, at least 1
    // A lone KA1 + KA2 peak below 40 degrees: area divided by 1 + ratio.
    EXPECT_FLOAT_EQ(peaks_.AREA[1], 0.15f / 1.5f);
    EXPECT_EQ(peaks_.ALPHA2[1], 3);
    EXPECT_EQ(peaks_.SOURCE[1], 3);
    EXPECT_EQ(peaks_.H[1], 100);
    EXPECT_EQ(peaks_.K[1], 100);
    EXPECT_EQ(peaks_.L[1], 100);
    EXPECT_TRUE(peaks_.INCLUDED[1]);
    EXPECT_EQ(peaks_.MULT[1], 0);
    EXPECT_EQ(text_, "Peak position " + ScanAxisUnit(0) + " = 29.2000;");
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHTMAX, 1);
}

TEST_F(PeakEstimateTest, PointBelowTheMeanLevelStandsAboveADeterminedBackground) {
    TMeasurementParameter scan = PeakScan(30.5f, 1000, 0.1f);
    scan.IOBS[10] = 80;  // below AVERAGE (100), above the determined background (30)
    scan.IBACKGR.assign(kScanPoints, 30);
    EstimatePeakAtPosition(10, scan, peaks_, CopperOptions(), text_, failed_, number_, false, Defaults(), Shape());
    ASSERT_FALSE(failed_);
    ASSERT_EQ(peaks_.NOOFPEAKS, 1);
    EXPECT_FLOAT_EQ(peaks_.FWHM[1], 0.15f);
    EXPECT_FLOAT_EQ(peaks_.PEAKBACKGR[1], 30);
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHT[1], 50);
    EXPECT_FLOAT_EQ(peaks_.AREA[1], 0.15f * 50 / 1.5f);
}

TEST_F(PeakEstimateTest, RefusedClicksChangeNothing) {
    TMeasurementParameter scan = PeakScan(30.5f, 1000, 0.1f);
    scan.IOBS[10] = -4;
    const TOptional options = CopperOptions();
    const TPeakTable before = peaks_;
    // A negative count below the background; points outside the scan; peak tops whose 9-point
    // window reaches beyond either end of the counts.
    std::vector<std::int32_t> clicks = {10, -50, 500};
    TMeasurementParameter edges = PeakScan(29.04f, 1000, 0.1f);
    for (std::int32_t index : clicks) {
        failed_ = false;
        EstimatePeakAtPosition(index, scan, peaks_, options, text_, failed_, number_, false, Defaults(), Shape());
        EXPECT_TRUE(failed_) << index;
    }
    TMeasurementParameter right = PeakScan(30.96f, 1000, 0.1f);
    failed_ = false;
    EstimatePeakAtPosition(2, edges, peaks_, options, text_, failed_, number_, false, Defaults(), Shape());
    EXPECT_TRUE(failed_);
    failed_ = false;
    EstimatePeakAtPosition(98, right, peaks_, options, text_, failed_, number_, false, Defaults(), Shape());
    EXPECT_TRUE(failed_);
    EXPECT_EQ(peaks_, before);
    EXPECT_EQ(text_, "untouched");
    EXPECT_EQ(number_, -7);
}

TEST_F(PeakEstimateTest, AFullTableTakesNoMorePeaks) {
    const TMeasurementParameter scan = PeakScan(30.5f, 1000, 0.1f);
    peaks_.NOOFPEAKS = kMaxPeaks;
    const TPeakTable before = peaks_;
    EstimatePeakAtPosition(75, scan, peaks_, CopperOptions(), text_, failed_, number_, false, Defaults(), Shape());
    EXPECT_FALSE(failed_);
    EXPECT_EQ(peaks_, before);
    EXPECT_EQ(number_, -7);
}

TEST_F(PeakEstimateTest, PeakTopGivesPositionWidthAndHeight) {
    const TMeasurementParameter scan = PeakScan(30.5f, 1000, 0.1f);
    TOptional options = CopperOptions();
    options.MONOCHROM = true;
    EstimatePeakAtPosition(75, scan, peaks_, options, text_, failed_, number_, false, Defaults(), Shape());
    ASSERT_FALSE(failed_);
    ASSERT_EQ(peaks_.NOOFPEAKS, 1);
    EXPECT_NEAR(peaks_.TWOTHETA[1], 30.5, 0.002);
    EXPECT_NEAR(peaks_.FWHM[1], 0.1, 0.02);
    // The height is taken 1.3 times the fitted top, less the background.
    EXPECT_NEAR(peaks_.PEAKHEIGHT[1], 1.3 * 1100 - 100, 60);
    EXPECT_FLOAT_EQ(peaks_.AREA[1], peaks_.FWHM[1] * peaks_.PEAKHEIGHT[1]);  // monochromatic: not divided
    EXPECT_EQ(peaks_.ALPHA2[1], 1);
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHTMAX, peaks_.PEAKHEIGHT[1]);

    // Keeping the clicked height: default width and the clicked count above the background,
    // which here comes from the determined background.
    InitPeakTable(peaks_, GetUserSettings());
    TMeasurementParameter withBackground = scan;
    withBackground.IBACKGR.assign(kScanPoints, 0);
    for (int i = 0; i < kScanPoints; ++i) withBackground.IBACKGR[static_cast<std::size_t>(i)] = 50 + i;
    EstimatePeakAtPosition(75, withBackground, peaks_, options, text_, failed_, number_, true, Defaults(), Shape());
    ASSERT_EQ(peaks_.NOOFPEAKS, 1);
    const std::int32_t n = number_;
    ASSERT_EQ(n, 1);
    EXPECT_FLOAT_EQ(peaks_.TWOTHETA[n], kScanStart + 75 * kScanStep);
    EXPECT_FLOAT_EQ(peaks_.FWHM[n], 0.15f);
    EXPECT_FLOAT_EQ(peaks_.PEAKBACKGR[n], 125);
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHT[n], static_cast<float>(scan.IOBS[75] - 125));
}

TEST_F(PeakEstimateTest, TheNewPeakTakesNothingFromAPeakRemovedFromItsSlot) {
    const TMeasurementParameter scan = PeakScan(30.5f, 1000, 0.1f);
    // Slot 1 still holds a matched, fitted peak that was removed (NOOFPEAKS is 0).
    peaks_.MATCHED[1] = true;
    peaks_.SIGNIFICANCE[1] = 7;
    peaks_.SHAPE[1] = 0.9f;
    peaks_.ASYM[1] = 0.3f;
    peaks_.PROFILEETA[1] = 0.2f;
    peaks_.HKLFLAG[1] = 4;
    EstimatePeakAtPosition(75, scan, peaks_, CopperOptions(), text_, failed_, number_, false, Defaults(), Shape());
    ASSERT_FALSE(failed_);
    ASSERT_EQ(peaks_.NOOFPEAKS, 1);
    EXPECT_FALSE(peaks_.MATCHED[1]);
    EXPECT_FLOAT_EQ(peaks_.SIGNIFICANCE[1], 0);
    EXPECT_FLOAT_EQ(peaks_.SHAPE[1], GetUserSettings().EtaParameter);
    EXPECT_FLOAT_EQ(peaks_.ASYM[1], 0);
    EXPECT_FLOAT_EQ(peaks_.PROFILEETA[1], 0);
    EXPECT_EQ(peaks_.HKLFLAG[1], 0);
    EXPECT_EQ(peaks_.ALPHA2[1], 3);
}

TEST_F(PeakEstimateTest, ClickOnAKAlpha2LineBesideAStrongerKAlpha1Peak) {
    // The Cu Kalpha2 line of a reflection at 30.00 lies at 30.0766.
    const TMeasurementParameter scan = PeakScan(30.08f, 500, 0.1f);
    peaks_.NOOFPEAKS = 2;
    peaks_.TWOTHETA[1] = 30.0f;
    peaks_.AREA[1] = 1e6f;
    peaks_.ALPHA2[1] = 3;
    peaks_.PEAKHEIGHT[1] = 5000;
    peaks_.TWOTHETA[2] = 45.0f;
    peaks_.AREA[2] = 10;
    peaks_.ALPHA2[2] = 3;
    EstimatePeakAtPosition(54, scan, peaks_, CopperOptions(), text_, failed_, number_, false, Defaults(), Shape());
    ASSERT_FALSE(failed_);
    ASSERT_EQ(peaks_.NOOFPEAKS, 3);
    EXPECT_EQ(number_, 2);
    EXPECT_NEAR(peaks_.TWOTHETA[2], 30.08, 0.005);
    EXPECT_EQ(peaks_.ALPHA2[1], 1);  // the stronger Kalpha1 line
    EXPECT_EQ(peaks_.ALPHA2[2], 2);  // the new peak: its Kalpha2 line
    EXPECT_EQ(peaks_.ALPHA2[3], 1);  // an unresolved doublet above a Kalpha2 line becomes Kalpha1
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHTMAX, 5000);
}

}  // namespace
}  // namespace qv
