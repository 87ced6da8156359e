#pragma once
// The fixed colours the painters and the mouse feedback draw with, as the options store colours
// (0x00BBGGRR).
#include <cstdint>

namespace qv {

inline constexpr std::int32_t kBlack = 0x000000;
inline constexpr std::int32_t kWhite = 0xFFFFFF;
inline constexpr std::int32_t kRed = 0x0000FF;
inline constexpr std::int32_t kGreen = 0x008000;
inline constexpr std::int32_t kBlue = 0xFF0000;

}  // namespace qv
