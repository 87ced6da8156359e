// The drop shadow of floating bar windows as geometry and alpha values.
#include <gtest/gtest.h>

#include <vector>

#include "bars/BarShadow.h"

namespace qv {
namespace {

using K = ShadowPartKind;
constexpr ShadowCorners both = scFadeLeft | scFadeRight;

TEST(BarShadowTest, ThePartsFollowTheWindowAndTheLinkItWasOpenedFrom) {
    struct Case {
        const char* what;
        TRect link, window;
        bool horizontal;
        std::vector<TuxBarShadowPart> parts;
    };
    const Case cases[] = {
        {"no link", {}, {10, 10, 110, 60}, true,
         {{{14, 60, 114, 64}, both, K::Horizontal}, {{110, 14, 114, 60}, scFadeTop, K::Vertical}}},
        {"menu below a narrower button", {100, 80, 130, 100}, {100, 100, 200, 300}, true,
         {{{130, 84, 134, 100}, scFadeTop, K::Vertical},
          {{104, 300, 204, 304}, both, K::Horizontal},
          {{200, 104, 204, 300}, scFadeTop, K::Vertical}}},
        // The button reaches beyond the menu: the strip under it fades at its right end and the
        // menu's right shadow starts at the menu's top, continuing the button's.
        {"menu below a wider button", {100, 80, 250, 100}, {100, 100, 200, 300}, true,
         {{{250, 84, 254, 100}, scFadeTop, K::Vertical},
          {{104, 300, 204, 304}, both, K::Horizontal},
          {{200, 100, 254, 104}, scFadeRight, K::Horizontal},
          {{200, 100, 204, 300}, 0, K::Vertical}}},
        // The menu starts right of the button's shadow: the strip under the button fades left.
        {"menu shifted right", {100, 80, 130, 100}, {120, 100, 220, 300}, true,
         {{{130, 84, 134, 100}, scFadeTop, K::Vertical},
          {{124, 300, 224, 304}, both, K::Horizontal},
          {{104, 100, 120, 104}, scFadeLeft, K::Horizontal},
          {{220, 104, 224, 300}, scFadeTop, K::Vertical}}},
        // Opened above the button: the rectangles are exchanged first.
        {"menu above a button", {100, 300, 130, 320}, {100, 100, 200, 300}, true,
         {{{200, 104, 204, 300}, scFadeTop, K::Vertical},
          {{104, 320, 134, 324}, both, K::Horizontal},
          {{130, 300, 204, 304}, scFadeRight, K::Horizontal},
          {{130, 300, 134, 320}, 0, K::Vertical}}},
        {"sub-menu right of its item", {0, 50, 100, 70}, {100, 40, 250, 200}, false,
         {{{250, 44, 254, 200}, scFadeTop, K::Vertical},
          {{4, 70, 100, 74}, scFadeLeft, K::Horizontal},
          {{104, 200, 254, 204}, both, K::Horizontal}}},
        {"sub-menu left of its item", {100, 50, 200, 70}, {0, 40, 100, 200}, false,
         {{{200, 54, 204, 70}, scFadeTop, K::Vertical},
          {{100, 44, 104, 50}, scFadeTop, K::Vertical},
          {{4, 200, 104, 204}, both, K::Horizontal},
          {{100, 70, 104, 200}, 0, K::Vertical},
          {{100, 70, 204, 74}, scFadeRight, K::Horizontal}}},
    };
    for (const Case& c : cases) {
        const ShadowGeometry g = ShadowParts(c.link, c.window, 4);
        EXPECT_EQ(g.Horizontal, c.horizontal) << c.what;
        EXPECT_EQ(g.Parts, c.parts) << c.what;
    }
    // The solid shadow is 2 pixels wide.
    EXPECT_EQ(ShadowParts({}, {10, 10, 110, 60}, 2).Parts[0].Bounds, (TRect{12, 60, 112, 62}));
}

TEST(BarShadowTest, ATransparentPartFadesOutwardsAndAtItsFadingEnds) {
    // Below an edge: 60, 45, 30, 15 from the edge outwards.
    const TuxBarShadowPart plain{{0, 0, 6, 4}, 0, K::Horizontal};
    std::vector<std::uint8_t> a = ShadowAlpha(plain, 4);
    ASSERT_EQ(a.size(), 24u);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ((std::vector<int>{a[x], a[6 + x], a[12 + x], a[18 + x]}), (std::vector<int>{60, 45, 30, 15}));

    // The left and right ends scale by (i + 1) / 5 over four columns; the middle stays.
    const TuxBarShadowPart ends{{0, 0, 10, 4}, both, K::Horizontal};
    a = ShadowAlpha(ends, 4);
    EXPECT_EQ((std::vector<int>(a.begin(), a.begin() + 10)), (std::vector<int>{12, 24, 36, 48, 60, 60, 48, 36, 24, 12}));
    EXPECT_EQ(a[30], 3);  // 15 / 5 on the outer line

    // Right of an edge, fading at the top: line i scaled by (i + 1) / 5.
    const TuxBarShadowPart right{{0, 0, 4, 6}, scFadeTop, K::Vertical};
    a = ShadowAlpha(right, 4);
    EXPECT_EQ((std::vector<int>(a.begin(), a.begin() + 4)), (std::vector<int>{12, 9, 6, 3}));
    EXPECT_EQ((std::vector<int>(a.begin() + 12, a.begin() + 16)), (std::vector<int>{48, 36, 24, 12}));
    EXPECT_EQ((std::vector<int>(a.begin() + 20, a.begin() + 24)), (std::vector<int>{60, 45, 30, 15}));

    // A fading part narrower than the shadow is not shown; an empty one never.
    const TuxBarShadowPart narrow{{0, 0, 3, 4}, scFadeLeft, K::Horizontal};
    EXPECT_FALSE(ShadowPartValid(narrow, 4));
    EXPECT_TRUE(ShadowAlpha(narrow, 4).empty());
    EXPECT_TRUE(ShadowPartValid({{0, 0, 3, 4}, 0, K::Horizontal}, 4));
    EXPECT_FALSE(ShadowPartValid({{5, 0, 5, 4}, 0, K::Horizontal}, 4));
}

TEST(BarShadowTest, OnlyFloatingFlatWindowsCastATranslucentOrSolidShadow) {
    EXPECT_TRUE(IsShadowVisible(bmsFlat, true, true, false));
    EXPECT_FALSE(IsShadowVisible(bmsStandard, true, true, false));
    EXPECT_FALSE(IsShadowVisible(bmsEnhanced, true, true, false));
    EXPECT_FALSE(IsShadowVisible(bmsFlat, false, true, false));  // docked
    EXPECT_FALSE(IsShadowVisible(bmsFlat, true, false, false));
    EXPECT_FALSE(IsShadowVisible(bmsFlat, true, true, true));  // still opening
    EXPECT_TRUE(ShadowTransparent(true, 24));
    EXPECT_FALSE(ShadowTransparent(true, 8));
    EXPECT_FALSE(ShadowTransparent(false, 32));

    TuxBarShadow solid(false);
    EXPECT_EQ(solid.ShadowSize(), 2);
    int changes = 0;
    solid.OnPartsChanged = [&](TuxBarShadow&) { ++changes; };
    solid.SetBounds({100, 80, 130, 100}, {100, 100, 200, 300});
    EXPECT_EQ(solid.Parts().size(), 3u);
    EXPECT_EQ(solid.Parts()[0].Bounds, (TRect{130, 82, 132, 100}));
    solid.SetVisible(true);
    solid.SetVisible(true);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(TuxBarShadow(true).ShadowSize(), 4);
}

TEST(BarShadowTest, ALinkCountsOnlyWhenItTouchesTheWindowAlongAnEdge) {
    const TRect menu{100, 100, 200, 300};
    EXPECT_EQ(ShadowLinkRect({100, 80, 130, 100}, menu), (TRect{100, 80, 130, 100}));  // above
    EXPECT_EQ(ShadowLinkRect({200, 120, 260, 140}, menu), (TRect{200, 120, 260, 140}));  // right
    EXPECT_EQ(ShadowLinkRect({100, 70, 130, 90}, menu), TRect{});  // a gap
    EXPECT_EQ(ShadowLinkRect({60, 80, 100, 100}, menu), TRect{});  // corners meet only
}

}  // namespace
}  // namespace qv
