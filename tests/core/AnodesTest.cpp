#include <cmath>

#include <gtest/gtest.h>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

class AnodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore empty;
        settings_.ReadFrom(empty);
        TInstrumentDefaults& d = settings_.InstrumentDefaults;
        d.KAlpha1Wavelength = 1.1f;  // user-defined wavelengths unlike any anode
        d.KAlpha2Wavelength = 1.2f;
        d.KBetaWavelength = 1.0f;
    }
    const TInstrumentDefaults& Defaults() const { return settings_.InstrumentDefaults; }
    TUserSettings settings_;
};

TEST(AnodeTable, RowsAreConsistent) {
    for (int code = 1; code <= 9; ++code) {
        const AnodeLines* row = FindAnodeLines(static_cast<std::uint8_t>(code));
        ASSERT_NE(row, nullptr);
        EXPECT_NEAR(static_cast<double>(row->KAlpha2Ratio), static_cast<double>(row->KAlpha2) / row->KAlpha1, 1e-7)
            << code;
        EXPECT_GT(row->KAlpha1, row->KBeta) << code;
    }
    EXPECT_EQ(FindAnodeLines(0), nullptr);
    EXPECT_EQ(FindAnodeLines(10), nullptr);
}

TEST(BraggConversion, TwoThetaAndSpacing) {
    EXPECT_NEAR(DToTwoTheta(1.0f, 1.540598f), 100.7615, 1e-3);
    EXPECT_NEAR(TwoThetaToD(DToTwoTheta(1.0f, 1.540598f), 1.540598f), 1.0, 1e-6);
    EXPECT_NEAR(TwoThetaToD(DToTwoTheta(3.1355f, 0.7093187f), 0.7093187f), 3.1355, 1e-5);

    // A spacing shorter than half the wavelength folds whole quotients into 180 degrees.
    EXPECT_FLOAT_EQ(DToTwoTheta(1.0f, 2.0f), 180.0f);
    EXPECT_NEAR(DToTwoTheta(1.0f, 2.5f), 180 + 2 * std::asin(0.25) * 180 / M_PI, 1e-4);  // 208.955

    // Arithmetic errors give 0.
    EXPECT_EQ(DToTwoTheta(0.0f, 1.54f), 0.0f);
    EXPECT_EQ(TwoThetaToD(0.0f, 1.54f), 0.0f);
    EXPECT_EQ(DToTwoTheta(1e-45f, 1.54f), 0.0f);  // quotient beyond any whole number
    EXPECT_EQ(TwoThetaToD(1e-40f, 1.54f), 0.0f);  // spacing beyond the float range
    EXPECT_EQ(DToTwoTheta(NAN, 1.54f), 0.0f);

    // The same reflection seen with copper, then with molybdenum radiation.
    const float cu = DToTwoTheta(2.0f, 1.540598f);
    EXPECT_NEAR(ConvertTwoThetaWavelength(cu, 1.540598f, 0.7093187f), DToTwoTheta(2.0f, 0.7093187f), 1e-4);
    EXPECT_EQ(ConvertTwoThetaWavelength(0.0f, 1.540598f, 0.7093187f), 0.0f);
}

TEST(DegreeTrigonometry, EdgesOfTheArcFunctions) {
    EXPECT_EQ(ArcSinDeg(1.0000001f), 0.0f);
    EXPECT_EQ(ArcSinDeg(-1.5f), 0.0f);
    EXPECT_FLOAT_EQ(ArcSinDeg(1.0f), 90.0f);
    EXPECT_FLOAT_EQ(ArcSinDeg(-0.5f), -30.0f);
    EXPECT_FLOAT_EQ(ArcTanDeg(1.0f), 45.0f);
    EXPECT_FLOAT_EQ(ArcCosDeg(0.0f), 90.0f);
    EXPECT_FLOAT_EQ(ArcCosDeg(-1.0f), 180.0f);
    EXPECT_THROW(ArcCosDeg(1.5f), Exception);
    EXPECT_FLOAT_EQ(SinDeg(30.0f), 0.5f);
    EXPECT_FLOAT_EQ(CosDeg(60.0f), 0.5f);
    EXPECT_FLOAT_EQ(TanDeg(45.0f), 1.0f);
}

TEST(CellVolumeTest, VolumeOfTheCell) {
    EXPECT_FLOAT_EQ(CellVolume(1, 1, 1, 90, 90, 90), 1.0f);
    EXPECT_NEAR(CellVolume(3, 3, 5, 90, 90, 120), 38.971, 1e-3);  // hexagonal: a*a*c*sin 120
    // Angles for which the term under the root is negative still give a volume.
    const double c = std::cos(150 * M_PI / 180);
    ASSERT_LT(1 - 3 * c * c + 2 * c * c * c, 0);
    EXPECT_NEAR(CellVolume(1, 1, 1, 150, 150, 150), std::sqrt(-(1 - 3 * c * c + 2 * c * c * c)), 1e-5);
    EXPECT_EQ(CellVolume(1e30f, 1e30f, 1e30f, 90, 90, 90), 0.0f);  // beyond the float range
}

TEST_F(AnodesTest, WavelengthToAnodeMaterial) {
    const std::pair<float, int> exact[] = {{1.5406f, 1}, {1.5411f, 10}, {1.5f, 10}, {0.2091f, 8}, {0.18f, 9}, {0.0f, 10}};
    for (auto [lambda, code] : exact) EXPECT_EQ(WavelengthToAnodeMaterial(lambda), code) << lambda;
    for (int code = 1; code <= 9; ++code)
        EXPECT_EQ(WavelengthToAnodeMaterial(FindAnodeLines(static_cast<std::uint8_t>(code))->KAlpha1), code);

    const std::pair<float, int> coarse[] = {{1.50f, 1}, {0.19f, 8}, {0.15f, 9}, {1.0f, 10}, {0.72f, 2}};
    for (auto [lambda, code] : coarse) EXPECT_EQ(WavelengthToAnodeMaterialApprox(lambda), code) << lambda;
}

TEST_F(AnodesTest, WavelengthsOfAnAnodeOrOfTheUser) {
    float a1 = 0, a2 = 0, b = 0;
    GetAnodeWavelengths(2, Defaults(), a1, a2, b);
    EXPECT_EQ(a1, 0.7093187f);
    EXPECT_EQ(a2, 0.713609f);
    EXPECT_EQ(b, 0.632305f);
    for (std::uint8_t code : {0, 10, 11}) {
        GetAnodeWavelengths(code, Defaults(), a1, a2, b);
        EXPECT_EQ(a1, 1.1f);
        EXPECT_EQ(a2, 1.2f);
        EXPECT_EQ(b, 1.0f);
    }

    GetKAlpha2ForKAlpha1(1.7892f, Defaults(), a2, b);  // cobalt within 0.0005
    EXPECT_EQ(a2, 1.7929f);
    EXPECT_EQ(b, 1.62083f);
    GetKAlpha2ForKAlpha1(1.7898f, Defaults(), a2, b);  // too far from any anode
    EXPECT_EQ(a2, 1.2f);
    EXPECT_EQ(b, 1.0f);
}

}  // namespace
}  // namespace qv
