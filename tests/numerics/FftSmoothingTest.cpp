// The Fourier smoothing and the two transforms under it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "numerics/FftSmoothing.h"

namespace qv {
namespace {

TEST(FftTransformsTest, ImpulseAndRoundTrip) {
    // The transform of a unit impulse (scaled to keep the rounding out of the way) is flat.
    FftIntegerArray impulse(2 * 8 + 1, 0);
    impulse[1] = 1000;
    ComplexFFT(impulse, 8, 1);
    for (std::size_t i = 1; i <= 16; i += 2) {
        EXPECT_EQ(impulse[i], 1000) << i;
        EXPECT_EQ(impulse[i + 1], 0) << i;
    }
    // Forward then inverse gives the data times N, up to the rounding of each write.
    FftIntegerArray data(65, 0);
    for (std::size_t i = 1; i <= 64; ++i) data[i] = static_cast<std::int64_t>(1000 + 300 * std::sin(i * 0.7) + 17 * i);
    const FftIntegerArray original = data;
    RealFFT(data, 32, 1);
    EXPECT_EQ(data[1], std::accumulate(original.begin() + 1, original.end(), std::int64_t{0}));  // the sum
    RealFFT(data, 32, -1);
    for (std::size_t i = 1; i <= 64; ++i) EXPECT_NEAR(data[i], original[i] * 32, 64) << i;
}

TEST(FftSmoothingTest, TransformLength) {
    EXPECT_EQ(FftSmoothingLength(100, 1), 128u);
    EXPECT_EQ(FftSmoothingLength(126, 1), 128u);
    EXPECT_EQ(FftSmoothingLength(127, 1), 256u);
    EXPECT_EQ(FftSmoothingLength(0, 0), 2u);
}

TEST(FftSmoothingTest, RampComesBackUnchangedAndTinyScansStay) {
    TDynamicIntegerarray ramp(100);
    for (int i = 0; i < 100; ++i) ramp[static_cast<std::size_t>(i)] = 50 + 3 * i;
    TDynamicIntegerarray smoothed = ramp;
    SmoothFFT(smoothed, 10);
    EXPECT_EQ(smoothed, ramp);
    for (TDynamicIntegerarray tiny : {TDynamicIntegerarray{}, TDynamicIntegerarray{7}}) {
        const TDynamicIntegerarray before = tiny;
        SmoothFFT(tiny, 5);
        EXPECT_EQ(tiny, before);
    }
}

// Sum of squared second differences: how rough a curve is.
double Roughness(const TDynamicIntegerarray& y) {
    double r = 0;
    for (std::size_t i = 1; i + 1 < y.size(); ++i) {
        const double d = static_cast<double>(y[i - 1]) - 2.0 * y[i] + y[i + 1];
        r += d * d;
    }
    return r;
}

TEST(FftSmoothingTest, DegreeSmoothsMoreAndKeepsTheEndsAndTheLevel) {
    // A peak on a background with alternating noise.
    TDynamicIntegerarray noisy(200);
    for (int i = 0; i < 200; ++i)
        noisy[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(500 + 2000 * std::exp(-std::pow((i - 100) / 6.0, 2)) + (i % 2 ? 40 : -40));
    TDynamicIntegerarray light = noisy, strong = noisy;
    SmoothFFT(light, 1);
    SmoothFFT(strong, 20);
    EXPECT_LT(Roughness(light), Roughness(noisy));
    EXPECT_LT(Roughness(strong), Roughness(light) * 0.5);
    // The level is kept.
    const auto sum = [](const TDynamicIntegerarray& y) { return std::accumulate(y.begin(), y.end(), 0.0); };
    EXPECT_NEAR(sum(strong), sum(noisy), sum(noisy) * 0.01);
    // Still a peak where it was.
    EXPECT_EQ(std::max_element(strong.begin(), strong.end()) - strong.begin(), 100);
}

TEST(FftSmoothingTest, LargeCountsDoNotOverflow) {
    TDynamicIntegerarray big(5000, 2000000000);
    big[2500] = 1000000000;
    SmoothFFT(big, 3);
    for (std::int32_t v : big) EXPECT_GT(v, 900000000);
}

TEST(FftSmoothingTest, ThreadsSmoothingAtOnceGetTheSerialResults) {
    // Several lengths at once, each new to the plan cache: every thread must get what one thread
    // alone gets.
    std::vector<TDynamicIntegerarray> scans;
    for (int t = 0; t < 6; ++t) {
        TDynamicIntegerarray y(static_cast<std::size_t>(300 + 517 * t));
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<std::int32_t>(1000 + 400 * std::sin(0.05 * i * (t + 1)) + (i % 3) * 25);
        scans.push_back(y);
    }
    std::vector<TDynamicIntegerarray> parallel = scans, serial = scans;
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < parallel.size(); ++t)
            threads.emplace_back([&parallel, t] { SmoothFFT(parallel[t], 4 + static_cast<double>(t)); });
        for (std::thread& thread : threads) thread.join();
    }
    for (std::size_t t = 0; t < serial.size(); ++t) {
        SmoothFFT(serial[t], 4 + static_cast<double>(t));
        EXPECT_EQ(parallel[t], serial[t]) << t;
        EXPECT_NE(serial[t], scans[t]) << t;
    }
}

}  // namespace
}  // namespace qv
