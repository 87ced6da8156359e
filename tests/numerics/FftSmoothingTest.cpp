// The Fourier smoothing and the two transforms under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/ExpectRaises.h"
#include "numerics/FftSmoothing.h"

namespace qv {
namespace {

TEST(FftTransformsTest, ImpulseAndRoundTrip) {
    // The transform of a unit impulse is flat.
    FftRealArray impulse(2 * 8 + 1, 0);
    impulse[1] = 1000;
    ComplexFFT(impulse, 8, 1);
    for (std::size_t i = 1; i <= 16; i += 2) {
        EXPECT_NEAR(impulse[i], 1000, 1e-9) << i;
        EXPECT_NEAR(impulse[i + 1], 0, 1e-9) << i;
    }
    // Forward then inverse gives the data times N.
    FftRealArray data(65, 0);
    for (std::size_t i = 1; i <= 64; ++i) data[i] = 1000 + 300 * std::sin(i * 0.7) + 17 * i;
    const FftRealArray original = data;
    RealFFT(data, 32, 1);
    EXPECT_NEAR(data[1], std::accumulate(original.begin() + 1, original.end(), 0.0), 1e-6);  // the sum
    RealFFT(data, 32, -1);
    for (std::size_t i = 1; i <= 64; ++i) EXPECT_NEAR(data[i], original[i] * 32, 1e-6) << i;
}

TEST(FftTransformsTest, RealForwardIsTheDiscreteTransform) {
    // d[1] the sum, d[2] the alternating sum, then (Re, Im) of Σ y_j exp(+2πi jk/2N) for k = 1..N−1.
    constexpr std::size_t N = 64;
    FftRealArray data(2 * N + 1, 0);
    for (std::size_t j = 1; j <= 2 * N; ++j) data[j] = 5000 + 3000 * std::cos(0.3 * static_cast<double>(j)) + 97 * (j % 5);
    const FftRealArray y = data;
    RealFFT(data, N, 1);
    for (std::size_t k = 0; k < N; ++k) {
        long double re = 0, im = 0, alternating = 0;
        for (std::size_t j = 0; j < 2 * N; ++j) {
            const long double angle = std::numbers::pi_v<long double> * static_cast<long double>(j * k) / N;
            re += y[j + 1] * std::cos(angle);
            im += y[j + 1] * std::sin(angle);
            alternating += (j % 2 ? -1.0L : 1.0L) * y[j + 1];
        }
        if (k == 0) {
            EXPECT_NEAR(data[1], re, 1e-6);
            EXPECT_NEAR(data[2], alternating, 1e-6);
        } else {
            EXPECT_NEAR(data[2 * k + 1], re, 1e-6) << k;
            EXPECT_NEAR(data[2 * k + 2], im, 1e-6) << k;
        }
    }
}

// The smoothing written out as a plain sum: the trend through the end points removed, the
// discrete spectrum of the zero-padded m values damped by (1 − k·j²) up to its first zero (the
// highest frequency by 1 − s²/4), transformed back, the trend restored and rounded once.
TDynamicIntegerarray ReferenceSmoothing(const TDynamicIntegerarray& counts, double degree) {
    using Real = long double;
    const std::size_t n = counts.size();
    const std::size_t m = FftSmoothingLength(n, degree);
    const Real k = (static_cast<Real>(degree) / m) * (static_cast<Real>(degree) / m);
    const Real first = counts.front(), last = counts.back();
    const auto trend = [&](std::size_t j) { return (first * static_cast<Real>(n - j) + last * static_cast<Real>(j - 1)) / (n - 1); };
    std::vector<Real> y(m, 0);
    for (std::size_t j = 1; j <= n; ++j) y[j - 1] = counts[j - 1] - trend(j);
    std::vector<Real> factor(m / 2 + 1, 0);
    factor[0] = 1;
    for (std::size_t j = 1; j < m / 2; ++j) {
        const Real f = 1 - k * static_cast<Real>(j) * static_cast<Real>(j);
        if (f <= 0) break;
        factor[j] = f;
    }
    factor[m / 2] = std::max<Real>(0, 1 - 0.25L * static_cast<Real>(degree) * degree);
    // Each frequency's cosine and sine parts, damped, summed back.
    std::vector<Real> out(n, 0);
    for (std::size_t f = 0; f <= m / 2; ++f) {
        if (factor[f] == 0) continue;
        Real re = 0, im = 0;
        for (std::size_t j = 0; j < m; ++j) {
            const Real angle = 2 * std::numbers::pi_v<Real> * static_cast<Real>(f * j % m) / m;
            re += y[j] * std::cos(angle);
            im += y[j] * std::sin(angle);
        }
        const Real weight = (f == 0 || f == m / 2 ? 1 : 2) * factor[f] / m;
        for (std::size_t j = 0; j < n; ++j) {
            const Real angle = 2 * std::numbers::pi_v<Real> * static_cast<Real>(f * j % m) / m;
            out[j] += weight * (re * std::cos(angle) + im * std::sin(angle));
        }
    }
    TDynamicIntegerarray result(n);
    for (std::size_t j = 1; j <= n; ++j) result[j - 1] = static_cast<std::int32_t>(std::nearbyint(out[j - 1] + trend(j)));
    return result;
}

// The counts of the measurement file XRD-918-16_10.xrdml (5027 points up to 100 168 counts).
TDynamicIntegerarray MeasuredCounts() {
    std::ifstream file(QV_SHARED_TESTDATA_DIR "/scans/XRD-918-16_10.xrdml");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find('>', text.find("<intensities"));
    const std::size_t close = text.find("</intensities>", open);
    std::istringstream numbers(text.substr(open + 1, close - open - 1));
    TDynamicIntegerarray counts;
    for (std::int32_t v; numbers >> v;) counts.push_back(v);
    return counts;
}

TEST(FftSmoothingTest, IsTheLowPassFilterRoundedOnlyAtTheEnd) {
    // A stretch of a real scan at the weakest, a middle and the strongest degree, a short scan,
    // and counts of a wide range: every count is the filtered value rounded once (a count that
    // lies within a hair of a half may round either way).
    const TDynamicIntegerarray measured = MeasuredCounts();
    ASSERT_EQ(measured.size(), 5027u);
    TDynamicIntegerarray stretch(measured.begin() + 2000, measured.begin() + 2300), shortScan(20), wide(500);
    for (std::size_t i = 0; i < shortScan.size(); ++i) shortScan[i] = static_cast<std::int32_t>(100 + (i % 3) * 7);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<std::int32_t>((i * 2654435761u) % 100000000u);
    const struct {
        const char* name;
        const TDynamicIntegerarray& counts;
        double degree;
    } cases[] = {{"measured", stretch, 1}, {"measured", stretch, 10}, {"measured", stretch, 50},
                 {"short", shortScan, 1},  {"short", shortScan, 3},   {"wide", wide, 4}};
    for (const auto& c : cases) {
        TDynamicIntegerarray smoothed = c.counts;
        SmoothFFT(smoothed, c.degree);
        const TDynamicIntegerarray expected = ReferenceSmoothing(c.counts, c.degree);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_LE(std::abs(static_cast<std::int64_t>(smoothed[i]) - expected[i]), 1) << c.name << " " << i;
            differing += smoothed[i] != expected[i];
        }
        EXPECT_LE(differing, 1u) << c.name << " degree " << c.degree;
    }
}

// The root mean square of the second differences: how rough a curve is.
double RmsSecondDifference(const TDynamicIntegerarray& y) {
    double sum = 0;
    for (std::size_t i = 1; i + 1 < y.size(); ++i) {
        const double d = static_cast<double>(y[i - 1]) - 2.0 * y[i] + y[i + 1];
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(y.size() - 2));
}

TEST(FftSmoothingTest, ALongScanBecomesSmootherAtEveryDegree) {
    // 200 000 points: strong lines every 20 000 points on a flat background of 120 counts that
    // scatters by a count or two. Smoothing lowers the roughness, keeps the background between
    // the lines flat and makes no count negative.
    TDynamicIntegerarray scan(200000);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < scan.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double x = static_cast<double>(i % 20000) - 10000;
        scan[i] = 119 + static_cast<std::int32_t>(state >> 30) + static_cast<std::int32_t>(50000 * std::exp(-x * x / 800));
    }
    // The scatter of the background between two lines.
    const auto scatter = [](const TDynamicIntegerarray& y) {
        double sum = 0, squares = 0;
        for (std::size_t i = 22000; i < 28000; ++i) sum += y[i], squares += static_cast<double>(y[i]) * y[i];
        const double mean = sum / 6000;
        return std::sqrt(squares / 6000 - mean * mean);
    };
    for (double degree : {1.0, 10.0, 50.0}) {
        TDynamicIntegerarray smoothed = scan;
        SmoothFFT(smoothed, degree);
        EXPECT_LT(RmsSecondDifference(smoothed), RmsSecondDifference(scan)) << degree;
        // Degree 1 damps little more than the highest frequency of so long a transform.
        if (degree > 1) {
            EXPECT_LT(scatter(smoothed), scatter(scan)) << degree;
        } else {
            EXPECT_LE(scatter(smoothed), scatter(scan));
        }
        EXPECT_EQ(std::count_if(smoothed.begin(), smoothed.end(), [](std::int32_t c) { return c < 0; }), 0) << degree;
    }
}

TEST(FftSmoothingTest, NoCountFallsBelowZeroWhereTheScanHadNone) {
    // A steep peak on a zero background rings beside its flanks; a scan that has negative counts
    // (a background already subtracted) keeps its signs.
    TDynamicIntegerarray peak(300, 0);
    for (int i = -3; i <= 3; ++i) peak[static_cast<std::size_t>(150 + i)] = 50000 - 10000 * std::abs(i);
    TDynamicIntegerarray smoothed = peak;
    SmoothFFT(smoothed, 30);
    EXPECT_EQ(*std::min_element(smoothed.begin(), smoothed.end()), 0);
    EXPECT_LT(smoothed[150], peak[150]);
    TDynamicIntegerarray signedCounts = peak;
    signedCounts[0] = -1;
    SmoothFFT(signedCounts, 30);
    EXPECT_LT(*std::min_element(signedCounts.begin() + 1, signedCounts.end()), 0);
}

TEST(FftSmoothingTest, TransformLength) {
    EXPECT_EQ(FftSmoothingLength(100, 1), 128u);
    EXPECT_EQ(FftSmoothingLength(126, 1), 128u);
    EXPECT_EQ(FftSmoothingLength(127, 1), 256u);
    EXPECT_EQ(FftSmoothingLength(0, 0), 2u);
}

TEST(FftSmoothingTest, RampComesBackUnchangedAndTinyScansStay) {
    TDynamicIntegerarray ramp(100);
    for (int i = 0; i < 100; ++i) ramp[static_cast<std::size_t>(i)] = 50 + 3 * i;
    TDynamicIntegerarray smoothed = ramp;
    SmoothFFT(smoothed, 10);
    EXPECT_EQ(smoothed, ramp);
    for (TDynamicIntegerarray tiny : {TDynamicIntegerarray{}, TDynamicIntegerarray{7}}) {
        const TDynamicIntegerarray before = tiny;
        SmoothFFT(tiny, 5);
        EXPECT_EQ(tiny, before);
    }
}

TEST(FftSmoothingTest, ADegreeBelowOneIsRefusedAndTheCountsStay) {
    // -5000: a transform of 2 values for 100 counts; 0 and 0.5: below the filter's weakest degree.
    for (double degree : {-5000.0, 0.0, 0.5}) {
        TDynamicIntegerarray counts(100, 70);
        counts[50] = 900;
        const TDynamicIntegerarray before = counts;
        test::ExpectRaises([&] { SmoothFFT(counts, degree); }, "The degree of smoothing must be at least 1.");
        EXPECT_EQ(counts, before) << degree;
    }
}

// Sum of squared second differences: how rough a curve is.
double Roughness(const TDynamicIntegerarray& y) {
    double r = 0;
    for (std::size_t i = 1; i + 1 < y.size(); ++i) {
        const double d = static_cast<double>(y[i - 1]) - 2.0 * y[i] + y[i + 1];
        r += d * d;
    }
    return r;
}

TEST(FftSmoothingTest, DegreeSmoothsMoreAndKeepsTheEndsAndTheLevel) {
    // A peak on a background with alternating noise.
    TDynamicIntegerarray noisy(200);
    for (int i = 0; i < 200; ++i)
        noisy[static_cast<std::size_t>(i)] =
            static_cast<std::int32_t>(500 + 2000 * std::exp(-std::pow((i - 100) / 6.0, 2)) + (i % 2 ? 40 : -40));
    TDynamicIntegerarray light = noisy, strong = noisy;
    SmoothFFT(light, 1);
    SmoothFFT(strong, 20);
    EXPECT_LT(Roughness(light), Roughness(noisy));
    EXPECT_LT(Roughness(strong), Roughness(light) * 0.5);
    // The level is kept.
    const auto sum = [](const TDynamicIntegerarray& y) { return std::accumulate(y.begin(), y.end(), 0.0); };
    EXPECT_NEAR(sum(strong), sum(noisy), sum(noisy) * 0.01);
    // Still a peak where it was.
    EXPECT_EQ(std::max_element(strong.begin(), strong.end()) - strong.begin(), 100);
}

TEST(FftSmoothingTest, LargeCountsDoNotOverflow) {
    TDynamicIntegerarray big(5000, 2000000000);
    big[2500] = 1000000000;
    SmoothFFT(big, 3);
    for (std::int32_t v : big) EXPECT_GT(v, 900000000);
}

TEST(FftSmoothingTest, ThreadsSmoothingAtOnceGetTheSerialResults) {
    // Several lengths at once, each new to the plan cache: every thread must get what one thread
    // alone gets.
    std::vector<TDynamicIntegerarray> scans;
    for (int t = 0; t < 6; ++t) {
        TDynamicIntegerarray y(static_cast<std::size_t>(300 + 517 * t));
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<std::int32_t>(1000 + 400 * std::sin(0.05 * i * (t + 1)) + (i % 3) * 25);
        scans.push_back(y);
    }
    std::vector<TDynamicIntegerarray> parallel = scans, serial = scans;
    {
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < parallel.size(); ++t)
            threads.emplace_back([&parallel, t] { SmoothFFT(parallel[t], 4 + static_cast<double>(t)); });
        for (std::thread& thread : threads) thread.join();
    }
    for (std::size_t t = 0; t < serial.size(); ++t) {
        SmoothFFT(serial[t], 4 + static_cast<double>(t));
        EXPECT_EQ(parallel[t], serial[t]) << t;
        EXPECT_NE(serial[t], scans[t]) << t;
    }
}

// The work arrays of a scan of a million points are not kept by the thread after the run; those
// of a short scan are (its next run needs no fresh pages), and a long run after them leaves them
// released too. The results are the same either way.
TEST(FftSmoothingTest, TheWorkArraysOfALongScanAreReleased) {
    TDynamicIntegerarray shortScan(2000);
    for (std::size_t i = 0; i < shortScan.size(); ++i) shortScan[i] = static_cast<std::int32_t>(100 + (i * 37) % 91);
    TDynamicIntegerarray shortAgain = shortScan;
    SmoothFFT(shortScan, 8);
    EXPECT_GT(SmoothingBufferBytesKept(), 0u);
    EXPECT_LE(SmoothingBufferBytesKept(), 2u << 20);

    TDynamicIntegerarray longScan(1000000);
    for (std::size_t i = 0; i < longScan.size(); ++i) longScan[i] = static_cast<std::int32_t>(500 + (i * 7919) % 301);
    SmoothFFT(longScan, 8);
    EXPECT_LE(SmoothingBufferBytesKept(), 2u << 20);
    EXPECT_NE(longScan.front(), 0);

    SmoothFFT(shortAgain, 8);
    EXPECT_EQ(shortAgain, shortScan);
}

}  // namespace
}  // namespace qv
