#include "ui/bars/BarTimers.h"

namespace qv {

int BarTimers::StartTimer(int Milliseconds, std::function<void()> Fire) {
    const int id = ++lastId_;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, fire = std::move(Fire)] {
        // The timer goes before its callback runs: the callback may start new timers.
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second.release()->deleteLater();
        timers_.erase(it);
        fire();
    });
    timer->start(Milliseconds);
    timers_[id] = std::move(timer);
    return id;
}

void BarTimers::StopTimer(int Id) { timers_.erase(Id); }

}  // namespace qv
