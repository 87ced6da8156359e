// The bar managers' input routing sees every key and mouse event of the program. Mouse moves and
// keys that are no shortcut must cost next to nothing; a shortcut is searched over the main
// window's whole bar definition (every menu with its sub-menus, then the toolbars).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarRouting.h"
#include "commands/BarModel.h"
#include "commands/CommandBars.h"
#include "commands/Commands.h"

namespace {

using namespace qv;

// A bar over one part of the definition: its links, each an item with the links of its sub-menu.
struct Node {
    // Owned by the manager. It may be null, which RunIn and CollectShortCuts allow for, but
    // LinkItem needs it set for the top links of a bar.
    TuxBarItem* Item = nullptr;
    std::vector<Node> Children;
};

// Searches depth first, each item before its sub-menu, and stops at the first enabled match. A
// disabled match does not end the search. The item found is only reported and not executed, so the
// benchmark times the search alone.
bool RunIn(const std::vector<Node>& nodes, int shortCut) {
    for (const Node& n : nodes) {
        if (n.Item != nullptr && n.Item->ShortCut() == shortCut && n.Item->Enabled()) return true;
        if (RunIn(n.Children, shortCut)) return true;
    }
    return false;
}

struct DefinitionBar : BarLinksPort {
    bool mainMenu = false;
    std::vector<Node> links;
    bool IsMainMenu() const override { return mainMenu; }
    bool Visible() const override { return true; }
    bool RunShortCut(int ShortCut) override { return RunIn(links, ShortCut); }
    int LinkCount() const override { return static_cast<int>(links.size()); }
    const TuxBarItem& LinkItem(int Index) const override { return *links[static_cast<std::size_t>(Index)].Item; }
    bool IsSubItemLink(int Index) const override { return !links[static_cast<std::size_t>(Index)].Children.empty(); }
    int SelectedLink() const override { return -1; }
    void SelectLink(int) override {}
    void ClickLink(int, bool) override {}
};

// Fixed answers stand in for the window system, so the measurement does not depend on the real
// keyboard, mouse or focus. The shortcut benchmark changes only ctrl.
struct BenchEnvironment : BarInputEnvironment {
    TuxBarManager* manager = nullptr;
    std::vector<BarLinksPort*> bars;
    bool ctrl = false;
    TuxBarManager* KeystrokeManager() override { return manager; }
    std::vector<BarLinksPort*> Bars(TuxBarManager&) override { return bars; }
    BarWindowPort* MainMenuWindow(TuxBarManager&) override { return nullptr; }
    bool FocusedPopupShortCut(int) override { return false; }
    bool FocusedPopupAtKeyboard() override { return false; }
    bool PopupAtMouse(BarPoint) override { return false; }
    bool AnyKeyDown() const override { return true; }
    bool IsKeyDown(int) const override { return true; }
    bool ShiftDown() const override { return false; }
    bool CtrlDown() const override { return ctrl; }
    bool AltDown() const override { return false; }
    bool SomeWindowHasCapture() const override { return false; }
    bool OutsideOpenMenus(BarPoint) const override { return true; }
    bool OverItemControl(BarPoint) const override { return false; }
    bool SubMenuOpening() const override { return false; }
    bool WindowUnderMouseHidden(BarPoint) const override { return false; }
};

// The member order matters: the manager is built from lib and form, the router from lib and env.
// The environment is filled only in the constructor's body and then holds the address of the
// manager, so the object has to stay where it was made.
struct MainWindowBars {
    int form = 0;
    BarLibrary lib;
    TuxBarManager manager{lib, &form};
    std::vector<std::unique_ptr<DefinitionBar>> bars;
    BenchEnvironment env;
    BarInputRouter router{lib, env};

    // The commands are added first because AddEntries looks them up by name. The menu bar is then
    // put before the toolbars, which sets the order of the search.
    MainWindowBars() {
        for (const Command& c : MainCommands()) {
            TuxBarItem& item = manager.AddItem(std::string(c.Name));
            item.SetCaption(std::string(c.Caption));
            item.SetShortCut(TextToShortCut(c.ShortCut));
        }
        auto menuBar = std::make_unique<DefinitionBar>();
        menuBar->mainMenu = true;
        for (const BarDefinition& menu : MainMenuBar()) {
            Node top{&manager.AddItem(menu.Name, 0, "TuxBarSubItem"), {}};
            top.Item->SetCaption(menu.Caption);
            AddEntries(menu.Entries, top.Children);
            menuBar->links.push_back(std::move(top));
        }
        bars.push_back(std::move(menuBar));
        for (const BarDefinition& toolbar : MainToolbars()) {
            auto bar = std::make_unique<DefinitionBar>();
            AddEntries(toolbar.Entries, bar->links);
            bars.push_back(std::move(bar));
        }
        env.manager = &manager;
        // These plain pointers stay valid because the bars live on the heap and belong to the
        // vector of the same object.
        for (auto& b : bars) env.bars.push_back(b.get());
    }
    void AddEntries(const std::vector<BarEntry>& entries, std::vector<Node>& out) {
        for (const BarEntry& e : entries) {
            if (e.Kind == BarEntryKind::Separator || e.Kind == BarEntryKind::List) continue;
            // Commands and drop-downs refer to the item the manager already has, so one item can
            // stand in several menus and toolbars. The other kinds get a new sub-item made from
            // their caption.
            Node n{e.Kind == BarEntryKind::Command || e.Kind == BarEntryKind::DropDown
                       ? manager.FindItemByName(e.Name)
                       : &manager.AddItem(e.Caption, 0, "TuxBarSubItem"),
                   {}};
            // The children are filled in before the node is moved into the list, as n is not to be
            // used afterwards.
            AddEntries(e.Entries, n.Children);
            out.push_back(std::move(n));
        }
    }
};

void BM_BarRoutingMouseMove(benchmark::State& state) {
    MainWindowBars w;
    for (auto _ : state) benchmark::DoNotOptimize(w.router.Mouse(MouseButtonEvent::Move, {10, 10}));
}
BENCHMARK(BM_BarRoutingMouseMove);

void BM_BarRoutingPlainKey(benchmark::State& state) {
    MainWindowBars w;
    for (auto _ : state) {
        // One round is a pair of calls that differ only in the flag, so the reported time covers
        // both. Ctrl, Shift and Alt are all reported as up.
        benchmark::DoNotOptimize(w.router.Key('Q', false));
        benchmark::DoNotOptimize(w.router.Key('Q', true));
    }
}
BENCHMARK(BM_BarRoutingPlainKey);

// The shortcuts of a part of the definition in search order, each once.
void CollectShortCuts(const std::vector<Node>& nodes, std::vector<int>& out) {
    // Walks in the same order as RunIn and keeps the first meeting of each shortcut, where the
    // search would stop: A, B, A gives A, B, so B is the one met last.
    for (const Node& n : nodes) {
        if (n.Item != nullptr && (n.Item->ShortCut() & scCtrl) != 0 &&
            std::find(out.begin(), out.end(), n.Item->ShortCut()) == out.end())
            out.push_back(n.Item->ShortCut());
        CollectShortCuts(n.Children, out);
    }
}

// The Ctrl shortcut that the search meets last: nearly the whole definition is searched.
void BM_BarRoutingShortcutSearch(benchmark::State& state) {
    MainWindowBars w;
    std::vector<int> order;
    // One list serves all bars, so a shortcut already met in a menu is not added again for a
    // toolbar.
    for (auto& b : w.bars) CollectShortCuts(b->links, order);
    // Taking the last element of an empty list would be undefined, so the benchmark ends here with
    // an error.
    if (order.empty()) {
        state.SkipWithError("no Ctrl shortcut in the definition");
        return;
    }
    w.env.ctrl = true;
    // Only the low byte goes to the router as the key; the Ctrl part comes from the environment,
    // which is why ctrl is set first.
    const int key = order.back() & 0xFF;
    for (auto _ : state) benchmark::DoNotOptimize(w.router.Key(key, false));
}
BENCHMARK(BM_BarRoutingShortcutSearch);

// The program's bar model is built at every start and for every Reset (the designed copy).
void BM_BuildBarModel(benchmark::State& state) {
    // The library is shared by all rounds, while each round makes and destroys its own manager;
    // both are within the measured time.
    BarLibrary lib;
    const char form = 0;
    for (auto _ : state) {
        TuxBarManager manager(lib, &form);
        BuildBarModel(manager);
        benchmark::DoNotOptimize(manager.ItemCount());
    }
}
BENCHMARK(BM_BuildBarModel)->Unit(benchmark::kMicrosecond);

}  // namespace
