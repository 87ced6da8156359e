#include "graphics/TextAnnotations.h"

#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TextAnnotations, StyleAndAttributesConvertBothWays) {
    // Every one of the sixteen styles survives the round trip, each member by itself.
    for (unsigned bits = 0; bits < 16; ++bits) {
        const FontStyleSet style(bits);
        std::int32_t w = -1, i = -1, u = -1, s = -1;
        FontAttributesFromStyle(style, w, i, u, s);
        EXPECT_EQ(w, style[fsBold] ? 700 : 400) << bits;
        FontStyleSet back;
        back.set();
        FontStyleFromAttributes(w, i, u, s, back);
        EXPECT_EQ(back, style) << bits;
    }
    FontStyleSet style;
    style[fsBold] = style[fsItalic] = style[fsStrikeOut] = true;
    std::int32_t w, i, u, s;
    FontAttributesFromStyle(style, w, i, u, s);
    EXPECT_EQ((std::vector<int>{w, i, u, s}), (std::vector<int>{700, 1, 0, 1}));
    // Thresholds: weight above 400 is bold, any positive value sets the others.
    FontStyleFromAttributes(401, 2, 0, 0, style);
    EXPECT_EQ(style, FontStyleSet(0b0011));
    FontStyleFromAttributes(400, 0, 5, -1, style);
    EXPECT_EQ(style, FontStyleSet(0b0100));
}

TEST(TextAnnotations, HitTestFollowsTheTextDirection) {
    TLettering lettering;
    TTextLine horizontal;
    horizontal.Text = "label";
    horizontal.PositionX = 500;
    horizontal.PositionY = 500;
    TTextLine vertical = horizontal;
    vertical.Angle = 90;
    vertical.PositionX = 100;
    lettering.Lines = {horizontal, vertical};
    // 100 x 20 pixels: a horizontal box of 86 x 18, a vertical one of 18 x 86.
    const TTextMeasurer measure = [](const TTextLine&) { return TTextExtent{100, 20}; };
    std::int32_t l = 0, r = 0, t = 0, b = 0;
    // In 1000 x 800 the horizontal anchor is (500, 400).
    EXPECT_EQ(FindTextLineAt(501, 401, 1000, 800, lettering, measure, l, r, t, b), 1);
    EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{500, 586, 400, 418}));
    EXPECT_EQ(FindTextLineAt(501, 399, 1000, 800, lettering, measure, l, r, t, b), 0);
    EXPECT_EQ(FindTextLineAt(587, 401, 1000, 800, lettering, measure, l, r, t, b), 0);
    // The vertical anchor is (100, 400): found above it, not below.
    EXPECT_EQ(FindTextLineAt(101, 350, 1000, 800, lettering, measure, l, r, t, b), 2);
    EXPECT_EQ((std::vector<int>{l, r, t, b}), (std::vector<int>{100, 118, 400, 314}));
    EXPECT_EQ(FindTextLineAt(101, 401, 1000, 800, lettering, measure, l, r, t, b), 0);
    // Overlapping boxes: the first line wins.
    lettering.Lines[1] = horizontal;
    EXPECT_EQ(FindTextLineAt(501, 401, 1000, 800, lettering, measure, l, r, t, b), 1);
}

}  // namespace
}  // namespace qv
