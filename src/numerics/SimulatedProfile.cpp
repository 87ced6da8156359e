#include "numerics/SimulatedProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/UserSettings.h"
#include "numerics/CountInterpolation.h"
#include "numerics/ProfileModel.h"
#include "numerics/ScanOperations.h"

namespace qv {
namespace {

using Real = long double;

constexpr std::int64_t kMaxSimulatedPoints = 1000000;

[[noreturn]] void Refuse() { throw Exception(ResText(Res::NoProfileFromPeaks)); }

struct Grid {
    float start = 0;
    float step = 0;
    std::int64_t points = 0;

    float Position(std::int64_t j) const { return static_cast<float>(start + static_cast<Real>(j) * step); }
    std::int64_t Nearest(float position) const {
        return RoundToInt64(static_cast<double>((static_cast<Real>(position) - start) / step));
    }
};

// Adds the rounded line to the 101 points from 51 steps below to 49 steps above the point nearest
// to the centre, and further out to 5 FWHM each side when that reaches beyond them (a fine step
// would otherwise cut a broad line off at its flanks); the scan's last point gets no share.
void AddSimulatedLine(const Grid& grid, std::vector<std::int64_t>& counts, float area, float width, float centre, float eta) {
    const std::int64_t c = grid.Nearest(centre);
    const Real lines = std::ceil(5.0L * width / grid.step);
    const std::int64_t reach = std::isfinite(static_cast<double>(lines))
                                   ? static_cast<std::int64_t>(std::min<Real>(lines, static_cast<Real>(grid.points)))
                                   : 0;
    const std::int64_t from = std::max<std::int64_t>(c - std::max<std::int64_t>(51, reach), 0);
    const std::int64_t to = std::min<std::int64_t>(c + std::max<std::int64_t>(49, reach), grid.points - 2);
    for (std::int64_t j = from; j <= to; ++j) {
        const float value = PseudoVoigt(area, width, centre, grid.Position(j), eta, kSqrtPi, kGaussFactor);
        counts[static_cast<std::size_t>(j)] += RoundToInt32(value);
    }
}

}  // namespace

ProfileSimulationSettings ProfileSimulationSettings::Of(const TUserSettings& Settings) {
    return {Settings.Step2Theta, Settings.BackgroundCounts, Settings.EtaParameter, Settings.HwbParameter};
}

void PeaksToProfile(TMeasurementParameter& Scan, const TOptional& Options, TPeakTable& Peaks,
                    bool FromPeakBackgrounds, const ProfileSimulationSettings& Settings) {
    const ProfileSimulationSettings& settings = Settings;
    const std::int32_t n = Peaks.NOOFPEAKS;
    if (n < 1 || n > kMaxPeaks) Refuse();

    // The grid.
    float lowest = 180;
    float highest = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        lowest = std::min(lowest, Peaks.TWOTHETA[i]);
        highest = std::max(highest, Peaks.TWOTHETA[i]);
    }
    Grid grid;
    grid.start = static_cast<float>(static_cast<Real>(lowest) - 2.0L);
    const float end = static_cast<float>(static_cast<Real>(highest) + 2.0L);
    grid.step = settings.Step2Theta;
    if (!(grid.step > 0) || !std::isfinite(grid.step) || !std::isfinite(grid.start) || !std::isfinite(end)) Refuse();
    const Real span = (static_cast<Real>(end) - grid.start) / grid.step;
    if (!(span >= 0) || span >= static_cast<Real>(kMaxSimulatedPoints)) Refuse();
    grid.points = RoundToInt64(static_cast<double>(span)) + 1;
    const std::size_t points = static_cast<std::size_t>(grid.points);

    // The background.
    TDynamicIntegerarray background(points, 0);
    if (FromPeakBackgrounds) {
        TDynamicIntegerarray values(static_cast<std::size_t>(n));
        TDynamicIntegerarray indices(static_cast<std::size_t>(n));
        for (std::int32_t i = 1; i <= n; ++i) {
            values[static_cast<std::size_t>(i - 1)] = RoundToInt32(Peaks.PEAKBACKGR[i]);
            indices[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(grid.Nearest(Peaks.TWOTHETA[i]));
        }
        // The head is filled first: the points from the last base point on take the value of
        // the point just before it, which must not be a point still unset.
        const std::int64_t first = std::clamp<std::int64_t>(indices[0], 0, grid.points - 1);
        for (std::int64_t j = 0; j <= first; ++j) background[static_cast<std::size_t>(j)] = values[0];
        // Base points that all fall on one point (a single peak among them) make no line: the
        // background is flat at the first one's level.
        const bool line = std::any_of(indices.begin(), indices.end(), [&](std::int32_t i) { return i != indices[0]; });
        if (line) InterpolateBasePoints(values, indices, background);
        else std::fill(background.begin(), background.end(), values[0]);
    } else {
        std::fill(background.begin(), background.end(), settings.BackgroundCounts);
        for (std::int32_t i = 1; i <= n; ++i) Peaks.PEAKBACKGR[i] = static_cast<float>(settings.BackgroundCounts);
    }

    // The lines.
    std::vector<std::int64_t> counts(points, 0);
    const float eta = settings.EtaParameter;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (Peaks.FWHM[i] < 0.01f) Peaks.FWHM[i] = settings.HwbParameter;
        const Real tip = static_cast<Real>(Peaks.FWHM[i]) / Options.TIPWIDTHTOFWHM;
        Peaks.TIPWIDTH[i] = std::isfinite(tip) ? static_cast<float>(tip) : Peaks.FWHM[i];
        Peaks.AREA[i] = static_cast<float>(1.6L * Peaks.PEAKHEIGHT[i] * Peaks.TIPWIDTH[i]);
        AddSimulatedLine(grid, counts, Peaks.AREA[i], Peaks.FWHM[i], Peaks.TWOTHETA[i], eta);
        if (!Options.MONOCHROM) {
            const Real sine = static_cast<Real>(SinDeg(static_cast<float>(Peaks.TWOTHETA[i] / 2.0L))) *
                              Options.KALPHA2 / Options.RADIATION;
            const float p2 = static_cast<float>(2.0L * ArcSinDeg(static_cast<float>(sine)));
            const float area2 = static_cast<float>(static_cast<Real>(Peaks.AREA[i]) * Options.KA2KA1RATIO);
            AddSimulatedLine(grid, counts, area2, Peaks.FWHM[i], p2, eta);
        }
    }

    // The totals.
    TDynamicIntegerarray iobs(points);
    for (std::size_t j = 0; j < points; ++j) iobs[j] = ClampToInt32(counts[j] + background[j]);
    const std::int32_t imax = std::max(0, MaxOfCounts(iobs));
    const std::int32_t imin = std::min(1000000, MinOfCounts(iobs));
    float heightMax = 0;
    float areaMax = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        heightMax = std::max(heightMax, Peaks.PEAKHEIGHT[i]);
        areaMax = std::max(areaMax, Peaks.AREA[i]);
    }
    Peaks.PEAKHEIGHTMAX = heightMax;
    Peaks.AREAMAXORG = areaMax;

    const auto count = static_cast<std::int32_t>(grid.points);
    Scan.STARTPOSITION = grid.start;
    Scan.STARTPOSITIONORG = grid.start;
    Scan.STEP = grid.step;
    Scan.ENDPOSITION = grid.Position(grid.points - 1);
    Scan.ENDPOSITIONORG = Scan.ENDPOSITION;
    Scan.NOOFDATAPOINTS = count;
    Scan.NOOFDATAPOINTSORG = count;
    Scan.ADDON = 0;
    Scan.ICALC = iobs;
    Scan.IOBS = std::move(iobs);
    Scan.IBACKGR = std::move(background);
    Scan.IMAX = imax;
    Scan.IMIN = imin;
    Scan.IMAXORG = imax;
    Scan.IMINORG = imin;
}

}  // namespace qv
