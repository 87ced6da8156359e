// One mouse move over the main graphics with the hairline, the read-outs and the spectral lines
// on: the gesture dispatch over a scan of 10^6 points in a 1600 x 1000 view, and the feedback
// painted where the overlay lies over a copy of the off-screen picture (the picture itself is
// not drawn again). The aim is well under 5 ms a move.
#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "document/DocumentController.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "core/Notifier.h"
#include "graphics/MainGraphicsMouse.h"
#include "numerics/SingleMath.h"
#include "params/GridSettingsContainer.h"
#include "ui/graphics/MouseOverlay.h"
#include "GuiApplication.h"

namespace qv {
namespace {

void FillScan(Document& doc, int points) {
    TMeasurementParameter& s = doc.Scans[0];
    InitMeasurementParameter(s, qv::GetUserSettings());
    s.STARTPOSITION = s.STARTPOSITIONORG = 5;
    s.STEP = 0.0001f;
    s.ENDPOSITION = s.ENDPOSITIONORG = 5 + s.STEP * static_cast<float>(points - 1);
    s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = points;
    s.SCANSTEPTIME = 1;
    s.SCANAXIS = 0;
    s.IOBS.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) s.IOBS[static_cast<std::size_t>(i)] = 200 + static_cast<int>(100 * std::sin(i * 0.001));
    s.IMINORG = s.IMIN = 100, s.IMAXORG = s.IMAX = 300;
    s.IMINVISIBLE = 0, s.IMAXVISIBLE = 400;
    TOptional& o = doc.Options;
    o.INTENSCALE = 1, o.RADIATION = 1.540598f, o.KALPHA2 = 1.544426f, o.KA2KA1RATIO = 0.5f;
    o.CROSS = true, o.BACKCOLOR = 0xFFFFFF;
    doc.SpectralLinesOn = true;
    doc.Views.MainView = kViewAnalyze;
}

void BM_MainGraphicsMouseMove(benchmark::State& state) {
    bench::Application();
    MainWindowServices main;
    DocumentFileChooser chooser;
    DocumentView view;
    RandomSource random;
    TGridSettingsContainer layouts(qv::UserRegistry());
    DocumentController controller(main, chooser, view,
                                  WorkContext{qv::GetUserSettings(), qv::UserRegistry(), GetNotifier(), random}, layouts);
    FillScan(controller.Doc(), static_cast<int>(state.range(0)));
    MainGraphicsMouse mouse(controller);
    constexpr int W = 1600, H = 1000;
    mouse.SetSize(W, H);
    QImage picture(W, H, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QImage screen = picture.copy();
    MouseOverlay shown;
    MouseInput in;
    in.Button = MouseButton::None;
    in.Y = H / 2;
    int x = 200;
    for (auto _ : state) {
        in.X = x;
        x = x >= 1500 ? 200 : x + 7;
        const MouseFeedback fb = mouse.Move(in);
        const MouseOverlay next = OverlayOf(fb);
        const QRegion dirty = OverlayRegion(shown) + OverlayRegion(next);
        shown = next;
        QPainter painter(&screen);
        painter.setClipRegion(dirty);
        painter.drawImage(QPoint(0, 0), picture);
        PaintMouseOverlay(painter, shown, 0xFFFFFF);
        benchmark::DoNotOptimize(fb.Position);
    }
}
BENCHMARK(BM_MainGraphicsMouseMove)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv
