// The isolines view of 100 scans of 10^4 points each: loading the grid into the chart (the grid
// checks and one chart call per cell) and drawing it into a 1600 x 1000 off-screen image, as zones
// with contour lines in the plane and as a shaded, meshed surface. The plane is drawn from a grid
// reduced to one cell per pixel column, the surface from at most 160 x 80 cells.
#include <cmath>

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "core/MeasurementParameter.h"
#include "core/UserSettings.h"
#include "document/Document.h"
#include "graphics/IsoView.h"
#include "ui/graphics/IsoChartWidget.h"
#include "GuiApplication.h"

namespace qv {
namespace {

using bench::Application;

// Scans whose peaks move a little from scan to scan, over a noisy background.
void FillScans(Document& doc, int scans, int points) {
    doc.Scans.resize(static_cast<std::size_t>(scans));
    for (int k = 0; k < scans; ++k) {
        TMeasurementParameter& s = doc.Scans[static_cast<std::size_t>(k)];
        InitMeasurementParameter(s, qv::GetUserSettings());
        s.SCANVISIBLE = true;
        s.STARTPOSITION = s.STARTPOSITIONORG = 10;
        s.STEP = 0.005f;
        s.ENDPOSITION = s.ENDPOSITIONORG = 10 + s.STEP * static_cast<float>(points - 1);
        s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = points;
        s.SCANSTEPTIME = 1;
        for (int i = 0; i < points; ++i) {
            const double x = 10 + s.STEP * i;
            double y = 100 + 20 * std::sin(i * 0.7 + k);
            for (int p = 0; p < 12; ++p) {
                const double d = (x - (12 + 3.1 * p + 0.01 * k)) / 0.06;
                y += (1000 + 700 * p % 5000) * std::exp(-d * d);
            }
            s.IOBS.push_back(static_cast<int>(y));
        }
    }
    doc.Options.INTENSCALE = 1;
    doc.Options.INTENUNITS = false;
    doc.Options.BACKCOLOR = 0xFFFFFF;
    doc.Options.ISOMESHTOPCOLOR = 0x202020;
    doc.Options.ISOMESHBOTCOLOR = 0x808080;
    doc.Options.CONTOURINCOLOR = false;
}

struct NoHost : IsoViewHost {
    void HideScrollBars() override {}
    void SetWaitCursor(bool) override {}
    void ShowAnalyzeView() override {}
    void ShowChart() override {}
    void RepaintSecondGraphics() override {}
    void ClearPositionReadouts() override {}
};

// Arg: 0 zones and contour lines in the plane, 1 shaded and meshed surface with zones.
void BM_IsolinesLoadAndDraw(benchmark::State& state) {
    Application();
    Document doc(1, qv::GetUserSettings());
    FillScans(doc, 100, 10000);
    const bool surface = state.range(0) == 1;
    doc.Options.ISOZONED = true;
    doc.Options.ISOCONTOUR = !surface;
    doc.Options.ISOSHADED = doc.Options.ISOMESHED = surface;
    GraphicsViewState view;
    NoHost host;
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        IsoChartEngine chart;
        doc.Views.MainView = kViewAnalyze;
        SetIsoView(doc, view, chart, host, "");
        RenderIsoChart(chart, image, 1600, 1000);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_IsolinesLoadAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
