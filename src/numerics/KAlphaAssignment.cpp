#include "numerics/KAlphaAssignment.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"
#include "core/Anodes.h"
#include "core/Enums.h"
#include "core/Errors.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

using Real = long double;



float Half(float x) { return static_cast<float>(static_cast<Real>(x) / 2.0L); }

// 2 arcsin(min(sine, 1)).
float LinePosition(Real sine) { return static_cast<float>(2.0L * ArcSinDeg(static_cast<float>(std::min(sine, 1.0L)))); }

class Assignment {
public:
    Assignment(std::int32_t index, TPeakTable& peaks, float from, float to)
        : index_(index), peaks_(peaks), from_(from), to_(to) {}

    // The peak among Index..NOOFPEAKS - 1 nearest to the position (the first on equal distances;
    // entry 1 when none lies within 180 degrees); false when the position is outside From..To.
    bool FindNearestPeak(TNearestPeak& found, float position) const {
        if (!(from_ < position && position < to_)) return false;
        std::int32_t best = 1;
        Real distance = 180;
        for (std::int32_t i = index_; i <= peaks_.NOOFPEAKS - 1; ++i) {
            const Real d = std::fabs(static_cast<Real>(peaks_.TWOTHETA[i]) - position);
            if (d < distance) {
                distance = d;
                best = i;
            }
        }
        found = {peaks_.TWOTHETA[best], peaks_.AREA[best], peaks_.TIPWIDTH[best], peaks_.ALPHA2[best]};
        return true;
    }

    // Status 2 for the first entry from Index on at that position.
    void MarkPartner(float position) {
        for (std::int32_t i = index_; i <= peaks_.NOOFPEAKS; ++i) {
            if (peaks_.TWOTHETA[i] == position) {
                peaks_.ALPHA2[i] = ksPureKA2;
                return;
            }
        }
    }

private:
    std::int32_t index_;
    TPeakTable& peaks_;
    float from_;
    float to_;
};

}  // namespace

void AssignKAlphaPeaks(std::int32_t Index, TPeakTable& Peaks, const TOptional& Options, float From, float To,
                       float Step, const TInstrumentDefaults& Defaults) {
    if (Peaks.NOOFPEAKS < 2) return;
    Index = std::max(Index, 1);

    float lambda1 = Options.RADIATION;
    float lambda2 = Options.KALPHA2;
    if (WavelengthToAnodeMaterial(lambda1) == kAnodeOther) {
        const TubeWavelengths lines = AnodeWavelengths(kAnodeOther, Defaults);
        lambda1 = lines.KAlpha1;
        lambda2 = lines.KAlpha2;
    }
    const Real q = static_cast<Real>(lambda2) / lambda1;  // may be infinite or NaN: handled below
    const Real rho = Options.KA2KA1RATIO;
    const std::int32_t last = Peaks.NOOFPEAKS;

    for (std::int32_t r = Index; r <= last; ++r) Peaks.ALPHA2[r] = ksKA1AndKA2;

    Assignment assignment(Index, Peaks, From, To);
    for (std::int32_t r = Index; r <= last - 1; ++r) {
        const float p = Peaks.TWOTHETA[r];
        const float t = Peaks.TIPWIDTH[r];
        const Real a = Peaks.AREA[r];
        std::int32_t s = Peaks.ALPHA2[r];
        bool examine = true;
        if (s == ksPureKA2) {
            // Marked as the partner of an earlier peak: examined again only when it is clearly
            // stronger than the peak at its Kalpha1 position.
            Real quotient = SinDeg(Half(p)) / q;
            if (!std::isfinite(quotient)) quotient = 1;
            TNearestPeak o;
            examine = false;
            if (assignment.FindNearestPeak(o, LinePosition(quotient))) {
                const Real ratio = a / o.Area;
                examine = !std::isfinite(ratio) || ratio > 1.5L * rho;
            }
        }
        if (examine) {
            const float p2 = LinePosition(SinDeg(Half(p)) * q);
            TNearestPeak e;
            if (!assignment.FindNearestPeak(e, p2)) {
                s = ksPureKA1;
            } else if (e.Position > p) {
                if (std::fabs(static_cast<Real>(p2) - e.Position) < 1.5L * std::max(e.TipWidth, t)) {
                    s = ksPureKA1;
                    assignment.MarkPartner(e.Position);
                } else if (rho * a < 100) {
                    s = ksPureKA1;
                }
            } else if (static_cast<Real>(p2) - e.Position < 1.5L * t) {
                s = ksKA1AndKA2;
            } else if (rho * a < 100) {
                s = ksPureKA1;
            }
        }
        Peaks.ALPHA2[r] = s;
    }

    // The last peak: Kalpha2 of a stronger peak at its Kalpha1 position?
    Peaks.ALPHA2[last] = Peaks.TWOTHETA[last] > 40.0f ? ksPureKA1 : ksKA1AndKA2;
    const Real back = static_cast<Real>(lambda1) / lambda2;
    if (!std::isfinite(back)) return;
    const float p1 =
        static_cast<float>(2.0L * ArcSinDeg(static_cast<float>(SinDeg(Half(Peaks.TWOTHETA[last])) * back)));
    for (std::int32_t i = Index; i <= last - 1; ++i) {
        if (std::fabs(RoundToHundredths(p1) - RoundToHundredths(Peaks.TWOTHETA[i])) <= 1.2L * Step && Peaks.ALPHA2[i] != ksPureKA2 &&
            Peaks.AREA[i] > Peaks.AREA[last])
            Peaks.ALPHA2[last] = ksPureKA2;
    }
}

}  // namespace qv
