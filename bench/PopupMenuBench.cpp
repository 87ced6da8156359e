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
#include "ui/bars/BarTimers.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubMenuControl.h"

namespace {

using namespace qv;

void OpenViewMenu(benchmark::State& State, TuxBarMenuAnimations Animation) {
    BarLibrary library;
    RegisterItemControls(library);
    BarTimers timers;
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

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }
