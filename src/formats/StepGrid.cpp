/*
 * Tests a distance against multiples of a step, and two steps against each other, by absolute
 * differences within a slack.
 */
#include "formats/StepGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

double StepGridSlack(double Rounding, double Step) { return Rounding + kStepGridTolerance * std::fabs(Step); }

double WholeSteps(double Distance, double Step, double Slack) {
    const double steps = Distance / Step;
    // A zero Step ends here, its quotient being infinite or NaN.
    if (!std::isfinite(steps)) return std::numeric_limits<double>::quiet_NaN();
    const double whole = std::round(steps);
    // Distance 0.0605, Step 0.02, Slack 0.0007: 3.025 rounds to 3, the remainder 0.0005 fits, so 3
    // is returned.
    return std::fabs(Distance - whole * Step) <= Slack ? whole : std::numeric_limits<double>::quiet_NaN();
}

bool SameStep(double A, double B, double Rounding) {
    return std::fabs(A - B) <= StepGridSlack(Rounding, std::max(std::fabs(A), std::fabs(B)));
}

}  // namespace qv
