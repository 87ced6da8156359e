#pragma once
// What the tests of the main window's commands share: a command triggered as its menu entry
// would, answers to the modal dialogs it opens, the help window, the stored undo steps, and a
// screenshot of a dialog when asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <string_view>

#include "../common/ModalAnswers.h"
#include "app/HelpSystem.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/ActionListMain.h"
#include "document/UndoSnapshots.h"

namespace qv::test {

// Triggers the named command of the main window, which must be enabled (as a menu entry is only
// chosen when it is).
inline void Trigger(TfrmMain& main, std::string_view name) {
    main.Commands().UpdateAll();
    QAction* action = main.Commands().Action(name);
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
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
