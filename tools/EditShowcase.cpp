// Shows edit and combo links on a toolbar and in a popup menu, with their lists open, and a
// torn-off menu, for looking at them:
//   quorvanta_edit_showcase <out.png> [toolbar|flat|colour|font|menu|tearoff]
// toolbar: an edit with its caption, the zoom combo with its list open and a row under the
// mouse; flat: the same in the flat style; colour: the colour combo's list; font: the font-name
// combo's list; menu: a context menu with an edit being typed into and a combo; tearoff: the
// Tools menu's detach bar dragged away, its toolbar floating under the cursor. The screen is
// grabbed into <out.png> once the windows show.
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/ButtonControl.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/DropDownList.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/PlainBarControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"

using namespace qv;

namespace {

// Delivers one event at once, without moving the real cursor. Global may lie outside W, and the
// local position then falls outside its rectangle too. Qt expects a move to name no button of its
// own, so what is held during a drag is told by Buttons alone.
void SendMouse(QWidget& W, QEvent::Type Type, QPoint Global, Qt::MouseButtons Buttons) {
    const QPoint local = W.mapFromGlobal(Global);
    QMouseEvent e(Type, QPointF(local), QPointF(Global), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&W, &e);
}

// Integer halves: edges 10 and 21 give 15.
QPoint Centre(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

// Builds the bars for the chosen mode, then leaves the rest to two timers that fire inside
// app.exec(): at 200 ms the mode's lists or menus are opened, at 900 ms the screen is grabbed and
// the loop ended. An unknown mode opens nothing but is still grabbed. The result is 2 without a
// file name, 0 when the picture was saved and 1 when saving failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvanta_edit_showcase <out.png> [toolbar|flat|colour|font|menu|tearoff]\n");
        return 2;
    }
    const std::string mode = argc > 2 ? argv[2] : "toolbar";
    BarLibrary library;
    RegisterItemControls(library);
    BarExtItemsUnit unit(library);
    unit.Start();
    QtBarExtDialogs dialogs;
    unit.Dialogs = &dialogs;
    BarTimers timers;
    BarMenuWindows windows(library, timers);
    // The manager is given the address; static storage keeps it valid longer than the manager.
    static const char form = 0;
    TuxBarManager manager(library, &form);
    manager.SetStyle(mode == "flat" ? bmsFlat : bmsStandard);

    QWidget frame;
    // The same rectangle that the grab at the end takes from the screen, so a window opened
    // outside it would be missing from the picture.
    frame.setGeometry(0, 0, 900, 600);
    frame.setAutoFillBackground(true);
    QPalette pal = frame.palette();
    pal.setColor(QPalette::Window, QColor(58, 110, 165));
    frame.setPalette(pal);
    frame.show();
    // The callback answers nullptr for every dock control, so no dock has a widget in this
    // program.
    InstallToolbarWindows(manager, [](TuxDockControl*) -> QWidget* { return nullptr; }, &frame);

    // The toolbar: an edit, a list combo, the colour combo and the font-name combo.
    TuxBar& tools = manager.AddBar("Format");
    auto& find = manager.Add<TuxBarEdit>("Find", 0);
    find.SetCaption("&Find");
    find.SetShowCaption(true);
    find.SetText("quartz");
    auto& zoom = manager.Add<TuxBarCombo>("Zoom", 0);
    zoom.SetCaption("Zoom");
    zoom.SetWidth(80);
    zoom.SetItems({"50 %", "75 %", "100 %", "150 %", "200 %", "400 %"});
    // Index 2 is "100 %"; the items have to be there first.
    zoom.SetItemIndex(2);
    auto& colour = manager.Add<TuxBarColorCombo>("Colour", 0);
    colour.SetCaption("Colour");
    colour.SetWidth(120);
    colour.SetShowCustomColorButton(true);
    colour.SetColor(0x0000FF);
    auto& font = manager.Add<TuxBarFontNameCombo>("Font", 0);
    font.SetCaption("Font");
    // This order fixes the link indexes that open() uses below: find 0, zoom 1, colour 2, font 3.
    for (TuxBarItem* i : std::initializer_list<TuxBarItem*>{&find, &zoom, &colour, &font})
        tools.ItemLinks().Add().SetItem(i);
    auto* bar = new PlainBarControl(manager, tools.ItemLinks(), &frame);
    bar->DockingStyle = BarDock::Top;
    // Sized only after all four links are in, as the size follows them.
    bar->AdjustBarSize();
    bar->move(0, 0);
    // Kept hidden for the tear-off, where the main menu takes the same place at the frame's top
    // left.
    if (mode != "tearoff") bar->show();

    // The main menu with a detachable Tools menu whose toolbar is the Tool Palette.
    TuxBar& menuBar = manager.AddBar("Main Menu");
    menuBar.SetIsMainMenu(true);
    TuxBar& palette = manager.AddBar("Tool Palette");
    palette.SetCaption("Tool Palette");
    auto& menuTools = manager.Add<TuxBarSubItem>("Tools", 0);
    menuTools.SetCaption("&Tools");
    menuTools.Detachable = true;
    // The palette is named by its index in the manager, so it must have been added before this
    // call.
    menuTools.SetDetachingBar(manager.IndexOfBar(&palette));
    menuBar.ItemLinks().Add().SetItem(&menuTools);
    for (const char* c : {"&Peak Search", "&Background", "&Smooth", "K&alpha2 Strip"}) {
        auto& b = manager.Add<TuxBarButton>(c, 0);
        b.SetCaption(c);
        b.SetPaintStyle(psCaption);
        // One button item is linked twice, in the menu and in the palette, so both show the same
        // commands.
        menuTools.ItemLinks().Add().SetItem(&b);
        palette.ItemLinks().Add().SetItem(&b);
    }
    palette.SetDockingStyle(dsNone);
    // Stays null except for the tear-off; the timer tests it, and deleting a null pointer at the
    // end does nothing.
    PlainBarControl* mainMenu = nullptr;
    if (mode == "tearoff") {
        mainMenu = new PlainBarControl(manager, menuBar.ItemLinks(), &frame);
        mainMenu->DockingStyle = BarDock::Top;
        mainMenu->AdjustBarSize();
        mainMenu->move(0, 0);
        mainMenu->show();
    }

    // Added in every mode, but filled and popped up only for "menu".
    TuxBarPopupMenu& context = manager.AddPopupMenu("Context");
    QTimer::singleShot(200, [&] {
        // Opens the list of the combo at a link index. The bar is made active and the control
        // selected and entered before the list drops; a link without a combo control is left
        // alone.
        auto open = [&](int index) {
            auto* c = dynamic_cast<TuxBarComboControl*>(tools.ItemLinks()[index]->Control());
            if (c == nullptr) return;
            bar->SetActive(true);
            bar->SelectControl(c);
            c->ControlEnter(false);
            c->SetDroppedDown(true);
            if (BarDropDownList* list = c->List()) {
                // Row 3 counted from zero, or the last row of a shorter list: two rows give min(3,
                // 1) = 1.
                const QRect row = list->RowRect(std::min(3, list->RowCount() - 1));
                // A move with no button held, sent straight to the list, so the row looks hovered
                // wherever the real cursor is.
                QMouseEvent move(QEvent::MouseMove, QPointF(row.center()), QPointF(list->mapToGlobal(row.center())),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(list, &move);
            }
        };
        if (mode == "toolbar" || mode == "flat") {
            // Both modes open the zoom combo; they differ only in the manager style set at the
            // start.
            open(1);
        } else if (mode == "colour") {
            open(2);
        } else if (mode == "font") {
            open(3);
        } else if (mode == "menu") {
            auto& size = manager.Add<TuxBarCombo>("Size", 0);
            size.SetCaption("&Size");
            size.SetItems({"8", "10", "12"});
            size.SetItemIndex(1);
            auto& label = manager.Add<TuxBarEdit>("Label", 0);
            label.SetCaption("&Label");
            label.SetText("Calcite");
            context.ItemLinks().Add().SetItem(&manager.Add<TuxBarButton>("Copy", 0));
            context.ItemLinks()[0]->Item()->SetCaption("&Copy");
            context.ItemLinks().Add().SetItem(&label);
            context.ItemLinks().Add().SetItem(&size);
            // Set before Popup, since the lines after it need the call to return with the menu
            // still open.
            context.NoModalLoop = true;
            context.Popup(300, 200);
            if (auto* w = dynamic_cast<TuxBarSubMenuControl*>(context.ItemLinks().BarControl())) {
                // Link 1 is the label edit, after Copy at 0 and before the size combo at 2.
                if (auto* c = dynamic_cast<TuxBarEditControl*>(context.ItemLinks()[1]->Control())) {
                    w->SelectControl(c);
                    c->ControlEnter(false);
                    c->EditWindow()->setText("Calcite (104)");
                    // Position 8 is after "Calcite " (seven letters and a space), so the caret
                    // stands just before the bracket.
                    c->EditWindow()->setCursorPosition(8);
                }
            }
        } else if (mode == "tearoff" && mainMenu != nullptr) {
            const TRect item = menuBar.ItemLinks()[0]->ItemRect;
            // The same steps as in open(): activate, select, enter. Entering the Tools item opens
            // its menu, so the popup is looked up only afterwards.
            mainMenu->SetActive(true);
            mainMenu->SelectControl(menuBar.ItemLinks()[0]->Control());
            menuBar.ItemLinks()[0]->Control()->ControlEnter(false);
            (void)item;
            auto* popup = dynamic_cast<TuxBarSubMenuControl*>(menuTools.ItemLinks().BarControl());
            if (popup == nullptr) return;
            const QPoint press = popup->mapToGlobal(Centre(popup->DetachBar()));
            // The press goes to the popup's detach bar, the moves to the main menu, all in global
            // coordinates. A press at (100, 80) is followed by moves to (300, 230) and (320, 240).
            // No release is sent, so the toolbar is still being dragged when the screen is
            // grabbed.
            SendMouse(*popup, QEvent::MouseButtonPress, press, Qt::LeftButton);
            SendMouse(*mainMenu, QEvent::MouseMove, press + QPoint(200, 150), Qt::LeftButton);
            SendMouse(*mainMenu, QEvent::MouseMove, press + QPoint(220, 160), Qt::LeftButton);
        }
    });
    // Comes 700 ms after the first timer, leaving the opened windows time to paint. The screen is
    // grabbed instead of the frame because lists and menus are windows of their own.
    QTimer::singleShot(900, [&] {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPixmap shot = screen->grabWindow(0, 0, 0, 900, 600);
        const bool ok = shot.save(QString::fromLocal8Bit(argv[1]));
        app.exit(ok ? 0 : 1);
    });
    const int rc = app.exec();
    // Both bars go before unit.Stop() and while the manager and library still exist. Deleting them
    // here also takes them out of the frame's children, so the frame does not delete them again.
    delete mainMenu;
    delete bar;
    unit.Stop();
    return rc;
}
