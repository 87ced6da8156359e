#include "app/FontWarmUp.h"

#include <QFontDatabase>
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
            if (fill) QFontDatabase::families();
        });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the fonts itself when it first needs them.
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    Wait();
    if (Current() == this) Current() = nullptr;
}

void FontConfigWarmUp::FillFontDatabase() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (next_ == Next::Undecided) next_ = Next::FillList;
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
