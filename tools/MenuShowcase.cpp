// Shows the program's main menu as bar windows with popup menus open, for looking at them:
//   quorvanta_menu_showcase <out.png> [cascade|flat|scroll|recent|point]
// cascade: View open, its first sub-menu opened from the keyboard; scroll: the View menu in a
// work area too short for it, scrolled down a few rows; recent: the enhanced style's short menu
// with its expand button; point: a context menu with a side band at a point. The screen is
// grabbed into <out.png> once the menus show. flat: the cascade in the flat style.
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "commands/BarModel.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubItemControl.h"
#include "ui/bars/SubMenuControl.h"

using namespace qv;

namespace {

BarLibrary* g_library = nullptr;

BarLibrary* BarLibraryOfTool() { return g_library; }

TuxBarItemLink* FindLink(TuxBarItemLinks& Links, const std::string& Caption) {
    for (int i = 0; i < Links.Count(); ++i)
        if (Links[i]->Item() != nullptr && Links[i]->Item()->Caption() == Caption) return Links[i];
    return nullptr;
}

void Key(int Vk) {
    if (auto* w = dynamic_cast<TCustomuxBarControl*>(BarLibraryOfTool()->ActiveBarWindow)) w->KeyToMenu(true, Vk);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvanta_menu_showcase <out.png> [cascade|flat|scroll|recent|point]\n");
        return 2;
    }
    const std::string mode = argc > 2 ? argv[2] : "cascade";
    BarLibrary library;
    g_library = &library;
    RegisterItemControls(library);
    BarExtItemsUnit extItems(library);
    extItems.Start();
    BarTimers timers;
    BarMenuWindows windows(library, timers);
    static const char form = 0;
    TuxBarManager manager(library, &form);
    BuildBarModel(manager);
    manager.SetStyle(mode == "recent" ? bmsEnhanced : mode == "flat" ? bmsFlat : bmsStandard);
    if (mode == "scroll") windows.WorkAreaAt = [](BarPoint) { return TRect{0, 0, 1600, 330}; };

    QWidget frame;
    frame.setGeometry(0, 0, 900, 600);
    frame.setAutoFillBackground(true);
    QPalette pal = frame.palette();
    pal.setColor(QPalette::Window, QColor(58, 110, 165));
    frame.setPalette(pal);
    frame.show();
    TuxBar* bar = manager.FindBar("Main Menu");
    if (bar == nullptr) return 1;
    auto* mainMenu = new PlainBarControl(manager, bar->ItemLinks());
    mainMenu->DockingStyle = BarDock::Top;
    mainMenu->AdjustBarSize();
    mainMenu->move(0, 0);
    mainMenu->show();

    TuxBarPopupMenu& context = manager.AddPopupMenu("Context");
    std::unique_ptr<TuxBarPopupMenu> keep;
    QTimer::singleShot(200, [&] {
        if (mode == "point") {
            for (int i = 0; i < 6 && i < manager.ItemCount(); ++i) context.ItemLinks().Add().SetItem(&manager.Item(i));
            context.SetBarSize(22);
            context.OnPaintBar = [](TuxBarPopupMenu&, const TRect& r) {
                if (QPainter* p = TuxBarSubMenuControl::BandPainter()) {
                    p->fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), QColor(0, 0, 128));
                }
            };
            context.NoModalLoop = true;
            context.Popup(300, 200);
            return;
        }
        const std::string menu = mode == "recent" ? "&File" : "&View";
        TuxBarItemLink* link = FindLink(bar->ItemLinks(), menu);
        if (link == nullptr || link->Control() == nullptr) return;
        mainMenu->SetActive(true);
        mainMenu->SelectControl(link->Control());
        link->Control()->ControlEnter(false);
        if (mode == "cascade" || mode == "flat") {
            auto* file = dynamic_cast<TCustomuxBarSubItem*>(link->Item());
            for (int i = 0; file != nullptr && i < file->ItemLinks().VisibleCount(); ++i) {
                TuxBarItemLink* l = file->ItemLinks().VisibleItems(i);
                if (l->Item() != nullptr && l->Item()->IsSubItem()) {
                    auto* w = dynamic_cast<TuxBarSubMenuControl*>(file->ItemLinks().BarControl());
                    if (w != nullptr && l->Control() != nullptr) {
                        w->SelectControl(l->Control());
                        Key(barkey::Right);
                    }
                    break;
                }
            }
        } else if (mode == "scroll") {
            for (int i = 0; i < 15; ++i) Key(barkey::Down);
        }
    });
    QTimer::singleShot(900, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen->grabWindow(0, 0, 0, 900, 600);
        const bool ok = shot.save(QString::fromLocal8Bit(argv[1]));
        app.exit(ok ? 0 : 1);
    });
    const int rc = app.exec();
    delete mainMenu;
    return rc;
}
