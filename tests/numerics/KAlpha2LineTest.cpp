#include <cmath>

#include <gtest/gtest.h>

#include "core/Anodes.h"
#include "core/DocumentOptions.h"
#include "core/Errors.h"
#include "numerics/KAlpha2Line.h"

namespace qv {
namespace {

TOptional Radiation(std::uint8_t type, float kAlpha1, float kAlpha2) {
    TOptional options;
    options.RADIATIONTYPE = type;
    options.RADIATION = kAlpha1;
    options.KALPHA2 = kAlpha2;
    return options;
}

TEST(KAlpha2Line, PositionFromTheAnodeRatioOrTheOptions) {
    EXPECT_NEAR(KAlpha2Position(Radiation(1, 0, 0), 100), 100.340, 5e-4);
    // The anode row decides, not the options' wavelengths.
    EXPECT_NEAR(KAlpha2Position(Radiation(1, 0.7f, 0.9f), 30), 30.0766, 5e-4);
    // Code 10 and unknown codes take the options' own ratio.
    EXPECT_FLOAT_EQ(KAlpha2Position(Radiation(10, 1.5f, 1.5f), 47.3f), 47.3f);
    EXPECT_NEAR(KAlpha2Position(Radiation(0, 1.540598f, 1.544426f), 100), 100.340, 5e-4);
    // A Kalpha2 line beyond 180 degrees has no position.
    EXPECT_EQ(KAlpha2Position(Radiation(10, 1.0f, 1.5f), 170), 0);
    EXPECT_THROW(KAlpha2Position(Radiation(10, 0, 1.544426f), 100), Exception);
}

TEST(KAlpha2Line, WidthFactorIsTheDerivativeOfThePosition) {
    for (std::uint8_t type : {1, 2, 8, 9, 10}) {
        const TOptional options = Radiation(type, 1.540598f, 1.544426f);
        for (float twoTheta : {10.0f, 60.0f, 120.0f, 150.0f}) {
            const double h = 0.01;
            const double slope = (KAlpha2Position(options, static_cast<float>(twoTheta + h)) -
                                  KAlpha2Position(options, static_cast<float>(twoTheta - h))) /
                                 (2 * h);
            EXPECT_NEAR(KAlpha2WidthFactor(options, twoTheta), slope, 2e-3) << int(type) << " " << twoTheta;
        }
    }
    // At low angles the factor is the wavelength ratio itself, held as a float.
    EXPECT_FLOAT_EQ(KAlpha2WidthFactor(Radiation(1, 0, 0), 0), 1.0024848f);
    EXPECT_FLOAT_EQ(KAlpha2WidthFactor(Radiation(9, 0, 0), 0), 1.0270867f);
    // R sin(theta) = 1: no finite factor.
    EXPECT_THROW(KAlpha2WidthFactor(Radiation(10, 1, 2), 60), Exception);
    EXPECT_THROW(KAlpha2WidthFactor(Radiation(10, 0, 1), 60), Exception);
}

}  // namespace
}  // namespace qv
