// Calibration polynomials: the least-squares fit, the Gauss–Jordan solver and the four lists.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/Notifier.h"
#include "numerics/CalibrationFit.h"

namespace qv {
namespace {

using LD = long double;

TEST(CalibrationFitTest, QuadraticThroughThreePointsRecoversTheCoefficients) {
    const std::vector<LD> x{20, 60, 110};
    std::vector<LD> y;
    for (LD v : x) y.push_back(0.01L + 1.001L * v + 0.0001L * v * v);
    TCalibrationSet set;
    FitCorrectionPolynomials(set, x, y);
    EXPECT_NEAR(static_cast<double>(set.Quadratic[0]), 0.01, 1e-9);
    EXPECT_NEAR(static_cast<double>(set.Quadratic[1]), 1.001, 1e-9);
    EXPECT_NEAR(static_cast<double>(set.Quadratic[2]), 0.0001, 1e-9);
    EXPECT_NEAR(static_cast<double>(set.Quadratic[6]), 0, 1e-12);  // chi square of an exact fit
    // Three pairs: the cubic list stays identity.
    EXPECT_EQ(set.Cubic[1], 1);
    EXPECT_EQ(set.Cubic[0], 0);
    EXPECT_EQ(set.Cubic[3], 0);
    // The linear fit has residuals, hence non-zero uncertainties.
    EXPECT_GT(set.Linear[4], 0);
    EXPECT_GT(set.Linear[2], 0);
    // The constant list: mean difference, its sample deviation and the sum of squares.
    std::vector<double> d;
    for (int i = 0; i < 3; ++i) d.push_back(static_cast<double>(y[i] - x[i]));
    const double mean = (d[0] + d[1] + d[2]) / 3;
    EXPECT_NEAR(static_cast<double>(set.Constant[0]), mean, 1e-5);
    double spread = 0;
    for (double v : d) spread += (v - mean) * (v - mean);
    EXPECT_NEAR(static_cast<double>(set.Constant[1]), std::sqrt(spread / 2), 1e-5);
    EXPECT_NEAR(static_cast<double>(set.Constant[2]), d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1e-9);
}

// Ten pairs over the whole angle range: the cubic normal equations are badly conditioned but far
// from singular, and the fit still recovers its coefficients.
TEST(CalibrationFitTest, CubicOverTheWholeRange) {
    std::vector<LD> x, y;
    for (int i = 0; i < 10; ++i) {
        const LD v = 20 + 13.3L * i;
        x.push_back(v);
        y.push_back(0.02L + 0.999L * v + 2e-6L * v * v - 1e-8L * v * v * v);
    }
    TCalibrationSet set;
    FitCorrectionPolynomials(set, x, y);
    EXPECT_NEAR(static_cast<double>(set.Cubic[0]), 0.02, 1e-9);
    EXPECT_NEAR(static_cast<double>(set.Cubic[1]), 0.999, 1e-10);
    EXPECT_NEAR(static_cast<double>(set.Cubic[2]), 2e-6, 1e-12);
    EXPECT_NEAR(static_cast<double>(set.Cubic[3]), -1e-8, 1e-14);
}

TEST(CalibrationFitTest, ListsThatCannotBeFittedStayIdentity) {
    struct Case {
        const char* what;
        std::vector<LD> x, y;
        bool linearFitted;
    };
    const Case cases[] = {
        {"one pair", {30}, {30.05L}, false},
        {"equal observed positions: zero pivot", {30, 30}, {30.05L, 30.1L}, false},
        {"nothing to correct", {30, 40, 50, 60}, {30, 40, 50, 60}, false},
        {"two pairs", {30, 40}, {30.05L, 40.07L}, true},
    };
    for (const Case& c : cases) {
        TCalibrationSet set;
        set.Linear = {5, 5, 5, 5, 5};
        FitCorrectionPolynomials(set, c.x, c.y);
        if (!c.linearFitted) {
            EXPECT_EQ(set.Linear, (std::array<LD, 5>{0, 1, 0, 0, 0})) << c.what;
            EXPECT_EQ(ApplyLinearPolynomial(set, 42.5f), 42.5f) << c.what;
        } else {
            EXPECT_NEAR(static_cast<double>(set.Linear[1]), 1.002, 1e-9) << c.what;
        }
        EXPECT_EQ(set.Quadratic, (std::array<LD, 7>{0, 1, 0, 0, 0, 0, 0})) << c.what;
    }
    // One pair: the constant list holds the difference, deviation 0 and its square.
    TCalibrationSet one;
    FitCorrectionPolynomials(one, std::vector<LD>{30}, std::vector<LD>{30.05L});
    EXPECT_NEAR(static_cast<double>(one.Constant[0]), 0.05, 1e-6);
    EXPECT_EQ(one.Constant[1], 0);
    EXPECT_NEAR(static_cast<double>(one.Constant[2]), 0.0025, 1e-9);
    EXPECT_NEAR(ApplyConstantPolynomial(one, 30), 30.05f, 1e-5);
    // No pair at all: everything reset.
    FitCorrectionPolynomials(one, {}, {});
    EXPECT_EQ(one.Constant, (std::array<LD, 3>{0, 0, 0}));
}

TEST(CalibrationFitTest, FitStatusesAndIndexLists) {
    const std::vector<LD> x{10, 20, 30}, sig{1, 1, 1};
    FitVector a{};
    FitMatrix covar{};
    LD chi = -1;
    std::uint8_t status = 9;
    FitIndexList lista{0, 1, 2};
    LinearLeastSquaresFit(x, x, sig, a, 2, lista, 2, covar, chi, status);
    EXPECT_EQ(status, kFitNothingToFit);
    EXPECT_EQ(chi, -1);  // nothing else happens

    RecordingNotifier notifier;
    ScopedThreadNotifier use(notifier);
    const std::vector<LD> y{10.1L, 20.1L, 30.2L};
    lista = {0, 1, 1};
    LinearLeastSquaresFit(x, y, sig, a, 2, lista, 2, covar, chi, status);
    EXPECT_EQ(status, kFitPermutation1);
    lista = {0, 1, 7};
    LinearLeastSquaresFit(x, y, sig, a, 2, lista, 2, covar, chi, status);
    EXPECT_EQ(status, kFitPermutation2);
    ASSERT_EQ(notifier.Events().size(), 2u);
    EXPECT_EQ(notifier.Events()[0].message.text, "Improper permutation in array 1");
    EXPECT_EQ(notifier.Events()[1].message.text, "Improper permutation in array 2");

    // A held coefficient: only the slope is fitted, the intercept stays 0.1.
    a = {};
    a[1] = 0.1L;
    lista = {0, 2};
    const std::vector<LD> line{10.1L, 20.1L, 30.1L};
    LinearLeastSquaresFit(x, line, sig, a, 2, lista, 1, covar, chi, status);
    EXPECT_EQ(status, kFitOk);
    EXPECT_EQ(a[1], 0.1L);
    EXPECT_NEAR(static_cast<double>(a[2]), 1.0, 1e-12);
}

TEST(CalibrationFitTest, GaussJordanInvertsWithFullPivoting) {
    // A matrix whose first diagonal element is 0 needs pivoting.
    FitMatrix a{};
    a[1][1] = 0, a[1][2] = 2, a[1][3] = 1;
    a[2][1] = 1, a[2][2] = 1, a[2][3] = 0;
    a[3][1] = 3, a[3][2] = 0, a[3][3] = 1;
    const FitMatrix original = a;
    FitMatrix b{};
    b[1][1] = 5, b[2][1] = 3, b[3][1] = 6;  // solution (1.5, 1.5, 1.5)? checked below
    std::uint8_t status = 9;
    GaussJordanSolve(a, 3, b, 1, status);
    ASSERT_EQ(status, kFitOk);
    for (int i = 1; i <= 3; ++i) {
        LD row = 0;
        for (int k = 1; k <= 3; ++k) row += original[i][k] * b[k][1];
        EXPECT_NEAR(static_cast<double>(row), i == 1 ? 5 : i == 2 ? 3 : 6, 1e-15) << i;
        for (int j = 1; j <= 3; ++j) {
            LD product = 0;
            for (int k = 1; k <= 3; ++k) product += original[i][k] * a[k][j];
            EXPECT_NEAR(static_cast<double>(product), i == j ? 1 : 0, 1e-15) << i << j;
        }
    }
    FitMatrix singular{};
    singular[1][1] = 1, singular[1][2] = 2, singular[2][1] = 2, singular[2][2] = 4;
    GaussJordanSolve(singular, 2, b, 1, status);
    EXPECT_EQ(status, kFitSingular);
}

TEST(CalibrationFitTest, SortCovarianceSpreadsTheFittedBlock) {
    FitMatrix c{};
    c[1][1] = 1, c[1][2] = 2, c[2][1] = 2, c[2][2] = 4;
    FitMatrix same = c;
    FitIndexList identity{0, 1, 2};
    SortCovariance(same, 2, identity, 2);
    EXPECT_EQ(same, c);
    // Coefficients 3 and 1 fitted (in that order), 2 held: the block lands on (3,1).
    FitIndexList lista{0, 3, 1, 2};
    SortCovariance(c, 3, lista, 2);
    EXPECT_EQ(c[3][3], 1);
    EXPECT_EQ(c[1][1], 4);
    EXPECT_EQ(c[1][3], 2);
    EXPECT_EQ(c[3][1], 2);
    EXPECT_EQ(c[2][2], 0);
    EXPECT_EQ(c[1][2], 0);
}

TEST(CalibrationFitTest, PolynomialsEvaluateEachOrder) {
    TCalibrationSet set;
    ResetCalibrationRecord(set);
    for (float x : {0.0f, 12.5f, 140.0f})
        for (auto order : {poConstant, poLinear, poQuadratic, poCubic})
            EXPECT_EQ(ApplyCorrectionPolynomial(set, order, x), x);
    EXPECT_EQ(set.DSpacings[49], 1.0f);
    set.Constant[0] = 0.5L;
    set.Cubic = {1, 2, 3, 4, 0, 0, 0, 0, 0};
    EXPECT_FLOAT_EQ(ApplyConstantPolynomial(set, 10), 10.5f);
    EXPECT_FLOAT_EQ(ApplyCubicPolynomial(set, 2), 1 + 4 + 12 + 32);
}

}  // namespace
}  // namespace qv
