// Shows the program's toolbars as toolbar windows on a form with a top and a left dock site: the
// Standard Toolbar docked at the top (its mark hot, with its hint), the Tool Palette docked at the
// left, the Display Toolbar and the Pattern Toolbar floating (one of them sized narrow), in one
// manager style. With a file name the whole screen is written to it once the windows are shown.
//   quorvanta_toolbar_showcase [standard|enhanced|flat] [<out.png>]
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarHints.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/ButtonControl.h"
#include "bars/DockSites.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarHintWidget.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/ToolbarWindow.h"

namespace {

using namespace qv;

struct MarkCursor : BarHintEnvironment {
    BarPoint At;
    Selected SelectedItemControl(const TuxBarManager&) const override { return {}; }
    BarPoint CursorPos() const override { return At; }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TuxBarManagerStyle style = bmsEnhanced;
    if (argc > 1 && std::strcmp(argv[1], "standard") == 0) style = bmsStandard;
    if (argc > 1 && std::strcmp(argv[1], "flat") == 0) style = bmsFlat;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    BarLibrary library;
    RegisterItemControls(library);
    BarTimers timers;
    BarHintWidget hintWindow;
    MarkCursor cursor;
    BarHints hints(library, timers, hintWindow, cursor);
    library.Hints = &hints;
    static const char formTag = 0;
    TuxBarManager manager(library, &formTag);
    BuildBarModel(manager);
    manager.SetStyle(style);
    std::vector<std::string> images;
    for (int i = 0; i < manager.ItemCount(); ++i) {
        TuxBarItem& item = manager.Item(i);
        const Command* cmd = FindCommand(item.Name);
        if (cmd == nullptr || ImageKeyOf(*cmd).empty()) continue;
        images.emplace_back(ImageKeyOf(*cmd));
        item.SetImageIndex(static_cast<std::int32_t>(images.size() - 1));
    }
    TuxBars& bars = manager.Bars();

    auto form = std::make_unique<QWidget>();
    form->setWindowTitle(QStringLiteral("Quorvanta toolbars"));
    auto* outer = new QVBoxLayout(form.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new BarDockSiteWidget(bars.EdgeSite(dsTop), form.get());
    outer->addWidget(top);
    auto* middle = new QHBoxLayout;
    auto* left = new BarDockSiteWidget(bars.EdgeSite(dsLeft), form.get());
    middle->addWidget(left);
    auto* work = new QLabel(QStringLiteral("(MDI area)"), form.get());
    work->setAlignment(Qt::AlignCenter);
    work->setStyleSheet(QStringLiteral("background: #808080; color: white"));
    middle->addWidget(work, 1);
    outer->addLayout(middle, 1);
    form->setGeometry(40, 40, 900, 560);
    form->show();

    InstallToolbarWindows(
        manager,
        [&](TuxDockControl* site) -> QWidget* {
            if (site == &bars.EdgeSite(dsTop)) return top;
            if (site == &bars.EdgeSite(dsLeft)) return left;
            return nullptr;
        },
        form.get());
    auto maker = bars.WindowMaker;
    bars.WindowMaker = [&images, maker](TuxBar& bar) {
        std::unique_ptr<TuxBarWindow> w = maker(bar);
        if (auto* q = dynamic_cast<TuxBarQtWindow*>(w.get())) q->Control()->Images = images;
        return w;
    };

    auto place = [&](const char* caption, TuxBarDockingStyle dock, int x, int y, int clientWidth) {
        TuxBar* bar = manager.FindBar(caption);
        if (bar == nullptr) return static_cast<TuxBar*>(nullptr);
        bar->SetVisible(false);
        bar->SetDockingStyle(dock);
        bar->SetFloatLeft(x);
        bar->SetFloatTop(y);
        bar->SetFloatClientWidth(clientWidth);
        bar->SetVisible(true);
        return bar;
    };
    for (int i = 0; i < bars.Count(); ++i)
        if (!bars.Items(i).IsMainMenu()) bars.Items(i).SetVisible(false);
    TuxBar* standard = place("Standard Toolbar", dsTop, 0, 0, 0);
    place("Tool Palette", dsLeft, 0, 0, 0);
    place("Display Toolbar", dsNone, 420, 260, 0);
    place("Pattern Toolbar", dsNone, 180, 330, 90);

    // The docked toolbar's mark hot, with its hint.
    if (TuxBarQtWindow* w = standard != nullptr ? ToolbarWindowOf(*standard) : nullptr) {
        TuxBarControl& c = *w->Control();
        const TRect mark = c.DockedMark();
        const QPoint at = c.mapToGlobal(QPoint(mark.Left, mark.Bottom + 18));
        cursor.At = {at.x(), at.y()};
        c.SetMarkState(1);
        hints.DoShowHint(manager);
    }
    if (out.isEmpty()) return app.exec();
    QTimer::singleShot(800, &app, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const bool ok = screen != nullptr && screen->grabWindow(0).save(out);
        QCoreApplication::exit(ok ? 0 : 1);
    });
    const int rc = app.exec();
    library.Hints = nullptr;
    return rc;
}
