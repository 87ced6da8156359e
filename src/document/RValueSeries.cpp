#include "document/RValueSeries.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float Clamped(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 100.0f); }

}  // namespace

void RValueSeries::AddRValues(float Rexp, float Rp, float Rwp, const std::array<float, kFurtherValues>& Further) {
    RValueSample sample;
    sample.Values[0] = Clamped(Rexp);
    sample.Values[1] = Clamped(Rp);
    sample.Values[2] = Clamped(Rwp);
    for (std::size_t i = 0; i < Further.size(); ++i) sample.Values[i + 3] = Clamped(Further[i]);
    for (const float v : sample.Values) largest_ = std::max(largest_, v);
    samples_.push_back(sample);
}

void RValueSeries::ClearRValues() {
    samples_.clear();
    largest_ = 0;
}

}  // namespace qv
