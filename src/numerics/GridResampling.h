#pragma once
// Putting one or two scans onto a regular grid of positions and combining them: interpolation to
// a new step width (calculating), correction of the positions by a calibration polynomial, a
// sample displacement or a temperature/pressure shift (correcting), conversion to another
// wavelength, and adding or subtracting a second scan. Every job spreads each source point onto
// its neighbouring grid points with linear weights, so that each grid point becomes the linear
// interpolation of its two neighbouring source points.
#include <cstdint>

#include "core/CalibrationSets.h"
#include "core/MeasurementParameter.h"

namespace qv {

class Notifier;
struct TInstrumentDefaults;

// Modes of CombineScansOnGrid.
inline constexpr std::int32_t kGridConstant = 0;        // x - c0 (Constant[0])
inline constexpr std::int32_t kGridLinear = 1;          // f = l0 + l1 x (Linear[0..1])
inline constexpr std::int32_t kGridQuadratic = 2;       // f = q0 + q1 x + q2 x^2
inline constexpr std::int32_t kGridCubic = 3;           // f = k0 + k1 x + k2 x^2 + k3 x^3
inline constexpr std::int32_t kGridDisplacement = 101;  // x - (2 l0 cos(x/2) / GONIORADIUS) 180/pi
inline constexpr std::int32_t kGridTempPressure = 102;  // x + (2 l0/100 tan(x/2)) 180/pi, l0 in per cent
inline constexpr std::int32_t kGridWavelength = 103;    // conversion to NewLambda

// Refuses, with an Exception in plain words ("The scan has no valid step size."), a scan step
// that is not positive and finite: what a scan file can bring and no treatment can work on.
void CheckScanStep(float Step);

// Whether a scan of step SourceStep can be put on a grid of step GridStep (the scan's own step
// when correcting, the new step when calculating) by one of the jobs below. Refuses, with an
// Exception in plain words, what the data or a stored step make impossible: a source step that
// is not positive and finite ("The scan has no valid step size."), or a grid step below 0.001 or
// not finite ("Stepsize to small to interpolate."). Callers that put a user's scan on a grid
// check first; CombineScansOnGrid's own assertions then catch only broken callers.
void CheckGridSteps(float SourceStep, float GridStep);

// Resamples and combines:
//  - Mode 103: wavelength conversion of Second (from the Kalpha1 of its ANODEMATERIAL to
//    NewLambda) onto a grid of First's step from max(new start, 0.1) to min(new end, 178) less
//    the STEP Result holds on entry (callers pass the scan to convert as Second and as Result,
//    and set Correct); Result takes First's ANODEMATERIAL;
//  - Correct (another mode): correcting: First on its own grid (NewStep when positive), each
//    grid position x moved to x - (f(x) - x) by the polynomial of the mode (only the first
//    coefficients of Calibration are read) or by the displacement / temperature-pressure shift
//    with the parameter in Calibration.Linear[0];
//  - NewStep > 0: calculating: First on a grid of step NewStep;
//  - otherwise First plus (Subtract: minus) Second on a grid spanning both with the smaller step;
//    added counts are weighted by the time per step (the result is counts per unit of step time)
//    and ESDs combined; the other modes leave ESDs 0.
// Start, end and a new step are rounded to 3 decimals; correcting keeps the scan's step, and a
// correction that moves no position (a parameter of 0, a polynomial f(x) = x) keeps the scan's
// whole grid and its values as they are. In the correcting and calculating modes the grid ends at
// First's end at the latest, in conversion at the converted scan's end. Result gets the grid positions
// (visible range = whole scan), STEP, point counts, SCANSTEPTIME (source points x time per step
// / new points; the user's "Time per step" when that is not positive), IOBS and, when First has
// ESDs, IOBSESD. Its other count arrays (ICALC, IBACKGR, IRESIDUAL, IOBSESD) that no longer
// match the new point count are emptied. The status text names the job and Second's file; the
// progress display runs through the Notifier and is ended on leaving.
// Raises AssertionFailure "Stepsize to small to interpolate." for a grid step below 0.001 (or
// a source scan without a positive step) and Exception "The scan range cannot be put on a grid
// of this step." for a grid without points or of more than 2 million points; the corrections
// raise Exception "Invalid floating point operation" when they move a position beyond any
// value. On every failure Result is left as it was. First and Second may be Result itself.
// Defaults give the "Time per step" and the wavelengths of an anode that is none of the known
// ones, Messages receives the status and progress.
void CombineScansOnGrid(const TMeasurementParameter& First, const TMeasurementParameter& Second,
                        TMeasurementParameter& Result, bool Subtract, bool Correct, const TCalibrationSet& Calibration,
                        std::int32_t Mode, float NewStep, float NewLambda, const TInstrumentDefaults& Defaults,
                        Notifier& Messages);

// The correcting (Correct) or calculating (NewStep > 0) job of CombineScansOnGrid on real values
// such as standard deviations: Values, one per point of Scan in place of its counts, are put on
// the grid without being rounded to integers, and Scan takes the grid as Result would (its IOBS
// the rounded values). Failures as there; on a failure Scan and Values are left as they were.
// Defaults and Messages as there.
void PutValuesOnGrid(TMeasurementParameter& Scan, TDynamicSinglearray& Values, bool Correct,
                     const TCalibrationSet& Calibration, std::int32_t Mode, float NewStep,
                     const TInstrumentDefaults& Defaults, Notifier& Messages);

}  // namespace qv
