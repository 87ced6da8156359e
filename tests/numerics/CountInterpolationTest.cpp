#include <cstdint>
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

}  // namespace
}  // namespace qv
