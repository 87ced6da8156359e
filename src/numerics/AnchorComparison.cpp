#include "numerics/AnchorComparison.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"

namespace qv {
namespace {

using Real = long double;

constexpr std::size_t kBackgroundCounts = 10;

}  // namespace

std::int32_t MaxCountsInRange(std::span<const std::int32_t> Counts, float From, float To, float Start, float Step) {
    if (!(Step > 0)) return 0;
    // Indices as reals: a range far outside the array neither overflows nor wraps.
    const Real first = std::nearbyint((static_cast<Real>(From) - Start) / Step);
    const Real count = std::nearbyint((static_cast<Real>(To) - From) / Step);
    const auto n = static_cast<Real>(Counts.size());
    if (!std::isfinite(first) || !std::isfinite(count) || !(count > 0)) return 0;
    const Real lo = std::max<Real>(first, 0);
    const Real hi = std::min<Real>(first + count - 1, n - 1);
    if (!(lo <= hi)) return 0;
    const auto begin = Counts.begin() + static_cast<std::ptrdiff_t>(lo);
    return *std::max_element(begin, Counts.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
}

float MaxCountsRatio(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2, float From,
                     float To, float Start1, float Step1, float Start2, float Step2) {
    const std::int32_t max1 = MaxCountsInRange(Counts1, From, To, Start1, Step1);
    const std::int32_t max2 = MaxCountsInRange(Counts2, From, To, Start2, Step2);
    return CheckedSingle(CheckedDivide(max1, max2));
}

std::int32_t MaxCountsDifference(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2,
                                 float From, float To, float Start1, float Step1, float Start2, float Step2) {
    const std::int64_t max1 = MaxCountsInRange(Counts1, From, To, Start1, Step1);
    const std::int64_t max2 = MaxCountsInRange(Counts2, From, To, Start2, Step2);
    return ClampToInt32(max1 - max2);
}

float BackgroundLevel(std::span<const std::int32_t> Counts, float From, float To, float Start, float Step) {
    if (Counts.empty()) return 0;
    if (Counts.size() <= kBackgroundCounts) {
        Real sum = 0;
        for (std::int32_t c : Counts) sum += c;
        return static_cast<float>(sum / static_cast<Real>(Counts.size()));
    }
    // The smallest counts of the range, ascending.
    std::array<std::int32_t, kBackgroundCounts> smallest;
    smallest.fill(std::numeric_limits<std::int32_t>::max());
    std::size_t found = 0;
    for (std::size_t i = 0; i < Counts.size(); ++i) {
        const Real position = static_cast<Real>(Start) + static_cast<Real>(i) * Step;
        if (!(position >= From && position <= To)) continue;
        ++found;
        const std::int32_t c = Counts[i];
        if (c >= smallest.back()) continue;
        std::size_t k = kBackgroundCounts - 1;
        for (; k > 0 && smallest[k - 1] > c; --k) smallest[k] = smallest[k - 1];
        smallest[k] = c;
    }
    const std::size_t used = std::min(found, kBackgroundCounts);
    if (used == 0) return 0;
    Real sum = 0;
    for (std::size_t k = 0; k < used; ++k) sum += smallest[k];
    return static_cast<float>(sum / static_cast<Real>(used));
}

float BackgroundLevelRatio(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2, float From,
                           float To, float Start1, float Step1, float Start2, float Step2) {
    const float level1 = BackgroundLevel(Counts1, From, To, Start1, Step1);
    const float level2 = BackgroundLevel(Counts2, From, To, Start2, Step2);
    return CheckedSingle(CheckedDivide(level1, level2));
}

std::int64_t BackgroundLevelDifference(std::span<const std::int32_t> Counts1, std::span<const std::int32_t> Counts2,
                                       float From, float To, float Start1, float Step1, float Start2, float Step2) {
    const float level1 = BackgroundLevel(Counts1, From, To, Start1, Step1);
    const float level2 = BackgroundLevel(Counts2, From, To, Start2, Step2);
    return RoundToInt64(static_cast<double>(level1) - level2);
}

void PeakPositionsInRange(const TDynamicPeaksInfoarray& Found, TDynamicSinglearray& Positions, float From, float To) {
    for (const TPeaksInfo& peak : Found)
        if (From <= peak.Position && peak.Position <= To) Positions.push_back(peak.Position);
}

float MeanPeakShift(PeakSearchService& Search, const TDynamicIntegerarray& AnchorCounts,
                    const TDynamicIntegerarray& SecondCounts, float AnchorStep, float AnchorStart, float AnchorEnd,
                    float SecondStep, float SecondStart, float SecondEnd, float From, float To, float Tolerance) {
    return MeanPeakShift(Search, AnchorCounts, SecondCounts, AnchorStep, AnchorStart, AnchorEnd, SecondStep,
                         SecondStart, SecondEnd, From, To, Tolerance, GetNotifier());
}

float MeanPeakShift(PeakSearchService& Search, const TDynamicIntegerarray& AnchorCounts,
                    const TDynamicIntegerarray& SecondCounts, float AnchorStep, float AnchorStart, float AnchorEnd,
                    float SecondStep, float SecondStart, float SecondEnd, float From, float To, float Tolerance,
                    Notifier& Messages) {
    static const std::string kParameterSet = "Default";
    TDynamicSinglearray anchor;
    PeakPositionsInRange(Search.SearchPeaks(AnchorCounts, AnchorStep, AnchorStart, AnchorEnd, kParameterSet), anchor,
                         From, To);
    if (anchor.empty()) {
        ShowError(Messages, ResText(Res::NoPeaksInAnchorRange));
        return 0;
    }
    TDynamicSinglearray second;
    PeakPositionsInRange(Search.SearchPeaks(SecondCounts, SecondStep, SecondStart, SecondEnd, kParameterSet), second,
                         From, To);
    if (second.empty()) {
        ShowError(Messages, ResText(Res::NoPeaksInSecondRange));
        return 0;
    }
    Real sum = 0;
    std::size_t pairs = 0;
    for (float a : anchor) {
        std::optional<float> nearest;
        Real distance = 0;
        for (float b : second) {
            const Real d = std::fabs(static_cast<Real>(a) - b);
            if (d < Tolerance && (!nearest || d < distance)) {
                nearest = b;
                distance = d;
            }
        }
        if (nearest) {
            sum += static_cast<Real>(a) - *nearest;
            ++pairs;
        }
    }
    if (pairs == 0) {
        ShowError(Messages, ResText(Res::NoMatchingPeaks));
        return 0;
    }
    return static_cast<float>(sum / static_cast<Real>(pairs));
}

}  // namespace qv
