#include "engines/KAlpha2Stripper.h"

#include <cmath>
#include <numbers>

namespace qv {

namespace {

struct Lever {
    double lambdaRatio;  // λ1 / λ of the lever
    double weight;       // share of the intensity ratio
};

// Half the natural width of the Kα2 line relative to its wavelength (Hölzer et al. 1997,
// rounded); 0 where none is known. Engine anode indices.
double RelativeHalfWidth(int anode) {
    switch (anode) {
        case 0: return 1.7e-4;  // Cu
        case 2: return 2.2e-4;  // Co
        case 3: return 2.4e-4;  // Cr
        case 4: return 2.3e-4;  // Fe
        default: return 0;
    }
}

}  // namespace

std::vector<double> StripKAlpha2(const std::vector<double>& Counts, double Start, double Step, double Lambda1,
                                 double Lambda2, double Ratio, int Method, int Anode, double Correction) {
    const std::size_t n = Counts.size();
    std::vector<double> stripped(n, 0.0);
    const double lambda2 = Lambda2 * (1 + Correction);
    std::vector<Lever> levers;
    const double w = Method == 3 ? RelativeHalfWidth(Anode) : 0;
    if (w > 0) {
        levers = {{Lambda1 / (lambda2 * (1 - w)), 0.25 * Ratio},
                  {Lambda1 / lambda2, 0.5 * Ratio},
                  {Lambda1 / (lambda2 * (1 + w)), 0.25 * Ratio}};
    } else {
        levers = {{Lambda1 / lambda2, Ratio}};
    }
    constexpr double kRad = std::numbers::pi / 180.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double twoTheta = Start + static_cast<double>(i) * Step;
        const double sinTheta = std::sin(twoTheta / 2 * kRad);
        double known = 0;     // Kα2 from points already stripped
        double implicit = 0;  // the coefficient of the current point's own stripped value
        for (const Lever& lever : levers) {
            const double s = lever.lambdaRatio * sinTheta;
            if (!(std::abs(s) <= 1)) continue;
            const double twoTheta1 = 2 * std::asin(s) / kRad;
            const double u = (twoTheta1 - Start) / Step;  // fractional point index of 2θ₁
            if (!(u >= 0) || u > static_cast<double>(i)) continue;
            auto lo = static_cast<std::size_t>(std::floor(u));
            if (lo >= i) {
                implicit += lever.weight;  // 2θ₁ is the current point itself
                continue;
            }
            const double f = u - static_cast<double>(lo);
            known += lever.weight * (1 - f) * stripped[lo];
            if (lo + 1 == i) implicit += lever.weight * f;
            else known += lever.weight * f * stripped[lo + 1];
        }
        const double value = (Counts[i] - known) / (1 + implicit);
        stripped[i] = std::isfinite(value) && value > 0 ? value : 0.0;
    }
    return stripped;
}

void KAlpha2Stripper::SetPointCount(std::int32_t Count) { points_.assign(Count > 0 ? static_cast<std::size_t>(Count) : 0, 0.0); }

void KAlpha2Stripper::SetPoint(std::int32_t Index, double Count) {
    if (Index >= 0 && static_cast<std::size_t>(Index) < points_.size()) points_[static_cast<std::size_t>(Index)] = Count;
}

void KAlpha2Stripper::GetPoint(std::int32_t Index, double& Count) {
    Count = Index >= 0 && static_cast<std::size_t>(Index) < points_.size() ? points_[static_cast<std::size_t>(Index)] : 0;
}

void KAlpha2Stripper::ExecuteStrip() {
    points_ = StripKAlpha2(points_, start_, step_, lambda1_, lambda2_, ratio_, method_, anode_, correction_);
}

}  // namespace qv
