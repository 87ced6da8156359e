#include "core/ResultsReportRules.h"

#include <cmath>
#include <cstdio>

#include "core/NumberText.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {
std::int32_t ReducedSize(std::int32_t normal) {
    return static_cast<std::int32_t>(std::nearbyint(normal / 2.0)) + 3;
}
std::int32_t Trunc(double x) { return static_cast<std::int32_t>(std::trunc(x)); }
}  // namespace

std::optional<ScriptFormat> ScriptSwitches::PressSuperscript() {
    if (Superscript) return std::nullopt;
    Superscript = true;
    return ScriptFormat{60, ReducedSize(NormalSize)};
}

std::optional<ScriptFormat> ScriptSwitches::PressSubscript() {
    if (Subscript) return std::nullopt;
    Subscript = true;
    return ScriptFormat{-60, ReducedSize(NormalSize)};
}

std::optional<ScriptFormat> ScriptSwitches::Release() {
    if (!Superscript && !Subscript) return std::nullopt;
    Superscript = Subscript = false;
    return ScriptFormat{0, NormalSize};
}

std::int32_t FontSizeFromText(std::string_view Text, std::int32_t CurrentSize) {
    std::int32_t size = 0;
    return TryStrToInt(Text, size) ? size : CurrentSize;
}

std::string CaretPositionText(std::int32_t Line, std::int32_t Column) {
    char text[64];
    std::snprintf(text, sizeof text, ": %3d   Col: %3d", static_cast<int>(Line), static_cast<int>(Column));
    return ResText(Res::GoLine) + text;
}

RulerMarkers RulerMarkerPositions(double FirstIndent, double LeftIndent, double RightIndent, std::int32_t RulerWidth) {
    RulerMarkers m;
    m.First = Trunc(FirstIndent * 4.0 / 3.0) + 2;
    m.Left = Trunc((LeftIndent + FirstIndent) * 4.0 / 3.0) + 2;
    m.Right = RulerWidth - Trunc((RightIndent + 6) * 4.0 / 3.0) - 6;
    return m;
}

std::int32_t FirstIndentFromMarker(std::int32_t MarkerLeft, std::int32_t HalfWidth) {
    return Trunc((MarkerLeft + HalfWidth - 6) / (4.0 / 3.0));
}

std::int32_t LeftIndentFromMarker(std::int32_t MarkerLeft, std::int32_t HalfWidth, std::int32_t FirstIndent) {
    return Trunc((MarkerLeft + HalfWidth - 6) / (4.0 / 3.0)) - FirstIndent;
}

std::int32_t RightIndentFromMarker(std::int32_t MarkerLeft, std::int32_t HalfWidth, std::int32_t RulerWidth) {
    return Trunc((RulerWidth + HalfWidth - MarkerLeft - 2) / (4.0 / 3.0)) - 12;
}

}  // namespace qv
