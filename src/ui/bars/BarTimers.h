#pragma once
// The hint timers of the bar managers on the event loop.
#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "bars/BarHints.h"

namespace qv {

class BarTimers : public BarTimerSource {
public:
    int StartTimer(int Milliseconds, std::function<void()> Fire) override;
    void StopTimer(int Id) override;

private:
    int lastId_ = 0;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace qv
