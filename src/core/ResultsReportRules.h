#pragma once
// The formatting rules of the results-report editor, without widgets: super- and subscript
// switching, the font-size box, the caret read-out and the indent markers of the ruler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The vertical offset and size a super- or subscript switch gives the selection.
struct ScriptFormat {
    std::int32_t OffsetTwips = 0;
    std::int32_t Size = 12;
};

class ScriptSwitches {
public:
    std::int32_t NormalSize = 12;
    bool Superscript = false, Subscript = false;

    // Pressing a button: nothing when its flag is set already; otherwise +60 (-60) twips and the
    // reduced size Round(normal / 2) + 3. The other flag stays as it was.
    std::optional<ScriptFormat> PressSuperscript();
    std::optional<ScriptFormat> PressSubscript();
    // Releasing either button: when a flag is set, offset 0 and the normal size, both cleared.
    std::optional<ScriptFormat> Release();
    // Which button shows pressed for a selection's offset.
    static bool ShowsSuperscript(std::int32_t OffsetTwips) { return OffsetTwips == 60; }
    static bool ShowsSubscript(std::int32_t OffsetTwips) { return OffsetTwips == -60; }
};

// The size typed into the size box: an integer, or the selection's current size for anything else.
std::int32_t FontSizeFromText(std::string_view Text, std::int32_t CurrentSize);

// "Line:   1   Col:   1" for 1-based Line and Column.
std::string CaretPositionText(std::int32_t Line, std::int32_t Column);

// The left edges of the ruler markers for the paragraph's indents in points (4/3 pixels a point).
struct RulerMarkers {
    std::int32_t First = 0, Left = 0, Right = 0;
};
RulerMarkers RulerMarkerPositions(double FirstIndent, double LeftIndent, double RightIndent, std::int32_t RulerWidth);
// The indents (points) after a marker was dropped with its left edge at MarkerLeft.
std::int32_t FirstIndentFromMarker(std::int32_t MarkerLeft, std::int32_t HalfWidth);
std::int32_t LeftIndentFromMarker(std::int32_t MarkerLeft, std::int32_t HalfWidth, std::int32_t FirstIndent);
std::int32_t RightIndentFromMarker(std::int32_t MarkerLeft, std::int32_t HalfWidth, std::int32_t RulerWidth);

}  // namespace qv
