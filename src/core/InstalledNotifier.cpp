#include "core/InstalledNotifier.h"

#include <string>
#include <thread>
#include <vector>

namespace qv {

namespace {

// Hands every call to the notifier installed at that moment.
class InstalledNotifierForwarder final : public Notifier {
public:
    MsgButton Ask(const Message& message) override { return GetNotifier().Ask(message); }
    void ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) override {
        GetNotifier().ShowWarnings(caption, lines);
    }
    void ShowInfo(const std::string& text, int seconds) override { GetNotifier().ShowInfo(text, seconds); }
    void Status(const std::string& text) override { GetNotifier().Status(text); }
    void Progress(const std::string& caption, long position, long maximum) override {
        GetNotifier().Progress(caption, position, maximum);
    }
    bool CancelRequested() override { return GetNotifier().CancelRequested(); }
};

}  // namespace

Notifier& InstalledNotifier() {
    static InstalledNotifierForwarder forwarder;
    return forwarder;
}

// (before_ is taken before installed_ installs the guard: the members are made in their order.)
ScopedContextNotifier::ScopedContextNotifier(Notifier& Target)
    : target_(Target), before_(GetNotifier()), owner_(std::this_thread::get_id()), installed_(*this) {}

ScopedContextNotifier::~ScopedContextNotifier() = default;

template <class Call>
auto ScopedContextNotifier::Route(Call&& call) {
    // While Target has the call, the notifier in force is the one the guard found: what Target
    // hands on goes there, not back to the guard nor to a notifier installed inside the guard's
    // scope (one that gathers the messages of a read while it runs). Another thread's call goes
    // where it would have gone without the guard, and installs nothing.
    if (std::this_thread::get_id() != owner_) return call(before_);
    const ScopedThreadNotifier onward(before_);
    return call(target_);
}

MsgButton ScopedContextNotifier::Ask(const Message& message) {
    return Route([&](Notifier& n) { return n.Ask(message); });
}

void ScopedContextNotifier::ShowWarnings(const std::string& caption, const std::vector<std::string>& lines) {
    Route([&](Notifier& n) { n.ShowWarnings(caption, lines); });
}

void ScopedContextNotifier::ShowInfo(const std::string& text, int seconds) {
    Route([&](Notifier& n) { n.ShowInfo(text, seconds); });
}

void ScopedContextNotifier::Status(const std::string& text) {
    Route([&](Notifier& n) { n.Status(text); });
}

void ScopedContextNotifier::Progress(const std::string& caption, long position, long maximum) {
    Route([&](Notifier& n) { n.Progress(caption, position, maximum); });
}

bool ScopedContextNotifier::CancelRequested() {
    return Route([&](Notifier& n) { return n.CancelRequested(); });
}

}  // namespace qv
