#pragma once
// The samples of the "R-values" window that follows a profile fit: after every cycle the fit adds
// the expected, profile and weighted-profile agreement indices in percent and eight further
// values (the fit passes -1 for those). Every value is kept within 0..100.
#include <array>
#include <vector>

namespace qv {

struct RValueSample {
    // 0 Rexp, 1 Rp, 2 Rwp, 3..10 the further values.
    std::array<float, 11> Values{};
    float Rexp() const { return Values[0]; }
    float Rp() const { return Values[1]; }
    float Rwp() const { return Values[2]; }
};

class RValueSeries {
public:
    static constexpr int kFurtherValues = 8;

    // Appends one sample; each value := max(0, min(100, value)) (a value that is not a number
    // counts as 0).
    void AddRValues(float Rexp, float Rp, float Rwp, const std::array<float, kFurtherValues>& Further);
    void ClearRValues();

    const std::vector<RValueSample>& Samples() const { return samples_; }
    bool Empty() const { return samples_.empty(); }
    // The largest value stored so far (0 when there is none).
    float Largest() const { return largest_; }

private:
    std::vector<RValueSample> samples_;
    float largest_ = 0;
};

}  // namespace qv
