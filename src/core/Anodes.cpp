/*
 * Converts between diffraction angle and lattice spacing, finds tube wavelengths by anode code or
 * by closeness, and computes the cell volume. Results that might leave the float range pass
 * through ToSingle, which raises an error. The Bragg conversions and CellVolume catch that error
 * and return 0, while SinDeg, ArcCosDeg and ArcTanDeg let it reach the caller. The lookups share
 * kAnodeTable and fall back to kAnodeOther or to the caller's Defaults. Nothing is remembered
 * between calls, so they need no order.
 */
#include "core/Anodes.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

// Invalid operation, division by zero or overflow of a float result.

// Rounds an extended result to float; a result that is not a finite float is an error.
float ToSingle(long double value) {
    // Tested before the cast, because converting a value outside the float range is undefined. NaN
    // needs isfinite, since it would pass the magnitude comparison.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(FLT_MAX)) RaiseInvalidFloatOperation();
    return static_cast<float>(value);
}

long double Radians(float degrees) { return static_cast<long double>(degrees) * kPi / 180.0L; }

// The match rules of the wavelength lookups: the difference, scaled and rounded half to even,
// is 0. That is a magnitude of at most one half (a half rounds to the even 0), tested without
// the slow extended rounding: every opened file asks this of each anode.
bool Matches(float x, float w, long double scale) {
    const long double scaled = (static_cast<long double>(x) - static_cast<long double>(w)) * scale;
    return std::isfinite(scaled) && std::fabs(scaled) <= 0.5L;
}

// The tolerance is 0.5 / scale: 0.0005 for kExact and 0.05 for kCoarse.
constexpr long double kExact = 1000.0L;
constexpr long double kCoarse = 10.0L;

// Table order settles a double match: at kCoarse 0.19 lies within 0.05 of both W and Au, and W (8)
// comes first. A NaN lambda matches nothing and gives kAnodeOther.
std::uint8_t FirstMatchingAnode(float lambda, long double scale) {
    for (std::uint8_t code = 1; code <= kAnodeTable.size(); ++code)
        if (Matches(lambda, kAnodeTable[code - 1].KAlpha1, scale)) return code;
    return kAnodeOther;
}

}  // namespace

const AnodeLines* FindAnodeLines(std::uint8_t anode) {
    // Code 0 must be stopped here, as it would index before the table.
    if (anode < 1 || anode > kAnodeTable.size()) return nullptr;
    return &kAnodeTable[anode - 1];
}

float SinDeg(float x) { return ToSingle(std::sin(Radians(x))); }

float CosDeg(float x) { return ToSingle(std::cos(Radians(x))); }

float TanDeg(float x) { return ToSingle(std::tan(Radians(x))); }

float ArcSinDeg(float x) {
    const long double v = x;
    const long double rest = 1.0L - v * v;
    if (!(rest >= 0.0L)) return 0;  // outside -1..1, or NaN
    // atan2 avoids dividing by the root, so v = 1 with rest 0 still gives 90.
    const long double result = std::atan2(v, std::sqrt(rest)) * 180.0L / kPi;
    return std::isfinite(result) ? static_cast<float>(result) : 0.0f;
}

float ArcCosDeg(float x) {
    const long double v = x;
    const long double rest = 1.0L - v * v;
    if (!(rest >= 0.0L)) RaiseInvalidFloatOperation();
    // With the root as first argument the angle covers 0..180: x = -0.5 gives 120.
    return ToSingle(std::atan2(std::sqrt(rest), v) * 180.0L / kPi);
}

float ArcTanDeg(float x) { return ToSingle(std::atan2(static_cast<long double>(x), 1.0L) * 180.0L / kPi); }

float DToTwoTheta(float d, float lambda) {
    try {
        if (d == 0.0f) RaiseInvalidFloatOperation();
        const long double q = static_cast<long double>(lambda) / 2.0L / static_cast<long double>(d);
        if (std::isnan(q)) RaiseInvalidFloatOperation();
        if (q < -1.0L) return 0;  // no arcsine
        if (q < 1.0L) return ToSingle(2.0L * ArcSinDeg(static_cast<float>(q)));
        if (q >= 9.2233720368547758e18L) RaiseInvalidFloatOperation();  // whole part beyond a 64-bit integer
        const long double whole = std::trunc(q);
        // For q = 1.25 the fraction 0.25 gives about 28.96, and the whole part adds 180, so the
        // result is about 208.96.
        return ToSingle(2.0L * ArcSinDeg(static_cast<float>(q - whole)) + 180.0L * whole);
    } catch (const DataError&) {
        return 0;
    }
}

float TwoThetaToD(float twoTheta, float lambda) {
    try {
        // The Bragg angle is half of twoTheta: 60 gives s = 0.5, so d equals lambda.
        const float s = SinDeg(static_cast<float>(static_cast<long double>(twoTheta) / 2.0L));
        if (s == 0.0f) RaiseInvalidFloatOperation();
        return ToSingle(static_cast<long double>(lambda) / 2.0L / static_cast<long double>(s));
    } catch (const DataError&) {
        return 0;
    }
}

float ConvertTwoThetaWavelength(float twoTheta, float oldLambda, float newLambda) {
    // A failed first step yields d = 0, which the second step also turns into 0.
    return DToTwoTheta(TwoThetaToD(twoTheta, oldLambda), newLambda);
}

TubeWavelengths AnodeWavelengths(std::uint8_t anode, const TInstrumentDefaults& Defaults) {
    if (const AnodeLines* row = FindAnodeLines(anode)) return {row->KAlpha1, row->KAlpha2, row->KBeta};
    return {Defaults.KAlpha1Wavelength, Defaults.KAlpha2Wavelength, Defaults.KBetaWavelength};
}

void GetAnodeWavelengths(std::uint8_t anode, const TInstrumentDefaults& Defaults, float& kAlpha1, float& kAlpha2,
                         float& kBeta) {
    const TubeWavelengths lines = AnodeWavelengths(anode, Defaults);
    kAlpha1 = lines.KAlpha1;
    kAlpha2 = lines.KAlpha2;
    kBeta = lines.KBeta;
}

TubeWavelengths KAlpha2ForKAlpha1(float kAlpha1, const TInstrumentDefaults& Defaults) {
    // Cu, Mo, Ag, Cr, Fe, Co, Ni, W, Au.
    static constexpr std::uint8_t kOrder[] = {1, 2, 4, 5, 6, 3, 7, 8, 9};
    for (std::uint8_t code : kOrder) {
        const AnodeLines& row = kAnodeTable[code - 1];
        // The caller's own kAlpha1 is returned, not the table's: 1.5406 stays 1.5406 beside the Cu
        // values 1.544426 and 1.39225.
        if (Matches(kAlpha1, row.KAlpha1, kExact)) return {kAlpha1, row.KAlpha2, row.KBeta};
    }
    return {kAlpha1, Defaults.KAlpha2Wavelength, Defaults.KBetaWavelength};
}

void GetKAlpha2ForKAlpha1(float kAlpha1, const TInstrumentDefaults& Defaults, float& kAlpha2, float& kBeta) {
    const TubeWavelengths lines = KAlpha2ForKAlpha1(kAlpha1, Defaults);
    kAlpha2 = lines.KAlpha2;
    kBeta = lines.KBeta;
}

std::uint8_t WavelengthToAnodeMaterial(float lambda) { return FirstMatchingAnode(lambda, kExact); }

std::uint8_t WavelengthToAnodeMaterialApprox(float lambda) { return FirstMatchingAnode(lambda, kCoarse); }

float CellVolume(float a, float b, float c, float alpha, float beta, float gamma) {
    try {
        const long double ca = CosDeg(alpha);
        const long double cb = CosDeg(beta);
        const long double cg = CosDeg(gamma);
        // The magnitude keeps the root real for angles that give a negative sum, such as three of
        // 150. Three of 60 give a sum of 0.5 and a root of about 0.707.
        const long double root = std::sqrt(std::fabs(1.0L - ca * ca - cb * cb - cg * cg + 2.0L * ca * cb * cg));
        // Widening a first makes the whole product extended, so only the final volume has to fit a
        // float.
        return ToSingle(static_cast<long double>(a) * b * c * root);
    } catch (const DataError&) {
        return 0;
    }
}

}  // namespace qv
