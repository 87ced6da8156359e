#pragma once
// Standard atomic weights in g/mol indexed by atomic number: 1 = hydrogen up to 103 =
// lawrencium; index 0 holds 2.0158 (H2). Generated at build time from xraylib by
// tools/MakeElementData.cpp.
#include <array>

namespace qv {

extern const std::array<float, 104> AtomicWeights;

}  // namespace qv
