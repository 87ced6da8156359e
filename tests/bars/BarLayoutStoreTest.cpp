// The stored toolbar layout in its two forms: what is written, what is read back, and damaged or
// outdated layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FakeBarWindow.h"
#include "bars/BarButtons.h"
#include "bars/BarLayoutStore.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "core/SettingsStore.h"

namespace qv {
namespace {

using Keys = std::vector<std::string>;
constexpr const char* kPath = "\\Software\\Kelvorn\\Quorvanta\\Toolbars";

// The program's form: items, a main menu bar with one sub-menu, and toolbars.
struct Form {
    const char owner = 0;
    BarLibrary& lib;
    TuxBarManager m;
    explicit Form(BarLibrary& Lib, std::initializer_list<const char*> Toolbars = {"Standard"}) : lib(Lib), m(Lib, &owner) {
        m.Bars().OwnerFormName = "frmMain";
        m.Bars().WindowMaker = [](TuxBar& b) { return std::make_unique<test::FakeBarWindow>(b, 3, nullptr); };
        m.Bars().EdgeSite(dsTop).Bounds = {0, 0, 800, 0};
        m.Bars().EdgeSite(dsBottom).Bounds = {0, 600, 800, 600};
        m.BeginLoading();
        m.Add<TuxBarButton>("actOpenDoc", 0);
        m.Add<TuxBarButton>("actSaveDoc", 0);
        m.Add<TuxBarButton>("", 0);
        auto& file = m.Add<TuxBarSubItem>("mniFile", 0);
        file.ItemLinks().Add().SetItem(m.FindItemByName("actOpenDoc"));
        for (const char* name : Toolbars) {
            TuxBar& b = m.AddBar(name);
            b.SetCaption(name);
            b.SetDockingStyle(dsTop);
            b.SetVisible(true);
            for (const char* item : {"actOpenDoc", "", "actSaveDoc"}) b.ItemLinks().Add().SetItem(Item(item));
        }
        m.EndLoading();
    }
    TuxBarItem* Item(std::string_view name) {
        for (int i = 0; i < m.ItemCount(); ++i)
            if (m.Item(i).Name == name) return &m.Item(i);
        return nullptr;
    }
    TuxBar& Bar(int i) { return m.Bar(i); }
    TuxBarItemLinks& Links(int i) { return m.Bar(i).ItemLinks(); }
};

struct LayoutStoreTest : ::testing::Test {
    BarLibrary lib;
    SettingsStore store;
};

TEST_F(LayoutStoreTest, RegistryFormKeys) {
    Form f(lib);
    f.m.SetStyle(bmsStandard);
    SaveToRegistry(f.m, store, kPath);
    EXPECT_EQ(store.ReadSectionKeys("Toolbars"),
              (Keys{"LargeIcons", "MenuAnimations", "ShowHint", "ShowShortCutInHint", "BarCount"}));
    EXPECT_EQ(store.ReadInteger("Toolbars", "BarCount", -1), 1);
    EXPECT_EQ(store.ReadSectionKeys("Toolbars\\Bar0"),
              (Keys{"Caption", "DockedDockingStyle", "DockedLeft", "DockedTop", "OneOnRow", "Row", "FloatLeft", "FloatTop",
                    "FloatClientWidth", "FloatClientHeight", "DockingStyle", "Visible", "ItemLinkCount"}));
    for (auto [key, value] : std::vector<std::pair<const char*, const char*>>{{"Caption", "Standard"},
                                                                            {"DockedDockingStyle", "2"},
                                                                            {"DockingStyle", "2"},
                                                                            {"Row", "0"},
                                                                            {"Visible", "1"},
                                                                            {"ItemLinkCount", "3"}})
        EXPECT_EQ(store.ReadString("Toolbars\\Bar0", key, "?"), value) << key;
    // The unnamed item's link leaves a gap in the numbering.
    EXPECT_EQ(store.SubSections("Toolbars\\Bar0"), (Keys{"ItemLink0", "ItemLink2"}));
    EXPECT_EQ(store.ReadSectionKeys("Toolbars\\Bar0\\ItemLink2"), (Keys{"ItemName", "BeginGroup", "UserDefine", "Visible"}));
    EXPECT_EQ(store.ReadString("Toolbars\\Bar0\\ItemLink2", "UserDefine", ""), "00");  // one byte, as hex
    EXPECT_EQ(store.ReadSectionKeys("Toolbars\\SubItem_mniFile\\ItemLink0"), (Keys{"ItemName", "BeginGroup", "UserDefine"}));

    // Other styles add the personalised-menu values.
    f.m.SetStyle(bmsEnhanced);
    SaveToRegistry(f.m, store, "Software\\Kelvorn\\Quorvanta\\Toolbars\\");
    EXPECT_TRUE(store.KeyExists("Toolbars", "MenusShowRecentItemsFirst"));
    EXPECT_TRUE(store.KeyExists("Toolbars", "ShowFullMenusAfterDelay"));
    EXPECT_TRUE(store.KeyExists("Toolbars\\Bar0\\ItemLink0", "RecentIndex"));
    EXPECT_TRUE(store.KeyExists("Toolbars\\SubItem_mniFile\\ItemLink0", "UseCount"));
}

TEST_F(LayoutStoreTest, SavingReplacesTheOldLayoutOnly) {
    store.WriteString("Configuration", "Version", "1.0d");
    Form three(lib, {"A", "B", "C"});
    SaveToRegistry(three.m, store, kPath);
    ASSERT_TRUE(store.SectionExists("Toolbars\\Bar2"));
    BarLibrary lib2;
    Form two(lib2, {"A", "B"});
    SaveToRegistry(two.m, store, kPath);
    EXPECT_FALSE(store.SectionExists("Toolbars\\Bar2"));
    EXPECT_EQ(store.ReadString("Configuration", "Version", ""), "1.0d");

    // An empty path touches nothing.
    const std::string before = store.ToText();
    SaveToRegistry(two.m, store, "");
    LoadFromRegistry(two.m, store, "");
    SaveToIniFile(two.m, "");
    LoadFromIniFile(two.m, "");
    EXPECT_EQ(store.ToText(), before);
}

TEST_F(LayoutStoreTest, RegistryRoundTrip) {
    Form f(lib, {"Standard", "Tools"});
    TuxBarItemLink& link = *f.Links(0)[0];
    link.SetUserCaption("&Open it");
    link.SetUserGlyph({2, 1, {0xFF112233u, 0x80FFFFFFu}});
    link.SetUserPaintStyle(psCaptionGlyph);
    link.SetUserWidth(55);
    f.Links(0)[2]->SetBeginGroup(true);
    f.Links(0)[2]->SetVisible(false);
    TuxBar& tools = f.Bar(1);
    tools.SetDockingStyle(dsNone);
    tools.SetFloatLeft(-40);
    tools.SetFloatTop(300);
    tools.SetFloatClientWidth(46);
    SaveToRegistry(f.m, store, kPath);

    BarLibrary lib2;
    Form g(lib2, {"Standard", "Tools"});
    LoadFromRegistry(g.m, store, kPath);
    const TuxBarItemLink& back = *g.Links(0)[0];
    EXPECT_EQ(back.UserCaption(), "&Open it");
    EXPECT_EQ(back.UserGlyph(), link.UserGlyph());
    EXPECT_EQ(back.UserPaintStyle(), psCaptionGlyph);
    EXPECT_EQ(back.UserWidth(), 55);
    EXPECT_EQ(back.UserDefine(), udCaption | udGlyph | udPaintStyle | udWidth);
    EXPECT_TRUE(g.Links(0)[1]->RawBeginGroup());
    EXPECT_FALSE(g.Links(0)[1]->Visible());
    EXPECT_EQ(g.Links(0)[1]->Item()->Name, "actSaveDoc");
    EXPECT_EQ(g.Bar(1).DockingStyle(), dsNone);
    EXPECT_EQ(g.Bar(1).FloatLeft(), -40);
    ASSERT_NE(g.Bar(1).Control(), nullptr);
    EXPECT_EQ(g.Bar(1).Control()->Bounds.Left, -40);
    EXPECT_EQ(g.Bar(1).Control()->Bounds.Top, 300);
}

TEST_F(LayoutStoreTest, IniFormSectionsAndDefaults) {
    Form f(lib);
    store.WriteString("frmOther.uxBarManager.Main", "BarCount", "0");
    store.WriteString("frmMain.uxBarManager.Bar7", "Row", "0");  // stale
    store.WriteString("Configuration", "Version", "1.0d");
    f.Links(0)[0]->SetUserGlyph({1, 1, {0xFF000000u}});
    SaveToIni(f.m, store);
    const Keys sections = store.ReadSections();
    for (const char* s : {"frmMain.uxBarManager.Main", "frmMain.uxBarManager.Bar0", "frmMain.uxBarManager.Bar0.ItemLink0",
                          "frmMain.uxBarManager.Bar0.ItemLink2", "frmMain.uxBarManager.SubItem_mniFile",
                          "frmMain.uxBarManager.SubItem_mniFile.ItemLink0", "frmOther.uxBarManager.Main", "Configuration"})
        EXPECT_NE(std::find(sections.begin(), sections.end(), s), sections.end()) << s;
    EXPECT_FALSE(store.SectionExists("frmMain.uxBarManager.Bar7"));
    EXPECT_FALSE(store.KeyExists("frmMain.uxBarManager.Bar0.ItemLink0", "UserGlyph"));
    EXPECT_EQ(store.ReadString("frmMain.uxBarManager.Bar0.ItemLink0", "UserDefine", ""), "2");

    // Read back: no glyph stored, so the flag goes too (the item's own glyph shows).
    store.WriteInteger("frmMain.uxBarManager.Bar0.ItemLink2", "UserDefine", udWidth);
    BarLibrary lib2;
    Form g(lib2);
    LoadFromIni(g.m, store);
    EXPECT_EQ(g.Links(0)[0]->UserDefine(), 0);
    EXPECT_EQ(g.Links(0)[1]->UserWidth(), 100);  // the default of a missing width

    // A bar section without "Row" is skipped: the bar keeps what it had.
    store.DeleteKey("frmMain.uxBarManager.Bar0", "Row");
    store.WriteString("frmMain.uxBarManager.Bar0", "Caption", "Renamed");
    LoadFromIni(g.m, store);
    EXPECT_EQ(g.Bar(0).Caption(), "Standard");
}

TEST_F(LayoutStoreTest, IniFileKeepsOtherSections) {
    const auto file = std::filesystem::temp_directory_path() / "h51m-layout-test.ini";
    {
        SettingsStore s;
        s.SetFileName(file.string());
        s.WriteString("Configuration", "Version", "1.0d");
        s.Save();
    }
    Form f(lib);
    SaveToIniFile(f.m, file.string());
    BarLibrary lib2;
    Form g(lib2);
    g.Bar(0).SetVisible(false);
    LoadFromIniFile(g.m, file.string());
    EXPECT_TRUE(g.Bar(0).Visible());
    SettingsStore s(file.string());
    EXPECT_EQ(s.ReadString("Configuration", "Version", ""), "1.0d");
    std::filesystem::remove(file);
}

TEST_F(LayoutStoreTest, LoadingAppendsBarsDropsLostItemsAndFallsBackToEdgeSites) {
    Form f(lib, {"Standard", "Extra"});
    TuxDockControl site(f.m.Bars(), dsNone);
    site.Name = "pnlTools";
    site.SetAlign(dsBottom);
    f.m.Bars().RegisterDockControl(site);
    f.Bar(1).SetDockControl(&site);
    SaveToRegistry(f.m, store, kPath);
    f.m.Bars().UnregisterDockControl(site);
    EXPECT_EQ(store.ReadString("Toolbars\\Bar1", "DockControl", ""), "frmMain.pnlTools");
    store.WriteString("Toolbars\\Bar0\\ItemLink0", "ItemName", "ACTSAVEDOC");  // any case
    store.WriteString("Toolbars\\Bar0\\ItemLink2", "ItemName", "actGone");

    BarLibrary lib2;
    Form g(lib2, {"Standard"});
    LoadFromRegistry(g.m, store, kPath);
    ASSERT_EQ(g.m.BarCount(), 2);
    EXPECT_EQ(g.Bar(1).Caption(), "Extra");
    EXPECT_EQ(g.Bar(1).Name, "Extra");
    ASSERT_EQ(g.Links(0).Count(), 1);
    EXPECT_EQ(g.Links(0)[0]->Item()->Name, "actSaveDoc");
    // The site is unknown here: the bar docks on the edge site of its style.
    EXPECT_EQ(g.Bar(1).DockControl(), nullptr);
    EXPECT_EQ(g.Bar(1).DockingStyle(), dsBottom);
    ASSERT_NE(g.Bar(1).Control(), nullptr);
    EXPECT_EQ(g.Bar(1).Control()->DockSite, &g.m.Bars().EdgeSite(dsBottom));
}

// A menu whose last entry the program makes anew after every load (as the Tools menu's user
// batches): the order of the other entries in the recent list, equal in use, is read back as it
// was stored, restart after restart, and the stored layout stays byte for byte where it is.
TEST_F(LayoutStoreTest, RecentOrderStaysAcrossRestartsWithAnEntryMadeAfterLoading) {
    const std::vector<const char*> names = {"actA", "actB", "actC", "actD", "actE"};
    // The form of one run: the menu's own entries, the layout read, then the entry made.
    struct Run {
        BarLibrary lib;
        Form f{lib, {}};  // the menu only
        TCustomuxBarSubItem* menu = nullptr;
        Run(const std::vector<const char*>& names, const SettingsStore* stored) {
            f.m.SetStyle(bmsEnhanced);
            menu = dynamic_cast<TCustomuxBarSubItem*>(f.Item("mniFile"));
            f.m.BeginLoading();
            for (const char* name : names) menu->ItemLinks().Add().SetItem(&f.m.Add<TuxBarButton>(name, 0));
            f.m.EndLoading();
            if (stored) LoadFromRegistry(f.m, *stored, kPath);
            menu->ItemLinks().Add().SetItem(&f.m.Add<TuxBarButton>("actBatch", 0));
        }
    };
    // Item name → stored recent index of the menu's links.
    auto storedOrder = [](const SettingsStore& s) {
        std::map<std::string, int> order;
        for (const std::string& link : s.SubSections("Toolbars\\SubItem_mniFile")) {
            const std::string section = "Toolbars\\SubItem_mniFile\\" + link;
            order[s.ReadString(section, "ItemName", "")] = s.ReadInteger(section, "RecentIndex", -1);
        }
        return order;
    };
    std::map<std::string, int> first;
    {
        Run run(names, nullptr);
        // Some order of use among entries of equal count: C, A, E, B, D after the batch entry.
        TuxBarItemLinks& links = run.menu->ItemLinks();
        for (int i : {3, 1, 4, 0, 2}) links[i + 1]->SetRecentIndex(0);  // + 1: the "actOpenDoc" link
        links[links.Count() - 1]->SetRecentIndex(0);
        SaveToRegistry(run.f.m, store, kPath);
        first = storedOrder(store);
        ASSERT_EQ(first.size(), names.size() + 2);
        ASSERT_EQ(first["actBatch"], 0);
    }
    // The settings file goes on after the layout: a layout stored as it is stays where it is.
    store.WriteString("Configuration", "Version", "1.0d");
    const std::string text = store.ToText();
    for (int restart = 1; restart <= 3; ++restart) {
        SCOPED_TRACE(restart);
        Run run(names, &store);
        SaveToRegistry(run.f.m, store, kPath);
        EXPECT_EQ(storedOrder(store), first);
        EXPECT_EQ(store.ToText(), text);
    }
}

TEST_F(LayoutStoreTest, ExchangedCaptionsMainMenuAndBarsAddedLater) {
    Form f(lib, {"A", "B"});
    f.Bar(0).SetIsMainMenu(true);
    SaveToRegistry(f.m, store, kPath);
    store.WriteString("Toolbars\\Bar0", "Caption", "B");
    store.WriteString("Toolbars\\Bar1", "Caption", "A");
    store.WriteBool("Toolbars\\Bar0", "Visible", false);

    // The program now has a third bar that the stored layout does not know.
    BarLibrary lib2;
    Form g(lib2, {"A", "B", "New"});
    g.Bar(0).SetIsMainMenu(true);
    TuxBar& runtime = g.m.Bars().Add();  // made by the user, not in the design
    runtime.SetCaption("Mine");
    runtime.SetVisible(true);
    LoadFromRegistry(g.m, store, kPath);
    EXPECT_EQ(g.Bar(0).Caption(), "B");
    EXPECT_EQ(g.Bar(1).Caption(), "A");
    EXPECT_TRUE(g.Bar(0).Visible());  // the main menu bar is never hidden
    EXPECT_TRUE(g.Bar(2).Visible());  // a designed bar the layout does not name keeps its place
    EXPECT_FALSE(runtime.Visible());
}

TEST_F(LayoutStoreTest, DamagedLayoutsEndAndStayBounded) {
    Form f(lib);
    SaveToRegistry(f.m, store, kPath);
    store.WriteInteger("Toolbars", "BarCount", 2147483647);
    store.WriteInteger("Toolbars\\Bar0", "ItemLinkCount", 2147483647);
    store.WriteInteger("Toolbars\\Bar0", "Row", 2147483647);
    store.WriteString("Toolbars\\Bar00", "Caption", "not a bar");
    store.WriteString("Toolbars\\Bar0\\ItemLink0", "UserGlyph", "424D");  // a broken bitmap
    store.WriteBinary("Toolbars\\Bar0\\ItemLink0", "UserDefine", std::vector<std::uint8_t>{udGlyph});
    BarLibrary lib2;
    Form g(lib2);
    LoadFromRegistry(g.m, store, kPath);
    EXPECT_EQ(g.m.BarCount(), 1);
    EXPECT_EQ(g.Links(0).Count(), 2);
    EXPECT_EQ(g.Links(0)[0]->UserDefine(), 0);
    EXPECT_EQ(g.m.Bars().EdgeSite(dsTop).RowCount(), 1);

    // A missing number: the bar is shown with what was read so far.
    store.DeleteKey("Toolbars\\Bar0", "DockedTop");
    store.WriteBool("Toolbars\\Bar0", "Visible", false);
    g.Bar(0).SetVisible(false);
    LoadFromRegistry(g.m, store, kPath);
    EXPECT_TRUE(g.Bar(0).Visible());

    // The same in the ini form.
    SettingsStore ini;
    SaveToIni(g.m, ini);
    ini.WriteInteger("frmMain.uxBarManager.Main", "BarCount", 2147483647);
    ini.WriteInteger("frmMain.uxBarManager.Bar0", "ItemLinkCount", 2147483647);
    LoadFromIni(g.m, ini);
    EXPECT_EQ(g.m.BarCount(), 1);
}

TEST(GlyphBitmaps, RoundTripAndRefusals) {
    const BarGlyph g{3, 2, {1, 2, 3, 4, 5, 6}};
    const auto bmp = GlyphToBmp(g);
    ASSERT_EQ(bmp.size(), 54u + 24u);
    EXPECT_EQ(GlyphFromBmp(bmp), g);
    // 24 bits, top-down.
    std::vector<std::uint8_t> b24(bmp.begin(), bmp.begin() + 54);
    b24[22] = 0xFF, b24[23] = 0xFF, b24[24] = 0xFF, b24[25] = 0xFF;  // height -1
    b24[18] = 1;                                                     // width 1
    b24[28] = 24;
    b24.insert(b24.end(), {0x10, 0x20, 0x30, 0});
    const auto one = GlyphFromBmp(b24);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Pixels, (std::vector<std::uint32_t>{0xFF302010u}));
    auto cut = bmp;
    cut.resize(60);  // pixels beyond the data
    EXPECT_FALSE(GlyphFromBmp(cut));
    auto huge = bmp;
    huge[19] = 0x7F;  // width 32515
    EXPECT_FALSE(GlyphFromBmp(huge));
}

}  // namespace
}  // namespace qv
