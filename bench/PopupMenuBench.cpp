// Opening the program's View menu from the main menu bar to its first frame offscreen: the
// popup window made, its controls measured, placed and laid out, and the menu painted once into
// an image, then closed again (the target is under 5 ms). Plain and with the slide animation,
// whose first frame is the picture painted once.
#include <QCoreApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

#include "WidgetBenchMain.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "commands/BarModel.h"
#include "bars/BarExtItems.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/DropDownList.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/MenuControls.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubMenuControl.h"

namespace {

using namespace qv;

void OpenViewMenu(benchmark::State& State, TuxBarMenuAnimations Animation) {
    BarLibrary library;
    RegisterItemControls(library);
    BarTimers timers;
    RegisterMenuControls(library);
    BarMenuWindows windows(library, timers);
    const char form = 0;
    auto manager = std::make_unique<TuxBarManager>(library, &form);
    BuildBarModel(*manager);
    manager->SetStyle(bmsStandard);
    manager->MenuAnimations = Animation;
    TuxBar* bar = manager->FindBar("Main Menu");
    TuxBarSubItem* view = nullptr;
    for (int i = 0; i < bar->ItemLinks().Count() && view == nullptr; ++i)
        if (auto* s = dynamic_cast<TuxBarSubItem*>(bar->ItemLinks()[i]->Item()); s != nullptr && s->Caption() == "&View")
            view = s;
    if (view == nullptr) {
        State.SkipWithError("no View menu");
        return;
    }
    QImage image;
    for (auto _ : State) {
        auto* w = new TuxBarSubMenuControl(*manager, view->ItemLinks());
        w->RequestedPos = {40, 20};
        w->OwnerHeight = 20;
        w->Animating = true;
        w->Popup();
        if (image.size() != w->size()) image = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
        w->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        w->ClosePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    manager.reset();
}

void BM_OpenViewMenu(benchmark::State& State) { OpenViewMenu(State, maNone); }
void BM_OpenViewMenuAnimated(benchmark::State& State) { OpenViewMenu(State, maSlide); }
BENCHMARK(BM_OpenViewMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenViewMenuAnimated)->Unit(benchmark::kMillisecond);

// A font-name combo on a toolbar dropped down the first time with 1000 font families: the list
// filled and sorted, the list window made, sized, placed and painted once (the target is under
// 50 ms). The names are the system's families repeated with a number, so the count is fixed.
void BM_FontComboFirstDropDown(benchmark::State& State) {
    const int count = static_cast<int>(State.range(0));
    std::vector<BarFontFamily> system = SystemFontFamilies();
    if (system.empty()) system.push_back({"Sans", true});
    std::vector<BarFontFamily> families;
    for (int i = 0; i < count; ++i) {
        const BarFontFamily& f = system[static_cast<std::size_t>(i) % system.size()];
        families.push_back({f.Name + " " + std::to_string(count - i), f.TrueType});
    }
    BarLibrary library;
    RegisterItemControls(library);
    BarExtItemsUnit unit(library);
    unit.Start();
    BarTimers timers;
    RegisterMenuControls(library);
    BarMenuWindows windows(library, timers);
    const char form = 0;
    TuxBarManager manager(library, &form);
    manager.SetStyle(bmsStandard);
    TuxBar& bar = manager.AddBar("Format");
    QImage image;
    for (auto _ : State) {
        State.PauseTiming();
        auto& combo = manager.Add<TuxBarFontNameCombo>("font", 0);
        combo.FontSource = [&] { return families; };
        bar.ItemLinks().Add().SetItem(&combo);
        PlainBarControl toolbar(manager, bar.ItemLinks());
        toolbar.AdjustBarSize();
        auto* control = dynamic_cast<TuxBarComboControl*>(bar.ItemLinks()[0]->Control());
        State.ResumeTiming();
        control->SetFocused(true);
        control->SetDroppedDown(true);
        BarDropDownList* list = control->List();
        if (list == nullptr) {
            State.SkipWithError("no list");
            break;
        }
        if (image.size() != list->size()) image = QImage(list->size(), QImage::Format_ARGB32_Premultiplied);
        list->render(&image);
        benchmark::DoNotOptimize(image.constBits());
        State.PauseTiming();
        control->SetDroppedDown(false);
        bar.ItemLinks().Clear();
        manager.DeleteItem(combo);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        State.ResumeTiming();
    }
    unit.Stop();
}
BENCHMARK(BM_FontComboFirstDropDown)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }
