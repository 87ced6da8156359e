#include "engines/PeakSearchEngine.h"
#include "core/UserSettings.h"

#include <algorithm>
#include <numbers>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../common/CorundumQuality.h"
#include "../common/TestData.h"
#include "core/DocumentOptions.h"
#include "core/Errors.h"
#include "core/LongOperation.h"
#include "core/MeasurementParameter.h"
#include "engines/PeakSearchDLLWrapper.h"
#include "formats/BinaryScanFile.h"
#include "formats/BrukerRawFile.h"

namespace qv {
namespace {

using test::AgainstCorundum;
using test::Quality;


struct Scan {
    TDynamicIntegerarray counts;
    double start = 0;
    double step = 0;
    double end = 0;
};

// Flat background plus Gaussians (position, FWHM, height), rounded counts.
Scan Synthetic(double start, double step, std::size_t points, double flat,
               const std::vector<std::array<double, 3>>& peaks) {
    Scan s{{}, start, step, start + static_cast<double>(points - 1) * step};
    for (std::size_t i = 0; i < points; ++i) {
        const double x = start + static_cast<double>(i) * step;
        double y = flat;
        for (const auto& p : peaks) {
            const double u = (x - p[0]) / p[1];
            y += p[2] * std::exp(-4.0 * std::log(2.0) * u * u);
        }
        s.counts.push_back(static_cast<std::int32_t>(std::nearbyint(y)));
    }
    return s;
}

struct Settings {
    float significance = 1.0f;
    double minTip = 0.01;
    double maxTip = 1.0;
    double minBase = 0.02;
    double maxBase = 2.0;
    std::int32_t method = 1;
    bool noKAlpha2 = false;
    TDynamicIntegerarray background;  // supplied when not empty
    LongOperation* operation = nullptr;
};

// One search through a wrapper of its own around the real engine, the default parameter set.
TDynamicPeaksInfoarray Search(const Scan& scan, const Settings& settings = {},
                              TPeakSearchDLLWrapper* keep = nullptr) {
    TPeakSearchDLLWrapper own(CreatePeakSearchComponent());
    TPeakSearchDLLWrapper& w = keep ? *keep : own;
    w.MinSignificance = settings.significance;
    w.MinTipWidth = settings.minTip;
    w.MaxTipWidth = settings.maxTip;
    w.MinBaseWidth = settings.minBase;
    w.MaxBaseWidth = settings.maxBase;
    w.SetPeakLocationType(settings.method);
    w.StartAngle = scan.start;
    w.EndAngle = scan.end;
    w.StepSize = scan.step;
    w.MinIntensity = static_cast<float>(*std::min_element(scan.counts.begin(), scan.counts.end()));
    w.MaxIntensity = static_cast<float>(*std::max_element(scan.counts.begin(), scan.counts.end()));
    w.SetIntensities(scan.counts);
    w.SetBackgroundIntensities(settings.background);
    w.UseBackground = !settings.background.empty();
    w.NoKAlpha2 = settings.noKAlpha2;
    w.Execute(settings.operation);
    return w.GetPeaks();
}

// A search over many points shows its progress while it runs and stops inside its passes when
// the user asks; one that is not stopped finds exactly what it finds without an operation.
TEST(PeakSearchEngine, ALongSearchShowsProgressAndStopsInsideItsPasses) {
    const Scan scan = Synthetic(5, 0.0005, 200001, 100, {{25, 0.1, 1000}, {55, 0.2, 500}, {90, 0.1, 2000}});
    const TDynamicPeaksInfoarray alone = Search(scan);
    ASSERT_EQ(alone.size(), 3u);

    RecordingNotifier n;
    double now = 0;
    const auto progress = [&n] {
        std::vector<long> positions;
        for (const auto& e : n.Events())
            if (e.kind == RecordingNotifier::Kind::Progress && e.maximum == 100) positions.push_back(e.position);
        return positions;
    };
    Settings watched;
    {
        LongOperation operation("Search", 0, n, [&now] { return now += 1; });  // shown at once
        watched.operation = &operation;
        const TDynamicPeaksInfoarray peaks = Search(scan, watched);
        ASSERT_EQ(peaks.size(), alone.size());
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            EXPECT_EQ(peaks[k].FirstValue, alone[k].FirstValue);
            EXPECT_EQ(peaks[k].Position, alone[k].Position);
            EXPECT_EQ(peaks[k].Height, alone[k].Height);
            EXPECT_EQ(peaks[k].Significance, alone[k].Significance);
            EXPECT_EQ(peaks[k].TipWidth, alone[k].TipWidth);
        }
    }
    const std::vector<long> shown = progress();
    ASSERT_GT(shown.size(), 20u) << "the bar moves during the search, not only at its end";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GE(shown.front(), 0);
    EXPECT_LE(shown.back(), 100);

    // Asked to stop at the 10th look: the search ends there, long before its end.
    n.Clear();
    n.SetCancelRequested(true, 10);
    LongOperation stopped("Search", 0, n, [&now] { return now += 1; });
    watched.operation = &stopped;
    EXPECT_THROW(Search(scan, watched), OperationStopped);
    EXPECT_LT(progress().size(), shown.size() / 2);
    // The wrapper forgets the operation: a later search without one runs as before.
    n.SetCancelRequested(false);
    EXPECT_EQ(Search(scan).size(), alone.size());
}

TEST(PeakSearchEngine, SyntheticScanGivesExactlyItsPeaks) {
    const Scan scan = Synthetic(20, 0.01, 4001, 100, {{25, 0.1, 1000}, {35, 0.1, 500}, {50, 0.1, 2000}});
    for (const std::int32_t method : {0, 1})
        for (const bool noKAlpha2 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "method " << method << " no Ka2 " << noKAlpha2);
            Settings settings;
            settings.method = method;
            settings.noKAlpha2 = noKAlpha2;
            const TDynamicPeaksInfoarray peaks = Search(scan, settings);
            ASSERT_EQ(peaks.size(), 3u);
            const double positions[] = {25, 35, 50};
            const double heights[] = {1000, 500, 2000};
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(peaks[k].Position, positions[k], 0.01);
                EXPECT_NEAR(peaks[k].Height, heights[k], 0.1 * heights[k]);
                // The inflection points of a Gaussian lie 0.85 FWHM apart.
                EXPECT_NEAR(peaks[k].TipWidth, 0.085, 0.02);
                EXPECT_GT(peaks[k].Significance, 1.0f);
                EXPECT_LT(peaks[k].Significance, 100.0f);
            }
            EXPECT_GT(peaks[2].Significance, peaks[0].Significance);
            EXPECT_GT(peaks[0].Significance, peaks[1].Significance);
        }
    Settings strict;
    strict.significance = 100;
    EXPECT_TRUE(Search(scan, strict).empty());
    // The same counts 0.05° further up give the same peaks 0.05° further up (what the mean
    // peak shift of two scans relies on).
    Scan shifted = scan;
    shifted.start += 0.05;
    shifted.end += 0.05;
    const TDynamicPeaksInfoarray original = Search(scan);
    const TDynamicPeaksInfoarray moved = Search(shifted);
    ASSERT_EQ(moved.size(), original.size());
    for (std::size_t k = 0; k < moved.size(); ++k) {
        EXPECT_NEAR(moved[k].Position - original[k].Position, 0.05, 1e-4);
        EXPECT_EQ(moved[k].Height, original[k].Height);
    }
    // A base wider than any peak's: none.
    Settings wideBase;
    wideBase.minBase = 3;
    EXPECT_TRUE(Search(scan, wideBase).empty());

    // A supplied background is the one heights are measured from: 100 gives the true heights;
    // 650 lowers them by 550, which leaves the peak of 500 without a positive height.
    Settings supplied;
    supplied.background.assign(scan.counts.size(), 100);
    const TDynamicPeaksInfoarray exact = Search(scan, supplied);
    ASSERT_EQ(exact.size(), 3u);
    EXPECT_NEAR(exact[1].Height, 500, 25);
    supplied.background.assign(scan.counts.size(), 650);
    const TDynamicPeaksInfoarray lowered = Search(scan, supplied);
    ASSERT_EQ(lowered.size(), 2u);
    EXPECT_NEAR(lowered[0].Height, 450, 40);
    EXPECT_NEAR(lowered[1].Position, 50, 0.01);
}

// A supplied background along the lower edge of the noise (what lower-envelope methods give) is
// measured from the middle of the noise: the noise does not turn into peaks, the real ones stay.
TEST(PeakSearchEngine, SuppliedLowerEnvelopeIsLiftedToTheNoise) {
    Scan scan = Synthetic(20, 0.01, 3001, 400, {{30, 0.1, 3000}, {40, 0.1, 1500}});
    std::uint32_t state = 12345;
    for (std::int32_t& c : scan.counts) {
        // Deterministic counting noise of about one standard deviation (20 counts at 400).
        double sum = 0;
        for (int k = 0; k < 12; ++k) {
            state = state * 1664525u + 1013904223u;
            sum += static_cast<double>(state >> 8) / 16777216.0;
        }
        c += static_cast<std::int32_t>(std::nearbyint((sum - 6) * std::sqrt(static_cast<double>(c))));
    }
    Settings envelope;
    envelope.background.assign(scan.counts.size(), 400 - 40);  // two standard deviations low
    const TDynamicPeaksInfoarray peaks = Search(scan, envelope);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].Position, 30, 0.01);
    EXPECT_NEAR(peaks[1].Position, 40, 0.01);
}

TEST(PeakSearchEngine, WidthsKAlpha2AndBackground) {
    // An unresolved Kα1/Kα2 pair (Kα2 half as high, 0.06° higher) on a sloping background, a
    // hump 3° wide and a peak 1.2° wide.
    Scan scan = Synthetic(20, 0.01, 3001, 0, {{30, 0.1, 2000}, {30.06, 0.1, 1000}, {38, 3.0, 400}, {45, 1.2, 800}});
    for (std::size_t i = 0; i < scan.counts.size(); ++i) scan.counts[i] += 200 - static_cast<std::int32_t>(i / 30);
    TPeakSearchDLLWrapper wrapper(CreatePeakSearchComponent());
    Settings withKAlpha2;
    const TDynamicPeaksInfoarray peaks = Search(scan, withKAlpha2, &wrapper);
    ASSERT_EQ(peaks.size(), 1u);  // the hump and the broad peak have tips beyond 1°
    EXPECT_NEAR(peaks[0].Position, 30.0, 0.02);
    // The low-angle half of the tip is little touched by Kα2: twice it is narrower than the pair.
    EXPECT_NEAR(peaks[0].TipWidth, 0.1, 0.02);
    Settings noKAlpha2;
    noKAlpha2.noKAlpha2 = true;
    const TDynamicPeaksInfoarray whole = Search(scan, noKAlpha2);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_GT(whole[0].TipWidth, peaks[0].TipWidth + 0.01);
    // Location types: the top of the smoothed pair lies a little above the Kα1 curvature minimum.
    Settings top;
    top.method = 0;
    const TDynamicPeaksInfoarray tops = Search(scan, top);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_GT(tops[0].Position, peaks[0].Position);
    // A wider tip range admits the 1.2° peak (seen on sums of neighbouring counts); tips outside
    // the tip-width range are not reported.
    Settings wide;
    wide.maxTip = 1.5;
    wide.maxBase = 4;
    const TDynamicPeaksInfoarray broad = Search(scan, wide);
    ASSERT_EQ(broad.size(), 2u);
    EXPECT_NEAR(broad[1].Position, 45, 0.05);
    EXPECT_NEAR(broad[1].Height, 800, 80);
    for (const auto& [minTip, maxTip] : {std::pair{0.15, 1.0}, std::pair{0.0, 0.09}}) {
        Settings limits;
        limits.minTip = minTip;
        limits.maxTip = maxTip;
        EXPECT_TRUE(Search(scan, limits).empty()) << minTip << " " << maxTip;
    }

    // The background follows the sloping line under the peaks (base points on the engine's grid).
    const TDynamicIntegerarray& values = wrapper.GetBackgroundValues();
    const TDynamicIntegerarray& indices = wrapper.GetBackgroundIndices();
    ASSERT_GT(values.size(), 100u);
    for (std::size_t j = 0; j < values.size(); ++j) {
        const double line = 200 - indices[j] / 30.0;
        const double x = 20 + indices[j] * 0.01;
        if (std::fabs(x - 38) > 4 && std::fabs(x - 45) > 2.5) {
            EXPECT_NEAR(values[j], line, 6) << x;
        }
    }
}

TEST(PeakSearchEngine, RefusesOutOfRangeCallsAndTinyScans) {
    PeakSearchEngine engine;
    double start = 10, end = 10.4, step = 0.1;
    float maximum = 5, minimum = 1;
    std::int32_t points = 5;
    engine.SetScanDescription(start, end, step, maximum, minimum, points);
    std::int32_t index = 5;
    EXPECT_THROW(engine.SetIntensity(index, 1), Exception);
    index = -1;
    EXPECT_THROW(engine.SetBackgroundIntensity(index, 1), Exception);
    index = 0;
    EXPECT_THROW(engine.SetIntensity(index, std::nan("")), Exception);
    for (std::int32_t i = 0; i < 5; ++i) engine.SetIntensity(i, i == 2 ? 500 : 10);
    engine.ExecuteSearch();
    std::int32_t count = -1;
    engine.GetPeakCount(count);
    EXPECT_EQ(count, 0);  // the windows do not fit into five points
    std::int32_t number = 1;
    std::int32_t first = 0;
    float h = 0, s = 0, x = 0;
    double t = 0;
    EXPECT_THROW(engine.GetPeak(number, first, h, s, x, t), Exception);
    points = -1;
    EXPECT_THROW(engine.SetScanDescription(start, end, step, maximum, minimum, points), Exception);
    step = 0;
    points = 5;
    engine.SetScanDescription(start, end, step, maximum, minimum, points);
    EXPECT_THROW(engine.ExecuteSearch(), Exception);
}

TEST(PeakSearchEngine, OddScansGiveSoundResults) {
    std::vector<TDynamicIntegerarray> scans = {
        {7},
        {7, 9},
        TDynamicIntegerarray(100, 0),
        TDynamicIntegerarray(100, 2147483647),
    };
    TDynamicIntegerarray alternating(300);
    TDynamicIntegerarray negative(300);
    TDynamicIntegerarray spike(300, 10);
    for (std::size_t i = 0; i < 300; ++i) {
        alternating[i] = i % 2 ? 2147483647 : 0;
        negative[i] = -500 + static_cast<std::int32_t>((i * 7919) % 61) + (i > 140 && i < 160 ? 900 : 0);
    }
    spike[150] = 100000;
    scans.push_back(alternating);
    scans.push_back(negative);
    scans.push_back(spike);
    for (std::size_t c = 0; c < scans.size(); ++c) {
        SCOPED_TRACE(c);
        Scan scan{scans[c], 10, 0.02, 10 + 0.02 * static_cast<double>(std::max<std::size_t>(scans[c].size(), 2) - 1)};
        TPeakSearchDLLWrapper wrapper(CreatePeakSearchComponent());
        TDynamicPeaksInfoarray peaks;
        ASSERT_NO_THROW(peaks = Search(scan, {}, &wrapper));
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            EXPECT_GT(peaks[k].Height, 0);
            EXPECT_GE(peaks[k].Position, scan.start);
            EXPECT_LE(peaks[k].Position, scan.start + 0.02 * static_cast<double>(scan.counts.size() - 1) + 1e-4);
            if (k > 0) {
                EXPECT_LT(peaks[k - 1].Position, peaks[k].Position);
            }
        }
        for (const std::int32_t index : wrapper.GetBackgroundIndices()) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, static_cast<std::int32_t>(scan.counts.size()));
        }
    }
}

// ---- Quality on real scans against the calculated corundum lines -------------------------------

Scan ReadRd(const std::string& name) {
    TMeasurementParameter m;
    InitMeasurementParameter(m, GetUserSettings());
    m.SCANNAME = test::SharedScan(name);
    TOptional options;
    std::int32_t status = -1;
    ImportBinaryScan(m, options, UserReaderDefaults(GetUserSettings()), status);
    EXPECT_EQ(status, 0);
    return {m.IOBS, m.STARTPOSITION, m.STEP, m.ENDPOSITION};
}

Scan ReadRaw(const std::string& name) {
    TMeasurementParameterarray scans(1);
    InitMeasurementParameter(scans[0], GetUserSettings());
    scans[0].SCANNAME = test::SharedScan(name);
    TOptional options;
    std::int32_t status = -1;
    ImportBrukerRAW(scans, options, UserReaderDefaults(GetUserSettings()), status);
    EXPECT_EQ(status, 0);
    return {scans[0].IOBS, scans[0].STARTPOSITION, scans[0].STEP, scans[0].ENDPOSITION};
}

TEST(PeakSearchEngine, FindsTheCorundumLinesOfTheRoundRobinScan) {
    const Scan scan = ReadRd("CORUNDUM.RD");
    ASSERT_EQ(scan.counts.size(), 7251u);
    const TDynamicPeaksInfoarray peaks = Search(scan);
    double zero = 0;
    double strain = 0;
    const Quality q = AgainstCorundum(scan.start, scan.end, peaks, zero, strain);
    std::printf("CORUNDUM.RD: %d of %d lines found, %d peaks, %d noise; zero %.4f, cell strain %.6f\n", q.found,
                q.lines, q.peaks, q.noise, zero, strain);
    EXPECT_GE(q.lines, 30);
    EXPECT_GE(q.found * 100, 95 * q.lines);
    EXPECT_LT(q.noise * 100, 5 * q.peaks);
    // The corrections stay what an instrument and a specimen explain: a zero error below 0.1° and
    // a cell a few parts in 10^4 off.
    EXPECT_LT(std::fabs(zero), 0.1);
    EXPECT_LT(std::fabs(strain), 0.001);
    for (std::size_t k = 1; k < peaks.size(); ++k) EXPECT_LT(peaks[k - 1].Position, peaks[k].Position);
}

// BT86.raw holds no corundum (its lines at 25.6°, 35.1° and 37.8° are absent) and no other phase
// of the reference set, so it is checked against its own counts by an independent, plain rule:
// every local maximum of the 5-point running mean that is the highest within 0.15° and stands
// more than 10 standard deviations (square root of the background) above the background (the
// tenth lowest count within 1°) must be found within 0.05°, and a reported peak is noise when no
// count within 0.05° of it exceeds that background by 3 standard deviations.
TEST(PeakSearchEngine, FindsTheClearMaximaOfAScanOfAnotherPhase) {
    const Scan scan = ReadRaw("BT86.raw");
    ASSERT_EQ(scan.counts.size(), 2374u);
    const TDynamicPeaksInfoarray peaks = Search(scan);
    const std::vector<std::int32_t>& y = scan.counts;
    const auto n = static_cast<std::ptrdiff_t>(y.size());
    const auto points = [&](double degrees) { return static_cast<std::ptrdiff_t>(std::lround(degrees / scan.step)); };
    const auto background = [&](std::ptrdiff_t i) {
        std::vector<std::int32_t> window;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - points(1)); j < std::min(n, i + points(1) + 1); ++j)
            window.push_back(y[static_cast<std::size_t>(j)]);
        std::nth_element(window.begin(), window.begin() + 9, window.end());
        return static_cast<double>(window[9]);
    };
    std::vector<double> mean(y.size(), 0);
    for (std::ptrdiff_t i = 2; i + 2 < n; ++i) {
        double sum = 0;
        for (std::ptrdiff_t j = i - 2; j <= i + 2; ++j) sum += y[static_cast<std::size_t>(j)];
        mean[static_cast<std::size_t>(i)] = sum / 5;
    }
    Quality q;
    q.peaks = static_cast<int>(peaks.size());
    for (std::ptrdiff_t i = points(0.5); i + points(0.5) < n; ++i) {
        bool highest = true;
        for (std::ptrdiff_t j = i - points(0.15); j <= i + points(0.15); ++j)
            if (j != i && (mean[static_cast<std::size_t>(j)] > mean[static_cast<std::size_t>(i)] ||
                           (j < i && mean[static_cast<std::size_t>(j)] == mean[static_cast<std::size_t>(i)])))
                highest = false;
        const double b = background(i);
        if (!highest || mean[static_cast<std::size_t>(i)] < b + 10 * std::sqrt(b)) continue;
        ++q.lines;
        const double x = scan.start + static_cast<double>(i) * scan.step;
        bool found = false;
        for (const TPeaksInfo& p : peaks) found = found || std::fabs(p.Position - x) <= 0.05;
        if (found)
            ++q.found;
        else
            std::printf("missed maximum %.3f\n", x);
    }
    for (const TPeaksInfo& p : peaks) {
        const std::ptrdiff_t i = std::lround((p.Position - scan.start) / scan.step);
        const double b = background(i);
        bool supported = false;
        for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - points(0.05)); j <= std::min(n - 1, i + points(0.05)); ++j)
            supported = supported || y[static_cast<std::size_t>(j)] > b + 3 * std::sqrt(b);
        if (!supported) {
            ++q.noise;
            std::printf("noise peak %.3f h %.1f sig %.2f\n", p.Position, p.Height, p.Significance);
        }
    }
    std::printf("BT86.raw: %d of %d maxima found, %d peaks, %d noise\n", q.found, q.lines, q.peaks, q.noise);
    EXPECT_GE(q.lines, 10);
    EXPECT_GE(q.found * 100, 95 * q.lines);
    EXPECT_LT(q.noise * 100, 5 * q.peaks);
    for (std::size_t k = 1; k < peaks.size(); ++k) EXPECT_LT(peaks[k - 1].Position, peaks[k].Position);
}

}  // namespace
}  // namespace qv
