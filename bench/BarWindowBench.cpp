// Laying out and painting a bar window of the program's bar model into an image with the
// pictures already rendered (a repaint): the Standard Toolbar docked at the top and the Tool
// Palette docked left, each through its item controls and the window's paint.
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

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }
