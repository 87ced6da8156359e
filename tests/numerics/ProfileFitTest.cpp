#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "core/Anodes.h"
#include "core/DocumentOptions.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/PeakTable.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "numerics/KAlpha2Line.h"
#include "numerics/ProfileFit.h"
#include "numerics/ProfileModel.h"
#include "numerics/ScanOperations.h"
#include "numerics/SingleMath.h"

namespace qv {
namespace {


// Default user settings (read from an empty store), Cu radiation, and a cleared peak table.
class ProfileFitTest : public ::testing::Test {
public:
    void SetUp() override {
        SettingsStore empty;
        GetUserSettings().ReadFrom(empty);
        InitOptional(options, GetUserSettings());
        options.MONOCHROM = false;
        options.RADIATIONTYPE = 1;
        options.RADIATION = 1.540598f;
        options.KALPHA2 = 1.544426f;
        options.STARTA2A1 = 0.5f;
        options.STARTSHAPE = 0.5f;
        options.DAMPEN = 1;
        options.USEAVAILBACK = false;
        options.WEIGTSCEME = 0;
        InitPeakTable(*peaks, GetUserSettings());
    }
    void TearDown() override { FreeUserSettings(); }

    // Appends a peak; the table stays sorted when the caller appends in ascending order.
    std::int32_t AddPeak(float position, float fwhm, float area, std::uint8_t source = 3, std::int32_t status = 1) {
        TPeakTable& t = *peaks;
        const std::int32_t i = ++t.NOOFPEAKS;
        t.TWOTHETA[i] = position;
        t.FWHM[i] = fwhm;
        t.AREA[i] = area;
        t.SOURCE[i] = source;
        t.ALPHA2[i] = status;
        return i;
    }

    TOptional options;
    std::unique_ptr<TPeakTable> peaks = std::make_unique<TPeakTable>();  // half a megabyte
};

// A scan of n points from start with counts(x), the whole scan visible.
TMeasurementParameter MakeFitScan(float start, float step, std::int32_t n, const std::function<double(double)>& counts) {
    TMeasurementParameter scan;
    for (std::int32_t i = 0; i < n; ++i)
        scan.IOBS.push_back(static_cast<std::int32_t>(std::nearbyint(counts(start + static_cast<double>(i) * step))));
    scan.STEP = step;
    scan.STARTPOSITION = start;
    scan.ENDPOSITION = start + step * static_cast<float>(n - 1);
    ResetVisibleRange(scan);
    scan.IMAX = MaxOfCounts(scan.IOBS);
    return scan;
}

// The positions the document window hands to the fit: STARTPOSITION + i * STEP as floats.
std::vector<float> PositionsOf(const TMeasurementParameter& scan) {
    std::vector<float> positions;
    for (std::int32_t i = 0; i < scan.NOOFDATAPOINTS; ++i)
        positions.push_back(scan.STARTPOSITION + static_cast<float>(i) * scan.STEP);
    return positions;
}

// The state a caller keeps between the steps of a fit.
struct FitState {
    ProfileFitMatrix curvature;
    ProfileFitMatrix covariance;
    ProfileFitVector gradient{};
    ProfileFitVector parameters{};
    FitRefinementList list{};
    std::int32_t m = 0;
    std::int32_t f = 0;
    long double lambda = -0.1L;
    long double chiSquare = 0;
    long double previousChiSquare = 0;
    long double trialChiSquare = 0;
    std::uint8_t error = 0;

    void Step(const TOptional& options, TMeasurementParameter& scan, const TPeakTable& peaks,
              const std::vector<float>& positions) {
        RunProfileFit(m, f, curvature, trialChiSquare, gradient, previousChiSquare, options, scan, peaks, error,
                      lambda, covariance, list, parameters, positions, chiSquare);
    }
};

// A staged fit over the visible range as the document window runs it: background first, then
// widths (cycle 3), positions (6) and areas (8), each cycle's result written back and checked,
// and a last undamped step for the covariance and the agreement indices.
void RunStagedFit(TMeasurementParameter& scan, TPeakTable& peaks, const TOptional& options, std::int32_t cycles,
                  FitState& s) {
    const float from = scan.STARTPOSITION;
    const float to = scan.ENDPOSITION;
    const std::vector<float> positions = PositionsOf(scan);
    if (scan.ICALC.empty()) scan.ICALC.resize(scan.IOBS.size());
    DeleteKAlpha2PeaksInRange(peaks, from, to);
    const auto setUp = [&] {
        SortPeakTable(peaks, 1, peaks.NOOFPEAKS);
        CountPeaksInRange(peaks, from, to);
        BuildParameterVector(s.m, s.f, peaks, options, s.parameters, s.list);
        s.lambda = -0.1L;
    };
    for (std::int32_t n = 1; n <= cycles; ++n) {
        if (n == 1 || n == 3 || n == 6 || n == 8) {
            peaks.REFINEB1 = peaks.REFINEB2 = peaks.REFINEB3 = true;
            peaks.REFINEWIDTH = n >= 3;
            peaks.REFINEPOSITION = n >= 6;
            peaks.REFINEAREA = n >= 8;
            setUp();
        }
        s.Step(options, scan, peaks, positions);
        ASSERT_EQ(s.error, 0) << "cycle " << n;
        StoreFittedParameters(true, s.parameters, s.covariance, options.TIPWIDTHTOFWHM, scan, peaks);
        if (!CheckFitParameters(s.parameters, peaks, from, to)) setUp();
    }
    s.lambda = 0;
    s.Step(options, scan, peaks, positions);
    ASSERT_EQ(s.error, 0);
    CalculateRValues(s.f, peaks, scan, options);
    StoreFittedParameters(true, s.parameters, s.covariance, options.TIPWIDTHTOFWHM, scan, peaks);
}

// ---- Profile functions -----------------------------------------------------------------------

TEST(ProfileFunctions, PseudoVoigtHasItsFullWidthAtHalfMaximum) {
    for (const float eta : {0.0f, 0.4f, 1.0f}) {
        const float top = PseudoVoigt(100, 0.2f, 30, 30, eta, kSqrtPi, kGaussFactor);
        const float expected = 100 * (eta * 2 / (std::numbers::pi_v<float> * 0.2f) + (1 - eta) * kGaussFactor / (0.2f * kSqrtPi));
        EXPECT_NEAR(top, expected, 1e-3f * expected) << "eta " << eta;
        EXPECT_NEAR(PseudoVoigt(100, 0.2f, 30, 30.1f, eta, kSqrtPi, kGaussFactor), top / 2, 1e-4f * top);
        EXPECT_NEAR(PseudoVoigt(100, 0.2f, 30, 29.9f, eta, kSqrtPi, kGaussFactor), top / 2, 1e-4f * top);
    }
}

TEST(ProfileFunctions, ProfileOldShapes) {
    EXPECT_DOUBLE_EQ(ProfileOld(4, 1, 1, 0, 0, 1, 1, 0.5f), 1.0);
    // At u = 1 with C1 = 1 the Lorentz kinds fall to 1/2, 1/4 and 1/2^1.5 of their top A*C2/W.
    EXPECT_DOUBLE_EQ(ProfileOld(1, 6, 2, 10, 12, 1, 3, 0), 9.0 / 2);
    EXPECT_DOUBLE_EQ(ProfileOld(2, 6, 2, 10, 12, 1, 3, 0), 9.0 / 4);
    EXPECT_NEAR(ProfileOld(3, 6, 2, 10, 12, 1, 3, 0), 9.0 / std::pow(2.0, 1.5), 1e-12);
    for (const std::int32_t nr : {0, 6, -1}) {
        SCOPED_TRACE(nr);
        test::ExpectRaises([nr] { ProfileOld(nr, 1, 1, 0, 0, 1, 1, 0.5f); }, "_Powder - ProfileOld: Nr. out of range!");
    }
}

TEST(ProfileFunctions, BackgroundValueIsZeroOnArithmeticErrors) {
    EXPECT_FLOAT_EQ(BackgroundValue(2, 3, 4, 2), 12.0f);
    EXPECT_EQ(BackgroundValue(2, 3, 4, 0), 0.0f);
    EXPECT_EQ(BackgroundValue(0, 0, 3e38f, 10), 0.0f);  // beyond the float range
}

// ---- Model -----------------------------------------------------------------------------------

// Two peaks with Kalpha2 lines under a sloping background.
ProfileFitVector TwoPeakParameters(long double eta) {
    ProfileFitVector p{};
    p[kFitB1] = 50;
    p[kFitB2] = 10;
    p[kFitB3] = 0.5L;
    p[kFitRatio] = 0.5L;
    p[kFitEta] = eta;
    p[FitAreaIndex(0)] = 1000;
    p[FitPositionIndex(0)] = 40;
    p[FitWidthIndex(0)] = 0.08L;
    p[FitAreaIndex(1)] = 300;
    p[FitPositionIndex(1)] = 40.3L;
    p[FitWidthIndex(1)] = 0.1L;
    return p;
}

TEST_F(ProfileFitTest, ModelLineIsTheLineShapeOfProfileOld) {
    // One peak, no Kalpha2 share, no background: A * V, which ProfileOld kind 5 gives with the
    // constants the document window passes.
    ProfileFitVector p{};
    p[kFitEta] = 0.3L;
    p[FitAreaIndex(0)] = 500;
    p[FitPositionIndex(0)] = 25;
    p[FitWidthIndex(0)] = 0.07L;
    auto constants = std::make_unique<ProfileModelConstants>();
    *constants = PrepareProfileModel(options, 8, p);
    for (const float x : {25.0f, 24.97f, 25.05f, 25.3f}) {
        long double y = 0;
        ProfileFitVector d{};
        ProfileModel(x, p, *constants, y, d);
        const double expected = ProfileOld(5, 500, 0.07, 25, x, 1.09732401, 1.204119983, 0.3f);
        EXPECT_NEAR(static_cast<double>(y), expected, 1e-6 * (std::fabs(expected) + 1)) << "x " << x;
    }
}

TEST_F(ProfileFitTest, ModelDerivativesMatchDifferenceQuotients) {
    // Two overlapping peaks at 40 degrees (also at eta = 1, where the Gauss part vanishes), and
    // a broad peak at 140 degrees, where the Kalpha2 line moves 2 % faster than its Kalpha1 line.
    ProfileFitVector highAngle{};
    highAngle[kFitB2] = 10;
    highAngle[kFitRatio] = 0.5L;
    highAngle[kFitEta] = 0.6L;
    highAngle[FitAreaIndex(0)] = 1000;
    highAngle[FitPositionIndex(0)] = 140;
    highAngle[FitWidthIndex(0)] = 0.3L;
    struct Case {
        ProfileFitVector parameters;
        std::int32_t m;
        std::vector<float> points;
        long double positionStep;  // positions move the Kalpha2 line through a float routine
    };
    const std::vector<Case> cases = {
        {TwoPeakParameters(0.6L), 11, {39.9f, 40.0f, 40.05f, 40.12f, 40.35f}, 1e-3L},
        {TwoPeakParameters(1.0L), 11, {39.9f, 40.0f, 40.05f, 40.12f, 40.35f}, 1e-3L},
        {highAngle, 8, {139.8f, 140.0f, 140.5f, 141.0f, 141.3f}, 1e-2L},
    };
    for (const Case& c : cases) {
        const ProfileFitVector& p = c.parameters;
        auto constants = std::make_unique<ProfileModelConstants>();
        *constants = PrepareProfileModel(options, c.m, p);
        const auto modelAt = [&](const ProfileFitVector& q, float x) {
            auto k = std::make_unique<ProfileModelConstants>();
            *k = PrepareProfileModel(options, c.m, q);
            long double y = 0;
            ProfileFitVector unused{};
            ProfileModel(x, q, *k, y, unused);
            return y;
        };
        // Each parameter's derivatives at the points, and their largest magnitude as the scale of
        // the comparison (a derivative near zero is a difference of large terms).
        std::vector<ProfileFitVector> analytic(c.points.size());
        ProfileFitVector scale{};
        for (std::size_t n = 0; n < c.points.size(); ++n) {
            long double y = 0;
            ProfileModel(c.points[n], p, *constants, y, analytic[n]);
            for (std::int32_t i = 0; i < c.m; ++i) scale[i] = std::max(scale[i], std::fabs(analytic[n][i]));
        }
        for (std::size_t n = 0; n < c.points.size(); ++n) {
            const float x = c.points[n];
            for (std::int32_t i = 0; i < c.m; ++i) {
                ASSERT_TRUE(std::isfinite(analytic[n][i])) << "parameter " << i;
                const bool position = i >= 5 && (i - 5) % 3 == 1;
                const long double h = position ? c.positionStep : 1e-7L * std::max(std::fabs(p[i]), 1.0L);
                ProfileFitVector up = p;
                ProfileFitVector down = p;
                up[i] += h;
                down[i] -= h;
                const long double numeric = (modelAt(up, x) - modelAt(down, x)) / (2 * h);
                EXPECT_NEAR(static_cast<double>(analytic[n][i]), static_cast<double>(numeric),
                            2e-3 * static_cast<double>(scale[i]) + 1e-9)
                    << "parameter " << i << " at " << x << " eta " << static_cast<double>(p[kFitEta]);
            }
        }
    }
}

TEST_F(ProfileFitTest, ModelCutsEachLineOffOnItsOwn) {
    // At 2-theta 150 the Kalpha2 line of a narrow peak lies far beyond the cut-off from the
    // Kalpha1 line; the Kalpha1 line keeps its full height all the same.
    ProfileFitVector p{};
    p[kFitRatio] = 0.5L;
    p[kFitEta] = 0.5L;
    p[FitAreaIndex(0)] = 1000;
    p[FitPositionIndex(0)] = 150;
    p[FitWidthIndex(0)] = 0.05L;
    auto constants = std::make_unique<ProfileModelConstants>();
    *constants = PrepareProfileModel(options, 8, p);
    ASSERT_GT(constants->Peaks[0].Position2 - 150, 10 * 0.05);
    long double y = 0;
    ProfileFitVector d{};
    ProfileModel(150, p, *constants, y, d);
    const long double top = 1000 * (0.5L * 2 / std::numbers::pi_v<long double> / 0.05L + 0.5L * 0.619098790876613487L / 0.05L);
    EXPECT_NEAR(static_cast<double>(y), static_cast<double>(top), 1e-6 * static_cast<double>(top));
    EXPECT_EQ(d[kFitRatio], 0);  // the Kalpha2 line is cut off here
    ProfileModel(static_cast<float>(constants->Peaks[0].Position2), p, *constants, y, d);
    EXPECT_NEAR(static_cast<double>(y), static_cast<double>(top / 2), 1e-6 * static_cast<double>(top));

    // Where (d/w)^2 >= 90 for both lines the peak adds nothing and has no derivatives.
    ProfileModel(150 - 0.05f * 9.5f, p, *constants, y, d);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(d[FitAreaIndex(0)], 0);
    EXPECT_EQ(d[FitWidthIndex(0)], 0);

    // At x = 0 the 1/x term is left out instead of dividing by zero.
    p[kFitB1] = 5;
    p[kFitB2] = 7;
    *constants = PrepareProfileModel(options, 8, p);
    ProfileModel(0, p, *constants, y, d);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(d[kFitB1], 0);
}

// ---- Start checks, range bookkeeping ---------------------------------------------------------

TEST_F(ProfileFitTest, StartChecks) {
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    const std::string invalidSource =
        "Only peaks from peak search or manually inserted peaks\rare valid start parameters for profile "
        "fitting!\rPlease first execute a peak search or insert peaks.";
    struct Case {
        const char* name;
        std::function<void(ProfileFitTest&)> fill;
        float from, to;
        bool result;
        std::string warning;
    };
    const auto peaksFrom = [](std::int32_t count) {
        return [count](ProfileFitTest& t) {
            for (std::int32_t k = 0; k < count; ++k) t.AddPeak(10.5f + 0.5f * static_cast<float>(k), 0.1f, 100);
        };
    };
    const std::vector<Case> cases = {
        {"65 peaks", peaksFrom(65), 10, 50, true, ""},
        {"66 peaks", peaksFrom(66), 10, 50, false, "Too many peaks in the visible range."},
        {"no peaks", [](ProfileFitTest&) {}, 10, 50, false, "No peaks in the visible range."},
        {"peaks on the ends and Kalpha2 peaks do not count",
         [](ProfileFitTest& t) {
             t.AddPeak(10, 0.1f, 100);
             t.AddPeak(20, 0.1f, 100, 0, 2);  // a pure Kalpha2 peak of any source is passed over
             t.AddPeak(50, 0.1f, 100);
         },
         10, 50, false, "No peaks in the visible range."},
        {"pattern peaks", [](ProfileFitTest& t) { t.AddPeak(20, 0.1f, 100, 1); }, 10, 50, false, invalidSource},
        {"fitted and manual peaks",
         [](ProfileFitTest& t) {
             t.AddPeak(20, 0.1f, 100, 4);
             t.AddPeak(30, 0.1f, 100, 5);
         },
         10, 50, true, ""},
    };
    for (const Case& c : cases) {
        InitPeakTable(*peaks, GetUserSettings());
        notifier.Clear();
        c.fill(*this);
        EXPECT_EQ(CheckProfileFitStartPeaks(*peaks, c.from, c.to), c.result) << c.name;
        const auto warnings = notifier.Messages(MsgKind::Warning);
        if (c.warning.empty()) {
            EXPECT_TRUE(notifier.Empty()) << c.name;
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.name;
            EXPECT_EQ(warnings[0].text, c.warning) << c.name;
            EXPECT_EQ(warnings[0].buttons, mbOK);
        }
    }
}

TEST_F(ProfileFitTest, StartCheckConfirmsRangesWiderThan40) {
    RecordingNotifier notifier;
    ScopedThreadNotifier scoped(notifier);
    AddPeak(30, 0.1f, 100);
    EXPECT_TRUE(CheckProfileFitStartPeaks(*peaks, 10, 50));  // exactly 40: no question
    EXPECT_TRUE(notifier.Empty());

    notifier.Answer(mbCancel);
    EXPECT_FALSE(CheckProfileFitStartPeaks(*peaks, 10, 50.01f));
    notifier.Answer(mbYes);
    EXPECT_TRUE(CheckProfileFitStartPeaks(*peaks, 10, 50.01f));
    const auto questions = notifier.Messages(MsgKind::Confirmation);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, "You really want to fit this large range?");
    EXPECT_EQ(questions[0].buttons, static_cast<MsgButtons>(mbYes | mbCancel));
}

TEST_F(ProfileFitTest, CountAndDeleteKAlpha2PeaksInRange) {
    AddPeak(5, 0.1f, 1);
    AddPeak(10, 0.1f, 2, 4, 2);
    AddPeak(10.5f, 0.1f, 3, 4, 2);  // a second Kalpha2 peak right after a removed one
    AddPeak(20, 0.1f, 4, 4, 1);
    AddPeak(25, 0.1f, 5, 4, 2);
    AddPeak(30, 0.1f, 6, 4, 2);
    for (std::int32_t i = 1; i <= 6; ++i) peaks->PEAKHEIGHT[i] = i == 3 ? 900.0f : 100.0f * static_cast<float>(i);
    peaks->PEAKHEIGHTMAX = 900;  // the strongest is a Kalpha2 peak that goes
    DeleteKAlpha2PeaksInRange(*peaks, 10, 25);
    ASSERT_EQ(peaks->NOOFPEAKS, 3);
    EXPECT_EQ(peaks->AREA[1], 1);
    EXPECT_EQ(peaks->AREA[2], 4);
    EXPECT_EQ(peaks->AREA[3], 6);
    // Relative intensities refer to the strongest peak left.
    EXPECT_EQ(peaks->PEAKHEIGHTMAX, 600.0f);

    CountPeaksInRange(*peaks, 5, 20);  // both ends belong to the range
    EXPECT_EQ(peaks->ADDON, 0);
    EXPECT_EQ(peaks->NOOFPEAKSINRANGE, 2);
    CountPeaksInRange(*peaks, 5.5f, 40);
    EXPECT_EQ(peaks->ADDON, 1);
    EXPECT_EQ(peaks->NOOFPEAKSINRANGE, 2);
}

// ---- Parameter vector, limits, write-back ----------------------------------------------------

TEST_F(ProfileFitTest, BuildParameterVectorFromTableAndSwitches) {
    AddPeak(5, 0.1f, 10);
    const std::int32_t first = AddPeak(20, 0.3f, 200);
    AddPeak(21, 0.2f, 300);
    peaks->B1[first] = 4;
    peaks->B2[first] = 5;
    peaks->B3[first] = 6;
    peaks->HKLFLAG[7] = 3;
    peaks->ADDON = 1;
    peaks->NOOFPEAKSINRANGE = 2;
    peaks->REFINEB1 = false;
    peaks->REFINEB2 = true;
    peaks->REFINEB3 = false;
    peaks->REFINEAREA = true;
    peaks->REFINEPOSITION = false;
    peaks->REFINEWIDTH = true;
    options.REFA2A1RATIO = false;
    options.REFSHAPE = true;
    options.STARTA2A1 = 0.45f;

    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector p{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, p, list);
    EXPECT_EQ(m, 11);
    const std::vector<long double> expected = {0, 5, 0, 0.45f, 0.5f, 200, 20, DivideByShapeWidthFactor(0.3f, 0.5f),
                                               300, 21, DivideByShapeWidthFactor(0.2f, 0.5f)};
    for (std::int32_t i = 0; i < m; ++i) EXPECT_EQ(p[i], expected[static_cast<std::size_t>(i)]) << "parameter " << i;
    ASSERT_EQ(f, 6);
    EXPECT_EQ(std::vector<std::int32_t>(list.begin(), list.begin() + f), (std::vector<std::int32_t>{2, 5, 6, 8, 9, 11}));
    EXPECT_EQ(list[6], 0);
    EXPECT_TRUE(std::all_of(peaks->HKLFLAG.begin(), peaks->HKLFLAG.end(), [](std::uint8_t c) { return c == 100; }));

    // More peaks than 200 parameters hold is refused before any array is overrun.
    peaks->NOOFPEAKS = 70;
    peaks->ADDON = 0;
    peaks->NOOFPEAKSINRANGE = 66;
    EXPECT_THROW(BuildParameterVector(m, f, *peaks, options, p, list), Exception);
}

TEST_F(ProfileFitTest, CheckFitParametersClipsAndDropsPeaks) {
    AddPeak(20, 0.1f, 100);
    AddPeak(30, 0.1f, 100);
    AddPeak(40, 0.1f, 100);
    CountPeaksInRange(*peaks, 10, 50);
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector p{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, p, list);

    p[kFitEta] = 0;
    p[kFitRatio] = 0.9L;
    p[kFitB1] = -2e9L;
    p[kFitB3] = 2e9L;
    p[FitAreaIndex(1)] = -50;
    p[FitWidthIndex(2)] = 5;
    EXPECT_TRUE(CheckFitParameters(p, *peaks, 10, 50));
    EXPECT_EQ(p[kFitEta], 0.01L);
    EXPECT_EQ(p[kFitRatio], 0.7L);
    EXPECT_EQ(p[kFitB1], -1e9L);
    EXPECT_EQ(p[kFitB3], 1e9L);
    EXPECT_EQ(p[FitAreaIndex(1)], 50);
    EXPECT_EQ(p[FitWidthIndex(2)], 4);
    EXPECT_EQ(peaks->HKLFLAG[1], 100);
    EXPECT_EQ(peaks->HKLFLAG[2], 101);
    EXPECT_EQ(peaks->HKLFLAG[3], 101);

    // The third peak runs into the width limit in four cycles in a row: dropped in the fifth.
    for (int cycle = 2; cycle <= 4; ++cycle) {
        p[FitWidthIndex(2)] = 5;
        EXPECT_TRUE(CheckFitParameters(p, *peaks, 10, 50)) << "cycle " << cycle;
    }
    EXPECT_EQ(peaks->HKLFLAG[3], 104);
    EXPECT_FALSE(CheckFitParameters(p, *peaks, 10, 50));
    EXPECT_EQ(peaks->NOOFPEAKS, 2);
    EXPECT_EQ(peaks->NOOFPEAKSINRANGE, 2);
    EXPECT_EQ(peaks->TWOTHETA[2], 30);
}

TEST_F(ProfileFitTest, CheckFitParametersDropsTheRightPeaks) {
    // Peaks 1 and 2 of the range have left it; the entries after a dropped one have moved down,
    // and the second drop still removes the peak the vector means.
    AddPeak(5, 0.1f, 1);
    AddPeak(20, 0.1f, 2);
    AddPeak(30, 0.1f, 3);
    AddPeak(40, 0.1f, 4);
    CountPeaksInRange(*peaks, 10, 50);
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector p{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, p, list);
    p[FitPositionIndex(0)] = 10;  // exactly on From
    p[FitPositionIndex(1)] = 55;
    EXPECT_FALSE(CheckFitParameters(p, *peaks, 10, 50));
    ASSERT_EQ(peaks->NOOFPEAKS, 2);
    EXPECT_EQ(peaks->NOOFPEAKSINRANGE, 1);
    EXPECT_EQ(peaks->AREA[1], 1);
    EXPECT_EQ(peaks->AREA[2], 4);
}

TEST_F(ProfileFitTest, CheckFitParametersKeepsEachCounterWithItsPeak) {
    // The first and third peaks run into the width limit cycle after cycle, the second and
    // fourth fit well. Dropping the first moves the later entries down: the second must not
    // inherit the third's counter and be dropped for it, nor the third escape with the fourth's.
    AddPeak(20, 0.1f, 1);
    AddPeak(25, 0.1f, 2);
    AddPeak(30, 0.1f, 3);
    AddPeak(35, 0.1f, 4);
    CountPeaksInRange(*peaks, 10, 50);
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector p{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, p, list);
    for (int cycle = 1; cycle <= 4; ++cycle) {
        p[FitWidthIndex(0)] = 5;
        p[FitWidthIndex(2)] = 0;
        ASSERT_TRUE(CheckFitParameters(p, *peaks, 10, 50)) << "cycle " << cycle;
    }
    EXPECT_FALSE(CheckFitParameters(p, *peaks, 10, 50));
    ASSERT_EQ(peaks->NOOFPEAKS, 2);
    EXPECT_EQ(peaks->NOOFPEAKSINRANGE, 2);
    EXPECT_EQ(peaks->TWOTHETA[1], 25);
    EXPECT_EQ(peaks->TWOTHETA[2], 35);
}

TEST_F(ProfileFitTest, CheckFitParametersNeverDropsASinglePeakForItsCounter) {
    AddPeak(30, 0.1f, 100);
    CountPeaksInRange(*peaks, 10, 50);
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector p{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, p, list);
    for (int cycle = 1; cycle <= 200; ++cycle) {
        p[FitAreaIndex(0)] = 0;
        p[FitWidthIndex(0)] = 0;
        ASSERT_TRUE(CheckFitParameters(p, *peaks, 10, 50)) << "cycle " << cycle;
    }
    EXPECT_EQ(peaks->NOOFPEAKS, 1);
    EXPECT_EQ(peaks->HKLFLAG[1], 255);  // saturated, not wrapped
}

TEST_F(ProfileFitTest, StoreFittedParameters) {
    TMeasurementParameter scan = MakeFitScan(10, 0.5f, 81, [](double) { return 100; });
    scan.IBACKGR.assign(scan.IOBS.size(), 0);
    for (std::size_t i = 0; i < scan.IBACKGR.size(); ++i) scan.IBACKGR[i] = static_cast<std::int32_t>(i);
    AddPeak(20, 0.1f, 100);
    AddPeak(30, 0.1f, 100);
    const std::int32_t third = AddPeak(40, 0.1f, 100);
    peaks->B1[third] = 7;
    peaks->ALPHA[third] = 0.3f;
    CountPeaksInRange(*peaks, 10, 50);
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector p{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, p, list);
    auto covariance = std::make_unique<ProfileFitMatrix>();
    (*covariance)[FitAreaIndex(0)][FitAreaIndex(0)] = 16;
    (*covariance)[FitPositionIndex(0)][FitPositionIndex(0)] = -0.0004L;  // |.| before the root
    (*covariance)[FitWidthIndex(0)][FitWidthIndex(0)] = 0.0001L;
    (*covariance)[kFitEta][kFitEta] = 0.0025L;

    p[kFitRatio] = 0;  // zero is no usable value: ALPHA keeps what it had
    p[kFitEta] = 0.5L;
    p[FitAreaIndex(0)] = 1234;
    p[FitPositionIndex(0)] = 20.26L;
    p[FitWidthIndex(0)] = 0.1L;
    p[FitAreaIndex(1)] = -5;         // becomes 0.001
    p[FitPositionIndex(1)] = 60;     // kept inside the scan
    p[FitWidthIndex(1)] = 4;         // FWHM 4 * 1.3046 clipped to 4
    p[FitAreaIndex(2)] = 2e7L;       // clipped to 1e7
    p[FitWidthIndex(2)] = std::nanl("");  // not usable: the FWHM stays
    StoreFittedParameters(true, p, *covariance, 1.25f, scan, *peaks);

    const TPeakTable& t = *peaks;
    EXPECT_FLOAT_EQ(t.AREA[1], 1234);
    EXPECT_FLOAT_EQ(t.TWOTHETA[1], 20.26f);
    EXPECT_FLOAT_EQ(t.SHAPE[1], 0.5f);
    EXPECT_FLOAT_EQ(t.PROFILEETA[1], 0.5f);
    EXPECT_FLOAT_EQ(t.FWHM[1], 0.1f * (1.5162f - 0.16595f - 0.04565f));
    EXPECT_FLOAT_EQ(t.TIPWIDTH[1], t.FWHM[1] / 1.25f);
    // The height is the top of the fitted line (the model's line at its centre), not area / FWHM.
    const double top = ProfileOld(5, 1234, 0.1, 20.26, 20.26, 1.09732401, 1.204119983, 0.5f);
    EXPECT_NEAR(t.PEAKHEIGHT[1], top, 1e-5 * top);
    EXPECT_EQ(t.SOURCE[1], 4);
    EXPECT_EQ(t.ALPHA2[1], 1);
    EXPECT_FLOAT_EQ(t.SIGMAAREA[1], 4);
    EXPECT_FLOAT_EQ(t.SIGMATWOTHETA[1], 0.02f);
    EXPECT_FLOAT_EQ(t.SIGMAFWHM[1], 0.01f);
    EXPECT_FLOAT_EQ(t.SIGMAETA[1], 0.05f);
    // Background not refined: the count of IBACKGR at the nearest point, (20.26 - 10)/0.5 -> 21.
    EXPECT_EQ(t.PEAKBACKGR[1], 21);

    EXPECT_FLOAT_EQ(t.AREA[2], 0.001f);
    EXPECT_FLOAT_EQ(t.TWOTHETA[2], 50);
    EXPECT_FLOAT_EQ(t.FWHM[2], 4);
    EXPECT_FLOAT_EQ(t.AREA[3], 1e7f);
    EXPECT_FLOAT_EQ(t.FWHM[3], 0.1f);
    EXPECT_FLOAT_EQ(t.ALPHA[3], 0.3f);
    EXPECT_FLOAT_EQ(t.B1[3], 7);  // B1 not refined (0): left alone

    // A tip-width ratio of 0 and a scan without a step (0/0 for a peak on its first point) leave
    // the tip width and the background.
    scan.STEP = 0;
    scan.STARTPOSITIONORG = 20.26f;
    StoreFittedParameters(false, p, *covariance, 0, scan, *peaks);
    EXPECT_FLOAT_EQ(t.TIPWIDTH[1], t.FWHM[1] / 1.25f);
    EXPECT_EQ(t.PEAKBACKGR[1], 21);
    scan.STEP = 0.5f;
    scan.STARTPOSITIONORG = 10;

    // A refined background is recomputed on the scan and gives the peak backgrounds.
    peaks->REFINEB1 = peaks->REFINEB2 = peaks->REFINEB3 = true;
    p[kFitB1] = 300;
    p[kFitB2] = 20;
    p[kFitB3] = -0.1L;
    StoreFittedParameters(false, p, *covariance, 1.25f, scan, *peaks);
    EXPECT_FLOAT_EQ(t.B1[1], 300);
    EXPECT_FLOAT_EQ(t.PEAKBACKGR[1], 300 / 20.26f + 20 - 0.1f * 20.26f);
    EXPECT_EQ(scan.IBACKGR[0], static_cast<std::int32_t>(std::nearbyint(300.0 / 10 + 20 - 0.1 * 10)));
    EXPECT_EQ(scan.IBACKGR[80], static_cast<std::int32_t>(std::nearbyint(300.0 / 50 + 20 - 0.1 * 50)));
}

TEST_F(ProfileFitTest, AddKAlpha2Peaks) {
    const TDynamicIntegerarray background = {100, 200, 300, 400, 500};  // 0, 20, 40, 60, 80 degrees
    for (const float position : {20.0f, 45.0f, 70.0f}) {
        const std::int32_t i = AddPeak(position, 0.1f, 1000);
        peaks->ALPHA[i] = 0.5f;
        peaks->PEAKHEIGHT[i] = 4000;
        peaks->SHAPE[i] = 0.7f;
        peaks->INCLUDED[i] = false;
        peaks->SIGMAAREA[i] = 40;
        peaks->SIGMATWOTHETA[i] = 0.002f;
    }
    AddPeak(90, 0.1f, 7);  // outside the range
    AddPeak(75, 0.1f, 300);  // a ratio of 0: no Kalpha2 line, no peak of zero area
    CountPeaksInRange(*peaks, 10, 80);
    AddKAlpha2Peaks(*peaks, background, 1.540598f, 1.544426f, 0, 20);
    ASSERT_EQ(peaks->NOOFPEAKS, 8);
    const TPeakTable& t = *peaks;
    for (std::int32_t i = 1; i < 8; ++i) EXPECT_LE(t.TWOTHETA[i], t.TWOTHETA[i + 1]);
    for (std::int32_t i = 1; i <= 6; i += 2) {
        const std::int32_t companion = i + 1;
        EXPECT_EQ(t.ALPHA2[companion], 2);
        EXPECT_EQ(t.SOURCE[companion], 4);
        const float expected = 2 * ArcSinDeg(1.544426f / 1.540598f * SinDeg(t.TWOTHETA[i] / 2));
        EXPECT_FLOAT_EQ(t.TWOTHETA[companion], expected);
        EXPECT_GT(t.TWOTHETA[companion], t.TWOTHETA[i]);
        EXPECT_FLOAT_EQ(t.AREA[companion], 500);
        EXPECT_FLOAT_EQ(t.PEAKHEIGHT[companion], 2000);
        // Half the area, half its deviation; the position's deviation is the line's.
        EXPECT_FLOAT_EQ(t.SIGMAAREA[companion], 20);
        EXPECT_FLOAT_EQ(t.SIGMATWOTHETA[companion], 0.002f);
        EXPECT_FLOAT_EQ(t.SHAPE[companion], 0.7f);
        EXPECT_FALSE(t.INCLUDED[companion]);
        EXPECT_NEAR(t.PEAKBACKGR[companion], 100 + 5 * expected, 1e-3);
    }
    EXPECT_EQ(t.TWOTHETA[7], 75);
    EXPECT_EQ(t.TWOTHETA[8], 90);
}

TEST_F(ProfileFitTest, AddKAlpha2PeaksSkipsWhatCannotBeAdded) {
    // Beyond 2-theta ~ 172 degrees copper Kalpha2 has no reflection; a full table takes no more.
    peaks->ALPHA[AddPeak(100, 0.1f, 10)] = 0.5f;
    peaks->ALPHA[AddPeak(176, 0.1f, 10)] = 0.5f;
    CountPeaksInRange(*peaks, 90, 180);
    AddKAlpha2Peaks(*peaks, {}, 1.540598f, 1.544426f, 0, 1);
    EXPECT_EQ(peaks->NOOFPEAKS, 3);
    EXPECT_EQ(peaks->TWOTHETA[3], 176);
    AddKAlpha2Peaks(*peaks, {}, 0, 1.544426f, 0, 1);  // no Kalpha1 wavelength, no companions
    EXPECT_EQ(peaks->NOOFPEAKS, 3);

    InitPeakTable(*peaks, GetUserSettings());
    peaks->NOOFPEAKS = kMaxPeaks - 1;
    for (std::int32_t i = 1; i <= peaks->NOOFPEAKS; ++i) {
        peaks->TWOTHETA[i] = static_cast<float>(i) * 0.01f;
        peaks->AREA[i] = 10;
        peaks->ALPHA[i] = 0.5f;
    }
    peaks->ADDON = 0;
    peaks->NOOFPEAKSINRANGE = 3;
    AddKAlpha2Peaks(*peaks, {}, 1.540598f, 1.544426f, 0, 1);
    EXPECT_EQ(peaks->NOOFPEAKS, kMaxPeaks);
}

TEST_F(ProfileFitTest, SummaryText) {
    options.USEAVAILBACK = true;
    options.REFA2A1RATIO = false;
    options.REFSHAPE = true;
    EXPECT_EQ(ProfileFitSummaryText(options, 0, 10, 50.5f),
              "Profile fitting;Angular range [\xB0" "2Th.] = 10.000 - 50.500;Background refined = No;"
              "K-A2 / K-A1 ratio refined = No;Shape refined = Yes;");
    options.USEAVAILBACK = false;
    options.REFA2A1RATIO = true;
    EXPECT_NE(ProfileFitSummaryText(options, 0, 10, 50.5f).find("Background refined = Yes;K-A2 / K-A1 ratio refined = Yes;"),
              std::string::npos);
}

// ---- Linear algebra --------------------------------------------------------------------------

TEST(GaussJordan, InvertsAndSolvesWithPivoting) {
    // A zero on the diagonal forces row exchanges. Two right-hand sides: A x for x = (1, -2, 3)
    // and for x = (0, 1, 0).
    const long double a[3][3] = {{0, 2, 1}, {1, 1, 0}, {2, 0, 3}};
    auto m = std::make_unique<ProfileFitMatrix>();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) (*m)[i][j] = a[i][j];
    std::vector<long double> rhs = {-1, 2, -1, 1, 11, 0};
    std::uint8_t code = 9;
    GaussJordan(*m, 3, rhs, code, 2);
    EXPECT_EQ(code, 0);
    const std::vector<long double> solution = {1, 0, -2, 1, 3, 0};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(static_cast<double>(rhs[i]), static_cast<double>(solution[i]), 1e-15);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            long double product = 0;
            for (int k = 0; k < 3; ++k) product += a[i][k] * (*m)[k][j];
            EXPECT_NEAR(static_cast<double>(product), i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
        }
}

// Gauss-Jordan elimination as the textbook writes it: each pass searches every row and column
// not yet pivoted for the largest magnitude (the later element in row-major order on a tie).
std::uint8_t PlainGaussJordan(std::vector<std::vector<long double>>& a, std::vector<long double>& b) {
    const auto n = static_cast<std::int32_t>(a.size());
    std::vector<bool> used(a.size(), false);
    std::vector<std::pair<std::int32_t, std::int32_t>> pivots;
    for (std::int32_t pass = 0; pass < n; ++pass) {
        long double largest = 0;
        std::int32_t row = -1, column = -1;
        for (std::int32_t j = 0; j < n; ++j) {
            if (used[static_cast<std::size_t>(j)]) continue;
            for (std::int32_t k = 0; k < n; ++k)
                if (!used[static_cast<std::size_t>(k)] && std::fabs(a[j][k]) >= largest) {
                    largest = std::fabs(a[j][k]);
                    row = j;
                    column = k;
                }
        }
        if (row < 0) return 2;
        used[static_cast<std::size_t>(column)] = true;
        std::swap(a[static_cast<std::size_t>(row)], a[static_cast<std::size_t>(column)]);
        std::swap(b[static_cast<std::size_t>(row)], b[static_cast<std::size_t>(column)]);
        pivots.emplace_back(row, column);
        auto& p = a[static_cast<std::size_t>(column)];
        if (p[column] == 0) return 2;
        const long double inverse = 1.0L / p[column];
        p[column] = 1;
        for (long double& v : p) v *= inverse;
        b[static_cast<std::size_t>(column)] *= inverse;
        for (std::int32_t r = 0; r < n; ++r) {
            if (r == column) continue;
            const long double factor = a[r][column];
            a[r][column] = 0;
            for (std::int32_t l = 0; l < n; ++l) a[r][l] -= p[l] * factor;
            b[static_cast<std::size_t>(r)] -= b[static_cast<std::size_t>(column)] * factor;
        }
    }
    for (auto it = pivots.rbegin(); it != pivots.rend(); ++it)
        if (it->first != it->second)
            for (auto& row : a) std::swap(row[static_cast<std::size_t>(it->first)], row[static_cast<std::size_t>(it->second)]);
    return 0;
}

TEST(GaussJordan, PivotsAndResultsAreThoseOfTheTextbookElimination) {
    // Small integer matrices, full of zeros and equal magnitudes, so that the tie rule decides
    // most pivots; every result must be the textbook one to the last bit.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int solved = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const auto n = static_cast<std::int32_t>(1 + next(12));
        std::vector<std::vector<long double>> a(static_cast<std::size_t>(n), std::vector<long double>(static_cast<std::size_t>(n)));
        std::vector<long double> b(static_cast<std::size_t>(n));
        auto m = std::make_unique<ProfileFitMatrix>();
        for (std::int32_t i = 0; i < n; ++i) {
            for (std::int32_t j = 0; j < n; ++j) {
                const long double v = next(3) == 0 ? 0.0L : static_cast<long double>(static_cast<int>(next(7)) - 3);
                a[i][j] = v + (trial % 2 == 0 && i == j ? 3.5L : 0.0L);
                (*m)[i][j] = a[i][j];
            }
            b[static_cast<std::size_t>(i)] = static_cast<long double>(next(100)) / 7;
        }
        std::vector<long double> rhs = b;
        std::uint8_t code = 9;
        GaussJordan(*m, n, rhs, code, 1);
        const std::uint8_t expected = PlainGaussJordan(a, b);
        ASSERT_EQ(code, expected) << "trial " << trial;
        if (code != 0) continue;
        ++solved;
        for (std::int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(rhs[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]) << "trial " << trial << " row " << i;
            for (std::int32_t j = 0; j < n; ++j) ASSERT_EQ((*m)[i][j], a[i][j]) << "trial " << trial << " " << i << "," << j;
        }
    }
    EXPECT_GT(solved, 150);
}

TEST(GaussJordan, ReportsSingularMatricesAndRefusesBadSizes) {
    auto m = std::make_unique<ProfileFitMatrix>();
    (*m)[0][0] = 1;
    (*m)[0][1] = 2;
    (*m)[1][0] = 2;
    (*m)[1][1] = 4;
    std::vector<long double> rhs = {1, 2};
    std::uint8_t code = 0;
    GaussJordan(*m, 2, rhs, code, 1);
    EXPECT_EQ(code, 2);

    (*m)[0][0] = std::nanl("");
    GaussJordan(*m, 1, rhs, code, 1);
    EXPECT_EQ(code, 2);

    GaussJordan(*m, 0, rhs, code, 1);  // the empty system
    EXPECT_EQ(code, 0);
    EXPECT_THROW(GaussJordan(*m, 201, rhs, code, 1), Exception);
    EXPECT_THROW(GaussJordan(*m, 2, rhs, code, 2), Exception);  // 4 right-hand values needed
}

TEST(ExpandCovariance, SpreadsListOrderIntoVectorOrder) {
    auto c = std::make_unique<ProfileFitMatrix>();
    (*c)[0][0] = 1;
    (*c)[0][1] = 2;
    (*c)[1][0] = 3;
    (*c)[1][1] = 4;
    (*c)[4][4] = 99;  // stale values of fixed parameters are cleared
    FitRefinementList list{};
    list[0] = 3;
    list[1] = 1;
    ExpandCovariance(*c, 5, list, 2);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            long double expected = 0;
            if (i == 2 && j == 2) expected = 1;
            if (i == 2 && j == 0) expected = 2;
            if (i == 0 && j == 2) expected = 3;
            if (i == 0 && j == 0) expected = 4;
            EXPECT_EQ((*c)[i][j], expected) << i << "," << j;
        }
    list[1] = 3;
    EXPECT_THROW(ExpandCovariance(*c, 5, list, 2), Exception);
}

// ---- Cycle -----------------------------------------------------------------------------------

// A noise-free peak at 30 degrees on a flat background, set up for a fit of its one peak.
class ProfileFitCycleTest : public ProfileFitTest {
public:
    void SetUp() override {
        ProfileFitTest::SetUp();
        options.STARTA2A1 = 0;
        scan = MakeFitScan(29, 0.01f, 201, [](double x) { return 20 + PseudoVoigt(500, 0.1f, 30, static_cast<float>(x), 0.5f, kSqrtPi, kGaussFactor); });
        scan.ICALC.clear();
        positions = PositionsOf(scan);
        AddPeak(30.01f, 0.12f, 450);
        CountPeaksInRange(*peaks, 29, 31);
        peaks->REFINEB2 = true;
        peaks->REFINEAREA = peaks->REFINEPOSITION = peaks->REFINEWIDTH = true;
        BuildParameterVector(state->m, state->f, *peaks, options, state->parameters, state->list);
    }
    void Step() { state->Step(options, scan, *peaks, positions); }

    TMeasurementParameter scan;
    std::vector<float> positions;
    std::unique_ptr<FitState> state = std::make_unique<FitState>();
};

TEST_F(ProfileFitCycleTest, DampingFollowsSuccessAndFailure) {
    for (const float dampen : {1.0f, 2.0f}) {
        options.DAMPEN = dampen;
        // Every parameter fixed: an empty system, a trial equal to the start, only the damping moves.
        BuildParameterVector(state->m, state->f, *peaks, options, state->parameters, state->list);
        const ProfileFitVector start = state->parameters;
        state->f = 0;
        state->lambda = -0.1L;
        Step();
        EXPECT_EQ(state->error, 0);
        EXPECT_NEAR(static_cast<double>(state->lambda), 0.001 * 10 * dampen, 1e-15);
        EXPECT_EQ(state->parameters, start);
        EXPECT_EQ(state->chiSquare, state->previousChiSquare);

        // Refined: the first step from a poor start improves chi-square.
        BuildParameterVector(state->m, state->f, *peaks, options, state->parameters, state->list);
        state->lambda = -0.1L;
        Step();
        EXPECT_EQ(state->error, 0);
        EXPECT_NEAR(static_cast<double>(state->lambda), 0.001 * 0.1 / dampen, 1e-15);
        EXPECT_NE(state->parameters, start);
        EXPECT_EQ(state->trialChiSquare, state->previousChiSquare);
    }
    // The list was completed with the fixed parameters in ascending order.
    EXPECT_EQ(std::vector<std::int32_t>(state->list.begin(), state->list.begin() + 8),
              (std::vector<std::int32_t>{2, 6, 7, 8, 1, 3, 4, 5}));
}

TEST_F(ProfileFitCycleTest, FailedStepsKeepParametersAndDamping) {
    struct Case {
        const char* name;
        std::function<void(ProfileFitCycleTest&)> spoil;
        std::uint8_t code;
    };
    const std::vector<Case> cases = {
        {"listed twice", [](ProfileFitCycleTest& t) { t.state->list[1] = 2; }, 3},
        {"list entry out of range", [](ProfileFitCycleTest& t) { t.state->list[1] = 9; }, 5},
        {"no derivative of a refined parameter",
         [](ProfileFitCycleTest& t) { t.state->parameters[FitPositionIndex(0)] = 60; t.peaks->TWOTHETA[1] = 60; }, 2},
        {"damping factor 0", [](ProfileFitCycleTest& t) { t.options.DAMPEN = 0; }, 5},
        {"positions missing", [](ProfileFitCycleTest& t) { t.positions.resize(100); }, 5},
        {"visible range beyond the counts", [](ProfileFitCycleTest& t) { t.scan.ADDON = 1; }, 5},
        {"no radiation", [](ProfileFitCycleTest& t) { t.options.RADIATIONTYPE = 10; t.options.RADIATION = 0; }, 5},
        {"M not 3n + 5", [](ProfileFitCycleTest& t) { t.state->m = 9; }, 5},
        {"overflowing parameters", [](ProfileFitCycleTest& t) { t.state->parameters[FitAreaIndex(0)] = 1e4000L; }, 5},
    };
    for (const Case& c : cases) {
        SetUp();
        c.spoil(*this);
        const ProfileFitVector before = state->parameters;
        state->lambda = -0.1L;
        Step();
        EXPECT_EQ(state->error, c.code) << c.name;
        EXPECT_EQ(state->lambda, -0.1L) << c.name;
        EXPECT_EQ(state->parameters, before) << c.name;
    }
}

TEST_F(ProfileFitCycleTest, FinalStepLeavesTheCovarianceInVectorOrder) {
    // Only the constant background refined, over a flat scan whose counts scatter by +-a about
    // 100 and a peak of area 0: the fit is the (weighted) mean of the counts, and the variance
    // of B2 is that of a mean estimated from the scatter, sum w (y - mean)^2 / (N - 1) / sum w.
    // Every other entry of the covariance is 0.
    peaks->AREA[1] = 0;
    peaks->REFINEAREA = peaks->REFINEPOSITION = peaks->REFINEWIDTH = false;
    struct Case {
        int scatter;
        std::uint8_t weighting;
    };
    for (const Case k : {Case{3, 0}, Case{12, 0}, Case{12, 1}}) {
        SCOPED_TRACE(testing::Message() << "scatter " << k.scatter << ", weighting " << int{k.weighting});
        options.WEIGTSCEME = k.weighting;
        scan = MakeFitScan(29, 0.01f, 201, [&](double x) {
            return 100 + (std::lround((x - 29) / 0.01) % 2 == 0 ? k.scatter : -k.scatter);
        });
        long double sumW = 0, sumWY = 0;
        for (const std::int32_t y : scan.IOBS) {
            const long double w = k.weighting == 1 ? 1.0L / y : 1.0L;
            sumW += w;
            sumWY += w * y;
        }
        const long double mean = sumWY / sumW;
        long double chiSquare = 0;
        for (const std::int32_t y : scan.IOBS) chiSquare += (k.weighting == 1 ? 1.0L / y : 1.0L) * (y - mean) * (y - mean);
        const double variance = static_cast<double>(chiSquare / 200 / sumW);

        BuildParameterVector(state->m, state->f, *peaks, options, state->parameters, state->list);
        ASSERT_EQ(state->f, 1);
        for (std::int32_t i = 0; i < state->m; ++i) state->covariance[i][i] = 7;
        state->lambda = -0.1L;
        for (int step = 0; step < 4; ++step) Step();
        state->lambda = 0;
        Step();
        ASSERT_EQ(state->error, 0);
        EXPECT_NEAR(static_cast<double>(state->parameters[kFitB2]), static_cast<double>(mean), 1e-6);
        for (std::int32_t i = 0; i < state->m; ++i)
            for (std::int32_t j = 0; j < state->m; ++j) {
                const double expected = i == kFitB2 && j == kFitB2 ? variance : 0.0;
                EXPECT_NEAR(static_cast<double>(state->covariance[i][j]), expected, 1e-6 * variance) << i << "," << j;
            }
    }
}

TEST_F(ProfileFitCycleTest, ComputeCurvatureWritesTheCalculatedCounts) {
    // The net counts are fitted with the available background; ICALC adds it back.
    options.USEAVAILBACK = true;
    scan.IBACKGR.assign(scan.IOBS.size(), 20);
    state->parameters[FitAreaIndex(0)] = 500;
    state->parameters[FitPositionIndex(0)] = 30;
    auto alpha = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector beta{};
    long double chiSquare = -1;
    ComputeCurvature(state->parameters, state->m, state->f, state->list, options, scan, positions, *alpha, beta,
                     chiSquare);
    ASSERT_EQ(scan.ICALC.size(), scan.IOBS.size());  // sized by the fit
    auto constants = std::make_unique<ProfileModelConstants>();
    *constants = PrepareProfileModel(options, state->m, state->parameters);
    long double expectedChiSquare = 0;
    for (std::size_t i = 0; i < scan.IOBS.size(); ++i) {
        long double model = 0;
        ProfileFitVector d{};
        ProfileModel(positions[i], state->parameters, *constants, model, d);
        EXPECT_EQ(scan.ICALC[i], static_cast<std::int32_t>(std::nearbyint(static_cast<double>(model))) + 20) << i;
        expectedChiSquare += (scan.IOBS[i] - 20 - model) * (scan.IOBS[i] - 20 - model);
    }
    EXPECT_NEAR(static_cast<double>(chiSquare), static_cast<double>(expectedChiSquare), 1e-9 * static_cast<double>(expectedChiSquare));
    for (std::int32_t i = 0; i < state->f; ++i)
        for (std::int32_t j = 0; j < state->f; ++j) EXPECT_EQ((*alpha)[i][j], (*alpha)[j][i]);
}

// The sums of the curvature over every peak and every refined derivative, point after point in
// list order: what the sparse sums of ComputeCurvature must equal bit for bit.
void DenseCurvature(const ProfileFitVector& parameters, std::int32_t m, std::int32_t f, const FitRefinementList& list,
                    const TOptional& options, const TMeasurementParameter& scan, const std::vector<float>& positions,
                    ProfileFitMatrix& alpha, ProfileFitVector& beta, long double& chiSquare) {
    auto constants = std::make_unique<ProfileModelConstants>();
    *constants = PrepareProfileModel(options, m, parameters);
    for (std::int32_t l = 0; l < f; ++l) std::fill_n(alpha[l], f, 0.0L);
    beta.fill(0);
    chiSquare = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        long double model = 0;
        ProfileFitVector d{};
        ProfileModel(positions[i], parameters, *constants, model, d);
        const long double diff = scan.IOBS[i] - model;
        for (std::int32_t a = 0; a < f; ++a) {
            const long double ga = d[static_cast<std::size_t>(list[static_cast<std::size_t>(a)] - 1)];
            if (ga == 0) continue;
            for (std::int32_t b = 0; b <= a; ++b) {
                const long double gb = d[static_cast<std::size_t>(list[static_cast<std::size_t>(b)] - 1)];
                if (gb != 0) alpha[a][b] += ga * gb;
            }
            beta[static_cast<std::size_t>(a)] += ga * diff;
        }
        chiSquare += diff * diff;
    }
    for (std::int32_t a = 0; a < f; ++a)
        for (std::int32_t b = 0; b < a; ++b) alpha[b][a] = alpha[a][b];
}

TEST_F(ProfileFitTest, CurvatureOverThePeaksThatReachEachPointEqualsTheFullSums) {
    // Six peaks: two overlapping pairs, one alone, one so wide that it reaches every point; the
    // refinement list out of vector order. Ascending positions take the sweep over the peaks;
    // positions out of order take every peak.
    options.STARTA2A1 = 0.5f;
    TMeasurementParameter scan = MakeFitScan(20, 0.01f, 3001, [](double x) {
        return 30 + 1000 * std::exp(-std::pow((x - 24.0) / 0.1, 2)) + 700 * std::exp(-std::pow((x - 36.0) / 0.2, 2));
    });
    for (const auto& [position, fwhm, area] : std::vector<std::tuple<float, float, float>>{
             {22.0f, 0.1f, 300}, {22.15f, 0.08f, 200}, {24.0f, 0.12f, 900}, {35.9f, 0.2f, 500}, {36.1f, 0.2f, 400},
             {40.0f, 3.9f, 100}})
        AddPeak(position, fwhm, area);
    CountPeaksInRange(*peaks, scan.STARTPOSITION, scan.ENDPOSITION);
    peaks->REFINEB1 = peaks->REFINEB2 = peaks->REFINEB3 = true;
    peaks->REFINEAREA = peaks->REFINEPOSITION = peaks->REFINEWIDTH = true;
    options.REFSHAPE = options.REFA2A1RATIO = true;
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector parameters{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, parameters, list);
    std::reverse(list.begin(), list.begin() + f);

    std::vector<float> ascending = PositionsOf(scan);
    std::vector<float> shuffled = ascending;
    std::swap(shuffled[10], shuffled[2000]);
    for (const std::vector<float>* positions : {&ascending, &shuffled}) {
        auto alpha = std::make_unique<ProfileFitMatrix>();
        auto expected = std::make_unique<ProfileFitMatrix>();
        ProfileFitVector beta{};
        ProfileFitVector expectedBeta{};
        long double chiSquare = 0;
        long double expectedChiSquare = 0;
        TMeasurementParameter copy = scan;
        DenseCurvature(parameters, m, f, list, options, scan, *positions, *expected, expectedBeta, expectedChiSquare);
        ComputeCurvature(parameters, m, f, list, options, copy, *positions, *alpha, beta, chiSquare);
        EXPECT_EQ(chiSquare, expectedChiSquare);
        for (std::int32_t a = 0; a < f; ++a) {
            EXPECT_EQ(beta[static_cast<std::size_t>(a)], expectedBeta[static_cast<std::size_t>(a)]) << a;
            for (std::int32_t b = 0; b < f; ++b) EXPECT_EQ((*alpha)[a][b], (*expected)[a][b]) << a << "," << b;
        }
    }
}

TEST_F(ProfileFitTest, CurvatureWithReciprocalWeightsEqualsTheWeightedSums) {
    // Weights 1/|y| (1 where y is 0): each term is (s * g[l]) * g[n], point after point, as in
    // the unweighted sums. Three peaks, two of them overlapping, every parameter refined.
    options.WEIGTSCEME = 1;
    TMeasurementParameter scan = MakeFitScan(20, 0.01f, 1501, [](double x) {
        return (x < 20.3 ? 0.0 : 30.0) + 900 * std::exp(-std::pow((x - 24.0) / 0.1, 2)) +
               400 * std::exp(-std::pow((x - 31.0) / 0.15, 2));
    });
    for (const auto& [position, fwhm, area] :
         std::vector<std::tuple<float, float, float>>{{24.0f, 0.12f, 800}, {24.1f, 0.1f, 200}, {31.0f, 0.2f, 400}})
        AddPeak(position, fwhm, area);
    CountPeaksInRange(*peaks, scan.STARTPOSITION, scan.ENDPOSITION);
    peaks->REFINEB1 = peaks->REFINEB2 = peaks->REFINEB3 = true;
    peaks->REFINEAREA = peaks->REFINEPOSITION = peaks->REFINEWIDTH = true;
    options.REFSHAPE = options.REFA2A1RATIO = true;
    std::int32_t m = 0;
    std::int32_t f = 0;
    ProfileFitVector parameters{};
    FitRefinementList list{};
    BuildParameterVector(m, f, *peaks, options, parameters, list);
    const std::vector<float> positions = PositionsOf(scan);
    ASSERT_EQ(scan.IOBS.front(), 0);  // a point of weight 1

    auto expected = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector expectedBeta{};
    long double expectedChiSquare = 0;
    auto constants = std::make_unique<ProfileModelConstants>();
    *constants = PrepareProfileModel(options, m, parameters);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        long double model = 0;
        ProfileFitVector d{};
        ProfileModel(positions[i], parameters, *constants, model, d);
        const long double y = scan.IOBS[i];
        const long double weight = y != 0 ? 1.0L / std::fabs(y) : 1.0L;
        const long double diff = y - model;
        for (std::int32_t a = 0; a < f; ++a) {
            const long double ga = d[static_cast<std::size_t>(list[static_cast<std::size_t>(a)] - 1)];
            if (ga == 0) continue;
            const long double wa = weight * ga;
            for (std::int32_t b = 0; b <= a; ++b) {
                const long double gb = d[static_cast<std::size_t>(list[static_cast<std::size_t>(b)] - 1)];
                if (gb != 0) (*expected)[a][b] += wa * gb;
            }
            expectedBeta[static_cast<std::size_t>(a)] += wa * diff;
        }
        expectedChiSquare += weight * diff * diff;
    }

    auto alpha = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector beta{};
    long double chiSquare = 0;
    ComputeCurvature(parameters, m, f, list, options, scan, positions, *alpha, beta, chiSquare);
    EXPECT_EQ(chiSquare, expectedChiSquare);
    for (std::int32_t a = 0; a < f; ++a) {
        EXPECT_EQ(beta[static_cast<std::size_t>(a)], expectedBeta[static_cast<std::size_t>(a)]) << a;
        for (std::int32_t b = 0; b <= a; ++b) {
            EXPECT_EQ((*alpha)[a][b], (*expected)[a][b]) << a << "," << b;
            EXPECT_EQ((*alpha)[b][a], (*expected)[a][b]) << b << "," << a;
        }
    }
}

TEST_F(ProfileFitCycleTest, DampedStepSolvesAsTheFullInversionDoes) {
    // The steps before the last solve the damped system without forming its inverse; the step
    // must be exactly the one the full Gauss-Jordan inversion gives.
    peaks->REFINEB1 = peaks->REFINEB3 = true;
    options.REFSHAPE = true;
    BuildParameterVector(state->m, state->f, *peaks, options, state->parameters, state->list);
    Step();  // initialises the curvature and takes a first step
    ASSERT_EQ(state->error, 0);
    const std::int32_t f = state->f;
    auto damped = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector expected = state->parameters;
    std::vector<long double> step(static_cast<std::size_t>(f));
    for (std::int32_t j = 0; j < f; ++j) {
        std::copy_n(state->curvature[j], f, (*damped)[j]);
        (*damped)[j][j] = state->curvature[j][j] * (1.0L + state->lambda);
        step[static_cast<std::size_t>(j)] = state->gradient[static_cast<std::size_t>(j)];
    }
    std::uint8_t error = 9;
    GaussJordan(*damped, f, step, error, 1);
    ASSERT_EQ(error, 0);
    for (std::int32_t j = 0; j < f; ++j) {
        const auto place = static_cast<std::size_t>(state->list[static_cast<std::size_t>(j)] - 1);
        expected[place] += step[static_cast<std::size_t>(j)];
    }
    const long double before = state->previousChiSquare;
    Step();
    ASSERT_EQ(state->error, 0);
    ASSERT_LT(state->trialChiSquare, before);  // the step was taken
    EXPECT_EQ(state->parameters, expected);
}

// ---- Whole fits ------------------------------------------------------------------------------

// The line shape of the fit (ProfileOld kind 5 with the constants of the document window) for a
// peak of the given area, FWHM and shape.
double FitLine(double area, float fwhm, double centre, double x, float eta) {
    return ProfileOld(5, area, DivideByShapeWidthFactor(fwhm, eta), centre, x, 1.09732401, 1.204119983, eta);
}

TEST_F(ProfileFitTest, FitRecoversASyntheticPseudoVoigtPeak) {
    SeedRandom(1);
    ResetPoissonDeviate(-1);
    TMeasurementParameter scan = MakeFitScan(28.5f, 0.01f, 301, [](double x) {
        return PoissonDeviate(static_cast<float>(50 + FitLine(1000, 0.1f, 30, x, 0.5f)));
    });
    options.STARTA2A1 = 0;  // no Kalpha2 share in these data
    options.REFA2A1RATIO = false;
    options.REFSHAPE = true;
    AddPeak(30.02f, 0.12f, 850);
    auto s = std::make_unique<FitState>();
    RunStagedFit(scan, *peaks, options, 25, *s);
    ASSERT_EQ(peaks->NOOFPEAKS, 1);
    EXPECT_NEAR(peaks->TWOTHETA[1], 30, 0.001);
    EXPECT_NEAR(peaks->AREA[1], 1000, 10);
    EXPECT_NEAR(peaks->FWHM[1], 0.1, 0.005);
    // Standard deviations of the size the counting statistics give (about 1e5 counts in the
    // peak, 1.5e4 of background under it): the position to a few 1e-4 degrees.
    EXPECT_GT(peaks->SIGMATWOTHETA[1], 5e-5);
    EXPECT_LT(peaks->SIGMATWOTHETA[1], 1e-3);
    EXPECT_GT(peaks->SIGMAAREA[1], 1);
    EXPECT_LT(peaks->SIGMAAREA[1], 50);
    EXPECT_GT(peaks->RPROFILE, 0);
    EXPECT_LT(peaks->RPROFILE, 0.05);
}

TEST_F(ProfileFitTest, FitWithKAlpha2LinesAndSeveralPeaks) {
    // Three Cu peaks with their Kalpha2 lines (ratio 0.5) on a sloping background, ratio and
    // shape refined.
    SeedRandom(7);
    ResetPoissonDeviate(-1);
    const std::vector<float> centres = {32, 33, 36};
    const std::vector<float> areas = {400, 900, 250};
    TMeasurementParameter scan = MakeFitScan(31, 0.01f, 601, [&](double x) {
        double mean = 30 + 0.5 * x;
        for (std::size_t k = 0; k < centres.size(); ++k) {
            mean += FitLine(areas[k], 0.08f, centres[k], x, 0.6f);
            mean += FitLine(0.5 * areas[k], 0.08f, KAlpha2Position(options, centres[k]), x, 0.6f);
        }
        return PoissonDeviate(static_cast<float>(mean));
    });
    options.STARTA2A1 = 0.4f;
    options.STARTSHAPE = 0.5f;
    options.REFA2A1RATIO = true;
    options.REFSHAPE = true;
    for (std::size_t k = 0; k < centres.size(); ++k) AddPeak(centres[k] - 0.01f, 0.1f, 0.8f * areas[k]);
    AddPeak(33.08f, 0.1f, 100, 4, 2);  // an old Kalpha2 peak, rebuilt after the fit
    options.MONOCHROM = false;
    auto s = std::make_unique<FitState>();
    RunStagedFit(scan, *peaks, options, 25, *s);
    ASSERT_EQ(peaks->NOOFPEAKS, 3);
    for (std::int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(peaks->TWOTHETA[k + 1], centres[static_cast<std::size_t>(k)], 0.001) << k;
        EXPECT_NEAR(peaks->AREA[k + 1], areas[static_cast<std::size_t>(k)], 0.03 * areas[static_cast<std::size_t>(k)]) << k;
        EXPECT_NEAR(peaks->ALPHA[k + 1], 0.5, 0.03) << k;
        EXPECT_NEAR(peaks->SHAPE[k + 1], 0.6, 0.05) << k;
    }
    AddKAlpha2Peaks(*peaks, scan.IBACKGR, options.RADIATION, options.KALPHA2, scan.STARTPOSITIONORG, scan.STEP);
    EXPECT_EQ(peaks->NOOFPEAKS, 6);
}

TEST_F(ProfileFitTest, LastStepAfterADroppedPeakBelongsToTheKeptPeaks) {
    // Three lines on a scattered background; after the cycles the middle peak is dropped (its
    // limit counter ran out) and the vector rebuilt for the two that are left, then the last
    // undamped step runs, as the document window does when the drop comes in its last cycle.
    // Each kept peak must get the deviations of its own parameters, and the calculated counts
    // and chi-square must be those of the kept peaks.
    options.STARTA2A1 = 0;
    options.REFA2A1RATIO = false;
    const float centres[3] = {29.5f, 30.0f, 30.6f};
    const float areas[3] = {300, 80, 500};
    TMeasurementParameter scan = MakeFitScan(29, 0.01f, 201, [&](double x) {
        double y = 40 + (std::lround((x - 29) / 0.01) % 2 == 0 ? 3 : -3);
        for (int k = 0; k < 3; ++k) y += FitLine(areas[k], 0.1f, centres[k], x, 0.5f);
        return y;
    });
    scan.ICALC.assign(scan.IOBS.size(), 0);
    const std::vector<float> positions = PositionsOf(scan);
    for (int k = 0; k < 3; ++k) AddPeak(centres[k] + 0.01f, 0.12f, 0.9f * areas[k]);
    peaks->REFINEB2 = true;
    peaks->REFINEAREA = peaks->REFINEPOSITION = peaks->REFINEWIDTH = true;
    auto s = std::make_unique<FitState>();
    const auto setUp = [&] {
        CountPeaksInRange(*peaks, 29, 31);
        BuildParameterVector(s->m, s->f, *peaks, options, s->parameters, s->list);
        s->lambda = -0.1L;
    };
    setUp();
    for (int cycle = 1; cycle <= 6; ++cycle) {
        s->Step(options, scan, *peaks, positions);
        ASSERT_EQ(s->error, 0) << "cycle " << cycle;
        StoreFittedParameters(false, s->parameters, s->covariance, options.TIPWIDTHTOFWHM, scan, *peaks);
        if (cycle == 6) peaks->HKLFLAG[2] = 104;
        if (!CheckFitParameters(s->parameters, *peaks, 29, 31)) setUp();
    }
    ASSERT_EQ(peaks->NOOFPEAKS, 2);
    ASSERT_EQ(s->m, 11);
    s->lambda = 0;
    s->Step(options, scan, *peaks, positions);
    ASSERT_EQ(s->error, 0);
    StoreFittedParameters(true, s->parameters, s->covariance, options.TIPWIDTHTOFWHM, scan, *peaks);

    // The covariance of the kept parameters from scratch.
    TMeasurementParameter expectedScan = scan;
    auto alpha = std::make_unique<ProfileFitMatrix>();
    ProfileFitVector beta{};
    long double chiSquare = 0;
    ComputeCurvature(s->parameters, s->m, s->f, s->list, options, expectedScan, positions, *alpha, beta, chiSquare);
    std::vector<long double> none(static_cast<std::size_t>(s->f), 0.0L);
    std::uint8_t code = 0;
    GaussJordan(*alpha, s->f, none, code, 1);
    ASSERT_EQ(code, 0);
    const long double scale = chiSquare / (scan.NOOFDATAPOINTS - s->f);
    const auto sigma = [&](std::int32_t index) {
        const auto place = std::find(s->list.begin(), s->list.begin() + s->f, index + 1) - s->list.begin();
        return static_cast<double>(std::sqrt((*alpha)[place][place] * scale));
    };
    for (std::int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(testing::Message() << "kept peak " << k + 1);
        EXPECT_NEAR(peaks->TWOTHETA[k + 1], centres[2 * k], 0.01);
        EXPECT_NEAR(peaks->SIGMAAREA[k + 1], sigma(FitAreaIndex(k)), 1e-6 * sigma(FitAreaIndex(k)));
        EXPECT_NEAR(peaks->SIGMATWOTHETA[k + 1], sigma(FitPositionIndex(k)), 1e-6 * sigma(FitPositionIndex(k)));
        EXPECT_NEAR(peaks->SIGMAFWHM[k + 1], sigma(FitWidthIndex(k)), 1e-6 * sigma(FitWidthIndex(k)));
    }
    EXPECT_EQ(s->chiSquare, chiSquare);
    EXPECT_EQ(scan.ICALC, expectedScan.ICALC);
}

// ---- Agreement indices -----------------------------------------------------------------------

TEST_F(ProfileFitTest, RValuesOfASmallScan) {
    TMeasurementParameter scan = MakeFitScan(10, 1, 4, [](double x) { return std::vector<int>{10, 20, 0, 40}[static_cast<std::size_t>(x - 10)]; });
    scan.ICALC = {12, 18, 1, 40};
    struct Case {
        std::uint8_t scheme;
        double rwp;
    };
    for (const Case& c : {Case{0, std::sqrt(9.0 / 2100)}, Case{1, std::sqrt(0.6 / 70)}, Case{2, 0.0}}) {
        options.WEIGTSCEME = c.scheme;
        CalculateRValues(1, *peaks, scan, options);
        EXPECT_FLOAT_EQ(peaks->RPROFILE, 5.0f / 70) << int{c.scheme};
        EXPECT_FLOAT_EQ(peaks->RWPROFILE, static_cast<float>(c.rwp)) << int{c.scheme};
        EXPECT_FLOAT_EQ(peaks->REXP, std::sqrt(3.0f / 70)) << int{c.scheme};
    }
    // Nothing to divide by, or no calculated counts for the points: the indices are 0.
    scan.IOBS = {0, 0, 0, 0};
    CalculateRValues(1, *peaks, scan, options);
    EXPECT_EQ(peaks->RPROFILE, 0);
    EXPECT_EQ(peaks->REXP, 0);
    scan.IOBS = {10, 20, 0, 40};
    scan.ICALC.resize(2);
    CalculateRValues(1, *peaks, scan, options);
    EXPECT_EQ(peaks->RPROFILE, 0);
    EXPECT_EQ(peaks->RWPROFILE, 0);
}

TEST_F(ProfileFitTest, RValuesAreScaledToALargestCountOf10000) {
    SeedRandom(3);
    ResetPoissonDeviate(-1);
    const auto counts = [](double x) {
        return 5 * std::nearbyint(PoissonDeviate(100 + 9900 * std::exp(-(x - 30) * (x - 30) / 0.02)));
    };
    TMeasurementParameter full = MakeFitScan(29, 0.01f, 201, counts);
    full.IOBS[100] = 50000;
    full.IMAX = 50000;
    full.ICALC.clear();
    for (const std::int32_t y : full.IOBS) full.ICALC.push_back(5 * ((y / 5) + (y % 10 == 0 ? 3 : -2)));
    TMeasurementParameter fifth = full;
    for (auto& y : fifth.IOBS) y /= 5;
    for (auto& y : fifth.ICALC) y /= 5;
    fifth.IMAX = 10000;

    for (const std::uint8_t scheme : {0, 1}) {
        options.WEIGTSCEME = scheme;
        CalculateRValues(5, *peaks, full, options);
        const float rp = peaks->RPROFILE;
        const float rwp = peaks->RWPROFILE;
        const float rexp = peaks->REXP;
        CalculateRValues(5, *peaks, fifth, options);
        EXPECT_FLOAT_EQ(rp, peaks->RPROFILE) << int{scheme};
        EXPECT_FLOAT_EQ(rwp, peaks->RWPROFILE) << int{scheme};
        EXPECT_FLOAT_EQ(rexp, peaks->REXP) << int{scheme};
        EXPECT_GT(rp, 0);
        EXPECT_GT(rwp, 0);
    }

    // Below 10000 nothing is scaled: fewer counts, a larger expected R value.
    TMeasurementParameter tenth = fifth;
    for (auto& y : tenth.IOBS) y /= 2;
    for (auto& y : tenth.ICALC) y /= 2;
    tenth.IMAX = 5000;
    CalculateRValues(5, *peaks, fifth, options);
    const float rexp = peaks->REXP;
    CalculateRValues(5, *peaks, tenth, options);
    EXPECT_NEAR(peaks->REXP / rexp, std::sqrt(2.0f), 1e-3);
}

}  // namespace
}  // namespace qv
