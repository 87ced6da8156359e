// A scan of a million points in the program's own window (offscreen): from the file to the first
// paint of its document window, the resident memory the open document adds, and the undo of a
// treatment on it with the window's refresh. The scan is corundum-like: a few dozen sharp
// peaks on a sloping background, step 0.0001 degrees from 5 to 105 degrees, written once in the
// two-column ASCII format and in the free-format UDF the program reads.
//
// Also "Autosize Columns" and "Save List As..." of its anchor-scan list.
//
// Counters: rss_growth_MB (resident memory after the first paint minus before the open, the
// document window still open), points (of the working scan).
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "bench/BenchSupport.h"
#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "formats/UdfFile.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/graphics/GraphicsView.h"

namespace {

constexpr int kPoints = 1000001;  // 5 to 105 degrees in steps of 0.0001

qv::TMeasurementParameter CorundumLikeScan() {
    qv::TMeasurementParameter scan;
    qv::InitMeasurementParameter(scan, qv::GetUserSettings());
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 5.0f;
    scan.STEP = 0.0001f;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 105.0f;
    scan.SCANSTEPTIME = 1.0f;
    scan.IOBS.resize(kPoints);
    static constexpr double kPeaks[] = {25.58, 35.15, 37.78, 41.68, 43.36, 46.18, 52.55, 57.50, 59.74, 61.30,
                                        66.52, 68.21, 70.42, 74.30, 76.87, 77.23, 80.70, 83.21, 84.36, 85.14,
                                        86.36, 86.50, 88.99, 89.99, 91.18, 95.24, 98.39, 101.07, 101.38, 103.35};
    for (int i = 0; i < kPoints; ++i) {
        const double x = 5.0 + 0.0001 * i;
        double y = 200.0 + 300.0 / x;
        for (std::size_t k = 0; k < std::size(kPeaks); ++k) {
            const double d = (x - kPeaks[k]) / 0.03;
            if (std::fabs(d) < 40) y += (8000.0 / (1 + k % 7)) / (1 + d * d);
        }
        scan.IOBS[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(y + ((static_cast<std::int64_t>(i) * 7919) % 23) - 11);
    }
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = kPoints;
    return scan;
}

// The two files, written once.
const qv::bench::TempFolder& ScanFiles() {
    static const qv::bench::TempFolder folder;
    static const bool written = [] {
        qv::SilentNotifier quiet;
        const qv::ScopedThreadNotifier scoped(quiet);
        const qv::TMeasurementParameter scan = CorundumLikeScan();
        qv::TOptional options;
        qv::InitOptional(options, qv::GetUserSettings());
        // Two columns, position and count, as x-y exports write them.
        {
            std::string text;
            char buffer[64];
            for (int i = 0; i < kPoints; ++i) {
                char* end = std::to_chars(buffer, buffer + 32, 5.0 + 0.0001 * i, std::chars_format::fixed, 4).ptr;
                *end++ = ' ';
                end = std::to_chars(end, buffer + 64, scan.IOBS[static_cast<std::size_t>(i)]).ptr;
                text.append(buffer, end).append("\r\n");
            }
            std::ofstream(folder.File("corundum.ASC"), std::ios::binary) << text;
        }
        std::int32_t udf = 0;
        qv::ExportUDF(folder.File("corundum.UDF"), scan, options, udf);
        return udf == 0;
    }();
    (void)written;
    return folder;
}

// The resident memory of the process, in megabytes.
double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Notes the first paint of a document window's main graphics once its document holds points:
// watched on the whole application, since the window paints while it opens.
class PaintWatch : public QObject {
public:
    PaintWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted) return false;
        auto* graphics = qobject_cast<qv::GraphicsView*>(watched);
        if (!graphics) return false;
        for (QObject* p = graphics->parent(); p; p = p->parent())
            if (auto* window = qobject_cast<qv::DocumentWindow*>(p)) {
                painted = !window->Doc().Scans[0].IOBS.empty();
                break;
            }
        return false;
    }
};

// The main window of the program, made once.
struct Program {
    qv::bench::TempFolder settings;
    std::ostringstream log;
    qv::LoggingNotifier quiet{log};
    std::unique_ptr<qv::ScopedThreadNotifier> scoped;
    std::unique_ptr<qv::TfrmMain> main;

    Program() {
        ::setenv("QUORVANTA_CONFIG_DIR", settings.File("").c_str(), 1);
        scoped = std::make_unique<qv::ScopedThreadNotifier>(quiet);
        qv::InitialiseProgram();
        qv::GetUserSettings().TemplateDirectory = settings.File("");
        qv::GetUserSettings().StepSizeInterpolation = false;
        qv::GetUserSettings().NumberOfBackRedoSteps = 10;
        main = std::make_unique<qv::TfrmMain>(std::vector<std::string>{});
        main->resize(1600, 1000);
        main->show();
        QApplication::processEvents();
    }

    // Opens the file and waits for the first paint of its main graphics; the window.
    qv::DocumentWindow* OpenAndPaint(const std::string& file) {
        PaintWatch watch;
        main->OpenFile(file);
        qv::DocumentWindow* window = main->ActiveDocumentWindow();
        if (!window) return nullptr;
        WaitFor(watch);
        return window;
    }

    static void WaitFor(const PaintWatch& watch) {
        QElapsedTimer guard;
        guard.start();
        while (!watch.painted && guard.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    void CloseAll() {
        for (qv::DocumentWindow* window : main->DocumentWindows()) window->Controller().Doc().Modified = false;
        if (auto* area = main->findChild<QMdiArea*>()) area->closeAllSubWindows();
        QApplication::processEvents();
        QApplication::processEvents();
        ::malloc_trim(0);
    }
};

std::unique_ptr<Program> g_program;

Program& TheProgram() {
    if (!g_program) g_program = std::make_unique<Program>();
    return *g_program;
}

// The two-column scan, open alone and painted; none (the benchmark skipped) when it did not open.
qv::DocumentWindow* OpenAlone(Program& program, benchmark::State& state) {
    program.CloseAll();
    qv::DocumentWindow* window = program.OpenAndPaint(ScanFiles().File("corundum.ASC"));
    if (!window) state.SkipWithError("the file did not open");
    return window;
}

void OpenToFirstPaint(benchmark::State& state, const char* name) {
    const std::string file = ScanFiles().File(name);
    Program& program = TheProgram();
    program.CloseAll();
    double growth = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        const double before = ResidentMB();
        qv::DocumentWindow* window = program.OpenAndPaint(file);
        if (!window) {
            state.SkipWithError("the file did not open");
            return;
        }
        state.PauseTiming();
        growth = ResidentMB() - before;
        points = window->Doc().Scans[0].IOBS.size();
        program.CloseAll();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth;
    state.counters["points"] = static_cast<double>(points);
}

void BM_OpenMillionPointAscToFirstPaint(benchmark::State& state) { OpenToFirstPaint(state, "corundum.ASC"); }
BENCHMARK(BM_OpenMillionPointAscToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_OpenMillionPointUdfToFirstPaint(benchmark::State& state) { OpenToFirstPaint(state, "corundum.UDF"); }
BENCHMARK(BM_OpenMillionPointUdfToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A treatment's undo step on the open scan (its snapshot taken as every treatment takes it, the
// counts then changed as a smoothing changes them), then the undo with the window's refresh up to
// its next paint.
void BM_UndoTreatmentOnMillionPoints(benchmark::State& state) {
    Program& program = TheProgram();
    qv::DocumentWindow* window = OpenAlone(program, state);
    if (!window) return;
    qv::DocumentController& controller = window->Controller();
    for (auto _ : state) {
        state.PauseTiming();
        controller.DoUndoBackUp("Smoothing");
        for (std::int32_t& count : controller.Doc().Scans[0].IOBS) count += 1;
        window->DocumentChanged();
        QApplication::processEvents();
        if (!controller.Doc().CanUndo()) {
            state.SkipWithError("no undo step was taken");
            break;
        }
        state.ResumeTiming();
        {
            PaintWatch watch;
            controller.ExecuteUndo();
            Program::WaitFor(watch);
        }
    }
    program.CloseAll();
}
BENCHMARK(BM_UndoTreatmentOnMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// "Autosize Columns" of the anchor-scan list of the open million-point scan.
void BM_AutosizeAnchorListOnMillionPoints(benchmark::State& state) {
    Program& program = TheProgram();
    qv::DocumentWindow* window = OpenAlone(program, state);
    if (!window) return;
    for (auto _ : state) window->Panes().AutoSizeColumns(qv::ListKind::Anchor);
    program.CloseAll();
}
BENCHMARK(BM_AutosizeAnchorListOnMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// "Save List As..." of that list, as text with tabs (every row is written).
void BM_SaveAnchorListOnMillionPoints(benchmark::State& state) {
    Program& program = TheProgram();
    qv::DocumentWindow* window = OpenAlone(program, state);
    if (!window) return;
    const std::string file = ScanFiles().File("anchor.TXT");
    window->Panes().ChooseSaveListFile = [file](const std::string&) {
        return std::optional<std::pair<std::string, int>>(std::make_pair(file, 1));
    };
    for (auto _ : state) window->Panes().SaveList(qv::ListKind::Anchor);
    std::ifstream written(file, std::ios::binary | std::ios::ate);
    state.counters["file_MB"] = static_cast<double>(written.tellg()) / (1024.0 * 1024.0);
    program.CloseAll();
}
BENCHMARK(BM_SaveAnchorListOnMillionPoints)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The program's windows go before the application object.
    if (g_program) {
        g_program->CloseAll();
        g_program->main.reset();
        qv::FinaliseProgram();
        g_program.reset();
    }
    return 0;
}
