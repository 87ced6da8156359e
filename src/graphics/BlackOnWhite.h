#pragma once
// Black-on-white output ("Copy black on white", "Print black on white"): while an object of
// this class lives, every scan and accepted pattern is drawn in black on a white canvas; the
// document's colours come back when it ends, also when the rendering throws.
#include <cstdint>
#include <vector>

#include "document/Document.h"

namespace qv {

class ScopedBlackOnWhite {
public:
    // Nothing changes when On is false.
    ScopedBlackOnWhite(Document& doc, bool On);
    ~ScopedBlackOnWhite();
    ScopedBlackOnWhite(const ScopedBlackOnWhite&) = delete;
    ScopedBlackOnWhite& operator=(const ScopedBlackOnWhite&) = delete;

private:
    Document& doc_;
    bool on_;
    std::vector<std::int32_t> scanColors_;
    std::vector<std::int32_t> patternColors_;
    TOptional options_;
};

}  // namespace qv
