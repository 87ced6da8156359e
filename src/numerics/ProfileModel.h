#pragma once
// The model of the profile fit and everything around it that is not the least-squares cycle
// itself (ProfileFit.h): the parameter vector built from the peak table and the document
// options, the limits applied after each cycle, the write-back of the results into the peak
// table, the checks before a fit, the Kalpha2 companion peaks added after it and the one-line
// summary for the document history. Also the profile functions other numerics share.
//
// The model: a background B1/x + B2 + B3*x plus, for every peak of the fitted range, a
// unit-area pseudo-Voigt line V at the Kalpha1 position and one of the same shape at the
// Kalpha2 position scaled by a common Kalpha2/Kalpha1 ratio R:
//   Y = B1/x + B2 + B3*x + sum A * (V(x - P; w) + R * V(x - P2; w))
//   V(d; w) = eta * (2/pi)/w / (1 + 4(d/w)^2) + (1 - eta) * 0.6190987.../w * exp(-1.20412004 (d/w)^2)
// with the shape eta common to all peaks and w the width parameter of the peak, which turns
// into the full width at half maximum through MultiplyByShapeWidthFactor.
//
// Parameter vector (index from 0, M = 3n + 5 values for n peaks, at most 200):
//   0 B1, 1 B2, 2 B3, 3 R, 4 eta, then per peak k: 3k+5 area, 3k+6 position, 3k+7 width.
// The refinement list holds the 1-based numbers of the refined parameters in vector order.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

class Notifier;

inline constexpr std::int32_t kMaxFitParameters = 200;
inline constexpr std::int32_t kMaxFitPeaks = (kMaxFitParameters - 5) / 3;  // 65

// Places in the parameter vector.
inline constexpr std::int32_t kFitB1 = 0;
inline constexpr std::int32_t kFitB2 = 1;
inline constexpr std::int32_t kFitB3 = 2;
inline constexpr std::int32_t kFitRatio = 3;
inline constexpr std::int32_t kFitEta = 4;
constexpr std::int32_t FitAreaIndex(std::int32_t peak) { return 3 * peak + 5; }
constexpr std::int32_t FitPositionIndex(std::int32_t peak) { return 3 * peak + 6; }
constexpr std::int32_t FitWidthIndex(std::int32_t peak) { return 3 * peak + 7; }

// The number of peaks a vector of M parameters holds; raises Exception for an M that is not
// 3n + 5 within 5..200.
std::int32_t FitPeakCount(std::int32_t M);

using ProfileFitVector = std::array<long double, kMaxFitParameters>;
using FitRefinementList = std::array<std::int32_t, kMaxFitParameters>;

// A 200 x 200 matrix of extended values, kept on the heap (it is 640 kB). Row-major; m[i][j].
class ProfileFitMatrix {
public:
    ProfileFitMatrix() : values_(static_cast<std::size_t>(kMaxFitParameters) * kMaxFitParameters, 0.0L) {}
    long double* operator[](std::int32_t row) { return values_.data() + static_cast<std::size_t>(row) * kMaxFitParameters; }
    const long double* operator[](std::int32_t row) const {
        return values_.data() + static_cast<std::size_t>(row) * kMaxFitParameters;
    }

private:
    std::vector<long double> values_;
};

// ---- Profile functions -----------------------------------------------------------------------

// Area * [Eta * 2/(pi*Width) / (1 + 4u^2) + (1 - Eta) * GaussFactor/(Width*Pi) * exp(-4 ln2 u^2)],
// u = (X - Centre)/Width. Callers pass Pi = sqrt(pi) and GaussFactor = 2 sqrt(ln 2), which makes
// it the unit-area pseudo-Voigt of full width Width.
float PseudoVoigt(float Area, float Width, float Centre, float X, float Eta, float Pi, float GaussFactor);
// The Pi and GaussFactor arguments that make PseudoVoigt the unit-area line of full width Width.
inline constexpr float kSqrtPi = 1.7724539f;
inline constexpr float kGaussFactor = 1.6651092f;  // 2 sqrt(ln 2)

// The older line shapes, u = (X - Centre)/Width: 1 Lorentz, 2 modified Lorentz, 3 intermediate
// Lorentz, 4 Gauss (each Area*C2/Width times the shape in C1*u^2), 5 pseudo-Voigt with Gauss
// constants C1 (amplitude) and C2 (exponent). Nr outside 1..5 raises
// "_Powder - ProfileOld: Nr. out of range!".
double ProfileOld(std::int32_t Nr, double Area, double Width, double Centre, double X, double C1, double C2,
                  float Eta);

// B1/X + B2 + B3*X; 0 on an arithmetic error (X = 0, a result beyond the float range).
float BackgroundValue(float B1, float B2, float B3, float X);

// ---- Model -----------------------------------------------------------------------------------

// The values of one peak that do not depend on the position, computed once per evaluation
// of the sums over the points.
struct ProfilePeakConstants {
    long double Area = 0;
    long double Position = 0;      // Kalpha1
    long double Position2 = 0;     // Kalpha2 (KAlpha2Position)
    long double WidthFactor2 = 0;  // dPosition2/dPosition (KAlpha2WidthFactor)
    long double InvWidth = 0;      // 1/w
    long double InvWidthSq = 0;    // 1/w^2
    long double LorentzUnit = 0;   // (2/pi)/w: the Lorentz part at eta = 1 and d = 0
    long double GaussUnit = 0;     // 0.6190987.../w: the Gauss part at eta = 0 and d = 0
};

// The same values rounded to double, in which the model is evaluated at each point.
struct ProfilePeakTerms {
    double Area = 0;
    double Position = 0;
    double Position2 = 0;
    double WidthFactor2 = 0;
    double InvWidth = 0;
    double InvWidthSq = 0;
    double LorentzUnit = 0;
    double GaussUnit = 0;
};

struct ProfileModelConstants {
    std::int32_t M = 5;
    std::int32_t PeakCount = 0;
    long double Ratio = 0;
    long double Eta = 0;
    std::array<ProfilePeakConstants, kMaxFitPeaks> Peaks{};
    // The ratio, shape and peaks in double.
    double RatioD = 0;
    double EtaD = 0;
    std::array<ProfilePeakTerms, kMaxFitPeaks> Terms{};
};

// The per-fit constants of ProfileModel for the parameters (13 kB: callers that keep it on the
// heap construct it from the result). Raises Exception for an M that is not 3n + 5 within
// 5..200; the Kalpha2 routines may raise their arithmetic errors.
ProfileModelConstants PrepareProfileModel(const TOptional& Options, std::int32_t M, const ProfileFitVector& Parameters);

// The model value at X and its partial derivatives with respect to the M parameters (entries
// M and beyond are left alone). A line with (d/w)^2 >= 90 contributes nothing, and nothing to
// the derivatives. At X = 0 the B1/X term and its derivative are taken as 0.
void ProfileModel(float X, const ProfileFitVector& Parameters, const ProfileModelConstants& Constants, long double& Y,
                  ProfileFitVector& Derivatives);

// ProfileModel restricted to the peaks listed in Peaks (ascending peak numbers, 0-based), which
// must include every peak whose lines reach X (see ProfilePeakReach), in the form the sums of
// the fit take: the value and the derivatives in double (Derivatives holds at least M values),
// with the background terms B1, B2, B3 of the parameters. Only the derivatives of the
// background terms, the ratio, the shape and the listed peaks are written; ProfileModel gives
// these values widened.
void ProfileModelOfPeaksD(float X, double B1, double B2, double B3, const ProfileModelConstants& Constants,
                          std::span<const std::int32_t> Peaks, double& Y, double* Derivatives);

// The positions from Low to High outside of which neither line of the peak contributes to the
// model (a little wider than the cut-off, never narrower). A peak whose width gives no finite
// reach spans everything.
struct PeakReach {
    long double Low = 0;
    long double High = 0;
};
PeakReach ProfilePeakReach(const ProfilePeakConstants& Peak);

// ---- Peaks of the fitted range ---------------------------------------------------------------

// True when the peaks strictly inside From..To (Kalpha status other than 2) can start a fit:
// all come from a peak search, a fit or manual input, there is at least one, at most 65, and a
// range wider than 40 is confirmed. Each refusal is a warning through Messages (without it: the
// installed notifier).
bool CheckProfileFitStartPeaks(const TPeakTable& Peaks, float From, float To, Notifier& Messages);
bool CheckProfileFitStartPeaks(const TPeakTable& Peaks, float From, float To);

// ADDON := the number of peaks before From, NOOFPEAKSINRANGE := the number within From..To
// (ends included). The table must be sorted.
void CountPeaksInRange(TPeakTable& Peaks, float From, float To);

// Removes every peak of Kalpha status 2 within From..To (ends included); later entries move down.
void DeleteKAlpha2PeaksInRange(TPeakTable& Peaks, float From, float To);

// Builds the parameter vector and the refinement list from the NOOFPEAKSINRANGE peaks after
// ADDON and the switches of the table and the options, and sets all 4096 HKLFLAG counters to
// 100. Entries of the list from RefinedCount on are 0. Raises Exception "Too many peaks in the
// visible range." for more than 65 peaks, and Exception for a range beyond the table.
void BuildParameterVector(std::int32_t& M, std::int32_t& RefinedCount, TPeakTable& Peaks, const TOptional& Options,
                          ProfileFitVector& Parameters, FitRefinementList& RefinementList);

// Puts the parameters whose switch is off back to their start values: B1..B3 to 0, R to
// STARTA2A1, eta to STARTSHAPE, and area, position and width of each of the (M - 5)/3 peaks
// after ADDON to AREA, TWOTHETA and FWHM / S(STARTSHAPE) of the table.
void ResetFixedParameters(const TPeakTable& Peaks, const TOptional& Options, std::int32_t M, ProfileFitVector& Parameters);

// The limits after a cycle: eta 0.01..1, R 0..0.7, B1..B3 within +-1e9; areas and widths
// clipped (their HKLFLAG counter counts the cycles in a row that needed it); a peak at or
// beyond From or To, or clipped in four cycles in a row while other peaks remain, is removed
// from the table. False when a peak was removed: the vector then no longer matches the table
// and the caller rebuilds it.
bool CheckFitParameters(ProfileFitVector& Parameters, TPeakTable& Peaks, float From, float To);

// Writes the fitted values of the peaks in range into the table (unusable values - not finite
// or zero - leave their field alone), recomputes the background of the scan from refined
// background terms and, WithSigmas, takes the sigmas from the diagonal of Covariance (indexed
// by vector place). TipWidthRatio is the option TIPWIDTHTOFWHM.
void StoreFittedParameters(bool WithSigmas, const ProfileFitVector& Parameters, const ProfileFitMatrix& Covariance,
                           float TipWidthRatio, TMeasurementParameter& Scan, TPeakTable& Peaks);

// Appends a Kalpha2 companion (status 2, area and height scaled by ALPHA) for every peak in
// range and sorts the table. Background is the background count array on the grid Start, Step.
// A companion that has no position (Lambda2/Lambda1 * sin theta beyond 1, Lambda1 = 0), no
// area (a Kalpha2/Kalpha1 ratio of 0) or no free slot in the table is not added.
void AddKAlpha2Peaks(TPeakTable& Peaks, std::span<const std::int32_t> Background, float Lambda1, float Lambda2,
                     float Start, float Step);

// "Profile fitting;Angular range <unit> = From - To;Background refined = ..;K-A2 / K-A1 ratio
// refined = ..;Shape refined = ..;" for the document history.
std::string ProfileFitSummaryText(const TOptional& Options, std::uint8_t AxisIndex, float From, float To);

}  // namespace qv
