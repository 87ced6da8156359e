#pragma once
// The notifier of the whole process, installed by the program's start: every thread that has no
// notifier of its own reaches it (a worker reporting its progress). A ScopedThreadNotifier installs
// for its own thread only, above it (made in Notifier.cpp, beside the process's notifier).

namespace qv {

class Notifier;

// Installs `notifier` (not owned) as the process's for the lifetime of the guard, and the
// process's previous one afterwards.
class ProcessNotifier {
public:
    explicit ProcessNotifier(Notifier& notifier);
    ~ProcessNotifier();
    ProcessNotifier(const ProcessNotifier&) = delete;
    ProcessNotifier& operator=(const ProcessNotifier&) = delete;

private:
    Notifier* previous_;
};

}  // namespace qv
