/*
 * Replaces real timers with one-shot entries keyed by id, which run only inside Advance, so tests
 * of delays need no waiting.
 */
#pragma once
// A timer source on a virtual clock: Advance(ms) fires every timer that falls due, in order.
#include <functional>
#include <map>
#include <utility>

#include "bars/BarHints.h"

namespace qv::test {

class FakeTimers : public BarTimerSource {
public:
    int StartTimer(int Milliseconds, std::function<void()> Fire) override {
        const int id = ++lastId_;
        timers_[id] = {now_ + Milliseconds, std::move(Fire)};
        return id;
    }
    void StopTimer(int Id) override { timers_.erase(Id); }

    void Advance(int Milliseconds) {
        const long long end = now_ + Milliseconds;
        for (;;) {
            auto next = timers_.end();
            // Picks the earliest due time; on a tie the strict comparison keeps the lower id, the
            // timer started first.
            for (auto it = timers_.begin(); it != timers_.end(); ++it)
                if (it->second.first <= end && (next == timers_.end() || it->second.first < next->second.first))
                    next = it;
            if (next == timers_.end()) break;
            // The clock moves to the due time and the entry is removed before the call, so the
            // callback may start or stop timers; a new one due before end still fires in this
            // Advance.
            now_ = next->second.first;
            auto fire = std::move(next->second.second);
            timers_.erase(next);
            fire();
        }
        now_ = end;
    }
    std::size_t Running() const { return timers_.size(); }

private:
    long long now_ = 0;
    int lastId_ = 0;
    std::map<int, std::pair<long long, std::function<void()>>> timers_;
};

}  // namespace qv::test
