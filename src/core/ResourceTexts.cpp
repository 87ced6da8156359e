#include "core/ResourceTexts.h"

#include <atomic>
#include <mutex>

namespace qv {
namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(Res::Count_);

constexpr const char* kEnglish[] = {
#define QV_RES(id, text) text,
#include "core/ResourceTexts.def"
#undef QV_RES
};

constexpr const char* kNames[] = {
#define QV_RES(id, text) #id,
#include "core/ResourceTexts.def"
#undef QV_RES
};

// Each text becomes a string when it is first asked for: the program asks for few of its
// texts at start, and building all of them at once would cost the start their allocations. A
// text, once made, stays where it is until the program ends (ResText hands out references), so
// the slots are only ever filled, never emptied; they are reachable to the end, not leaked.
std::atomic<std::string*> gTexts[kCount];  // constant-initialised: all empty before main
std::mutex gFillMutex;

std::string& Slot(std::size_t i) {
    if (std::string* text = gTexts[i].load(std::memory_order_acquire)) return *text;
    const std::lock_guard<std::mutex> lock(gFillMutex);
    std::string* text = gTexts[i].load(std::memory_order_relaxed);
    if (text == nullptr) {
        text = new std::string(kEnglish[i]);
        gTexts[i].store(text, std::memory_order_release);
    }
    return *text;
}

}  // namespace

const std::string& ResText(Res id) { return Slot(static_cast<std::size_t>(id)); }
void SetResText(Res id, std::string text) { Slot(static_cast<std::size_t>(id)) = std::move(text); }

void ResetResTexts() {
    // Only the texts made so far can have been replaced.
    for (std::size_t i = 0; i < kCount; ++i)
        if (std::string* text = gTexts[i].load(std::memory_order_acquire)) *text = kEnglish[i];
}

const char* ResName(Res id) { return kNames[static_cast<std::size_t>(id)]; }

}  // namespace qv
