#include <gtest/gtest.h>

#include "controls/ColorPalette.h"

namespace qv {
namespace {

TEST(ColorPaletteTest, ColourArrayBoundsAndOrder) {
    TColorArrayClass a(8, 2);
    a.Set(2, 1, 5);
    EXPECT_EQ(a.Get(2), 5u);
    a.Set(9, 7);
    EXPECT_EQ(a.Get(1, 2), 7u);
    EXPECT_THROW(a.Get(0, 1), EColorArrayIndexError);
    EXPECT_THROW(a.Get(9, 1), EColorArrayIndexError);
    EXPECT_THROW(a.Set(17, 0), EColorArrayIndexError);
    try {
        a.Get(0);
        FAIL();
    } catch (const EColorArrayIndexError& e) {
        EXPECT_STREQ(e.what(), "Array index out of bounds");
    }
    const auto columns = a.ColumnOrder();  // (1,1), (1,2), (2,1) ...
    EXPECT_EQ(columns[1], 7);
    EXPECT_EQ(columns[2], 5);
    TColorArrayClass b(8, 2);
    b.SetColumnOrder(columns);
    EXPECT_TRUE(a.IsEqual(b));
    b.SetXSize(4);
    EXPECT_FALSE(a.IsEqual(b));
}

TEST(ColorPaletteTest, PaletteIndexAndCycling) {
    TColorArrayClass palette = DefaultPaletteColors();
    EXPECT_EQ(palette.Get(1, 2), RGBColor(255, 0, 0));
    EXPECT_EQ(palette.Get(4, 5), RGBColor(159, 159, 159));
    EXPECT_EQ(PaletteIndexOf(palette, RGBColor(255, 0, 0)), 5);  // (1, 2)
    palette.Set(20, RGBColor(255, 0, 0));
    EXPECT_EQ(PaletteIndexOf(palette, RGBColor(255, 0, 0)), 5);  // the first of two
    EXPECT_EQ(PaletteIndexOf(palette, RGBColor(1, 2, 3)), 0);
    EXPECT_EQ(NextCycleIndex(19, 20), 20);
    EXPECT_EQ(NextCycleIndex(20, 20), 0);
    EXPECT_EQ(NextCycleIndex(0, 20), 1);
}

TEST(ColorPaletteTest, HitTestAndGeometry) {
    EXPECT_EQ(PaletteHitTest(0, 0, 72), (PaletteCell{1, 1}));
    EXPECT_EQ(PaletteHitTest(71, 89, 72), (PaletteCell{4, 5}));
    EXPECT_EQ(PaletteHitTest(60, 100, 72), (PaletteCell{0, 0}));
    EXPECT_EQ(PaletteHitTest(10, 100, 72), (PaletteCell{}));
    EXPECT_EQ(PaletteHitTest(-3, 5, 72), (PaletteCell{}));
    EXPECT_EQ(PaletteCellRect(2, 3), (TRect{18, 36, 36, 54}));
}

TEST(ColorPaletteTest, KeyboardNavigation) {
    using K = PaletteNavigator::Key;
    PaletteNavigator nav;
    nav.Press(K::Down);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{1, 1}));  // no highlight: any arrow gives (1, 1)
    nav.Press(K::Left);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{4, 1}));  // wraps
    nav.Press(K::Up);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{0, 0}));  // up from row 1: the other swatch
    nav.Press(K::Left);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{0, 0}));  // nothing on the swatch
    nav.Press(K::Up);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{4, 5}));  // the swatch kept column 4
    nav.Press(K::Down);
    nav.Press(K::Down);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{4, 1}));  // down from the swatch: row 1
    nav.SetHighlight({0, 0});                         // reached with the mouse
    nav.Press(K::Down);
    EXPECT_EQ(nav.Highlight(), (PaletteCell{0, 0}));
}

TEST(ColorPaletteTest, HintPlacementAndStoredCustomColours) {
    EXPECT_EQ(ColorHintText(RGBColor(255, 0, 0)), "RGB = 255 000 000");
    EXPECT_EQ(ColorHintText(RGBColor(7, 80, 191)), "RGB = 007 080 191");
    int left = 0, top = 0;
    const TRect work{0, 0, 1000, 700};
    PalettePosition(TRect{100, 200, 145, 222}, 121, 78, work, left, top);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(top, 222);
    PalettePosition(TRect{100, 650, 145, 672}, 121, 78, work, left, top);
    EXPECT_EQ(top, 650 - 121);
    PalettePosition(TRect{-20, 200, 25, 222}, 121, 78, work, left, top);
    EXPECT_EQ(left, 0);
    PalettePosition(TRect{950, 200, 995, 222}, 121, 78, work, left, top);
    EXPECT_EQ(left, 1000 - 78);

    TColorArrayClass custom = DefaultCustomColors();
    custom.Set(1, 2, RGBColor(1, 2, 3));
    const std::string text = CustomColorsText(custom);
    EXPECT_EQ(text.substr(0, 20), "$00FFFFFF,$00030201,");
    EXPECT_TRUE(ParseCustomColorsText(text).IsEqual(custom));
    const TColorArrayClass damaged = ParseCustomColorsText("$00000010,junk");
    EXPECT_EQ(damaged.Get(1, 1), 0x10u);
    EXPECT_EQ(damaged.Get(1, 2), 0xFFFFFFu);
    EXPECT_EQ(damaged.Get(8, 2), 0xFFFFFFu);
    EXPECT_EQ(CustomColorsValueName("frmOptions", "clbBack"), "frmOptions.clbBack");
    EXPECT_EQ(CustomColorsValueName("", "clbBack"), "clbBack");
}

}  // namespace
}  // namespace qv
