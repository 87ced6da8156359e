#include "numerics/KAlpha2Line.h"

#include <cmath>

#include "core/Anodes.h"
#include "core/FloatChecks.h"

namespace qv {
namespace {

// R of the options: the anode's ratio, or the options' own wavelengths for any other code.
long double OptionsRatio(const TOptional& Options, bool anodeRatioAsSingle) {
    if (const AnodeLines* row = FindAnodeLines(Options.RADIATIONTYPE)) {
        return anodeRatioAsSingle ? static_cast<long double>(static_cast<float>(row->KAlpha2Ratio))
                                  : row->KAlpha2Ratio;
    }
    return CheckedDivide(Options.KALPHA2, Options.RADIATION);
}

}  // namespace

float KAlpha2Position(const TOptional& Options, float TwoTheta) {
    const long double r = OptionsRatio(Options, false);
    const long double s = SinDeg(static_cast<float>(static_cast<long double>(TwoTheta) / 2.0L));
    return CheckedSingle(2.0L * ArcSinDeg(static_cast<float>(s * r)));
}

float KAlpha2WidthFactor(const TOptional& Options, float TwoTheta) {
    const long double r = OptionsRatio(Options, true);
    const float theta = static_cast<float>(static_cast<long double>(TwoTheta) / 2.0L);
    const long double rs = r * SinDeg(theta);
    const long double root = std::sqrt(std::fabs(1.0L - rs * rs));
    return CheckedSingle(CheckedDivide(CosDeg(theta) * r, root));
}

}  // namespace qv
