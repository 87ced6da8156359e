#pragma once
// Waiting in the GUI tests: for a condition, never for a fixed time. The event loop runs as in
// the program (with its idle passes, which QTest::qWaitFor's processEvents does not give), and
// the condition is checked every few milliseconds until it holds or the deadline has passed;
// the deadline is generous, so that a loaded machine only makes the wait longer.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace qv::test {

inline constexpr int kEventLoopDeadlineMs = 60000;
// No deadline: for what only a window manager brings (a frame, a window made active), which a
// loaded machine delays but does not stop; the test program's CTest timeout ends a wait for what
// never comes.
inline constexpr int kUntilDone = -1;

// Runs the application's event loop until Done() holds or DeadlineMs have passed (kUntilDone:
// until Done() holds); returns Done(). Code that ends the event loop itself
// (QCoreApplication::exit) ends the wait too. Called from a test's body, outside any running
// event loop.
template <typename F>
bool RunEventLoopUntil(F Done, int DeadlineMs = kEventLoopDeadlineMs) {
    if (Done()) return true;
    QObject context;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
        if (Done()) QCoreApplication::exit(0);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &context, [] { QCoreApplication::exit(0); });
    poll.start();
    if (DeadlineMs >= 0) deadline.start(DeadlineMs);
    QCoreApplication::exec();
    return Done();
}

}  // namespace qv::test
