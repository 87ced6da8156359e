#include "app/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#ifdef QV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <system_error>

namespace qv {
namespace {

FontConfigWarmUp*& Current() {
    static FontConfigWarmUp* current = nullptr;
    return current;
}

}  // namespace

FontConfigWarmUp::FontConfigWarmUp() {
    Current() = this;
    try {
        thread_ = std::thread([this] {
#ifdef QV_HAVE_FONTCONFIG
            FcInit();
#endif
            bool fill = false;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                decided_.wait(lock, [this] { return next_ != Next::Undecided; });
                fill = next_ == Next::FillList;
            }
            if (!fill) return;
            QFontDatabase::families();
            // The first font the window measures with: the search for its fallback families is
            // kept in Qt's font database for every thread (the engine itself is this thread's).
            // A font of its own, from the description: a font shared with the main thread would
            // have its engine cache changed on both threads.
            QString description;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                description = firstFont_;
            }
            QFont first{QString()};
            if (!description.isEmpty() && first.fromString(description)) (void)QFontInfo(first).pixelSize();
        });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the fonts itself when it first needs them.
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    Wait();
    if (Current() == this) Current() = nullptr;
}

void FontConfigWarmUp::FillFontDatabase(const QFont& First) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (next_ == Next::Undecided) {
            next_ = Next::FillList;
            firstFont_ = First.toString();
        }
    }
    decided_.notify_one();
}

void FontConfigWarmUp::Wait() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (next_ == Next::Undecided) next_ = Next::Stop;
    }
    decided_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void WaitForFontWarmUp() {
    if (FontConfigWarmUp* current = Current()) current->Wait();
}

}  // namespace qv
