#include <cstdint>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "numerics/Smoothing.h"

namespace qv {
namespace {

// The weights 1..w and the divisor of a filter.
std::vector<std::int32_t> Weights(std::uint8_t kind, std::uint8_t window) {
    SmoothingCoefficients c{};
    EXPECT_TRUE(SavitzkyGolayCoefficients(kind, window, c));
    const std::int32_t w = SmoothingWindowPoints(window);
    return std::vector<std::int32_t>(c.begin() + 1, c.begin() + w + 2);
}

TEST(SavitzkyGolay, PublishedTables) {
    EXPECT_EQ(Weights(0, 0), (std::vector<std::int32_t>{-3, 12, 17, 12, -3, 35}));
    EXPECT_EQ(Weights(0, 1), (std::vector<std::int32_t>{-2, 3, 6, 7, 6, 3, -2, 21}));
    EXPECT_EQ(Weights(1, 1), (std::vector<std::int32_t>{5, -30, 75, 131, 75, -30, 5, 231}));
    EXPECT_EQ(Weights(2, 4), (std::vector<std::int32_t>{-2, -9, -11, 10, 64, 127, 154, 127, 64, 10, -11, -9, -2, 512}));
    const std::vector<std::int32_t> q25 = Weights(0, 10);
    EXPECT_EQ(std::vector<std::int32_t>(q25.begin(), q25.begin() + 13),
              (std::vector<std::int32_t>{-253, -138, -33, 62, 147, 222, 287, 342, 387, 422, 447, 462, 467}));
    EXPECT_EQ(q25.back(), 5175);
    const std::vector<std::int32_t> k15 = Weights(1, 5);
    EXPECT_EQ(std::vector<std::int32_t>(k15.begin(), k15.begin() + 8),
              (std::vector<std::int32_t>{2145, -2860, -2937, -165, 3755, 7500, 10125, 11063}));
    EXPECT_EQ(k15.back(), 46189);
}

// Every filter of kinds 0 and 1 reproduces polynomials up to degree 3 or 5 exactly at its
// centre: the weights sum to the divisor and their odd and even moments up to that degree
// vanish. This holds only for the true least-squares weights.
TEST(SavitzkyGolay, EveryFilterIsExactForItsPolynomials) {
    const std::int64_t divisors[2][11] = {{35, 21, 231, 429, 143, 1105, 323, 2261, 3059, 805, 5175},
                                          {0, 231, 429, 429, 2431, 46189, 4199, 7429, 260015, 6555, 30015}};
    for (std::uint8_t kind : {0, 1}) {
        for (std::uint8_t window = 0; window <= 10; ++window) {
            if (divisors[kind][window] == 0) continue;
            const std::vector<std::int32_t> c = Weights(kind, window);
            const std::int32_t w = SmoothingWindowPoints(window);
            const std::int32_t m = (w - 1) / 2;
            ASSERT_EQ(c.back(), divisors[kind][window]);
            const int degree = kind == 0 ? 3 : 5;
            for (int power = 0; power <= degree; ++power) {
                std::int64_t moment = 0;
                for (std::int32_t t = -m; t <= m; ++t) {
                    std::int64_t tp = 1;
                    for (int p = 0; p < power; ++p) tp *= t;
                    moment += c[static_cast<std::size_t>(t + m)] * tp;
                }
                EXPECT_EQ(moment, power == 0 ? c.back() : 0) << int(kind) << "/" << w << " power " << power;
            }
            for (std::int32_t t = 0; t < w; ++t) EXPECT_EQ(c[static_cast<std::size_t>(t)], c[static_cast<std::size_t>(w - 1 - t)]);
        }
    }
}

TEST(SavitzkyGolay, CombinationsWithoutAFilterLeaveTheRecordAlone) {
    SmoothingCoefficients c;
    c.fill(42);
    EXPECT_FALSE(SavitzkyGolayCoefficients(1, 0, c));  // no 5-point filter of degree 4
    EXPECT_FALSE(SavitzkyGolayCoefficients(2, 3, c));  // low ripple: 13 points only
    EXPECT_FALSE(SavitzkyGolayCoefficients(3, 1, c));
    EXPECT_FALSE(SavitzkyGolayCoefficients(0, 11, c));
    for (std::int32_t v : c) EXPECT_EQ(v, 42);

    const std::int32_t widths[] = {5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25};
    for (std::uint8_t i = 0; i <= 10; ++i) EXPECT_EQ(SmoothingWindowPoints(i), widths[i]);
    EXPECT_EQ(SmoothingWindowPoints(11), 7);
    EXPECT_EQ(SmoothingWindowPoints(200), 7);
}

TEST(SmoothCounts, ConstantsAndStraightLinesAreUnchanged) {
    std::vector<std::int32_t> line(60);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = 1000 + 37 * static_cast<std::int32_t>(i);
    const std::vector<std::int32_t> flat(60, 512);
    for (std::uint8_t kind : {0, 1, 2}) {
        for (std::uint8_t window = 0; window <= 10; ++window) {
            SmoothingCoefficients c{};
            if (!SavitzkyGolayCoefficients(kind, window, c)) continue;
            std::vector<std::int32_t> a = flat;
            SmoothCounts(a, kind, 10, 0.02f, 10 + 59 * 0.02f, window);
            EXPECT_EQ(a, flat) << int(kind) << "/" << int(window);
            std::vector<std::int32_t> b = line;
            SmoothCounts(b, kind, 10, 0.02f, 10 + 59 * 0.02f, window);
            EXPECT_EQ(b, line) << int(kind) << "/" << int(window);
        }
    }
}

TEST(SmoothCounts, SmoothsTheInnerPointsOnly) {
    // 30 counts, 7 points: indices 3..25 change, 0..2 and 26..29 keep their values.
    std::vector<std::int32_t> counts(30);
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = (i % 2) ? 1000 : 0;
    std::vector<std::int32_t> smoothed = counts;
    SmoothCounts(smoothed, 0, 5, 0.5f, 5 + 29 * 0.5f, 1);
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const bool inner = i >= 3 && i <= 25;
        if (inner) {
            // Odd centres: (3 + 7 + 3) * 1000 / 21; even ones: (-2 + 6 + 6 - 2) * 1000 / 21.
            EXPECT_EQ(smoothed[i], (i % 2) ? 619 : 381) << i;
        } else {
            EXPECT_EQ(smoothed[i], counts[i]) << i;
        }
    }
    // An impulse gives the weights themselves.
    std::vector<std::int32_t> impulse(11, 0);
    impulse[5] = 35000;
    SmoothCounts(impulse, 0, 0, 1, 10, 0);
    EXPECT_EQ(impulse, (std::vector<std::int32_t>{0, 0, 0, -3000, 12000, 17000, 12000, -3000, 0, 0, 0}));
}

TEST(SmoothCounts, PositionsBeyondTheCountsNeverReadPastTheEnd) {
    std::vector<std::int32_t> counts(20, 0);
    counts[19] = 2100;
    // The positions claim 100 points; only windows that end inside the 20 counts are used,
    // the last one ending at the last count.
    SmoothCounts(counts, 0, 0, 1, 99, 1);
    EXPECT_EQ(counts[16], -200);  // centre 16: window 13..19, weight -2 on the last count
    EXPECT_EQ(counts[15], 0);
    EXPECT_EQ(counts[17], 0);  // beyond the last window: kept
    EXPECT_EQ(counts[19], 2100);
    // A step of 0 or a reversed range smooths nothing.
    std::vector<std::int32_t> spike = {0, 0, 0, 700, 0, 0, 0};
    SmoothCounts(spike, 0, 10, 0, 20, 0);
    SmoothCounts(spike, 0, 20, 1, 10, 0);
    EXPECT_EQ(spike, (std::vector<std::int32_t>{0, 0, 0, 700, 0, 0, 0}));
    std::vector<std::int32_t> empty;
    SmoothCounts(empty, 0, 0, 1, 10, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(SmoothCounts, AKindWithoutThatWindowIsRefused) {
    std::vector<std::int32_t> counts(30, 5);
    EXPECT_THROW(SmoothCounts(counts, 1, 0, 1, 29, 0), AssertionFailure);
    EXPECT_THROW(SmoothCounts(counts, 2, 0, 1, 29, 1), AssertionFailure);
    EXPECT_THROW(SmoothCounts(counts, 0, 0, 1, 29, 200), AssertionFailure);
    EXPECT_EQ(counts, std::vector<std::int32_t>(30, 5));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A long pass with an operation gives the same counts as without one; stopped inside, it leaves
// the counts as they were.
TEST(SmoothCounts, ALongPassStopsInsideAndLeavesTheCountsWhenStopped) {
    TDynamicIntegerarray counts(300001);
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<std::int32_t>((i * 7919u) % 1000u);
    const TDynamicIntegerarray original = counts;
    TDynamicIntegerarray alone = counts;
    SmoothCounts(alone, 0, 5.0f, 0.0001f, 35.0f, 10);

    RecordingNotifier n;
    double now = 0;
    LongOperation op("Smoothing", 0, n, [&now] { return now += 1; });
    SmoothCounts(counts, 0, 5.0f, 0.0001f, 35.0f, 10, &op);
    EXPECT_EQ(counts, alone);

    counts = original;
    n.SetCancelRequested(true, 3);
    EXPECT_THROW(SmoothCounts(counts, 0, 5.0f, 0.0001f, 35.0f, 10, &op), OperationStopped);
    EXPECT_EQ(counts, original);
}

}  // namespace
}  // namespace qv
