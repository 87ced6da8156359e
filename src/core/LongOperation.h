#pragma once
// One long operation's progress and its stop (Cancel or Escape), through the Notifier: the
// progress appears only once the operation has run half a second, so that quick operations show
// nothing, and ends with the operation. The operation asks Cancelled() (or Step) where it can
// stop, and when the user asked to, it undoes what it did and returns: the document is left as
// it was before.
#include <functional>
#include <string>
#include <utility>

#include "core/Notifier.h"

namespace qv {

// How long an operation runs before its progress is shown.
inline constexpr double kProgressDelaySeconds = 0.5;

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
