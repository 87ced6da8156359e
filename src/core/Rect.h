#pragma once
// A screen rectangle in pixels, given by its edges.
#include <cstdint>

namespace qv {

struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    bool operator==(const TRect&) const = default;
};

}  // namespace qv
