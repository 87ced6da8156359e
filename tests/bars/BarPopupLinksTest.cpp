/*
 * Checks how a manager's popup links decide whether and where a menu opens for a control. PopupFor
 * takes account of the control's own handling, the link's optional handler and the Designing flag
 * before the menu is shown; ShortCutFor asks the handler too and passes the key to the menu. The
 * fixture ties one control to one menu, and the tests read the outcome from what those two
 * recorded.
 */
#include "bars/BarPopupLinks.h"

#include <gtest/gtest.h>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"

namespace qv {
namespace {

int popupLinksForm, popupLinksOtherForm;

// A control at screen offset (100, 50).
struct FakeControl : BarPopupControlPort {
    // The same window as the manager's by default; a link does not keep a control whose window
    // differs.
    const void* form = &popupLinksForm;
    bool handlesOwn = false, enabled = true, focused = false;
    std::optional<BarPoint> caret;
    std::vector<BarPoint> ownRequests;
    const void* Form() const override { return form; }
    bool OwnContextPopup(BarPoint P) override {
        ownRequests.push_back(P);
        return handlesOwn;
    }
    std::optional<BarPoint> Caret() const override { return caret; }
    // ToScreen and FromScreen are exact inverses, so the screen point (130, 70) reaches the
    // control as (30, 20).
    BarPoint ToScreen(BarPoint P) const override { return {P.X + 100, P.Y + 50}; }
    BarPoint FromScreen(BarPoint P) const override { return {P.X - 100, P.Y - 50}; }
    bool Enabled() const override { return enabled; }
    void SetFocus() override { focused = true; }
};

struct FakeMenu : BarPopupMenuPort {
    std::vector<BarPoint> shownAt;
    int shortCut = scCtrl | 'C';
    int ran = 0;
    void PopupAt(BarPoint P) override { shownAt.push_back(P); }
    bool RunShortCut(int S) override {
        // False tells the caller that the menu has no such shortcut; ran counts matches only.
        if (S != shortCut) return false;
        ++ran;
        return true;
    }
};

struct PopupFixture : ::testing::Test {
    BarLibrary lib;
    TuxBarManager m{lib, &popupLinksForm};
    FakeControl control;
    FakeMenu menu;
    // Refers to an entry in m's list, so m has to be declared above it. It is still used after
    // another Add(), so adding must not move existing entries.
    TuxBarPopupMenuLink& link = m.PopupMenuLinks.Add();
    void SetUp() override {
        link.SetControl(&control);
        link.PopupMenu = &menu;
    }
};

TEST_F(PopupFixture, OpensAtTheMouseTheCaretOrTheControlsCorner) {
    EXPECT_TRUE(m.PopupMenuLinks.PopupFor(control, BarPoint{130, 70}));
    EXPECT_EQ(control.ownRequests.back(), (BarPoint{30, 20}));
    EXPECT_TRUE(control.focused);
    // No point means the keyboard was used. Without a caret the control's corner is taken, (100,
    // 50) on screen; a caret at (7, 3) gives (107, 53).
    EXPECT_TRUE(m.PopupMenuLinks.PopupFor(control, std::nullopt));
    EXPECT_EQ(control.ownRequests.back(), (BarPoint{-1, -1}));  // the control hears: keyboard
    control.caret = BarPoint{7, 3};
    EXPECT_TRUE(m.PopupMenuLinks.PopupFor(control, std::nullopt));
    EXPECT_EQ(menu.shownAt, (std::vector<BarPoint>{{130, 70}, {100, 50}, {107, 53}}));
    EXPECT_TRUE(m.PopupMenuLinks.ShortCutFor(control, scCtrl | 'C'));
    EXPECT_FALSE(m.PopupMenuLinks.ShortCutFor(control, scCtrl | 'V'));

    // Another control has no link; while designing nothing pops up.
    FakeControl other;
    EXPECT_FALSE(m.PopupMenuLinks.PopupFor(other, BarPoint{0, 0}));
    m.Designing = true;
    EXPECT_FALSE(m.PopupMenuLinks.PopupFor(control, BarPoint{0, 0}));
    EXPECT_EQ(menu.shownAt.size(), 3u);
}

TEST_F(PopupFixture, ActionHandlerAndTheControlsOwnMenu) {
    // The handler may move the menu, or forbid it and its shortcuts.
    bool allow = true;
    std::vector<bool> byMouse;
    // x and y arrive as screen coordinates and are changed in place, so (130, 70) becomes (135,
    // 76). allow is captured by reference, so later assignments change the handler's answer.
    link.OnAction = [&](TuxBarPopupMenuLink&, int& x, int& y, bool mouse, bool& allowPopup) {
        byMouse.push_back(mouse);
        x += 5;
        y += 6;
        allowPopup = allow;
    };
    EXPECT_TRUE(m.PopupMenuLinks.PopupFor(control, BarPoint{130, 70}));
    EXPECT_EQ(menu.shownAt.back(), (BarPoint{135, 76}));
    allow = false;
    EXPECT_FALSE(m.PopupMenuLinks.PopupFor(control, BarPoint{130, 70}));
    // A shortcut reaches the handler with mouse false, the third entry below. The key matches the
    // menu's, so ran staying 0 shows that the refusal stops it first.
    EXPECT_FALSE(m.PopupMenuLinks.ShortCutFor(control, scCtrl | 'C'));
    EXPECT_EQ(menu.ran, 0);
    EXPECT_EQ(menu.shownAt.size(), 1u);
    EXPECT_EQ(byMouse, (std::vector<bool>{true, true, false}));

    // A control that handles its own context menu keeps the bar menu shut.
    allow = true;
    control.handlesOwn = true;
    // True means the request was dealt with, here by the control itself; shownAt keeps its single
    // earlier entry.
    EXPECT_TRUE(m.PopupMenuLinks.PopupFor(control, BarPoint{130, 70}));
    EXPECT_EQ(menu.shownAt.size(), 1u);
}

TEST_F(PopupFixture, ControlsOfOtherWindowsAndFreedPartsAreNoneAtAll) {
    FakeControl foreign;
    foreign.form = &popupLinksOtherForm;
    TuxBarPopupMenuLink& l2 = m.PopupMenuLinks.Add();
    l2.SetControl(&foreign);
    l2.PopupMenu = &menu;
    EXPECT_EQ(l2.Control(), nullptr);
    EXPECT_FALSE(m.PopupMenuLinks.PopupFor(foreign, BarPoint{0, 0}));

    m.PopupMenuLinks.MenuGoing(menu);
    EXPECT_EQ(link.PopupMenu, nullptr);
    EXPECT_FALSE(m.PopupMenuLinks.PopupFor(control, BarPoint{0, 0}));
    // Put back so that the failure below can only come from the missing control.
    link.PopupMenu = &menu;
    m.PopupMenuLinks.ControlGoing(control);
    EXPECT_EQ(link.Control(), nullptr);
    EXPECT_FALSE(m.PopupMenuLinks.ShortCutFor(control, scCtrl | 'C'));
}

}  // namespace
}  // namespace qv
