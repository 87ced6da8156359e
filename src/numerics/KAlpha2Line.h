#pragma once
// Where the Kalpha2 line of a reflection lies and how wide it is, for the radiation of a
// document: the options' RADIATIONTYPE picks the Kalpha2/Kalpha1 wavelength ratio R of one of
// the nine anodes (Anodes.h); code 10 or any other code takes R = KALPHA2 / RADIATION of the
// options. Angles in degrees; float values, extended arithmetic.
#include "core/DocumentOptions.h"

namespace qv {

// 2-theta of the Kalpha2 line whose Kalpha1 line lies at TwoTheta: 2 arcsin(sin(TwoTheta/2) R).
// A quotient beyond 1 gives an arcsine of 0. Raises Exception "Invalid floating point
// operation" when R has no value (options with RADIATION 0).
float KAlpha2Position(const TOptional& Options, float TwoTheta);

// d(Kalpha2 position)/d(Kalpha1 position) at TwoTheta, which turns a Kalpha1 line width into the
// width of its Kalpha2 line: cos(theta) R / sqrt|1 - (R sin theta)^2|, theta = TwoTheta/2, with
// the anode ratios held as floats. Raises Exception "Invalid floating point operation" when R
// has no value or R sin theta = 1.
float KAlpha2WidthFactor(const TOptional& Options, float TwoTheta);

}  // namespace qv
