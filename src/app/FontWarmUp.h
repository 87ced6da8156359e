#pragma once
// The fonts are made ready on a thread of their own while the program starts: first the system's
// font configuration (the files of the font catalogue, read by fontconfig), then, once the
// application object exists, Qt's list of the installed fonts. The first text that the main
// window measures would otherwise load both on the spot, the largest single piece of the start
// before the main window appears. Both loads are thread-safe (fontconfig's configuration is
// installed atomically; Qt's font database is guarded by its own lock); the main thread's later
// calls find them done.
#include <QFont>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv {

class FontConfigWarmUp {
public:
    // Starts loading the font configuration (where the build has fontconfig). While the object
    // lives, WaitForFontWarmUp() waits for it.
    FontConfigWarmUp();
    // Waits for the loading to end.
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Once the application object exists: after the configuration, Qt's font list is filled on
    // the same thread, then First (the font the window measures its first texts with) is
    // matched, which leaves its fallback families in Qt's font database. Wait() must have
    // returned before the application object goes away.
    void FillFontDatabase(const QFont& First);
    // Waits until the loading has ended; at once when it has (or when nothing was started). A
    // font list not asked for by then is left to the main thread.
    void Wait();

private:
    enum class Next { Undecided, FillList, Stop };
    std::mutex mutex_;
    std::condition_variable decided_;
    Next next_ = Next::Undecided;
    QString firstFont_;  // the description of First
    std::thread thread_;
};

// Waits for the warm-up of the running program, if there is one (the main window calls it just
// before it measures its first text; in tests there is none).
void WaitForFontWarmUp();

}  // namespace qv
