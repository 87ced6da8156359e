#pragma once
// Annotation texts of the graphics: the conversion between a font's style set and the explicit
// attributes the annotations store (weight, italic, underline, strike-out), and the hit test that
// finds the annotation under a point of the drawing area.
#include <cstdint>
#include <functional>
#include <string>

#include "core/DocumentRecords.h"
#include "core/Enums.h"

namespace qv {

// Bold when Weight > 400, italic / underline / strike-out when the value is above 0.
void FontStyleFromAttributes(std::int32_t Weight, std::int32_t Italic, std::int32_t Underline, std::int32_t StrikeOut,
                             FontStyleSet& Style);
// Weight 700 with bold, else 400; each of the others 1 when the style holds it, else 0.
void FontAttributesFromStyle(const FontStyleSet& Style, std::int32_t& Weight, std::int32_t& Italic,
                             std::int32_t& Underline, std::int32_t& StrikeOut);

// The extent (cx, cy) of a line's Text drawn with the line's font: its height, face and
// attributes, rotated by its angle. The view measures with its device.
struct TTextExtent {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
using TTextMeasurer = std::function<TTextExtent(const TTextLine& Line)>;

// The 1-based index of the first annotation line whose text box contains (X, Y) in a drawing
// area of Width x Height, with that box; 0 when none. Horizontal text hangs below its anchor,
// vertical text (angle 90 or more) rises above it; for vertical text Bottom lies above Top.
std::int32_t FindTextLineAt(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                            const TLettering& Lettering, const TTextMeasurer& Measure, std::int32_t& Left,
                            std::int32_t& Right, std::int32_t& Top, std::int32_t& Bottom);

}  // namespace qv
