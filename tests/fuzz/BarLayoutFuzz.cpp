// The stored toolbar layout: the text of a settings file read as the registry form (section
// "Toolbars") and as the ini form ("frmMain.uxBarManager.…") into a small bar model with windows.
// Whatever the text says, reading ends, makes no more bars than the text has bar sections, keeps
// the captions unique (empty ones aside) and the main menu bar shown, leaves every shown docked bar in exactly one
// row of its site (rows never outnumbering the bars), and the layout saved afterwards reads back
// into the same bars.
#include <set>

#include "../bars/FakeBarWindow.h"
#include "FuzzSupport.h"
#include "bars/BarButtons.h"
#include "bars/BarLayoutStore.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "core/SettingsStore.h"

namespace {

constexpr const char* kPath = "\\Software\\Kelvorn\\Quorvanta\\Toolbars";

struct Model {
    const char form = 0;
    qv::BarLibrary lib;
    qv::TuxBarManager m{lib, &form};
    Model() {
        using namespace qv;
        m.Bars().OwnerFormName = "frmMain";
        m.Bars().WindowMaker = [](TuxBar& b) { return std::make_unique<test::FakeBarWindow>(b, 3, nullptr); };
        m.Bars().EdgeSite(dsTop).Bounds = {0, 0, 300, 0};
        m.Bars().EdgeSite(dsLeft).Bounds = {0, 0, 0, 300};
        m.Bars().EdgeSite(dsRight).Bounds = {300, 0, 300, 300};
        m.Bars().EdgeSite(dsBottom).Bounds = {0, 300, 300, 300};
        m.BeginLoading();
        for (const char* name : {"actOpenDoc", "actSaveDoc", "actCut"}) m.Add<TuxBarButton>(name, 0);
        auto& file = m.Add<TuxBarSubItem>("mniFile", 0);
        file.ItemLinks().Add().SetItem(m.FindItemByName("actOpenDoc"));
        TuxBar& menu = m.AddBar("Main Menu");
        menu.SetCaption("Main Menu");
        menu.SetIsMainMenu(true);
        menu.SetDockingStyle(dsTop);
        menu.SetVisible(true);
        menu.ItemLinks().Add().SetItem(&file);
        TuxBar& bar = m.AddBar("Standard");
        bar.SetCaption("Standard");
        bar.SetDockingStyle(dsLeft);
        bar.SetVisible(true);
        bar.ItemLinks().Add().SetItem(m.FindItemByName("actSaveDoc"));
        m.EndLoading();
    }
};

void CheckModel(qv::TuxBarManager& m, int maxBars) {
    using namespace qv;
    QV_FUZZ_CHECK(m.BarCount() <= maxBars);
    std::set<std::string> captions;
    for (int i = 0; i < m.BarCount(); ++i) {
        TuxBar& b = m.Bar(i);
        // Bars made without a caption may share the empty one.
        QV_FUZZ_CHECK(b.Caption().empty() || captions.insert(b.Caption()).second);
        if (b.IsMainMenu()) QV_FUZZ_CHECK(b.Visible());
        TuxBarWindow* w = b.Control();
        if (w == nullptr || w->DockingStyle == dsNone) continue;
        int places = 0;
        for (TuxDockControl* site : m.Bars().DockControls())
            if (site->Find(*w).Row >= 0) ++places;
        QV_FUZZ_CHECK(places == 1 && w->DockSite != nullptr && w->DockSite->Find(*w).Row >= 0);
    }
    for (TuxDockControl* site : m.Bars().DockControls()) QV_FUZZ_CHECK(site->RowCount() <= m.BarCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qv;
    fuzz::Prepare();
    SettingsStore store;
    if (!store.FromText(fuzz::Input(data, size))) return 0;
    const int sections = static_cast<int>(store.ReadSections().size());
    Model model;
    LoadFromRegistry(model.m, store, kPath);
    CheckModel(model.m, 2 + sections);
    LoadFromIni(model.m, store);
    CheckModel(model.m, 2 + sections);

    // What the model now holds is saved and read back into a fresh model unchanged.
    SettingsStore saved;
    SaveToRegistry(model.m, saved, kPath);
    SaveToIni(model.m, saved);
    Model again;
    LoadFromRegistry(again.m, saved, kPath);
    QV_FUZZ_CHECK(again.m.BarCount() == model.m.BarCount());
    for (int i = 0; i < model.m.BarCount(); ++i) {
        QV_FUZZ_CHECK(again.m.Bar(i).Caption() == model.m.Bar(i).Caption());
        QV_FUZZ_CHECK(again.m.Bar(i).Visible() == model.m.Bar(i).Visible());
        QV_FUZZ_CHECK(again.m.Bar(i).ItemLinks().Count() == model.m.Bar(i).ItemLinks().Count());
    }
    LoadFromIni(again.m, saved);
    CheckModel(again.m, model.m.BarCount());
    return 0;
}
