// Item controls and the button control without a display: sizes from given text metrics, the
// click path, drop-downs and what the button paints, on a recording window and canvas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarControlHost.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"

namespace qv {
namespace {

// A bar window with an item font whose characters are 7 pixels wide, 8 points, "0" 7 x 13.
struct FakeHost : BarControlHost {
    explicit FakeHost(TuxBarManager& M) : m(&M) {}
    TuxBarManager* m;
    // Tests set these directly; the overrides below only hand them back, so a change takes effect
    // at the control's next query.
    bool popup = false, customizing = false, active = false, vertical = false, mouseDown = false;
    int paintType = ptHorizontal;
    TuxBarItemControl* selected = nullptr;
    int relayouts = 0, hideAlls = 0, dropDownsClosed = 0;
    std::vector<const TuxBarItemControl*> repainted;
    std::function<void()> onHideAll;
    BarPoint cursor{-1, -1};
    // The indices for which an image exists. A button with an image index outside this set counts
    // as having no glyph.
    std::set<int> images;

    TuxBarManager& BarManager() const override { return *m; }
    bool IsPopupWindow() const override { return popup; }
    int PaintType() const override { return paintType; }
    bool IsVerticalToolbar() const override { return vertical; }
    bool IsCustomizing() const override { return customizing; }
    bool IsActive() const override { return active; }
    bool FlatItems() const override { return !popup && m->IsFlat(); }
    bool HasOwnerRect() const override { return !popup && m->IsFlat(); }
    int ItemTextHeight() const override { return 19; }
    int ArrowSize() const override { return 4; }
    int EditHeight() const override { return 19; }
    int ComboButtonWidth() const override { return 13; }
    // Mutable because TextWidth is const; a test sets it to 0 and then sees whether a call
    // measured any text.
    mutable int measured = 0;  // texts measured
    int TextWidth(std::string_view Text) const override {
        ++measured;
        // Counts 7 pixels for each byte passed in. "&Open" comes to 28, not 35, in the sizes
        // below, so the control takes the ampersand out before it asks.
        return 7 * static_cast<int>(Text.size());
    }
    int FontPointSize() const override { return 8; }
    bool HasImage(std::int32_t Index) const override { return images.count(Index) > 0; }
    BarPoint CursorPos() const override { return cursor; }
    bool LeftButtonDown() const override { return mouseDown; }
    // A fixed offset of 1000 and 500 makes screen coordinates easy to tell from client ones in the
    // expected values.
    BarPoint ClientToScreen(BarPoint P) const override { return {P.X + 1000, P.Y + 500}; }
    void RepaintControl(TuxBarItemControl& C) override { repainted.push_back(&C); }
    void HideAll() override {
        // Counted before the callback runs, so a callback sees the count with its own call
        // included.
        ++hideAlls;
        if (onHideAll) onHideAll();
    }
    void SelectControl(TuxBarItemControl* C) override { selected = C; }
    void DropDownMenuClosed() override { ++dropDownsClosed; }
    bool IsToolbar() const override { return !popup; }
    bool IsDockedToolbar() const override { return !popup; }
    bool IsVisible() const override { return true; }
    void Relayout() override { ++relayouts; }
    void PostRelayout() override {}
    TuxBarItemControl* SelectedControl() const override { return selected; }
    void ClearSelection() override { selected = nullptr; }
    TRect ClientRect() const override { return {0, 0, 500, 30}; }
    bool RotatesWindowItems() const override { return paintType == ptVertical; }
};

// Records every paint step as text.
struct RecordingCanvas : BarCanvas {
    // The requests are kept whole, so tests can look at their fields. Lowered frames are only
    // counted, and fills, plain frames, edges and lines are dropped.
    std::vector<BarCaptionRequest> captions;
    std::vector<BarArrowRequest> arrows;
    std::vector<BarGlyphCellRequest> cells;
    std::vector<BarMenuRowRequest> rows;
    int lowered = 0;
    void Fill(TRect, BarBrush) override {}
    void Frame(TRect, BarBrush) override {}
    void ThinEdge(TRect, bool) override {}
    void EtchedLine(int, int, int) override {}
    void LoweredFrame(TRect, bool) override { ++lowered; }
    void GlyphCell(const BarGlyphCellRequest& R) override { cells.push_back(R); }
    void MenuRow(const BarMenuRowRequest& R) override { rows.push_back(R); }
    void Caption(const BarCaptionRequest& R) override { captions.push_back(R); }
    void Arrow(const BarArrowRequest& R) override { arrows.push_back(R); }
};

// Two hosts serve one manager: barHost acts as a toolbar and menuHost as a popup menu. The same
// button can so be shown in both and its behaviour compared.
struct ItemControlTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBar& bar = m.AddBar("Bar");
    TuxBarPopupMenu& menu = m.AddPopupMenu("Menu");
    FakeHost barHost{m}, menuHost{m};

    ItemControlTest() {
        // Registration has to come before the first CreateControl, which finds the control for an
        // item through the library.
        RegisterItemControls(lib);
        m.SetStyle(bmsStandard);
        menuHost.popup = true;
        menuHost.paintType = ptMenu;
        bar.ItemLinks().SetBarControl(&barHost);
        menu.ItemLinks().SetBarControl(&menuHost);
    }
    TuxBarButton& Button(const std::string& caption) {
        auto& b = m.Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        return b;
    }
    // Adds a new link on every call, so an item shown twice has two links and two controls. The
    // link's rectangle is set by hand, as no layout runs here: x 10 to 50, y 0 to 22, which the
    // mouse tests rely on.
    TuxBarButtonControl& Show(TuxBarItemLinks& links, TuxBarItem& item) {
        TuxBarItemLink& l = links.Add();
        l.SetItem(&item);
        l.CreateControl();
        l.ItemRect = {10, 0, 10 + 40, 22};
        auto* c = dynamic_cast<TuxBarButtonControl*>(l.Control());
        EXPECT_NE(c, nullptr);
        return *c;
    }
};

TEST_F(ItemControlTest, ButtonSizesFollowPaintStyleGlyphCaptionAndWindow) {
    // "&Open" measures 28 pixels, "Ctrl+O" 42; the manager's buttons are 23 x 22, arrows 11.
    struct Case {
        const char* what;
        bool inMenu;
        int paintType;
        TuxBarPaintStyle style;
        bool image, lowered, dropDown, flat, shortCut, largeIcons;
        int width, height;
    };
    // How the numbers add up: 28 + 8 = 36 for the caption alone, 23 + 16 = 39 and 22 + 16 = 38
    // with large icons, 28 + 4 + 23 = 55 with caption and glyph, 23 + 11 = 34 with an arrow, and 2
    // more each way when lowered. The menu row is 28 + 2 * 19 + 6 = 72; the shortcut adds its 42
    // and 13 more for 127, and the flat style another 9 in width and 2 in height.
    const Case cases[] = {
        {"toolbar, psStandard without glyph: caption + point size", false, ptHorizontal, psStandard, false, false, false, false, false, false, 36, 22},
        {"toolbar, psStandard with image", false, ptHorizontal, psStandard, true, false, false, false, false, false, 23, 22},
        {"toolbar, large icons", false, ptHorizontal, psStandard, true, false, false, false, false, true, 39, 38},
        {"toolbar, psCaptionGlyph: caption + 4 + button width", false, ptHorizontal, psCaptionGlyph, true, false, false, false, false, false, 55, 22},
        {"toolbar, drop-down: 23 + arrow", false, ptHorizontal, psStandard, true, false, true, false, false, false, 34, 22},
        {"toolbar, flat drop-down: arrow one less", false, ptHorizontal, psStandard, true, false, true, true, false, false, 33, 22},
        {"toolbar, lowered", false, ptHorizontal, psStandard, true, true, false, false, false, false, 25, 24},
        {"rotated: caption along the bar", false, ptVertical, psCaption, false, false, false, false, false, false, 23, 36},
        {"menu row: caption + 2 text heights + 6", true, ptMenu, psStandard, true, false, false, false, false, false, 72, 19},
        {"menu row with shortcut", true, ptMenu, psStandard, true, false, false, false, true, false, 127, 19},
        {"flat menu row with shortcut", true, ptMenu, psStandard, true, false, false, true, true, false, 136, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Style and icon size belong to the manager and last from case to case, so both are set
        // each time, also when the case wants the plain value.
        m.SetStyle(c.flat ? bmsFlat : bmsStandard);
        m.SetLargeIcons(c.largeIcons);
        FakeHost& host = c.inMenu ? menuHost : barHost;
        host.paintType = c.paintType;
        host.vertical = c.paintType == ptVertical;
        TuxBarButton& b = Button("&Open");
        if (c.image) {
            // A glyph needs both: the index on the button and the same index known to the host.
            b.SetImageIndex(3);
            host.images = {3};
        } else {
            host.images.clear();
        }
        b.SetPaintStyle(c.style);
        b.SetLowered(c.lowered);
        if (c.dropDown) b.SetButtonStyle(bsDropDown);
        if (c.shortCut) b.SetShortCut(scCtrl | 'O');
        TuxBarButtonControl& control = Show(c.inMenu ? menu.ItemLinks() : bar.ItemLinks(), b);
        EXPECT_EQ(control.GetWidth(), c.width);
        EXPECT_EQ(control.GetHeight(), c.height);
        // The host is shared and the controls of earlier cases stay on it, so its normal
        // orientation is restored before the next case changes the manager's style.
        host.paintType = c.inMenu ? ptMenu : ptHorizontal;
        host.vertical = false;
    }
}

// Measuring shapes the text: a size that does not depend on the caption measures none.
TEST_F(ItemControlTest, OnlyASizeThatShowsTheCaptionMeasuresIt) {
    const struct {
        const char* what;
        bool inMenu, image;
        TuxBarPaintStyle style;
        bool measures;
    } cases[] = {
        {"toolbar, image only", false, true, psStandard, false},
        {"toolbar, no image: the caption instead", false, false, psStandard, true},
        {"toolbar, caption and image", false, true, psCaptionGlyph, true},
        {"menu row", true, true, psStandard, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost& host = c.inMenu ? menuHost : barHost;
        TuxBarButton& b = Button("&Open");
        // The index is set in all cases; whether the image exists is decided by host.images alone.
        // With the image missing, psStandard falls back to the caption and has to measure it.
        b.SetImageIndex(3);
        host.images = c.image ? std::set<int>{3} : std::set<int>{};
        b.SetPaintStyle(c.style);
        TuxBarButtonControl& control = Show(c.inMenu ? menu.ItemLinks() : bar.ItemLinks(), b);
        // Reset after the control is created, so that measuring done while creating it does not
        // count.
        host.measured = 0;
        control.GetWidth();
        control.GetHeight();
        EXPECT_EQ(host.measured > 0, c.measures);
    }
}

TEST_F(ItemControlTest, AClickCountsUsageOnTheRealLinkBeforeTheChainClosesAndHoldsThePressedLookMeanwhile) {
    TuxBarButton& b = Button("Save");
    b.UnclickAfterDoing = true;
    TuxBarButtonControl& c = Show(bar.ItemLinks(), b);
    // A generated link standing for its owner: the owner's usage counts.
    TuxBarButton& owner = Button("Owner");
    TuxBarItemLink& ownerLink = menu.ItemLinks().Add();
    ownerLink.SetItem(&owner);
    // From here on a click on c's link is credited to ownerLink, though the command that runs is
    // still the one of b.
    c.Link->OwnerLink = &ownerLink;
    const int usesBefore = ownerLink.UseCount;
    int usesAtHide = -1;
    // Takes the use count at the moment the chain closes. That the count is already higher then
    // shows the usage is recorded first. The -1 it starts from would fail the check if HideAll
    // were not called.
    barHost.onHideAll = [&] { usesAtHide = ownerLink.UseCount; };
    TuxBarItemLink* seen = nullptr;
    bool pressedDuring = false;
    // Looks at the state from inside the click: ClickItemLink is set and the button looks pressed
    // only while the handler runs, and both are undone by the time ControlClick returns.
    b.OnClick = {[&](void*) {
                     seen = b.ClickItemLink;
                     pressedDuring = c.Pressed;
                 },
                 nullptr};
    c.ControlClick(true);
    EXPECT_GT(usesAtHide, usesBefore);
    EXPECT_EQ(barHost.hideAlls, 1);
    EXPECT_EQ(seen, &ownerLink);
    EXPECT_TRUE(pressedDuring);
    EXPECT_FALSE(c.Pressed);
    EXPECT_EQ(b.ClickItemLink, nullptr);
    EXPECT_FALSE(barHost.repainted.empty()) << "released look repainted";
}

TEST_F(ItemControlTest, PressedHandlingOnlyWithUnclickAfterDoingAndNotInAMenuThatCloses) {
    struct Case {
        bool unclick, inMenu;
        bool pressedDuring;
    };
    // The third case differs from the second only in its window: a click in the menu closes it, so
    // there is no pressed look to hold, even with UnclickAfterDoing.
    for (const Case& k : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << k.unclick << k.inMenu);
        TuxBarButton& b = Button("B");
        b.UnclickAfterDoing = k.unclick;
        TuxBarButtonControl& c = Show(k.inMenu ? menu.ItemLinks() : bar.ItemLinks(), b);
        bool pressed = false;
        // Both references are to locals of this round, which is enough because the handler runs
        // within the ControlClick call below.
        b.OnClick = {[&](void*) { pressed = c.Pressed; }, nullptr};
        c.ControlClick(true);
        EXPECT_EQ(pressed, k.pressedDuring);
        EXPECT_FALSE(c.Pressed);
    }
}

TEST_F(ItemControlTest, ClickItemLinkIsClearedAndTheButtonReleasedWhenTheClickFails) {
    TuxBarButton& b = Button("Fails");
    b.UnclickAfterDoing = true;
    TuxBarButtonControl& c = Show(bar.ItemLinks(), b);
    b.OnClick = {[](void*) { throw std::runtime_error("boom"); }, nullptr};
    // The error handler reports (here: passes the error on to the caller).
    m.OnClickError = [](std::exception_ptr e) { std::rethrow_exception(e); };
    EXPECT_THROW(c.ControlClick(true), std::runtime_error);
    EXPECT_EQ(b.ClickItemLink, nullptr);
    EXPECT_FALSE(c.Pressed);
}

TEST_F(ItemControlTest, ACommandThatClosesItsOwnWindowFromItsClickIsNotTouchedAfterwards) {
    // The window goes (and with it every control) inside the click; the pressed look must not be
    // released on the freed control.
    auto host = std::make_unique<FakeHost>(m);
    // This bar has a host on the heap instead of barHost, so the handler can free it in the middle
    // of the click.
    TuxBar& own = m.AddBar("Own");
    own.ItemLinks().SetBarControl(host.get());
    TuxBarButton& b = Button("Close");
    b.UnclickAfterDoing = true;
    TuxBarButtonControl& c = Show(own.ItemLinks(), b);
    int clicks = 0;
    // Runs while ControlClick of the same control is still on the stack. The order matters: the
    // control goes first, then the links let go of the window, and only then is the host freed, so
    // that nothing in the links points to it afterwards.
    b.OnClick = {[&](void*) {
                     ++clicks;
                     own.ItemLinks()[0]->DestroyControl();
                     own.ItemLinks().SetBarControl(nullptr);
                     host.reset();
                 },
                 nullptr};
    c.ControlClick(true);
    // The reference c is dangling by now, so the checks use the counter, the link and the button,
    // which outlive the control.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(own.ItemLinks()[0]->Control(), nullptr);
    EXPECT_EQ(b.ClickItemLink, nullptr);
}

TEST_F(ItemControlTest, ACheckedMenuButtonThatKeepsTheMenuOpenTogglesWithoutClosingIt) {
    TuxBarButton& b = Button("Grid");
    b.SetButtonStyle(bsChecked);
    // This is what keeps HideAll from being called; the click still toggles Down, and both clicks
    // are counted in Played.
    b.CloseSubMenuOnClick = false;
    TuxBarButtonControl& c = Show(menu.ItemLinks(), b);
    c.ControlClick(true);
    EXPECT_TRUE(b.Down());
    EXPECT_EQ(menuHost.hideAlls, 0);
    c.ControlClick(true);
    EXPECT_FALSE(b.Down());
    EXPECT_EQ(lib.Sounds.Played[1], 2);
}

TEST_F(ItemControlTest, ADisabledSelectedControlDropsTheSelectionAndLooksSelectedOnlyByKeyboard) {
    TuxBarButton& b = Button("&Edit");
    TuxBarButtonControl& c = Show(menu.ItemLinks(), b);
    menuHost.selected = &c;
    EXPECT_TRUE(c.IsSelected());
    b.SetEnabled(false);
    // Disabling takes the selection away at once. The test then selects the control again by hand
    // to see how a disabled control answers IsSelected.
    EXPECT_EQ(menuHost.selected, nullptr);
    menuHost.selected = &c;
    // For a disabled control the way it was selected decides: reached by keyboard it still shows
    // as selected, so the user can see where the selection is; under the mouse it does not.
    c.MouseSelected = false;
    EXPECT_TRUE(c.IsSelected());
    c.MouseSelected = true;
    EXPECT_FALSE(c.IsSelected());
}

TEST_F(ItemControlTest, AControlThatGoesWhileSelectedLeavesItsWindowWithoutSelection) {
    TuxBarButton& b = Button("Gone");
    TuxBarButtonControl& c = Show(bar.ItemLinks(), b);
    barHost.selected = &c;
    // Hiding the item destroys its control, so c must not be used after this line. The host holds
    // a plain pointer to it, which has to be cleared as part of the removal.
    b.SetVisible(ivNever);
    EXPECT_EQ(bar.ItemLinks()[0]->Control(), nullptr);
    EXPECT_EQ(barHost.selected, nullptr);
}

struct DropDownTest : ItemControlTest {
    TuxBarPopupMenu& dropMenu = m.AddPopupMenu("Drop");
    std::vector<TuxBarButton::DropDownRequest> requests;
    TuxBarButton& b = Button("Zoom");
    // Gives the button all that its arrow part needs: the drop-down style, a menu and a glyph
    // known to the bar host. The glyph also keeps the caption out of the button's width.
    DropDownTest() {
        b.SetButtonStyle(bsDropDown);
        b.SetImageIndex(1);
        barHost.images = {1};
        b.SetDropDownMenu(&dropMenu);
        // Records the request in place of showing a menu. Nothing opens, so nothing closes by
        // itself either: a test that goes on after a drop-down has to call DropDownClosed.
        b.ShowDropDownMenu = [this](TuxBarPopupMenu&, const TuxBarButton::DropDownRequest& r) { requests.push_back(r); };
    }
};

TEST_F(DropDownTest, TheArrowPartOpensTheMenuBelowTheButtonAndTheMainPartClicks) {
    TuxBarButtonControl& c = Show(bar.ItemLinks(), b);  // link at x 10..50, y 0..22
    int clicks = 0;
    b.OnClick = {[&](void*) { ++clicks; }, nullptr};
    barHost.mouseDown = true;
    // The link ends at x 50 and the arrow takes the last 11 pixels, so it starts at 39 and 48 lies
    // inside it. With the left button down, entering the control there counts as a press on the
    // arrow.
    barHost.cursor = {48, 10};  // in the arrow part (the right 11 pixels)
    c.ControlEnter(true);
    ASSERT_EQ(requests.size(), 1u);
    // The menu's corner is the button's bottom left in screen coordinates: 10 + 1000 = 1010 and 22
    // + 500 = 522.
    EXPECT_EQ(requests[0].X, 1010);
    EXPECT_EQ(requests[0].Y, 522);
    EXPECT_TRUE(c.DroppedDown);
    c.ControlClick(true);
    EXPECT_EQ(clicks, 0) << "no click while dropped down";
    // Ends the dropped state and tells the host once; from then on a click reaches the command
    // again.
    c.DropDownClosed();
    EXPECT_EQ(barHost.dropDownsClosed, 1);
    // The button is still held, so only the position makes the difference: x 20 is left of 39, no
    // second request is made and the click goes to the command.
    barHost.cursor = {20, 10};  // main part
    c.ControlEnter(true);
    EXPECT_EQ(requests.size(), 1u);
    c.ControlClick(true);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DropDownTest, WithDropDownDisabledTheArrowIsGreyAndNeitherKeysNorMouseOpenIt) {
    TuxBarButtonControl& c = Show(bar.ItemLinks(), b);
    b.SetDropDownEnabled(false);
    // The key is still recognised as a drop-down key while the drop-down is disabled; it is
    // KeyDown that declines to open the menu.
    EXPECT_TRUE(c.IsDropDownKey(barkey::Down));
    int key = barkey::Down;
    c.KeyDown(key);
    barHost.mouseDown = true;
    barHost.cursor = {48, 10};
    c.ControlEnter(true);
    EXPECT_TRUE(requests.empty());
    RecordingCanvas canvas;
    c.Paint(canvas, c.Link->ItemRect, ptHorizontal);
    ASSERT_EQ(canvas.arrows.size(), 1u);
    EXPECT_FALSE(canvas.arrows[0].Enabled);
    EXPECT_TRUE(canvas.arrows[0].PointsDown);

    b.SetDropDownEnabled(true);
    // Passes the same variable again, so this relies on the refused press having left Down in it.
    c.KeyDown(key);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].ByMouse);
}

TEST_F(DropDownTest, DropDownKeysDependOnTheWindow) {
    TuxBarButtonControl& onBar = Show(bar.ItemLinks(), b);
    TuxBarButtonControl& inMenu = Show(menu.ItemLinks(), b);
    // The menu opens below a toolbar button, so Up and Down belong to it there. In a menu those
    // two move between the rows, and Right opens the submenu instead.
    for (int key : {barkey::Up, barkey::Down}) EXPECT_TRUE(onBar.IsDropDownKey(key));
    EXPECT_FALSE(onBar.IsDropDownKey(barkey::Right));
    EXPECT_TRUE(inMenu.IsDropDownKey(barkey::Right));
    EXPECT_FALSE(inMenu.IsDropDownKey(barkey::Down));
    TuxBarButton& plain = Button("Plain");
    // Without the drop-down style no key opens anything, even on a toolbar.
    EXPECT_FALSE(Show(bar.ItemLinks(), plain).IsDropDownKey(barkey::Down));
}

TEST_F(ItemControlTest, PaintPlacesTheShortcutAndTheToolbarCaption) {
    TuxBarButton& open = Button("&Open");
    open.SetShortCut(scCtrl | 'O');
    TuxBarButtonControl& row = Show(menu.ItemLinks(), open);
    RecordingCanvas canvas;
    row.Paint(canvas, {0, 0, 200, 19}, ptMenu);
    ASSERT_EQ(canvas.rows.size(), 1u);
    // The row's own caption travels in the MenuRow request, so the one separate caption is the
    // shortcut. It ends 24 pixels before the row's right edge, at 176.
    ASSERT_EQ(canvas.captions.size(), 1u);
    EXPECT_EQ(canvas.captions[0].Text, "Ctrl+O");
    EXPECT_EQ(canvas.captions[0].Rect.Right, 200 - (19 + 5));
    EXPECT_EQ(canvas.captions[0].Alignment, 2);

    // No glyph on a toolbar: the caption shows, half the point size in.
    TuxBarButton& text = Button("&Text");
    TuxBarButtonControl& button = Show(bar.ItemLinks(), text);
    RecordingCanvas toolbar;
    // The rectangle is 36 wide, the size of a caption of 28 plus the 8 points of the font. Half of
    // that 8 goes on the left: 30 + 4 = 34.
    button.Paint(toolbar, {30, 0, 66, 22}, ptHorizontal);
    ASSERT_EQ(toolbar.cells.size(), 1u);
    EXPECT_TRUE(toolbar.cells[0].NoGlyph);
    ASSERT_EQ(toolbar.captions.size(), 1u);
    EXPECT_EQ(toolbar.captions[0].Rect.Left, 34);
    // The ampersand is still in the text handed to the canvas, though it is left out when the
    // width is measured.
    EXPECT_EQ(toolbar.captions[0].Text, "&Text");
}

TEST_F(ItemControlTest, TheRegistryGivesButtonsTheirControlAndWindowItemsAButtonOnRotatedBars) {
    auto& edit = m.Add<TuxBarEdit>("Find", 0);
    TuxBarItemLink& l = bar.ItemLinks().Add();
    l.SetItem(&edit);
    l.CreateControl();
    EXPECT_EQ(l.Control(), nullptr) << "the edit control is not built";
    // On a vertical bar the host reports that window items are rotated, and the same link, asked
    // again, now gets a button control in place of the edit.
    barHost.paintType = ptVertical;
    l.CreateControl();
    EXPECT_NE(dynamic_cast<TuxBarButtonControl*>(l.Control()), nullptr);
}

}  // namespace
}  // namespace qv
