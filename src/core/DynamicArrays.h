#pragma once
// The plain dynamic arrays shared by every subsystem. Each is a value: copying an array copies
// its elements, so two records never share one array.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Enums.h"

namespace qv {

using TDynamicIntegerarray = std::vector<std::int32_t>;
using TDynamicSinglearray = std::vector<float>;
using TDynamicDoublearray = std::vector<double>;
using TDynamicStringarray = std::vector<std::string>;
using TDynamicBooleanarray = std::vector<bool>;
// Peak-list columns (the peak hint items of the graphics, for example).
using TDynamicPeakItemsArray = std::vector<EnmPeakListEntry>;
using TDynamicDynamicIntegerArrayArray = std::vector<TDynamicIntegerarray>;

}  // namespace qv
