// The extended items in their bar windows offscreen: static cells and large buttons on a toolbar,
// the toolbars list, the MRU list and the in-place sub-item in popup menus, and the shadows of
// floating windows in the flat style.
#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "bars/BarSpinProgressItems.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "bars/ExtItemControls.h"
#include "bars/FakeTimers.h"
#include "ui/bars/BarDrawing.h"
#include "ui/bars/BarShadowWindows.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/ExtControls.h"
#include "ui/bars/ExtSubItemControls.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubItemControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/common/QtText.h"
#include "ui_bars/BarQtTestSupport.h"

namespace qv {
namespace {

// Right and Bottom lie one past the last pixel, as ScreenRect builds them, so the plain difference
// is the size, without the + 1 that QRect::right() would need.
int Width(const TRect& r) { return r.Right - r.Left; }
int Height(const TRect& r) { return r.Bottom - r.Top; }
// Brings windows with different parents into one coordinate system, which the comparison of menus,
// links and shadow parts relies on.
TRect ScreenRect(const QWidget& w) {
    const QPoint p = w.mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y(), p.x() + w.width(), p.y() + w.height()};
}

// A toolbar window that counts how often it is laid out and how often a control is repainted.
class RelayoutCountingBar : public PlainBarControl {
public:
    using PlainBarControl::PlainBarControl;
    // Immediate and posted layouts go into the same counter, so one change may count more than
    // once. Tests that expect no layout compare for equality; tests that expect one only check
    // that the number grew.
    void Relayout() override {
        ++Relayouts;
        PlainBarControl::Relayout();
    }
    void PostRelayout() override {
        ++Relayouts;
        PlainBarControl::PostRelayout();
    }
    // Counts requests for a single control, which is how a change that leaves the layout alone
    // shows up.
    void RepaintControl(TuxBarItemControl& Control) override {
        ++Repaints;
        PlainBarControl::RepaintControl(Control);
    }
    int Relayouts = 0, Repaints = 0;
};

// Every test has its own library, manager and menu windows on a virtual clock. A test adds a bar
// or popup menu, fills its links through Item, and then shows them with Toolbar or Open, after
// which the links have controls and rectangles. The members are declared so that the menu windows
// are destroyed before the timers and the library they were built on.
struct ExtItemsQtTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    test::FakeTimers timers;
    BarExtItemsUnit unit{lib};
    std::unique_ptr<BarMenuWindows> windows;
    std::unique_ptr<TuxBarManager> m;
    std::unique_ptr<RelayoutCountingBar> toolbar;

    ExtItemsQtTest() {
        RegisterItemControls(lib);
        unit.Start();
        RegisterMenuControls(lib);
        windows = std::make_unique<BarMenuWindows>(lib, timers);
        // A fixed work area makes the placement of the menus independent of the screen the tests
        // run on.
        windows->WorkAreaAt = [](BarPoint) { return TRect{0, 0, 1600, 1000}; };
        m = std::make_unique<TuxBarManager>(lib, &form);
        m->SetStyle(bmsStandard);
    }
    // The toolbar works on the manager's links, so it goes before the manager. The put-off
    // deletions are then carried out while the library and the menu windows still exist.
    ~ExtItemsQtTest() override {
        toolbar.reset();
        m.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The caption doubles as the item's name and need not be unique: several tests add items with
    // the same one. Links are appended, so the order of the calls gives the indices.
    template <class T>
    T& Item(TuxBarItemLinks& links, const std::string& caption) {
        auto& item = m->Add<T>(caption, 0);
        item.SetCaption(caption);
        links.Add().SetItem(&item);
        return item;
    }
    // A docked toolbar showing the links of a bar.
    RelayoutCountingBar& Toolbar(TuxBar& bar) {
        // An earlier toolbar is destroyed here, once the new one has been built, so a reference
        // from a previous call ends with the next.
        toolbar = std::make_unique<RelayoutCountingBar>(*m, bar.ItemLinks());
        toolbar->DockingStyle = BarDock::Top;
        toolbar->AdjustBarSize();
        toolbar->move(0, 0);
        toolbar->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(toolbar.get()));
        return *toolbar;
    }
    // Without the modal loop Popup returns while the menu is still open, which lets the test send
    // the keys and clicks itself. The result is null when no menu window came up.
    static TuxBarSubMenuControl* Open(TuxBarPopupMenu& menu, int x, int y) {
        menu.NoModalLoop = true;
        menu.Popup(x, y);
        return WindowOf(menu.ItemLinks());
    }
    // Null when the links have no window or one of another class; the tests use this to see that a
    // menu has closed.
    static TuxBarSubMenuControl* WindowOf(TuxBarItemLinks& links) {
        return dynamic_cast<TuxBarSubMenuControl*>(links.BarControl());
    }
    // The target is looked up for each key, so once a sub-menu has opened the next key goes to it
    // without the test naming it.
    void Key(Qt::Key key) {
        auto* w = dynamic_cast<QWidget*>(lib.ActiveBarWindow);
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key);
    }
    // No window, no selection and a control without a link all give an empty string, so a
    // comparison with a caption fails instead of crashing.
    static std::string Selected(const TCustomuxBarControl* w) {
        const TuxBarItemControl* c = w != nullptr ? w->SelectedControl() : nullptr;
        return c != nullptr && c->Link != nullptr ? c->Link->Caption() : std::string();
    }
    static std::vector<std::string> Captions(const TuxBarItemLinks& links) {
        std::vector<std::string> out;
        for (int i = 0; i < links.Count(); ++i) out.push_back(links[i]->Caption());
        return out;
    }
};

// ---------------------------------------------------------------- static items

TEST_F(ExtItemsQtTest, AStaticCellWithoutCaptionIsAGlyphCellWideAndItsBorderAddsOnBothSides) {
    TuxBar& bar = m->AddBar("Display");
    // The table gives the thickness of each border on one side. Its order is also the order of the
    // links, so row i describes link i below.
    const std::pair<TuxBarStaticBorderStyle, int> styles[] = {
        {sbsNone, 0}, {sbsLowered, 1}, {sbsRaised, 1}, {sbsEtched, 2}, {sbsBump, 2}};
    for (const auto& [style, border] : styles) {
        auto& s = Item<TuxBarStatic>(bar.ItemLinks(), "unused");
        // With the caption hidden the text cannot add to the width; what remains is the glyph
        // cell, the indents and the border.
        s.SetShowCaption(false);
        s.SetLeftIndent(3);
        s.SetRightIndent(4);
        s.SetBorderStyle(style);
    }
    Toolbar(bar);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TuxBarItemLink& link = *bar.ItemLinks()[i];
        ASSERT_NE(dynamic_cast<TuxBarStaticControl*>(link.Control()), nullptr);
        const int border = styles[i].second;
        // The border counts on both sides: an etched cell with border 2 is 3 + 4 + 4 = 11 pixels
        // wider than a default button.
        EXPECT_EQ(Width(link.ItemRect), m->DefaultButtonWidth() + 3 + 4 + 2 * border);
        EXPECT_EQ(Height(link.ItemRect), m->DefaultButtonHeight() + 2 * border);
    }
}

TEST_F(ExtItemsQtTest, AFixedWidthReadOutKeepsItsLengthAndOnlyRepaintsForANewCaption) {
    TuxBar& bar = m->AddBar("Display");
    // The literal is split after the degree byte because a hex escape takes in all hex digits that
    // follow it; written in one piece, the 2 would become part of the escape.
    auto& fixed = Item<TuxBarStatic>(bar.ItemLinks(), "Pos. [\xB0" "2Th.]: 1");
    // The fixed width is that of the whole cell: the rectangle is 160 wide although the border
    // takes 2 on each side.
    fixed.SetWidth(160);
    fixed.SetAlignment(taLeftJustify);
    fixed.SetBorderStyle(sbsBump);
    auto& free = Item<TuxBarStatic>(bar.ItemLinks(), "Counts");
    RelayoutCountingBar& w = Toolbar(bar);
    EXPECT_EQ(Width(bar.ItemLinks()[0]->ItemRect), 160);
    // A caption of the free cell is measured: half the text height of margin beside the text.
    EXPECT_EQ(Width(bar.ItemLinks()[1]->ItemRect), w.TextWidth("Counts") + w.ItemTextHeight() / 2);

    // Taken after the toolbar is shown, so the layouts and repaints of the opening do not count.
    const int relayouts = w.Relayouts, repaints = w.Repaints;
    fixed.SetCaption("Pos. [\xB0" "2Th.]: 12.345 and a good deal more text than fits");
    EXPECT_EQ(w.Relayouts, relayouts);
    EXPECT_EQ(w.Repaints, repaints + 1);
    // Even building the bar again from scratch must not let the longer caption widen the cell.
    w.Rebuild();
    EXPECT_EQ(Width(bar.ItemLinks()[0]->ItemRect), 160);

    const int before = w.Relayouts;
    // This cell has no width of its own, so its length depends on the caption and a new text has
    // to lay the bar out again.
    free.SetCaption("Counts per second");
    EXPECT_GT(w.Relayouts, before);
}

TEST_F(ExtItemsQtTest, EachBorderStyleDrawsItsOwnEdges) {
    struct Case {
        TuxBarStaticBorderStyle Style;
        bool Flat;
        bool OuterLight, InnerLight;  // the top-left pixel of the outer and the inner line
    };
    const Case cases[] = {
        {sbsLowered, false, false, false},  // sunken: dark top and left (inside: the face)
        {sbsRaised, false, true, false},    // raised: light top and left
        {sbsEtched, false, false, true},    // sunken outer line, raised inner line
        {sbsBump, false, true, false},      // raised outer line, sunken inner line
        {sbsBump, true, false, false},      // flat: framed twice in the button-shadow colour
    };
    for (const Case& c : cases) {
        // Gives each case its own number in the trace: the two bump cases share the style and
        // differ only in the last digit.
        SCOPED_TRACE(static_cast<int>(c.Style) * 10 + c.Flat);
        // The old window goes before the style changes, so it does not take part in the switch and
        // only the new toolbar is drawn.
        toolbar.reset();
        m->SetStyle(c.Flat ? bmsFlat : bmsStandard);
        // The bars of all the cases stay in the one manager, so each gets a name made from its
        // style and flatness.
        TuxBar& bar = m->AddBar("Display " + std::to_string(static_cast<int>(c.Style)) + (c.Flat ? "f" : ""));
        auto& s = Item<TuxBarStatic>(bar.ItemLinks(), "x");
        s.SetBorderStyle(c.Style);
        s.SetWidth(40);
        RelayoutCountingBar& w = Toolbar(bar);
        const QImage image = w.grab().toImage();
        // The expected colours come from the window's own palette, so the test holds under any
        // theme that tells light from shadow.
        const BarDrawColours colours = BarDrawColours::FromPalette(w.palette(), c.Flat);
        const TRect r = bar.ItemLinks()[0]->ItemRect;
        const QRgb light = colours.Light.rgb(), dark = colours.Shadow.rgb();
        EXPECT_EQ(image.pixel(r.Left, r.Top), c.OuterLight ? light : dark);
        // Only these two styles have a second line; one pixel further in the others already show
        // the face.
        if (c.Style == sbsEtched || c.Style == sbsBump) {
            EXPECT_EQ(image.pixel(r.Left + 1, r.Top + 1), c.InnerLight ? light : dark);
        }
        // The far corner: the opposite colour outside the flat style.
        EXPECT_EQ(image.pixel(r.Right - 1, r.Bottom - 1), c.Flat ? dark : (c.OuterLight ? dark : light));
    }
}

TEST_F(ExtItemsQtTest, AStaticCellIsSkippedByTheKeysAndClickedOnlyWhenItAllowsIt) {
    TuxBarPopupMenu& menu = m->AddPopupMenu("Menu");
    Item<TuxBarButton>(menu.ItemLinks(), "A");
    auto& s = Item<TuxBarStatic>(menu.ItemLinks(), "Read-out");
    Item<TuxBarButton>(menu.ItemLinks(), "B");
    int clicks = 0;
    s.OnClick = {[&](void*) { ++clicks; }, nullptr};

    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(w), "A");
    // The read-out lies between A and B, so a single Down must pass over it, and the Up below must
    // do so in the other direction.
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(w), "B");
    Key(Qt::Key_Up);
    EXPECT_EQ(Selected(w), "A");

    // Without AllowClick a click does nothing and the menu stays.
    const QPoint at = Centre(menu.ItemLinks()[1]->ItemRect);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 0);
    // The same window must still be open, because the second half of the test goes on using w.
    ASSERT_EQ(WindowOf(menu.ItemLinks()), w);

    // With it the click fires OnClick and closes the menu; the keys still pass it by.
    s.AllowClick = true;
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(w), "B");
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // The total is 1, so the earlier click has not been delivered late. From here w is no longer
    // used, as the click closed the menu.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);
}

// ---------------------------------------------------------------- large buttons

TEST_F(ExtItemsQtTest, ALargeButtonIsSizedFromItsGlyphAndCaptionAndDrawsAnUncaptionedGlyphAtItsCorner) {
    TuxBar& bar = m->AddBar("Large");
    BarGlyph red;
    red.Width = red.Height = 32;
    // Opaque red in every pixel, so the glyph's corners and its surroundings can be told apart
    // exactly.
    red.Pixels.assign(32 * 32, 0xFFFF0000u);
    auto& open = Item<TuxBarLargeButton>(bar.ItemLinks(), "Open");
    open.SetLargeGlyph(red);
    auto& bare = Item<TuxBarLargeButton>(bar.ItemLinks(), "Bare");
    bare.SetLargeGlyph(red);
    bare.SetShowCaption(false);
    bare.SetWidth(60);
    bare.SetHeight(60);
    // Without this the glyph would be shown grey while the mouse is elsewhere, and the search for
    // pure red would fail.
    bare.SetAutoGrayScale(false);
    RelayoutCountingBar& w = Toolbar(bar);

    const TRect r = bar.ItemLinks()[0]->ItemRect;
    ASSERT_NE(dynamic_cast<TuxBarLargeButtonControl*>(bar.ItemLinks()[0]->Control()), nullptr);
    const QFontMetrics fm(w.font());
    // The glyph's 32 and 6 around it, then a line of text and 1 more.
    EXPECT_EQ(Height(r), 32 + 6 + fm.height() + 1);
    // The wider of glyph and text decides: the glyph needs 32 + 10 = 42, the caption its own width
    // plus 16.
    EXPECT_EQ(Width(r), std::max(32 + 10, fm.horizontalAdvance(QStringLiteral("Open")) + 16));

    // Without caption the glyph sits 4 right and 2 down of the content (the rectangle less 1).
    const TRect b = bar.ItemLinks()[1]->ItemRect;
    ASSERT_EQ(Width(b), 60);
    ASSERT_EQ(Height(b), 60);
    const QImage image = w.grab().toImage();
    // The content starts 1 inside the rectangle, so the glyph's first pixel is at 1 + 4 = 5 across
    // and 1 + 2 = 3 down, and its last one 31 further each way. The two pixels just outside must
    // not be red, which pins the position down.
    EXPECT_EQ(image.pixelColor(b.Left + 5, b.Top + 3), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(b.Left + 5 + 31, b.Top + 3 + 31), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(b.Left + 4, b.Top + 3), QColor(Qt::red));
    EXPECT_NE(image.pixelColor(b.Left + 5, b.Top + 2), QColor(Qt::red));
    // With AutoGrayScale (the default) a button that is not hot shows its glyph grey: centred
    // across, 2 below the content's top.
    const QColor grey = image.pixelColor((r.Left + r.Right) / 2, r.Top + 1 + 2 + 16);
    EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue()) << grey.name().toStdString();
    // The button face may be grey as well, so the first check alone would also pass if no glyph
    // were drawn.
    EXPECT_NE(grey, w.palette().color(QPalette::Button));

    // A new layout re-lays the bar out; the caption's glyph moves below the text for glBottom.
    const int relayouts = w.Relayouts;
    // Only the request for a new layout is checked here, not where the glyph ends up.
    open.SetGlyphLayout(glBottom);
    EXPECT_GT(w.Relayouts, relayouts);
}

// ---------------------------------------------------------------- the toolbars list

TEST_F(ExtItemsQtTest, TheToolbarsListListsTheClosableBarsAndTogglesTheOneClicked) {
    TuxBar& mainMenu = m->AddBar("Main Menu");
    // The main menu bar must not show up in the list, although it was added first; the list below
    // starts with Standard.
    mainMenu.SetIsMainMenu(true);
    TuxBar& standard = m->AddBar("Standard");
    standard.SetCaption("Standard");
    standard.SetVisible(true);
    TuxBar& graph = m->AddBar("Graph");
    graph.SetCaption("Graph");
    graph.SetVisible(false);
    TuxBarPopupMenu& menu = m->AddPopupMenu("View");
    auto& list = Item<TuxBarToolbarsListItem>(menu.ItemLinks(), "&Toolbars");

    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    // Down selects the only entry and Right opens its sub-menu, which is the moment the list is
    // filled from the manager's bars.
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    TuxBarSubMenuControl* sub = WindowOf(list.ItemLinks());
    ASSERT_NE(sub, nullptr);
    TuxBarItemLinks& links = list.ItemLinks();
    ASSERT_EQ(Captions(links), (std::vector<std::string>{"Standard", "Graph", "&Customize..."}));
    auto* s = dynamic_cast<TuxBarButton*>(links[0]->Item());
    auto* g = dynamic_cast<TuxBarButton*>(links[1]->Item());
    ASSERT_TRUE(s != nullptr && g != nullptr);
    EXPECT_TRUE(s->Down());
    EXPECT_FALSE(g->Down());
    // The entry for customizing is set apart from the bars by a separator.
    EXPECT_TRUE(links[2]->BeginGroup());
    EXPECT_EQ(list.TagOf(*links[2]->Item()), 1000);
    // The tag of a bar's button is the bar's index in the manager, not its place in the list: the
    // main menu is left out of the list but still counts in the index.
    EXPECT_EQ(list.TagOf(*links[1]->Item()), m->IndexOfBar(&graph));

    // Graph was hidden, so the click shows it; the whole chain of menus closes, not just the
    // sub-menu.
    QTest::mouseClick(sub, Qt::LeftButton, {}, Centre(links[1]->ItemRect));
    EXPECT_TRUE(graph.Visible());
    EXPECT_EQ(WindowOf(menu.ItemLinks()), nullptr);

    // Opened again, the list shows Graph down; the buttons of the first opening went.
    const int items = m->ItemCount();
    w = Open(menu, 100, 100);
    Key(Qt::Key_Down);
    Key(Qt::Key_Right);
    ASSERT_NE(WindowOf(list.ItemLinks()), nullptr);
    EXPECT_TRUE(dynamic_cast<TuxBarButton*>(list.ItemLinks()[1]->Item())->Down());
    // The count was taken after the first menu had closed and is the same with the list open
    // again, so a new opening replaces the buttons instead of piling them up.
    EXPECT_EQ(m->ItemCount(), items);
    // One Escape for the sub-menu and one for the menu below it.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);

    // While the bars are customised no list is built and no menu opens.
    w = Open(menu, 100, 100);
    auto* control = dynamic_cast<TuxBarToolbarsListItemControl*>(menu.ItemLinks()[0]->Control());
    ASSERT_NE(control, nullptr);
    // Emptied by hand first, so any link found afterwards could only come from the call under
    // test.
    list.ItemLinks().Clear();
    m->IsCustomizing = true;
    control->CreateSubMenu();
    // The flag is taken back before the checks, so the menu closes in the ordinary state.
    m->IsCustomizing = false;
    EXPECT_EQ(list.ItemLinks().Count(), 0);
    EXPECT_EQ(control->GetSubMenu(), nullptr);
    w->ClosePopup();
}

// ---------------------------------------------------------------- MRU list

TEST_F(ExtItemsQtTest, AnMruListShowsShortenedNumberedPathsAndDropsTheOneChosen) {
    TuxBarPopupMenu& menu = m->AddPopupMenu("File");
    auto& mru = Item<TuxBarMRUListItem>(menu.ItemLinks(), "Recent");
    const std::string longPath =
        "C:\\Measurements\\2026\\Corundum standard series\\Long exposure runs\\Batch seventeen\\CORUNDUM.RD";
    mru.Items = {"C:\\Data\\first.rd", "C:\\Data\\second.rd", longPath};
    mru.RemoveItemOnClick = true;
    std::vector<int> clickedIndex;
    // The index is noted during the event, because it is back at -1 once the click has been
    // handled.
    mru.OnClick = {[&](void*) { clickedIndex.push_back(mru.ItemIndex); }, nullptr};

    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    TuxBarItemLinks& links = menu.ItemLinks();
    // While the menu is open the three paths stand in place of the list's own link.
    ASSERT_EQ(links.Count(), 3);
    EXPECT_EQ(links[0]->Caption(), "&1 C:\\Data\\first.rd");
    // The long path keeps its drive and file name round an ellipsis and fits in 300 pixels of the
    // menu's font.
    const std::string shown = links[2]->Caption().substr(3);
    // rfind from position 0 can only match at the very start, so this asks whether the text begins
    // with the drive. The three characters cut off before are the number, its mark and the space.
    EXPECT_EQ(shown.rfind("C:\\", 0), 0u) << shown;
    EXPECT_NE(shown.find("...\\CORUNDUM.RD"), std::string::npos) << shown;
    EXPECT_LE(QFontMetrics(w->font()).horizontalAdvance(Q(shown)), 300);
    // Makes sure that the full path really is too long; otherwise the check above would pass
    // without any shortening.
    EXPECT_GT(QFontMetrics(w->font()).horizontalAdvance(Q(longPath)), 300);

    QTest::mouseClick(w, Qt::LeftButton, {}, Centre(links[1]->ItemRect));
    // The index counts from 0, so the second path gives 1.
    EXPECT_EQ(clickedIndex, std::vector<int>{1});
    // The long path is still stored in full: the shortening affects only what the menu shows.
    EXPECT_EQ(mru.Items, (std::vector<std::string>{"C:\\Data\\first.rd", longPath}));
    EXPECT_EQ(mru.ItemIndex, -1);
    // The menu closed and gave the list's own link back.
    EXPECT_EQ(WindowOf(links), nullptr);
    EXPECT_EQ(Captions(links), std::vector<std::string>{"Recent"});
}

// ---------------------------------------------------------------- in-place sub-item

TEST_F(ExtItemsQtTest, AnInPlaceHeaderExpandsItsLinksBelowItAndTogglesByClickAndArrows) {
    TuxBarPopupMenu& menu = m->AddPopupMenu("Menu");
    Item<TuxBarButton>(menu.ItemLinks(), "A");
    auto& more = Item<TuxBarInPlaceSubItem>(menu.ItemLinks(), "More");
    Item<TuxBarButton>(more.ItemLinks(), "X");
    Item<TuxBarButton>(more.ItemLinks(), "Y");
    Item<TuxBarButton>(menu.ItemLinks(), "B");
    more.KeepBeginGroupWhileExpanded = true;
    std::vector<std::string> events;
    // Both handlers note how many links the menu has at that moment, which shows when they run:
    // after the links have gone in, and before they are taken out. Both therefore see 3 + 2 = 5.
    more.OnAfterExpand = [&](TuxBarInPlaceSubItem&, TuxBarItemLink& l) {
        events.push_back("expanded " + std::to_string(l.Collection().Count()));
    };
    more.OnBeforeCollapse = [&](TuxBarInPlaceSubItem&, TuxBarItemLink& l) {
        events.push_back("collapsing " + std::to_string(l.Collection().Count()));
    };

    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    TuxBarItemLinks& links = menu.ItemLinks();
    ASSERT_EQ(Captions(links), (std::vector<std::string>{"A", "More", "B"}));
    ASSERT_NE(dynamic_cast<TuxBarInPlaceSubItemControl*>(links[1]->Control()), nullptr);
    const int headerHeight = Height(links[1]->ItemRect);
    // The header is one pixel higher than an ordinary entry.
    EXPECT_EQ(headerHeight, Height(links[0]->ItemRect) + 1);
    // Resting on the header starts no sub-menu wait.
    QTest::mouseMove(w, Centre(links[1]->ItemRect));
    EXPECT_EQ(Selected(w), "More");
    // An ordinary sub-item would wait on a timer before opening; with the virtual clock a started
    // wait would be counted here.
    EXPECT_EQ(timers.Running(), 0u);

    // A click expands the header in place: no separator before its links, one after them.
    QTest::mouseClick(w, Qt::LeftButton, {}, Centre(links[1]->ItemRect));
    // It must be the very same window: the header changes the open menu and does not close or
    // reopen it.
    ASSERT_EQ(WindowOf(links), w);
    ASSERT_EQ(Captions(links), (std::vector<std::string>{"A", "More", "X", "Y", "B"}));
    EXPECT_FALSE(links[2]->BeginGroup());
    EXPECT_TRUE(links[4]->BeginGroup());
    EXPECT_EQ(events, std::vector<std::string>{"expanded 5"});
    EXPECT_EQ(Selected(w), "More");
    // The sub-item's own links get no window; their entries are listed in the menu that holds the
    // header.
    EXPECT_EQ(WindowOf(more.ItemLinks()), nullptr);
    // The rectangles were laid out again for the new links, so B now lies below Y.
    EXPECT_GT(links[4]->ItemRect.Top, links[3]->ItemRect.Top);

    // Right does nothing more on the expanded header; Left collapses it.
    Key(Qt::Key_Right);
    // Still 3 + 2 links: a second expansion would have listed X and Y twice.
    EXPECT_EQ(links.Count(), 5);
    Key(Qt::Key_Left);
    ASSERT_EQ(WindowOf(links), w);
    EXPECT_EQ(Captions(links), (std::vector<std::string>{"A", "More", "B"}));
    EXPECT_FALSE(links[2]->BeginGroup());
    EXPECT_EQ(events, (std::vector<std::string>{"expanded 5", "collapsing 5"}));
    EXPECT_EQ(Selected(w), "More");
    // Right expands it again.
    Key(Qt::Key_Right);
    EXPECT_EQ(links.Count(), 5);
    EXPECT_TRUE(more.Expanded());

    // Closing the menu takes the listed links away; the item stays expanded for the next time.
    w->ClosePopup();
    // The popup menu's own links must not keep X and Y, or the next opening would list them a
    // second time.
    EXPECT_EQ(Captions(links), (std::vector<std::string>{"A", "More", "B"}));
    w = Open(menu, 100, 100);
    EXPECT_EQ(Captions(links), (std::vector<std::string>{"A", "More", "X", "Y", "B"}));
    w->ClosePopup();
}

// A caption is measured as the bar shows it: "&&" is one "&", and a "&" at its end is kept.
TEST_F(ExtItemsQtTest, MenuCaptionsAreMeasuredWithoutTheirMarksButWithATrailingAmpersand) {
    TuxBarPopupMenu& menu = m->AddPopupMenu("Menu");
    Item<TuxBarSubItem>(menu.ItemLinks(), "Tools&");
    Item<TuxBarSubItem>(menu.ItemLinks(), "&Fish && Chips");
    Item<TuxBarEdit>(menu.ItemLinks(), "Find&");
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    TuxBarItemLinks& links = menu.ItemLinks();
    // Pairs each link with its text as drawn: a single mark is left out, a doubled one gives one
    // character, and one at the end stays because no letter follows it.
    const struct {
        int link;
        const char* shown;
    } subs[] = {{0, "Tools&"}, {1, "Fish & Chips"}};
    for (const auto& c : subs) {
        auto* sub = dynamic_cast<TuxBarSubItemControl*>(links[c.link]->Control());
        ASSERT_NE(sub, nullptr) << c.shown;
        // The text width, two text heights and 3. Measuring the raw caption would make the second
        // entry too wide by two ampersands.
        EXPECT_EQ(sub->GetLength(), w->TextWidth(c.shown) + 2 * w->ItemTextHeight() + 3) << c.shown;
    }
    auto* edit = dynamic_cast<TuxBarEditControl*>(links[2]->Control());
    ASSERT_NE(edit, nullptr);
    // The edit item follows the same rule for its caption but has its own margin of 6.
    EXPECT_EQ(edit->CaptionPart(), w->TextWidth("Find&") + 6);
    w->ClosePopup();
}

// The progress bar and the control container measure their links like the other extended
// items: a picture counts when the window has it, and the flat style is the manager's.
TEST_F(ExtItemsQtTest, AProgressItemMakesRoomForTheWindowsPictureAndDrawsIt) {
    TuxBar& bar = m->AddBar("Status");
    auto& p = Item<TuxBarProgressItem>(bar.ItemLinks(), "Busy");
    auto& s = Item<TuxBarStatic>(bar.ItemLinks(), "Busy");
    // The progress item is a static item as well, so both cells get the same settings through the
    // base class and can be compared pixel by pixel.
    for (TuxBarStatic* item : {static_cast<TuxBarStatic*>(&p), &s}) {
        item->SetImageIndex(0);
        item->SetBorderStyle(sbsNone);
    }
    // The fixture does not register these controls. It has to happen before the toolbar is built,
    // as the links get their controls then.
    RegisterExtControls(lib);
    RelayoutCountingBar& w = Toolbar(bar);
    ASSERT_EQ(m->Images(), nullptr) << "the pictures are the window's, not a list of the manager";
    auto* c = dynamic_cast<TuxBarProgressControl*>(bar.ItemLinks()[0]->Control());
    ASSERT_NE(c, nullptr);
    const int withoutPicture = c->GetWidth();
    w.Images = {"open"};
    w.AdjustBarSize();
    // Fetched again because the new layout may have replaced the control, which would leave the
    // old pointer dangling.
    c = dynamic_cast<TuxBarProgressControl*>(bar.ItemLinks()[0]->Control());
    ASSERT_NE(c, nullptr);
    // The glyph cell and its 4-pixel gap replace the half-text-height margin of a bare caption.
    EXPECT_EQ(c->GetWidth() - withoutPicture, m->DefaultButtonWidth() + 4 - w.ItemTextHeight() / 2);
    // Its cell shows the picture as a static cell's does.
    const QImage shot = w.grab().toImage();
    const TRect progress = bar.ItemLinks()[0]->ItemRect, cell = bar.ItemLinks()[1]->ItemRect;
    // Equal heights let the loop compare the two cells row by row.
    ASSERT_EQ(Height(progress), Height(cell));
    int differing = 0;
    // Only the glyph cell at the left is compared, as the rest of the progress item is drawn
    // differently. Each unequal pixel adds 1.
    for (int x = 0; x < m->DefaultButtonWidth(); ++x)
        for (int y = 0; y < Height(cell); ++y)
            differing += shot.pixel(progress.Left + x, progress.Top + y) != shot.pixel(cell.Left + x, cell.Top + y);
    EXPECT_EQ(differing, 0);
}

TEST_F(ExtItemsQtTest, AnEmptyControlContainerInAFlatMenuTakesTheFlatMargin) {
    m->SetStyle(bmsFlat);
    // Registered before the menu opens, or the container's link would not get the control that is
    // looked up below.
    RegisterExtControls(lib);
    TuxBarPopupMenu& menu = m->AddPopupMenu("Menu");
    Item<TuxBarControlContainerItem>(menu.ItemLinks(), "Host");
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    auto* c = dynamic_cast<TuxBarControlContainerControl*>(menu.ItemLinks()[0]->Control());
    ASSERT_NE(c, nullptr);
    // The caption, two text heights and the flat margin of 9, so the link is 3 wider than it would
    // be in the other styles.
    EXPECT_EQ(c->GetWidth(), w->TextWidth("Host") + 2 * w->ItemTextHeight() + 9) << "9, not the 6 of other styles";
    w->ClosePopup();
}

// ---------------------------------------------------------------- shadows

TEST_F(ExtItemsQtTest, AFlatMenuCastsASolidShadowRightAndBelowJoinedWithItsButton) {
    m->SetStyle(bmsFlat);
    TuxBar& bar = m->AddBar("Main Menu");
    bar.SetIsMainMenu(true);
    auto& file = Item<TuxBarSubItem>(bar.ItemLinks(), "&File");
    // The long entry makes the menu wider than the item it hangs from, so the item's right edge
    // lies above the menu and needs a shadow of its own.
    Item<TuxBarButton>(file.ItemLinks(), "A rather long entry, wider than its item");
    RelayoutCountingBar& t = Toolbar(bar);

    QTest::mouseClick(&t, Qt::LeftButton, {}, Centre(bar.ItemLinks()[0]->ItemRect));
    TuxBarSubMenuControl* w = WindowOf(file.ItemLinks());
    ASSERT_NE(w, nullptr);
    // The shadow belongs to the menu window as a child object, while its parts are windows of
    // their own.
    auto* shadow = w->findChild<BarShadowWindows*>();
    ASSERT_NE(shadow, nullptr);
    // Offscreen there is no compositing: solid 2-pixel parts.
    EXPECT_FALSE(shadow->Shadow().Transparent());
    const TRect menuRect = ScreenRect(*w);
    const TRect item = bar.ItemLinks()[0]->ItemRect;
    // The item's rectangle is relative to the toolbar and the menu's to the screen; both must be
    // in screen coordinates before the shadow is computed from them.
    const QPoint itemTopLeft = t.mapToGlobal(QPoint(item.Left, item.Top));
    const TRect link{itemTopLeft.x(), itemTopLeft.y(), itemTopLeft.x() + Width(item), itemTopLeft.y() + Height(item)};
    // The expected parts come from the same geometry function, called with the link, the menu and
    // the thickness 2. What is tested is that the windows match it in place, number and order.
    const ShadowGeometry expected = ShadowParts(link, menuRect, 2);
    std::vector<TuxBarShadowPart> shown;
    for (BarShadowPartWidget* p : shadow->PartWindows()) {
        shown.push_back(p->Part());
        EXPECT_EQ(ScreenRect(*p), p->Part().Bounds);
        // The parts are top-level windows beside the menu, so they must let the mouse through and
        // never take the focus, or they would disturb the menu they belong to.
        EXPECT_TRUE(p->isWindow());
        EXPECT_TRUE(p->windowFlags() & Qt::WindowTransparentForInput);
        EXPECT_TRUE(p->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(p->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(p->grab().toImage().pixel(0, 0), BarDrawColours::FromPalette(p->palette(), false).Shadow.rgb());
    }
    std::vector<TuxBarShadowPart> valid;
    // The geometry can hold parts that fail this check at thickness 2; those get no window and are
    // left out of the expected list too.
    for (const TuxBarShadowPart& p : expected.Parts)
        if (ShadowPartValid(p, 2)) valid.push_back(p);
    EXPECT_EQ(shown, valid);
    // The link's own right shadow is among them.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const TuxBarShadowPart& p) {
        // A vertical part that starts at the item's right edge and ends level with its bottom,
        // where the menu begins.
        return p.Kind == ShadowPartKind::Vertical && p.Bounds.Left == link.Right && p.Bounds.Bottom == link.Bottom;
    }));

    // Closing the menu takes the shadow away.
    QPointer<BarShadowWindows> gone = shadow;
    w->ClosePopup();
    // Either outcome will do: the object was deleted with the menu, in which case the QPointer has
    // become null, or it is still there without any part.
    EXPECT_TRUE(gone.isNull() || gone->PartWindows().empty());
}

TEST_F(ExtItemsQtTest, NoShadowOutsideTheFlatStyleAndATranslucentPartFadesOutwards) {
    TuxBarPopupMenu& menu = m->AddPopupMenu("Menu");
    Item<TuxBarButton>(menu.ItemLinks(), "A");
    for (TuxBarManagerStyle style : {bmsStandard, bmsEnhanced}) {
        m->SetStyle(style);
        TuxBarSubMenuControl* w = Open(menu, 100, 100);
        ASSERT_NE(w, nullptr);
        auto* shadow = w->findChild<BarShadowWindows*>();
        // The shadow object exists in these styles too; it just has no part windows.
        ASSERT_NE(shadow, nullptr);
        EXPECT_TRUE(shadow->PartWindows().empty());
        w->ClosePopup();
    }
    m->SetStyle(bmsFlat);
    TuxBarSubMenuControl* w = Open(menu, 100, 100);
    ASSERT_NE(w, nullptr);
    // A menu opened at a point has no item to join, so there are just two parts, one at the right
    // and one below.
    EXPECT_EQ(w->findChild<BarShadowWindows*>()->PartWindows().size(), 2u);
    w->ClosePopup();

    // Where windows are composited the parts carry their gradient: alpha 60, 45, 30, 15 outwards.
    QWidget owner(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    owner.setGeometry(200, 200, 100, 50);
    // The last argument asks for translucent parts, which would not be chosen offscreen. The
    // object is declared after its owner, so it is destroyed first, and it is created before the
    // owner is shown, so the parts have to appear with the owner.
    BarShadowWindows translucent(owner, [&owner] { return owner.isVisible(); }, {}, true);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ASSERT_EQ(translucent.PartWindows().size(), 2u);
    for (BarShadowPartWidget* p : translucent.PartWindows()) {
        // Only the part below is examined, as its gradient runs down the rows; the other one fades
        // across its columns.
        if (p->Part().Kind != ShadowPartKind::Horizontal) continue;
        const QImage& picture = p->Picture();
        ASSERT_EQ(picture.height(), 4);
        // The middle column keeps clear of the ends of the part.
        const int x = picture.width() / 2;
        // Row 0 touches the owner and is the darkest; each row further out loses 15 of its alpha.
        EXPECT_EQ((std::vector<int>{qAlpha(picture.pixel(x, 0)), qAlpha(picture.pixel(x, 1)),
                                    qAlpha(picture.pixel(x, 2)), qAlpha(picture.pixel(x, 3))}),
                  (std::vector<int>{60, 45, 30, 15}));
        EXPECT_TRUE(p->testAttribute(Qt::WA_TranslucentBackground));
    }
    // Hiding the owner is enough to remove the parts; the shadow object itself lives on to the end
    // of the test.
    owner.hide();
    EXPECT_TRUE(translucent.PartWindows().empty());
}

}  // namespace
}  // namespace qv
