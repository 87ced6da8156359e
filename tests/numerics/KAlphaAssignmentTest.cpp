#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/DocumentOptions.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/KAlphaAssignment.h"

namespace qv {
namespace {

struct Peak {
    float position;
    float tipWidth;
    float area;
};

// The statuses AssignKAlphaPeaks gives the peaks (Cu radiation, ratio 0.5, range 5..150,
// step 0.02), every peak starting from status 0.
std::vector<std::int32_t> Assign(const std::vector<Peak>& list, float ratio = 0.5f,
                                 float kAlpha1 = 1.540598f, float kAlpha2 = 1.544426f) {
    TPeakTable peaks;
    peaks.NOOFPEAKS = static_cast<std::int32_t>(list.size());
    for (std::int32_t i = 1; i <= peaks.NOOFPEAKS; ++i) {
        const Peak& p = list[static_cast<std::size_t>(i - 1)];
        peaks.TWOTHETA[i] = p.position;
        peaks.TIPWIDTH[i] = p.tipWidth;
        peaks.AREA[i] = p.area;
        peaks.ALPHA2[i] = 0;
    }
    TOptional options;
    options.RADIATION = kAlpha1;
    options.KALPHA2 = kAlpha2;
    options.KA2KA1RATIO = ratio;
    AssignKAlphaPeaks(1, peaks, options, 5, 150, 0.02f, GetUserSettings().InstrumentDefaults);
    std::vector<std::int32_t> statuses;
    for (std::int32_t i = 1; i <= peaks.NOOFPEAKS; ++i) statuses.push_back(peaks.ALPHA2[i]);
    return statuses;
}

class KAlphaAssignmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
    }
    void TearDown() override { FreeUserSettings(); }
    test::TempConfig config_;
};

TEST_F(KAlphaAssignmentTest, DoubletsResolvedUnresolvedAndWeak) {
    struct Case {
        const char* what;
        std::vector<Peak> peaks;
        std::vector<std::int32_t> statuses;
    };
    const Case cases[] = {
        {"resolved doublet and a single line", {{30.0f, 0.05f, 1000}, {30.077f, 0.05f, 500}, {50.0f, 0.05f, 800}},
         {1, 2, 1}},
        // The second peak is the last one and cannot be found as a partner; the last step
        // recognises it as the Kalpha2 line of the stronger first peak.
        {"doublet alone", {{30.0f, 0.05f, 1000}, {30.077f, 0.05f, 500}}, {3, 2}},
        {"unresolved doublet", {{30.0f, 0.2f, 1000}, {60.0f, 0.05f, 1000}}, {3, 1}},
        {"weak line", {{100.0f, 0.05f, 100}, {120.0f, 0.05f, 100}}, {1, 1}},
        {"strong unresolved line", {{100.0f, 0.05f, 1000}, {120.0f, 0.05f, 100}}, {3, 1}},
        {"last peak below 40 degrees", {{20.0f, 0.05f, 1000}, {35.0f, 0.05f, 100}}, {3, 3}},
        // A weaker peak at the Kalpha1 position of the last one does not make it a Kalpha2 line.
        {"weaker partner", {{30.0f, 0.05f, 100}, {30.077f, 0.05f, 500}}, {1, 3}},
        // A partner clearly stronger than its supposed Kalpha1 line is examined again: too weak
        // to have a Kalpha2 line of its own, it becomes a Kalpha1 line.
        {"partner too strong", {{30.0f, 0.05f, 10}, {30.077f, 0.05f, 150}, {50.0f, 0.05f, 800}}, {1, 1, 1}},
        {"partner weak enough", {{30.0f, 0.05f, 1000}, {30.077f, 0.05f, 150}, {50.0f, 0.05f, 800}}, {1, 2, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Assign(c.peaks), c.statuses) << c.what;
}

TEST_F(KAlphaAssignmentTest, OnePeakIsLeftAlone) {
    EXPECT_EQ(Assign({{30.0f, 0.05f, 1000}}), std::vector<std::int32_t>{0});
}

TEST_F(KAlphaAssignmentTest, WavelengthsOfNoAnodeAreTheUsersDefaults) {
    // The options' wavelengths (no anode, ratio 2) would put no partner near 30.077; the
    // user's default Cu wavelengths do.
    GetUserSettings().InstrumentDefaults.KAlpha1Wavelength = 1.540598f;
    GetUserSettings().InstrumentDefaults.KAlpha2Wavelength = 1.544426f;
    EXPECT_EQ(Assign({{30.0f, 0.05f, 1000}, {30.077f, 0.05f, 500}, {50.0f, 0.05f, 800}}, 0.5f, 1.2f, 2.4f),
              (std::vector<std::int32_t>{1, 2, 1}));
}

}  // namespace
}  // namespace qv
