#pragma once
// The Qt colour of a colour as the options and the scenes store it (0x00BBGGRR).
#include <cstdint>

#include <QColor>

namespace qv {

inline QColor ToColor(std::int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace qv
