#include "treatments/SlitConversion.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <numbers>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/Rounding.h"

namespace qv {

namespace {

std::optional<double> Finite(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    return x;
}

// value × F or value ÷ F; nullopt when it cannot be formed.
std::optional<double> Scaled(bool Multiply, double value, float Alpha, float Length, float Radius, float TwoTheta) {
    const std::optional<double> f = SlitConversionFactor(Alpha, Length, Radius, TwoTheta);
    if (!f) return std::nullopt;
    return Finite(Multiply ? value * *f : value / *f);
}

constexpr double kRad = std::numbers::pi / 180.0;

}  // namespace

std::optional<double> SlitConversionFactor(float Alpha, float Length, float Radius, float TwoTheta) {
    try {
        const double f = 2.0 * Radius * TanDeg(Alpha / 2.0f) / (static_cast<double>(Length) * SinDeg(TwoTheta / 2.0f));
        if (!std::isfinite(f) || f == 0) return std::nullopt;
        return f;
    } catch (const DataError&) {
        return std::nullopt;
    }
}

void ConvertSlitCounts(bool Multiply, TDynamicIntegerarray& Counts, float Alpha, float Length, float Radius,
                       float Start, float Step) {
    for (std::size_t i = 0; i < Counts.size(); ++i) {
        const float position = Start + static_cast<float>(i) * Step;
        const std::optional<double> v = Scaled(Multiply, Counts[i], Alpha, Length, Radius, position);
        if (!v) return;
        const double r = RoundHalfEven(*v);
        if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min()) return;
        Counts[i] = static_cast<std::int32_t>(r);
    }
}

void ConvertSlitESD(bool Multiply, TDynamicSinglearray& Values, float Alpha, float Length, float Radius, float Start,
                    float Step) {
    for (std::size_t i = 0; i < Values.size(); ++i) {
        const float position = Start + static_cast<float>(i) * Step;
        const std::optional<double> v = Scaled(Multiply, Values[i], Alpha, Length, Radius, position);
        if (!v || std::abs(*v) > std::numeric_limits<float>::max()) return;
        Values[i] = static_cast<float>(*v);
    }
}

void ConvertSlitPeakValues(bool Multiply, const TDynamicSinglearray& Positions, TDynamicSinglearray& Values,
                           float Alpha, float Length, float Radius) {
    const std::size_t n = std::min(Positions.size(), Values.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<double> v = Scaled(Multiply, Values[i], Alpha, Length, Radius, Positions[i]);
        if (!v || std::abs(*v) > std::numeric_limits<float>::max()) return;
        Values[i] = static_cast<float>(*v);
    }
}

void ConvertSlitPeaks(bool Multiply, TPeaks& Peaks, float Alpha, float Length, float Radius) {
    TDynamicSinglearray positions, heights, backgrounds;
    for (const TreatmentPeak& p : Peaks) {
        positions.push_back(p.Position);
        heights.push_back(p.Height);
        backgrounds.push_back(p.Background);
    }
    ConvertSlitPeakValues(Multiply, positions, heights, Alpha, Length, Radius);
    ConvertSlitPeakValues(Multiply, positions, backgrounds, Alpha, Length, Radius);
    for (std::size_t i = 0; i < Peaks.size(); ++i) {
        Peaks[i].Height = heights[i];
        Peaks[i].Background = backgrounds[i];
    }
}

std::optional<double> SlitToMillimetres(double Alpha, double Distance) { return Finite(std::tan(Alpha * kRad) * Distance); }

std::optional<double> SlitFromMillimetres(double Width, double Distance) {
    if (Distance == 0) return std::nullopt;
    return Finite(2.0 * std::atan(Width / (2.0 * Distance)) / kRad);
}

std::optional<double> CrossoverFromSlit(double Alpha, double Radius, double Length) {
    if (Length == 0) return std::nullopt;
    const double q = 2.0 * Radius * std::tan(Alpha / 2.0 * kRad) / Length;
    if (!std::isfinite(q)) return std::nullopt;
    return ArcSinDeg(static_cast<float>(q));
}

std::optional<double> SlitFromCrossover(double Crossover, double Radius, double Length) {
    if (Radius == 0) return std::nullopt;
    return Finite(2.0 * std::atan(std::sin(Crossover * kRad) * Length / (2.0 * Radius)) / kRad);
}

std::optional<double> LengthFromCrossover(double Alpha, double Radius, double Crossover) {
    const double s = std::sin(Crossover * kRad);
    if (s == 0) return std::nullopt;
    return Finite(2.0 * Radius * std::tan(Alpha / 2.0 * kRad) / s);
}

}  // namespace qv
