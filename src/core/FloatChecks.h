#pragma once
// Floating-point failures as errors. The numerics compute in extended precision and hand back
// 32-bit floats; where a division by zero, an invalid operation or an overflow of the float
// range must reach the caller as an error (rather than as an infinity or a NaN), they go
// through these helpers, which raise FloatError "Invalid floating point operation".
#include <cfloat>
#include <cmath>

#include "core/Errors.h"

namespace qv {

[[noreturn]] inline void RaiseInvalidFloatOperation() { throw FloatError(); }

// The value itself when it is finite; otherwise the error.
inline long double CheckedFinite(long double value) {
    if (!std::isfinite(value)) RaiseInvalidFloatOperation();
    return value;
}

// The value rounded to float when it is a finite float; otherwise the error.
inline float CheckedSingle(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(FLT_MAX)) RaiseInvalidFloatOperation();
    return static_cast<float>(value);
}

// Numerator / denominator, the error for a zero denominator or a result that is not finite.
inline long double CheckedDivide(long double numerator, long double denominator) {
    if (denominator == 0.0L) RaiseInvalidFloatOperation();
    return CheckedFinite(numerator / denominator);
}

}  // namespace qv
