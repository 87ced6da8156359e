/*
 * Turns the peaks of an angular range into the parameter vector of a profile fit, evaluates the
 * model and its derivatives at a point, and writes the refined values back. The vector holds five
 * common values (three background terms, line ratio, shape) and then area, position and width of
 * each peak. CountPeaksInRange leaves ADDON and NOOFPEAKSINRANGE in the table, and the later
 * functions find vector peak k at table entry ADDON + k + 1, so entries must stay put while a
 * vector is in use. PrepareProfileModel must run again after every parameter change.
 * AddKAlpha2Peaks comes last, because it reorders the table.
 */
#include "numerics/ProfileModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/GraphicsCoordinates.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "numerics/CountInterpolation.h"
#include "numerics/KAlpha2Line.h"
#include "numerics/ScanOperations.h"

namespace qv {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// Exponent factor of the Gauss part in terms of the width parameter (4 log10 2 as a float) and
// the amplitude that gives that Gaussian unit area: sqrt(1.20412004 / pi).
constexpr long double kGaussExponent = 1.20412004L;
constexpr long double kGaussAmplitude = 0.619098790876613487L;
// A line is cut off where (d/w)^2 reaches this.
constexpr long double kCutOff = 90.0L;

// Finite and neither zero nor beyond the float range.
bool Usable(long double value) {
    // The bounds are the smallest and largest float magnitudes, so a value that passes can be cast
    // to float without turning into 0 or infinity. StoreFittedParameters leaves a table field as
    // it was when its new value fails here.
    if (!std::isfinite(value)) return false;
    const long double magnitude = std::fabs(value);
    return magnitude >= 1.5e-45L && magnitude <= 3.4e38L;
}

// A NaN fails both comparisons and is returned unchanged, so a caller that must not store one has
// to test for it before clamping, as StoreFittedParameters does with Usable.
long double Clamp(long double value, long double low, long double high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Checks that the n peaks after ADDON are entries of the table.
void CheckPeaksOfRange(const TPeakTable& Peaks, std::int32_t n) {
    // The table counts from 1, so the fitted peaks are the entries ADDON + 1 to ADDON + n. The sum
    // is taken in 64 bits because two large 32-bit values could overflow and slip past the
    // comparison.
    if (Peaks.ADDON < 0 || n < 0 || static_cast<std::int64_t>(Peaks.ADDON) + n > Peaks.NOOFPEAKS ||
        Peaks.NOOFPEAKS > kMaxPeaks)
        throw DataError("Profile fit: the fitted peaks lie outside the peak table");
}

// Removes entry i; the later entries move down.
void RemovePeak(TPeakTable& Peaks, std::int32_t i) {
    // The loop needs the old count as its bound, so the count is lowered afterwards. For the last
    // entry the loop does not run and only the count drops.
    for (std::int32_t n = i; n < Peaks.NOOFPEAKS; ++n) DeletePeak(Peaks, n);
    --Peaks.NOOFPEAKS;
}

// The terms of one line of a peak at distance d (u2 = (d/w)^2), in double: the model is a sum
// of a few smooth terms whose 16 digits lie far beyond what the fit resolves; the sums over
// the points and the solve are extended.
struct LineTerms {
    double value;   // V
    double dValue;  // dV/dd
    double dWidth;  // dV/dw
    double dEta;    // dV/deta
};

constexpr double kGaussExponentD = static_cast<double>(kGaussExponent);
constexpr double kCutOffD = static_cast<double>(kCutOff);

// With u2 = (d/w)^2 the Lorentz part falls to half at u2 = 0.25, a full width of w, but the Gauss
// part at ln 2 / 1.20412 = 0.576, a full width of about 1.52 w. Hence w is not the FWHM of the
// table and has to be converted through the shape factor. At the centre (d = 0, q = 1) dValue is 0
// and dWidth is -value / w: a wider line of equal area is lower.
inline LineTerms Line(double d, double u2, const ProfilePeakTerms& peak, double eta) {
    const double q = 1.0 / (1.0 + 4.0 * u2);
    const double lorentzUnit = peak.LorentzUnit * q;
    const double gaussUnit = peak.GaussUnit * std::exp(-kGaussExponentD * u2);
    const double lorentz = eta * lorentzUnit;
    const double gauss = (1.0 - eta) * gaussUnit;
    LineTerms t;
    t.value = lorentz + gauss;
    t.dValue = -d * peak.InvWidthSq * (8.0 * lorentz * q + 2.0 * kGaussExponentD * gauss);
    t.dWidth = peak.InvWidth * (lorentz * (4.0 * u2 - 1.0) * q + gauss * (2.0 * kGaussExponentD * u2 - 1.0));
    // d/deta of eta*Lu + (1-eta)*Gu; written without dividing by eta or 1 - eta, which reach 1.
    t.dEta = lorentzUnit - gaussUnit;
    return t;
}

// The top of a fitted line as written to the peak table: area times the line shape at its
// centre, with the width parameter taken back from the stored full width and shape. That is the
// height of the line the calculated profile is made of, so that fitted peaks and peaks measured
// from the counts give comparable heights (the ratio area / FWHM lies 6 to 57 per cent above
// it, after the shape). Raises DataError when the width cannot be taken back.
long double LineHeight(float Area, float Fwhm, float Eta) {
    // This is the value of Line at d = 0. For Area 100, a width parameter of 0.1 and Eta 1 it
    // gives 100 * 0.6366 / 0.1 = 637. Eta must be the shape with which Fwhm was stored, otherwise
    // the width taken back is not the fitted one.
    const long double eta = Eta;
    const long double width = DivideByShapeWidthFactor(Fwhm, Eta);
    return Area * (eta * 2.0L / kPi + (1.0L - eta) * kGaussAmplitude) / width;
}

std::string YesNo(bool value) { return ResText(value ? Res::BoolYes : Res::BoolNo); }

}  // namespace

std::int32_t FitPeakCount(std::int32_t M) {
    // Each peak takes three parameters on top of the five common ones: M = 5 means no peak, M = 11
    // means two, and M = 12 is refused because it would leave a peak incomplete.
    if (M < 5 || M > kMaxFitParameters || (M - 5) % 3 != 0)
        throw DataError("Profile fit: " + std::to_string(M) + " is no valid number of parameters");
    return (M - 5) / 3;
}

// ---- Profile functions -----------------------------------------------------------------------

float PseudoVoigt(float Area, float Width, float Centre, float X, float Eta, float Pi, float GaussFactor) {
    // Here Width is the full width at half maximum of both parts, unlike the width parameter of
    // the fit: at u = 0.5 the Lorentz denominator is 2 and the exponent is -0.693, which halves
    // each part. Pi and GaussFactor scale the Gauss part only; the Lorentz part uses the built-in
    // constant.
    const long double w = Width;
    const long double u = (static_cast<long double>(X) - Centre) / w;
    const long double eta = Eta;
    const long double lorentz = eta * 2.0L / (kPi * w) / (1.0L + 4.0L * u * u);
    const long double gauss = (1.0L - eta) * GaussFactor / (w * Pi) * std::exp(-2.772588722L * u * u);
    return static_cast<float>(Area * (lorentz + gauss));
}

double ProfileOld(std::int32_t Nr, double Area, double Width, double Centre, double X, double C1, double C2,
                  float Eta) {
    // Nr selects the shape: 1 Lorentz, 2 squared Lorentz, 3 Lorentz to the power 1.5, 4 Gauss, 5
    // pseudo-Voigt. In 1 to 4, C1 scales u2 and C2 is the amplitude; Eta is read in 5 alone.
    const double u = (X - Centre) / Width;
    const double u2 = u * u;
    switch (Nr) {
    case 1: return Area * C2 / Width / (1.0 + C1 * u2);
    case 2: {
        const double b = 1.0 + C1 * u2;
        return Area * C2 / Width / (b * b);
    }
    case 3: return Area * C2 / Width / std::pow(1.0 + C1 * u2, 1.5);
    case 4: return Area * C2 / Width * std::exp(-C1 * u2);
    case 5:
        // The constants swap roles in this case: C1 is now the amplitude of the Gauss part and C2
        // its exponent factor. Passing the pair of case 4 in the same order would give a wrong
        // curve without any error.
        return Area * (2.0 * Eta / (std::numbers::pi * Width * (1.0 + 4.0 * u2)) +
                       (1.0 - Eta) * C1 / (Width * std::sqrt(std::numbers::pi)) * std::exp(-C2 * u2));
    default: Fail("_Powder - ProfileOld: Nr. out of range!");
    }
}

// A DataError from the checked arithmetic ends as a background of 0. StoreFittedParameters relies
// on this, since it calls the function outside its own try blocks.
float BackgroundValue(float B1, float B2, float B3, float X) {
    try {
        const long double x = X;
        return CheckedSingle(CheckedDivide(B1, x) + B2 + B3 * x);
    } catch (const DataError&) {
        return 0;
    }
}

// ---- Model -----------------------------------------------------------------------------------

ProfileModelConstants PrepareProfileModel(const TOptional& Options, std::int32_t M, const ProfileFitVector& Parameters) {
    // Gathers per peak what does not depend on the measured point, so that the evaluation at each
    // point is left with distances and one exponential per line. Each value is kept twice:
    // extended for ProfilePeakReach, and as double in Terms for the model loop.
    const std::int32_t n = FitPeakCount(M);
    ProfileModelConstants constants;
    constants.M = M;
    constants.PeakCount = n;
    constants.Ratio = Parameters[kFitRatio];
    constants.Eta = Parameters[kFitEta];
    for (std::int32_t k = 0; k < n; ++k) {
        ProfilePeakConstants& peak = constants.Peaks[static_cast<std::size_t>(k)];
        peak.Area = Parameters[FitAreaIndex(k)];
        peak.Position = Parameters[FitPositionIndex(k)];
        // The Kalpha2 position and its factor are derived from the Kalpha1 position and are not
        // parameters themselves. They go stale as soon as the fit moves the peak, which is why the
        // constants belong to one parameter set.
        const float position = static_cast<float>(peak.Position);
        peak.Position2 = KAlpha2Position(Options, position);
        peak.WidthFactor2 = KAlpha2WidthFactor(Options, position);
        const long double w = Parameters[FitWidthIndex(k)];
        // The width must not be 0 here. CheckFitParameters lifts widths of 0.02 or less to 0.02
        // between steps.
        peak.InvWidth = 1.0L / w;
        peak.InvWidthSq = peak.InvWidth * peak.InvWidth;
        peak.LorentzUnit = 2.0L / kPi * peak.InvWidth;
        peak.GaussUnit = kGaussAmplitude * peak.InvWidth;
        ProfilePeakTerms& terms = constants.Terms[static_cast<std::size_t>(k)];
        terms.Area = static_cast<double>(peak.Area);
        terms.Position = static_cast<double>(peak.Position);
        terms.Position2 = static_cast<double>(peak.Position2);
        terms.WidthFactor2 = static_cast<double>(peak.WidthFactor2);
        terms.InvWidth = static_cast<double>(peak.InvWidth);
        terms.InvWidthSq = static_cast<double>(peak.InvWidthSq);
        terms.LorentzUnit = static_cast<double>(peak.LorentzUnit);
        terms.GaussUnit = static_cast<double>(peak.GaussUnit);
    }
    constants.RatioD = static_cast<double>(constants.Ratio);
    constants.EtaD = static_cast<double>(constants.Eta);
    return constants;
}

void ProfileModelOfPeaksD(float X, double B1, double B2, double B3, const ProfileModelConstants& Constants,
                          std::span<const std::int32_t> Peaks, double& Y, double* Derivatives) {
    // Peaks lists the vector peaks, counted from 0, that may reach this point. Derivatives of
    // peaks not in the list are not touched, so the caller has to clear them or ignore them; a
    // peak listed twice would be added to Y twice.
    const double x = X;

    // Background. At x = 0 the 1/x term has no value; it is left out there.
    const double inverseX = X == 0.0f ? 0.0 : 1.0 / x;
    double y = B1 * inverseX + B2 + B3 * x;
    Derivatives[kFitB1] = inverseX;
    Derivatives[kFitB2] = 1.0;
    Derivatives[kFitB3] = x;

    const double ratio = Constants.RatioD;
    const double eta = Constants.EtaD;
    double dRatio = 0;
    double dEta = 0;
    for (const std::int32_t k : Peaks) {
        const ProfilePeakTerms& peak = Constants.Terms[static_cast<std::size_t>(k)];
        double* g = Derivatives + FitAreaIndex(k);  // area, position, width
        const double d1 = x - peak.Position;
        const double d2 = x - peak.Position2;
        const double u1 = d1 * d1 * peak.InvWidthSq;
        const double u2 = d2 * d2 * peak.InvWidthSq;
        // The cut-off of 90 means a distance of about 9.49 w, or 0.949 for w = 0.1. There the
        // Lorentz part is down to 1/361 of its top and the Gauss part to practically nothing. The
        // two lines are tested separately, since one can reach the point while the other does not.
        const bool line1 = u1 < kCutOffD;
        const bool line2 = u2 < kCutOffD;
        if (!line1 && !line2) {
            // The zeros have to be written: the array may still hold this peak's derivatives from
            // another point.
            g[0] = 0;
            g[1] = 0;
            g[2] = 0;
            continue;
        }
        const LineTerms a = line1 ? Line(d1, u1, peak, eta) : LineTerms{0, 0, 0, 0};
        const LineTerms b = line2 ? Line(d2, u2, peak, eta) : LineTerms{0, 0, 0, 0};
        const double area = peak.Area;
        const double value = a.value + ratio * b.value;
        y += area * value;
        g[0] = value;
        // The model depends on x minus the position, hence the minus sign: right of the centre
        // dValue is negative, and moving the peak towards the point raises Y. The second line
        // moves by WidthFactor2 for each unit the first one moves, so its share carries that
        // factor.
        g[1] = -area * (a.dValue + ratio * b.dValue * peak.WidthFactor2);
        // Both lines share one width parameter, so no factor is needed for the second line here.
        g[2] = area * (a.dWidth + ratio * b.dWidth);
        // Ratio and shape are common to all peaks, so their derivatives are summed over the peaks
        // and written once after the loop. With no peak in reach both end as 0.
        dRatio += area * b.value;
        dEta += area * (a.dEta + ratio * b.dEta);
    }
    Derivatives[kFitRatio] = dRatio;
    Derivatives[kFitEta] = dEta;
    Y = y;
}

void ProfileModel(float X, const ProfileFitVector& Parameters, const ProfileModelConstants& Constants, long double& Y,
                  ProfileFitVector& Derivatives) {
    // Evaluates all peaks through the double version, without preselection. Only the background
    // terms are read from Parameters, the rest comes from Constants, so both must describe the
    // same parameter set. Entries of Derivatives from M onwards keep their old contents.
    std::array<std::int32_t, kMaxFitPeaks> all{};
    for (std::int32_t k = 0; k < Constants.PeakCount; ++k) all[static_cast<std::size_t>(k)] = k;
    std::array<double, kMaxFitParameters> derivatives{};
    double y = 0;
    ProfileModelOfPeaksD(X, static_cast<double>(Parameters[kFitB1]), static_cast<double>(Parameters[kFitB2]),
                         static_cast<double>(Parameters[kFitB3]), Constants,
                         std::span<const std::int32_t>(all.data(), static_cast<std::size_t>(Constants.PeakCount)), y,
                         derivatives.data());
    Y = y;
    std::copy_n(derivatives.begin(), Constants.M, Derivatives.begin());
}

// Gives the interval outside which neither line of the peak contributes. With w = 0.1 and lines at
// 30.00 and 30.08 the half width is 0.949, so the interval runs from about 29.05 to 31.03.
PeakReach ProfilePeakReach(const ProfilePeakConstants& Peak) {
    constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
    // (d/w)^2 < kCutOff  <=>  |d| < sqrt(kCutOff / (1/w^2)); widened by a relative margin far
    // above the rounding of either side, so that the exact test in the model decides.
    const long double half = std::sqrt(kCutOff / Peak.InvWidthSq) * (1.0L + 1e-9L) +
                             1e-12L * (1.0L + std::fabs(Peak.Position) + std::fabs(Peak.Position2));
    const long double low = std::min(Peak.Position, Peak.Position2) - half;
    const long double high = std::max(Peak.Position, Peak.Position2) + half;
    // The negated comparison also catches a NaN. An unbounded interval then lets the peak take
    // part at every point, so a bad width or position shows up in the result instead of silently
    // dropping the peak.
    if (!(Peak.InvWidthSq > 0) || !std::isfinite(low) || !std::isfinite(high)) return {-kInfinity, kInfinity};
    return {low, high};
}

// ---- Peaks of the fitted range ---------------------------------------------------------------

bool CheckProfileFitStartPeaks(const TPeakTable& Peaks, float From, float To) {
    return CheckProfileFitStartPeaks(Peaks, From, To, GetNotifier());
}

bool CheckProfileFitStartPeaks(const TPeakTable& Peaks, float From, float To, Notifier& Messages) {
    // The count is limited to the size of the table before it serves as a loop bound; entries
    // start at 1.
    const std::int32_t last = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    std::int32_t count = 0;
    for (std::int32_t i = 1; i <= last; ++i) {
        const float position = Peaks.TWOTHETA[i];
        // Both range ends are excluded, and pure Kalpha2 entries are passed over because the model
        // creates the second line itself from the ratio.
        if (!(From < position && position < To) || Peaks.ALPHA2[i] == ksPureKA2) continue;
        const std::uint8_t source = Peaks.SOURCE[i];
        // One peak of another origin is enough to refuse the whole range, and the check stops at
        // the first one found.
        if (source != kPeakOriginPeakSearch && source != kPeakOriginProfileFit && source != kPeakOriginManual) {
            ShowWarning(Messages, ResText(Res::ProfileFitStartPeaksInvalid1) + "\r" +
                                      ResText(Res::ProfileFitStartPeaksInvalid2) + "\r" +
                                      ResText(Res::ProfileFitStartPeaksInvalid3));
            return false;
        }
        ++count;
    }
    if (count == 0) {
        ShowWarning(Messages, ResText(Res::ProfileFitNoPeaksInRange));
        return false;
    }
    // The limit applies to parameters rather than peaks: 10 peaks already need 35. All parameters
    // count, whether refined or not.
    if (3 * count + 5 > kMaxFitParameters) {
        ShowWarning(Messages, ResText(Res::ProfileFitTooManyPeaks));
        return false;
    }
    // The question comes last, so the user is asked only about a range that passed every other
    // check. A range of exactly 40 does not ask, and any answer other than Yes refuses the fit.
    if (static_cast<long double>(To) - From > 40.0L &&
        AskQuestion(Messages, ResText(Res::ProfileFitLargeRange), mbYes | mbCancel, mbYes) != mbYes)
        return false;
    return true;
}

// The table must be sorted by position, because the number of peaks below From is used as the
// index of the entry before the first fitted one. For 20, 25, 30 and 35 with a range of 24 to 32,
// ADDON becomes 1 and the count 2, which means entries 2 and 3.
void CountPeaksInRange(TPeakTable& Peaks, float From, float To) {
    const std::int32_t last = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    std::int32_t before = 0;
    std::int32_t inRange = 0;
    for (std::int32_t i = 1; i <= last; ++i) {
        const float position = Peaks.TWOTHETA[i];
        if (position < From) ++before;
        else if (position <= To) ++inRange;
    }
    Peaks.ADDON = before;
    Peaks.NOOFPEAKSINRANGE = inRange;
}

// Belongs before CountPeaksInRange: that function counts Kalpha2 entries as well, which would then
// be fitted as lines of their own, and a later removal would make ADDON and the count wrong.
void DeleteKAlpha2PeaksInRange(TPeakTable& Peaks, float From, float To) {
    // One pass; the stored maximum height follows the peaks that are left.
    RemovePeaks(Peaks, [&Peaks, From, To](std::int32_t i) {
        const float position = Peaks.TWOTHETA[i];
        return Peaks.ALPHA2[i] == ksPureKA2 && From <= position && position <= To;
    });
}

void BuildParameterVector(std::int32_t& M, std::int32_t& RefinedCount, TPeakTable& Peaks, const TOptional& Options,
                          ProfileFitVector& Parameters, FitRefinementList& RefinementList) {
    const std::int32_t n = Peaks.NOOFPEAKSINRANGE;
    if (n > kMaxFitPeaks) throw Exception(ResText(Res::ProfileFitTooManyPeaks));
    CheckPeaksOfRange(Peaks, n);

    // M counts every parameter of the vector, fixed ones included; RefinedCount further down
    // counts only those in the refinement list.
    M = 3 * n + 5;
    Parameters.fill(0.0L);
    if (n > 0) {
        const std::int32_t first = Peaks.ADDON + 1;
        // The background is common to the range, and StoreFittedParameters writes the same terms
        // to every fitted peak, so the first entry can supply the start values of a repeated fit.
        Parameters[kFitB1] = Peaks.B1[first];
        Parameters[kFitB2] = Peaks.B2[first];
        Parameters[kFitB3] = Peaks.B3[first];
    }
    Parameters[kFitRatio] = Options.STARTA2A1;
    Parameters[kFitEta] = Options.STARTSHAPE;
    ResetFixedParameters(Peaks, Options, M, Parameters);  // clears the background terms not refined
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t e = Peaks.ADDON + k + 1;
        Parameters[FitAreaIndex(k)] = Peaks.AREA[e];
        Parameters[FitPositionIndex(k)] = Peaks.TWOTHETA[e];
        // The table holds the full width while the model needs its width parameter. The conversion
        // uses STARTSHAPE because the vector starts with that shape, not with the SHAPE stored for
        // the peak.
        Parameters[FitWidthIndex(k)] = DivideByShapeWidthFactor(Peaks.FWHM[e], Options.STARTSHAPE);
    }

    RefinementList.fill(0);
    std::int32_t f = 0;
    const auto refine = [&](bool on, std::int32_t index) {
        // The list holds vector indices plus 1, so that 0 can mark an unused place. Code that
        // reads it has to subtract 1 again.
        if (on) RefinementList[static_cast<std::size_t>(f++)] = index + 1;
    };
    refine(Peaks.REFINEB1, kFitB1);
    refine(Peaks.REFINEB2, kFitB2);
    refine(Peaks.REFINEB3, kFitB3);
    refine(Options.REFA2A1RATIO, kFitRatio);
    refine(Options.REFSHAPE, kFitEta);
    for (std::int32_t k = 0; k < n; ++k) {
        refine(Peaks.REFINEAREA, FitAreaIndex(k));
        refine(Peaks.REFINEPOSITION, FitPositionIndex(k));
        refine(Peaks.REFINEWIDTH, FitWidthIndex(k));
    }
    RefinedCount = f;
    // 100 is the rest value of the clipping counters that CheckFitParameters keeps in this field.
    Peaks.HKLFLAG.fill(100);
}

void ResetFixedParameters(const TPeakTable& Peaks, const TOptional& Options, std::int32_t M, ProfileFitVector& Parameters) {
    // The number of peaks comes from M, not from the table, so vector and table must still match:
    // after a peak was removed the vector has to be rebuilt before this is called.
    const std::int32_t n = FitPeakCount(M);
    if (!Peaks.REFINEB1) Parameters[kFitB1] = 0;
    if (!Peaks.REFINEB2) Parameters[kFitB2] = 0;
    if (!Peaks.REFINEB3) Parameters[kFitB3] = 0;
    if (!Options.REFA2A1RATIO) Parameters[kFitRatio] = Options.STARTA2A1;
    if (!Options.REFSHAPE) Parameters[kFitEta] = Options.STARTSHAPE;
    // With all three kinds refined, nothing is read from the table, so the peak range need not be
    // checked.
    if (Peaks.REFINEAREA && Peaks.REFINEPOSITION && Peaks.REFINEWIDTH) return;
    CheckPeaksOfRange(Peaks, n);
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t e = Peaks.ADDON + k + 1;
        if (!Peaks.REFINEAREA) Parameters[FitAreaIndex(k)] = Peaks.AREA[e];
        if (!Peaks.REFINEPOSITION) Parameters[FitPositionIndex(k)] = Peaks.TWOTHETA[e];
        if (!Peaks.REFINEWIDTH) Parameters[FitWidthIndex(k)] = DivideByShapeWidthFactor(Peaks.FWHM[e], Options.STARTSHAPE);
    }
}

// Forces the parameters back into their limits between steps and drops peaks that left the range
// or kept hitting a limit. On a return of false the table is shorter but the vector is not
// compacted; M, the vector and the list then have to be built anew.
bool CheckFitParameters(ProfileFitVector& Parameters, TPeakTable& Peaks, float From, float To) {
    Parameters[kFitEta] = Clamp(Parameters[kFitEta], 0.01L, 1.0L);
    Parameters[kFitRatio] = Clamp(Parameters[kFitRatio], 0.0L, 0.7L);
    for (const std::int32_t b : {kFitB1, kFitB2, kFitB3}) Parameters[b] = Clamp(Parameters[b], -1e9L, 1e9L);

    const std::int32_t n = Peaks.NOOFPEAKSINRANGE;
    if (n > kMaxFitPeaks) throw Exception(ResText(Res::ProfileFitTooManyPeaks));
    CheckPeaksOfRange(Peaks, n);
    bool kept = true;
    std::int32_t removed = 0;  // the table entry of vector peak k is ADDON + k + 1 - removed
    // The counters belong to the places of the vector, while HKLFLAG is a field of the table's
    // entries that a removal moves down with the later peaks: they are read and kept by place
    // here, and put back by place once every removal is done, so that no peak takes over the
    // counter of its neighbour.
    std::array<std::uint8_t, kMaxFitPeaks + 1> counters{};
    for (std::int32_t place = 1; place <= n; ++place) counters[static_cast<std::size_t>(place)] = Peaks.HKLFLAG[place];
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t place = k + 1;
        std::uint8_t& counter = counters[static_cast<std::size_t>(place)];
        long double& area = Parameters[FitAreaIndex(k)];
        long double& width = Parameters[FitWidthIndex(k)];
        const long double position = Parameters[FitPositionIndex(k)];
        // A peak clipped once per call goes from 100 to 104 in four calls and is dropped in the
        // fifth; with area and width both clipped it goes in the third. The count in range falls
        // during the loop, so this rule spares the last peak, whereas a position on or outside the
        // limits removes even that one.
        if ((counter > 103 && Peaks.NOOFPEAKSINRANGE > 1) || position <= From || position >= To) {
            counter = 100;
            // Earlier removals have moved the later entries down. With ADDON = 3 and the second
            // peak already gone, the fourth (k = 3) is found at entry 3 + 3 + 1 - 1 = 6.
            RemovePeak(Peaks, Peaks.ADDON + k + 1 - removed);
            --Peaks.NOOFPEAKSINRANGE;
            ++removed;
            kept = false;
            continue;
        }
        std::int32_t clipped = 0;
        if (area <= 0) {
            // A negative area is mirrored rather than set to a bound, so the next step starts from
            // the same magnitude. An area of exactly 0 stays 0 but counts as clipped.
            area = std::fabs(area);
            ++clipped;
        } else if (area > 1e7L) {
            area = 1e7L;
            ++clipped;
        }
        if (width <= 0.02L) {
            width = 0.02L;
            ++clipped;
        } else if (width > 4.0L) {
            width = 4.0L;
            ++clipped;
        }
        // With a single peak the counter is never used to drop it; it saturates instead of wrapping.
        counter = clipped == 0 ? 100 : static_cast<std::uint8_t>(std::min(counter + clipped, 255));
    }
    for (std::int32_t place = 1; place <= n; ++place) Peaks.HKLFLAG[place] = counters[static_cast<std::size_t>(place)];
    return kept;
}

void StoreFittedParameters(bool WithSigmas, const ProfileFitVector& Parameters, const ProfileFitMatrix& Covariance,
                           float TipWidthRatio, TMeasurementParameter& Scan, TPeakTable& Peaks) {
    // Each value is stored only if it is usable, so a failed one leaves the earlier entry in
    // place. With WithSigmas, Covariance must already be in vector order, as ExpandCovariance
    // leaves it, because it is read by vector index.
    const std::int32_t n = Peaks.NOOFPEAKSINRANGE;
    if (n > kMaxFitPeaks) throw Exception(ResText(Res::ProfileFitTooManyPeaks));
    CheckPeaksOfRange(Peaks, n);

    const long double b1 = Parameters[kFitB1];
    const long double b2 = Parameters[kFitB2];
    const long double b3 = Parameters[kFitB3];
    // This decides for every peak below where its background comes from: the fitted terms, or the
    // stored background curve of the scan.
    const bool backgroundFitted =
        (Peaks.REFINEB1 || Peaks.REFINEB2 || Peaks.REFINEB3) && Usable(b1) && Usable(b2) && Usable(b3);
    if (backgroundFitted) {
        try {
            SetBackgroundFromTerms(Scan, static_cast<float>(b1), static_cast<float>(b2), static_cast<float>(b3));
        } catch (const DataError&) {
            // The background curve is a by-product; the peak values are written all the same.
        }
    }

    const long double ratio = Parameters[kFitRatio];
    const long double eta = Parameters[kFitEta];
    const auto sigma = [&](std::int32_t index, PeakArray<float>& field, std::int32_t e) {
        // The deviation is the root of the diagonal element: 0.0004 gives 0.02. A fixed parameter
        // has 0 there, which is not usable, so its former deviation stays in the table.
        const long double value = std::sqrt(std::fabs(Covariance[index][index]));
        if (Usable(value)) field[e] = static_cast<float>(value);
    };
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t e = Peaks.ADDON + k + 1;
        const long double area = Parameters[FitAreaIndex(k)];
        const long double position = Parameters[FitPositionIndex(k)];
        const long double width = Parameters[FitWidthIndex(k)];

        // A negative area becomes 0.001 instead of 0, which keeps the stored peak positive.
        if (Usable(area)) Peaks.AREA[e] = static_cast<float>(area < 0 ? 0.001L : std::min(area, 1e7L));
        if (Usable(position))
            Peaks.TWOTHETA[e] = static_cast<float>(Clamp(position, Scan.STARTPOSITION, Scan.ENDPOSITION));
        // The shape has to be stored before the width, because the conversion to FWHM below uses
        // the stored, clamped shape and LineHeight takes the width back with the same one.
        if (Usable(eta)) Peaks.SHAPE[e] = static_cast<float>(Clamp(eta, 0.01L, 1.0L));
        Peaks.PROFILEETA[e] = Peaks.SHAPE[e];
        if (Usable(width)) {
            try {
                const float fwhm = MultiplyByShapeWidthFactor(static_cast<float>(width), Peaks.SHAPE[e]);
                Peaks.FWHM[e] = static_cast<float>(Clamp(fwhm, 0.02L, 4.0L));
            } catch (const DataError&) {
                // the width stays as it was
            }
        }
        Peaks.SOURCE[e] = kPeakOriginProfileFit;
        Peaks.ALPHA2[e] = ksPureKA1;
        // Uses the FWHM as it now stands in the table. A ratio of 0 gives an infinite or undefined
        // quotient, and the old tip width then remains.
        const long double tipWidth = static_cast<long double>(Peaks.FWHM[e]) / TipWidthRatio;
        if (Usable(tipWidth)) Peaks.TIPWIDTH[e] = static_cast<float>(tipWidth);
        try {
            const long double height = LineHeight(Peaks.AREA[e], Peaks.FWHM[e], Peaks.SHAPE[e]);
            if (Usable(height)) Peaks.PEAKHEIGHT[e] = static_cast<float>(height);
        } catch (const DataError&) {
            // the height stays as it was
        }
        if (Usable(ratio)) Peaks.ALPHA[e] = static_cast<float>(Clamp(ratio, 0.0L, 0.7L));
        if (Usable(b1)) Peaks.B1[e] = static_cast<float>(b1);
        if (Usable(b2)) Peaks.B2[e] = static_cast<float>(b2);
        if (Usable(b3)) Peaks.B3[e] = static_cast<float>(b3);

        if (backgroundFitted) {
            Peaks.PEAKBACKGR[e] = BackgroundValue(Peaks.B1[e], Peaks.B2[e], Peaks.B3[e], Peaks.TWOTHETA[e]);
        } else if (Scan.STEP != 0.0f) {
            // Finds the background point nearest to the peak, counted from the original start of
            // the scan. With start 10, step 0.02 and a peak at 25.013 the place is 750.65, so
            // index 751 is read; a place outside the curve leaves the field unchanged.
            const long double place =
                (static_cast<long double>(Peaks.TWOTHETA[e]) - Scan.STARTPOSITIONORG) / Scan.STEP;
            if (std::isfinite(place)) {
                const std::int64_t index = RoundToInt64(static_cast<double>(place));
                if (index >= 0 && index < static_cast<std::int64_t>(Scan.IBACKGR.size()))
                    Peaks.PEAKBACKGR[e] = static_cast<float>(Scan.IBACKGR[static_cast<std::size_t>(index)]);
            }
        }

        if (WithSigmas) {
            sigma(FitAreaIndex(k), Peaks.SIGMAAREA, e);
            sigma(FitPositionIndex(k), Peaks.SIGMATWOTHETA, e);
            sigma(FitWidthIndex(k), Peaks.SIGMAFWHM, e);
            sigma(kFitEta, Peaks.SIGMAETA, e);
        }
    }
}

void AddKAlpha2Peaks(TPeakTable& Peaks, std::span<const std::int32_t> Background, float Lambda1, float Lambda2,
                     float Start, float Step) {
    // Appends a companion for each fitted peak, built from its stored values, so
    // StoreFittedParameters must have run before. Only the angle, the background and the fields
    // scaled by the ratio differ from the source peak.
    const std::int32_t n = Peaks.NOOFPEAKSINRANGE;
    CheckPeaksOfRange(Peaks, n);
    const float ratio = Lambda2 / Lambda1;
    std::int32_t added = 0;
    if (std::isfinite(ratio)) {
        // NOOFPEAKS stays fixed during the loop and added counts the new entries, so the bound
        // stops when the table is full; peaks beyond that get no companion.
        for (std::int32_t i = 1; i <= n && Peaks.NOOFPEAKS + added < kMaxPeaks; ++i) {
            const std::int32_t s = Peaks.ADDON + i;
            // A ratio of 0 (or a peak without area) has no Kalpha2 line: no peak of zero area.
            if (!(Peaks.AREA[s] * Peaks.ALPHA[s] > 0)) continue;
            // Bragg's law for the same lattice spacing: the sines of the half angles relate as the
            // wavelengths. For a ratio of 1.0025 and a peak at 60, the sine goes from 0.5 to
            // 0.50125 and the companion lies at about 60.165.
            const float sine = ratio * SinDeg(Peaks.TWOTHETA[s] / 2.0f);
            if (!(std::fabs(sine) <= 1.0f)) continue;  // no Kalpha2 reflection at this angle
            const std::int32_t t = Peaks.NOOFPEAKS + ++added;
            const float position = 2.0f * ArcSinDeg(sine);
            Peaks.TWOTHETA[t] = position;
            Peaks.AREA[t] = Peaks.AREA[s] * Peaks.ALPHA[s];
            // Width and shape are those of the source line, so the height scales by the same ratio
            // as the area.
            Peaks.PEAKHEIGHT[t] = Peaks.PEAKHEIGHT[s] * Peaks.ALPHA[s];
            Peaks.PROFILEETA[t] = Peaks.PROFILEETA[s];
            Peaks.SHAPE[t] = Peaks.SHAPE[s];
            Peaks.FWHM[t] = Peaks.FWHM[s];
            Peaks.TIPWIDTH[t] = Peaks.TIPWIDTH[s];
            Peaks.ALPHA[t] = Peaks.ALPHA[s];
            Peaks.B1[t] = Peaks.B1[s];
            Peaks.B2[t] = Peaks.B2[s];
            Peaks.B3[t] = Peaks.B3[s];
            Peaks.SIGMATWOTHETA[t] = Peaks.SIGMATWOTHETA[s];
            Peaks.SIGMAFWHM[t] = Peaks.SIGMAFWHM[s];
            Peaks.SIGMAETA[t] = Peaks.SIGMAETA[s];
            // The companion's area is the line's area times the ratio: so is its deviation.
            Peaks.SIGMAAREA[t] = Peaks.SIGMAAREA[s] * Peaks.ALPHA[s];
            Peaks.INCLUDED[t] = Peaks.INCLUDED[s];
            Peaks.PEAKBACKGR[t] = IntensityAtPosition(Background, position, Start, Step);
            Peaks.SOURCE[t] = kPeakOriginProfileFit;
            Peaks.ALPHA2[t] = ksPureKA2;
        }
    }
    Peaks.NOOFPEAKS += added;
    // Sorting puts the companions between the fitted peaks. ADDON and NOOFPEAKSINRANGE are not
    // updated, so they no longer delimit the fitted entries and must be counted again before
    // further use.
    SortPeakTable(Peaks, 1, Peaks.NOOFPEAKS);
}

// Builds one line of fields separated by semicolons. The background entry is derived from
// USEAVAILBACK, not from the REFINEB flags of the peak table: it reads yes when the available
// background is not used.
std::string ProfileFitSummaryText(const TOptional& Options, std::uint8_t AxisIndex, float From, float To) {
    return ResText(Res::ProfileFitCaption) + ";" + ResText(Res::ProfileFitAngularRange) + " " +
           ScanAxisUnit(AxisIndex) + " = " + FormatFixedPrecision(From, 7, 3) + " - " + FormatFixedPrecision(To, 7, 3) +
           ";" + ResText(Res::ProfileFitBackgroundRefined) + " = " + YesNo(!Options.USEAVAILBACK) + ";" +
           ResText(Res::ProfileFitRatioRefined) + " = " + YesNo(Options.REFA2A1RATIO) + ";" +
           ResText(Res::ProfileFitShapeRefined) + " = " + YesNo(Options.REFSHAPE) + ";";
}

}  // namespace qv
