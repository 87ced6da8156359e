#include "core/ResourceTexts.h"

#include <array>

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

std::array<std::string, kCount>& Table() {
    static std::array<std::string, kCount> table = [] {
        std::array<std::string, kCount> t;
        for (std::size_t i = 0; i < kCount; ++i) t[i] = kEnglish[i];
        return t;
    }();
    return table;
}

}  // namespace

const std::string& ResText(Res id) { return Table()[static_cast<std::size_t>(id)]; }
void SetResText(Res id, std::string text) { Table()[static_cast<std::size_t>(id)] = std::move(text); }

void ResetResTexts() {
    for (std::size_t i = 0; i < kCount; ++i) Table()[i] = kEnglish[i];
}

const char* ResName(Res id) { return kNames[static_cast<std::size_t>(id)]; }

}  // namespace qv
