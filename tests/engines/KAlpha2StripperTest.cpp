// Our Kα2 stripper on synthetic Cu doublets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engines/KAlpha2Stripper.h"

namespace qv {
namespace {

constexpr double kL1 = 1.540598, kL2 = 1.544426;
constexpr double kRad = std::numbers::pi / 180;

double Kalpha2Position(double twoTheta1) { return 2 * std::asin(kL2 / kL1 * std::sin(twoTheta1 / 2 * kRad)) / kRad; }

double Line(double x, double centre, double height) {
    const double u = (x - centre) / 0.06;  // FWHM about 0.1°
    return height * std::exp(-4 * std::log(2.0) * u * u / (0.1 / 0.06) / (0.1 / 0.06));
}

struct Doublet {
    std::vector<double> counts;
    double start = 38, step = 0.005;
    double At(double x) const { return counts[static_cast<std::size_t>(std::lround((x - start) / step))]; }
};

Doublet MakeDoublet() {
    Doublet d;
    const double p2 = Kalpha2Position(40);
    for (double x = d.start; x <= 42; x += d.step) d.counts.push_back(100 + Line(x, 40, 10000) + Line(x, p2, 5000));
    return d;
}

TEST(KAlpha2StripperTest, DoubletLosesItsKAlpha2Partner) {
    const Doublet d = MakeDoublet();
    const double p2 = Kalpha2Position(40);
    ASSERT_GT(p2 - 40, 0.1);  // resolved: about 0.11°
    for (int method : {1, 3, 5}) {
        Doublet s = d;
        s.counts = StripKAlpha2(d.counts, d.start, d.step, kL1, kL2, 0.5, method, 0, 0);
        ASSERT_EQ(s.counts.size(), d.counts.size());
        const double background = 100 / 1.5;  // the flat background is stripped too
        EXPECT_NEAR(s.At(40) - background, 10000, 500) << method;
        EXPECT_LT(std::abs(s.At(p2) - background - Line(p2, 40, 10000)), 500) << method;
        EXPECT_GE(*std::min_element(s.counts.begin(), s.counts.end()), 0) << method;
    }
}

TEST(KAlpha2StripperTest, LadellSpreadsTheLineOnlyWhereItsWidthIsKnown) {
    const Doublet d = MakeDoublet();
    const auto rachinger = StripKAlpha2(d.counts, d.start, d.step, kL1, kL2, 0.5, 1, 0, 0);
    const auto ladellCu = StripKAlpha2(d.counts, d.start, d.step, kL1, kL2, 0.5, 3, 0, 0);
    const auto ladellMo = StripKAlpha2(d.counts, d.start, d.step, kL1, kL2, 0.5, 3, 5, 0);
    EXPECT_NE(ladellCu, rachinger);
    EXPECT_EQ(ladellMo, rachinger);
    // Spreading the subtraction keeps the total removed intensity.
    const auto sum = [](const std::vector<double>& v) { double s = 0; for (double x : v) s += x; return s; };
    EXPECT_NEAR(sum(ladellCu), sum(rachinger), sum(rachinger) * 1e-3);
}

TEST(KAlpha2StripperTest, ComponentInterfaceAndCorrection) {
    const Doublet d = MakeDoublet();
    KAlpha2Stripper engine;
    engine.SetIntensityRatio(0.5);
    engine.SetStripMethod(1);
    engine.SetKAlpha1(kL1);
    engine.SetKAlpha2(kL2);
    engine.SetStartAngle(d.start);
    engine.SetEndAngle(42);
    engine.SetStepSize(d.step);
    engine.SetAnode(0);
    engine.SetWavelengthRatioCorrection(0);
    engine.SetPointCount(static_cast<std::int32_t>(d.counts.size()));
    for (std::size_t i = 0; i < d.counts.size(); ++i) engine.SetPoint(static_cast<std::int32_t>(i), d.counts[i]);
    engine.ExecuteStrip();
    const auto direct = StripKAlpha2(d.counts, d.start, d.step, kL1, kL2, 0.5, 1, 0, 0);
    double v = -1;
    engine.GetPoint(400, v);
    EXPECT_DOUBLE_EQ(v, direct[400]);
    engine.GetPoint(-1, v);
    EXPECT_EQ(v, 0);
    // A wrong Kα2 wavelength leaves part of the partner; the correction moves the subtraction.
    const auto shifted = StripKAlpha2(d.counts, d.start, d.step, kL1, kL2, 0.5, 1, 0, 0.0008);
    EXPECT_NE(shifted[static_cast<std::size_t>(std::lround((Kalpha2Position(40) - d.start) / d.step))],
              direct[static_cast<std::size_t>(std::lround((Kalpha2Position(40) - d.start) / d.step))]);
}

}  // namespace
}  // namespace qv
