#include "document/PaneDocking.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/DockStrip.h"

namespace qv {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kPaneWindow = 3;

DockZone Leaf(const char* name, std::int32_t limit) { return DockZone{ZoneOrientation::None, limit, name, {}}; }

// Main graphics over additional graphics over the lists pane in a site of 1000 x 700.
PaneLayoutStream Stacked() {
    PaneLayoutStream layout;
    layout.TopLimit = 1000;
    layout.Top = DockZone{ZoneOrientation::Horizontal, 700, "",
                          {Leaf("pnlMainGraphics", 400), Leaf("pnlSecondaryGraphics", 500), Leaf("pnlPageControl", 700)}};
    return layout;
}

TUserSettings DefaultSettings() {
    TUserSettings settings;
    SettingsStore empty;
    settings.ReadFrom(empty);
    return settings;
}

std::vector<std::string> TabCaptions(PaneDocking& panes) {
    std::vector<std::string> captions;
    const int active = panes.ActiveTab();
    for (int i = 0; i < static_cast<int>(panes.Tabs().size()); ++i) {
        panes.SetActiveTab(i);
        captions.push_back(panes.ActiveTabCaption());
    }
    panes.SetActiveTab(active);
    return captions;
}

const std::vector<std::string> kDefaultTabs{"Pattern List", "Scan List", "Peak List", "Anchor Scan Data"};

TEST(PaneDocking, StreamLoadsIntoTheSameLayoutAndWritesTheSameBytes) {
    PaneLayoutStream layout = Stacked();
    // The lists pane split side by side with the peak list, which leaves its tab.
    layout.Top.Children[2] = DockZone{ZoneOrientation::Vertical, 700, "", {Leaf("pnlPageControl", 600), Leaf("pnlPeakList", 1000)}};
    layout.Hidden = {"pnlSecondaryGraphics"};
    const Bytes bytes = WritePaneLayoutStream(layout);

    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(*ReadPaneLayoutStream(bytes));
    EXPECT_EQ(panes.Place(PaneId::PeakList), PanePlace::Site);
    EXPECT_FALSE(panes.Visible(PaneId::SecondaryGraphics));
    EXPECT_EQ(panes.Tabs().size(), 3u);
    EXPECT_EQ(WritePaneLayoutStream(panes.SaveLayout()), bytes);

    // The hidden pane's room goes to the pane after it; the side-by-side pair splits at x = 600.
    EXPECT_EQ(panes.SiteRect(PaneId::MainGraphics), (TRect{0, 0, 1000, 400}));
    EXPECT_FALSE(panes.SiteRect(PaneId::SecondaryGraphics));
    EXPECT_EQ(panes.SiteRect(PaneId::PageControl), (TRect{0, 400, 600, 700}));
    EXPECT_EQ(panes.SiteRect(PaneId::PeakList), (TRect{600, 400, 1000, 700}));

    // In a site of half the size the limits follow; written back, the stream scales up again.
    PaneDocking small(kPaneWindow, 500, 350);
    small.LoadLayout(layout);
    EXPECT_EQ(small.SiteRect(PaneId::MainGraphics), (TRect{0, 0, 500, 200}));
    small.SetSiteSize(1000, 700);
    EXPECT_EQ(WritePaneLayoutStream(small.SaveLayout()), bytes);
}

TEST(PaneDocking, UnknownAndHiddenNames) {
    PaneLayoutStream layout = Stacked();
    layout.Top.Children.insert(layout.Top.Children.begin() + 1, Leaf("pnlGone", 450));
    layout.Top.Children.push_back(Leaf("pnlMainGraphics", 700));  // a second zone of a pane: dropped
    layout.Hidden = {"pnlScanList", "pnlNothing", "pnlMainGraphics"};
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(layout);

    // The unknown zone and the duplicate are gone; the hidden scan list left its tab and sits
    // invisible in the site; the main graphics is never hidden.
    const PaneLayoutStream back = panes.SaveLayout();
    std::vector<std::string> names;
    for (const DockZone& z : back.Top.Children) names.push_back(z.Control);
    EXPECT_EQ(names, (std::vector<std::string>{"pnlMainGraphics", "pnlSecondaryGraphics", "pnlPageControl", "pnlScanList"}));
    EXPECT_EQ(back.Hidden, std::vector<std::string>{"pnlScanList"});
    EXPECT_EQ(panes.Place(PaneId::ScanList), PanePlace::Site);
    EXPECT_FALSE(panes.Visible(PaneId::ScanList));
    EXPECT_TRUE(panes.Visible(PaneId::MainGraphics));
    // The dropped zone's room went to the zone after it (400-500), then the hidden scan list
    // took a quarter of the site at the end.
    EXPECT_EQ(panes.SiteRect(PaneId::SecondaryGraphics), (TRect{0, 300, 1000, 375}));

    // A stream that leaves out a pane of the site does not lose it.
    PaneLayoutStream partial = Stacked();
    partial.Top.Children.pop_back();
    partial.Top.Children.back().Limit = 700;
    panes.LoadLayout(partial);
    EXPECT_EQ(panes.Place(PaneId::PageControl), PanePlace::Site);
    EXPECT_TRUE(panes.SiteRect(PaneId::PageControl));
}

TEST(PaneDocking, DockingSplitsAndClosesZones) {
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());
    // The scan list to the right of the additional graphics: that zone splits in half.
    ASSERT_TRUE(panes.DockIntoSite(PaneId::ScanList, ZoneSide::Right, PaneId::SecondaryGraphics));
    EXPECT_EQ(panes.SiteRect(PaneId::SecondaryGraphics), (TRect{0, 400, 500, 500}));
    EXPECT_EQ(panes.SiteRect(PaneId::ScanList), (TRect{500, 400, 1000, 500}));
    // Floated again, the split closes and the stream is the one from before.
    ASSERT_TRUE(panes.Float(PaneId::ScanList, TRect{10, 10, 200, 200}));
    EXPECT_EQ(WritePaneLayoutStream(panes.SaveLayout()), WritePaneLayoutStream(Stacked()));
    // The last zone's room goes to the one before it.
    ASSERT_TRUE(panes.Float(PaneId::PageControl, TRect{0, 0, 100, 100}));
    EXPECT_EQ(panes.SiteRect(PaneId::SecondaryGraphics), (TRect{0, 400, 1000, 700}));
    // At the left of the whole site: the stack becomes the right part of a side-by-side top.
    ASSERT_TRUE(panes.DockIntoSite(PaneId::PageControl, ZoneSide::Left));
    EXPECT_EQ(panes.SiteTree().Orientation, ZoneOrientation::Vertical);
    EXPECT_EQ(panes.SiteRect(PaneId::PageControl), (TRect{0, 0, 500, 700}));
    EXPECT_EQ(panes.SiteRect(PaneId::MainGraphics), (TRect{500, 0, 1000, 400}));
    // The lists pane and the main graphics never become tabs.
    EXPECT_FALSE(panes.DockIntoPages(PaneId::PageControl));
    EXPECT_FALSE(panes.DockIntoPages(PaneId::MainGraphics));
}

// The splitter sizes the site shows come back as limits; a hidden pane keeps its room, which the
// visible pane that shows it gives back.
TEST(PaneDocking, ZoneSizesFromTheSplitters) {
    struct Case {
        std::optional<PaneId> hidden;
        std::vector<int> sizes;  // main graphics, additional graphics, lists pane
        std::vector<std::int32_t> limits;
    };
    const Case cases[] = {
        {std::nullopt, {200, 200, 300}, {200, 400, 700}},
        {std::nullopt, {100, 100, 150}, {200, 400, 700}},             // shares, scaled to the site
        {PaneId::SecondaryGraphics, {300, -1, 400}, {300, 400, 700}},  // the lists pane showed its 100
        {PaneId::PageControl, {350, 350, -1}, {350, 500, 700}},        // the last one's room went before
        {std::nullopt, {200, 200}, {400, 500, 700}},                   // a count that does not fit
        {PaneId::MainGraphics, {-1, -1, -1}, {400, 500, 700}},         // nothing shows
    };
    for (const Case& c : cases) {
        PaneDocking panes(kPaneWindow, 1000, 700);
        panes.LoadLayout(Stacked());
        if (c.hidden) panes.SetVisible(*c.hidden, false);
        panes.SetZoneSizes({}, c.sizes);
        std::vector<std::int32_t> limits;
        for (const DockZone& zone : panes.SiteTree().Children) limits.push_back(zone.Limit);
        EXPECT_EQ(limits, c.limits) << c.sizes.size() << " " << c.sizes[0];
    }
    // Inside a split zone the path leads there; the zones below follow in proportion.
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());
    ASSERT_TRUE(panes.DockIntoSite(PaneId::ScanList, ZoneSide::Right, PaneId::SecondaryGraphics));
    panes.SetZoneSizes({1}, {250, 750});
    EXPECT_EQ(panes.SiteRect(PaneId::ScanList), (TRect{250, 400, 1000, 500}));
    panes.SetZoneSizes({}, {200, 400, 100});
    EXPECT_EQ(panes.SiteRect(PaneId::ScanList), (TRect{250, 200, 1000, 600}));
    EXPECT_EQ(panes.ZoneRect({7}), std::nullopt);
}

TEST(PaneDocking, LockedPanesStayInTheSite) {
    PaneDocking panes(kPaneWindow);
    panes.SetLocked(true);
    EXPECT_FALSE(panes.Float(PaneId::SecondaryGraphics, TRect{0, 0, 100, 100}));
    EXPECT_FALSE(panes.DockIntoSite(PaneId::SecondaryGraphics, ZoneSide::Left));
    EXPECT_EQ(panes.Place(PaneId::SecondaryGraphics), PanePlace::Site);
    EXPECT_FALSE(DockSiteUnDock(panes, PaneId::SecondaryGraphics));
    // The close glyph still hides.
    panes.SetVisible(PaneId::SecondaryGraphics, false);
    EXPECT_FALSE(panes.Visible(PaneId::SecondaryGraphics));
    panes.ToggleLock();
    EXPECT_TRUE(DockSiteUnDock(panes, PaneId::SecondaryGraphics));
    EXPECT_TRUE(panes.Float(PaneId::SecondaryGraphics, TRect{0, 0, 100, 100}));
}

TEST(PaneDocking, DockingRules) {
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());  // lists pane at (0, 500)-(1000, 700); "Anchor Scan Data" active
    auto pane = [](PaneId id, int window = kPaneWindow) { return DragSource{false, window, id, PaneCaption(id)}; };
    const DragSource toolbar{true, kPaneWindow, std::nullopt, "Standard"};

    struct Case {
        const char* what;
        DragSource source;
        bool siteOver, pagesOver;
    };
    const Case cases[] = {
        {"own list pane", pane(PaneId::ScanList), true, true},
        {"another window's pane", pane(PaneId::ScanList, kPaneWindow + 1), false, false},
        {"toolbar", toolbar, false, false},
        {"additional graphics", pane(PaneId::SecondaryGraphics), true, false},
        {"lists pane itself", pane(PaneId::PageControl), true, false},
        {"main graphics", pane(PaneId::MainGraphics), true, false},
        {"caption of the active tab", pane(PaneId::AnchorScanData), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DockSiteDockOver(panes, c.source), c.siteOver) << c.what;
        EXPECT_EQ(DockSiteGetSiteInfo(panes, c.source, 10, 10), c.siteOver) << c.what;
        EXPECT_EQ(PagesPaneDockOver(panes, c.source), c.pagesOver) << c.what;
        EXPECT_EQ(PagesPaneGetSiteInfo(panes, c.source), c.pagesOver) << c.what;
    }
    // Over the lists pane's rectangle, edges included, the main site takes nothing.
    const DragSource scan = pane(PaneId::ScanList);
    EXPECT_TRUE(DockSiteGetSiteInfo(panes, scan, 500, 499));
    EXPECT_FALSE(DockSiteGetSiteInfo(panes, scan, 500, 500));
    EXPECT_FALSE(DockSiteGetSiteInfo(panes, scan, 1000, 700));
    // With the lists pane hidden its rectangle is no longer excluded.
    panes.SetVisible(PaneId::PageControl, false);
    EXPECT_TRUE(DockSiteGetSiteInfo(panes, scan, 500, 600));
    panes.SetVisible(PaneId::PageControl, true);

    // Locked: dragging over is still answered, but neither site is a candidate.
    panes.SetLocked(true);
    EXPECT_FALSE(DockSiteGetSiteInfo(panes, scan, 10, 10));
    EXPECT_FALSE(PagesPaneGetSiteInfo(panes, scan));
    EXPECT_TRUE(PagesPaneDockOver(panes, scan));
    panes.SetLocked(false);

    // Without tabs any list pane is taken.
    for (PaneId p : {PaneId::PatternList, PaneId::ScanList, PaneId::PeakList, PaneId::AnchorScanData})
        panes.Float(p, TRect{0, 0, 100, 100});
    EXPECT_EQ(panes.ActiveTab(), -1);
    EXPECT_TRUE(PagesPaneDockOver(panes, pane(PaneId::AnchorScanData)));

    EXPECT_EQ(PaneEndDockCaption(PaneId::ScanList, true), "Scan List");
    EXPECT_EQ(PaneEndDockCaption(PaneId::SecondaryGraphics, true), "Additional Graphics");
    EXPECT_FALSE(PaneEndDockCaption(PaneId::ScanList, false));
    EXPECT_FALSE(PaneEndDockCaption(PaneId::PageControl, true));
}

TEST(PaneDocking, MaximizeAndRestore) {
    SettingsStore store;
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());
    panes.Float(PaneId::PeakList, TRect{50, 50, 300, 300});
    panes.SetVisible(PaneId::ScanList, false);
    panes.SetLocked(true);
    const Bytes before = WritePaneLayoutStream(panes.SaveLayout());

    ASSERT_TRUE(panes.CanMaximizeMainGraph());
    panes.ToggleMaximizeMainGraph(store);
    EXPECT_TRUE(panes.MainGraphMaximized());
    EXPECT_FALSE(panes.Locked());
    EXPECT_EQ(LoadDockStreamFromRegistry(store, true), before);
    EXPECT_FALSE(LoadDockStreamFromRegistry(store, false));
    for (PaneId p : kAllPanes) EXPECT_EQ(panes.Visible(p), p == PaneId::MainGraphics) << PaneComponentName(p);
    EXPECT_TRUE(panes.CanMaximizeMainGraph());
    for (PaneId p : kAllPanes) EXPECT_FALSE(CanTogglePane(panes, p));

    // Closing now stores nothing.
    TUserSettings settings = DefaultSettings();
    settings.LockPanes = false;
    SavePanesAtClosing(panes, settings, store);
    EXPECT_FALSE(LoadDockStreamFromRegistry(store, false));
    EXPECT_FALSE(settings.LockPanes);

    panes.ToggleMaximizeMainGraph(store);
    EXPECT_FALSE(panes.MainGraphMaximized());
    EXPECT_TRUE(panes.Locked());
    EXPECT_FALSE(panes.Visible(PaneId::ScanList));
    EXPECT_TRUE(panes.Visible(PaneId::PeakList));
    EXPECT_EQ(panes.Place(PaneId::PeakList), PanePlace::Floating);
    EXPECT_EQ(WritePaneLayoutStream(panes.SaveLayout()), before);

    // Unlocked before: unlocked after.
    panes.SetLocked(false);
    panes.ToggleMaximizeMainGraph(store);
    panes.ToggleMaximizeMainGraph(store);
    EXPECT_FALSE(panes.Locked());
}

TEST(PaneDocking, CanMaximizeAndShowCommands) {
    PaneDocking panes(kPaneWindow);
    panes.SetVisible(PaneId::SecondaryGraphics, false);
    panes.SetVisible(PaneId::PageControl, false);
    // Every list on a tab of the hidden lists pane: nothing to hide.
    EXPECT_FALSE(panes.CanMaximizeMainGraph());
    EXPECT_FALSE(CanTogglePane(panes, PaneId::ScanList));
    EXPECT_TRUE(CanTogglePane(panes, PaneId::PageControl));
    EXPECT_TRUE(CanTogglePane(panes, PaneId::SecondaryGraphics));
    panes.Float(PaneId::ScanList, TRect{0, 0, 100, 100});
    EXPECT_TRUE(panes.CanMaximizeMainGraph());
    EXPECT_TRUE(CanTogglePane(panes, PaneId::ScanList));
    panes.SetVisible(PaneId::ScanList, false);
    EXPECT_FALSE(panes.CanMaximizeMainGraph());
}

TEST(PaneDocking, SavePaneStateAndApplyPaneSettings) {
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());
    panes.Float(PaneId::ScanList, TRect{20, 30, 220, 330});
    panes.SetVisible(PaneId::PeakList, false);
    panes.IdentifiedPatternsPanelHeight = 140;
    TUserSettings settings = DefaultSettings();
    SavePaneState(panes, settings);

    auto record = [&](const char* prefix) {
        for (int i = 0; i < kPaneCount; ++i)
            if (std::string(kPaneNames[i]) == prefix) return settings.PaneLayouts[static_cast<std::size_t>(i)];
        ADD_FAILURE() << prefix;
        return TPaneLayout{};
    };
    const TPaneLayout scan = record("Measurement list");
    EXPECT_TRUE(scan.Floating && scan.Visible);
    EXPECT_EQ((std::array{scan.Left, scan.Top, scan.Width, scan.Height}), (std::array{20, 30, 200, 300}));
    const TPaneLayout main = record("Main graphics");
    EXPECT_EQ((std::array{main.Left, main.Top, main.Width, main.Height}), (std::array{0, 0, 1000, 400}));
    EXPECT_FALSE(main.Floating);
    EXPECT_FALSE(record("Reflection list").Visible);
    EXPECT_EQ(settings.ActivePageIndex, 2);  // pattern, peak, anchor: the anchor tab
    EXPECT_EQ(settings.IdentifiedPatternsPanelHeight, 140);

    // Without tabs the index is -1.
    for (PaneId p : {PaneId::PatternList, PaneId::PeakList, PaneId::AnchorScanData}) panes.Float(p, TRect{0, 0, 100, 100});
    SavePaneState(panes, settings);
    EXPECT_EQ(settings.ActivePageIndex, -1);

    // Applying: lock, height, list visibility, and an index in range picks the tab.
    TUserSettings stored = DefaultSettings();
    EXPECT_EQ(stored.IdentifiedPatternsPanelHeight, 110);
    PaneDocking fresh(kPaneWindow);
    stored.ActivePageIndex = 1;
    ApplyPaneSettings(fresh, stored);
    EXPECT_TRUE(fresh.Locked());
    EXPECT_EQ(fresh.IdentifiedPatternsPanelHeight, 110);
    EXPECT_EQ(fresh.ActiveTabCaption(), "Scan List");
    for (int index : {-1, 4, 99}) {
        PaneDocking other(kPaneWindow);
        stored.ActivePageIndex = index;
        ApplyPaneSettings(other, stored);
        EXPECT_EQ(other.ActiveTabCaption(), "Anchor Scan Data") << index;
    }
}

TEST(PaneDocking, RestoreAtCreation) {
    test::TempConfig config;
    const TUserSettings settings = DefaultSettings();
    const ScreenSet screens{{TRect{0, 0, 1920, 1080}}, TRect{0, 0, 1920, 1080}};
    // A default file for this screen height: the lists pane at the left.
    PaneLayoutStream fileLayout;
    fileLayout.TopLimit = 700;
    fileLayout.Top = DockZone{ZoneOrientation::Vertical, 1000, "",
                              {Leaf("pnlPageControl", 300),
                               DockZone{ZoneOrientation::Horizontal, 1000, "", {Leaf("pnlMainGraphics", 500), Leaf("pnlSecondaryGraphics", 700)}}}};
    const Bytes fileBytes = WritePaneLayoutStream(fileLayout);
    test::WriteFileBytes(config.Path("MidRes.dat"), std::string(fileBytes.begin(), fileBytes.end()));

    struct Case {
        const char* what;
        std::optional<std::string> value;  // the stored text of "Dock Data Stream"
        bool defaults;
    };
    const Bytes stacked = WritePaneLayoutStream(Stacked());
    Bytes damaged = stacked;
    damaged.resize(damaged.size() - 3);
    auto hex = [](const Bytes& b) {
        SettingsStore s;
        s.WriteBinary("x", "y", b);
        return s.ReadString("x", "y", "");
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"not binary", std::string("zz"), true},
        {"empty", std::string(""), true},
        {"damaged", hex(damaged), true},
        {"stored", hex(stacked), false},
    };
    for (const Case& c : cases) {
        SettingsStore store;
        if (c.value) store.WriteString(kDockableWindowsSection, kDockDataStreamKey, *c.value);
        PaneDocking panes(kPaneWindow, 1000, 700);
        RestorePanesAtCreation(panes, settings, store, screens, 900, config.Folder());
        EXPECT_EQ(WritePaneLayoutStream(panes.SaveLayout()), c.defaults ? fileBytes : stacked) << c.what;
        EXPECT_EQ(TabCaptions(panes), kDefaultTabs) << c.what;
        EXPECT_TRUE(panes.Locked()) << c.what;
    }
}

TEST(PaneDocking, SetPanesToDefaultWithoutAFile) {
    test::TempConfig config;
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.Float(PaneId::PageControl, TRect{0, 0, 100, 100});
    panes.Float(PaneId::PeakList, TRect{0, 0, 100, 100});
    panes.DockIntoSite(PaneId::ScanList, ZoneSide::Left);
    panes.SetVisible(PaneId::SecondaryGraphics, false);
    panes.SetLocked(true);
    SetPanesToDefault(panes, 1200, config.Folder());

    EXPECT_TRUE(panes.Locked());
    for (PaneId p : kAllPanes) EXPECT_TRUE(panes.Visible(p)) << PaneComponentName(p);
    const auto main = panes.SiteRect(PaneId::MainGraphics);
    const auto second = panes.SiteRect(PaneId::SecondaryGraphics);
    const auto lists = panes.SiteRect(PaneId::PageControl);
    ASSERT_TRUE(main && second && lists);
    EXPECT_EQ(main->Top, 0);
    EXPECT_EQ(second->Bottom, 700);
    EXPECT_EQ(lists->Top, main->Bottom);
    EXPECT_EQ(lists->Bottom, second->Top);
    // The panes that were off the tabs come back at the end, the last one docked active.
    EXPECT_EQ(TabCaptions(panes), (std::vector<std::string>{"Pattern List", "Anchor Scan Data", "Scan List", "Peak List"}));
    EXPECT_EQ(panes.ActiveTabCaption(), "Peak List");
}

TEST(PaneDocking, ShippedDefaultLayouts) {
    // Each shipped file loads: main graphics on top (more than half the height, which the
    // fallback without a file does not give), the lists pane below it, the additional graphics
    // at the bottom; the list panes stay on their tabs.
    const std::string data = test::TestDataFile("../../data/");
    for (int height : {1200, 900, 600}) {
        const auto bytes = ReadDefaultLayoutFile(data, height);
        ASSERT_TRUE(bytes) << DefaultLayoutFileName(height);
        ASSERT_TRUE(ReadPaneLayoutStream(*bytes)) << DefaultLayoutFileName(height);
        PaneDocking panes(kPaneWindow, 1000, 700);
        panes.SetLocked(true);
        SetPanesToDefault(panes, height, data);
        const auto main = panes.SiteRect(PaneId::MainGraphics);
        const auto lists = panes.SiteRect(PaneId::PageControl);
        const auto second = panes.SiteRect(PaneId::SecondaryGraphics);
        ASSERT_TRUE(main && lists && second);
        EXPECT_EQ(main->Top, 0);
        EXPECT_GT(main->Bottom, 350);
        EXPECT_EQ(lists->Top, main->Bottom);
        EXPECT_EQ(second->Top, lists->Bottom);
        EXPECT_EQ(second->Bottom, 700);
        EXPECT_EQ(TabCaptions(panes), kDefaultTabs);
        EXPECT_TRUE(panes.Locked());
    }
}

TEST(PaneDocking, ExportAndImport) {
    const ScreenSet screens{{TRect{0, 0, 1920, 1080}}, TRect{0, 0, 1920, 1080}};
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());
    panes.Float(PaneId::ScanList, TRect{40, 40, 240, 240});
    panes.SetLocked(true);
    TUserSettings settings = DefaultSettings();
    settings.LockPanes = false;
    SettingsStore file;
    ExportPaneLayout(panes, settings, file);
    EXPECT_TRUE(panes.Locked());
    EXPECT_TRUE(settings.LockPanes);
    ASSERT_TRUE(file.KeyExists(kDockableWindowsSection, kDockDataStreamKey));

    // While maximized nothing is exported.
    SettingsStore store, none;
    panes.MaximizeMainGraph(store);
    ExportPaneLayout(panes, settings, none);
    EXPECT_FALSE(none.KeyExists(kDockableWindowsSection, kDockDataStreamKey));
    panes.RestoreMainGraph(store);

    // Into another window: its layout becomes the exported one.
    PaneDocking other(kPaneWindow + 1, 1000, 700);
    const Bytes untouched = WritePaneLayoutStream(other.SaveLayout());
    EXPECT_FALSE(ImportPaneLayout(other, settings, none, screens));
    EXPECT_EQ(WritePaneLayoutStream(other.SaveLayout()), untouched);
    EXPECT_FALSE(other.Locked());

    for (bool lock : {true, false}) {
        PaneDocking target(kPaneWindow + 1, 1000, 700);
        TUserSettings imported = settings;
        imported.LockPanes = lock;
        ASSERT_TRUE(ImportPaneLayout(target, imported, file, screens));
        EXPECT_EQ(target.Locked(), lock);
        EXPECT_EQ(WritePaneLayoutStream(target.SaveLayout()), WritePaneLayoutStream(Stacked()));
        EXPECT_EQ(target.Place(PaneId::ScanList), PanePlace::Floating);
        EXPECT_EQ(target.FloatRect(PaneId::ScanList), (TRect{40, 40, 240, 240}));
    }
}

TEST(PaneDocking, ClosingStoresTheLockAndTheLayout) {
    SettingsStore store;
    PaneDocking panes(kPaneWindow, 1000, 700);
    panes.LoadLayout(Stacked());
    panes.SetLocked(true);
    TUserSettings settings = DefaultSettings();
    settings.LockPanes = false;
    SavePanesAtClosing(panes, settings, store);
    EXPECT_TRUE(settings.LockPanes);
    EXPECT_EQ(LoadDockStreamFromRegistry(store, false), WritePaneLayoutStream(Stacked()));

    // The next window takes it all back.
    PaneDocking next(kPaneWindow + 1, 1000, 700);
    RestorePanesAtCreation(next, settings, store, ScreenSet{{TRect{0, 0, 1920, 1080}}, {}}, 900, "/nonexistent/");
    EXPECT_TRUE(next.Locked());
    EXPECT_EQ(WritePaneLayoutStream(next.SaveLayout()), WritePaneLayoutStream(Stacked()));
}

TEST(PaneDocking, FloatingPaneOffEveryScreenOpensOnTheWindowsScreen) {
    TUserSettings settings = DefaultSettings();
    for (int i = 0; i < kPaneCount; ++i)
        if (std::string(kPaneNames[i]) == "Secondary graphics")
            settings.PaneLayouts[static_cast<std::size_t>(i)] = TPaneLayout{5000, 3000, 300, 200, true, true};
    const ScreenSet screens{{TRect{0, 0, 1920, 1080}, TRect{1920, 0, 3840, 1080}}, TRect{1920, 0, 3840, 1080}};
    PaneDocking panes(kPaneWindow);
    RestorePanePlacement(panes, settings, screens);
    EXPECT_EQ(panes.Place(PaneId::SecondaryGraphics), PanePlace::Floating);
    EXPECT_EQ(panes.FloatRect(PaneId::SecondaryGraphics), (TRect{1920, 0, 2220, 200}));
    // One that a screen shows stays where it was.
    EXPECT_EQ(PlaceOnScreen(TRect{3800, 1000, 3900, 1100}, screens), (TRect{3800, 1000, 3900, 1100}));
    // The main graphics never floats at creation.
    settings.PaneLayouts[0] = TPaneLayout{10, 10, 100, 100, true, true};
    PaneDocking again(kPaneWindow);
    RestorePanePlacement(again, settings, screens);
    EXPECT_EQ(again.Place(PaneId::MainGraphics), PanePlace::Site);
}

// The default layout's lists pane (index 1 of main graphics, lists, additional graphics) grows
// to its room from the main graphics, which keeps a third of the stack; a stack too low for it
// keeps its shares.
TEST(PaneDocking, TheDefaultListsPaneTakesItsRoomFromTheMainGraphics) {
    const struct {
        std::vector<int> extents;
        int room;
        std::vector<int> given;
    } cases[] = {
        {{330, 160, 100}, 260, {230, 260, 100}},  // a 768-pixel screen: 100 from the main graphics
        {{330, 160, 100}, 160, {330, 160, 100}},  // the room it has already
        {{330, 160, 100}, 294, {196, 294, 100}},  // down to a third of 590
        {{330, 160, 100}, 295, {330, 160, 100}},  // one more would pass the third: nothing taken
        {{150, 70, 50}, 260, {150, 70, 50}},      // a low window: nothing taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(GiveListsPaneRoom(c.extents, 1, 0, c.room), c.given);
    }
    EXPECT_EQ(GiveListsPaneRoom({330, 160, 100}, 3, 0, 260), (std::vector<int>{330, 160, 100}));  // no such zone
}

TEST(DockStrip, Geometry) {
    const TRect pane{100, 50, 400, 300};
    EXPECT_EQ(AdjustDockRect(pane, false, false), (TRect{100, 62, 400, 300}));
    EXPECT_EQ(AdjustDockRect(pane, false, true), (TRect{112, 50, 400, 300}));
    EXPECT_EQ(AdjustDockRect(pane, true, false), pane);

    DockFrameInput input;
    input.CaptionTextWidth = 40;
    input.FocusInside = true;
    const DockFrame top = PaintDockFrame(pane, input);
    EXPECT_EQ(top.CloseGlyph, (TRect{389, 51, 399, 61}));
    EXPECT_EQ(top.CaptionBar, (TRect{100, 50, 400, 61}));
    EXPECT_TRUE(top.CaptionActive);
    ASSERT_EQ(top.Grabber.size(), 8u);
    // First bar from (100 + 43 + 2, 53) to (386, 55), second from (145, 56) to (386, 58).
    EXPECT_EQ(std::vector(top.Grabber.begin(), top.Grabber.begin() + 4), GrabberBar(145, 53, 386, 55));
    EXPECT_EQ(std::vector(top.Grabber.begin() + 4, top.Grabber.end()), GrabberBar(145, 56, 386, 58));
    EXPECT_EQ(GrabberBar(1, 2, 3, 4), (std::vector<DockFrameStroke>{{3, 2, 1, 2, true}, {1, 2, 1, 4, true},
                                                                      {1, 4, 3, 4, false}, {3, 4, 3, 1, false}}));

    // Locked: caption bar and close glyph, no grabber lines; no panel: no caption bar.
    input.ShowGrabber = false;
    input.FocusInside = false;
    const DockFrame locked = PaintDockFrame(pane, input);
    EXPECT_TRUE(locked.CaptionBar && locked.Grabber.empty() && !locked.CaptionActive);
    EXPECT_EQ(locked.CloseGlyph, top.CloseGlyph);
    input.ShowGrabber = true;
    input.IsPanel = false;
    const DockFrame plain = PaintDockFrame(pane, input);
    EXPECT_FALSE(plain.CaptionBar);
    EXPECT_EQ(plain.Grabber[0].X2, 102);  // text width 0

    input.SiteAlignedTopOrBottom = true;
    const DockFrame left = PaintDockFrame(pane, input);
    EXPECT_EQ(left.CloseGlyph, (TRect{101, 51, 111, 61}));
    EXPECT_FALSE(left.CaptionBar);
    EXPECT_EQ(std::vector(left.Grabber.begin(), left.Grabber.begin() + 4), GrabberBar(103, 63, 105, 298));

    input.NoGrabber = true;
    EXPECT_FALSE(PaintDockFrame(pane, input).Painted);

    EXPECT_EQ(HitDockStrip(pane, 390, 55, false, false), DockStripHit::CloseGlyph);
    EXPECT_EQ(HitDockStrip(pane, 200, 55, false, false), DockStripHit::Strip);
    EXPECT_EQ(HitDockStrip(pane, 200, 62, false, false), DockStripHit::None);
    EXPECT_EQ(HitDockStrip(pane, 390, 55, true, false), DockStripHit::None);
}

}  // namespace
}  // namespace qv
