#pragma once
// Two small tools for the places where errors meet the end of a scope:
// - InDestructor runs work inside a destructor, where nothing may leave: a defect (a failed
//   consistency check) is shown as the error handler shows one, an ordinary error is dropped;
//   the caller writes beside the call why dropping it is right there.
// - ScopeGuard runs a clean-up once when its scope ends, however it ends (return, error), so a
//   clean-up is written once instead of once per way out.
#include <exception>
#include <utility>

#include "core/Errors.h"
#include "core/Notifier.h"

namespace qv {

// Shows Defect through N as an error box; a notifier that fails while showing it is left alone
// (a destructor's last word).
void ShowDefectNoThrow(Notifier& N, const AssertionFailure& Defect) noexcept;

template <class Work>
void InDestructor(Notifier& N, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (const AssertionFailure& e) {
        ShowDefectNoThrow(N, e);  // a defect is shown: it cannot travel on from a destructor
    } catch (...) {  // boundary: a destructor; the caller says why an ordinary error may be dropped
    }
}

// Runs CleanUp when the guard's scope ends, unless Dismiss was called. While an error passes,
// a clean-up that fails itself cannot replace it: its defect is shown (through the program's
// notifier) and an ordinary error dropped, so the first error goes on. Otherwise an error of the
// clean-up passes to the caller.
template <class CleanUp>
class ScopeGuard {
public:
    explicit ScopeGuard(CleanUp Action) : action_(std::move(Action)), errors_(std::uncaught_exceptions()) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() noexcept(false) {
        if (dismissed_) return;
        if (std::uncaught_exceptions() > errors_) InDestructor(GetNotifier(), action_);
        else action_();
    }
    // The scope ended well: the clean-up is not needed.
    void Dismiss() { dismissed_ = true; }

private:
    CleanUp action_;
    int errors_;
    bool dismissed_ = false;
};

}  // namespace qv
