// The static item, the large button and the two combos of the extended items, and the start-up
// that registers the extended item classes: sizes and rules as numbers, without a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"

namespace qv {
namespace {

// A control that counts what it is told, including the large button's own notifications.
struct RecordingControl : TuxBarItemControl, TuxBarLargeButtonControlEvents {
    std::vector<std::string> events;
    bool active = false, edit = false;
    void Repaint() override { events.push_back("repaint"); }
    void Relayout() override { events.push_back("relayout"); }
    void CaptionChanged() override { events.push_back("caption"); }
    bool Active() const override { return active; }
    bool IsEditControl() const override { return edit; }
    void GlyphLayoutChanged() override { events.push_back("glyphLayout"); }
    void HeightChanged() override { events.push_back("height"); }
    void HotImageChanged() override { events.push_back("hotImage"); }
    void LargeImageChanged() override { events.push_back("largeImage"); }
    void ShowCaptionChanged() override { events.push_back("showCaption"); }
    void WidthChanged() override { events.push_back("width"); }
};

struct ToolbarWindow : TuxBarLinksWindow {
    bool toolbar = true;
    bool IsToolbar() const override { return toolbar; }
    bool IsDockedToolbar() const override { return toolbar; }
    bool IsVisible() const override { return true; }
    void Relayout() override {}
    void PostRelayout() override {}
    TRect ClientRect() const override { return {0, 0, 800, 30}; }
};

struct ScriptedDialogs : BarExtDialogs {
    bool confirm = true;
    BarColor answerColour = 0;
    std::string answerFont;
    std::vector<BarColor> colourSeeds;
    std::vector<std::string> fontSeeds;
    bool ExecuteColorDialog(BarColor& Colour) override {
        colourSeeds.push_back(Colour);
        if (confirm) Colour = answerColour;
        return confirm;
    }
    bool ExecuteFontDialog(std::string& FontName) override {
        fontSeeds.push_back(FontName);
        if (confirm) FontName = answerFont;
        return confirm;
    }
};

struct BarExtItemsTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    BarExtItemsUnit unit{lib};
    ScriptedDialogs dialogs;
    TuxBar& bar = m.AddBar("Display Toolbar");
    ToolbarWindow window;

    BarExtItemsTest() {
        unit.Start();
        unit.Dialogs = &dialogs;
        for (const BarExtItemClass& c : BarExtItemClasses)
            lib.RegisterControlMaker(c.ControlClass, [](TuxBarItemLink&) { return std::make_unique<RecordingControl>(); });
        bar.ItemLinks().SetBarControl(&window);
    }
    // A link of Item on the toolbar, shown by a recording control.
    RecordingControl& Show(TuxBarItem& Item) {
        TuxBarItemLink& l = bar.ItemLinks().Add();
        l.SetItem(&Item);
        l.CreateControl();
        auto* c = dynamic_cast<RecordingControl*>(l.Control());
        EXPECT_NE(c, nullptr);
        c->events.clear();
        return *c;
    }
    static BarItemPlace Place() {
        BarItemPlace p;
        p.ItemTextHeight = 18;
        p.ButtonWidth = 23;
        p.ButtonHeight = 22;
        return p;  // 7 pixels a character, "Qq" 16 high
    }
};

TEST_F(BarExtItemsTest, StartingRegistersTheThirteenClassesOnceAndTheLastStopRemovesThem) {
    const std::size_t base = 10;
    ASSERT_EQ(lib.ItemClasses().size(), base + 13);
    EXPECT_EQ(lib.ControlClassFor("TuxBarFontNameCombo"), "TuxBarComboControl");
    EXPECT_EQ(lib.ControlClassFor("TuxBarMRUListItem"), "TuxBarContainerItemControl");
    EXPECT_EQ(lib.PublicItemClass(lib.PublicItemClassCount() - 1), "TuxBarInPlaceSubItem");
    EXPECT_EQ(lib.ExtItems, &unit);

    unit.Start();  // nested: nothing more is registered
    EXPECT_EQ(lib.ItemClasses().size(), base + 13);
    unit.Stop();
    EXPECT_EQ(lib.ItemClasses().size(), base + 13);
    unit.Stop();
    EXPECT_EQ(lib.ItemClasses().size(), base);
    EXPECT_EQ(lib.ControlClassFor("TuxBarStatic"), "");
    EXPECT_EQ(lib.ExtItems, nullptr);
    unit.Stop();  // one stop too many does nothing
    EXPECT_EQ(lib.ItemClasses().size(), base);
}

TEST(BarExtItemsOnDemand, AClassIsRegisteredAtItsFirstLookUpWithItsControlsJustBefore) {
    BarLibrary lib;
    const std::size_t base = lib.ItemClasses().size();
    BarExtItemsUnit unit(lib);
    std::vector<std::string> controlRuns;
    unit.StartOnDemand([&](BarLibrary& Library, const BarExtItemClass& Class) {
        controlRuns.push_back(Class.ItemClass);
        // Run once, with the class no longer waiting and not yet registered.
        EXPECT_FALSE(Library.ItemClassWaiting(Class.ItemClass));
        EXPECT_EQ(Library.ControlClassFor(Class.ItemClass), "");
    });
    EXPECT_EQ(lib.ItemClasses().size(), base);
    EXPECT_EQ(lib.ExtItems, &unit);
    EXPECT_TRUE(lib.ItemClassWaiting("TuxBarSpinEdit"));

    EXPECT_EQ(lib.ControlClassFor("TuxBarSpinEdit"), "TuxBarSpinEditControl");
    EXPECT_EQ(lib.ControlClassFor("TuxBarSpinEdit"), "TuxBarSpinEditControl");
    EXPECT_EQ(lib.ControlClassFor("TuxBarFontNameCombo"), "TuxBarComboControl");
    EXPECT_EQ(controlRuns, (std::vector<std::string>{"TuxBarSpinEdit", "TuxBarFontNameCombo"}));
    ASSERT_EQ(lib.ItemClasses().size(), base + 2);
    EXPECT_EQ(lib.ItemClasses()[base].ItemClass, "TuxBarSpinEdit");
    EXPECT_EQ(lib.ControlClassFor("TNothing"), "");

    // Listing the public classes registers the rest, each once.
    const int publicCount = lib.PublicItemClassCount();
    EXPECT_EQ(lib.ItemClasses().size(), base + 13);
    EXPECT_EQ(lib.PublicItemClassCount(), publicCount);
    EXPECT_EQ(controlRuns.size(), 13u);

    // The last stop removes registered and waiting classes alike.
    BarLibrary other;
    BarExtItemsUnit otherUnit(other);
    otherUnit.StartOnDemand();
    ASSERT_EQ(other.ControlClassFor("TuxBarStatic"), "TuxBarStaticControl");
    otherUnit.Stop();
    EXPECT_EQ(other.ItemClasses().size(), base);
    EXPECT_FALSE(other.ItemClassWaiting("TuxBarDateCombo"));
    EXPECT_EQ(other.ControlClassFor("TuxBarDateCombo"), "");
    EXPECT_EQ(other.ExtItems, nullptr);
}

TEST_F(BarExtItemsTest, AStaticItemIsSizedFromCaptionGlyphIndentsAndBorder) {
    struct Case {
        const char* what;
        bool showCaption;
        const char* caption;
        bool glyph;
        int width, height, left, right;
        TuxBarStaticBorderStyle border;
        bool rotated, inMenu;
        BarSize expected;
    };
    const Case cases[] = {
        // No caption, no glyph: one glyph cell, never 0.
        {"empty", false, "", false, 0, 0, 0, 0, sbsNone, false, false, {23, 22}},
        {"empty, indents, bump", false, "", false, 0, 0, 3, 4, sbsBump, false, false, {23 + 7 + 4, 22 + 4}},
        {"empty, lowered", false, "", false, 0, 0, 0, 0, sbsLowered, false, false, {25, 24}},
        {"empty, raised", false, "", false, 0, 0, 0, 0, sbsRaised, false, false, {25, 24}},
        {"empty, etched", false, "", false, 0, 0, 0, 0, sbsEtched, false, false, {27, 26}},
        // Caption only: its width + half the text height; the thickness is the text height - 3.
        {"caption", true, "&Pos.", false, 0, 0, 0, 0, sbsNone, false, false, {28 + 9, 15}},
        {"fixed width", true, "Pos. [\xB0" "2Th.]: 12.345", false, 160, 0, 0, 0, sbsBump, false, false, {160, 19}},
        {"fixed height", true, "Pos.", false, 0, 30, 0, 0, sbsBump, false, false, {28 + 9 + 4, 30}},
        // Glyph and caption: a glyph cell + 4 before the caption.
        {"glyph and caption", true, "Ab", true, 0, 0, 0, 0, sbsNone, false, false, {14 + 23 + 4, 22}},
        {"rotated", true, "Ab", true, 0, 0, 0, 0, sbsNone, true, false, {23, 14 + 22 + 4}},
        {"in a menu", true, "Ab", false, 0, 0, 0, 0, sbsNone, false, true, {14 + 9, 18}},
        // ShowCaption True with an empty caption still reserves the glyph cell.
        {"empty caption shown", true, "", false, 0, 0, 0, 0, sbsNone, false, false, {27, 22}},
    };
    for (const Case& c : cases) {
        auto& s = m.Add<TuxBarStatic>(c.what, 18);
        s.SetShowCaption(c.showCaption);
        s.SetCaption(c.caption);
        if (c.glyph) s.SetGlyph({2, 2, std::vector<std::uint32_t>(4, 0xFF000000u)});
        s.SetWidth(c.width);
        s.SetHeight(c.height);
        s.SetLeftIndent(c.left);
        s.SetRightIndent(c.right);
        s.SetBorderStyle(c.border);
        BarItemPlace p = Place();
        p.Rotated = c.rotated;
        p.InMenu = c.inMenu;
        EXPECT_EQ(StaticScreenSize(s, p), c.expected) << c.what;
    }

    // An image index counts as a glyph only when the manager's images hold it; negative sizes
    // are stored as 0.
    auto& s = m.Add<TuxBarStatic>("indexed", 0);
    s.SetShowCaption(false);
    s.SetImageIndex(2);
    s.SetWidth(-5);
    s.SetLeftIndent(-1);
    EXPECT_EQ(s.Width(), 0);
    EXPECT_EQ(s.LeftIndent(), 0);
    BarItemPlace p = Place();
    p.ImageCount = 3;
    EXPECT_TRUE(s.HasGlyph(p.ImageCount));
    p.ImageCount = 2;
    EXPECT_FALSE(s.HasGlyph(p.ImageCount));
    // The progress bar draws its own content: no glyph cell, the text height instead.
    EXPECT_EQ(StaticScreenSize(s, p, true), (BarSize{0, 15}));
}

TEST_F(BarExtItemsTest, StaticSettersRepaintOrRelayoutTheirControlsAndItIsNeverSelectedOrClicked) {
    auto& s = m.Add<TuxBarStatic>("uxBarStaticPosition", 18);
    RecordingControl& c = Show(s);
    s.SetAlignment(taLeftJustify);
    s.SetAlignment(taLeftJustify);
    EXPECT_EQ(c.events, std::vector<std::string>{"repaint"});
    c.events.clear();
    s.SetBorderStyle(sbsBump);  // computed size: the border changes it
    s.SetWidth(160);
    s.SetWidth(160);
    s.SetShowCaption(false);
    EXPECT_EQ(c.events, (std::vector<std::string>{"relayout", "relayout", "relayout"}));
    c.events.clear();
    s.SetHeight(20);
    s.SetBorderStyle(sbsLowered);  // fixed width and height: only a repaint
    EXPECT_EQ(c.events, (std::vector<std::string>{"relayout", "repaint"}));
    EXPECT_TRUE(s.CaptionChangeOnlyRepaints());
    s.SetWidth(0);
    EXPECT_FALSE(s.CaptionChangeOnlyRepaints());

    c.events.clear();
    s.BeginLoading();
    s.SetLeftIndent(4);
    s.SetAlignment(taRightJustify);
    s.SetShowCaption(true);
    EXPECT_TRUE(c.events.empty());
    EXPECT_EQ(s.LeftIndent(), 4);

    int clicks = 0;
    s.OnClick = {[&](void*) { ++clicks; }, nullptr};
    s.Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(s.CanSelectLink(*s.Links(0)));
    EXPECT_FALSE(s.ControlCanActivate(true));
    m.IsCustomizing = true;
    EXPECT_TRUE(s.ControlCanActivate(true));
    m.IsCustomizing = false;
    s.AllowClick = true;
    s.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(s.ControlCanActivate(true));
    EXPECT_FALSE(s.ControlCanActivate(false));
}

TEST_F(BarExtItemsTest, AStaticControlCutsIndentsBorderAndMarginFromItsRectangle) {
    auto& s = m.Add<TuxBarStatic>("s", 0);
    s.SetLeftIndent(3);
    s.SetRightIndent(4);
    s.SetBorderStyle(sbsBump);
    StaticPaintRects r = StaticPaintLayout(s, {0, 0, 100, 20}, false);
    EXPECT_EQ(r.LeftIndent, (TRect{0, 0, 3, 20}));
    EXPECT_EQ(r.RightIndent, (TRect{96, 0, 100, 20}));
    EXPECT_EQ(r.Border, (TRect{3, 0, 96, 20}));
    EXPECT_EQ(r.Content, (TRect{5, 2, 94, 18}));
    r = StaticPaintLayout(s, {0, 0, 20, 100}, true);
    EXPECT_EQ(r.LeftIndent, (TRect{0, 0, 20, 3}));
    EXPECT_EQ(r.RightIndent, (TRect{0, 96, 20, 100}));
    EXPECT_EQ(StaticPaintLayout(s, {5, 5, 5, 20}, false).Content, TRect{});

    // Without glyph the margin is a quarter of the text height, at the side the text aligns to;
    // a centred caption gets none when centring is allowed.
    const BarItemPlace p = Place();
    const TRect R{0, 0, 100, 20};
    s.SetAlignment(taLeftJustify);
    EXPECT_EQ(StaticContentLayout(s, R, true, p).Caption, (TRect{4, 0, 100, 20}));
    s.SetAlignment(taRightJustify);
    EXPECT_EQ(StaticContentLayout(s, R, true, p).Caption, (TRect{0, 0, 96, 20}));
    s.SetAlignment(taCenter);
    EXPECT_EQ(StaticContentLayout(s, R, true, p).Caption, R);
    EXPECT_EQ(StaticContentLayout(s, R, false, p).Caption, (TRect{0, 0, 96, 20}));
    // With a glyph: a button-wide cell on a toolbar, a square cell in a menu; margin 2.
    s.SetGlyph({2, 2, std::vector<std::uint32_t>(4, 0u)});
    s.SetAlignment(taLeftJustify);
    StaticContentRects c = StaticContentLayout(s, R, true, p);
    EXPECT_EQ(c.GlyphCell, (TRect{0, 0, 23, 20}));
    EXPECT_EQ(c.Caption, (TRect{25, 0, 100, 20}));
    BarItemPlace menu = p;
    menu.InMenu = true;
    c = StaticContentLayout(s, R, true, menu);
    EXPECT_EQ(c.GlyphCell, (TRect{0, 0, 20, 20}));
    EXPECT_EQ(c.Caption, (TRect{22, 0, 100, 20}));
}

TEST_F(BarExtItemsTest, ALargeButtonIsSizedFromItsImageCaptionAndGlyphLayout) {
    const BarGlyph big{32, 32, std::vector<std::uint32_t>(32 * 32, 0u)};
    const BarGlyph wide{32, 24, std::vector<std::uint32_t>(32 * 24, 0u)};
    const BarImageListInfo none;
    BarImageListInfo large24{true, 4, 24, 24};
    struct Case {
        const char* what;
        const BarGlyph* glyph;
        const BarImageListInfo* largeList;
        bool showCaption;
        TuxBarGlyphLayout layout;
        bool lowered, rotated;
        int width, height;
        TuxBarButtonStyle style;
        LargeButtonSize expected;  // thickness, length, screen
    };
    const int qq = 16, open = 4 * 7;
    const Case cases[] = {
        {"glTop Open", &big, &none, true, glTop, false, false, 0, 0, bsDefault,
         {38 + qq + 1, std::max(42, open + 16), {std::max(42, open + 16), 38 + qq + 1}}},
        {"lowered", &big, &none, true, glTop, true, false, 0, 0, bsDefault,
         {38 + qq + 3, 44 + 2, {46, 38 + qq + 3}}},
        {"glLeft", &big, &none, true, glLeft, false, false, 0, 0, bsDefault, {38, 42 + open + 6, {76, 38}}},
        {"no image, no caption", nullptr, &none, false, glTop, false, false, 0, 0, bsDefault, {26, 30, {30, 26}}},
        // An image list alone sets the thickness, not the length.
        {"list only", nullptr, &large24, false, glTop, false, false, 0, 0, bsDefault, {30, 30, {30, 30}}},
        {"rotated", &wide, &none, true, glTop, false, true, 0, 0, bsDefault,
         {32 + 6 + qq + 1, std::max(24 + 10, open + 16), {32 + 6 + qq + 1, 44}}},
        {"rotated without caption", &wide, &none, false, glTop, false, true, 0, 0, bsDefault, {30, 42, {42, 30}}},
        {"fixed 60 x 60", &big, &none, false, glTop, false, false, 60, 60, bsDefault, {60, 60, {60, 60}}},
        {"drop-down", nullptr, &none, false, glTop, false, false, 0, 0, bsDropDown, {26, 30, {30 + 13, 26}}},
    };
    for (const Case& c : cases) {
        auto& b = m.Add<TuxBarLargeButton>(c.what, 0);
        b.SetCaption("&Open");
        if (c.glyph != nullptr) b.SetLargeGlyph(*c.glyph);
        b.SetShowCaption(c.showCaption);
        b.SetGlyphLayout(c.layout);
        b.SetLowered(c.lowered);
        b.SetWidth(c.width);
        b.SetHeight(c.height);
        b.SetButtonStyle(c.style);
        BarItemPlace p = Place();
        p.Rotated = c.rotated;
        const LargeButtonSize s = LargeButtonToolbarSize(b, p, none, *c.largeList);
        EXPECT_EQ(s.Thickness, c.expected.Thickness) << c.what;
        EXPECT_EQ(s.Length, c.expected.Length) << c.what;
        EXPECT_EQ(s.Screen, c.expected.Screen) << c.what;
    }
    // The flat style draws the arrow one pixel narrower.
    auto& d = m.Add<TuxBarLargeButton>("flat drop-down", 0);
    d.SetShowCaption(false);
    d.SetButtonStyle(bsDropDown);
    m.SetStyle(bmsFlat);
    EXPECT_EQ(LargeButtonToolbarSize(d, Place(), none, none).Screen.Width, 30 + 12);
}

TEST_F(BarExtItemsTest, ALargeButtonFindsItsImageHotFirstOrLargeFirst) {
    auto& b = m.Add<TuxBarLargeButton>("b", 0);
    const BarImageListInfo hot{true, 3, 24, 24}, large{true, 3, 32, 32}, none;
    using S = LargeButtonImage;
    EXPECT_EQ(FindLargeButtonImage(b, false, none, none).Width, 20);  // nothing at all: 20 x 20
    EXPECT_EQ(FindLargeButtonImage(b, false, hot, none).List, S::HotImages);
    EXPECT_EQ(FindLargeButtonImage(b, false, hot, large).List, S::LargeImages);
    b.SetHotImageIndex(1);
    b.SetLargeImageIndex(2);
    EXPECT_EQ(FindLargeButtonImage(b, false, hot, large).From, S::LargeImages);
    EXPECT_EQ(FindLargeButtonImage(b, true, hot, large).From, S::HotImages);
    EXPECT_EQ(FindLargeButtonImage(b, true, hot, large).Width, 24);
    b.SetHotImageIndex(7);  // not in the list: the large image serves the hot state too
    EXPECT_EQ(FindLargeButtonImage(b, true, hot, large).From, S::LargeImages);
    b.SetLargeGlyph({10, 12, std::vector<std::uint32_t>(120, 0u)});
    const LargeButtonImage g = FindLargeButtonImage(b, true, hot, large);
    EXPECT_EQ(g.From, S::LargeGlyph);
    EXPECT_EQ(g.Height, 12);
    b.SetHotGlyph({8, 8, std::vector<std::uint32_t>(64, 0u)});
    EXPECT_EQ(FindLargeButtonImage(b, true, hot, large).From, S::HotGlyph);
    EXPECT_EQ(FindLargeButtonImage(b, false, hot, large).From, S::LargeGlyph);
}

TEST_F(BarExtItemsTest, ALargeButtonPlacesItsGlyphAndCaptionInTheContentRectangle) {
    auto& b = m.Add<TuxBarLargeButton>("b", 0);
    const LargeButtonState idle;
    // No caption at a fixed size: the glyph sits at (4, 2) from the content corner, not centred.
    b.SetShowCaption(false);
    LargeButtonPaint p = LargeButtonPaintLayout(b, {0, 0, 60, 60}, false, false, 13, 32, 32, idle);
    EXPECT_EQ(p.Content, (TRect{1, 1, 59, 59}));
    EXPECT_EQ(p.Glyph, (BarPoint{5, 3}));
    EXPECT_EQ(p.Caption, TRect{});

    b.SetShowCaption(true);
    struct Case {
        TuxBarGlyphLayout layout;
        bool rotated;
        BarPoint glyph;
        TRect caption;
        TAlignment align;
    };
    // Content (1, 1)-(59, 59), glyph 32 x 32: centred at (1 + 59 - 32) / 2 = 14.
    const Case cases[] = {
        {glTop, false, {14, 3}, {1, 35, 59, 59}, taCenter},
        {glBottom, false, {14, 25}, {1, 1, 59, 25}, taCenter},
        {glLeft, false, {5, 14}, {40, 1, 59, 59}, taLeftJustify},
        {glRight, false, {23, 14}, {1, 1, 20, 59}, taRightJustify},
        {glTop, true, {25, 14}, {1, 1, 25, 59}, taCenter},
        {glBottom, true, {3, 14}, {35, 1, 59, 59}, taCenter},
        {glLeft, true, {14, 5}, {1, 40, 59, 59}, taLeftJustify},
        {glRight, true, {14, 23}, {1, 1, 59, 20}, taRightJustify},
    };
    for (const Case& c : cases) {
        b.SetGlyphLayout(c.layout);
        p = LargeButtonPaintLayout(b, {0, 0, 60, 60}, c.rotated, false, 13, 32, 32, idle);
        EXPECT_EQ(p.Glyph, c.glyph) << int(c.layout) << c.rotated;
        EXPECT_EQ(p.Caption, c.caption) << int(c.layout) << c.rotated;
        EXPECT_EQ(p.CaptionAlignment, c.align);
    }
    // Centring rounds toward zero when the glyph is larger than the content.
    b.SetGlyphLayout(glTop);
    EXPECT_EQ(LargeButtonPaintLayout(b, {-1, 0, 11, 30}, false, false, 13, 13, 13, idle).Glyph.X, -1);

    // Down and pressed move the content in the 3-D styles, not in the flat one; a lowered
    // drop-down button loses its frame and the arrow part first.
    b.SetButtonStyle(bsDropDown);
    b.SetLowered(true);
    LargeButtonState pressed;
    pressed.Down = true;
    pressed.Pressed = true;
    p = LargeButtonPaintLayout(b, {0, 0, 60, 60}, false, false, 13, 16, 16, pressed);
    EXPECT_EQ(p.Arrow, (TRect{46, 1, 59, 59}));
    EXPECT_EQ(p.Content, (TRect{4, 4, 47, 60}));
    EXPECT_EQ(LargeButtonPaintLayout(b, {0, 0, 60, 60}, false, true, 13, 16, 16, pressed).Content,
              (TRect{2, 2, 45, 58}));
    b.SetButtonStyle(bsChecked);  // a pressed checked button does not look pressed
    EXPECT_EQ(LargeButtonPaintLayout(b, {0, 0, 60, 60}, false, false, 13, 16, 16, pressed).Content,
              (TRect{3, 3, 59, 59}));
}

TEST_F(BarExtItemsTest, ALargeButtonTellsItsControlsAndTheyRelayoutOrRepaint) {
    auto& b = m.Add<TuxBarLargeButton>("b", 0);
    RecordingControl& c = Show(b);
    b.SetGlyphLayout(glLeft);
    b.SetHeight(-4);  // ignored
    b.SetHeight(40);
    b.SetWidth(50);
    b.SetShowCaption(false);
    b.SetHotImageIndex(1);
    b.SetLargeGlyph({4, 4, std::vector<std::uint32_t>(16, 0u)});
    b.SetAutoGrayScale(false);
    EXPECT_EQ(c.events, (std::vector<std::string>{"glyphLayout", "height", "width", "showCaption", "hotImage",
                                                  "largeImage", "repaint"}));
    EXPECT_EQ(b.Height(), 40);

    EXPECT_EQ(LargeButtonReaction(b, LargeButtonEvent::LargeImage, false), BarControlReaction::Repaint);
    EXPECT_EQ(LargeButtonReaction(b, LargeButtonEvent::Width, false), BarControlReaction::Relayout);
    EXPECT_EQ(LargeButtonReaction(b, LargeButtonEvent::Width, true), BarControlReaction::Nothing);
    b.SetWidth(0);
    EXPECT_EQ(LargeButtonReaction(b, LargeButtonEvent::HotImage, false), BarControlReaction::Relayout);

    // A toolbar link with a caption paint style is selectable only while the caption shows; in a
    // menu the button rule alone holds.
    b.SetPaintStyle(psCaption);
    EXPECT_FALSE(b.CanSelectLink(*b.Links(0)));
    b.SetShowCaption(true);
    EXPECT_TRUE(b.CanSelectLink(*b.Links(0)));
    b.SetShowCaption(false);
    TuxBarPopupMenu& pm = m.AddPopupMenu("pm");
    TuxBarItemLink& inMenu = pm.ItemLinks().Add();
    inMenu.SetItem(&b);
    EXPECT_TRUE(b.CanSelectLink(inMenu));
}

TEST_F(BarExtItemsTest, AColourComboSelectsTableColoursAutomaticAndCustom) {
    auto& cc = m.Add<TuxBarColorCombo>("colour", 0);
    EXPECT_EQ(cc.Items().size(), 16u);
    EXPECT_EQ(cc.ItemIndex(), 0);
    EXPECT_EQ(cc.Color(), BarColors::Black);
    EXPECT_EQ(cc.DropDownCount, 16);
    EXPECT_FALSE(cc.ShowEditor());
    EXPECT_EQ(cc.Items()[15], "White");

    int changes = 0;
    cc.OnChange = [&](TuxBarItem&) { ++changes; };
    cc.SetShowAutoColor(true);
    ASSERT_EQ(cc.Items().size(), 17u);
    EXPECT_EQ(cc.Items()[0], "(automatic)");
    EXPECT_EQ(cc.DropDownCount, 17);
    EXPECT_FALSE(cc.DropDownCountStored());
    EXPECT_EQ(cc.ItemIndex(), 1);  // black moved down one

    cc.SetColor(BarColors::WindowText);
    EXPECT_EQ(cc.ItemIndex(), 0);
    EXPECT_EQ(cc.Color(), BarColors::WindowText);
    cc.SetColor(0x0000FF);
    EXPECT_EQ(cc.ItemIndex(), 10);
    EXPECT_EQ(cc.Text(), "Red");
    cc.SetColor(0x123456);
    EXPECT_EQ(cc.ItemIndex(), -1);
    EXPECT_EQ(cc.Color(), 0x123456);  // the change handler leaves a colour the item set itself
    EXPECT_EQ(cc.EntryText(-1), "(custom)");
    EXPECT_EQ(cc.ColorOfIndex(-1), 0x123456);
    EXPECT_EQ(cc.ColorOfIndex(17), 0x123456);
    changes = 0;
    cc.SetColor(0x654321);  // still the custom entry: repaint and change handler only
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cc.Color(), 0x654321);

    // The user picks an entry: Color follows it.
    cc.SetItemIndex(3);
    EXPECT_EQ(cc.Color(), 0x008000);
    cc.SetItemIndex(0);
    EXPECT_EQ(cc.Color(), BarColors::WindowText);

    // A system colour matches a table row by its RGB value.
    cc.SetColor(BarColors::BtnFace);  // F0F0F0 on the default desktop: no row
    EXPECT_EQ(cc.ItemIndex(), -1);
    cc.SystemColor = [](int) { return 0xC0C0C0u; };
    cc.SetColor(BarColors::BtnFace);
    EXPECT_EQ(cc.ItemIndex(), 9);  // Silver
    cc.SystemColor = nullptr;

    cc.SetColor(0x0000FF);
    cc.SetShowAutoColor(false);
    EXPECT_EQ(cc.DropDownCount, 16);
    EXPECT_EQ(cc.ItemIndex(), 9);
    EXPECT_EQ(cc.Color(), 0x0000FF);
    cc.DropDownCount = 10;
    cc.SetShowAutoColor(true);
    EXPECT_EQ(cc.DropDownCount, 10);
    EXPECT_TRUE(cc.DropDownCountStored());

    // With ShowAutoColor the automatic entry compares as stored, not by RGB: black stays black.
    cc.SetColor(BarColors::Black);
    EXPECT_EQ(cc.ItemIndex(), 1);
    cc.SetAutoColor(BarColors::Black);
    EXPECT_EQ(cc.ItemIndex(), 0);
    cc.SetAutoColorText("Auto");
    EXPECT_EQ(cc.Items()[0], "Auto");
    EXPECT_EQ(cc.Color(), BarColors::Black);
}

TEST_F(BarExtItemsTest, TheCustomEntryShowsASwatchUnlessItsColourIsNoColourAtAll) {
    auto& cc = m.Add<TuxBarColorCombo>("colour", 0);
    EXPECT_TRUE(cc.EntryHasSwatch(3));
    cc.SetColor(0x123456);
    EXPECT_TRUE(cc.EntryHasSwatch(-1));
    cc.SetColor(BarColors::BtnFace);
    EXPECT_TRUE(cc.EntryHasSwatch(-1));
    cc.SetColor(static_cast<BarColor>(0xFF000019u));
    EXPECT_FALSE(cc.EntryHasSwatch(-1));
    cc.SetColor(static_cast<BarColor>(0xFFFFFFFFu));
    EXPECT_FALSE(cc.EntryHasSwatch(-1));
    EXPECT_TRUE(cc.EntryHasSwatch(0));

    // A row: the swatch cell, the colour inside its two frames, the text one pixel further.
    ColorComboEntryRects r = ColorComboEntryLayout(cc, 9, {0, 20, 120, 40});
    EXPECT_EQ(r.SwatchCell, (TRect{0, 20, 30, 40}));
    EXPECT_EQ(r.Swatch, (TRect{2, 22, 28, 38}));
    EXPECT_EQ(r.TextLeft, 31);
    r = ColorComboEntryLayout(cc, -1, {0, 20, 120, 40});
    EXPECT_FALSE(r.HasSwatch);
    EXPECT_EQ(r.TextLeft, 1);
    EXPECT_EQ(cc.MeasureItem(0), 16 + 4);
    EXPECT_EQ(cc.MeasureItemWidth(9), 3 * 7 + 2 + 30);  // "Red"
    cc.OnMeasureItem = [](TuxBarCustomCombo&, int, int& h) { h = 30; };
    EXPECT_EQ(cc.MeasureItem(0), 30);
}

TEST_F(BarExtItemsTest, TheCustomColourButtonNeedsRoomForItsDots) {
    EXPECT_EQ(ColorComboButtonWidth(22), 18);
    EXPECT_EQ(ColorComboButtonWidth(11), 11);
    ColorComboButtonLayout b = ColorComboButton({0, 0, 100, 22}, false, false);
    ASSERT_TRUE(b.Shown);
    EXPECT_EQ(b.Combo, (TRect{0, 0, 82, 22}));
    EXPECT_EQ(b.Face, (TRect{83, 2, 99, 20}));
    EXPECT_EQ(b.Dots[0], (TRect{85, 16, 87, 18}));
    EXPECT_EQ(b.Dots[2], (TRect{93, 16, 95, 18}));
    EXPECT_EQ(ColorComboButton({0, 0, 100, 22}, true, false).Dots[1], (TRect{90, 17, 92, 19}));
    EXPECT_EQ(ColorComboButton({0, 0, 100, 22}, true, true).Dots[1], (TRect{89, 16, 91, 18}));

    struct Case {
        int width, height;
        bool shown;
    };
    const Case cases[] = {
        {38, 22, true},    // 18 < 38 / 2
        {37, 22, false},   // 18 is not less than 37 div 2 = 18
        {100, 11, true},   // a = 11: one-pixel dots
        {100, 10, false},  // a = 4: a face without dots is not drawn
        {100, 4, false},
    };
    for (const Case& c : cases) {
        b = ColorComboButton({0, 0, c.width, c.height}, false, false);
        EXPECT_EQ(b.Shown, c.shown) << c.width << " x " << c.height;
        if (!b.Shown) {
            EXPECT_EQ(b.Combo, (TRect{0, 0, c.width, c.height}));
        }
    }
}

TEST_F(BarExtItemsTest, TheColourDialogStartsFromTheHighlightedColourAndSetsTheChoice) {
    auto& cc = m.Add<TuxBarColorCombo>("colour", 0);
    TuxBarItemLink& link = bar.ItemLinks().Add();
    link.SetItem(&cc);
    cc.SetColor(0x0000FF);

    // Ctrl+Enter with the open list on "Green": the dialog starts there.
    cc.ListHighlight = 2;
    dialogs.answerColour = 0x123456;
    cc.CustomButtonClick(&link);
    ASSERT_EQ(dialogs.colourSeeds.size(), 1u);
    EXPECT_EQ(dialogs.colourSeeds[0], 0x008000);
    EXPECT_EQ(cc.Color(), 0x123456);
    EXPECT_EQ(cc.ItemIndex(), -1);

    // A plain click seeds with Color; the seed of the last click is gone.
    cc.ListHighlight = -2;
    dialogs.answerColour = 0x00FFFF;
    cc.DoClick();
    EXPECT_EQ(dialogs.colourSeeds[1], 0x123456);
    EXPECT_EQ(cc.ItemIndex(), 11);

    dialogs.confirm = false;
    cc.DoClick();
    EXPECT_EQ(cc.Color(), 0x00FFFF);

    // An OnClick handler, or ReadOnly, keeps the dialog shut.
    dialogs.confirm = true;
    int clicks = 0;
    cc.OnClick = {[&](void*) { ++clicks; }, nullptr};
    cc.DoClick();
    EXPECT_EQ(clicks, 1);
    cc.OnClick = {};
    cc.ReadOnly = true;
    cc.DoClick();
    EXPECT_EQ(dialogs.colourSeeds.size(), 3u);
}

TEST_F(BarExtItemsTest, TheFontComboListsEachFaceOnceSortedAndRefusesTextThatIsNoFace) {
    auto& fc = m.Add<TuxBarFontNameCombo>("font", 0);
    EXPECT_EQ(fc.DropDownCount, 12);
    EXPECT_EQ(fc.Width(), 160);
    EXPECT_FALSE(fc.ShowEditor());
    int asked = 0;
    fc.FontSource = [&] {
        ++asked;
        return std::vector<BarFontFamily>{
            {"Courier", false}, {"arial", true}, {"Arial", false}, {"Zapf Chancery", true}, {"Courier", true}};
    };
    EXPECT_TRUE(fc.Items().empty());  // filled at the first drop-down
    fc.EnsureFontList();
    fc.EnsureFontList();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(fc.Items(), (std::vector<std::string>{"arial", "Courier", "Zapf Chancery"}));
    EXPECT_TRUE(fc.IsTrueType(0));   // its first mention
    EXPECT_FALSE(fc.IsTrueType(1));
    EXPECT_TRUE(fc.IsTrueType(2));
    EXPECT_FALSE(fc.IsTrueType(3));
    EXPECT_EQ(fc.MeasureItemWidth(0), 5 * 7 + 2 + 16 + 1);
    EXPECT_EQ(fc.MarkPosition({0, 10, 100, 30}), (BarPoint{0, 12}));
    EXPECT_EQ(fc.NameLeft({0, 10, 100, 30}), 18);

    // While a link's editor is open: a prefix takes the face's spelling, anything else is refused.
    TuxBarItemLink& link = bar.ItemLinks().Add();
    link.SetItem(&fc);
    link.CreateControl();
    auto* control = dynamic_cast<RecordingControl*>(link.Control());
    ASSERT_NE(control, nullptr);
    control->active = true;
    fc.SetText("cou");
    EXPECT_EQ(fc.Text(), "Courier");
    EXPECT_EQ(fc.ItemIndex(), 1);
    fc.SetText("Wingdings");
    EXPECT_EQ(fc.Text(), "Courier");
    fc.SetText("");
    EXPECT_EQ(fc.Text(), "");
    control->active = false;
    fc.SetText("Wingdings");  // the program may set any text
    EXPECT_EQ(fc.Text(), "Wingdings");

    dialogs.answerFont = "Zapf Chancery";
    fc.DoClick();
    EXPECT_EQ(dialogs.fontSeeds, std::vector<std::string>{"Wingdings"});
    EXPECT_EQ(fc.Text(), "Zapf Chancery");
}

}  // namespace
}  // namespace qv
