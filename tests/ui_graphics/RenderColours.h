#pragma once
// The pixel value that a colour of the options and the scenes (0x00BBGGRR) takes in a rendered
// image, for the render tests.
#include <cstdint>

#include <QColor>

namespace qv::test {

inline QRgb Rgb(std::int32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace qv::test
