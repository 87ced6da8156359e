/*
 * Times an operation, shows its progress through the notifier once it has run long enough, and
 * remembers a request to stop. Step and Cancelled both pass through ShowWhenDue, so the display
 * can appear only when the operation calls in; the destructor takes it down. PassProgress sits on
 * top and turns counted work units into percent steps.
 */
#include "core/LongOperation.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/Boundary.h"

namespace qv {

double LongOperation::SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

LongOperation::Clock& InstalledClock() {
    static LongOperation::Clock clock;
    return clock;
}

}  // namespace

LongOperation::Clock LongOperation::DefaultClock() {
    const Clock& installed = InstalledClock();
    return installed ? installed : Clock(SteadySeconds);
}

// The old clock is moved out before the new one goes in. Nested guards must therefore end in
// reverse order, or a wrong clock is put back.
ScopedOperationClock::ScopedOperationClock(LongOperation::Clock Now) : previous_(std::move(InstalledClock())) {
    InstalledClock() = std::move(Now);
}

ScopedOperationClock::~ScopedOperationClock() { InstalledClock() = std::move(previous_); }

LongOperation::LongOperation(std::string Caption, long Maximum, Notifier& N, Clock Now)
    : caption_(std::move(Caption)), maximum_(Maximum), notifier_(N), now_(std::move(Now)), start_(now_()) {}

LongOperation::~LongOperation() {
    if (!shown_) return;
    // An ordinary failure to end the display is dropped: the operation is over either way.
    InDestructor(notifier_, [this] { notifier_.Progress(caption_, 0, 0); });
}

void LongOperation::ShowWhenDue() {
    if (shown_ || now_() - start_ < kProgressDelaySeconds) return;
    // Set before the call, so that the destructor still ends the display if the notifier throws.
    shown_ = true;
    // An operation without a measure shows its text and a bar of one step.
    notifier_.Progress(caption_, 0, maximum_ > 0 ? maximum_ : 1);
    if (position_ > 0) notifier_.Progress(caption_, position_, maximum_);
}

bool LongOperation::Step(long Position) {
    const bool moved = Position != position_;
    position_ = Position;
    // Taken before ShowWhenDue, which reports the position itself when it opens the display; the
    // same step is then not sent twice.
    const bool wasShown = shown_;
    ShowWhenDue();
    if (wasShown && maximum_ > 0 && moved) notifier_.Progress(caption_, Position, maximum_);
    return Cancelled();
}

bool LongOperation::Step(long Position, long Maximum) {
    if (Maximum != maximum_) {
        maximum_ = Maximum;
        position_ = 0;
        if (shown_) notifier_.Progress(caption_, 0, maximum_ > 0 ? maximum_ : 1);
    }
    return Step(Position);
}

void PassProgress::Pass(double From, double To, double Units) {
    from_ = From;
    to_ = To;
    units_ = Units > 0 ? Units : 1;
    done_ = 0;
    untilLook_ = kUnitsPerLook;
}

void PassProgress::Look(unsigned long Units) {
    // Adds what was counted since the last look plus the present units: with 96 left and 100
    // added, 4096 - 96 + 100 = 4100.
    done_ += static_cast<double>(kUnitsPerLook - untilLook_ + Units);
    untilLook_ = kUnitsPerLook;
    if (!operation_) return;
    // Units is an estimate, so the share is capped at 1. Half of a pass from 50 to 100 shows 75.
    const double share = std::min(done_ / units_, 1.0);
    operation_->StepOrStop(static_cast<long>(from_ + (to_ - from_) * share), 100);
}

bool LongOperation::Cancelled() {
    ShowWhenDue();
    // The notifier may say it once: the operation keeps it.
    cancelled_ = cancelled_ || notifier_.CancelRequested();
    return cancelled_;
}

}  // namespace qv
