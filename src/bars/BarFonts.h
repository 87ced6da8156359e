#pragma once
// The fonts of the bar managers as values: the manager's font, the bar font the bar windows draw
// item texts with (scaled to the system's icon-title font, never below 11 pixels) and the turned
// font of vertical bars that rotate. The system's menu and icon-title fonts come from a source
// the Qt layer gives the library; the Qt layer turns the values into QFonts.
#include <string>

namespace qv {

struct BarFont {
    std::string Name;  // the family
    // Pixels: a negative height is the character height, a positive one the cell height.
    int Height = -11;
    int Weight = 400;  // 400 normal, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    // The angle of the text line in tenths of a degree, counter-clockwise.
    int Escapement = 0;
    bool operator==(const BarFont&) const = default;
};

// The system's fonts as the bars use them.
class BarSystemFonts {
public:
    virtual ~BarSystemFonts() = default;
    virtual BarFont MenuFont() const = 0;
    virtual BarFont IconTitleFont() const = 0;
};

// A library's source of system fonts, or a fixed one (a plain 11-pixel font) without one.
const BarSystemFonts& SystemFontsOr(const BarSystemFonts* Source);

// The bar font made from Font: with Scaled a copy with the height of the icon-title font, at
// least 11 pixels; without, a plain copy.
BarFont BuildBarFont(const BarFont& Font, bool Scaled, const BarFont& IconTitle);

// The font of a vertical bar that rotates: Font turned by -90 degrees.
BarFont RotatedBarFont(const BarFont& Font);

}  // namespace qv
