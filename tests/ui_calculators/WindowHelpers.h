#pragma once
// Running a modal window in a test: the steps run, one event-loop turn later, on the window that
// is then modal; each step waits for that window.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qv::test {

// Runs Step on the modal window of type W as soon as it is shown; it must close the window.
template <class W>
void WhenModal(std::function<void(W&)> Step) {
    auto* timer = new QTimer(qApp);  // goes with the application if its deferred deletion never runs
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, Step] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            Step(*w);
        }
    });
    timer->start();
}

}  // namespace qv::test
