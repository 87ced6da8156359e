#pragma once
// Calibration polynomials of the systematic-error correction and the least-squares fit behind
// them. A calibration set (core/CalibrationSets.h) carries four correction polynomials that map an
// observed peak position x (degrees 2θ) to the corrected one:
//   order 0: x + c0;  order 1: c0 + c1·x;  order 2: + c2·x²;  order 3: + c3·x³.
// They are fitted to pairs (observed position, position of the matching standard reflection)
// with the normal equations of a linear least-squares fit over a polynomial basis, solved by
// Gauss–Jordan elimination with full pivoting (Press, Flannery, Teukolsky, Vetterling,
// "Numerical Recipes", chapters 2.1 and 14.3: gaussj, lfit, covsrt). Every fit runs in
// long double (80-bit extended precision on x86).
//
// Matrices and coefficient lists are indexed from 1, as the formulas are written; at most
// kMaxFitCoefficients coefficients take part in a fit. Data points are indexed from 0.
#include <array>
#include <cstdint>
#include <span>

#include "core/CalibrationSets.h"
#include "core/Enums.h"

namespace qv {

class Notifier;

inline constexpr int kMaxFitCoefficients = 10;
using FitVector = std::array<long double, kMaxFitCoefficients + 1>;
using FitMatrix = std::array<FitVector, kMaxFitCoefficients + 1>;
using FitIndexList = std::array<int, kMaxFitCoefficients + 1>;

// Status of LinearLeastSquaresFit and GaussJordanSolve.
inline constexpr std::uint8_t kFitOk = 0;
inline constexpr std::uint8_t kFitSingular = 2;         // a zero pivot
inline constexpr std::uint8_t kFitNothingToFit = 101;   // observed and standard agree within 1e-6
inline constexpr std::uint8_t kFitPermutation1 = 201;   // an index given twice in lista
inline constexpr std::uint8_t kFitPermutation2 = 202;   // lista does not cover 1..ma

// ---- The lists of a calibration set ---------------------------------------------------------

// Constant list all 0; the other lists the identity (c1 = 1, every other entry 0).
void ResetConstantPolynomial(TCalibrationSet& Set);
void ResetLinearPolynomial(TCalibrationSet& Set);
void ResetQuadraticPolynomial(TCalibrationSet& Set);
void ResetCubicPolynomial(TCalibrationSet& Set);
// A fresh record: name all #0, 0 peaks, every d-spacing 1.0, every intensity 0, time 0, the four
// lists reset.
void ResetCalibrationRecord(TCalibrationSet& Set);

// The corrected position of x with the list of that order, evaluated in extended precision and
// rounded to single. With reset lists every order gives x.
float ApplyConstantPolynomial(const TCalibrationSet& Set, float x);
float ApplyLinearPolynomial(const TCalibrationSet& Set, float x);
float ApplyQuadraticPolynomial(const TCalibrationSet& Set, float x);
float ApplyCubicPolynomial(const TCalibrationSet& Set, float x);
float ApplyCorrectionPolynomial(const TCalibrationSet& Set, EnmPolynomialSelection Order, float x);

// Fills the four lists from the pairs (Observed[i], Standard[i]) (equal lengths):
// - none: all four reset;
// - constant: c0 = mean difference (standard − observed, summed in single precision), the sample
//   standard deviation of the differences (0 for one pair), the sum of squared differences;
// - linear, quadratic, cubic (2, 3, 4 coefficients): reset with fewer pairs than coefficients or
//   when the fit's status is not 0; else the coefficients, σ(c_k) = √max(0, C_kk·χ²/(n/m)) and χ².
void FitCorrectionPolynomials(TCalibrationSet& Set, std::span<const long double> Observed,
                              std::span<const long double> Standard);

// ---- The fit --------------------------------------------------------------------------------

// Basis[1] = 1, Basis[j] = Basis[j−1]·x for j = 2..m.
void PolynomialBasis(FitVector& Basis, int m, long double x);

// Least-squares fit of y ≈ Σ a[j]·x^(j−1) (j = 1..ma) with weights 1/sig²; the coefficients
// lista[1..mfit] are fitted, the others held at their values in a. On return a holds the fit,
// covar the covariance (ma × ma), ChiSq the χ². Status: 0, 2 (singular), 101 (Σ|x − y| < 1e-6:
// nothing is done), 201/202 (bad lista; an error box "Improper permutation in array 1" or "2",
// through Messages, without it the installed notifier).
void LinearLeastSquaresFit(std::span<const long double> x, std::span<const long double> y,
                           std::span<const long double> sig, FitVector& a, int ma, FitIndexList& lista, int mfit,
                           FitMatrix& covar, long double& ChiSq, std::uint8_t& Status);
void LinearLeastSquaresFit(std::span<const long double> x, std::span<const long double> y,
                           std::span<const long double> sig, FitVector& a, int ma, FitIndexList& lista, int mfit,
                           FitMatrix& covar, long double& ChiSq, std::uint8_t& Status, Notifier& Messages);

// Solves a·X = b in place (a becomes its inverse, b the m solution columns); n ≤ 10. Status 2
// and a stop at a zero pivot, which includes a pivot no larger than the rounding noise of its
// own elimination (singular equations that rounding leaves a hair off zero).
void GaussJordanSolve(FitMatrix& a, int n, FitMatrix& b, int m, std::uint8_t& Status);

// Spreads the mfit × mfit covariance block to the positions of lista in the ma × ma matrix;
// with lista = 1..ma and mfit = ma the matrix keeps its values.
void SortCovariance(FitMatrix& covar, int ma, const FitIndexList& lista, int mfit);

}  // namespace qv
