#pragma once
// The session bus is connected on a thread of its own while the main window is built. Qt connects
// to it when the first window is shown (for accessibility), and the main thread would wait for it
// there. Where no session bus runs, the bus library first starts a helper process to look for one:
// every page the program has written by then becomes copy-on-write for a moment, so each later
// first write to such a page costs a fault, the more the larger the program has grown. Connected
// early, the wait overlaps the building of the window and the copy covers little memory. Qt keeps
// the connection (or its failure) for the whole run: the first show finds it made.
#include <thread>

namespace qv {

class SessionBusWarmUp {
public:
    // Starts connecting where the build has Qt's bus module and the platform shows windows on a
    // screen (nothing on the offscreen and minimal platforms). The application object must exist.
    SessionBusWarmUp();
    // Waits for the attempt to end: the application object must outlive the attempt.
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

    // Waits for the attempt to end; at once when it has (or when none was started).
    void Wait();

private:
    std::thread thread_;
};

}  // namespace qv
