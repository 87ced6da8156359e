// Scan numerics that the windows run on every change: smoothing and the profile fit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/DocumentOptions.h"
#include "core/GraphicsCoordinates.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "numerics/KAlpha2Line.h"
#include "numerics/ProfileFit.h"
#include "numerics/ProfileModel.h"
#include "numerics/Smoothing.h"

namespace {

// Smoothing a 10 000-point scan with a 25-point degree-4 window (the widest filter): the
// smoothing treatment and its preview run this on every change of the window.
void BM_SmoothCounts10000(benchmark::State& state) {
    std::vector<std::int32_t> scan(10000);
    for (std::size_t i = 0; i < scan.size(); ++i)
        scan[i] = static_cast<std::int32_t>(500 + (i * 7919) % 300 + (i % 1000 == 500 ? 20000 : 0));
    const float start = 5.0f;
    const float step = 0.01f;
    const float end = start + 9999 * step;
    for (auto _ : state) {
        std::vector<std::int32_t> counts = scan;
        qv::SmoothCounts(counts, qv::ptQuintic, start, step, end, 10);
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scan.size()));
}
BENCHMARK(BM_SmoothCounts10000);

// A complete profile fit of 20 Cu peaks (with their Kalpha2 lines, ratio and shape refined) on
// a 5 000-point scan: background first, then widths, positions and areas, 25 damped cycles with
// write-back and limits after each, and the final covariance step, as the document window runs it.
// The reference is fityk 1.3.2's Levenberg-Marquardt on the same problem: 34.4 ms (Release, one
// core); the fit must take at most 0.8 of that, 27.5 ms, and reach the same minimum (the "chi2"
// counter: 211078.618806 before and after). Alternated with the build before, pinned to one
// core, 50 runs each under a load of about 6, median (fastest):
//   model and derivatives in extended, sums of the non-zero terms per point   33.8 ms (32.1)
//   model in double, extended sums four cells at a time per run of points     14.7 ms (13.9)
void BM_ProfileFit20Peaks5000(benchmark::State& state) {
    qv::TOptional options;
    options.RADIATIONTYPE = 1;
    options.RADIATION = 1.540598f;
    options.KALPHA2 = 1.544426f;
    options.STARTA2A1 = 0.45f;
    options.STARTSHAPE = 0.6f;
    options.REFA2A1RATIO = true;
    options.REFSHAPE = true;
    options.DAMPEN = 0.9f;
    options.TIPWIDTHTOFWHM = 1.2f;

    qv::TMeasurementParameter scan;
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.02f;
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 5000;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 10 + 4999 * 0.02f;
    std::vector<float> positions(5000);
    std::vector<double> counts(5000, 100.0);
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = 10 + static_cast<float>(i) * 0.02f;
    auto start = std::make_unique<qv::TPeakTable>();
    for (std::int32_t k = 0; k < 20; ++k) {
        const float centre = 13.0f + 4.9f * static_cast<float>(k);
        const float fwhm = 0.08f + 0.001f * centre;
        const double area = 400.0 + 150.0 * (k % 5);
        const float w = qv::DivideByShapeWidthFactor(fwhm, 0.6f);
        const float centre2 = qv::KAlpha2Position(options, centre);
        for (std::size_t i = 0; i < positions.size(); ++i) {
            counts[i] += qv::ProfileOld(5, area, w, centre, positions[i], 1.09732401, 1.204119983, 0.6f);
            counts[i] += qv::ProfileOld(5, 0.5 * area, w, centre2, positions[i], 1.09732401, 1.204119983, 0.6f);
        }
        const std::int32_t e = ++start->NOOFPEAKS;
        start->TWOTHETA[e] = centre + 0.01f;
        start->FWHM[e] = 1.2f * fwhm;
        start->AREA[e] = static_cast<float>(0.8 * area);
        start->SOURCE[e] = 3;
        start->ALPHA2[e] = 1;
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        scan.IOBS.push_back(static_cast<std::int32_t>(counts[i] + static_cast<double>((i * 7919) % 21) - 10));
    scan.ICALC.assign(scan.IOBS.size(), 0);

    auto peaks = std::make_unique<qv::TPeakTable>();
    auto curvature = std::make_unique<qv::ProfileFitMatrix>();
    auto covariance = std::make_unique<qv::ProfileFitMatrix>();
    long double minimum = 0;
    for (auto _ : state) {
        *peaks = *start;
        qv::ProfileFitVector gradient{};
        qv::ProfileFitVector parameters{};
        qv::FitRefinementList list{};
        std::int32_t m = 0;
        std::int32_t f = 0;
        long double lambda = 0;
        long double chiSquare = 0;
        long double previousChiSquare = 0;
        long double trialChiSquare = 0;
        std::uint8_t error = 0;
        const auto setUp = [&] {
            qv::SortPeakTable(*peaks, 1, peaks->NOOFPEAKS);
            qv::CountPeaksInRange(*peaks, scan.STARTPOSITION, scan.ENDPOSITION);
            qv::BuildParameterVector(m, f, *peaks, options, parameters, list);
            lambda = -0.1L;
        };
        const auto step = [&] {
            qv::RunProfileFit(m, f, *curvature, trialChiSquare, gradient, previousChiSquare, options, scan, *peaks,
                              error, lambda, *covariance, list, parameters, positions, chiSquare);
        };
        for (std::int32_t n = 1; n <= 25 && error == 0; ++n) {
            if (n == 1 || n == 3 || n == 6 || n == 8) {
                peaks->REFINEB1 = peaks->REFINEB2 = peaks->REFINEB3 = true;
                peaks->REFINEWIDTH = n >= 3;
                peaks->REFINEPOSITION = n >= 6;
                peaks->REFINEAREA = n >= 8;
                setUp();
            }
            step();
            qv::StoreFittedParameters(true, parameters, *covariance, options.TIPWIDTHTOFWHM, scan, *peaks);
            if (!qv::CheckFitParameters(parameters, *peaks, scan.STARTPOSITION, scan.ENDPOSITION)) setUp();
        }
        lambda = 0;
        step();
        qv::CalculateRValues(f, *peaks, scan, options);
        if (error != 0) state.SkipWithError("the fit failed");
        benchmark::DoNotOptimize(peaks->RPROFILE);
        minimum = chiSquare;
    }
    // The minimum reached: the (weighted) sum of squares of the last accepted step.
    state.counters["chi2"] = static_cast<double>(minimum);
}
BENCHMARK(BM_ProfileFit20Peaks5000)->Unit(benchmark::kMillisecond);

}  // namespace
