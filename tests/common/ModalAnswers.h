#pragma once
// Answers to the modal dialogs a test's command opens: each runs as soon as the event loop of the
// dialog's exec shows it, so that the test never waits for a fixed time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace qv::test {

// The owner of the answers still waiting for their dialog; a test ends them all. Without one, an
// answer ends with its dialog.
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

}  // namespace qv::test
