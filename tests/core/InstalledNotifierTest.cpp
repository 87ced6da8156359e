#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/InstalledNotifier.h"
#include "core/Notifier.h"
#include "core/ProcessNotifier.h"

namespace qv {
namespace {

// Where the worker's message box stands: the test waits until the worker is inside a box and lets
// it out when the main thread has gone on.
struct BoxGate {
    std::thread::id main = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    bool workerInBox = false;
    bool released = false;

    void WaitForWorkerInBox() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return workerInBox; });
    }
    void Release() {
        {
            const std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

// Keeps the texts of its message boxes, from any thread; a message of another thread than the
// main one stays in its box until the gate lets it out.
class GatedNotifier final : public SilentNotifier {
public:
    explicit GatedNotifier(BoxGate& gate) : gate_(gate) {}
    MsgButton Ask(const Message& message) override {
        std::unique_lock lock(gate_.mutex);
        texts_.push_back(message.text);
        if (std::this_thread::get_id() != gate_.main) {
            gate_.workerInBox = true;
            gate_.changed.notify_all();
            gate_.changed.wait(lock, [&] { return gate_.released; });
        }
        return message.defaultButton;
    }
    void Status(const std::string& text) override {
        const std::lock_guard lock(gate_.mutex);
        texts_.push_back("status " + text);
    }
    std::vector<std::string> Texts() {
        const std::lock_guard lock(gate_.mutex);
        return texts_;
    }

private:
    BoxGate& gate_;
    std::vector<std::string> texts_;
};

// A worker reports through the installed notifier while the main thread routes its own reports to
// a context: the worker's message reaches the process's notifier, and the scope, ended while the
// worker's message box is still open, leaves the process's notifier installed.
TEST(ScopedContextNotifier, RoutesOnlyTheThreadThatMadeIt) {
    BoxGate gate;
    GatedNotifier process(gate), context(gate), gathered(gate);
    const ProcessNotifier installed(process);
    auto routed = std::make_unique<ScopedContextNotifier>(context);
    ShowMessage("main, routed");
    {
        // A notifier installed inside the scope takes the main thread's reports while it lives.
        const ScopedThreadNotifier gather(gathered);
        ShowMessage("main, gathered");
    }
    std::thread worker([] { ShowMessage("worker"); });
    gate.WaitForWorkerInBox();
    routed.reset();
    gate.Release();
    worker.join();
    ASSERT_EQ(&GetNotifier(), static_cast<Notifier*>(&process));
    ShowMessage("main, after");
    EXPECT_EQ(process.Texts(), (std::vector<std::string>{"worker", "main, after"}));
    EXPECT_EQ(context.Texts(), (std::vector<std::string>{"main, routed"}));
    EXPECT_EQ(gathered.Texts(), (std::vector<std::string>{"main, gathered"}));
}

// A plain scope is its thread's alone, as a routing one is: a worker started while it lives
// reports to the process's notifier, during the scope and after it, and a scope of the worker's
// own leaves the main thread's notifier as it was.
TEST(ScopedThreadNotifier, ActsForItsOwnThreadOnly) {
    BoxGate gate;
    GatedNotifier process(gate), scoped(gate), workerOwn(gate);
    const ProcessNotifier installed(process);
    auto scope = std::make_unique<ScopedThreadNotifier>(scoped);
    ShowMessage("main, scoped");
    std::thread worker([&] {
        ShowMessage("worker, during");  // waits in its box until the main thread lets it out
        {
            const ScopedThreadNotifier own(workerOwn);
            ShowMessage("worker, own");
        }
        ShowMessage("worker, after");
    });
    gate.WaitForWorkerInBox();
    EXPECT_EQ(&GetNotifier(), static_cast<Notifier*>(&scoped));
    scope.reset();
    ShowMessage("main, after");
    gate.Release();
    worker.join();
    EXPECT_EQ(&GetNotifier(), static_cast<Notifier*>(&process));
    EXPECT_EQ(scoped.Texts(), (std::vector<std::string>{"main, scoped"}));
    EXPECT_EQ(process.Texts(), (std::vector<std::string>{"worker, during", "main, after", "worker, after"}));
    EXPECT_EQ(workerOwn.Texts(), (std::vector<std::string>{"worker, own"}));
}

// Another thread that is handed the scope itself reaches the notifier installed before it, and the
// process's notifier stays as it was.
TEST(ScopedContextNotifier, ACallFromAnotherThreadGoesToTheNotifierBeforeIt) {
    BoxGate gate;
    GatedNotifier process(gate), context(gate);
    const ProcessNotifier installed(process);
    {
        ScopedContextNotifier routed(context);
        std::thread worker([&] { routed.Status("worker"); });
        worker.join();
        std::thread looker([&] { GetNotifier().Status("worker, after"); });
        looker.join();
    }
    EXPECT_EQ(process.Texts(), (std::vector<std::string>{"status worker", "status worker, after"}));
    EXPECT_TRUE(context.Texts().empty());
    EXPECT_EQ(&GetNotifier(), static_cast<Notifier*>(&process));
}

// Keeps the texts of its status reports, from any thread.
class LockedStatus final : public SilentNotifier {
public:
    void Status(const std::string& text) override {
        const std::lock_guard lock(mutex_);
        texts_.push_back(text);
    }
    std::vector<std::string> Texts() {
        const std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// Scopes, routing and plain, open and close on the main thread while a worker reports without
// pause: neither thread's reports reach the other's notifier.
TEST(ScopedContextNotifier, AWorkerReportingWhileScopesOpenAndCloseKeepsItsTarget) {
    LockedStatus process, context;
    const ProcessNotifier installed(process);
    std::atomic<bool> done{false};
    std::atomic<int> workerReports{0};
    std::thread worker([&] {
        while (!done.load()) {
            GetNotifier().Status("worker");
            ++workerReports;
        }
    });
    int scopes = 0;
    // As many scopes as the worker needs to have reported often meanwhile, within a bound.
    // Routing scopes and plain ones in turn.
    while ((scopes < 2000 || workerReports.load() < 2000) && scopes < 200000) {
        if (scopes % 2 == 0) {
            const ScopedContextNotifier routed(context);
            GetNotifier().Status("main");
        } else {
            const ScopedThreadNotifier plain(context);
            GetNotifier().Status("main");
        }
        ++scopes;
    }
    done = true;
    worker.join();
    EXPECT_EQ(context.Texts(), std::vector<std::string>(static_cast<std::size_t>(scopes), "main"));
    const std::vector<std::string> reached = process.Texts();
    EXPECT_EQ(reached, std::vector<std::string>(static_cast<std::size_t>(workerReports.load()), "worker"));
    EXPECT_EQ(&GetNotifier(), static_cast<Notifier*>(&process));
}

}  // namespace
}  // namespace qv
