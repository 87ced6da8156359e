#pragma once
// The rules of the colour button and its drop-down palette, free of any window: the colour
// arrays of the palette and of the custom colours, the default palette, the palette index of a
// colour and colour cycling, the palette window's geometry, hit test, keyboard navigation and
// hint text, where the palette opens, and the stored form of the custom colours.
//
// Colours are 32-bit values 0x00BBGGRR (red in the low byte).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/Rect.h"

namespace qv {

using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(TColor c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(TColor c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return static_cast<int>((c >> 16) & 0xFF); }

// "Array index out of bounds".
class EColorArrayIndexError : public Exception {
public:
    EColorArrayIndexError();
};

// A two-dimensional array of colours; element (x, y), both from 1, lies at position
// (y - 1) * XSize + (x - 1), which is also its 1-based linear index minus 1.
class TColorArrayClass {
public:
    TColorArrayClass(int XSize, int YSize);

    int XSize() const { return xSize_; }
    int YSize() const { return ySize_; }
    int Count() const { return xSize_ * ySize_; }
    // A new size reallocates: every colour becomes 0 (black).
    void SetXSize(int XSize);
    void SetYSize(int YSize);

    // Raise EColorArrayIndexError outside 1 .. XSize, 1 .. YSize or 1 .. Count.
    TColor Get(int x, int y) const;
    void Set(int x, int y, TColor colour);
    TColor Get(int index) const;
    void Set(int index, TColor colour);

    // Equal sizes and equal colours.
    bool IsEqual(const TColorArrayClass& other) const;
    bool operator==(const TColorArrayClass& other) const { return IsEqual(other); }

    // The stored list: column by column, for x = 1 .. XSize, for y = 1 .. YSize.
    std::vector<std::int32_t> ColumnOrder() const;
    void SetColumnOrder(const std::vector<std::int32_t>& colours);

private:
    int xSize_ = 0, ySize_ = 0;
    std::vector<TColor> colours_;
};

// The twenty fixed colours, 4 columns by 5 rows.
TColorArrayClass DefaultPaletteColors();
// Sixteen custom colours, 8 by 2, all white.
TColorArrayClass DefaultCustomColors();

// The 1-based linear index of the first palette position holding exactly Colour; 0 when none.
int PaletteIndexOf(const TColorArrayClass& palette, TColor colour);
// Cycling: the next index, after the last palette colour index 0 (the other colour).
int NextCycleIndex(int index, int count);

// ---- The palette window --------------------------------------------------------------------------

constexpr int kPaletteCell = 18;
constexpr int kPaletteClientWidth = 72;
constexpr int kPaletteOtherButtonTop = 98;
constexpr int kPaletteOtherButtonHeight = 21;  // the "&Other" button; the client height follows it
constexpr int kPaletteSeparatorY = 93;
constexpr int kPaletteHeightAboveButton = 121;  // the offset when the palette opens above the button

// A highlighted cell: (x, y) a palette cell, (0, 0) the other swatch, (-1, -1) none.
struct PaletteCell {
    int x = -1, y = -1;
    bool operator==(const PaletteCell&) const = default;
    bool IsPalette() const { return x >= 1 && x <= 4 && y >= 1 && y <= 5; }
    bool IsOther() const { return x == 0 && y == 0; }
    bool IsValid() const { return IsPalette() || IsOther(); }
};

TRect PaletteCellRect(int x, int y);
// The 18 x 18 square of the other colour, its left edge at clientWidth - 19, centred vertically
// on the "&Other" button.
TRect PaletteOtherRect(int clientWidth, int buttonTop, int buttonHeight);
// The cell under a mouse position of the palette window.
PaletteCell PaletteHitTest(int x, int y, int clientWidth);

// The keyboard of the palette: Left and Right move within a row, wrapping between columns 1 and 4
// (nothing on the other swatch); Up and Down move through the rows 1 .. 5 and the other swatch
// (row 0) as a ring of six, the swatch keeping the column it was reached from (a swatch reached
// with the mouse has no column and stays); with no valid highlight any arrow highlights (1, 1).
class PaletteNavigator {
public:
    enum class Key { Left, Right, Up, Down };
    PaletteCell Highlight() const { return cell_; }
    // A highlight set by the mouse or at opening; on the other swatch it has no column.
    void SetHighlight(PaletteCell cell);
    void Press(Key key);

private:
    PaletteCell cell_;
    int swatchColumn_ = 0;
};

// "RGB = 255 000 000".
std::string ColorHintText(TColor colour);

// The top left of the palette of the given size opening below a button whose screen rectangle is
// Button, kept within the work area: 121 pixels above the button's top when its bottom would
// leave the work area; a left edge left of the work area moves to it; a right edge beyond it puts
// the left edge at the work area's right - 78.
void PalettePosition(const TRect& Button, int PaletteHeight, int PaletteWidth, const TRect& WorkArea, int& Left, int& Top);

// ---- Stored custom colours -------------------------------------------------------------------------

// The value name of a button's custom colours: "<parent name>.<button name>", or the button's name
// without a parent.
std::string CustomColorsValueName(std::string_view ParentName, std::string_view ButtonName);
// "$00FFFFFF,$00FFFFFF,..." for (1,1), (1,2), (2,1), (2,2) ... (8,2).
std::string CustomColorsText(const TColorArrayClass& custom);
// The 16 colours of a stored text in the same order; an unreadable or missing item is white.
TColorArrayClass ParseCustomColorsText(std::string_view text);

}  // namespace qv
