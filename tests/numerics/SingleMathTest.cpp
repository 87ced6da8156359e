#include <cmath>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "numerics/SingleMath.h"

namespace qv {
namespace {

struct SampleMoments {
    double mean = 0, variance = 0;
};

SampleMoments Draw(float mean, int n) {
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        const float k = PoissonDeviate(mean);
        EXPECT_EQ(k, std::trunc(k));
        EXPECT_GE(k, 0.0f);
        sum += k;
        sum2 += double(k) * k;
    }
    return {sum / n, sum2 / n - (sum / n) * (sum / n)};
}

TEST(Poisson, MeansAndVariancesOfBothMethods) {
    SeedRandom(1);
    ResetPoissonDeviate(-1);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(PoissonDeviate(0), 0.0f);
    const SampleMoments small = Draw(5, 20000);  // product method
    EXPECT_NEAR(small.mean, 5, 0.1);
    EXPECT_NEAR(small.variance, 5, 0.3);
    const SampleMoments large = Draw(100, 20000);  // rejection method
    EXPECT_NEAR(large.mean, 100, 0.5);
    EXPECT_NEAR(large.variance, 100, 5);
}

TEST(Poisson, SeedRepeatsTheSequenceAndResetRecomputes) {
    SeedRandom(42);
    ResetPoissonDeviate(-1);
    std::vector<float> first;
    for (int i = 0; i < 20; ++i) first.push_back(PoissonDeviate(i % 2 ? 3.5f : 40.0f));
    SeedRandom(42);
    ResetPoissonDeviate(-1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PoissonDeviate(i % 2 ? 3.5f : 40.0f), first[i]);

    // The cache is keyed on the previous mean only: claiming mean 8 while e^-0 is cached
    // gives 0 every time, until a reset to -1 forces the recomputation.
    PoissonDeviate(0);
    ResetPoissonDeviate(8);
    EXPECT_EQ(PoissonDeviate(8), 0.0f);
    ResetPoissonDeviate(-1);
    double sum = 0;
    for (int i = 0; i < 1000; ++i) sum += PoissonDeviate(8);
    EXPECT_NEAR(sum / 1000, 8, 0.5);
}

TEST(SingleMath, LogarithmsAndPowers) {
    EXPECT_NEAR(LogGamma(1), 0, 1e-6);
    EXPECT_NEAR(LogGamma(5), std::log(24.0), 1e-6);
    EXPECT_NEAR(LogGamma(101), std::lgamma(101.0), 1e-3);
    EXPECT_FLOAT_EQ(Log10Single(1000), 3);
    EXPECT_FLOAT_EQ(PowerSingle(2, 10), 1024);
    EXPECT_THROW(LogGamma(0), Exception);
    EXPECT_THROW(Log10Single(-1), Exception);
    EXPECT_THROW(PowerSingle(0, 2), Exception);
}

TEST(SingleMath, QuickSortRanges) {
    std::vector<float> v{3, 1, 2};
    QuickSortSingles(v, 0, 2);
    EXPECT_EQ(v, (std::vector<float>{1, 2, 3}));

    std::vector<float> part{9, 5, 4, 3, 0};
    QuickSortSingles(part, 1, 3);  // only the inner range
    EXPECT_EQ(part, (std::vector<float>{9, 3, 4, 5, 0}));

    std::vector<float> same(7, 2.5f);
    QuickSortSingles(same, 0, 6);
    EXPECT_EQ(same, std::vector<float>(7, 2.5f));

    std::vector<float> one{3, 1, 2};
    QuickSortSingles(one, 1, 1);  // a one-element range: nothing to do
    EXPECT_EQ(one, (std::vector<float>{3, 1, 2}));
    std::vector<float> outside{2, 1};
    QuickSortSingles(outside, 0, 5);  // beyond the array: unchanged, no read past the end
    QuickSortSingles(outside, -1, 1);
    EXPECT_EQ(outside, (std::vector<float>{2, 1}));

    SeedRandom(7);
    std::vector<float> many(5000);
    for (auto& x : many) x = static_cast<float>(RandomUniform() * 100);
    many[10] = many[20] = many[30] = 50;
    QuickSortSingles(many, 0, 4999);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

}  // namespace
}  // namespace qv
