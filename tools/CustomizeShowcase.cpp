// Shows the "Customize" dialog over the program's bar model, for looking at it by hand:
//   quorvanta_customize_showcase [toolbars|commands|menus|options|standard|name|drag] [png]
// opens the page (or the toolbar name dialog, or a command drag over the category list) and,
// with a file name, also writes a picture of the dialog there and ends.
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/Customizing.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "core/Notifier.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/CustomizeLists.h"
#include "ui/bars/ToolbarNameDialog.h"
#include "ui/common/CommandIcons.h"

// Customizing is switched on first, which gives the dialog through the host; the branches then put
// that dialog into the state the first argument names. "toolbars", the default, has no branch and
// leaves the page the dialog opens with.
int main(int argc, char** argv) {
    using namespace qv;
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "toolbars";
    const QString png = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QMainWindow window;
    window.setWindowTitle("Quorvanta");
    window.resize(900, 600);
    window.move(40, 40);
    BarLibrary lib;
    TuxBarManager manager(lib, &window);
    BuildBarModel(manager);
    manager.SetStyle(what == "standard" ? bmsStandard : bmsEnhanced);
    manager.ShowHelpButton = true;
    CustomizingBarTable bars;
    bars.MarkLoadedFromForm(manager);
    QtCustomizingHost host(window, bars);
    BarCustomizing customizing(lib, host);
    // The customizing object is built on the host, so the host can only get its pointer back
    // afterwards. This link and the hooks below are set before SetCustomizing, which brings the
    // dialog up.
    host.Customizing = &customizing;
    customizing.OnShowCustomizingForm = [](TuxBarManager& m) { TakeHintsAsDescriptions(m); };
    host.OnDialogCreated = [&lib](CustomizeDialog& d) {
        d.ReadOriginalBars = [&lib] { return BuildDesignedCopy(lib); };
        d.CommandList()->GlyphOf = [](const TuxBarItem& item) {
            const Command* c = FindCommand(item.Name);
            // An item without a command gets a null pixmap, so ImageKeyOf is only called with a
            // real command.
            return c == nullptr ? QPixmap() : CommandPixmap(ImageKeyOf(*c), 16, 1.0);
        };
    };
    window.show();
    customizing.SetCustomizing(manager, true);
    // Valid only once customizing is on; d is dereferenced from the next line to the end.
    CustomizeDialog* d = host.Dialog();
    d->move(window.x() + 420, window.y() + 80);
    if (what == "commands" || what == "drag") d->Pages()->setCurrentIndex(1);
    // "standard" shows the same page as "options" and differs only in the manager style chosen
    // above.
    if (what == "options" || what == "standard") d->Pages()->setCurrentIndex(2);
    if (what == "commands" || what == "drag") {
        // Rows count from zero: second category, third command. The drag below starts from the
        // command selected here.
        d->CategoryList()->setCurrentRow(1);
        d->CommandList()->setCurrentRow(2);
    }
    if (what == "menus") {
        // The sub-menus and lists: arrows and parentheses.
        d->Pages()->setCurrentIndex(1);
        const auto found = d->CategoryList()->findItems("Menus", Qt::MatchExactly);
        if (!found.isEmpty()) d->CategoryList()->setCurrentItem(found.front());
        d->CommandList()->setCurrentRow(1);
    }
    QWidget* shown = d;
    // Declared outside the branch so that the name dialog lives through the event loop, where the
    // timer grabs it.
    std::unique_ptr<ToolbarNameDialog> name;
    if (what == "name") {
        name = std::make_unique<ToolbarNameDialog>("Custom 1", ToolbarNameMode::NewToolbar, nullptr, manager, d);
        name->show();
        shown = name.get();
    }
    if (what == "drag") {
        // A command held over the third category of the list.
        d->show();
        // Lets the lists lay themselves out, since the drag target is computed from a row's
        // rectangle.
        QApplication::processEvents();
        if (TuxBarItem* item = d->CommandList()->SelectedCommand()) {
            d->StartCommandDrag(*item);
            QListWidget* cats = d->CategoryList();
            const QPoint target = cats->viewport()->mapToGlobal(cats->visualItemRect(cats->item(2)).center());
            // The move goes to the command list, where the drag began, although the point lies
            // over the category list; the local position is therefore mapped into the command
            // list.
            QMouseEvent move(QEvent::MouseMove, QPointF(d->CommandList()->mapFromGlobal(target)), QPointF(target),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(d->CommandList(), &move);
        }
    }
    if (!png.isEmpty()) {
        // The delay lets the windows paint. The captured locals stay valid because app.exec() runs
        // inside main. A drag still running is cancelled before the loop ends.
        QTimer::singleShot(300, [&] {
            shown->grab().save(png);
            if (d->ActiveDrag() != nullptr) d->ActiveDrag()->Drag().Cancel();
            app.quit();
        });
    }
    return app.exec();
}
