#pragma once
// What a graph consists of, in pixels of its drawing area: the painters below the line build a
// Scene (a list of lines, polylines, rectangles, texts and clip changes with their pens, brushes
// and fonts) and the Qt layer (ui/graphics) draws it on any paint device. Texts are measured
// through TextMetrics, which the Qt layer implements with the device's font metrics and tests
// fake with fixed sizes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Rect.h"

namespace qv {

struct ScenePoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const ScenePoint&) const = default;
};

// Pen styles as the options number them: 0 solid, 1 dash, 2 dot, 3 dash dot, 4 dash dot dot;
// kPenClear draws nothing.
inline constexpr std::uint8_t kPenSolid = 0;
inline constexpr std::uint8_t kPenDot = 2;
inline constexpr std::uint8_t kPenClear = 5;

struct ScenePen {
    std::int32_t Color = 0;  // 0x00BBGGRR
    std::int32_t Width = 1;
    std::uint8_t Style = kPenSolid;
    bool operator==(const ScenePen&) const = default;
};

enum class BrushKind : std::uint8_t { None, Solid, BackDiagonal };

// A pen of at least one pixel; a style outside 0..4 draws solid.
ScenePen MakePen(std::int32_t color, std::int32_t width, std::uint8_t style = kPenSolid);

struct SceneBrush {
    BrushKind Kind = BrushKind::None;
    std::int32_t Color = 0;
    bool operator==(const SceneBrush&) const = default;
};

inline SceneBrush Solid(std::int32_t color) { return {BrushKind::Solid, color}; }

struct SceneFont {
    std::string Name;
    std::int32_t PixelHeight = 12;  // character height in pixels
    std::int32_t Color = 0;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    float Angle = 0;  // degrees, counter-clockwise
    bool operator==(const SceneFont&) const = default;
};

// Where a text's reference point lies on the text.
enum class TextAnchor : std::uint8_t { TopLeft, TopCentre, TopRight, MiddleRight, BottomCentre };

enum class ItemKind : std::uint8_t { Line, Polyline, Polygon, Rectangle, Ellipse, Text, Clip, Unclip, SelectionFrame, ColumnFill };

// One drawing step. Line: Points[0] to Points[1]. Polyline, Polygon: Points. Rectangle, Ellipse,
// Clip: Box (Right and Bottom exclusive as with a GDI rectangle). Text: Text at Points[0] with
// Anchor and Font. SelectionFrame: Box inset by Inset, drawn inverting the pixels under it with
// grips at the middles of its left and right edges, and with CornerGrips at all eight places.
// ColumnFill: the area between the polyline Points (left to right) and the row Box.Bottom filled
// with Brush, one pixel column at a time (the area under a curve, much cheaper to fill than the
// polygon through all of its points).
struct SceneItem {
    ItemKind Kind = ItemKind::Line;
    std::vector<ScenePoint> Points;
    TRect Box;
    ScenePen Pen;
    SceneBrush Brush;
    std::string Text;  // Windows-1252
    SceneFont Font;
    TextAnchor Anchor = TextAnchor::TopLeft;
    std::int32_t Inset = 0;
    bool CornerGrips = false;
    std::string Role;  // what the item is, for tests and the legend of the recording
};

struct Scene {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Background = 0xFFFFFF;  // the whole area, unless FillBackground is false
    bool FillBackground = true;
    std::vector<SceneItem> Items;

    // The area's size and canvas colour; the canvas is filled unless the graph goes to a metafile.
    void SetArea(std::int32_t W, std::int32_t H, std::int32_t Canvas, bool ToMetafile) {
        Width = W, Height = H, Background = Canvas, FillBackground = !ToMetafile;
    }
    void AddLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const ScenePen& pen,
                 const char* role);
    void AddRect(const TRect& box, const ScenePen& pen, const SceneBrush& brush, const char* role);
    void AddText(const std::string& text, std::int32_t x, std::int32_t y, TextAnchor anchor, const SceneFont& font,
                 const char* role);
    void AddPolyline(std::vector<ScenePoint> points, const ScenePen& pen, const char* role);
    // The closed outline of box, drawn over what came before ("frame").
    void AddFrameOutline(const TRect& box, const ScenePen& pen);
    // Drawing is limited to box until AddUnclip.
    void AddClip(const TRect& box);
    void AddUnclip();
    // The items whose Role equals role.
    std::vector<const SceneItem*> WithRole(const std::string& role) const;
};

// Text measurement of the paint device.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual std::int32_t TextWidth(const std::string& text, const SceneFont& font) const = 0;
    virtual std::int32_t TextHeight(const SceneFont& font) const = 0;
    // The part of the text height above the baseline (digits and capitals stand on it).
    virtual std::int32_t TextAscent(const SceneFont& font) const { return TextHeight(font); }
};

}  // namespace qv
