#pragma once
// The coordinate arithmetic of the document graphics, the anchor-scan tools and the search-match
// dialogs: positions, point indices and intensities to pixels and back under the three intensity
// scales, zoom limits snapped to the step, the grips of a selection frame, colour blending, the
// scan colour wheel and the width conversion between fit width and FWHM. The drawing routines
// that use them live in ui/common/Drawing.h. Every pixel result is rounded half to even.
#include <cstdint>

#include "core/MeasurementParameter.h"
#include "core/Rect.h"

namespace qv {

class TUserSettings;

// Intensity scales of the graphics (INTENSCALE of the options).
inline constexpr std::uint8_t kScaleLinear = 1;
inline constexpr std::uint8_t kScaleSquareRoot = 2;
inline constexpr std::uint8_t kScaleLogarithmic = 3;

// Round(Index / Count * Extent + Offset); 0 when Count is 0.
std::int32_t PointIndexToPixel(std::int32_t Index, std::int32_t Count, float Offset, float Extent);
// Round((X - Offset) / Extent * Count); 0 when Extent is 0.
std::int32_t PixelToPointIndex(std::int32_t X, std::int32_t Count, float Offset, float Extent);
// Round((Value - Min) * Extent / (Max - Min) + Offset); 0 when that fails (Max = Min).
std::int32_t ValueToPixel(float Value, float Min, float Max, float Offset, float Extent);
// Min + (Pixel - Offset) * (Max - Min) / Extent; Min when Extent is 0.
float PixelToValue(std::int32_t Pixel, float Min, float Max, float Offset, float Extent);

// Row of an intensity on a plot whose bottom row is Bottom and whose height is Height. Scales 2
// (square root) and 3 (logarithm) raise a negative Min to 0 and transform both Value - Min and
// Max - Min; any other scale puts every value at Bottom. A range that transforms to almost
// nothing (|s| <= 1e-6) puts every value at Round(Bottom) + 2, just below the plot.
std::int32_t IntensityToPixel(std::uint8_t Scale, float Value, float Min, float Max, float Top, float Bottom,
                              float Height);
// The same, but a value above Max gives Round(Top) and one below Min Round(Bottom) + 2.
std::int32_t IntensityToPixelClipped(std::uint8_t Scale, float Value, float Min, float Max, float Top,
                                     float Bottom, float Height);
// The intensity of screen row Y: with s the transformed Max - Min and
// t = (Y - Round(Bottom)) * s / Round(Height): scale 1 Round(Min - t), scale 2 Round(Min + t^2),
// scale 3 Round(Min + e^-t), other scales 0. Round(Height) = 0 gives Min (scales 1..3).
std::int32_t PixelToIntensity(std::int32_t Y, std::int32_t Min, std::int32_t Max, float Bottom, float Height,
                              std::uint8_t Scale);

// |Value| rounded to the nearest multiple of Step (an exact half goes down), with the sign of
// Value. A Step that is not positive gives Value.
float SnapToStep(float Value, float Step);

// The 3-D view's perspective divisors for a box width in per cent: x = BoxWidth * 0.01 *
// 0.833333333 as a float, F1 = 1/x, F2 = 1/(x - 0.1098901). A divisor of 0 gives a factor of 0.
void Calc3DBoxFactors(std::int32_t BoxWidth, float& F1, float& F2);

// Left <= X <= Right and Top <= Y <= Bottom (edges included).
bool PointInRect(std::int32_t X, std::int32_t Y, const TRect& Rect);

// Grips of a selection frame: 1 top-left, 2 left-middle, 3 bottom-left, 4 top-middle,
// 5 bottom-middle, 6 top-right, 7 right-middle, 8 bottom-right.
// The square of grip 1..8: 8 x 8 pixels (Left..Right - 1, Top..Bottom - 1 when drawn) centred
// 4 pixels inside the frame, the middles at half the width or height (rounded).
TRect SelectionGripRect(const TRect& Frame, std::uint8_t Grip);
// The grip whose square (edges included) holds the point, or 0; where squares overlap the first
// of 7, 2, 4, 5, 8, 3, 6, 1 wins.
std::uint8_t HitTestFrameHandle(std::int32_t X, std::int32_t Y, const TRect& Rect);

// Byte by byte (all four): (byte of Color1 * (Steps - Step) + byte of Color2 * Step) div Steps,
// kept to 8 bits. Steps = 0 gives Color1.
std::int32_t BlendColors(std::int32_t Color1, std::int32_t Color2, std::int32_t Step, std::int32_t Steps);

// The wheel colour after Color among the 8 wheel colours of the user settings; after the last
// one, or for a colour not in the wheel, wheel colour 0. The second form takes the wheel of the
// settings given.
std::int32_t NextWheelColor(std::int32_t Color, const TUserSettings& Settings);
// The number of scans with SCANVISIBLE set.
std::int32_t CountVisibleScans(const TMeasurementParameterarray& Scans);
// True for main view 1 (analyze); for main views 2, 4 and 6 only with secondary view 2, 3, 4 or
// 6; false otherwise.
bool CanPrintSecondGraphics(std::uint8_t MainView, std::uint8_t SecondaryView);

// Width / S(Shape) and Width * S(Shape), S(Shape) = 1.5162 - 0.3319 Shape - 0.1826 Shape^2: the
// conversion between the width parameter of the profile fit and the FWHM. Raise Exception
// "Invalid floating point operation" when the result is not a finite float.
float DivideByShapeWidthFactor(float Width, float Shape);
float MultiplyByShapeWidthFactor(float Width, float Shape);

}  // namespace qv
