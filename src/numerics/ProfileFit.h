#pragma once
// The least-squares engine of the profile fit: one Levenberg-Marquardt step per call over the
// visible points of the working scan (the model is ProfileModel.h), Gauss-Jordan elimination
// with full pivoting, a damping factor scaled by the option DAMPEN, and a last call with
// damping 0 that leaves the covariance of the refined parameters. Also the agreement indices
// Rp, Rwp and Rexp of a finished fit.
//
// The caller owns the state between steps: damping, chi-square and previous chi-square, the
// curvature matrix and gradient, the refinement list and the parameters. A fit starts with a
// negative damping (initialisation) and ends with one step at damping 0, which takes the
// curvature, chi-square and ICALC afresh at the parameters and list it is given (they may have
// been rebuilt after the step before) and leaves their covariance, scaled by chi-square per
// degree of freedom.
#include <cstdint>
#include <span>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "numerics/ProfileModel.h"

namespace qv {

// Error codes of a step.
inline constexpr std::uint8_t kFitOK = 0;
inline constexpr std::uint8_t kFitSingularMatrix = 2;  // a zero pivot
inline constexpr std::uint8_t kFitListedTwice = 3;     // a parameter twice in the refinement list
inline constexpr std::uint8_t kFitFailed = 5;          // any other failure inside the step

// The work vectors of one step.
struct ProfileFitWork {
    ProfileFitVector Step{};
    ProfileFitVector TrialGradient{};
    ProfileFitVector Trial{};
};

// One step of the fit with M parameters of which the first F entries of RefinementList are
// refined. ErrorCode 0 on success, 2 for a singular matrix, 3 for a parameter listed twice, 5
// for any other failure (an invalid argument, an arithmetic overflow); after a failure the
// parameters and Lambda are those of before the call. TrialChiSquare receives the chi-square
// of the evaluated trial. Positions holds the position of each visible point. ICALC of the
// scan is sized to IOBS when it is shorter and receives the model of the last evaluation.
void RunProfileFit(std::int32_t M, std::int32_t F, ProfileFitMatrix& Curvature, long double& TrialChiSquare,
                   ProfileFitVector& Gradient, long double& PreviousChiSquare, const TOptional& Options,
                   TMeasurementParameter& Scan, const TPeakTable& Peaks, std::uint8_t& ErrorCode, long double& Lambda,
                   ProfileFitMatrix& Covariance, FitRefinementList& RefinementList, ProfileFitVector& Parameters,
                   std::span<const float> Positions, long double& ChiSquare);

// The step itself (RunProfileFit without the catching): ErrorCode 2 or 3 as above; other
// failures raise Exception.
void ProfileFitCycles(std::int32_t M, std::int32_t F, ProfileFitMatrix& Curvature, long double& TrialChiSquare,
                      ProfileFitVector& Gradient, long double& PreviousChiSquare, const TOptional& Options,
                      TMeasurementParameter& Scan, const TPeakTable& Peaks, std::uint8_t& ErrorCode,
                      long double& Lambda, ProfileFitMatrix& Covariance, FitRefinementList& RefinementList,
                      ProfileFitVector& Parameters, std::span<const float> Positions, long double& ChiSquare,
                      ProfileFitWork& Work);

// The curvature matrix Alpha (F x F, refinement-list order, symmetric), the gradient Beta and
// chi-square of the parameters over the visible points, weights 1 or 1/|y| (option
// WEIGTSCEME 1); the observed counts are net of IBACKGR with the option USEAVAILBACK. Writes
// ICALC. Raises Exception for points or positions missing and for results that are not finite.
void ComputeCurvature(const ProfileFitVector& Parameters, std::int32_t M, std::int32_t F,
                      const FitRefinementList& RefinementList, const TOptional& Options, TMeasurementParameter& Scan,
                      std::span<const float> Positions, ProfileFitMatrix& Alpha, ProfileFitVector& Beta, long double& ChiSquare);

// Gauss-Jordan elimination with full pivoting of the leading N x N block of Matrix (N <= 200)
// and Columns right-hand sides (RightSides row by row, Columns values per row): Matrix becomes
// its inverse, RightSides the solutions. ErrorCode 2 for a zero pivot, else 0. Raises Exception
// for N, Columns or RightSides out of range.
void GaussJordan(ProfileFitMatrix& Matrix, std::int32_t N, std::span<long double> RightSides, std::uint8_t& ErrorCode,
                 std::int32_t Columns);

// Spreads the F x F covariance of the refined parameters (list order) into the M x M matrix in
// vector order; rows and columns of fixed parameters become 0. Raises Exception for an invalid
// list.
void ExpandCovariance(ProfileFitMatrix& Covariance, std::int32_t M, const FitRefinementList& RefinementList, std::int32_t F);

// RPROFILE, RWPROFILE and REXP of the peak table from IOBS and ICALC over the visible points;
// counts are scaled to a largest count of 10000 when IMAX exceeds it. ParameterCount is the
// number of refined parameters. An index that cannot be computed becomes 0; nothing is raised.
void CalculateRValues(std::int32_t ParameterCount, TPeakTable& Peaks, const TMeasurementParameter& Scan,
                      const TOptional& Options);

}  // namespace qv
