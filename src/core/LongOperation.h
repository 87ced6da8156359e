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

    // Maximum 0: an operation that cannot count its steps (the bar stays at 0).
    LongOperation(std::string Caption, long Maximum, Notifier& N, Clock Now = SteadySeconds);
    LongOperation(std::string Caption, long Maximum) : LongOperation(std::move(Caption), Maximum, GetNotifier()) {}
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    // Position (of the maximum) reached; true when the user asked to stop.
    bool Step(long Position);
    // True when the user asked to stop; shows the progress once its time has come.
    bool Cancelled();
    // Throw OperationStopped when the user asked to stop.
    void StopIfCancelled() {
        if (Cancelled()) throw OperationStopped();
    }
    void StepOrStop(long Position) {
        if (Step(Position)) throw OperationStopped();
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

}  // namespace qv
