// A form without QMainWindow whose main menu bar is the framework's, over an MDI area with one
// maximised document: its icon first on the bar, the three system buttons at the bar's end,
// and (with "open") the document's system menu dropped down from the icon:
//   quorvanta_mdi_menu_showcase <out.png> [open]
#include <QApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "bars/DockSites.h"
#include "ui/bars/BarDockSiteWidget.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/MdiMergeWatcher.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"

using namespace qv;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvanta_mdi_menu_showcase <out.png> [open]\n");
        return 2;
    }
    const bool open = argc > 2 && std::strcmp(argv[2], "open") == 0;
    const char form = 0;
    BarLibrary lib;
    RegisterItemControls(lib);
    BarTimers timers;
    BarMenuWindows windows(lib, timers);
    TuxBarManager m(lib, &form);
    m.SetStyle(bmsStandard);
    auto owner = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(owner.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new BarDockSiteWidget(m.Bars().EdgeSite(dsTop), owner.get());
    layout->addWidget(top);
    auto* area = new QMdiArea(owner.get());
    layout->addWidget(area, 1);
    owner->setGeometry(0, 0, 640, 420);
    auto* doc = new QWidget;
    doc->setAutoFillBackground(true);
    QMdiSubWindow* sub = area->addSubWindow(doc);
    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setBrush(QColor(40, 110, 200));
        p.drawEllipse(1, 1, 13, 13);
    }
    sub->setWindowIcon(QIcon(icon));
    sub->setWindowTitle("Scan 1");
    owner->show();
    InstallToolbarWindows(
        m, [&](TuxDockControl* s) -> QWidget* { return s == &m.Bars().EdgeSite(dsTop) ? top : nullptr; }, owner.get());
    TuxBar& menuBar = m.AddBar("Main Menu");
    menuBar.SetIsMainMenu(true);
    for (const char* caption : {"&File", "&Edit", "&View", "&Scan", "&Help"}) {
        auto& item = m.Add<TuxBarSubItem>(caption, 0);
        item.SetCaption(caption);
        menuBar.ItemLinks().Add().SetItem(&item);
    }
    menuBar.SetDockingStyle(dsTop);
    menuBar.SetVisible(true);
    ToolbarWindowOf(menuBar)->Frame()->Control().MdiArea = area;
    TuxBarMergePort port(menuBar);
    auto* watcher = new MdiMergeWatcher(*area, m, [&](TuxBarManager& M) { return &M == &m ? &port : nullptr; });
    (void)watcher;
    sub->show();
    area->setActiveSubWindow(sub);
    sub->showMaximized();

    int rc = 1;
    QTimer::singleShot(300, [&] {
        if (open && menuBar.ItemLinks().Count() > 0) {
            TuxBarControl& c = ToolbarWindowOf(menuBar)->Frame()->Control();
            const TRect r = menuBar.ItemLinks()[0]->ItemRect;
            QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        }
    });
    QTimer::singleShot(900, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 460);
        rc = shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        owner.reset();
        app.quit();
    });
    app.exec();
    return rc;
}
