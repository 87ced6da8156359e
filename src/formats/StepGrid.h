#pragma once
// Whether positions read from a scan file lie on the grid of one step: the check that the text
// readers share where a file's positions, not its header, tell how many counts lie between two
// of them (.ASC and X-Y pair listings, and the lines or groups that begin with their position in
// .PD3, JCAMP-DX and .LST files).

namespace qv {

// Positions as written stand off the grid of their step by their rounding (half a unit of their
// last decimal each: told by the caller) and by what the instrument's steps vary, which stays
// within this share of a step. Beyond both a distance is no whole number of steps, and two steps
// that differ by more are different steps.
inline constexpr double kStepGridTolerance = 0.01;

// What two or more positions as written may stand off the grid in all: Rounding, the half units
// of their last decimals added up, and kStepGridTolerance of Step.
double StepGridSlack(double Rounding, double Step);

// The number of steps of Step that Distance spans where it lies within Slack of a whole number
// of them (StepGridSlack, or what a caller asking about exact values allows); a NaN where it lies
// between two, or where Step gives no number.
double WholeSteps(double Distance, double Step, double Slack);

// Whether two steps are the same step: they differ by no more than StepGridSlack of the
// positions' Rounding and the larger step.
bool SameStep(double A, double B, double Rounding);

}  // namespace qv
