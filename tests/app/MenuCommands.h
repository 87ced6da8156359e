#pragma once
// What the tests of the main window's commands share: a command triggered as its menu entry
// would or chosen in the main graph's context menu, answers to the modal dialogs it opens, the
// help window, the stored undo steps, and a screenshot of a dialog when asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QRubberBand>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

#include "../common/EventLoopWait.h"
#include "../common/ModalAnswers.h"
#include "app/HelpSystem.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/ActionListMain.h"
#include "document/UndoSnapshots.h"
#include "ui/document/DocumentGraphics.h"
#include "ui/document/DocumentWindow.h"
#include "ui/graphics/GraphicsView.h"

namespace qv::test {

// Triggers the named command of the main window, which must be enabled (as a menu entry is only
// chosen when it is).
inline void Trigger(TfrmMain& main, std::string_view name) {
    main.Commands().UpdateAll();
    QAction* action = main.Commands().Action(name);
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
}

// Runs Command from the main graph's context menu of W, as a user does: the pointer tool's right
// click (its request comes from the event loop, as the window system's does), the entry chosen
// with Return through the menu's window. OnShown sees the open menu before the key. True once
// the menu showed the entry and has gone again.
inline bool RunFromGraphMenu(DocumentWindow& W, QAction& Command, const std::function<void(QMenu&)>& OnShown = {}) {
    W.Controller().Doc().ZoomMode = false;
    QPointer<QMenu> menu;
    bool chosen = false;
    QTimer choose;
    choose.setInterval(0);
    QObject::connect(&choose, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (open == nullptr || !open->isVisible() || !open->actions().contains(&Command)) return;
        choose.stop();
        menu = open;
        if (OnShown) OnShown(*open);
        open->setActiveAction(&Command);
        QTest::keyClick(open->windowHandle(), Qt::Key_Return);
        chosen = true;
    });
    choose.start();
    GraphicsView* graph = W.Graphics().Main();
    QTimer::singleShot(0, graph, [graph] {
        const QPoint at(graph->width() / 2, graph->height() / 3);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, graph->mapToGlobal(at));
        QApplication::sendEvent(graph, &request);
    });
    return RunEventLoopUntil([&] { return chosen && menu.isNull(); });
}

// The window a command showed since Before was taken (a window of its own, no menu or rubber
// band), waited for; nullptr when none came.
inline QWidget* WindowShownSince(const QWidgetList& Before) {
    QWidget* opened = nullptr;
    RunEventLoopUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !Before.contains(w) && !qobject_cast<QMenu*>(w) && !qobject_cast<QRubberBand*>(w))
                opened = w;
        return opened != nullptr;
    });
    return opened;
}

// Answers a file dialog with FileName (and the name filter containing Filter, when given).
inline void AnswerFile(QWidget* w, const std::string& FileName, const QString& Filter = {}) {
    auto* dialog = Expect<QFileDialog>(w);
    if (dialog == nullptr) return;
    if (!Filter.isEmpty())
        for (const QString& f : dialog->nameFilters())
            if (f.contains(Filter)) dialog->selectNameFilter(f);
    dialog->selectFile(QString::fromStdString(FileName));
    static_cast<QDialog*>(dialog)->accept();  // protected in QFileDialog
}

// With QV_SHOT_DIR set (a run under Xvfb), the window as the user sees it.
inline void Shot(QWidget* w, const QString& name) {
    if (const char* out = std::getenv("QV_SHOT_DIR")) {
        QApplication::processEvents();
        w->window()->grab().save(QString("%1/%2.png").arg(out, name));
    }
}

// The help window the help system loaded from its module beside the program.
inline THelpWindow* HelpWindowOf(const THelpSystem& Help) { return dynamic_cast<THelpWindow*>(Help.HelpWindow()); }

// The steps an undo or redo stack holds.
inline int StoredSteps(const BackRedoStack& Stack) {
    int n = 0;
    for (const TBackRedoSet& s : Stack) n += !s.Caption.empty();
    return n;
}

}  // namespace qv::test
