// Start-up of the main window as far as its first show (offscreen), the initialisation of the
// program's registries and settings included; the splash is left out ("/Q"), as its own
// painting is not part of the start-up path that the user waits for. Beside it the same start
// with the bar definition built from plain Qt menus and toolbars.
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sstream>

#include "WidgetBenchMain.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "commands/CommandBars.h"
#include "commands/Commands.h"
#include "ui/common/CommandIcons.h"
#include "bench/BenchSupport.h"
#include "core/Notifier.h"

namespace {

// Each round: the program's initialisation, a window made by MakeWindow shown once, the
// finalisation; in a fresh settings folder with the messages kept quiet.
template <class MakeWindow>
void StartUpRounds(benchmark::State& state, MakeWindow Make) {
    const qv::bench::TempFolder folder;
    ::setenv("QUORVANTA_CONFIG_DIR", folder.File("").c_str(), 1);
    std::ostringstream log;
    qv::LoggingNotifier quiet(log);
    qv::ScopedThreadNotifier scoped(quiet);
    for (auto _ : state) {
        qv::InitialiseProgram();
        {
            const auto main = Make();
            main->show();
            QApplication::processEvents();
        }
        qv::FinaliseProgram();
    }
}

void BM_StartUpToShownMainWindow(benchmark::State& state) {
    StartUpRounds(state, [] { return std::make_unique<qv::TfrmMain>(std::vector<std::string>{"/Q"}); });
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

// The yardstick of the start-up above: the same initialisation and the same bar definition
// (every command's action with its picture, the 11 menus, the toolbars on their sides, the
// hidden ones hidden) built with Qt's own QMenuBar and QToolBar in a bare QMainWindow. The
// program's start should stay within 1.1 times this.
class PlainBarsWindow : public QMainWindow {
public:
    PlainBarsWindow() {
        resize(1024, 768);
        setCentralWidget(new QMdiArea(this));
        for (const qv::Command& c : qv::MainCommands()) {
            auto* a = new QAction(QString::fromLatin1(c.Caption.data(), static_cast<int>(c.Caption.size())), this);
            a->setIcon(qv::CommandIcon(qv::ImageKeyOf(c)));
            a->setStatusTip(QString::fromLatin1(c.Hint.data(), static_cast<int>(c.Hint.size())));
            if (!c.ShortCut.empty())
                a->setShortcut(
                    QKeySequence(QString::fromLatin1(c.ShortCut.data(), static_cast<int>(c.ShortCut.size()))));
            actions_.emplace(std::string(c.Name), a);
            addAction(a);
        }
        for (const qv::BarDefinition& def : qv::MainMenuBar())
            Fill(*menuBar()->addMenu(QString::fromStdString(def.Caption)), def.Entries);
        for (const qv::BarDefinition& def : qv::MainToolbars()) {
            auto* bar = new QToolBar(QString::fromStdString(def.Caption), this);
            bar->setIconSize(QSize(16, 16));
            addToolBar(def.Side == qv::DockSide::Left     ? Qt::LeftToolBarArea
                       : def.Side == qv::DockSide::Right  ? Qt::RightToolBarArea
                       : def.Side == qv::DockSide::Bottom ? Qt::BottomToolBarArea
                                                          : Qt::TopToolBarArea,
                       bar);
            for (const qv::BarEntry& e : def.Entries) {
                if (e.Kind == qv::BarEntryKind::Separator) bar->addSeparator();
                else if (QAction* a = Action(e.Name)) bar->addAction(a);
            }
            if (!def.Visible || def.Side == qv::DockSide::Floating) bar->hide();
        }
    }

private:
    QAction* Action(const std::string& Name) const {
        const auto it = actions_.find(Name);
        return it == actions_.end() ? nullptr : it->second;
    }
    void Fill(QMenu& Menu, const std::vector<qv::BarEntry>& Entries) {
        for (const qv::BarEntry& e : Entries) {
            switch (e.Kind) {
                case qv::BarEntryKind::Separator: Menu.addSeparator(); break;
                case qv::BarEntryKind::Submenu:
                    Fill(*Menu.addMenu(QString::fromStdString(e.Caption)), e.Entries);
                    break;
                case qv::BarEntryKind::Inert: Menu.addAction(QString::fromStdString(e.Caption)); break;
                default:
                    if (QAction* a = Action(e.Name)) Menu.addAction(a);
                    break;
            }
        }
    }
    std::map<std::string, QAction*> actions_;
};

void BM_StartUpBaselinePlainQtBars(benchmark::State& state) {
    StartUpRounds(state, [] { return std::make_unique<PlainBarsWindow>(); });
}
BENCHMARK(BM_StartUpBaselinePlainQtBars)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }
