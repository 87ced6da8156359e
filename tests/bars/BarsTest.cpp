// Toolbars: caption and main-menu rules, frame sizes, visibility owning the window, docking
// setters, fonts and Reset from the designed definition.
#include <gtest/gtest.h>

#include <map>

#include "FakeBarWindow.h"
#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "core/Notifier.h"

namespace qv {
namespace {

using test::FakeBarWindow;

struct BarsTest : ::testing::Test {
    // Before the manager: its windows write here when they go.
    std::vector<std::string> log;
    std::map<const TuxBar*, FakeBarWindow*> windows;
    int windowsMade = 0;
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    TuxBars& bars = m.Bars();

    BarsTest() {
        bars.WindowMaker = [this](TuxBar& b) {
            auto w = std::make_unique<FakeBarWindow>(b, 4, &log);
            windows[&b] = w.get();
            ++windowsMade;
            return w;
        };
        bars.EdgeSite(dsTop).Bounds = {0, 0, 600, 0};
        bars.EdgeSite(dsLeft).Bounds = {0, 0, 0, 400};
        bars.EdgeSite(dsRight).Bounds = {600, 0, 600, 400};
        bars.EdgeSite(dsBottom).Bounds = {0, 400, 600, 400};
    }
    TuxBar& Bar(const std::string& name, TuxBarDockingStyle style = dsTop) {
        TuxBar& b = m.AddBar(name);
        b.SetCaption(name);
        b.SetDockingStyle(style);
        return b;
    }
};

TEST_F(BarsTest, CaptionsStayUniqueAndNameNewBars) {
    TuxBar& a = Bar("A");
    TuxBar& b = Bar("B");
    b.SetCaption("A");
    EXPECT_EQ(b.Caption(), "B");  // silently refused
    EXPECT_EQ(b.Name, "B");

    // A new bar takes its caption as its name, with a number when another bar has that name.
    TuxBar& c = bars.Add();
    c.SetCaption("A");
    EXPECT_EQ(c.Caption(), "");  // the caption is A's
    c.SetCaption("X");
    EXPECT_EQ(c.Name, "X");
    a.Name = "Tools";
    TuxBar& d = bars.Add();
    bars.Add().Name = "Tools1";
    d.SetCaption("Tools");
    EXPECT_EQ(d.Name, "Tools2");
}

TEST_F(BarsTest, OneMainMenuBarWhichStaysMultiLine) {
    TuxBar& a = Bar("A");
    TuxBar& b = Bar("B");
    a.SetIsMainMenu(true);
    EXPECT_TRUE(a.WholeRow());
    EXPECT_TRUE(a.MultiLine());
    b.SetIsMainMenu(true);
    EXPECT_FALSE(a.IsMainMenu());
    EXPECT_FALSE(a.MultiLine());
    EXPECT_EQ(bars.MainMenuBar, &b);
    b.SetMultiLine(false);
    EXPECT_TRUE(b.MultiLine());
    b.SetWholeRow(false);
    EXPECT_FALSE(b.WholeRow());
    EXPECT_FALSE(b.CanClose());
    m.DeleteBar(b);
    EXPECT_EQ(bars.MainMenuBar, nullptr);
}

TEST_F(BarsTest, FrameSizesPerStyle) {
    bars.Metrics = {4, 3, 17, 16};
    TuxBar& b = Bar("B", dsBottom);
    struct Case {
        TuxBarManagerStyle style;
        TuxBarBorderStyle border;
        TuxBarDockingStyle dock;
        int width, height;
    };
    const Case cases[] = {
        {bmsStandard, bbsSingle, dsTop, 4 + 9, 4},     {bmsStandard, bbsSingle, dsLeft, 4, 4 + 9},
        {bmsEnhanced, bbsSingle, dsLeft, 4, 4 + 6},    {bmsFlat, bbsSingle, dsBottom, 4 + 6, 4},
        {bmsStandard, bbsSingle, dsNone, 2 * 4 + 8, 2 * 3 + 17 + 3},
        {bmsFlat, bbsSingle, dsNone, 2 * 4, 2 * 3 + 17},
        // A bbsNone bar docked at the bottom is a status bar: 2 high, with the size grip's room.
        {bmsEnhanced, bbsNone, dsBottom, 16, 2},
    };
    for (const Case& c : cases) {
        m.SetStyle(c.style);
        b.SetBorderStyle(c.border);
        EXPECT_EQ(b.NonClientWidth(c.dock), c.width) << int(c.style) << " " << int(c.dock);
        EXPECT_EQ(b.NonClientHeight(c.dock), c.height) << int(c.style) << " " << int(c.dock);
    }
    // Elsewhere a bbsNone bar has no frame; nor has a bottom bar without its grip.
    b.SetSizeGrip(false);
    EXPECT_EQ(b.NonClientWidth(dsBottom), 0);
    b.SetDockingStyle(dsTop);
    EXPECT_EQ(b.NonClientHeight(dsTop), 0);
    // The size asked is that of the style given, whichever the bar has now: measured for the
    // bottom a bbsNone bar is a status bar, measured elsewhere from the bottom it is not.
    EXPECT_EQ(b.NonClientHeight(dsBottom), 2);
    b.SetSizeGrip(true);
    b.SetDockingStyle(dsBottom);
    ASSERT_EQ(b.NonClientWidth(dsBottom), 16);
    EXPECT_EQ(b.NonClientHeight(dsTop), 0);
    EXPECT_EQ(b.NonClientHeight(dsLeft), 0);
    EXPECT_EQ(b.NonClientWidth(dsTop), 0);
}

TEST_F(BarsTest, VisibilityOwnsTheWindowAndStoresItsPlace) {
    int changes = 0;
    bars.OnBarVisibleChange = [&](TuxBar&) { ++changes; };
    TuxBar& a = Bar("A");
    TuxBar& b = Bar("B");
    a.SetVisible(true);
    b.SetRow(1);
    b.OneOnRow = true;
    b.SetVisible(true);
    ASSERT_NE(a.Control(), nullptr);
    EXPECT_TRUE(a.Control()->Shown);
    EXPECT_EQ(a.Control()->DockSite, &bars.EdgeSite(dsTop));
    EXPECT_EQ(bars.EdgeSite(dsTop).RowCount(), 2);
    EXPECT_EQ(bars.EdgeSite(dsTop).Bounds.Bottom, 2 * (22 + 4));  // the site grew to its rows
    EXPECT_EQ(changes, 2);

    // Hiding writes the docked place back (row, alone in it) and frees the window.
    a.SetRow(5);
    a.SetVisible(false);
    EXPECT_EQ(a.Control(), nullptr);
    EXPECT_EQ(a.Row(), 0);
    EXPECT_TRUE(a.OneOnRow);
    EXPECT_EQ(bars.EdgeSite(dsTop).RowCount(), 1);
    EXPECT_NE(std::find(log.begin(), log.end(), "A:free"), log.end());

    // A floating bar: its left, top and client size.
    TuxBar& f = Bar("F", dsNone);
    f.SetFloatLeft(100);
    f.SetFloatTop(50);
    f.SetFloatClientWidth(46);
    f.SetVisible(true);
    const TRect r = f.Control()->Bounds;
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Right - r.Left, 46 + f.NonClientWidth(dsNone));
    f.Control()->Bounds = {120, -10, 120 + 69 + f.NonClientWidth(dsNone), -10 + 22 + f.NonClientHeight(dsNone)};
    f.SetVisible(false);
    EXPECT_EQ(f.FloatLeft(), 120);
    EXPECT_EQ(f.FloatTop(), -10);
    EXPECT_EQ(f.FloatClientWidth(), 69);
    EXPECT_EQ(f.FloatClientHeight(), 22);

    // Floating bars of an inactive form are made hidden.
    bars.OwnerFormActive = false;
    f.SetVisible(true);
    EXPECT_FALSE(f.Control()->Shown);
    m.HideFloatingBarsWhenInactive = false;
    f.SetVisible(false);
    f.SetVisible(true);
    EXPECT_TRUE(f.Control()->Shown);
}

TEST_F(BarsTest, DockingSettersReshowTheWindowAndNotifyOnce) {
    TuxBar& a = Bar("A");
    a.SetVisible(true);
    std::vector<TuxBar*> events;
    bars.OnBarDockingStyleChange = [&](TuxBar& b) { events.push_back(&b); };
    const int made = windowsMade;
    a.SetDockingStyle(dsLeft);
    ASSERT_NE(a.Control(), nullptr);
    // A new window on the new site (counted: the old one's address may well be reused).
    EXPECT_EQ(windowsMade, made + 1);
    EXPECT_EQ(a.Control(), windows[&a]);
    EXPECT_EQ(a.Control()->DockSite, &bars.EdgeSite(dsLeft));
    EXPECT_EQ(bars.EdgeSite(dsTop).RowCount(), 0);
    EXPECT_EQ(events.size(), 1u);

    // A site placed on the form gives its style; another manager's site is ignored.
    TuxDockControl site(bars, dsNone);
    site.SetAlign(dsRight);
    site.Name = "pnlDock";
    bars.RegisterDockControl(site);
    a.SetDockControl(&site);
    EXPECT_EQ(a.DockingStyle(), dsRight);
    EXPECT_EQ(a.Control()->DockSite, &site);
    EXPECT_EQ(events.size(), 2u);
    const char otherForm = 0;
    TuxBarManager other(lib, &otherForm);
    TuxDockControl foreign(other.Bars(), dsNone);
    a.SetDockControl(&foreign);
    a.SetDockedDockControl(&foreign);
    EXPECT_EQ(a.DockControl(), &site);
    EXPECT_EQ(a.DockedDockControl(), &site);  // where it was shown, not the foreign site
    // Its style back to an edge: the site is dropped.
    a.ChangeDockingStyle(dsBottom, &bars.EdgeSite(dsBottom));
    EXPECT_EQ(a.DockControl(), nullptr);
    EXPECT_EQ(a.Control()->DockSite, &bars.EdgeSite(dsBottom));
    bars.UnregisterDockControl(site);
}

TEST_F(BarsTest, ValuesGivenWhileLoadingApplyAtTheEnd) {
    int changes = 0;
    bars.OnBarDockingStyleChange = [&](TuxBar&) { ++changes; };
    m.BeginLoading();
    TuxBar& a = Bar("A", dsLeft);
    a.SetVisible(true);
    EXPECT_EQ(a.DockingStyle(), dsNone);
    EXPECT_FALSE(a.Visible());
    m.EndLoading();
    EXPECT_TRUE(a.Predefined());
    EXPECT_EQ(a.DockingStyle(), dsLeft);
    ASSERT_NE(a.Control(), nullptr);
    EXPECT_EQ(a.Control()->DockSite, &bars.EdgeSite(dsLeft));
    EXPECT_EQ(changes, 0);  // not while the loaded values are applied
}

TEST_F(BarsTest, OwnFontAndManagersFont) {
    m.SetFont({"Sans", -12, 0});
    TuxBar& a = Bar("A");
    EXPECT_EQ(a.Font(), m.Font()) << "a new bar starts with a copy of the manager's font";
    a.SetVisible(true);
    a.SetFont({"Serif", -14, 1});
    EXPECT_TRUE(a.UseOwnFont());
    EXPECT_EQ(log.back(), "A:FontChanged");
    // The manager's font changes meanwhile: going back takes the font it has now.
    m.SetFont({"Mono", -13, 0});
    a.SetUseOwnFont(false);
    EXPECT_EQ(a.Font(), m.Font());
    EXPECT_EQ(a.Font().Name, "Mono");
    EXPECT_FALSE(a.UseOwnFont());
}

TEST_F(BarsTest, DoubleClickTogglesDockingAndTheCloseButtonHides) {
    TuxBar& a = Bar("A", dsLeft);
    a.SetVisible(true);
    a.ToggleDocking();
    EXPECT_EQ(a.DockingStyle(), dsNone);
    ASSERT_NE(a.Control(), nullptr);
    EXPECT_EQ(a.Control()->DockSite, nullptr);
    a.ToggleDocking();
    EXPECT_EQ(a.DockingStyle(), dsLeft);
    EXPECT_EQ(a.Control()->DockSite, &bars.EdgeSite(dsLeft));

    // Never docked: the top site, alone on a new row after the others.
    Bar("T").SetVisible(true);
    TuxBar& f = Bar("F", dsNone);
    f.SetVisible(true);
    f.ToggleDocking();
    EXPECT_EQ(f.DockingStyle(), dsTop);
    EXPECT_EQ(bars.EdgeSite(dsTop).RowCount(), 2);
    EXPECT_EQ(bars.EdgeSite(dsTop).Find(*f.Control()).Row, 1);

    // A bar that may not float stays docked.
    a.NotDocking = DockingStyleBit(dsNone);
    a.ToggleDocking();
    EXPECT_EQ(a.DockingStyle(), dsLeft);

    std::vector<TuxBar*> closed;
    bars.OnBarClose = [&](TuxBar& b) { closed.push_back(&b); };
    a.CloseButtonReleased(false);  // released outside the button
    EXPECT_TRUE(a.Visible());
    a.CloseButtonReleased(true);
    EXPECT_FALSE(a.Visible());
    EXPECT_EQ(closed, std::vector<TuxBar*>{&a});
}

struct ResetTest : BarsTest {
    TuxBarButton* open = &m.Add<TuxBarButton>("actOpen", 0);
    TuxBarButton* save = &m.Add<TuxBarButton>("actSave", 0);
    std::vector<std::string> events;

    ResetTest() {
        // The designed definition: "Standard Toolbar" docked at the top with Open and Save.
        bars.ReadOriginalBars = [this] {
            static const char designedForm = 0;
            auto d = std::make_unique<TuxBarManager>(lib, &designedForm);
            d->Add<TuxBarButton>("actOpen", 0);
            d->Add<TuxBarButton>("actSave", 0);
            TuxBar& b = d->AddBar("Standard Toolbar");
            b.SetCaption("Standard Toolbar");
            b.SetDockingStyle(dsTop);
            b.SetRotateWhenVertical(true);
            for (auto* name : {"actOpen", "actSave"}) b.ItemLinks().Add().SetItem(d->FindItemByName(name));
            return d;
        };
        bars.OnBarBeforeReset = [this](TuxBar&) { events.push_back("before"); };
        bars.OnBarAfterReset = [this](TuxBar&) { events.push_back("after"); };
        TuxBar& b = Bar("Standard Toolbar", dsLeft);
        b.ItemLinks().Add().SetItem(save);
        b.SetRotateWhenVertical(false);
        b.SetVisible(true);
        b.SetPredefined(true);
    }
    TuxBar& Standard() { return *m.FindBar("Standard Toolbar"); }
    std::vector<std::string> Links() {
        std::vector<std::string> out;
        for (int i = 0; i < Standard().ItemLinks().Count(); ++i) out.push_back(Standard().ItemLinks()[i]->Item()->Name);
        return out;
    }
};

TEST_F(ResetTest, LinksOnlyKeepPlaceAndOptions) {
    ASSERT_TRUE(Standard().CanReset());
    Standard().Reset();
    EXPECT_EQ(Links(), (std::vector<std::string>{"actOpen", "actSave"}));
    EXPECT_EQ(Standard().ItemLinks()[0]->Item(), open);  // the real items, not the designed ones
    EXPECT_EQ(Standard().DockingStyle(), dsLeft);
    EXPECT_FALSE(Standard().RotateWhenVertical());
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(m.Resetting);
}

TEST_F(ResetTest, FullResetRestoresOptionsAndKeepsVisibility) {
    m.UseFullReset = true;
    Standard().SetVisible(false);
    Standard().Reset();
    EXPECT_EQ(Links(), (std::vector<std::string>{"actOpen", "actSave"}));
    EXPECT_EQ(Standard().DockingStyle(), dsTop);
    EXPECT_TRUE(Standard().RotateWhenVertical());
    EXPECT_FALSE(Standard().Visible());
}

TEST_F(ResetTest, AsksFirstAndDoesNothingWithoutADesign) {
    RecordingNotifier n;
    ScopedThreadNotifier scope(n);
    n.Answer(mbCancel);
    Standard().ResetWithConfirmation();
    ASSERT_EQ(n.MessageTexts(),
              (std::vector<std::string>{"Are you sure you want to reset the changes made to the 'Standard Toolbar' toolbar?"}));
    EXPECT_EQ(n.Messages(MsgKind::Warning).at(0).buttons, mbOK | mbCancel);
    EXPECT_EQ(Links(), (std::vector<std::string>{"actSave"}));
    n.Answer(mbOK);
    Standard().ResetWithConfirmation();
    EXPECT_EQ(Links(), (std::vector<std::string>{"actOpen", "actSave"}));

    // A bar beyond the designed ones, or no design at all: nothing, no events.
    events.clear();
    TuxBar& extra = Bar("Extra");
    extra.ItemLinks().Add().SetItem(save);
    extra.Reset();
    bars.ReadOriginalBars = nullptr;
    Standard().ItemLinks().Clear();
    Standard().Reset();
    EXPECT_EQ(extra.ItemLinks().Count(), 1);
    EXPECT_EQ(Standard().ItemLinks().Count(), 0);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace qv
