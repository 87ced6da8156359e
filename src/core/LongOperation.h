#pragma once
// One long operation's progress and its stop (Cancel or Escape), through the Notifier: the
// progress appears only once the operation has run half a second, so that quick operations show
// nothing, and ends with the operation. The operation asks Cancelled() (or Step) where it can
// stop, and when the user asked to, it undoes what it did and returns: the document is left as
// it was before.
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "core/Notifier.h"

namespace qv {

// How long an operation runs before its progress is shown.
inline constexpr double kProgressDelaySeconds = 0.5;

// Thrown from inside an operation that stops because the user asked it to; whoever started the
// operation catches it and leaves the document as it was.
class OperationStopped : public std::exception {
public:
    const char* what() const noexcept override { return "Operation stopped by the user"; }
};

class LongOperation {
public:
    // Seconds on a clock that only goes forward.
    using Clock = std::function<double()>;
    static double SteadySeconds();
    // The clock of the operations made without one of their own: SteadySeconds, unless a
    // ScopedOperationClock has put another in its place.
    static Clock DefaultClock();

    // Maximum 0: an operation that cannot count its steps (the bar stays at 0).
    LongOperation(std::string Caption, long Maximum, Notifier& N, Clock Now = DefaultClock());
    LongOperation(std::string Caption, long Maximum) : LongOperation(std::move(Caption), Maximum, GetNotifier()) {}
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // Position (of the maximum) reached; true when the user asked to stop.
    bool Step(long Position);
    // The same with a new maximum (a bar that starts again from 0 when it changes).
    bool Step(long Position, long Maximum);
    // True when the user asked to stop; shows the progress once its time has come.
    bool Cancelled();
    // Throw OperationStopped when the user asked to stop.
    void StopIfCancelled() {
        if (Cancelled()) throw OperationStopped();
    }
    void StepOrStop(long Position) {
        if (Step(Position)) throw OperationStopped();
    }
    void StepOrStop(long Position, long Maximum) {
        if (Step(Position, Maximum)) throw OperationStopped();
    }
    bool Shown() const { return shown_; }

private:
    void ShowWhenDue();

    std::string caption_;
    long maximum_;
    Notifier& notifier_;
    Clock now_;
    double start_;
    long position_ = 0;
    bool shown_ = false;
    bool cancelled_ = false;
};

// While it lives, the operations made without a clock of their own read Now (a test that must
// see an operation's progress however fast the machine runs it moves this clock on).
class ScopedOperationClock {
public:
    explicit ScopedOperationClock(LongOperation::Clock Now);
    ~ScopedOperationClock();
    ScopedOperationClock(const ScopedOperationClock&) = delete;
    ScopedOperationClock& operator=(const ScopedOperationClock&) = delete;

private:
    LongOperation::Clock previous_;
};

// The progress and stop inside the passes of one long numeric computation, for the code below the
// document (numerics, engines) that is handed the running operation, or nothing. The computation
// counts its work in units (one point, or one multiplication of a filter); every kUnitsPerLook
// units the bar shows the share done of the current pass and the stop is asked: OperationStopped
// is thrown out of the pass, so a pass works on its own copies and leaves its results only at its
// end. Without an operation the counting is all that happens: results never depend on it.
class PassProgress {
public:
    static constexpr unsigned long kUnitsPerLook = 4096;

    explicit PassProgress(LongOperation* Operation) : operation_(Operation) {}

    // The next pass: about Units units of work, taking the bar from From to To percent.
    void Pass(double From, double To, double Units);
    // Units of work done.
    void Add(unsigned long Units) {
        if (Units < untilLook_) untilLook_ -= Units;
        else Look(Units);
    }
    // One point done.
    void Point() { Add(1); }

private:
    void Look(unsigned long Units);

    LongOperation* operation_;
    unsigned long untilLook_ = kUnitsPerLook;
    double from_ = 0;
    double to_ = 100;
    double units_ = 1;
    double done_ = 0;
};

}  // namespace qv
