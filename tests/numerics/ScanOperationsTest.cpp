/*
 * Checks the operations that change a scan's counts, its derived arrays and its peak table:
 * background subtraction, noise, cropping, clipping, scaling, shifting and legend texts. A test
 * builds a small scan by hand, runs one operation on it in place and compares arrays, limits,
 * statistics and peaks with numbers that can be worked out on paper. Tests of the fixture rely on
 * user settings and a display decimal separator that live outside the scan, so both are put back
 * around each of them. The noise tests also share the process random source, so exact draws can be
 * repeated only after seeding it again.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RecordBuilders.h"
#include "core/DocumentOptions.h"
#include "core/EnumTables.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/ScanOperations.h"
#include "numerics/ScanStatistics.h"
#include "numerics/SingleMath.h"

namespace qv {
namespace {

// The user settings with their defaults (read from an empty store; nothing touches a file).
class ScanOperationsTest : public ::testing::Test {
protected:
    // The separator is set as well as the settings because the number texts depend on it, and a
    // test may leave it as a comma.
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
        SetDisplayDecimalSeparator('.');
    }
    // Runs after a failed ASSERT too, so the comma set at the end of the scan text test cannot
    // reach the next test.
    void TearDown() override {
        FreeUserSettings();
        SetDisplayDecimalSeparator('.');
    }
};

// A scan of the given counts at start, start + step, ..., with the whole range visible.
TMeasurementParameter MakeOperandScan(const TDynamicIntegerarray& counts, float start = 10, float step = 0.5f) {
    TMeasurementParameter scan;
    scan.IOBS = counts;
    scan.STEP = step;
    scan.STARTPOSITION = start;
    // The last point lies one step less than the count from the start: four counts from 10 in
    // steps of 0.5 end at 11.5. The counts must not be empty, because size() - 1 is unsigned and
    // would wrap round.
    scan.ENDPOSITION = start + step * static_cast<float>(counts.size() - 1);
    // Has to come last: it takes the whole-scan positions, point counts and intensity limits from
    // the fields set above.
    ResetVisibleRange(scan);
    return scan;
}

// Takes variances rather than ESDs, so a test can list whole numbers such as 120. The root is
// taken in double and narrowed once.
TDynamicSinglearray Roots(const std::vector<double>& values) {
    TDynamicSinglearray roots;
    for (double v : values) roots.push_back(static_cast<float>(std::sqrt(v)));
    return roots;
}

// Element-wise comparison within 4 ulps.
void ExpectFloats(const TDynamicSinglearray& actual, const TDynamicSinglearray& expected) {
    // Must be an ASSERT, since the loop indexes both arrays by the length of the first. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "index " << i;
}

// True when entries i and j agree in every per-peak field.
bool SameEntries(const TPeakTable& t, std::int32_t i, std::int32_t j) {
    // Swapping two equal entries changes nothing, so the table still equals the original. A
    // difference in one compared field is enough to make the result false, without the fields
    // being listed here.
    TPeakTable swapped = t;
    ExchangePeaks(swapped, i, j);
    return swapped == t;
}

TEST(ScanOperationsCounts, CountsToESDIsRootOfCountsAndZeroBelowOne) {
    // Six stale values make the resizing visible: the result has to shrink to four entries and
    // then to none.
    TDynamicSinglearray esd{7, 7, 7, 7, 7, 7};
    CountsToESD({0, 1, 4, -3}, esd);
    EXPECT_EQ(esd, (TDynamicSinglearray{0, 1, 2, 0}));
    CountsToESD({}, esd);
    EXPECT_TRUE(esd.empty());
}

TEST(ScanOperationsCounts, MinAndMaxOfCounts) {
    // Without counts the results are the start values of the search, so the minimum lies above the
    // maximum. The lower one is -2147483647, one above the smallest 32-bit integer.
    EXPECT_EQ(MinOfCounts({}), 2147483647);
    EXPECT_EQ(MaxOfCounts({}), -2147483647);
    EXPECT_EQ(MinOfCounts({5, -2, 7}), -2);
    EXPECT_EQ(MaxOfCounts({5, -2, 7}), 7);
}

TEST(ScanOperationsCounts, HasMoreThanFourDecimals) {
    // Most of these decimals have no exact float, so the check has to allow for rounding: near
    // 12.3456 neighbouring floats are about 0.000001 apart, yet the value counts as having four
    // decimals. 0.0001 and 0.00015 lie on either side of the limit.
    const struct {
        float x;
        bool expected;
    } cases[] = {{0.02f, false},    {0.0200f, false}, {0.01666f, true}, {-0.01666f, true},
                 {0.0001f, false},  {0.00015f, true}, {1.0f, false},    {0.008333f, true},
                 {0.00999f, true},  {12.3456f, false}};
    for (const auto& c : cases) EXPECT_EQ(HasMoreThanFourDecimals(c.x), c.expected) << c.x;
}

// --- Background ---------------------------------------------------------------------------

TEST_F(ScanOperationsTest, SubtractBackgroundWithoutESDsNetsCountsProfileAndPeaks) {
    TMeasurementParameter scan = MakeOperandScan({100, 200, 50, 10});  // 10, 10.5, 11, 11.5
    scan.ICALC = {90, 190, 55, 12};
    scan.IBACKGR = {20, 30, 60, 10};
    // Entries count from 1, up to and including NOOFPEAKS.
    TPeakTable peaks{};
    peaks.NOOFPEAKS = 4;
    // A peak loses the background of its nearest point: (10.5 - 10) / 0.5 = 1 takes 30 from 35,
    // and (11.2 - 10) / 0.5 = 2.4 goes to point 2 and takes 60 from 70. Peaks outside the scan
    // have no such point and keep their value.
    peaks.TWOTHETA[1] = 10.5f, peaks.PEAKBACKGR[1] = 35;  // point 1
    peaks.TWOTHETA[2] = 11.2f, peaks.PEAKBACKGR[2] = 70;  // nearest point 2
    peaks.TWOTHETA[3] = 9.6f, peaks.PEAKBACKGR[3] = 7;    // before the scan
    peaks.TWOTHETA[4] = 20, peaks.PEAKBACKGR[4] = 8;      // after the scan
    peaks.TWOTHETA[5] = 10, peaks.PEAKBACKGR[5] = 9;      // not a peak (beyond NOOFPEAKS)
    // An impossible average, so that a forgotten recalculation shows up.
    scan.AVERAGE = -1;

    SubtractBackground(scan, peaks);

    // Net counts may fall below zero: 50 - 60 stays -10 and is not cut to 0.
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{80, 170, -10, 0}));
    EXPECT_EQ(scan.ICALC, (TDynamicIntegerarray{70, 160, -5, 2}));
    // Without ESDs the variance of a count is the count itself, and the background adds its own:
    // 100 + 20 = 120, 50 + 60 = 110. The gross counts are needed for this, not the net ones.
    ExpectFloats(scan.IOBSESD, Roots({120, 230, 110, 20}));
    // Emptying the background is what keeps a repeated call from subtracting it twice.
    EXPECT_TRUE(scan.IBACKGR.empty());
    EXPECT_TRUE(scan.BACKGROUNDSUBTRACTED);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[1], 5);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[2], 10);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[3], 7);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[4], 8);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[5], 9);
    // The limits are taken afresh from the net data. Had they only been widened, the old maximum
    // of 200 would have stayed.
    EXPECT_EQ(scan.IMINORG, -10);
    EXPECT_EQ(scan.IMAXORG, 170);
    TMeasurementParameter statistics = scan;
    CalculateScanStatistics(statistics);
    EXPECT_EQ(scan.AVERAGE, statistics.AVERAGE);
    EXPECT_EQ(scan.SIGMA, statistics.SIGMA);

    // A second call finds no background: only the statistics are recomputed.
    const TMeasurementParameter once = scan;
    const TPeakTable peaksOnce = peaks;
    scan.AVERAGE = -1;
    SubtractBackground(scan, peaks);
    EXPECT_EQ(scan, once);
    EXPECT_EQ(peaks, peaksOnce);
}

TEST_F(ScanOperationsTest, SubtractBackgroundAddsVarianceOfExistingESDs) {
    TMeasurementParameter scan = MakeOperandScan({100, 200, 50, 10});
    scan.IOBSESD = {3, 4, 5, 6};
    scan.IBACKGR = {7, 0, -30, 100};
    TPeakTable peaks{};
    SubtractBackground(scan, peaks);
    // Existing ESDs are squared before the background is added: 3 * 3 + 7 = 16 and 6 * 6 + 100 =
    // 136. A negative sum has no root, hence the 0.
    ExpectFloats(scan.IOBSESD, Roots({16, 16, 0, 136}));  // 25 - 30 < 0 gives 0
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{93, 200, 80, -90}));
}

// With no background there is nothing to propagate, so no ESDs are created and the flag stays
// false.
TEST_F(ScanOperationsTest, SubtractBackgroundWithoutBackgroundLeavesTheScanUnmarked) {
    TMeasurementParameter scan = MakeOperandScan({4, 9});
    TPeakTable peaks{};
    SubtractBackground(scan, peaks);
    EXPECT_FALSE(scan.BACKGROUNDSUBTRACTED);
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{4, 9}));
    EXPECT_TRUE(scan.IOBSESD.empty());
}

TEST_F(ScanOperationsTest, SubtractBackgroundSurvivesShortArraysAndExtremeCounts) {
    // The smallest integer is written as a difference because 2147483648 does not fit an int.
    // Subtracting -10 from the largest count and 10 from the smallest would overflow; both stay at
    // their limit. The last two points have no background entry and keep their counts.
    TMeasurementParameter scan = MakeOperandScan({2147483647, -2147483647 - 1, 50, 10});
    scan.IOBSESD = {1};  // shorter than IOBS: the rest takes the counts as variance
    scan.IBACKGR = {-10, 10};
    scan.STEP = 0;  // no usable grid for the peaks
    TPeakTable peaks{};
    // The peak count is larger than the table, so a loop that trusted it would run past the end.
    // With a step of 0 no position can be turned into a point, and the peak backgrounds stay 5.
    peaks.NOOFPEAKS = 99999;
    peaks.TWOTHETA.fill(10);
    peaks.PEAKBACKGR.fill(5);
    SubtractBackground(scan, peaks);
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{2147483647, -2147483647 - 1, 50, 10}));
    ASSERT_EQ(scan.IOBSESD.size(), 4u);
    EXPECT_FLOAT_EQ(scan.IOBSESD[2], std::sqrt(50.0f));
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[4096], 5);
}

TEST_F(ScanOperationsTest, SetBackgroundFromTermsFillsTheVisiblePoints) {
    // STARTPOSITION belongs to the point at ADDON, here 9 + 2 * 1 = 11, so the three visible
    // points are indices 2 to 4.
    TMeasurementParameter scan = MakeOperandScan({0, 0, 0, 0, 0, 0}, 9, 1);
    scan.IBACKGR = {5, 6};
    scan.ADDON = 2;
    scan.NOOFDATAPOINTS = 3;
    scan.STARTPOSITION = 11;
    SetBackgroundFromTerms(scan, 10, 2.5f, 0.5f);  // 10/x + 2.5 + x/2 at x = 11, 12, 13
    // At x = 11 the terms give 0.91 + 2.5 + 5.5 = 8.91, stored as 9; x = 13 gives 9.77, stored as
    // 10. The two existing values before the window are kept, and the array grows to the length of
    // IOBS with a zero at the end.
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{5, 6, 9, 9, 10, 0}));

    // Halves round to even: 0.5 + x at x = 2, 3 gives 2.5 and 3.5.
    scan.IBACKGR.clear();
    scan.ADDON = 0;
    scan.NOOFDATAPOINTS = 2;
    scan.STARTPOSITION = 2;
    SetBackgroundFromTerms(scan, 0, 0.5f, 1);
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{2, 4, 0, 0, 0, 0}));
}

TEST_F(ScanOperationsTest, SetBackgroundFromTermsStaysInsideTheArray) {
    TMeasurementParameter scan = MakeOperandScan({0, 0, 0}, 1, 1);
    // The window starts one point before the array, and its length reaches far past the end. Index
    // -1 must be skipped without shifting the others: index 0 still belongs to x = 1 and gets 1 +
    // 1 = 2.
    scan.ADDON = -1;
    scan.NOOFDATAPOINTS = 2147483647;
    scan.STARTPOSITION = 0;  // x = 0 at the first (skipped) point, then 1, 2, 3
    SetBackgroundFromTerms(scan, 0, 1, 1);
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{2, 3, 4}));
    // The window now starts after the last point, and ADDON + NOOFDATAPOINTS no longer fits 32
    // bits. The sum must not wrap into a valid range, so nothing is written.
    scan.ADDON = 5;
    SetBackgroundFromTerms(scan, 0, 1, 1);
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{2, 3, 4}));
}

// --- Intensity limits and visible range --------------------------------------------------------

TEST_F(ScanOperationsTest, VisibleIntensityRangeFollowsTheShownCurves) {
    // Inside the window the counts are 50, 20, 30, the profile 60, 25 and the background -5, 3, 4.
    // The values at indices 0 and 4, such as the background of -9, would lower the minimum if the
    // window were ignored.
    TMeasurementParameter scan = MakeOperandScan({5, 50, 20, 30, 1});
    scan.ICALC = {0, 60, 25};  // shorter: index 3 has no profile
    scan.IBACKGR = {0, -5, 3, 4, -9};
    scan.ADDON = 1;
    scan.NOOFDATAPOINTS = 3;  // indices 1..3
    // Hiding a curve takes its values out of the range: without the profile the maximum falls from
    // 60 to 50, and without the background the minimum rises from -5 to 20. A preview counts even
    // with both hidden and widens 20..50 to 0..70.
    const struct {
        bool hideProfile, hideBackground, preview;
        std::int32_t min, max;
    } cases[] = {
        {false, false, false, -5, 60},
        {true, false, false, -5, 50},
        {false, true, false, 20, 60},
        {true, true, false, 20, 50},
        {true, true, true, 0, 70},
    };
    for (const auto& c : cases) {
        TOptional options;
        options.HIDEPROF = c.hideProfile;
        options.HIDEBACKGROUND = c.hideBackground;
        scan.IPREVIEW = c.preview ? TDynamicIntegerarray{0, 0, 0, 70} : TDynamicIntegerarray{};
        UpdateVisibleIntensityRange(scan, options);
        EXPECT_EQ(scan.IMIN, c.min) << c.hideProfile << c.hideBackground << c.preview;
        EXPECT_EQ(scan.IMAX, c.max) << c.hideProfile << c.hideBackground << c.preview;
    }

    TOptional options;
    options.HIDEPROF = options.HIDEBACKGROUND = true;
    scan.IPREVIEW.clear();
    // The last point, with count 1, now belongs to the window and becomes the minimum. ADDON plus
    // this length overflows 32 bits, so the end has to be limited by the array size.
    scan.NOOFDATAPOINTS = 2147483647;  // runs to the end of IOBS
    UpdateVisibleIntensityRange(scan, options);
    EXPECT_EQ(scan.IMIN, 1);
    EXPECT_EQ(scan.IMAX, 50);
    // The range then keeps the start values of the search, the same pair that an empty count array
    // gives.
    scan.ADDON = 7;  // nothing visible
    UpdateVisibleIntensityRange(scan, options);
    EXPECT_EQ(scan.IMIN, 2147483647);
    EXPECT_EQ(scan.IMAX, -2147483647);
}

// With counts present the old limits 4..6 are dropped and found again over counts and profile,
// giving -3..9. Without counts they are only widened: the background value 7 moves 4..6 to 4..7,
// where a restart would give 7..7.
TEST_F(ScanOperationsTest, IntensityLimitsRestartWithCountsAndOnlyWidenWithout) {
    TMeasurementParameter scan;
    scan.IMINORG = 4;
    scan.IMAXORG = 6;
    scan.IOBS = {5, 9};
    scan.ICALC = {-3};
    UpdateIntensityLimits(scan);
    EXPECT_EQ(scan.IMINORG, -3);
    EXPECT_EQ(scan.IMAXORG, 9);

    scan.IOBS.clear();
    scan.ICALC.clear();
    scan.IBACKGR = {7};
    scan.IMINORG = 4;
    scan.IMAXORG = 6;
    UpdateIntensityLimits(scan);
    EXPECT_EQ(scan.IMINORG, 4);
    EXPECT_EQ(scan.IMAXORG, 7);
}

// The copy goes from the visible positions to the whole-scan ones: 12 and 14 replace 1 and 99. The
// point counts come from IOBS, not from the old value of 17.
TEST_F(ScanOperationsTest, ResetVisibleRangeTakesTheVisibleRangeAsTheWholeScan) {
    TMeasurementParameter scan;
    scan.IOBS = {3, -4, 8};
    scan.ICALC = {10, 0, 0};
    scan.STARTPOSITION = 12;
    scan.ENDPOSITION = 14;
    scan.STARTPOSITIONORG = 1;
    scan.ENDPOSITIONORG = 99;
    scan.ADDON = 5;
    scan.NOOFDATAPOINTS = 17;
    ResetVisibleRange(scan);
    EXPECT_EQ(scan.ADDON, 0);
    EXPECT_EQ(scan.STARTPOSITIONORG, 12);
    EXPECT_EQ(scan.ENDPOSITIONORG, 14);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 3);
    EXPECT_EQ(scan.NOOFDATAPOINTSORG, 3);
    EXPECT_EQ(scan.IMINORG, -4);
    EXPECT_EQ(scan.IMAXORG, 10);
    EXPECT_EQ(scan.IMIN, -4);
    EXPECT_EQ(scan.IMAX, 10);
    EXPECT_EQ(scan.IMINVISIBLE, -4);
    EXPECT_EQ(scan.IMAXVISIBLE, 10);

    // With nothing negative the lower visible edge is 0 rather than the smallest count, 3. Above,
    // the negative minimum of -4 was taken as it is.
    scan.IOBS = {3, 4};
    scan.ICALC.clear();
    ResetVisibleRange(scan);
    EXPECT_EQ(scan.IMIN, 3);
    EXPECT_EQ(scan.IMINVISIBLE, 0);
}

TEST_F(ScanOperationsTest, DisplayIntensityRange) {
    TMeasurementParameter scan = MakeOperandScan({5, 50, 20, 30, 1});
    scan.ADDON = 2;
    scan.NOOFDATAPOINTS = 2;  // 20, 30
    TOptional options;

    // CUTINTENSITY wins over SCALE: the range stays exactly as it was even though scaling is on.
    options.CUTINTENSITY = true;
    options.SCALE = true;
    TMeasurementParameter before = scan;
    UpdateDisplayIntensityRange(options, scan);
    EXPECT_EQ(scan, before);

    // With SCALE the range follows the visible window, here the counts 20 and 30, and the lower
    // visible edge still goes down to 0.
    options.CUTINTENSITY = false;
    UpdateDisplayIntensityRange(options, scan);
    EXPECT_EQ(scan.IMIN, 20);
    EXPECT_EQ(scan.IMAX, 30);
    EXPECT_EQ(scan.IMINVISIBLE, 0);
    EXPECT_EQ(scan.IMAXVISIBLE, 30);

    options.SCALE = false;
    // Without SCALE the stored whole-scan limits are used as they are. No count is -7, so the
    // result shows that they are not worked out again here.
    scan.IMINORG = -7;
    UpdateDisplayIntensityRange(options, scan);
    EXPECT_EQ(scan.IMIN, -7);
    EXPECT_EQ(scan.IMAX, 50);
    EXPECT_EQ(scan.IMINVISIBLE, -7);
    EXPECT_EQ(scan.IMAXVISIBLE, 50);
}

// --- Poisson noise ------------------------------------------------------------------------------

TEST_F(ScanOperationsTest, PoissonNoiseMixesEachCountWithAFreshDraw) {
    TMeasurementParameter scan = MakeOperandScan({100, 0, 7, 3000, -5});
    scan.ICALC = {40, 41, 42, 43, 44};
    scan.IBACKGR = {20, 21, 22, 23, 24};
    const float factor = 0.5f;

    // The same draws in the same order: IOBS, then ICALC, then IBACKGR.
    SeedRandom(4711);
    ResetPoissonDeviate(-1);
    std::vector<TDynamicIntegerarray> expected;
    for (const TDynamicIntegerarray* counts : {&scan.IOBS, &scan.ICALC, &scan.IBACKGR}) {
        TDynamicIntegerarray noisy;
        for (std::int32_t n : *counts) {
            const double p = PoissonDeviate(static_cast<float>(n));
            // Only a part of the deviation is applied: with factor 0.5, a count of 100 and a draw
            // of 110 give 105. Halves go to the even number in the default rounding mode.
            noisy.push_back(static_cast<std::int32_t>(std::nearbyint(n + factor * (p - n))));
        }
        expected.push_back(noisy);
    }
    ResetPoissonDeviate(100);  // a stale cache must not leak into the next run
    SeedRandom(4711);
    AddPoissonNoise(scan, factor, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS, expected[0]);
    EXPECT_EQ(scan.ICALC, expected[1]);
    EXPECT_EQ(scan.IBACKGR, expected[2]);
    // A Poisson draw with mean 0 is 0, so an empty point stays empty at whatever factor.
    EXPECT_EQ(scan.IOBS[1], 0);
    // Inequalities, because the limits also take in the noisy profile and background.
    EXPECT_LE(scan.IMINORG, MinOfCounts(scan.IOBS));
    EXPECT_GE(scan.IMAXORG, MaxOfCounts(scan.IOBS));
}

TEST_F(ScanOperationsTest, PoissonNoiseFactorZeroKeepsAndOneDrawsFully) {
    // Many equal counts let the sample stand for the distribution, whose mean and variance are
    // both 100.
    TMeasurementParameter scan = MakeOperandScan(TDynamicIntegerarray(4000, 100));
    scan.AVERAGE = scan.SIGMA = -1;
    // Factor 0 leaves the counts alone but still renews the statistics: an average of 100 and a
    // sigma of 0 replace the -1.
    AddPoissonNoise(scan, 0, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS, TDynamicIntegerarray(4000, 100));
    EXPECT_FLOAT_EQ(scan.AVERAGE, 100);
    EXPECT_FLOAT_EQ(scan.SIGMA, 0);

    SeedRandom(12345);
    AddPoissonNoise(scan, 1, ProcessRandomSource());
    double sum = 0, squares = 0;
    for (std::int32_t n : scan.IOBS) sum += n, squares += static_cast<double>(n) * n;
    const double mean = sum / 4000, variance = squares / 4000 - mean * mean;
    // The tolerances leave ample room: the mean of 4000 draws scatters by about 10 / sqrt(4000) =
    // 0.16, and their variance by a little over 2.
    EXPECT_NEAR(mean, 100, 1);
    EXPECT_NEAR(variance, 100, 15);
    EXPECT_GT(scan.SIGMA, 5);  // statistics recomputed from the noisy counts
}

// --- Scan-parameter edits -----------------------------------------------------------------------

// Ten points 1..10 at 10, 10.5, ..., 14.5 with every optional array present.
TMeasurementParameter TenPointScan() {
    // Each array is a fixed function of the count: profile + 10, background + 20, ESD + 0.5,
    // residual negated. After a cut, a wrong offset in one array can be seen at once.
    TMeasurementParameter scan = MakeOperandScan({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    scan.ICALC = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    scan.IBACKGR = {21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    scan.IOBSESD = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f};
    scan.IRESIDUAL = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10};
    return scan;
}

// Cropping is part of every call, so a test of another edit has to pass the full range to keep all
// points.
ScanParameterEdits WholeRange(const TMeasurementParameter& scan) {
    ScanParameterEdits edits;
    edits.Start2Theta = scan.STARTPOSITIONORG;
    edits.End2Theta = scan.ENDPOSITIONORG;
    return edits;
}

// A range equal to the scan cuts nothing, so the visible window of three points survives and even
// a peak at 99, far outside the scan, is kept. The false limits of -100 and 100 are replaced by
// those of the data.
TEST_F(ScanOperationsTest, CropOverTheWholeScanChangesOnlyStatisticsAndLimits) {
    TMeasurementParameter scan = TenPointScan();
    scan.ADDON = 2;
    scan.NOOFDATAPOINTS = 3;
    scan.AVERAGE = scan.SIGMA = -1;
    scan.IMINORG = -100;
    scan.IMAXORG = 100;
    TPeakTable peaks{};
    peaks.NOOFPEAKS = 1;
    peaks.TWOTHETA[1] = 99;
    const TPeakTable peaksBefore = peaks;
    TMeasurementParameter expected = scan;
    CalculateScanStatistics(expected);
    UpdateIntensityLimits(expected);

    CropScanToRange(scan, peaks, WholeRange(scan), true, ProcessRandomSource());
    EXPECT_EQ(scan, expected);
    EXPECT_EQ(peaks, peaksBefore);
}

TEST_F(ScanOperationsTest, CropCutsEveryArrayAndRemovesOutsidePeaks) {
    TMeasurementParameter scan = TenPointScan();
    TPeakTable peaks{};
    const float positions[] = {10.5f, 11, 12, 13, 13.5f};
    peaks.NOOFPEAKS = 5;
    // The position is assigned after the fill, so it holds whichever fields the helper writes.
    for (int i = 1; i <= 5; ++i) test::FillPeakEntry(peaks, i, 10 * i), peaks.TWOTHETA[i] = positions[i - 1];
    ScanParameterEdits edits;
    // Both ends belong to the range: (11 - 10) / 0.5 = 2 and (13 - 10) / 0.5 = 6 keep five points.
    // Peaks exactly at 11 and 13 stay, while those at 10.5 and 13.5 go.
    edits.Start2Theta = 11;
    edits.End2Theta = 13;

    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{3, 4, 5, 6, 7}));
    EXPECT_EQ(scan.ICALC, (TDynamicIntegerarray{13, 14, 15, 16, 17}));
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{23, 24, 25, 26, 27}));
    EXPECT_EQ(scan.IOBSESD, (TDynamicSinglearray{3.5f, 4.5f, 5.5f, 6.5f, 7.5f}));
    EXPECT_EQ(scan.IRESIDUAL, (TDynamicIntegerarray{-3, -4, -5, -6, -7}));
    EXPECT_EQ(scan.NOOFDATAPOINTSORG, 5);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 5);
    EXPECT_EQ(scan.ADDON, 0);
    EXPECT_EQ(scan.STARTPOSITIONORG, 11);
    EXPECT_EQ(scan.STARTPOSITION, 11);
    EXPECT_EQ(scan.ENDPOSITIONORG, 13);
    EXPECT_EQ(scan.ENDPOSITION, 13);
    // The limits cover all curves: 3 is the smallest count left, 27 the largest background.
    EXPECT_EQ(scan.IMINORG, 3);
    EXPECT_EQ(scan.IMAXORG, 27);

    // Peaks 2..4 remain, moved down with all their fields.
    ASSERT_EQ(peaks.NOOFPEAKS, 3);
    EXPECT_EQ(peaks.TWOTHETA[1], 11);
    EXPECT_EQ(peaks.TWOTHETA[3], 13);
    test::ExpectPeakEntry(peaks, 1, 20);
    test::ExpectPeakEntry(peaks, 2, 30);
    test::ExpectPeakEntry(peaks, 3, 40);

    // Without the peak table the peaks stay where they are.
    scan = TenPointScan();
    TPeakTable untouched = peaks;
    CropScanToRange(scan, untouched, edits, false, ProcessRandomSource());
    EXPECT_EQ(untouched, peaks);
    EXPECT_EQ(scan.IOBS.size(), 5u);
}

TEST_F(ScanOperationsTest, CropRangeIsCutToTheScanAndPutOnItsPoints) {
    // Limits outside the scan are cut to its ends, and a start between points goes to the nearest
    // one: (11.2 - 10) / 0.5 = 2.4 gives point 2, at 11. The new start is that point's position,
    // not the value asked for, so the positions still match the counts.
    const struct {
        float start, end;
        TDynamicIntegerarray counts;
        float newStart, newEnd;
    } cases[] = {
        {8, 12, {1, 2, 3, 4, 5}, 10, 12},                // start before the scan
        {12, 30, {5, 6, 7, 8, 9, 10}, 12, 14.5f},        // end after the scan
        {11.2f, 13, {3, 4, 5, 6, 7}, 11, 13},            // start between two points
        {12.5f, 12.5f, {6}, 12.5f, 12.5f},               // one point
        {13, 11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, 14.5f},  // end before start: no crop
    };
    for (const auto& c : cases) {
        TMeasurementParameter scan = TenPointScan();
        TPeakTable peaks{};
        ScanParameterEdits edits;
        edits.Start2Theta = c.start;
        edits.End2Theta = c.end;
        CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
        EXPECT_EQ(scan.IOBS, c.counts) << c.start << ".." << c.end;
        EXPECT_EQ(scan.ICALC.size(), c.counts.size());
        EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, c.newStart) << c.start << ".." << c.end;
        EXPECT_FLOAT_EQ(scan.ENDPOSITIONORG, c.newEnd) << c.start << ".." << c.end;
    }

    // A scan without a usable step or start is not cropped.
    TMeasurementParameter scan = TenPointScan();
    // The point index is found by dividing by the step, which 0 does not allow. The NaN start
    // below needs its own check, because ordering comparisons with NaN are false.
    scan.STEP = 0;
    TPeakTable peaks{};
    ScanParameterEdits edits;
    edits.Start2Theta = 11;
    edits.End2Theta = 12;
    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS.size(), 10u);
    scan = TenPointScan();
    scan.STARTPOSITIONORG = std::nanf("");
    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS.size(), 10u);
}

TEST_F(ScanOperationsTest, SetMaximumAndMinimumClipCountsESDsAndPeaks) {
    TMeasurementParameter scan = MakeOperandScan({0, 5, 50, 500});
    scan.IOBSESD = {1, 2, 3, 4};
    scan.ICALC = {600, 1, 50, 50};
    scan.IBACKGR = {2, 2, 200, 2};
    TPeakTable peaks{};
    peaks.NOOFPEAKS = 5;
    // Background and height are each cut to 100. With no area given it becomes height * FWHM = 100
    // * 0.1 = 10.
    peaks.PEAKBACKGR[1] = 150, peaks.PEAKHEIGHT[1] = 300, peaks.FWHM[1] = 0.1f;
    peaks.PEAKBACKGR[2] = 2, peaks.PEAKHEIGHT[2] = 10, peaks.FWHM[2] = 0.2f;
    peaks.PEAKBACKGR[3] = 1, peaks.PEAKHEIGHT[3] = 1, peaks.FWHM[3] = 1;
    // Fitted lines: their areas follow their heights (the top of the line is not area / FWHM).
    peaks.PEAKBACKGR[4] = 50, peaks.PEAKHEIGHT[4] = 400, peaks.FWHM[4] = 0.1f, peaks.AREA[4] = 48;
    peaks.PEAKBACKGR[5] = 2, peaks.PEAKHEIGHT[5] = 10, peaks.FWHM[5] = 0.2f, peaks.AREA[5] = 2.4f;
    peaks.SOURCE[4] = peaks.SOURCE[5] = kPeakOriginProfileFit;
    ScanParameterEdits edits = WholeRange(scan);
    edits.SetMaximumChecked = edits.SetMinimumChecked = true;
    edits.MaximumCounts = 100;
    edits.MinimumIntensity = 4;

    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{4, 5, 50, 100}));
    // A clipped point gets the root of its new count, sqrt(4) = 2 and sqrt(100) = 10; points
    // within the limits keep the ESD they had.
    EXPECT_EQ(scan.IOBSESD, (TDynamicSinglearray{2, 2, 3, 10}));
    EXPECT_EQ(scan.ICALC, (TDynamicIntegerarray{100, 4, 50, 50}));
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{4, 4, 100, 4}));
    EXPECT_EQ(scan.IMINORG, 4);
    EXPECT_EQ(scan.IMAXORG, 100);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[1], 100);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[1], 100);
    EXPECT_FLOAT_EQ(peaks.AREA[1], 10);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[2], 4);
    // Raising the background by 2 takes 2 off the height, so the top of the peak stays at 12. The
    // height stops at 0 when the whole peak lies below the minimum, as for peak 3.
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[2], 8);  // 2 - 4 + 10
    EXPECT_FLOAT_EQ(peaks.AREA[2], 1.6f);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[3], 0);  // 1 - 4 + 1 is below 0
    EXPECT_FLOAT_EQ(peaks.AREA[3], 0);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[4], 100);
    // An area that was already given keeps its ratio to the height: 48 * 100 / 400 = 12 and, for
    // the next peak, 2.4 * 8 / 10 = 1.92.
    EXPECT_FLOAT_EQ(peaks.AREA[4], 12);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[5], 8);
    EXPECT_FLOAT_EQ(peaks.AREA[5], 1.92f);
}

// Whatever made a peak, its area follows its height: a peak search gives area 1.6 x height x tip
// width, which is not height x FWHM unless the tip-width-to-FWHM factor is 1.6; doubling the
// counts doubles it.
TEST_F(ScanOperationsTest, ScalingKeepsTheAreaToHeightRatioOfEveryPeak) {
    TMeasurementParameter scan = MakeOperandScan({100, 3, 0, 16});
    TPeakTable peaks{};
    peaks.NOOFPEAKS = 1;
    // The area is 1.6 * 100 * 0.1 = 16. Working it out anew as height * FWHM after doubling would
    // give 24 instead of 32.
    peaks.PEAKHEIGHT[1] = 100, peaks.TIPWIDTH[1] = 0.1f, peaks.FWHM[1] = 0.12f, peaks.AREA[1] = 16;
    peaks.SOURCE[1] = kPeakOriginPeakSearch;
    ScanParameterEdits edits = WholeRange(scan);
    edits.ScaleIntensityChecked = true;
    edits.IntensityScaleFactor = 2;
    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[1], 200);
    EXPECT_FLOAT_EQ(peaks.AREA[1], 32);
}

TEST_F(ScanOperationsTest, ScaleAndAddMakeESDsFromTheCountsBeforeTheChange) {
    TMeasurementParameter scan = MakeOperandScan({100, 3, 0, 16});
    scan.ICALC = {10, 10, 10, 10};
    scan.SCANSTEPTIME = 2;
    TPeakTable peaks{};
    peaks.NOOFPEAKS = 2;
    peaks.PEAKHEIGHT[1] = 10, peaks.PEAKBACKGR[1] = 4, peaks.FWHM[1] = 0.5f;
    // A fitted line's area scales with its counts.
    peaks.PEAKHEIGHT[2] = 10, peaks.FWHM[2] = 0.5f, peaks.AREA[2] = 6, peaks.SOURCE[2] = kPeakOriginProfileFit;
    ScanParameterEdits edits = WholeRange(scan);
    edits.ScaleIntensityChecked = true;
    edits.IntensityScaleFactor = 2.5f;
    edits.AddCountsChecked = true;
    edits.AddCounts = 10;

    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    // Scaling comes before adding: 100 * 2.5 + 10 = 260, whereas the other order would give 275.
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{260, 18, 10, 50}));  // 7.5 rounds to 8
    EXPECT_EQ(scan.ICALC, (TDynamicIntegerarray{35, 35, 35, 35}));
    // The ESDs scale with the counts and ignore the added constant: sqrt(100) * 2.5 = 25, while
    // the root of the new count, 260, would be about 16.
    ExpectFloats(scan.IOBSESD, {25, static_cast<float>(std::sqrt(3.0) * 2.5), 0, 10});
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 5);  // the time per step scales with the counts
    // The height is measured from the background, so it is scaled only; the 10 added counts go
    // into the peak background.
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[1], 25);
    EXPECT_FLOAT_EQ(peaks.AREA[1], 12.5f);
    EXPECT_FLOAT_EQ(peaks.PEAKBACKGR[1], 20);  // 4 * 2.5 + 10
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHT[2], 25);
    // 6 * 2.5 keeps the given area in proportion, where height * FWHM would give 12.5. Peak 1 had
    // no area and does get 12.5 that way.
    EXPECT_FLOAT_EQ(peaks.AREA[2], 15);

    // Adding to a scan without ESDs: the ESDs are those of the counts before the addition.
    scan = MakeOperandScan({4, 9, 2147483640});
    edits = WholeRange(scan);
    edits.AddCountsChecked = true;
    edits.AddCounts = 100;
    CropScanToRange(scan, peaks, edits, false, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{104, 109, 2147483647}));
    EXPECT_FLOAT_EQ(scan.IOBSESD[0], 2);
    EXPECT_FLOAT_EQ(scan.IOBSESD[1], 3);
}

TEST_F(ScanOperationsTest, ShiftMovesTheScanAndPeaksAndShowsTheWholeScan) {
    TMeasurementParameter scan = TenPointScan();
    // A window of two points starting at 10 + 3 * 0.5 = 11.5. The shift drops it: afterwards the
    // whole scan is visible from its new start.
    scan.ADDON = 3;
    scan.NOOFDATAPOINTS = 2;
    scan.STARTPOSITION = 11.5f;
    TPeakTable peaks{};
    peaks.NOOFPEAKS = 2;
    peaks.TWOTHETA[1] = 11, peaks.TWOTHETA[2] = 12;
    ScanParameterEdits edits = WholeRange(scan);
    edits.ShiftPositionChecked = true;
    edits.AngleShift = -0.25f;

    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_FLOAT_EQ(scan.STARTPOSITIONORG, 9.75f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITIONORG, 14.25f);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 9.75f);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 14.25f);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 10);
    EXPECT_EQ(scan.ADDON, 0);
    EXPECT_FLOAT_EQ(peaks.TWOTHETA[1], 10.75f);
    EXPECT_FLOAT_EQ(peaks.TWOTHETA[2], 11.75f);
    EXPECT_EQ(scan.IOBS.size(), 10u);
}

TEST_F(ScanOperationsTest, NoiseEditRemakesExistingESDs) {
    TMeasurementParameter scan = MakeOperandScan({100, 4, 0});
    scan.IOBSESD = {1, 1, 1};
    TPeakTable peaks{};
    ScanParameterEdits edits = WholeRange(scan);
    edits.AddPoissonNoiseChecked = true;
    // Level 0 leaves the counts as they are, so the new ESDs are exact roots: 10, 2 and 0 replace
    // the old ones.
    edits.NoiseLevel = 0;
    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{100, 4, 0}));
    EXPECT_EQ(scan.IOBSESD, (TDynamicSinglearray{10, 2, 0}));

    // Noise only renews ESDs that exist, unlike scaling and adding, which create them.
    scan.IOBSESD.clear();  // without ESDs none are made
    CropScanToRange(scan, peaks, edits, true, ProcessRandomSource());
    EXPECT_TRUE(scan.IOBSESD.empty());
}

// --- Peaks and scan arrays ----------------------------------------------------------------------

TEST(ScanOperationsPeaks, DeletePeakCopiesEveryFieldOfTheNextPeak) {
    TPeakTable peaks{};
    for (int i = 1; i <= 3; ++i) test::FillPeakEntry(peaks, i, 10 * i);
    // Makes sure that the filled entries differ; otherwise the comparison after the call would
    // prove nothing.
    ASSERT_FALSE(SameEntries(peaks, 1, 2));
    // One call moves one entry: entry 2 still holds its own values afterwards. Closing a gap
    // therefore takes a call for each following entry, in rising order.
    DeletePeak(peaks, 1);
    EXPECT_TRUE(SameEntries(peaks, 1, 2));
    test::ExpectPeakEntry(peaks, 2, 20);  // the source entry keeps its values
    test::ExpectPeakEntry(peaks, 3, 30);

    // 4095 is the highest number that still has a following entry to copy. 4096, zero and negative
    // numbers must leave the table unchanged.
    test::FillPeakEntry(peaks, 4096, 7);
    DeletePeak(peaks, 4095);
    EXPECT_TRUE(SameEntries(peaks, 4095, 4096));

    const TPeakTable before = peaks;
    for (std::int32_t n : {0, -1, 4096, 100000}) DeletePeak(peaks, n);
    EXPECT_EQ(peaks, before);
}

TEST(ScanOperationsScans, ShiftMeasurementsMoveDeepCopies) {
    // Joins the one-letter names into a string, so the order of the scans can be compared at a
    // glance.
    const auto names = [](const TMeasurementParameterarray& scans) {
        std::string text;
        for (const auto& s : scans) text += s.SCANNAME.str();
        return text;
    };
    TMeasurementParameterarray scans(4);
    for (int i = 0; i < 4; ++i) scans[i].SCANNAME = std::string(1, static_cast<char>('a' + i)), scans[i].IOBS = {i};

    TMeasurementParameterarray down = scans;
    // From index 1 each scan takes the one after it: b is overwritten, and d stands twice because
    // the last place has no successor.
    ShiftMeasurementsDown(down, 1);
    EXPECT_EQ(names(down), "acdd");
    // Changing one of the doubled scans must not change the other, which shows that they do not
    // share their count arrays.
    down[2].IOBS[0] = 99;
    EXPECT_EQ(down[3].IOBS[0], 3);

    TMeasurementParameterarray up = scans;
    // Here each scan after index 1 takes the one before it, and d is lost. The copying has to run
    // from the end backwards; going forwards would spread b and give "abbb".
    ShiftMeasurementsUp(up, 1);
    EXPECT_EQ(names(up), "abbc");
    up[1].IOBS[0] = 99;
    EXPECT_EQ(up[2].IOBS[0], 1);

    // Index 3 is the last and has no successor. For 2147483647 a test on n + 1 would overflow, so
    // the bounds check must do without it.
    for (std::int32_t n : {3, 4, -1, 2147483647}) {
        TMeasurementParameterarray same = scans;
        ShiftMeasurementsDown(same, n);
        EXPECT_EQ(names(same), "abcd") << n;
    }
    for (std::int32_t n : {3, -1, 2147483647}) {
        TMeasurementParameterarray same = scans;
        ShiftMeasurementsUp(same, n);
        EXPECT_EQ(names(same), "abcd") << n;
    }
    // With no scans, size() - 1 would wrap to a huge number, so an empty list has to be handled
    // before such a subtraction.
    TMeasurementParameterarray empty;
    ShiftMeasurementsDown(empty, 0);
    ShiftMeasurementsUp(empty, 0);
    EXPECT_TRUE(empty.empty());
}

// --- Texts and scaling --------------------------------------------------------------------------

TEST_F(ScanOperationsTest, ScanInfoTexts) {
    TMeasurementParameter scan;
    scan.SECONDSCANAXIS = 4;
    scan.SCANAXIS = 0;
    scan.DATETIME = "2024-01-02 10:11";
    scan.ENDPOSITIONORG = 80;
    scan.STARTPOSITIONORG = 10.01f;
    scan.STEP = 0.02f;
    scan.SCANNAME = "/data/run 1/Sample2.rd";
    // The limits of the scan are not set here, so the minimum and maximum texts have to come from
    // the counts themselves.
    scan.IOBS = {5, 900, 12};
    scan.AVERAGE = 12.345f;
    scan.SIGMA = 3.2f;
    scan.OFFSET = -0.05f;
    scan.OPERATOR = "Ann";
    scan.TEMPERATURE = 25;
    scan.SCANVISIBLE = true;
    scan.STEPAXISVALUE = 1.5f;
    scan.SAMPLEIDENT = "Corundum";
    // The degree sign is the single byte B0. In the temperature text the literal is split after it
    // because C is a hex digit and would be read as part of the escape. The mean shows as 12.35
    // because 12.345 is stored as a float slightly above that value.
    const struct {
        EnmScanListEntry entry;
        const char* text;
    } cases[] = {
        {seOtherAngle, "2Axis: Omega only"},
        {seDateTime, "Measured: 2024-01-02 10:11"},
        {seEndAngle, "End: 80.0000"},
        {seFileName, "Sample2.rd"},
        {seMaxCts, "Max: 900 [cts]"},
        {seMeanCts, "Mean: 12.35 [cts]"},
        {seMinCts, "Min: 5 [cts]"},
        {seOffset, "Offset: -0.0500 [\xB0]"},
        {seOperator, "Operator: Ann"},
        {seScanAxis, "Axis: 2Theta only"},
        {seSigmaCts, "Sigma: 3.20 [cts]"},
        {seSource, "Unknown"},
        {seStartAngle, "Start: 10.0100"},
        {seStepSize, "Step: 0.0200"},
        {seTemperature, "25.00 [\xB0" "C]"},
        {seVisible, "Visible: True"},
        {seStepAxisValue, "Step axis value : 1.5000 [\xB0Omega]"},
        {seSampleIdent, "Corundum"},
        {static_cast<EnmScanListEntry>(200), ""},
    };
    for (const auto& c : cases) {
        // Old text shows that the result is replaced, not appended to; an entry outside the list
        // has to clear it.
        std::string text = "stale";
        GetScanInfoText(scan, c.entry, text);
        EXPECT_EQ(text, c.text) << static_cast<int>(c.entry);
    }

    std::string text;
    // Backslashes separate folders just as slashes do, whatever system the test runs on.
    scan.SCANNAME = "C:\\XRD\\CORUNDUM.RD";
    GetScanInfoText(scan, seFileName, text);
    EXPECT_EQ(text, "CORUNDUM.RD");
    scan.SCANVISIBLE = false;
    GetScanInfoText(scan, seVisible, text);
    EXPECT_EQ(text, "Visible: False");
    scan.TEMPERATURE = kTemperatureNotGiven;  // the file gave none: no legend text
    GetScanInfoText(scan, seTemperature, text);
    EXPECT_EQ(text, "");
    // The text shows the start value of the search when there are no counts.
    scan.IOBS.clear();
    GetScanInfoText(scan, seMaxCts, text);
    EXPECT_EQ(text, "Max: -2147483647 [cts]");
    SetDisplayDecimalSeparator(',');
    GetScanInfoText(scan, seEndAngle, text);
    EXPECT_EQ(text, "End: 80,0000");
}

TEST_F(ScanOperationsTest, ScanInfoSourceComesFromCreationParametersOrOrigin) {
    TMeasurementParameter scan;
    scan.RAWDATAORG = 1;
    // The text is whatever stands before the first semicolon, with a leading blank kept. Blank
    // parameters fall back to the text for the origin, while text without a semicolon gives an
    // empty result.
    const struct {
        const char* params;
        const char* text;
    } cases[] = {
        {"", "Pattern calculation"},
        {" \t ", "Pattern calculation"},
        {" Simulated; a; b;", " Simulated"},
        {"No separator", ""},
        {";leading", ""},
    };
    for (const auto& c : cases) {
        scan.CREATEPARAMS = c.params;
        std::string text;
        GetScanInfoText(scan, seSource, text);
        EXPECT_EQ(text, c.text) << c.params;
    }
}

TEST_F(ScanOperationsTest, ScaleDownToMaximumCounts) {
    TMeasurementParameter scan = MakeOperandScan({100, 4000, 2, 0});
    scan.ICALC = {400, 3000, 6, 0};
    scan.IBACKGR = {40, 40, 40, 40};
    scan.SCANSTEPTIME = 2;
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);

    // The factor is 1000 / 4000 = 0.25 and applies to all three curves, the ESDs and the time per
    // step: a background of 40 becomes 10, and 2 becomes 0.5. The ESDs come from the counts before
    // scaling, sqrt(100) * 0.25 = 2.5.
    EXPECT_TRUE(ScaleDownToMaximumCounts(scan, 1000, notifier));
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{25, 1000, 0, 0}));  // 0.5 rounds to 0
    EXPECT_EQ(scan.ICALC, (TDynamicIntegerarray{100, 750, 2, 0}));  // 1.5 rounds to 2
    EXPECT_EQ(scan.IBACKGR, (TDynamicIntegerarray{10, 10, 10, 10}));
    ExpectFloats(scan.IOBSESD, {2.5f, static_cast<float>(std::sqrt(4000.0) * 0.25), static_cast<float>(std::sqrt(2.0) * 0.25), 0});
    EXPECT_FLOAT_EQ(scan.SCANSTEPTIME, 0.5f);
    ASSERT_EQ(notifier.Events().size(), 1u);
    EXPECT_EQ(notifier.Events()[0].kind, RecordingNotifier::Kind::Info);
    EXPECT_EQ(notifier.Events()[0].text, "Intensities scaled down to 1000 [cts]!");
    EXPECT_EQ(notifier.Events()[0].seconds, 2);

    // The largest count may be in the profile.
    scan = MakeOperandScan({100, 500, 2, 0});
    // The profile's 2000 sets the factor to 0.5, although the counts alone are already within the
    // maximum.
    scan.ICALC = {0, 2000, 0, 0};
    EXPECT_TRUE(ScaleDownToMaximumCounts(scan, 1000, notifier));
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{50, 250, 1, 0}));
}

TEST_F(ScanOperationsTest, ScaleDownLeavesScansWithinTheMaximumAlone) {
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    // A scan of three points is left alone even with all its counts above the maximum, while the
    // four points of the test before are enough. A largest count equal to the maximum needs no
    // scaling.
    const struct {
        std::int32_t maximum;
        TDynamicIntegerarray counts;
    } cases[] = {
        {1000, {5000, 6000, 7000}},  // three points only
        {1000, {1, 2, 999, 1000}},   // at the maximum
        {0, {1, 2, 3, 4}},           // no usable maximum
        {-5, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        TMeasurementParameter scan = MakeOperandScan(c.counts);
        const TMeasurementParameter before = scan;
        EXPECT_FALSE(ScaleDownToMaximumCounts(scan, c.maximum, notifier)) << c.maximum;
        EXPECT_EQ(scan, before);
    }
    // The user is told only about an actual change, so none of the refused calls may leave a
    // message.
    EXPECT_TRUE(notifier.Empty());
}

}  // namespace
}  // namespace qv
