#include "core/GraphicsCoordinates.h"

#include <cmath>

#include "core/FloatChecks.h"
#include "core/Rounding.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

using Real = long double;

std::int32_t RoundPixel(Real x) { return RoundToInt32(static_cast<double>(x)); }

// Round(Bottom) + 2: the row just below the plot.
std::int32_t BelowPlot(float bottom) { return RoundToInt32(RoundHalfEven(bottom) + 2.0); }

Real SignedRoot(Real x) { return std::copysign(std::sqrt(std::fabs(x)), x); }
Real SignedLog(Real x) { return std::copysign(std::log(std::fabs(x)), x); }

// The transformed intensity range of IntensityToPixel.
Real ScaledRange(std::uint8_t scale, Real r) {
    switch (scale) {
        case kScaleSquareRoot: return SignedRoot(r);
        case kScaleLogarithmic: return r == 0 ? 1.0L : SignedLog(r);
        default: return r;
    }
}

// The transformed intensity above Min.
Real ScaledValue(std::uint8_t scale, Real v) {
    switch (scale) {
        case kScaleLinear: return v;
        case kScaleSquareRoot: return SignedRoot(v);
        case kScaleLogarithmic: return std::fabs(v) <= 1e-5L ? 0.0L : SignedLog(v);
        default: return 0;
    }
}

bool RaisesMinimum(std::uint8_t scale) { return scale == kScaleSquareRoot || scale == kScaleLogarithmic; }

}  // namespace

std::int32_t PointIndexToPixel(std::int32_t Index, std::int32_t Count, float Offset, float Extent) {
    if (Count == 0) return 0;
    return RoundPixel(static_cast<Real>(Index) / Count * Extent + Offset);
}

std::int32_t PixelToPointIndex(std::int32_t X, std::int32_t Count, float Offset, float Extent) {
    if (Extent == 0) return 0;
    return RoundPixel((static_cast<Real>(X) - Offset) / Extent * Count);
}

std::int32_t ValueToPixel(float Value, float Min, float Max, float Offset, float Extent) {
    const Real x = (static_cast<Real>(Value) - Min) * Extent / (static_cast<Real>(Max) - Min) + Offset;
    if (!std::isfinite(x) || std::fabs(x) > 2147483647.0L) return 0;
    return RoundPixel(x);
}

float PixelToValue(std::int32_t Pixel, float Min, float Max, float Offset, float Extent) {
    if (Extent == 0) return Min;
    return static_cast<float>(Min + (static_cast<Real>(Pixel) - Offset) * (static_cast<Real>(Max) - Min) / Extent);
}

std::int32_t IntensityToPixel(std::uint8_t Scale, float Value, float Min, float Max, float /*Top*/, float Bottom,
                              float Height) {
    if (RaisesMinimum(Scale) && Min < 0) Min = 0;
    const Real sr = ScaledRange(Scale, static_cast<Real>(Max) - Min);
    const Real sv = ScaledValue(Scale, static_cast<Real>(Value) - Min);
    if (!(std::fabs(sr) > 1e-6L)) return BelowPlot(Bottom);
    return RoundPixel(Bottom - Height * sv / sr);
}

std::int32_t IntensityToPixelClipped(std::uint8_t Scale, float Value, float Min, float Max, float Top,
                                     float Bottom, float Height) {
    if (Value > Max) return RoundToInt32(Top);
    if (Value < Min) return BelowPlot(Bottom);
    return IntensityToPixel(Scale, Value, Min, Max, Top, Bottom, Height);
}

std::int32_t PixelToIntensity(std::int32_t Y, std::int32_t Min, std::int32_t Max, float Bottom, float Height,
                              std::uint8_t Scale) {
    if (Scale != kScaleLinear && !RaisesMinimum(Scale)) return 0;
    if (RaisesMinimum(Scale) && Min < 0) Min = 0;
    const Real r = static_cast<Real>(Max) - Min;
    Real s = 0;
    if (r != 0) s = Scale == kScaleLinear ? r : Scale == kScaleSquareRoot ? SignedRoot(r) : SignedLog(r);
    const double height = RoundHalfEven(Height);
    if (height == 0) return Min;
    const Real t = (static_cast<Real>(Y) - RoundHalfEven(Bottom)) * s / height;
    switch (Scale) {
        case kScaleLinear: return RoundPixel(Min - t);
        case kScaleSquareRoot: return RoundPixel(Min + t * t);
        default: return RoundPixel(Min + std::exp(-t));
    }
}

float SnapToStep(float Value, float Step) {
    if (!(Step > 0) || !std::isfinite(Step)) return Value;
    const Real a = std::fabs(static_cast<Real>(Value));
    const Real s = Step;
    Real n = std::floor(a / s);
    if (a - n * s > s / 2) n += 1;
    return static_cast<float>(std::copysign(n * s, static_cast<Real>(Value)));
}

void Calc3DBoxFactors(std::int32_t BoxWidth, float& F1, float& F2) {
    const float x = static_cast<float>(static_cast<Real>(BoxWidth) * 0.01L * 0.833333333L);
    const Real d2 = static_cast<Real>(x) - 0.1098901L;
    F1 = x == 0 ? 0.0f : static_cast<float>(1.0L / x);
    F2 = d2 == 0 ? 0.0f : static_cast<float>(1.0L / d2);
}

bool PointInRect(std::int32_t X, std::int32_t Y, const TRect& Rect) {
    return Rect.Left <= X && X <= Rect.Right && Rect.Top <= Y && Y <= Rect.Bottom;
}

TRect SelectionGripRect(const TRect& Frame, std::uint8_t Grip) {
    const std::int64_t left = static_cast<std::int64_t>(Frame.Left) + 4;
    const std::int64_t right = static_cast<std::int64_t>(Frame.Right) - 4;
    const std::int64_t top = static_cast<std::int64_t>(Frame.Top) + 4;
    const std::int64_t bottom = static_cast<std::int64_t>(Frame.Bottom) - 4;
    const std::int64_t midX = Frame.Left + RoundToInt64((static_cast<double>(Frame.Right) - Frame.Left) / 2);
    const std::int64_t midY = Frame.Top + RoundToInt64((static_cast<double>(Frame.Bottom) - Frame.Top) / 2);
    std::int64_t x = 0;
    std::int64_t y = 0;
    switch (Grip) {
        case 1: x = left, y = top; break;
        case 2: x = left, y = midY; break;
        case 3: x = left, y = bottom; break;
        case 4: x = midX, y = top; break;
        case 5: x = midX, y = bottom; break;
        case 6: x = right, y = top; break;
        case 7: x = right, y = midY; break;
        case 8: x = right, y = bottom; break;
        default: return TRect{};
    }
    auto clamp = [](std::int64_t v) { return RoundToInt32(static_cast<double>(v)); };
    return TRect{clamp(x - 4), clamp(y - 4), clamp(x + 4), clamp(y + 4)};
}

std::uint8_t HitTestFrameHandle(std::int32_t X, std::int32_t Y, const TRect& Rect) {
    static constexpr std::uint8_t kOrder[] = {7, 2, 4, 5, 8, 3, 6, 1};
    for (std::uint8_t grip : kOrder)
        if (PointInRect(X, Y, SelectionGripRect(Rect, grip))) return grip;
    return 0;
}

std::int32_t BlendColors(std::int32_t Color1, std::int32_t Color2, std::int32_t Step, std::int32_t Steps) {
    if (Steps == 0) return Color1;
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::int64_t b1 = (static_cast<std::uint32_t>(Color1) >> shift) & 0xFF;
        const std::int64_t b2 = (static_cast<std::uint32_t>(Color2) >> shift) & 0xFF;
        const std::int64_t mixed = (b1 * (static_cast<std::int64_t>(Steps) - Step) + b2 * Step) / Steps;
        result |= (static_cast<std::uint32_t>(mixed) & 0xFFu) << shift;
    }
    return static_cast<std::int32_t>(result);
}


std::int32_t NextWheelColor(std::int32_t Color, const TUserSettings& Settings) {
    const TUserSettings& settings = Settings;
    for (int i = 0; i < kWheelColorCount - 1; ++i)
        if (settings.GetWheelColor(i) == Color) return settings.GetWheelColor(i + 1);
    return settings.GetWheelColor(0);
}

std::int32_t CountVisibleScans(const TMeasurementParameterarray& Scans) {
    std::int32_t count = 0;
    for (const TMeasurementParameter& scan : Scans)
        if (scan.SCANVISIBLE) ++count;
    return count;
}

bool CanPrintSecondGraphics(std::uint8_t MainView, std::uint8_t SecondaryView) {
    switch (MainView) {
        case 1: return true;
        case 2:
        case 4:
        case 6: return SecondaryView == 2 || SecondaryView == 3 || SecondaryView == 4 || SecondaryView == 6;
        default: return false;
    }
}

namespace {
Real ShapeWidthFactor(float shape) {
    const Real s = shape;
    return 1.5162L - 0.3319L * s - 0.1826L * s * s;
}
}  // namespace

float DivideByShapeWidthFactor(float Width, float Shape) {
    return CheckedSingle(CheckedDivide(Width, ShapeWidthFactor(Shape)));
}

float MultiplyByShapeWidthFactor(float Width, float Shape) {
    return CheckedSingle(Width * ShapeWidthFactor(Shape));
}

}  // namespace qv
