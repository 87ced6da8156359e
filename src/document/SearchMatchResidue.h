#pragma once
// The residue scan of a document: the observed counts minus the simulated profiles of the
// accepted patterns, each pattern's profile scaled to the highest count of the scan times the
// pattern's scale factor, never below the background (or, without one, the lowest count).
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/MeasurementParameter.h"

namespace qv {

// The line shape of the residue: a pseudo-Voigt of full width Width and area Height whose
// Gaussian part uses 2 sqrt(log10 2) as amplitude and 4 log10 2 as exponent constant (the
// constants the simulated patterns have always been drawn with).
double ResidueLineValue(double X, double Centre, double Width, double Height, float Eta);

// How many points on either side of a line's nearest point its profile covers.
inline constexpr std::int32_t kResidueHalfWindow = 40;

// Fills Scan.IRESIDUAL from Scan.IOBS and the patterns of Patterns (all of them, in list order),
// each line at DToTwoTheta(RADIATION, d) + the pattern's 2-theta shift (Displacement), with
// feature width FeatureWidth (degrees) and shape Eta; with MONOCHROM off each line adds its
// Kalpha2 companion too. Scans without counts get an empty residue.
void ComputeResidue(TMeasurementParameter& Scan, const TOptional& Options, const TSearchParameter& Patterns,
                    double FeatureWidth, float Eta);

}  // namespace qv
