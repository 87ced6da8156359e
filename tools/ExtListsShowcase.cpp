// Shows the extended items in their bar windows, for looking at them:
//   quorvanta_ext_lists_showcase <out.png> [flat|standard]
// A toolbar with three read-outs (static items with a bump border), a static item of each border
// style and a large button; below it a menu with the toolbars list opened, an MRU list with a
// path too long for the menu and an expanded in-place sub-item. The screen is grabbed into
// <out.png> once the menus show (under a real X server the flat style's shadows show too).
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarItemLinks.h"
#include "bars/BarLibrary.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/ButtonControl.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubMenuControl.h"

using namespace qv;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvanta_ext_lists_showcase <out.png> [flat|standard]\n");
        return 2;
    }
    const bool flat = argc < 3 || std::string(argv[2]) != "standard";
    BarLibrary library;
    RegisterItemControls(library);
    BarExtItemsUnit unit(library);
    unit.Start();
    BarTimers timers;
    BarMenuWindows windows(library, timers);
    static const char form = 0;
    TuxBarManager manager(library, &form);
    manager.SetStyle(flat ? bmsFlat : bmsStandard);

    QWidget frame;
    frame.setGeometry(0, 0, 900, 560);
    frame.setAutoFillBackground(true);
    QPalette pal = frame.palette();
    pal.setColor(QPalette::Window, QColor(58, 110, 165));
    frame.setPalette(pal);
    frame.show();

    // The read-outs and the other statics.
    TuxBar& display = manager.AddBar("Display Toolbar");
    display.SetCaption("Display Toolbar");
    auto addStatic = [&](const std::string& Caption, int Width, TuxBarStaticBorderStyle Border) {
        auto& s = manager.Add<TuxBarStatic>(Caption, 18);
        s.SetCaption(Caption);
        s.SetWidth(Width);
        s.SetBorderStyle(Border);
        s.SetAlignment(taLeftJustify);
        display.ItemLinks().Add().SetItem(&s);
    };
    addStatic("Pos. [\xB0" "2Th.]: 12.345", 160, sbsBump);
    addStatic("d-spacing [\xC5]: 7.16528", 160, sbsBump);
    addStatic("Height [cts]: 1234.5", 130, sbsBump);
    for (auto [caption, border] : {std::pair{"None", sbsNone}, std::pair{"Lowered", sbsLowered},
                                   std::pair{"Raised", sbsRaised}, std::pair{"Etched", sbsEtched}}) {
        addStatic(caption, 0, border);
    }
    auto& open = manager.Add<TuxBarLargeButton>("Open", 0);
    open.SetCaption("Open");
    BarGlyph glyph;
    glyph.Width = glyph.Height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            glyph.Pixels.push_back(x < 2 || y < 2 || x > 29 || y > 29 ? 0xFF204080u : 0xFFF0D060u);
    open.SetLargeGlyph(glyph);
    display.ItemLinks().Add().SetItem(&open);
    auto* toolbar = new PlainBarControl(manager, display.ItemLinks(), &frame);
    toolbar->DockingStyle = BarDock::Top;
    toolbar->AdjustBarSize();
    toolbar->move(0, 0);
    toolbar->show();

    // The menu with the toolbars list, an MRU list and an in-place sub-item.
    for (const char* name : {"Standard Toolbar", "Graphics Toolbar", "Tool Palette"}) {
        TuxBar& b = manager.AddBar(name);
        b.SetCaption(name);
        b.SetVisible(std::string(name) != "Graphics Toolbar");
    }
    TuxBarPopupMenu& menu = manager.AddPopupMenu("View");
    auto& toolbars = manager.Add<TuxBarToolbarsListItem>("uxBarToolbarsListItem", 3);
    toolbars.SetCaption("&Toolbars");
    menu.ItemLinks().Add().SetItem(&toolbars);
    auto& mru = manager.Add<TuxBarMRUListItem>("Recent", 0);
    mru.Items = {"/work/shared/testdata/scans/CORUNDUM.RD",
                 "/home/user/Measurements/2026/Corundum standard series/Long exposure runs/Batch 17/CORUNDUM.RD",
                 "C:\\Data\\quartz.xrdml"};
    menu.ItemLinks().Add().SetItem(&mru);
    auto& more = manager.Add<TuxBarInPlaceSubItem>("More", 0);
    more.SetCaption("More options");
    more.KeepBeginGroupWhileExpanded = true;
    for (const char* caption : {"Lock Pane Positions", "Panes Default Setting"}) {
        auto& b = manager.Add<TuxBarButton>(caption, 0);
        b.SetCaption(caption);
        more.ItemLinks().Add().SetItem(&b);
    }
    menu.ItemLinks().Add().SetItem(&more);
    auto& close = manager.Add<TuxBarButton>("Close", 0);
    close.SetCaption("&Close");
    menu.ItemLinks().Add().SetItem(&close);

    QTimer::singleShot(200, [&] {
        menu.NoModalLoop = true;
        menu.Popup(40, 80);
        auto* w = dynamic_cast<TCustomuxBarControl*>(menu.ItemLinks().BarControl());
        if (w == nullptr) return;
        // Expanded in the open menu: the entry after its links begins a group.
        more.SetExpanded(true);
        w->KeyToMenu(true, barkey::Down);
        w->KeyToMenu(true, barkey::Right);
    });
    QTimer::singleShot(900, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen->grabWindow(0, 0, 0, 900, 560);
        const bool ok = shot.save(QString::fromLocal8Bit(argv[1]));
        app.exit(ok ? 0 : 1);
    });
    const int rc = app.exec();
    delete toolbar;
    return rc;
}
