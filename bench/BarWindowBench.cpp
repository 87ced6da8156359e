// Laying out and painting a bar window of the program's bar model into an image with the
// pictures already rendered (a repaint): the Standard Toolbar docked at the top and the Tool
// Palette docked left, each through its item controls and the window's paint; and the hit test
// that finds the bar window under the cursor.
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetBenchMain.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "ui/bars/CustomizingWindows.h"
#include "ui/bars/PlainBarControl.h"

namespace {

using namespace qv;

struct Model {
    BarLibrary library;
    const char form = 0;
    std::unique_ptr<TuxBarManager> manager;
    std::vector<std::string> images;
    Model() {
        RegisterItemControls(library);
        manager = std::make_unique<TuxBarManager>(library, &form);
        BuildBarModel(*manager);
        for (int i = 0; i < manager->ItemCount(); ++i) {
            TuxBarItem& item = manager->Item(i);
            const Command* cmd = FindCommand(item.Name);
            if (cmd == nullptr || ImageKeyOf(*cmd).empty()) continue;
            images.emplace_back(ImageKeyOf(*cmd));
            item.SetImageIndex(static_cast<std::int32_t>(images.size() - 1));
        }
    }
};

void PaintBarWindow(benchmark::State& State, const char* Bar, BarDock Dock) {
    static Model model;
    PlainBarControl window(*model.manager, model.manager->FindBar(Bar)->ItemLinks());
    window.Images = model.images;
    window.DockingStyle = Dock;
    window.AdjustBarSize();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    window.render(&image);  // warms the picture cache
    for (auto _ : State) {
        window.CalcControlsPositions();
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_StandardToolbarWindow(benchmark::State& State) { PaintBarWindow(State, "Standard Toolbar", BarDock::Top); }
void BM_ToolPaletteWindow(benchmark::State& State) { PaintBarWindow(State, "Tool Palette", BarDock::Left); }
BENCHMARK(BM_StandardToolbarWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolPaletteWindow)->Unit(benchmark::kMicrosecond);

// Finding the bar window under the cursor, as a command dragged in customising mode does on
// every move, in an application that has many other widgets (Range: their number).
void BM_BarWindowUnderCursor(benchmark::State& State) {
    static Model model;
    QWidget form;
    for (int i = 0; i < State.range(0); ++i) new QWidget(&form);
    PlainBarControl standard(*model.manager, model.manager->FindBar("Standard Toolbar")->ItemLinks());
    PlainBarControl palette(*model.manager, model.manager->FindBar("Tool Palette")->ItemLinks());
    for (PlainBarControl* w : {&standard, &palette}) {
        w->Images = model.images;
        w->AdjustBarSize();
    }
    standard.move(0, 0);
    palette.move(0, standard.height() + 10);
    standard.show();
    palette.show();
    const QPoint at = palette.mapToGlobal(QPoint(palette.width() / 2, palette.height() / 2));
    for (auto _ : State) benchmark::DoNotOptimize(BarWindowAt(*model.manager, at));
    if (BarWindowAt(*model.manager, at) != &palette) State.SkipWithError("the palette was not found");
}
BENCHMARK(BM_BarWindowUnderCursor)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }
