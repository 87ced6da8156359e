// Painting the views. The analyze view of a long scan: 10^5 points with a calculated profile and a
// background, 200 peaks, into a 1600 x 1000 off-screen image. The curves are decimated per pixel
// column, so the cost follows the width of the image, not the length of the scan.
#include <cmath>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <benchmark/benchmark.h>

#include "core/MeasurementParameter.h"
#include "core/UserSettings.h"
#include "core/DocumentOptions.h"
#include "document/Document.h"
#include "refdb/ReferencePattern.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/reports/PrintPreview.h"
#include "graphics/PlotAxes.h"
#include "GuiApplication.h"

namespace qv {
namespace {

// Builds a synthetic scan in the document's first scan slot, together with a matching peak table,
// so that the benchmarks in this file all paint the same repeatable data. Peak k sits at 6 + 0.7k,
// so 200 peaks reach 146. The scan starts at 5 and its end follows from the point count: 10^4
// points stop just below 20 and cover only the first 19 peak centres, 10^5 points reach about 155
// and cover them all. The intensity vectors are appended to, so they must be empty on entry.
void FillDocument(Document& doc, int points, int peaks) {
    TMeasurementParameter& s = doc.Scans[0];
    InitMeasurementParameter(s, qv::GetUserSettings());
    s.STARTPOSITION = s.STARTPOSITIONORG = 5;
    s.STEP = 0.0015f;
    s.ENDPOSITION = s.ENDPOSITIONORG = 5 + s.STEP * static_cast<float>(points - 1);
    s.NOOFDATAPOINTS = s.NOOFDATAPOINTSORG = points;
    s.SCANSTEPTIME = 1;
    s.MPLINECOLOR = 0xFF0000;
    TPeakTable& p = *doc.PeakTable;
    p.NOOFPEAKS = peaks;
    // The peak table is filled from index 1, and NOOFPEAKS is the last index used, not one past
    // it.
    for (int k = 1; k <= peaks; ++k) {
        p.TWOTHETA[k] = 6 + 0.7f * static_cast<float>(k);
        // Spreads the heights over 1000 to 9999 without a random source: k = 1 gives 8919, k = 2
        // gives 7838.
        p.PEAKHEIGHT[k] = static_cast<float>(1000 + (k * 7919) % 9000);
        p.PEAKBACKGR[k] = 200;
        p.FWHM[k] = 0.08f;
        p.INCLUDED[k] = k % 3 != 0;
    }
    for (int i = 0; i < points; ++i) {
        const double x = 5 + s.STEP * i;
        double y = 200 + 30 * std::sin(i * 0.9);
        // Inverts the position formula of the peak table: x = 7.4 gives 1.4 / 0.7 = 2, the peak at
        // 7.4. Adding only the nearest peak loses nothing visible, since halfway between two peaks
        // d is 7 and exp(-49) vanishes. It also keeps the fill linear in the number of points.
        const int nearest = static_cast<int>(std::lround((x - 6) / 0.7));
        // Left of the first peak and right of the last one the rounded index falls outside the
        // table (x = 5 gives -1), and only background remains.
        if (nearest >= 1 && nearest <= peaks) {
            const double d = (x - p.TWOTHETA[nearest]) / 0.05;
            y += p.PEAKHEIGHT[nearest] * std::exp(-d * d);
        }
        s.IOBS.push_back(static_cast<int>(y));
        s.ICALC.push_back(static_cast<int>(y) + 5);
        s.IBACKGR.push_back(200);
    }
    // Fixed limits that enclose the data: the background never drops below 170, and the highest
    // possible peak stays below 10230. A change to the heights or the background above has to keep
    // within them.
    s.IMINORG = 150;
    s.IMAXORG = 10500;
    TOptional& o = doc.Options;
    o.INTENSCALE = 1, o.ANGLESCALE = 2, o.LINE = true, o.PEAKDISPLAY = 0, o.RADIATION = 1.540598f;
    o.BORDERWIDTH = o.TICKWIDTH = o.HISTOWIDTH = o.SCANLINEWIDTH = 1;
    o.HIDEPROF = o.HIDEBACKGROUND = false;
    o.BACKCOLOR = 0xFFFFFF, o.GRAFBACKCOLOR = 0xF8F8F8, o.ICALCCOLOR = 0x0000FF, o.IBACKCOLOR = 0x00AA00;
    // A default choice of views; the benchmarks of other views overwrite one of the two after the
    // fill.
    doc.Views = {kViewAnalyze, 5};
}

using bench::Application;

void BM_PaintAnalyzeView(benchmark::State& state) {
    // Comes before any painting, because Qt needs a QGuiApplication for fonts and text. Repeated
    // calls cost nothing, as the object is a function-local static.
    Application();
    Document doc(1, qv::GetUserSettings());
    FillDocument(doc, static_cast<int>(state.range(0)), 200);
    // The document and the image are made outside the loop, so only the painting is timed.
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        RenderMainGraphics(doc, image, 1600, 1000, false, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintAnalyzeView)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The difference plot and the zoom overview of the same scans into a 1600 x 300 image.
void BM_PaintSecondGraphics(benchmark::State& state) {
    Application();
    Document doc(1, qv::GetUserSettings());
    FillDocument(doc, static_cast<int>(state.range(0)), 200);
    // The second argument of each pair is the view number, the first the number of points.
    doc.Views.SecondaryView = static_cast<std::uint8_t>(state.range(1));
    doc.Options.DIFFSCALE = true;
    QImage image(1600, 300, QImage::Format_RGB32);
    for (auto _ : state) {
        RenderSecondGraphics(doc, image, 1600, 300, false, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintSecondGraphics)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 5})
    ->Args({1000000, 5})
    ->Unit(benchmark::kMillisecond);

// The multi-scan views: 10 scans of 10^5 points (2D, 3D solid, compare) into 1600 x 1000.
void BM_PaintMultiScanView(benchmark::State& state) {
    Application();
    Document doc(1, qv::GetUserSettings());
    FillDocument(doc, 100000, 200);
    for (int k = 1; k < 10; ++k) {
        // Copies the filled scan, so all ten curves coincide in position and counts and differ
        // only in colour.
        doc.Scans.push_back(doc.Scans[0]);
        doc.Scans.back().MPLINECOLOR = 0x101010 * k;
    }
    for (TMeasurementParameter& s : doc.Scans) s.SCANVISIBLE = true;
    doc.Rescale3D();
    TOptional& o = doc.Options;
    o.D3BOX = 10, o.D3XV = 5, o.D3YV = 5, o.D3VIEWBOXWIDTH = 100, o.D3SOLID = true, o.D3FILLCOLORCHANGE = 4;
    doc.Views.MainView = static_cast<std::uint8_t>(state.range(0));
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        RenderMainGraphics(doc, image, 1600, 1000, false, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintMultiScanView)->Arg(kView2D)->Arg(kView3D)->Arg(kViewCompare)->Unit(benchmark::kMillisecond);

// The pattern graphs with a residue of 10^6 points and 20 patterns of 100 lines, into 1600 x 1000
// (the pattern view) and 1600 x 300 (the additional graphics).
void BM_PaintPatternGraphs(benchmark::State& state) {
    Application();
    Document doc(1, qv::GetUserSettings());
    FillDocument(doc, 1000000, 200);
    TMeasurementParameter& s = doc.Scans[0];
    s.IRESIDUAL = s.IOBS;
    doc.Options.RESIDUEDISPLAY = rdBoth;
    for (int k = 0; k < 20; ++k) {
        TAcceptedPattern entry;
        entry.Pattern = NewReferencePattern();
        // The line positions fall from 8 to about 1.34, and each further pattern is shifted by
        // 0.001, so the 20 patterns nearly overlap without coinciding. The intensities run from 10
        // to 99.
        for (int i = 0; i < 100; ++i)
            entry.Pattern->AddLine(8.0f / (1 + 0.05f * static_cast<float>(i)) - 0.001f * static_cast<float>(k),
                                   static_cast<std::int16_t>(10 + (i * 37) % 90), 1, 0, 0);
        entry.Pattern->UpdateMaxIntensity();
        entry.VISIBLE = true, entry.ScaleFactor = 1, entry.LINECOLOR = 0x0000FF;
        doc.SearchParameter.Patterns.push_back(std::move(entry));
    }
    // Runs after the pattern loop, and the TMINORG and TMAXORG limits are copied only after this
    // call.
    doc.GetSPTMaxOrg();
    doc.SearchParameter.TMIN = doc.SearchParameter.TMINORG, doc.SearchParameter.TMAX = doc.SearchParameter.TMAXORG;
    const int style = static_cast<int>(state.range(0));
    // One argument selects both the target and the view: -1 paints the main graphics, any other
    // value is the number of the secondary view.
    const bool main = style < 0;
    if (main) doc.Views.MainView = kViewPattern;
    else doc.Views.SecondaryView = static_cast<std::uint8_t>(style);
    QImage image(1600, main ? 1000 : 300, QImage::Format_RGB32);
    for (auto _ : state) {
        if (main) RenderMainGraphics(doc, image, 1600, 1000, false, false);
        else RenderSecondGraphics(doc, image, 1600, 300, false, false);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintPatternGraphs)->Arg(-1)->Arg(2)->Arg(3)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// One print-preview layout: the paint callback renders both graphics of a 10^5-point scan with
// 200 peaks into the two pictures (share 0.7), then the page with header and footer is laid out
// on a 1600 x 1000 image.
void BM_PrintPreviewLayout(benchmark::State& state) {
    Application();
    Document doc(1, qv::GetUserSettings());
    FillDocument(doc, 100000, 200);
    GraphicsMetafiles pictures;
    GraphicsPageContent content;
    content.Metafiles = &pictures;
    content.FileName = "CORUNDUM.RD";
    content.PercentMainGraphics = 70;
    content.GraphicsReady = true;
    // The callback holds references to the document and the pictures, so both must outlive the
    // content. Each call assigns fresh QPicture objects, so nothing recorded for an earlier layout
    // remains, and stores the size beside each picture.
    content.Prepare = [&doc, &pictures](float share) {
        const AreaSize a = MetafileSize(1024, 768, share, true);
        pictures.Additional = QPicture();
        RenderSecondGraphics(doc, pictures.Additional, a.W, a.H, true, false);
        pictures.AdditionalSize = QSize(a.W, a.H);
        const AreaSize m = MetafileSize(1024, 768, share, false);
        pictures.Main = QPicture();
        RenderMainGraphics(doc, pictures.Main, m.W, m.H, true, false);
        pictures.MainSize = QSize(m.W, m.H);
    };
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        // Wipes the page of the previous pass; this fill is part of the measured time.
        image.fill(Qt::white);
        QPainter painter(&image);
        benchmark::DoNotOptimize(PaintGraphicsPage(painter, 1600, 1000, {288, 201}, content));
    }
}
BENCHMARK(BM_PrintPreviewLayout)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
