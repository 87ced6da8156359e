// Every menu the user opens stays until the command chosen in it has returned, and goes after it.
// A command runs from inside the menu's own key or mouse handler, and may run an event loop of its
// own (a dialog, a long operation that lets its Cancel button through); a menu deleted in that
// loop is written to by its handler after it is gone. The context menus of the program (the main
// graph, the additional graph, the number fields, each of the five lists) and the bars' popups (a
// main-menu drop-down and a sub-menu of one, a toolbar's drop-down, the toolbars popup at the
// pointer), each opened as the user opens it, with a command chosen in it that runs an event loop.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/EnginePeaks.h"
#include "../common/EventLoopWait.h"
#include "../common/ModalAnswers.h"
#include "MenuCommands.h"
#include "MenuProbe.h"
#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "app/MainWindowCustomizing.h"
#include "bars/BarItem.h"
#include "bars/BarItemLinks.h"
#include "bars/BarManager.h"
#include "bars/BarButtons.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "core/LongOperation.h"
#include "document/DocumentController.h"
#include "ui/bars/CustomizingWindows.h"
#include "ui/bars/QtBarAction.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"
#include "ui/controls/NumEdit.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/common/QtText.h"
#include "ui/graphics/GraphicsView.h"
#include "ui/graphics/SecondGraphicsView.h"
#include "ui/reports/ReportTextWriter.h"

namespace qv::test {
namespace {

// What the command chosen in a menu sees of that menu, and what is left of it afterwards.
struct Lifetime {
    // The open menu's window, once it showed the entry, and what goes with it.
    std::vector<QPointer<QObject>> parts;
    bool ran = false;
    bool thereAfterTheCommand = false;

    bool Gone() const {
        return !parts.empty() && std::all_of(parts.begin(), parts.end(), [](const QPointer<QObject>& p) { return p.isNull(); });
    }
    // Runs as the chosen command, after the program's own handler: an event loop of its own (as a
    // dialog's or a progress display's), then what such a loop may deliver of the deletions
    // posted meanwhile. The menu must still be there.
    void Command() {
        ran = true;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        thereAfterTheCommand = !parts.empty() && std::none_of(parts.begin(), parts.end(),
                                                              [](const QPointer<QObject>& p) { return p.isNull(); });
    }
};

// A caption as the eye reads it: without its accelerator mark and its shortcut.
QString MenuText(QString Caption) {
    Caption.remove(QLatin1Char('&'));
    return Caption.section(QLatin1Char('\t'), 0, 0);
}

// Right-clicks Target at At, as the window system asks for a context menu: from the event loop.
void RequestMenu(QWidget* Target, QPoint At) {
    QTimer::singleShot(0, Target, [Target, At] {
        QContextMenuEvent request(QContextMenuEvent::Mouse, At, Target->mapToGlobal(At));
        QApplication::sendEvent(Target, &request);
    });
}

// Opens a context menu by Request, chooses the entry Caption in it with Return through the menu's
// window, and runs the command there; true once the menu showed the entry and has gone again.
bool ChooseInContextMenu(Lifetime& L, const std::function<void()>& Request, const QString& Caption) {
    bool chosen = false;
    QMetaObject::Connection hook;
    QTimer choose;
    choose.setInterval(0);
    QObject::connect(&choose, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (open == nullptr || !open->isVisible()) return;
        QAction* entry = nullptr;
        for (QAction* a : open->actions())
            if (MenuText(a->text()) == MenuText(Caption)) entry = a;
        if (entry == nullptr) {
            ADD_FAILURE() << "the menu lacks \"" << R(Caption) << "\"";
            open->close();
            choose.stop();
            return;
        }
        choose.stop();
        L.parts = {open};
        EXPECT_TRUE(entry->isEnabled()) << R(Caption);
        hook = QObject::connect(entry, &QAction::triggered, [&L] { L.Command(); });
        open->setActiveAction(entry);
        QTest::keyClick(open->windowHandle(), Qt::Key_Return);
        chosen = true;
    });
    choose.start();
    Request();
    const bool gone = RunEventLoopUntil([&] { return chosen && L.Gone(); });
    QObject::disconnect(hook);
    return gone;
}

// The command of a bar row, when the row stands for one.
QAction* CommandOf(const TuxBarItemLink& Link) {
    auto* action = Link.Item() != nullptr ? dynamic_cast<QtBarAction*>(Link.Item()->Action()) : nullptr;
    return action != nullptr ? action->Target() : nullptr;
}

class MenuLifetime : public ShellFixture {
protected:
    MenuLifetime() {
        // The program's reports: the rich text shown in the results window.
        main_.ProgramWorkspace().SetReportFactory(ProgramReport);
        main_.show();
        // A copy in the test's own folder: the report chosen below writes beside the scan.
        std::filesystem::copy_file(Scan("CORUNDUM.RD"), config_.Path("CORUNDUM.RD"));
        main_.OpenFile(config_.Path("CORUNDUM.RD"));
        w_ = main_.ActiveDocumentWindow();
        if (w_ == nullptr) return;
        Document& doc = w_->Controller().Doc();
        AddEnginePeaks(doc.Scans[0], doc.Options, *doc.PeakTable);
        w_->DocumentChanged();
        doc.ZoomMode = false;  // the pointer, whose right click opens the graph's menu
        main_.Commands().UpdateAll();
    }
    ~MenuLifetime() override {
        if (w_ != nullptr) w_->Controller().Doc().Modified = false;
    }

    // Opens a bar popup by Open (its window; what else goes with it is added to L by Open) and
    // chooses its row Pick finds, by a click on it or by Return on the selected row; the row runs
    // L's command after its own (Hook makes it do so). True once the popup has gone again.
    static bool ChooseInBarPopup(Lifetime& L, const std::function<TuxBarSubMenuControl*()>& Open,
                                 const std::function<bool(TuxBarItemLink&)>& Pick,
                                 const std::function<void(TuxBarItemLink&)>& Hook, bool ByKey = false) {
        TuxBarSubMenuControl* popup = Open();
        TuxBarItemLink* row = nullptr;
        if (popup != nullptr) {
            L.parts.emplace_back(popup);
            for (TuxBarItemLink* link : Rows(*popup))
                if (row == nullptr && Pick(*link)) row = link;
        }
        EXPECT_NE(row, nullptr) << "the popup shows no such row";
        if (row == nullptr) return false;
        EXPECT_TRUE(row->Item()->Enabled());
        Hook(*row);
        if (ByKey) {
            popup->SelectControl(row->Control());
            QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : popup->window();
            QTest::keyClick(focus, Qt::Key_Return);
        } else {
            ClickLink(*popup, *row);
        }
        return RunEventLoopUntil([&] { return L.Gone(); });
    }
    // Chooses the row of the main window's Command in the popup Open opens.
    bool ChooseCommand(Lifetime& L, const std::function<TuxBarSubMenuControl*()>& Open, const char* Command,
                       bool ByKey = false) {
        QAction* action = main_.Commands().Action(Command);
        QMetaObject::Connection hook;
        const bool gone = ChooseInBarPopup(
            L, Open, [action](TuxBarItemLink& Link) { return CommandOf(Link) == action; },
            [&](TuxBarItemLink&) { hook = QObject::connect(action, &QAction::triggered, [&L] { L.Command(); }); }, ByKey);
        QObject::disconnect(hook);
        return gone;
    }

    TfrmMain main_;
    DocumentWindow* w_ = nullptr;
};

TEST_F(MenuLifetime, EveryMenuOutlivesTheCommandChosenInIt) {
    ASSERT_NE(w_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main_));
    TRealEdit number;
    number.setText(QStringLiteral("12.5"));
    number.show();
    GraphicsView* graph = w_->Graphics().Main();
    QWidget* second = w_->Graphics().Second();
    TSortGrid& peaks = w_->Panes().Grid(ListKind::Peak);
    peaks.MoveToCell(1, 1);

    struct Case {
        const char* What;
        std::function<bool(Lifetime&)> Run;
        // The command's own window (a dialog or a tool window), closed after the run; empty: none.
        QString Window;
    };
    const auto graphMenu = [&](QWidget* Graph, const QString& Caption) {
        return [&, Graph, Caption](Lifetime& L) {
            return ChooseInContextMenu(L, [Graph] { RequestMenu(Graph, QPoint(Graph->width() / 2, Graph->height() / 3)); },
                                       Caption);
        };
    };
    const auto listMenu = [&](ListKind Kind, const QString& Caption) {
        return [&, Kind, Caption](Lifetime& L) {
            QWidget* viewport = w_->Panes().Grid(Kind).viewport();
            return ChooseInContextMenu(L, [viewport] { RequestMenu(viewport, QPoint(20, 30)); }, Caption);
        };
    };
    const auto configure = [&](const char* Command) { return main_.Commands().Action(Command)->text(); };
    const Case cases[] = {
        // Determine Background computes at once, in a long operation that lets the event loop
        // through for its Cancel button; its window stays open.
        {"main graph", graphMenu(graph, main_.Commands().Action("actCorrectBackground")->text()),
         QStringLiteral("Determine Background")},
        // Manual ranges asks in a dialog of its own.
        {"additional graph", graphMenu(second, main_.Commands().Action("actSetManualRanges")->text()), {}},
        {"number field",
         [&](Lifetime& L) {
             return ChooseInContextMenu(L, [&] { RequestMenu(&number, QPoint(4, 4)); }, QStringLiteral("Select All"));
         },
         {}},
        {"peak list", listMenu(ListKind::Peak, QStringLiteral("Edit Peak Parameters...")), {}},
        // The other lists' popups: their list layout asks in a dialog of its own.
        {"scan list", listMenu(ListKind::Scan, configure("actConfigureScanList")), {}},
        {"pattern list", listMenu(ListKind::Pattern, configure("actConfigurePatternList")), {}},
        {"candidate list", listMenu(ListKind::Candidate, configure("actConfigureCandidateList")), {}},
        {"anchor scan list", listMenu(ListKind::Anchor, configure("actConfigureAnchorScanList")), {}},
        // A main-menu drop-down: Tools > Periodic Table... asks in a window of its own.
        {"main menu drop-down, by a click",
         [&](Lifetime& L) { return ChooseCommand(L, [&] { return OpenMenu(main_, {"&Tools"}); }, "actPeriodicTable"); },
         {}},
        {"main menu drop-down, by Return",
         [&](Lifetime& L) {
             return ChooseCommand(L, [&] { return OpenMenu(main_, {"&Tools"}); }, "actPeriodicTable", true);
         },
         {}},
        // An entry of a sub-menu: Reports > Create RTF Report > Default writes the report and
        // shows it in a window of its own. Both menus stay until it has returned.
        {"main menu sub-menu",
         [&](Lifetime& L) {
             const auto open = [&]() -> TuxBarSubMenuControl* {
                 TuxBarSubMenuControl* reports = OpenMenu(main_, {"&Reports"});
                 if (reports == nullptr) return nullptr;
                 L.parts.emplace_back(reports);
                 TuxBarItemLink* rich = Row(*reports, "Create &RTF Report");
                 auto* sub = rich != nullptr ? dynamic_cast<TCustomuxBarSubItem*>(rich->Item()) : nullptr;
                 if (sub == nullptr) return nullptr;
                 ClickLink(*reports, *rich);
                 return dynamic_cast<TuxBarSubMenuControl*>(sub->ItemLinks().BarControl());
             };
             QMetaObject::Connection hook;
             const bool gone = ChooseInBarPopup(
                 L, open, [](TuxBarItemLink& Row) { return Row.Caption() == "Default"; },
                 [&](TuxBarItemLink& Row) {
                     hook = QObject::connect(CommandOf(Row), &QAction::triggered, [&L] { L.Command(); });
                 });
             QObject::disconnect(hook);
             return gone;
         },
         {}},
        // The drop-down of the Y axis's button on the tool palette, opened by a press on its arrow.
        {"toolbar drop-down",
         [&](Lifetime& L) {
             auto* button = dynamic_cast<TuxBarButton*>(main_.Bars().Manager().FindItemByName("actSetYAxis"));
             TuxBar* palette = main_.Bars().Bar("Tool Palette");
             TuxBarQtWindow* window = palette != nullptr ? ToolbarWindowOf(*palette) : nullptr;
             if (button == nullptr || button->DropDownMenu() == nullptr || window == nullptr) return false;
             TuxBarItemLink* link = nullptr;
             for (int i = 0; i < palette->ItemLinks().Count(); ++i)
                 if (palette->ItemLinks()[i]->Item() == button) link = palette->ItemLinks()[i];
             if (link == nullptr) return false;
             TuxBarControl& bar = *window->Control();
             // The arrow of a vertical bar's button is its right part.
             const QPoint arrow(link->ItemRect.Right - 3, (link->ItemRect.Top + link->ItemRect.Bottom) / 2);
             const auto open = [&]() -> TuxBarSubMenuControl* {
                 QTest::mousePress(&bar, Qt::LeftButton, {}, arrow);
                 if (!RunEventLoopUntil([&] { return button->DropDownMenu()->PoppedUp(); })) return nullptr;
                 QTest::mouseRelease(&bar, Qt::LeftButton, {}, arrow);
                 return dynamic_cast<TuxBarSubMenuControl*>(button->DropDownMenu()->ItemLinks().BarControl());
             };
             QMetaObject::Connection hook;
             const bool gone = ChooseInBarPopup(
                 L, open,
                 [](TuxBarItemLink& Row) {
                     QAction* command = CommandOf(Row);
                     return command != nullptr && command->isEnabled() && !command->isChecked();
                 },
                 [&](TuxBarItemLink& Row) {
                     hook = QObject::connect(CommandOf(Row), &QAction::triggered, [&L] { L.Command(); });
                 });
             QObject::disconnect(hook);
             return gone;
         },
         {}},
        // The toolbars popup at the pointer: its entries show and hide the toolbars, and go with
        // the popup.
        {"toolbars popup",
         [&](Lifetime& L) {
             CustomizingWindows& windows = main_.Customizing()->Windows();
             const auto open = [&]() -> TuxBarSubMenuControl* {
                 LibraryPopup* popup = windows.ShowToolbarsPopup(main_.mapToGlobal(QPoint(300, 300)));
                 if (popup == nullptr) return nullptr;
                 L.parts.emplace_back(popup);
                 return popup->Window();
             };
             return ChooseInBarPopup(
                 L, open, [](TuxBarItemLink& Row) { return Row.Caption() == "Display Toolbar"; },
                 [&](TuxBarItemLink& Row) {
                     BarHandler& click = Row.Item()->OnClick;
                     click.Run = [own = click.Run, &L](void* Sender) {
                         own(Sender);
                         L.Command();
                     };
                 });
         },
         {}},
    };
    // The computation's progress shows at once (its clock is past the display's delay at every
    // look): the notifier then lets the event loop through, as on a slower machine.
    double later = 0;
    const ScopedOperationClock clock([&later] { return later += kProgressDelaySeconds; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Lifetime life;
        // A dialog the command opens is closed once up.
        ScopedAnswers answers;
        OnNextModal([](QWidget* modal) {
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->close();
        });
        EXPECT_TRUE(c.Run(life)) << "the menu did not open, or did not go";
        EXPECT_TRUE(life.ran);
        EXPECT_TRUE(life.thereAfterTheCommand) << "the menu went while the command chosen in it ran";
        EXPECT_TRUE(life.Gone()) << "the menu stayed";
        if (!c.Window.isEmpty()) {
            QPushButton* close = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle().startsWith(c.Window))
                    for (QPushButton* b : top->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("Close")) close = b;
            ASSERT_NE(close, nullptr) << R(c.Window);
            close->click();
        }
        EXPECT_TRUE(RunEventLoopUntil([&] { return !w_->Controller().Doc().Busy(); }));
    }
}

}  // namespace
}  // namespace qv::test
