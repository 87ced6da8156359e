#pragma once
// What the tests of the main window's commands share: a command triggered as its menu entry
// would, answers to the modal dialogs it opens, the help window, the stored undo steps, and a
// screenshot of a dialog when asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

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

// The owner of the answers still waiting for their dialog; a test ends them all.
inline QObject* pendingAnswers = nullptr;

// Runs Answer on the next modal dialog, as soon as the event loop of its exec shows it.
inline void OnNextModal(std::function<void(QWidget*)> Answer) {
    auto* timer = new QTimer(pendingAnswers);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, Answer = std::move(Answer)] {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        Answer(w);
    });
    timer->start();
}

// The modal as the dialog class T; any other dialog is a failure and is closed, so that the
// test goes on.
template <class T>
T* Expect(QWidget* w) {
    auto* dialog = qobject_cast<T*>(w);
    if (dialog == nullptr) {
        ADD_FAILURE() << "unexpected dialog " << w->metaObject()->className() << " \"" << w->windowTitle().toStdString()
                      << "\"";
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    return dialog;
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
