/*
 * Derives bar fonts as copies of a given font, changing only the height or the angle, so family,
 * weight and style carry over.
 */
#include "bars/BarFonts.h"

#include "bars/BarTypes.h"

namespace qv {

namespace {

struct FixedSystemFonts : BarSystemFonts {
    BarFont MenuFont() const override { return {}; }
    BarFont IconTitleFont() const override { return {}; }
};

}  // namespace

const BarSystemFonts& SystemFontsOr(const BarSystemFonts* Source) {
    static const FixedSystemFonts fixed;
    return Source != nullptr ? *Source : fixed;
}

BarFont BuildBarFont(const BarFont& Font, bool Scaled, const BarFont& IconTitle) {
    BarFont f = Font;
    if (Scaled) f.Height = ScaledBarFontHeight(IconTitle.Height);
    return f;
}

BarFont RotatedBarFont(const BarFont& Font) {
    BarFont f = Font;
    // In tenths of a degree, so this is a quarter turn clockwise.
    f.Escapement = -900;
    return f;
}

}  // namespace qv
