#include "graphics/TextAnnotations.h"

#include <cmath>

namespace qv {

namespace {
std::int32_t NearestInt(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }
}  // namespace

void FontStyleFromAttributes(std::int32_t Weight, std::int32_t Italic, std::int32_t Underline, std::int32_t StrikeOut,
                             FontStyleSet& Style) {
    Style.reset();
    Style[fsBold] = Weight > 400;
    Style[fsItalic] = Italic > 0;
    Style[fsUnderline] = Underline > 0;
    Style[fsStrikeOut] = StrikeOut > 0;
}

void FontAttributesFromStyle(const FontStyleSet& Style, std::int32_t& Weight, std::int32_t& Italic,
                             std::int32_t& Underline, std::int32_t& StrikeOut) {
    Weight = Style[fsBold] ? 700 : 400;
    Italic = Style[fsItalic] ? 1 : 0;
    Underline = Style[fsUnderline] ? 1 : 0;
    StrikeOut = Style[fsStrikeOut] ? 1 : 0;
}

std::int32_t FindTextLineAt(std::int32_t X, std::int32_t Y, std::int32_t Width, std::int32_t Height,
                            const TLettering& Lettering, const TTextMeasurer& Measure, std::int32_t& Left,
                            std::int32_t& Right, std::int32_t& Top, std::int32_t& Bottom) {
    for (std::size_t i = 0; i < Lettering.Lines.size(); ++i) {
        const TTextLine& line = Lettering.Lines[i];
        const TTextExtent extent = Measure ? Measure(line) : TTextExtent{};
        const bool vertical = line.Angle >= 90;
        const std::int32_t w = vertical ? NearestInt(extent.cy * 0.9) : NearestInt(extent.cx * 0.86);
        const std::int32_t h = vertical ? NearestInt(extent.cx * 0.86) : NearestInt(extent.cy * 0.9);
        const std::int32_t x0 = NearestInt(static_cast<double>(line.PositionX) * Width / 1000.0);
        const std::int32_t y0 = NearestInt(static_cast<double>(line.PositionY) * Height / 1000.0);
        const bool inX = x0 <= X && X <= x0 + w;
        const bool inY = vertical ? (y0 - h <= Y && Y <= y0) : (y0 <= Y && Y <= y0 + h);
        if (!inX || !inY) continue;
        Left = x0;
        Right = x0 + w;
        Top = y0;
        Bottom = vertical ? y0 - h : y0 + h;
        return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

}  // namespace qv
