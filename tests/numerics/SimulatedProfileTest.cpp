#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "../common/TempConfig.h"
#include "core/DocumentOptions.h"
#include "core/Errors.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/PeakTableSummary.h"
#include "numerics/SimulatedProfile.h"

namespace qv {
namespace {

class SimulatedProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
        TUserSettings& s = GetUserSettings();
        s.Step2Theta = 0.02f;
        s.HwbParameter = 0.1f;
        s.EtaParameter = 0.5f;
        s.BackgroundCounts = 50;
        InitPeakTable(peaks_, GetUserSettings());
        options_.RADIATION = 1.540598f;
        options_.KALPHA2 = 1.544426f;
        options_.KA2KA1RATIO = 0.5f;
        options_.TIPWIDTHTOFWHM = 1.0f;
    }
    void TearDown() override { FreeUserSettings(); }

    void AddPeak(float position, float height, float fwhm, float background = 0) {
        const std::int32_t n = ++peaks_.NOOFPEAKS;
        peaks_.TWOTHETA[n] = position;
        peaks_.PEAKHEIGHT[n] = height;
        peaks_.FWHM[n] = fwhm;
        peaks_.PEAKBACKGR[n] = background;
    }

    test::TempConfig config_;
    TPeakTable peaks_;
    TOptional options_;
    TMeasurementParameter scan_;
};

TEST_F(SimulatedProfileTest, OnePeakOnTheBackgroundLevelWithItsKAlpha2Line) {
    AddPeak(30, 1000, 0.1f);
    PeaksToProfile(scan_, options_, peaks_, false, ProfileSimulationSettings::Of(GetUserSettings()));
    ASSERT_EQ(scan_.NOOFDATAPOINTS, 201);
    EXPECT_EQ(scan_.NOOFDATAPOINTSORG, 201);
    ASSERT_EQ(scan_.IOBS.size(), 201u);
    EXPECT_EQ(scan_.IBACKGR.size(), 201u);
    EXPECT_EQ(scan_.ICALC, scan_.IOBS);
    EXPECT_FLOAT_EQ(scan_.STARTPOSITION, 28);
    EXPECT_FLOAT_EQ(scan_.ENDPOSITION, 32);
    EXPECT_FLOAT_EQ(scan_.STARTPOSITIONORG, 28);
    EXPECT_FLOAT_EQ(scan_.ENDPOSITIONORG, 32);
    EXPECT_FLOAT_EQ(scan_.STEP, 0.02f);
    EXPECT_EQ(scan_.ADDON, 0);

    // Area 1.6 * height * tip width; the Kalpha1 line at 30 is the highest point.
    EXPECT_FLOAT_EQ(peaks_.TIPWIDTH[1], 0.1f);
    EXPECT_FLOAT_EQ(peaks_.AREA[1], 160);
    EXPECT_FLOAT_EQ(peaks_.PEAKBACKGR[1], 50);
    const auto top = std::max_element(scan_.IOBS.begin(), scan_.IOBS.end()) - scan_.IOBS.begin();
    EXPECT_EQ(top, 100);
    EXPECT_EQ(scan_.IOBS.front(), 50);
    EXPECT_EQ(scan_.IOBS.back(), 50);
    EXPECT_EQ(scan_.IMAX, scan_.IOBS[100]);
    EXPECT_EQ(scan_.IMIN, 50);
    EXPECT_EQ(scan_.IMAXORG, scan_.IMAX);
    EXPECT_EQ(scan_.IMINORG, 50);
    // The Kalpha2 line at 30.0766 (index 104) lifts the right flank above the left one.
    EXPECT_GT(scan_.IOBS[104], scan_.IOBS[96] + 100);
    // Both lines hold their areas: (1 + 0.5) * 160 counts * degrees.
    double sum = 0;
    for (std::size_t i = 0; i < scan_.IOBS.size(); ++i) sum += scan_.IOBS[i] - scan_.IBACKGR[i];
    EXPECT_NEAR(sum * 0.02, 240, 10);
    EXPECT_FLOAT_EQ(peaks_.PEAKHEIGHTMAX, 1000);
    EXPECT_FLOAT_EQ(peaks_.AREAMAXORG, 160);
}

TEST_F(SimulatedProfileTest, MonochromaticProfileIsSymmetric) {
    options_.MONOCHROM = true;
    AddPeak(30, 1000, 0.005f);  // below 0.01: the "HWB Parameter" width
    PeaksToProfile(scan_, options_, peaks_, false, ProfileSimulationSettings::Of(GetUserSettings()));
    EXPECT_FLOAT_EQ(peaks_.FWHM[1], 0.1f);
    for (int d = 1; d <= 49; ++d) EXPECT_EQ(scan_.IOBS[100 + d], scan_.IOBS[100 - d]) << d;
}

TEST_F(SimulatedProfileTest, AFineStepKeepsTheFlanksOfTheLine) {
    options_.MONOCHROM = true;
    GetUserSettings().Step2Theta = 0.001f;
    AddPeak(30, 1000, 0.1f);
    PeaksToProfile(scan_, options_, peaks_, false, ProfileSimulationSettings::Of(GetUserSettings()));
    ASSERT_EQ(scan_.IOBS.size(), 4001u);
    const std::int32_t top = scan_.IOBS[2000];
    // One FWHM from the centre (100 steps) the line still stands well above the background, and
    // the half height is crossed half a FWHM (50 steps) from the centre on both sides.
    EXPECT_EQ(scan_.IOBS[2100], scan_.IOBS[1900]);
    EXPECT_GT(scan_.IOBS[1900], 50 + (top - 50) / 10);
    const double half = (top - 50) / 2.0 + 50;
    EXPECT_GT(scan_.IOBS[1951], half);
    EXPECT_LT(scan_.IOBS[1949], half);
    EXPECT_GT(scan_.IOBS[2049], half);
    EXPECT_LT(scan_.IOBS[2051], half);
}

TEST_F(SimulatedProfileTest, BackgroundFromThePeakBackgrounds) {
    options_.MONOCHROM = true;
    AddPeak(30, 0, 0.1f, 100);
    AddPeak(31, 0, 0.1f, 200);
    PeaksToProfile(scan_, options_, peaks_, true, ProfileSimulationSettings::Of(GetUserSettings()));
    ASSERT_EQ(scan_.IBACKGR.size(), 251u);  // 28 .. 33
    // Flat at the first peak's level up to it, a straight line to the second, then the value
    // just before the second peak's point.
    EXPECT_EQ(scan_.IBACKGR[0], 100);
    EXPECT_EQ(scan_.IBACKGR[100], 100);
    EXPECT_EQ(scan_.IBACKGR[125], 150);
    EXPECT_EQ(scan_.IBACKGR[149], 198);
    EXPECT_EQ(scan_.IBACKGR[150], 198);
    EXPECT_EQ(scan_.IBACKGR[250], 198);
    EXPECT_EQ(scan_.IOBS, scan_.IBACKGR);  // peaks of height 0
    EXPECT_FLOAT_EQ(peaks_.PEAKBACKGR[2], 200);
}

// One base point makes no line: the background is flat at its level before, at and after the
// peak. So are peaks that all fall on one point of the grid.
TEST_F(SimulatedProfileTest, OneBasePointIsAFlatBackground) {
    options_.MONOCHROM = true;
    struct Case {
        const char* name;
        std::vector<float> positions;
        std::size_t points;
    };
    for (const Case& c : {Case{"one peak", {30}, 201}, Case{"two peaks on one point", {30, 30.004f}, 201}}) {
        SCOPED_TRACE(c.name);
        InitPeakTable(peaks_, GetUserSettings());
        scan_ = TMeasurementParameter{};
        for (const float position : c.positions) AddPeak(position, 1000, 0.1f, 100);
        PeaksToProfile(scan_, options_, peaks_, true, ProfileSimulationSettings::Of(GetUserSettings()));
        ASSERT_EQ(scan_.IBACKGR.size(), c.points);
        EXPECT_EQ(scan_.IBACKGR, TDynamicIntegerarray(c.points, 100));
        // The line stands on that level on both sides.
        EXPECT_EQ(scan_.IOBS.front(), 100);
        EXPECT_EQ(scan_.IOBS.back(), 100);
        EXPECT_EQ(scan_.IMIN, 100);
        // One line stands symmetric about its point; two lines 0.004 apart do not.
        if (c.positions.size() == 1) {
            for (int d = 1; d <= 49; ++d) ASSERT_EQ(scan_.IOBS[100 + d], scan_.IOBS[100 - d]) << d;
        }
    }
    // A step as coarse as twice the margin puts the only base point on the grid's first point.
    GetUserSettings().Step2Theta = 5;
    InitPeakTable(peaks_, GetUserSettings());
    AddPeak(30, 0, 0.1f, 100);
    PeaksToProfile(scan_, options_, peaks_, true, ProfileSimulationSettings::Of(GetUserSettings()));
    EXPECT_EQ(scan_.IBACKGR, TDynamicIntegerarray(scan_.IOBS.size(), 100));
}

TEST_F(SimulatedProfileTest, NoProfileWithoutPeaksOrStep) {
    const TMeasurementParameter fresh = scan_;
    EXPECT_THROW(PeaksToProfile(scan_, options_, peaks_, false, ProfileSimulationSettings::Of(GetUserSettings())), Exception);
    AddPeak(30, 1000, 0.1f);
    GetUserSettings().Step2Theta = 0;
    test::ExpectRaises([&] { PeaksToProfile(scan_, options_, peaks_, false, ProfileSimulationSettings::Of(GetUserSettings())); },
                       "No scan can be simulated from these peaks.");
    GetUserSettings().Step2Theta = 1e-6f;  // 4 million points
    EXPECT_THROW(PeaksToProfile(scan_, options_, peaks_, false, ProfileSimulationSettings::Of(GetUserSettings())), Exception);
    EXPECT_EQ(scan_, fresh);
}

TEST(PeakTableSummary, HeightsInclusionStatusAndVisibleMaxima) {
    TPeakTable peaks;
    peaks.NOOFPEAKS = 4;
    const float positions[] = {10, 20, 30, 40};
    const float heights[] = {-5, 300, 200, 900};
    const float areas[] = {50, 40, 70, 99};
    for (std::int32_t i = 1; i <= 4; ++i) {
        peaks.TWOTHETA[i] = positions[i - 1];
        peaks.PEAKHEIGHT[i] = heights[i - 1];
        peaks.AREA[i] = areas[i - 1];
        peaks.INCLUDED[i] = true;
        peaks.ALPHA2[i] = 1;
    }
    peaks.PEAKHEIGHT[5] = 5000;  // beyond NOOFPEAKS
    peaks.ALPHA2[5] = 2;
    EXPECT_FLOAT_EQ(MaxPeakHeight(peaks), 900);

    bool included = false;
    bool excluded = true;
    CheckPeakInclusion(included, excluded, peaks);
    EXPECT_TRUE(included);
    EXPECT_FALSE(excluded);
    peaks.INCLUDED[2] = false;
    CheckPeakInclusion(included, excluded, peaks);
    EXPECT_TRUE(included);
    EXPECT_TRUE(excluded);

    EXPECT_FALSE(HasKAlpha2OnlyPeaks(peaks));
    peaks.ALPHA2[3] = 2;
    EXPECT_TRUE(HasKAlpha2OnlyPeaks(peaks));

    // Peaks exactly at the ends of the visible range do not count.
    TOptional options;
    options.SCALE = true;
    TMeasurementParameter scan;
    scan.STARTPOSITION = 20;
    scan.ENDPOSITION = 40;
    UpdateVisibleAreaMax(options, peaks, scan);
    EXPECT_FLOAT_EQ(peaks.AREAMAX, 70);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHTMAX, 200);
    scan.STARTPOSITION = 41;
    scan.ENDPOSITION = 50;
    UpdateVisibleAreaMax(options, peaks, scan);
    EXPECT_FLOAT_EQ(peaks.AREAMAX, 0);
    EXPECT_FLOAT_EQ(peaks.PEAKHEIGHTMAX, 0);
    options.SCALE = false;
    peaks.AREAMAXORG = 123;
    UpdateVisibleAreaMax(options, peaks, scan);
    EXPECT_FLOAT_EQ(peaks.AREAMAX, 123);

    TPeakTable empty;
    EXPECT_FLOAT_EQ(MaxPeakHeight(empty), 0);
    EXPECT_FLOAT_EQ(RunningMean(10, 4, 2), 6);
    EXPECT_FLOAT_EQ(RunningMean(7, 0, 0), 7);
}

}  // namespace
}  // namespace qv
