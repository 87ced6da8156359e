#include "numerics/CalculatedProfile.h"

#include <algorithm>
#include <cmath>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "numerics/ProfileModel.h"

namespace qv {

namespace {

constexpr std::int64_t kHalfSpan = 40;  // 81 points per line

// One line with centre Centre and area Area; index First + j - 1 holds the value at Start + j * Step.
void AddLine(float Area, float Width, float Centre, float Eta, const ProfileGrid& Grid, TDynamicIntegerarray& Calc) {
    const double c = std::nearbyint((static_cast<double>(Centre) - Grid.Start) / Grid.Step);
    if (!std::isfinite(c) || std::fabs(c) > 1e9) return;
    const auto centre = static_cast<std::int64_t>(c);
    const auto size = static_cast<std::int64_t>(Calc.size());
    for (std::int64_t j = centre - kHalfSpan; j <= centre + kHalfSpan; ++j) {
        const std::int64_t q = static_cast<std::int64_t>(Grid.First) + j - 1;
        if (q < 0 || q >= size) continue;
        const float x = Grid.Start + static_cast<float>(j) * Grid.Step;
        const float value = PseudoVoigt(Area, Width, Centre, x, Eta, kSqrtPi, kGaussFactor);
        // A line far above the count range (or summed over one) stops at the largest count.
        std::int32_t& point = Calc[static_cast<std::size_t>(q)];
        point = ClampToInt32(static_cast<std::int64_t>(point) + RoundToInt32(value));
    }
}

}  // namespace

bool PeakAddsToProfile(const TPeakTable& Peaks, std::int32_t Peak) {
    const std::uint8_t source = Peaks.SOURCE[Peak];
    return Peaks.FWHM[Peak] > 0.01f && Peaks.ALPHA2[Peak] != 2 && (source == 0 || (source >= 3 && source <= 9));
}

void AddPeakProfiles(const TPeakTable& Peaks, const TOptional& Options, float Eta, const TInstrumentDefaults& Defaults,
                     const ProfileGrid& Grid, TDynamicIntegerarray& Calc) {
    if (!(Grid.Step > 0)) return;
    float kAlpha2 = 0;
    float kBeta = 0;
    GetKAlpha2ForKAlpha1(Options.RADIATION, Defaults, kAlpha2, kBeta);
    const std::int32_t count = std::min(std::max(Peaks.NOOFPEAKS, 0), kMaxPeaks);
    for (std::int32_t p = 1; p <= count; ++p) {
        const float x = Peaks.TWOTHETA[p];
        if (!PeakAddsToProfile(Peaks, p) || !(x > Grid.Start) || !(x < Grid.End)) continue;
        const float width = Peaks.FWHM[p];
        const float centre1 = x + Grid.Step;
        AddLine(Peaks.AREA[p], width, centre1, Eta, Grid, Calc);
        if (Options.MONOCHROM || !(Options.RADIATION > 0)) continue;
        const float centre2 = 2 * ArcSinDeg(SinDeg(centre1 / 2) * kAlpha2 / Options.RADIATION);
        AddLine(Peaks.AREA[p] * Options.KA2KA1RATIO, width, centre2, Eta, Grid, Calc);
    }
}

void GenerateScanProfile(TMeasurementParameter& Scan, const TPeakTable& Peaks, const TOptional& Options, float Eta,
                         const TInstrumentDefaults& Defaults, bool Whole) {
    ProfileGrid grid;
    std::size_t count = 0;
    if (Whole || Scan.ICALC.empty()) {
        grid = {Scan.STARTPOSITIONORG, Scan.ENDPOSITIONORG, Scan.STEP, 0};
        count = Scan.IOBS.size();
    } else {
        grid = {Scan.STARTPOSITION, Scan.ENDPOSITION, Scan.STEP, static_cast<std::size_t>(std::max(Scan.ADDON, 0))};
        count = static_cast<std::size_t>(std::max(Scan.NOOFDATAPOINTS, 0));
    }
    if (Scan.ICALC.empty()) Scan.ICALC.assign(Scan.IOBS.size(), 0);
    if (Scan.IBACKGR.empty())
        Scan.IBACKGR.assign(Scan.IOBS.size(), RoundToInt32(Scan.AVERAGE));
    // The range never reaches beyond the profile.
    const std::size_t first = std::min(grid.First, Scan.ICALC.size());
    const std::size_t last = std::min(first + count, Scan.ICALC.size());
    for (std::size_t i = first; i < last; ++i) Scan.ICALC[i] = 0;
    AddPeakProfiles(Peaks, Options, Eta, Defaults, grid, Scan.ICALC);
    QV_ASSERT(Scan.ICALC.size() == Scan.IBACKGR.size(), "GenerateProfile: Icalc <> IBackground.");
    for (std::size_t i = first; i < last; ++i) {
        Scan.ICALC[i] = ClampToInt32(static_cast<std::int64_t>(Scan.ICALC[i]) + Scan.IBACKGR[i]);
        Scan.IMAXORG = std::max(Scan.IMAXORG, Scan.ICALC[i]);
    }
}

}  // namespace qv
