#include <cmath>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "core/AxisTicks.h"

namespace qv {
namespace {

TEST(AxisTicks, IntensityTickStepFollowsThe125Sequence) {
    const std::tuple<int, long double, std::int64_t> cases[] = {
        {1, 0.004L, 1},          {1, 0.005L, 2},          {1, 0.005, 2},         {1, 0.0099L, 2},
        {1, 0.01L, 5},           {2, 0.5L, 200},          {2, 0.999L, 200},      {1, 1.0L, 500},
        {1, 1.999L, 500},        {2, 5e4L, 20000000},     {2, 99999.0L, 20000000}, {2, 2e7L, 10000000000},
        {2, 4.99e7L, 10000000000}, {2, 5e7L, 50000000000}, {2, 6e7L, 50000000000}, {1, -3.0L, 1},
        {3, 1000.0L, 1},         {0, 1000.0L, 1},
    };
    for (auto [kind, range, step] : cases)
        EXPECT_EQ(IntensityTickStep(static_cast<std::uint8_t>(kind), range), step) << kind << " " << range;
    EXPECT_EQ(IntensityTickStep(1, std::nanl("")), 1);
}

TEST(AxisTicks, AngleTickStep) {
    const std::pair<float, float> cases[] = {
        {5.0f, 100},   {4.999f, 50},  {1.0f, 50},     {0.999f, 10},  {0.5f, 10},     {0.1f, 5},
        {0.05f, 1},    {0.01f, 0.5f}, {0.005f, 0.1f}, {0.001f, 0.05f}, {0.0005f, 0.01f}, {0.0004f, 0.005f},
        {-1.0f, 0.005f},
    };
    for (auto [range, step] : cases) EXPECT_FLOAT_EQ(AngleTickStep(range), step) << range;
}

TEST(AxisTicks, AxisLabelStep) {
    const std::tuple<int, float, std::int32_t> cases[] = {
        {1, 30, 1000}, {2, 29.9f, 500}, {3, 10, 500}, {1, 5, 200}, {1, 3, 100},   {1, 1, 50},
        {1, 0.5f, 20}, {1, 0.3f, 10},   {1, 0.1f, 5}, {1, 0.05f, 2}, {1, 0.04f, 1},
        {4, 100, 2000}, {4, 99, 1000},  {4, 50, 1000}, {4, 20, 500}, {4, 10, 200}, {4, 9.9f, 100},
        {0, 50, 1},    {5, 50, 1},
    };
    for (auto [kind, range, step] : cases)
        EXPECT_EQ(AxisLabelStep(static_cast<std::uint8_t>(kind), range), step) << kind << " " << range;
}

TEST(AxisTicks, AxisTickLayoutTakesTheFirstFittingLine) {
    const std::tuple<float, int, int, int> cases[] = {
        {10000, 1, 2000, 2000}, {9999, 1, 1000, 1000}, {5000, 1, 1000, 1000}, {4999, 2, 500, 1000},
        {2500, 2, 500, 1000},   {500, 2, 100, 400},    {250, 3, 50, 200},     {50, 3, 10, 40},
        {25, 4, 5, 20},         {24, 4, 1, 4},         {0, 4, 1, 4},          {-100, 4, 1, 4},
    };
    for (auto [range, code, major, label] : cases) {
        std::int32_t c = 0, m = 0, l = 0;
        AxisTickLayout(c, m, l, range);
        EXPECT_EQ(std::make_tuple(c, m, l), std::make_tuple(code, major, label)) << range;
    }
}

TEST(AxisTicks, ScaledTickInterval) {
    const std::tuple<int, float, float, std::int32_t> cases[] = {
        {3, 500, 600, 1500}, {3, 499, 600, 300}, {3, 100, 100, 300}, {3, 60, 50, 150},
        {3, 10, 49, 30},     {3, 9.9f, 500, 3},  {-2, 500, 500, -1000},
    };
    for (auto [n, x, y, result] : cases) EXPECT_EQ(ScaledTickInterval(n, x, y), result) << n << " " << x << " " << y;
    // No overflow: the product is clamped to the int32 range.
    EXPECT_EQ(ScaledTickInterval(std::numeric_limits<std::int32_t>::max(), 500, 500),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(ScaledTickInterval(std::numeric_limits<std::int32_t>::min(), 500, 500),
              std::numeric_limits<std::int32_t>::min());
}

TEST(AxisTicks, DecimalOrder) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {999, 100},        {1000, 1000},      {2000000000, 1000000000}, {-5, 1},    {0, 1},
        {9, 1},            {10, 10},          {999999999, 100000000},   {1000000000, 1000000000},
        {std::numeric_limits<std::int32_t>::max(), 1000000000},
    };
    for (auto [n, order] : cases) {
        EXPECT_EQ(DecimalOrder(n), order) << n;
        EXPECT_EQ(DecimalOrderBelow(n), order) << n;
    }
}

}  // namespace
}  // namespace qv
