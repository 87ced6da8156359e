#pragma once
// A notifier of one thread's own (made in Notifier.cpp, where GetNotifier looks for it first).

namespace qv {

class Notifier;

// Installs a notifier for the calling thread alone, for the lifetime of the guard: that thread's
// GetNotifier reaches it, every other thread keeps the notifier installed for the process (a
// worker that reports while this thread routes its own reports elsewhere for a while). A
// ScopedNotifier installs on the same level: for its own thread alone, whether or not such a
// guard lives.
class ScopedThreadNotifier {
public:
    explicit ScopedThreadNotifier(Notifier& notifier);
    ~ScopedThreadNotifier();
    ScopedThreadNotifier(const ScopedThreadNotifier&) = delete;
    ScopedThreadNotifier& operator=(const ScopedThreadNotifier&) = delete;

private:
    Notifier* previous_;
};

}  // namespace qv
