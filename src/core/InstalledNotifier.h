#pragma once
// The program's notifier as it is installed at each call (GetNotifier): the window's, a quiet or
// headless run's, or one that a step installs for a while. Whoever holds a notifier for a long
// time (the workspace's context) and is given none of its own holds this one, so that it follows
// the notifier in force and never keeps one that has gone.
#include <string>
#include <thread>
#include <vector>

#include "core/Notifier.h"

namespace qv {

Notifier& InstalledNotifier();

// Code that holds a context and calls code which reports through the installed notifier (the
// readers of files, the subset files) routes those reports to its context's notifier for the
// call: while the guard lives, the installed notifier of the thread that made it hands every call
// to Target. While Target has a call, the notifier installed before the guard is in force again,
// so that a Target that hands its calls on to the notifier installed at the moment
// (InstalledNotifier()) reaches that one. The routing is that thread's alone: other threads (a
// worker that reports meanwhile) keep reaching the notifier installed for the process, and a call
// that reaches the guard from another thread goes to the notifier installed before it.
class ScopedContextNotifier final : public Notifier {
public:
    explicit ScopedContextNotifier(Notifier& Target);
    ~ScopedContextNotifier() override;
    ScopedContextNotifier(const ScopedContextNotifier&) = delete;
    ScopedContextNotifier& operator=(const ScopedContextNotifier&) = delete;

    MsgButton Ask(const Message& message) override;
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override;
    void ShowInfo(const std::string& text, int seconds = kInfoPanelSeconds) override;
    void Status(const std::string& text) override;
    void Progress(const std::string& caption, long position, long maximum) override;
    bool CancelRequested() override;

private:
    // The call to Target, with the notifier installed before the guard in force meanwhile.
    template <class Call>
    auto Route(Call&& call);

    Notifier& target_;
    Notifier& before_;
    std::thread::id owner_;
    ScopedThreadNotifier installed_;
};

}  // namespace qv
