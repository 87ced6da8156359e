#include "numerics/ScanStatistics.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "numerics/SingleMath.h"

namespace qv {
namespace {

TMeasurementParameter ScanOf(std::vector<std::int32_t> counts) {
    TMeasurementParameter scan;
    scan.IOBS = std::move(counts);
    scan.AVERAGE = -5;  // stale values of an earlier calculation
    scan.SIGMA = -5;
    return scan;
}

TEST(ScanStatistics, FlatScansHaveNoScatter) {
    for (std::size_t n : {1, 2, 10, 500, 501, 1000, 7251}) {
        TMeasurementParameter scan = ScanOf(std::vector<std::int32_t>(n, 100));
        CalculateScanStatistics(scan);
        EXPECT_EQ(scan.AVERAGE, 100.0f) << n;
        EXPECT_EQ(scan.SIGMA, 0.0f) << n;
    }
    TMeasurementParameter one = ScanOf({4321});
    CalculateScanStatistics(one);
    EXPECT_EQ(one.AVERAGE, 4321.0f);
    EXPECT_EQ(one.SIGMA, 0.0f);

    TMeasurementParameter empty = ScanOf({});
    CalculateScanStatistics(empty);
    EXPECT_EQ(empty.AVERAGE, 0.0f);
    EXPECT_EQ(empty.SIGMA, 0.0f);
}

TEST(ScanStatistics, PeaksAreClippedFromAPoissonBackground) {
    SeedRandom(12345);
    ResetPoissonDeviate(-1);
    std::vector<std::int32_t> counts(3000);
    for (std::int32_t& c : counts) c = static_cast<std::int32_t>(PoissonDeviate(100));
    // Strong peaks over a few per cent of the points, many of them in the sample.
    for (std::size_t i = 0; i < counts.size(); i += 37) counts[i] = 10000;
    for (std::size_t i = 1500; i < 1560; ++i) counts[i] = 5000;

    TMeasurementParameter scan = ScanOf(counts);
    CalculateScanStatistics(scan);
    EXPECT_NEAR(scan.SIGMA, 10.0f, 1.0f);
    EXPECT_NEAR(scan.AVERAGE, 90.0f, 1.5f);
}

TEST(ScanStatistics, SamplesEveryKthCountFromTheKth) {
    // Counts that the sample must see alternate 90 and 110; the others are 0 (and set the
    // smallest count, which stays below the estimate) or, beyond the sampled part, very large.
    auto build = [](std::size_t n) {
        std::vector<std::int32_t> counts(n, 0);
        for (std::size_t i = 1; i < std::min<std::size_t>(n, 1000); i += 2) counts[i] = (i / 2) % 2 ? 110 : 90;
        for (std::size_t i = 1000; i < n; ++i) counts[i] = 1000000;
        return counts;
    };
    const float sigma = std::sqrt(500.0f * 100.0f / 499.0f);
    for (std::size_t n : {1000, 1200, 1499}) {
        TMeasurementParameter scan = ScanOf(build(n));
        CalculateScanStatistics(scan);
        EXPECT_NEAR(scan.SIGMA, sigma, 1e-3f) << n;
        EXPECT_NEAR(scan.AVERAGE, 100.0f - sigma, 1e-3f) << n;
    }
}

TEST(ScanStatistics, TheSmallestCountIsTheLowestBackground) {
    std::vector<std::int32_t> counts(100);
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = i % 2 ? 105 : 95;
    TMeasurementParameter scan = ScanOf(counts);
    CalculateScanStatistics(scan);
    EXPECT_NEAR(scan.SIGMA, 5.025f, 1e-3f);
    EXPECT_EQ(scan.AVERAGE, 95.0f);

    // A background level below zero is raised to zero (and then to the smallest count).
    TMeasurementParameter negative = ScanOf({0, 0, 0, 0, 100, 0, 0, 0, 0, -3});
    CalculateScanStatistics(negative);
    EXPECT_EQ(negative.AVERAGE, 0.0f);
}

TEST(ScanStatistics, HugeCountsGiveAResultWithoutRaising) {
    std::vector<std::int32_t> counts(600);
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = i % 2 ? 2000000000 : -2000000000;
    TMeasurementParameter scan = ScanOf(counts);
    EXPECT_NO_THROW(CalculateScanStatistics(scan));
    EXPECT_TRUE(std::isfinite(scan.SIGMA));
    EXPECT_EQ(scan.AVERAGE, 0.0f);
}

TEST(Moments, OfASmallSample) {
    const std::vector<std::int32_t> data = {2, 4, 4, 4, 5, 5, 7, 9, 1000};
    float ave = 0, adev = 0, sdev = 0, variance = 0, skew = 0, curt = 0;
    bool error = true;
    Moments(data, 8, ave, adev, sdev, variance, skew, curt, error);  // the last value is left out
    EXPECT_FALSE(error);
    EXPECT_FLOAT_EQ(ave, 5.0f);
    EXPECT_FLOAT_EQ(adev, 1.5f);
    EXPECT_FLOAT_EQ(variance, 32.0f / 7.0f);
    EXPECT_FLOAT_EQ(sdev, std::sqrt(32.0f / 7.0f));
    EXPECT_NEAR(skew, 42.0f / (8.0f * std::pow(32.0f / 7.0f, 1.5f)), 1e-5f);
    EXPECT_NEAR(curt, 356.0f / (8.0f * (32.0f / 7.0f) * (32.0f / 7.0f)) - 3.0f, 1e-5f);
}

TEST(Moments, DegenerateSamples) {
    float ave = -1, adev = -1, sdev = -1, variance = -1, skew = -1, curt = -1;
    bool error = false;
    const std::vector<std::int32_t> flat = {7, 7, 7};
    Moments(flat, 3, ave, adev, sdev, variance, skew, curt, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(ave, 7.0f);
    EXPECT_EQ(variance, 0.0f);
    EXPECT_EQ(sdev, -1.0f);  // left as it was
    EXPECT_EQ(skew, -1.0f);
    EXPECT_EQ(curt, -1.0f);

    const std::vector<std::int32_t> huge = {2000000000, -2000000000, 2000000000, -2000000000};
    std::vector<std::int32_t> many;
    for (int i = 0; i < 200; ++i) many.insert(many.end(), huge.begin(), huge.end());
    sdev = -1;
    Moments(many, static_cast<std::int32_t>(many.size()), ave, adev, sdev, variance, skew, curt, error);
    EXPECT_TRUE(error);
    EXPECT_EQ(sdev, 0.0f);

    ave = -1;
    EXPECT_THROW(Moments(flat, 1, ave, adev, sdev, variance, skew, curt, error), Exception);
    EXPECT_EQ(ave, 7.0f);  // the mean was computed before the variance failed
    EXPECT_THROW(Moments(flat, 0, ave, adev, sdev, variance, skew, curt, error), Exception);
    EXPECT_THROW(Moments(flat, 4, ave, adev, sdev, variance, skew, curt, error), Exception);
}

}  // namespace
}  // namespace qv
