#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/CountInterpolation.h"

namespace qv {
namespace {

TEST(IntensityAtPosition, LinearBetweenPointsAndFlatOutside) {
    const std::vector<std::int32_t> counts = {100, 200, 150, 151};  // at 10, 10.5, 11, 11.5
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 10.5, 10, 0.5), 200);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 10.25, 10, 0.5), 150);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 11.25, 10, 0.5), 150.5);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 10, 10, 0.5), 100);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 11.5, 10, 0.5), 151);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 9, 10, 0.5), 100);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 12, 10, 0.5), 151);
    EXPECT_FLOAT_EQ(IntensityAtPosition({}, 10, 10, 0.5), 0);
    // Without a step there is no grid between the ends.
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 10, 10, 0), 100);
    EXPECT_FLOAT_EQ(IntensityAtPosition(counts, 10.1, 10, 0), 151);
}

TEST(InterpolateBasePoints, LinesBetweenBasePointsAndAFlatTail) {
    std::vector<std::int32_t> out(12, -1);
    InterpolateBasePoints(std::vector<std::int32_t>{10, 30, 30, 0}, std::vector<std::int32_t>{2, 6, 6, 9}, out);
    // Points before the first base point keep their values; equal indices draw nothing; from the
    // last base point on, the value just before it (not the base value 0).
    const std::vector<std::int32_t> expected = {-1, -1, 10, 15, 20, 25, 30, 20, 10, 10, 10, 10};
    EXPECT_EQ(out, expected);

    // Lines are clipped to the output; a base index 0 at the end leaves the tail alone.
    std::vector<std::int32_t> small(4, 7);
    InterpolateBasePoints(std::vector<std::int32_t>{0, 80}, std::vector<std::int32_t>{-4, 4}, small);
    EXPECT_EQ(small, (std::vector<std::int32_t>{40, 50, 60, 70}));
    std::vector<std::int32_t> far(3, 7);
    InterpolateBasePoints(std::vector<std::int32_t>{5, 5}, std::vector<std::int32_t>{100, 0}, far);
    EXPECT_EQ(far, (std::vector<std::int32_t>{7, 7, 7}));
    // Only the base points both arrays hold count; rounding halves to even.
    std::vector<std::int32_t> halves(4, 0);
    InterpolateBasePoints(std::vector<std::int32_t>{0, 3, 99}, std::vector<std::int32_t>{0, 2}, halves);
    EXPECT_EQ(halves, (std::vector<std::int32_t>{0, 2, 2, 2}));
}

TEST(IntensityAtPosition, KeepsTheFractionOfLargeCounts) {
    const std::vector<std::int32_t> counts = {16777216, 16777217};
    EXPECT_DOUBLE_EQ(IntensityAtPosition(counts, 1.05, 1, 0.1), 16777216.5);
}

TEST(FindBasePointsByBendingFactor, SamplesEveryDthCountAndPullsDownBumps) {
    TDynamicIntegerarray values, indices;
    // 3000 counts: d = 20, 150 base points, the last at the last count.
    TDynamicIntegerarray counts(3000);
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<std::int32_t>(i % 7);
    FindBasePointsByBendingFactor(10000, counts, values, indices);
    ASSERT_EQ(indices.size(), 150u);
    EXPECT_EQ(indices[1], 20);
    EXPECT_EQ(indices[148], 2960);
    EXPECT_EQ(indices[149], 2999);
    EXPECT_EQ(values[1], 20 % 7);
    EXPECT_EQ(values[149], 2999 % 7);

    // Fewer than 150 counts: every count is a base point. Factor 0: a value above the mean of its
    // neighbours drops to that mean (halves to even), already seen by the next step of the pass;
    // the ends never move.
    const TDynamicIntegerarray bumps = {51, 90, 0, 70, 80};
    FindBasePointsByBendingFactor(0, bumps, values, indices);
    EXPECT_EQ(indices, (TDynamicIntegerarray{0, 1, 2, 3, 4}));
    EXPECT_EQ(values, (TDynamicIntegerarray{51, 26, 0, 40, 80}));
    // The threshold is factor * 0.0001 * the largest count: with 4000 it is 36, which lets the bump
    // of 70 (30 above its neighbours' mean) stand but not the one of 90; 10000 keeps every value.
    FindBasePointsByBendingFactor(4000, bumps, values, indices);
    EXPECT_EQ(values, (TDynamicIntegerarray{51, 26, 0, 70, 80}));
    FindBasePointsByBendingFactor(10000, bumps, values, indices);
    EXPECT_EQ(values, bumps);
    // All counts negative: the threshold is 0.
    FindBasePointsByBendingFactor(50, TDynamicIntegerarray{-10, -1, -10}, values, indices);
    EXPECT_EQ(values, (TDynamicIntegerarray{-10, -10, -10}));
    FindBasePointsByBendingFactor(4, TDynamicIntegerarray{}, values, indices);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(indices.empty());
}

TEST(FindBasePointsByMinima, TakesBlockMinimaAwayFromThePreviousPoint) {
    TDynamicIntegerarray values, indices;
    // 30 degrees at 0.02: three blocks of 500 points.
    TDynamicIntegerarray counts(1501, 1000);
    counts[20] = 5;     // block 1: within 30 points of the first base point
    counts[700] = 7;    // block 2: the first of two equal minima
    counts[800] = 7;
    for (std::size_t i = 1000; i < 1500; ++i) counts[i] = 2000000;  // block 3: nothing below 1,000,000
    FindBasePointsByMinima(counts, values, indices, 40, 10, 0.02f);
    EXPECT_EQ(indices, (TDynamicIntegerarray{0, 700, 1500}));
    EXPECT_EQ(values, (TDynamicIntegerarray{1000, 7, 1000}));

    // "More than 30 points away": 30 is not enough, 31 is.
    for (const auto& [at, expected] : {std::pair{30, TDynamicIntegerarray{0, 1500}}, std::pair{31, TDynamicIntegerarray{0, 31, 1500}}}) {
        TDynamicIntegerarray c(1501, 1000);
        c[static_cast<std::size_t>(at)] = 1;
        FindBasePointsByMinima(c, values, indices, 20, 10, 0.02f);  // one block
        EXPECT_EQ(indices, expected) << at;
    }
    // Blocks beyond the counts add nothing; no step, only the ends; no counts, nothing.
    FindBasePointsByMinima(TDynamicIntegerarray{4, 3, 9}, values, indices, 1000, 0, 0.02f);
    EXPECT_EQ(indices, (TDynamicIntegerarray{0, 2}));
    FindBasePointsByMinima(counts, values, indices, 40, 10, 0);
    EXPECT_EQ(indices, (TDynamicIntegerarray{0, 1500}));
    FindBasePointsByMinima(TDynamicIntegerarray{}, values, indices, 40, 10, 0.02f);
    EXPECT_TRUE(indices.empty());
}

TEST(SortBasePoints, AscendingIndicesWithEqualOnesInOrder) {
    TDynamicIntegerarray values = {50, 20, 51, 10};
    TDynamicIntegerarray indices = {5, 2, 5, 1};
    SortBasePoints(values, indices);
    EXPECT_EQ(indices, (TDynamicIntegerarray{1, 2, 5, 5}));
    EXPECT_EQ(values, (TDynamicIntegerarray{10, 20, 50, 51}));
    // Only the pairs both arrays hold move.
    TDynamicIntegerarray longer = {1, 2, 3};
    TDynamicIntegerarray shorter = {9, 4};
    SortBasePoints(longer, shorter);
    EXPECT_EQ(shorter, (TDynamicIntegerarray{4, 9}));
    EXPECT_EQ(longer, (TDynamicIntegerarray{2, 1, 3}));
}

}  // namespace
}  // namespace qv
