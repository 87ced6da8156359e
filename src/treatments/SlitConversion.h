#pragma once
// Conversion of counts between the two divergence-slit geometries: an automatic slit (ADS, the
// irradiated sample length L constant) and a fixed slit (FDS, the opening angle α constant). At
// the angle θ the fixed slit irradiates 2R·tan(α/2) / sin θ, so every count is scaled by the ratio
// of the two lengths
//     F(θ) = 2R · tan(α/2) / (L · sin θ)
// (R the goniometer radius; degrees; the single-precision degree trigonometry of Anodes.h).
// ADS → FDS multiplies by F, FDS → ADS divides by it. Point i lies at 2θ = Start + i × Step.
//
// A point whose factor cannot be formed (sin θ = 0, L = 0, a result beyond the range of the
// values) stops the conversion there: the remaining values are left as they are, nothing is
// reported.
//
// Below: the geometry the conversion dialogs show (d the distance focus to slit).
#include <optional>

#include "core/DocumentRecords.h"
#include "core/DynamicArrays.h"

namespace qv {

// F at the position TwoTheta; nullopt when it cannot be formed (not finite or 0).
std::optional<double> SlitConversionFactor(float Alpha, float Length, float Radius, float TwoTheta);

// Counts rounded to the nearest integer (halves to even).
void ConvertSlitCounts(bool Multiply, TDynamicIntegerarray& Counts, float Alpha, float Length, float Radius,
                       float Start, float Step);
// The same on single-precision values, which keep their fractions.
void ConvertSlitESD(bool Multiply, TDynamicSinglearray& Values, float Alpha, float Length, float Radius, float Start,
                    float Step);
// Value i scaled at Positions[i] (2θ); the values keep their fractions. Positions and Values have
// the same length (the shorter one counts).
void ConvertSlitPeakValues(bool Multiply, const TDynamicSinglearray& Positions, TDynamicSinglearray& Values,
                           float Alpha, float Length, float Radius);
// Heights and then backgrounds of the peaks, at their positions.
void ConvertSlitPeaks(bool Multiply, TPeaks& Peaks, float Alpha, float Length, float Radius);

// --- Geometry of the conversion dialogs (degrees, mm) ---------------------------------------
// Slit width: tan(α) × d.
std::optional<double> SlitToMillimetres(double Alpha, double Distance);
// α = 2 × arctan(width / 2d).
std::optional<double> SlitFromMillimetres(double Width, double Distance);
// The crossover (Omega where both geometries irradiate the same length):
// arcsin(2R × tan(α/2) / L), 0 when it cannot be reached (quotient beyond 1).
std::optional<double> CrossoverFromSlit(double Alpha, double Radius, double Length);
// α = 2 × arctan(sin(crossover) × L / 2R).
std::optional<double> SlitFromCrossover(double Crossover, double Radius, double Length);
// L = 2R × tan(α/2) / sin(crossover).
std::optional<double> LengthFromCrossover(double Alpha, double Radius, double Crossover);

}  // namespace qv
