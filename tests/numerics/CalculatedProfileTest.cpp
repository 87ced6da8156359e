#include "numerics/CalculatedProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/Anodes.h"
#include "core/UserSettings.h"
#include "core/Errors.h"

namespace qv {
namespace {

constexpr float kStart = 20.0f;
constexpr float kStep = 0.02f;
constexpr std::size_t kPoints = 1001;  // 20..40 degrees
constexpr float kEnd = kStart + (kPoints - 1) * kStep;

// One peak at point index `at` of the grid above, origin 3, Kα1.
TPeakTable OnePeak(float at, float fwhm = 0.1f, float area = 100000.0f) {
    TPeakTable t;
    t.NOOFPEAKS = 1;
    t.TWOTHETA[1] = kStart + at * kStep;
    t.FWHM[1] = fwhm;
    t.AREA[1] = area;
    t.ALPHA2[1] = 1;
    t.SOURCE[1] = 3;
    return t;
}

TOptional Monochromatic() {
    TOptional o;
    o.MONOCHROM = true;
    o.RADIATION = 1.540598f;
    o.KA2KA1RATIO = 0.5f;
    return o;
}

TDynamicIntegerarray Profile(const TPeakTable& t, const TOptional& o) {
    TDynamicIntegerarray calc(kPoints, 0);
    AddPeakProfiles(t, o, 0.6f, TInstrumentDefaults{}, ProfileGrid{kStart, kEnd, kStep, 0}, calc);
    return calc;
}

TEST(CalculatedProfile, EachLineCoversExactly81PointsAroundItsPosition) {
    const TDynamicIntegerarray calc = Profile(OnePeak(500), Monochromatic());
    // Index k holds the profile at start + k * step: the maximum stands at the peak's own point.
    EXPECT_EQ(std::max_element(calc.begin(), calc.end()) - calc.begin(), 500);
    EXPECT_EQ(calc[499], calc[501]);
    std::size_t covered = 0;
    for (std::int32_t c : calc) covered += c != 0;
    EXPECT_EQ(covered, 81u);
    EXPECT_GT(calc[460], 0);
    EXPECT_EQ(calc[459], 0);
    EXPECT_GT(calc[540], 0);
    EXPECT_EQ(calc[541], 0);
}

TEST(CalculatedProfile, PeaksThatAddNothing) {
    struct Case {
        const char* what;
        void (*change)(TPeakTable&);
    };
    const Case cases[] = {
        {"FWHM 0.01", [](TPeakTable& t) { t.FWHM[1] = 0.01f; }},
        {"pure Kα2", [](TPeakTable& t) { t.ALPHA2[1] = 2; }},
        {"pattern calculation", [](TPeakTable& t) { t.SOURCE[1] = 1; }},
        {"Rietveld refinement", [](TPeakTable& t) { t.SOURCE[1] = 2; }},
        {"calculated from lattice", [](TPeakTable& t) { t.SOURCE[1] = 10; }},
        {"at the start", [](TPeakTable& t) { t.TWOTHETA[1] = kStart; }},
        {"at the end", [](TPeakTable& t) { t.TWOTHETA[1] = kEnd; }},
    };
    for (const Case& c : cases) {
        TPeakTable t = OnePeak(500);
        c.change(t);
        const TDynamicIntegerarray calc = Profile(t, Monochromatic());
        EXPECT_TRUE(std::all_of(calc.begin(), calc.end(), [](std::int32_t v) { return v == 0; })) << c.what;
    }
    for (std::uint8_t source : {0, 4, 9}) {
        TPeakTable t = OnePeak(500);
        t.SOURCE[1] = source;
        const TDynamicIntegerarray calc = Profile(t, Monochromatic());
        EXPECT_GT(calc[500], 0) << "origin " << int(source);
    }
}

TEST(CalculatedProfile, KAlpha2TwinOnlyWithoutMonochromator) {
    // At 130 degrees the doublet lies about 0.6 degrees apart.
    const ProfileGrid grid{120.0f, 140.0f, kStep, 0};
    TPeakTable t = OnePeak(0, 0.05f);
    t.TWOTHETA[1] = 130.0f;
    TOptional o = Monochromatic();
    o.MONOCHROM = false;
    TDynamicIntegerarray both(kPoints, 0), single(kPoints, 0);
    AddPeakProfiles(t, o, 0.6f, TInstrumentDefaults{}, grid, both);
    AddPeakProfiles(t, Monochromatic(), 0.6f, TInstrumentDefaults{}, grid, single);
    float kAlpha2 = 0, kBeta = 0;
    GetKAlpha2ForKAlpha1(o.RADIATION, TInstrumentDefaults{}, kAlpha2, kBeta);
    const float x2 = 2 * ArcSinDeg(SinDeg(130.0f / 2) * kAlpha2 / o.RADIATION);
    const auto twin = static_cast<long>(std::lround((x2 - grid.Start) / kStep));
    ASSERT_GT(twin, 520);
    EXPECT_EQ(std::max_element(both.begin() + 510, both.end()) - both.begin(), twin);
    // The twin has half the area: about half the height of the Kα1 line above the Kα1 tail.
    const auto k = static_cast<std::size_t>(twin);
    EXPECT_NEAR(both[k] - single[k], single[500] / 2.0, single[500] * 0.05);
}

TEST(CalculatedProfile, LinesNearTheEndsContributeOnlyInside) {
    TPeakTable t = OnePeak(3);
    t.NOOFPEAKS = 2;
    t.TWOTHETA[2] = kStart + (kPoints - 3) * kStep;
    t.FWHM[2] = 0.1f;
    t.AREA[2] = 100000;
    t.SOURCE[2] = 3;
    const TDynamicIntegerarray calc = Profile(t, Monochromatic());
    ASSERT_EQ(calc.size(), kPoints);
    EXPECT_EQ(std::max_element(calc.begin(), calc.begin() + 20) - calc.begin(), 3);
    EXPECT_EQ(std::max_element(calc.end() - 20, calc.end()) - calc.begin(), static_cast<long>(kPoints - 3));
}

TMeasurementParameter ProfileScanOf(std::size_t n, float average) {
    TMeasurementParameter s;
    s.STARTPOSITIONORG = s.STARTPOSITION = kStart;
    s.STEP = kStep;
    s.ENDPOSITIONORG = s.ENDPOSITION = kStart + static_cast<float>(n - 1) * kStep;
    s.IOBS.assign(n, 10);
    s.NOOFDATAPOINTS = static_cast<std::int32_t>(n);
    s.AVERAGE = average;
    return s;
}

TEST(CalculatedProfile, ScanWithoutProfileOrBackgroundGetsWholeProfileOverFlatBackground) {
    TMeasurementParameter s = ProfileScanOf(kPoints, 12.5f);
    // Only the window 100..199 is shown, but a scan without ICALC gets the whole profile.
    s.ADDON = 100;
    s.NOOFDATAPOINTS = 100;
    s.STARTPOSITION = kStart + 100 * kStep;
    s.ENDPOSITION = kStart + 199 * kStep;
    GenerateScanProfile(s, OnePeak(500), Monochromatic(), 0.6f, TInstrumentDefaults{}, false);
    ASSERT_EQ(s.IBACKGR.size(), kPoints);
    EXPECT_EQ(s.IBACKGR[0], 12);  // round(12.5) to even
    EXPECT_EQ(s.ICALC[0], 12);
    EXPECT_GT(s.ICALC[500], 1000);
    EXPECT_EQ(s.IMAXORG, s.ICALC[500]);
}

TEST(CalculatedProfile, ProfileAboveTheCountRangeStopsAtTheLargestCount) {
    // A fit on a scan holding a count of 2^31 - 1 gives a line far above what a count holds;
    // its background level is the largest count itself.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    TMeasurementParameter s = ProfileScanOf(kPoints, static_cast<float>(kMax));
    GenerateScanProfile(s, OnePeak(500, 0.1f, 1e12f), Monochromatic(), 0.6f, TInstrumentDefaults{}, true);
    ASSERT_EQ(s.ICALC.size(), kPoints);
    EXPECT_EQ(s.IBACKGR[0], kMax);
    EXPECT_EQ(s.ICALC[0], kMax);
    EXPECT_EQ(s.ICALC[500], kMax);
    EXPECT_EQ(s.IMAXORG, kMax);
}

TEST(CalculatedProfile, WindowRecomputesOnlyTheShownPoints) {
    TMeasurementParameter s = ProfileScanOf(kPoints, 0);
    s.ICALC.assign(kPoints, 7);
    s.IBACKGR.assign(kPoints, 1);
    s.ADDON = 400;
    s.NOOFDATAPOINTS = 200;
    s.STARTPOSITION = kStart + 400 * kStep;
    s.ENDPOSITION = kStart + 599 * kStep;
    GenerateScanProfile(s, OnePeak(500), Monochromatic(), 0.6f, TInstrumentDefaults{}, false);
    EXPECT_EQ(s.ICALC[0], 7);
    EXPECT_EQ(s.ICALC[399], 7);
    EXPECT_EQ(s.ICALC[400], 1 + 0);
    EXPECT_EQ(std::max_element(s.ICALC.begin(), s.ICALC.end()) - s.ICALC.begin(), 500);
}

TEST(CalculatedProfile, ProfileAndBackgroundOfDifferentLengthsFail) {
    TMeasurementParameter s = ProfileScanOf(50, 0);
    s.ICALC.assign(50, 0);
    s.IBACKGR.assign(49, 0);
    try {
        GenerateScanProfile(s, OnePeak(25), Monochromatic(), 0.6f, TInstrumentDefaults{}, true);
        FAIL() << "no assertion";
    } catch (const AssertionFailure& e) {
        EXPECT_NE(std::string(e.what()).find("GenerateProfile: Icalc <> IBackground."), std::string::npos);
    }
}

}  // namespace
}  // namespace qv
