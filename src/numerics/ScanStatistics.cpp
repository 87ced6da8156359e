#include "numerics/ScanStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Errors.h"
#include "core/FloatChecks.h"

namespace qv {

namespace {

constexpr std::size_t kMaxSample = 500;
// The smallest count starts from this value, so a background level never exceeds it.
constexpr std::int32_t kMinimumCountStart = 1000000;


}  // namespace

void Moments(std::span<const std::int32_t> Data, std::int32_t N, float& Ave, float& Adev, float& Sdev,
             float& Variance, float& Skew, float& Curt, bool& Error) {
    Error = false;
    // No mean without values; a variance needs two of them.
    if (N < 1 || static_cast<std::size_t>(N) > Data.size()) RaiseInvalidFloatOperation();
    const auto values = Data.first(static_cast<std::size_t>(N));

    float sum = 0;
    for (std::int32_t x : values) sum += static_cast<float>(x);
    Ave = sum / static_cast<float>(N);
    if (N < 2) RaiseInvalidFloatOperation();

    float sumAbs = 0;
    float sumSquares = 0;
    for (std::int32_t x : values) {
        const float d = static_cast<float>(x) - Ave;
        sumAbs += std::fabs(d);
        sumSquares += d * d;
    }
    Adev = sumAbs / static_cast<float>(N);
    Variance = sumSquares / static_cast<float>(N - 1);
    if (Variance <= 1e-6f) {
        Error = true;
        return;
    }

    // Higher moments in single precision; very large counts can overflow them, which counts
    // as an arithmetic error of this block.
    const float sdev = std::sqrt(std::max(Variance, 0.0f));
    float sumCubes = 0;
    float sumFourth = 0;
    for (std::int32_t x : values) {
        const float d = static_cast<float>(x) - Ave;
        const float d2 = d * d;
        sumCubes += d2 * d;
        sumFourth += d2 * d2;
    }
    const float n = static_cast<float>(N);
    const float skew = sumCubes / (n * sdev * sdev * sdev);
    const float curt = sumFourth / (n * Variance * Variance) - 3.0f;
    if (!std::isfinite(sumCubes) || !std::isfinite(sumFourth) || !std::isfinite(skew) || !std::isfinite(curt)) {
        Sdev = 0;
        Error = true;
        return;
    }
    Sdev = sdev;
    Skew = skew;
    Curt = curt;
}

void CalculateScanStatistics(TMeasurementParameter& Scan) {
    const std::vector<std::int32_t>& counts = Scan.IOBS;
    if (counts.empty()) {
        Scan.AVERAGE = 0;
        Scan.SIGMA = 0;
        return;
    }

    // 1. At most 500 counts: every K-th count, beginning with the K-th.
    std::vector<std::int32_t> sample;
    if (counts.size() <= kMaxSample) {
        sample = counts;
    } else {
        const std::size_t k = counts.size() / kMaxSample;
        sample.reserve(kMaxSample);
        for (std::size_t i = 1; i <= kMaxSample; ++i) sample.push_back(counts[k * i - 1]);
    }

    float mean = 0;
    float sigma = 0;
    float adev = 0;
    float variance = 0;
    float skew = 0;
    float curt = 0;
    bool error = false;
    try {
        // 2. First estimate over the whole sample.
        Moments(sample, static_cast<std::int32_t>(sample.size()), mean, adev, sigma, variance, skew, curt, error);
        // 3./4. Clip the peaks and re-estimate until sigma changes by less than one per cent.
        float change = 0;
        do {
            const float limit = mean + 3.0f * sigma;
            std::erase_if(sample, [limit](std::int32_t x) { return static_cast<float>(x) > limit; });
            const float previous = sigma;
            Moments(sample, static_cast<std::int32_t>(sample.size()), mean, adev, sigma, variance, skew, curt, error);
            change = previous != 0 ? std::fabs(previous - sigma) * 100.0f / previous : 0.0f;
        } while (change >= 1.0f && !error);
    } catch (const DataError&) {
        sigma = 0;
    }

    // 5. The background level is the clipped mean less one standard deviation.
    Scan.AVERAGE = std::max(mean - sigma, 0.0f);
    Scan.SIGMA = sigma;

    // 6. ... but never below the smallest count of the scan (nor is that taken above 1000000).
    std::int32_t smallest = kMinimumCountStart;
    for (std::int32_t x : counts) smallest = std::min(smallest, x);
    if (static_cast<float>(smallest) > Scan.AVERAGE) Scan.AVERAGE = static_cast<float>(smallest);
}

}  // namespace qv
