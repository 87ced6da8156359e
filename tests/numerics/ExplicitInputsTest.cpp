// The numerics take what they read from outside (instrument defaults, simulation settings, the
// notifier, the random source) as arguments: given ones win over the user settings and the
// installed notifier, and work on other threads draws from sources of its own.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RecordBuilders.h"
#include "core/CalibrationSets.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/CalibrationFit.h"
#include "numerics/GridResampling.h"
#include "numerics/ProfileModel.h"
#include "numerics/ScanOperations.h"
#include "numerics/SimulatedProfile.h"
#include "numerics/SingleMath.h"

namespace qv {
namespace {

TMeasurementParameter Scan(const std::vector<std::int32_t>& counts) {
    TMeasurementParameter scan = test::ScanOfCounts(counts, 10, 0.02f);
    scan.SCANSTEPTIME = 1;
    scan.ANODEMATERIAL = 1;
    return scan;
}

std::vector<std::int32_t> Counts(int n) {
    std::vector<std::int32_t> counts;
    for (int i = 0; i < n; ++i) counts.push_back(50 + (i * 37) % 400);
    return counts;
}

// User settings that every case below contradicts, and an installed notifier that must stay
// silent.
class ExplicitInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        TUserSettings& s = GetUserSettings();
        s.ReadFrom(empty);
        s.InstrumentDefaults.MaximumCounts = 0;  // no limit
        s.InstrumentDefaults.TimePerStep = 9;
        s.Step2Theta = 0.5f;
        s.EtaParameter = 0.9f;
        s.HwbParameter = 0.3f;
        s.BackgroundCounts = 7;
    }
    void TearDown() override {
        EXPECT_TRUE(installed_.Empty());
        FreeUserSettings();
    }

    RecordingNotifier installed_;
    ScopedThreadNotifier scoped_{installed_};
    RecordingNotifier given_;
};

TEST_F(ExplicitInputsTest, ScaleDownTakesTheGivenMaximumAndNotifier) {
    TMeasurementParameter scan = Scan({100, 4000, 2, 0});
    ASSERT_TRUE(ScaleDownToMaximumCounts(scan, 1000, given_));
    EXPECT_EQ(scan.IOBS, (TDynamicIntegerarray{25, 1000, 0, 0}));
    ASSERT_EQ(given_.Events().size(), 1u);
    EXPECT_EQ(given_.Events()[0].kind, RecordingNotifier::Kind::Info);
}

TEST_F(ExplicitInputsTest, GridTakesTheGivenTimePerStepAndNotifier) {
    TMeasurementParameter first = Scan(Counts(101));
    first.SCANSTEPTIME = 0;  // no time of its own: the default's
    TInstrumentDefaults defaults;
    defaults.TimePerStep = 1.5f;
    TMeasurementParameter result;
    CombineScansOnGrid(first, first, result, false, false, TCalibrationSet{}, 0, 0.01f, 0, defaults, given_);
    EXPECT_FLOAT_EQ(result.SCANSTEPTIME, 1.5f);
    EXPECT_FALSE(given_.Empty());  // status and progress
}

TEST_F(ExplicitInputsTest, SimulationTakesTheGivenSettings) {
    auto peaks = std::make_unique<TPeakTable>();
    peaks->NOOFPEAKS = 1;
    peaks->TWOTHETA[1] = 30;
    peaks->PEAKHEIGHT[1] = 1000;
    peaks->FWHM[1] = 0;  // the "HWB Parameter" steps in
    TOptional options;
    options.MONOCHROM = true;
    options.TIPWIDTHTOFWHM = 1;
    TMeasurementParameter scan;
    PeaksToProfile(scan, options, *peaks, false, ProfileSimulationSettings{0.02f, 50, 0.5f, 0.1f});
    EXPECT_FLOAT_EQ(scan.STEP, 0.02f);
    EXPECT_EQ(scan.NOOFDATAPOINTS, 201);
    EXPECT_FLOAT_EQ(peaks->FWHM[1], 0.1f);
    EXPECT_FLOAT_EQ(peaks->PEAKBACKGR[1], 50);
    EXPECT_EQ(scan.IBACKGR.front(), 50);
}

TEST_F(ExplicitInputsTest, FitStartCheckWarnsThroughTheGivenNotifier) {
    auto peaks = std::make_unique<TPeakTable>();
    EXPECT_FALSE(CheckProfileFitStartPeaks(*peaks, 20, 30, given_));  // no peaks in the range
    EXPECT_EQ(given_.Messages(MsgKind::Warning).size(), 1u);
}

TEST_F(ExplicitInputsTest, CalibrationFitReportsThroughTheGivenNotifier) {
    const std::vector<long double> x{10, 20, 30}, y{10.1L, 20.1L, 30.2L}, sig{1, 1, 1};
    FitVector a{};
    FitMatrix covar{};
    long double chi = 0;
    std::uint8_t status = 0;
    FitIndexList lista{0, 1, 1};  // a coefficient listed twice
    LinearLeastSquaresFit(x, y, sig, a, 2, lista, 2, covar, chi, status, given_);
    EXPECT_EQ(status, kFitPermutation1);
    EXPECT_EQ(given_.MessageTexts(), std::vector<std::string>{"Improper permutation in array 1"});
}

TEST(RandomSource, SourcesDrawIndependentlyOfEachOtherAndOfTheProcessSource) {
    RandomSource a(11);
    RandomSource b(11);
    std::vector<float> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(a.PoissonDeviate(i % 2 ? 4.5f : 60.0f));
        RandomUniform();  // the process source moves on in between
        b.Uniform();
    }
    RandomSource c(11);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(c.PoissonDeviate(i % 2 ? 4.5f : 60.0f), first[static_cast<std::size_t>(i)]);

    // The process functions draw from the process source, seeded like any other.
    SeedRandom(11);
    ResetPoissonDeviate(-1);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(PoissonDeviate(i % 2 ? 4.5f : 60.0f), first[static_cast<std::size_t>(i)]);
}

TEST(RandomSource, NoiseOnWorkerThreadsRepeatsTheSingleThreadedResult) {
    const TMeasurementParameter clean = Scan(Counts(2000));
    const auto noisy = [&](std::uint64_t seed) {
        TMeasurementParameter scan = clean;
        RandomSource source(seed);
        AddPoissonNoise(scan, 1, source);
        return scan.IOBS;
    };
    const std::vector<std::int32_t> expected1 = noisy(1);
    const std::vector<std::int32_t> expected2 = noisy(2);
    ASSERT_NE(expected1, expected2);

    std::vector<std::int32_t> result1;
    std::vector<std::int32_t> result2;
    std::thread t1([&] { result1 = noisy(1); });
    std::thread t2([&] { result2 = noisy(2); });
    t1.join();
    t2.join();
    EXPECT_EQ(result1, expected1);
    EXPECT_EQ(result2, expected2);
}

}  // namespace
}  // namespace qv
