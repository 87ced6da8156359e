#include <cfloat>
#include <cstdint>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/GraphicsCoordinates.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

TEST(GraphicsCoordinates, IndicesAndValuesToPixelsAndBack) {
    EXPECT_EQ(PointIndexToPixel(50, 100, 10, 400), 210);
    EXPECT_EQ(PointIndexToPixel(1, 4, 0, 2), 0);    // 0.5 goes to the even neighbour
    EXPECT_EQ(PointIndexToPixel(3, 4, 0, 2), 2);    // 1.5 likewise
    EXPECT_EQ(PixelToPointIndex(210, 100, 10, 400), 50);
    EXPECT_EQ(PixelToPointIndex(12, 100, 10, 400), 0);  // 0.5
    EXPECT_EQ(ValueToPixel(25, 20, 30, 100, 200), 200);
    EXPECT_FLOAT_EQ(PixelToValue(200, 20, 30, 100, 200), 25);

    // What cannot be computed gives 0 (Min for a value) instead of a wild pixel.
    EXPECT_EQ(PointIndexToPixel(5, 0, 10, 400), 0);
    EXPECT_EQ(PixelToPointIndex(5, 100, 10, 0), 0);
    EXPECT_EQ(ValueToPixel(25, 20, 20, 100, 200), 0);
    EXPECT_EQ(ValueToPixel(20, 20, 20, 100, 200), 0);  // 0/0
    EXPECT_FLOAT_EQ(PixelToValue(200, 20, 30, 100, 0), 20);
}

TEST(GraphicsCoordinates, IntensityToPixelOnTheThreeScales) {
    // Plot rows 10 (top) .. 110 (bottom), height 100, intensities 0..10000.
    struct Case {
        std::uint8_t scale;
        float value;
        std::int32_t row;
    };
    const Case cases[] = {
        {1, 0, 110},    {1, 2500, 85},  {1, 10000, 10},  {1, 12000, -10},
        {2, 0, 110},    {2, 2500, 60},  {2, 10000, 10},
        {3, 0, 110},    {3, 100, 60},   {3, 10000, 10},
        {7, 5000, 110},  // an unknown scale puts every value at the bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntensityToPixel(c.scale, c.value, 0, 10000, 10, 110, 100), c.row)
            << "scale " << int(c.scale) << " value " << c.value;

    // Square root and logarithm raise a negative minimum to 0.
    EXPECT_EQ(IntensityToPixel(2, 2500, -500, 10000, 10, 110, 100), 60);
    EXPECT_EQ(IntensityToPixel(1, 2500, -2500, 7500, 10, 110, 100), 60);
    // On the logarithmic scale a value at the minimum lies on the bottom line.
    EXPECT_EQ(IntensityToPixel(3, 500, 500, 10000, 10, 110, 100), 110);
    // An empty range puts every value just below the plot, and so does the log range 1
    // (ln 1 = 0). On the logarithmic scale an empty range has no logarithm and counts as 1.
    for (std::uint8_t scale : {1, 2, 9}) {
        EXPECT_EQ(IntensityToPixel(scale, 5, 100, 100, 10, 110.4f, 100), 112) << int(scale);
        EXPECT_EQ(IntensityToPixel(scale, 500, 100, 100, 10, 110.4f, 100), 112) << int(scale);
    }
    EXPECT_EQ(IntensityToPixel(3, 5, 100, 101, 10, 110, 100), 112);
    EXPECT_EQ(IntensityToPixel(3, 100, 100, 100, 10, 110, 100), 110);
    EXPECT_EQ(IntensityToPixel(3, 100 + 2.7182817f, 100, 100, 10, 110, 100), 10);
}

TEST(GraphicsCoordinates, ClippedIntensitiesStayInsideThePlot) {
    EXPECT_EQ(IntensityToPixelClipped(1, 12000, 0, 10000, 10.4f, 110, 100), 10);
    EXPECT_EQ(IntensityToPixelClipped(1, -5, 0, 10000, 10, 110, 100), 112);
    EXPECT_EQ(IntensityToPixelClipped(1, 2500, 0, 10000, 10, 110, 100), 85);
}

TEST(GraphicsCoordinates, PixelToIntensityInvertsTheScales) {
    EXPECT_EQ(PixelToIntensity(85, 0, 10000, 110, 100, 1), 2500);
    EXPECT_EQ(PixelToIntensity(110, 200, 10000, 110, 100, 1), 200);
    EXPECT_EQ(PixelToIntensity(60, 0, 10000, 110, 100, 2), 2500);
    EXPECT_EQ(PixelToIntensity(60, -300, 10000, 110, 100, 2), 2500);  // minimum raised to 0
    // Scale 3 as the design states it: Min + e^-t with t = (Y - Bottom) * ln(range) / Height.
    EXPECT_EQ(PixelToIntensity(110, 0, 10000, 110, 100, 3), 1);
    EXPECT_EQ(PixelToIntensity(60, 0, 10000, 110, 100, 3), 100);
    EXPECT_EQ(PixelToIntensity(60, 0, 10000, 110, 100, 5), 0);
    // A plot of no height has no intensities but its minimum.
    EXPECT_EQ(PixelToIntensity(60, 40, 10000, 110, 0.4f, 1), 40);
}

TEST(GraphicsCoordinates, SnapToStepRoundsHalvesDown) {
    EXPECT_FLOAT_EQ(SnapToStep(0.26f, 0.1f), 0.3f);
    EXPECT_FLOAT_EQ(SnapToStep(-0.24f, 0.1f), -0.2f);
    EXPECT_FLOAT_EQ(SnapToStep(16, 10), 20);
    EXPECT_FLOAT_EQ(SnapToStep(15, 10), 10);
    EXPECT_FLOAT_EQ(SnapToStep(-15, 10), -10);
    EXPECT_FLOAT_EQ(SnapToStep(3.7f, 0), 3.7f);
}

TEST(GraphicsCoordinates, BoxFactorsOfThe3DView) {
    float f1 = -1;
    float f2 = -1;
    Calc3DBoxFactors(100, f1, f2);
    EXPECT_NEAR(f1, 1.2, 1e-6);
    EXPECT_NEAR(f2, 1 / (0.833333333 - 0.1098901), 1e-5);
    Calc3DBoxFactors(0, f1, f2);
    EXPECT_EQ(f1, 0);
    EXPECT_NEAR(f2, -1 / 0.1098901, 1e-4);
}

TEST(GraphicsCoordinates, FrameGripsAndHitTest) {
    const TRect frame{100, 50, 200, 90};
    EXPECT_TRUE(PointInRect(100, 50, frame));
    EXPECT_TRUE(PointInRect(200, 90, frame));
    EXPECT_FALSE(PointInRect(201, 70, frame));
    EXPECT_FALSE(PointInRect(150, 49, frame));

    EXPECT_EQ(SelectionGripRect(frame, 1), (TRect{100, 50, 108, 58}));
    EXPECT_EQ(SelectionGripRect(frame, 7), (TRect{192, 66, 200, 74}));
    EXPECT_EQ(SelectionGripRect(frame, 5), (TRect{146, 82, 154, 90}));
    struct Hit {
        std::int32_t x, y;
        std::uint8_t grip;
    };
    const Hit hits[] = {{104, 54, 1}, {104, 70, 2}, {104, 86, 3}, {150, 54, 4}, {150, 86, 5},
                        {196, 54, 6}, {196, 70, 7}, {196, 86, 8}, {150, 70, 0}, {99, 70, 0}};
    for (const Hit& h : hits) EXPECT_EQ(HitTestFrameHandle(h.x, h.y, frame), h.grip) << h.x << "," << h.y;
    // On a 10 x 10 frame all squares overlap; 7 comes first.
    EXPECT_EQ(HitTestFrameHandle(5, 5, TRect{0, 0, 10, 10}), 7);
    EXPECT_EQ(HitTestFrameHandle(0, 0, TRect{0, 0, 10, 10}), 1);  // only grip 1 reaches the corner
}

TEST(GraphicsCoordinates, BlendColorsByteByByte) {
    EXPECT_EQ(BlendColors(0x00000000, 0x00FF8040, 1, 2), 0x007F4020);
    EXPECT_EQ(BlendColors(0x10203040, 0x50607080, 0, 4), 0x10203040);
    EXPECT_EQ(BlendColors(0x10203040, 0x50607080, 4, 4), 0x50607080);
    EXPECT_EQ(BlendColors(static_cast<std::int32_t>(0xFF000000), 0, 1, 4), static_cast<std::int32_t>(0xBF000000));
    EXPECT_EQ(BlendColors(0x123456, 0x654321, 1, 0), 0x123456);
}

TEST(GraphicsCoordinates, ViewsAndScans) {
    TMeasurementParameterarray scans(4);
    scans[1].SCANVISIBLE = true;
    scans[3].SCANVISIBLE = true;
    EXPECT_EQ(CountVisibleScans(scans), 2);
    EXPECT_EQ(CountVisibleScans({}), 0);

    for (std::uint8_t secondary = 0; secondary <= 6; ++secondary) {
        const bool allowed = secondary == 2 || secondary == 3 || secondary == 4 || secondary == 6;
        EXPECT_TRUE(CanPrintSecondGraphics(1, secondary));
        for (std::uint8_t main : {2, 4, 6}) EXPECT_EQ(CanPrintSecondGraphics(main, secondary), allowed);
        for (std::uint8_t main : {0, 3, 5, 7}) EXPECT_FALSE(CanPrintSecondGraphics(main, secondary));
    }
}

TEST(GraphicsCoordinates, NextWheelColorCyclesThroughTheUserWheel) {
    TUserSettings settings;
    for (int i = 0; i < kWheelColorCount; ++i) settings.SetWheelColor(i, 0x100 + i);
    for (int i = 0; i < kWheelColorCount - 1; ++i) EXPECT_EQ(NextWheelColor(0x100 + i, settings), 0x100 + i + 1);
    EXPECT_EQ(NextWheelColor(0x107, settings), 0x100);
    EXPECT_EQ(NextWheelColor(0xABCDEF, settings), 0x100);
}

TEST(GraphicsCoordinates, ShapeWidthFactor) {
    // S(0.5) = 1.5162 - 0.16595 - 0.04565 = 1.3046.
    EXPECT_NEAR(MultiplyByShapeWidthFactor(4, 0.5f), 5.2184, 1e-5);
    EXPECT_NEAR(DivideByShapeWidthFactor(5.2184f, 0.5f), 4, 1e-5);
    EXPECT_NEAR(MultiplyByShapeWidthFactor(1, 0), 1.5162, 1e-6);
    EXPECT_NEAR(MultiplyByShapeWidthFactor(1, 1), 1.0017, 1e-6);
    EXPECT_THROW(MultiplyByShapeWidthFactor(FLT_MAX, -10), Exception);
}

}  // namespace
}  // namespace qv
