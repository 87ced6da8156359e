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

#include "numerics/FftSmoothing.h"

namespace qv {
namespace {

TEST(FftTransformsTest, ImpulseAndRoundTrip) {
    // The transform of a unit impulse (scaled to keep the rounding out of the way) is flat.
    FftIntegerArray impulse(2 * 8 + 1, 0);
    impulse[1] = 1000;
    ComplexFFT(impulse, 8, 1);
    for (std::size_t i = 1; i <= 16; i += 2) {
        EXPECT_EQ(impulse[i], 1000) << i;
        EXPECT_EQ(impulse[i + 1], 0) << i;
    }
    // Forward then inverse gives the data times N, up to the rounding of each write.
    FftIntegerArray data(65, 0);
    for (std::size_t i = 1; i <= 64; ++i) data[i] = static_cast<std::int64_t>(1000 + 300 * std::sin(i * 0.7) + 17 * i);
    const FftIntegerArray original = data;
    RealFFT(data, 32, 1);
    EXPECT_EQ(data[1], std::accumulate(original.begin() + 1, original.end(), std::int64_t{0}));  // the sum
    RealFFT(data, 32, -1);
    for (std::size_t i = 1; i <= 64; ++i) EXPECT_NEAR(data[i], original[i] * 32, 64) << i;
}

TEST(FftTransformsTest, RealForwardIsTheDiscreteTransformUpToTheRoundings) {
    // d[1] the sum, d[2] the alternating sum, then (Re, Im) of Σ y_j exp(+2πi jk/2N) for k = 1..N−1.
    constexpr std::size_t N = 64;
    FftIntegerArray data(2 * N + 1, 0);
    for (std::size_t j = 1; j <= 2 * N; ++j)
        data[j] = static_cast<std::int64_t>(5000 + 3000 * std::cos(0.3 * static_cast<double>(j)) + 97 * (j % 5));
    const FftIntegerArray y = data;
    RealFFT(data, N, 1);
    for (std::size_t k = 0; k < N; ++k) {
        long double re = 0, im = 0, alternating = 0;
        for (std::size_t j = 0; j < 2 * N; ++j) {
            const long double angle = std::numbers::pi_v<long double> * static_cast<long double>(j * k) / N;
            re += y[j + 1] * std::cos(angle);
            im += y[j + 1] * std::sin(angle);
            alternating += (j % 2 ? -1.0L : 1.0L) * y[j + 1];
        }
        // Each of the log2(2N) levels rounds once, and the errors grow with the sums.
        if (k == 0) {
            EXPECT_NEAR(data[1], re, 16);
            EXPECT_NEAR(data[2], alternating, 16);
        } else {
            EXPECT_NEAR(data[2 * k + 1], re, 16) << k;
            EXPECT_NEAR(data[2 * k + 2], im, 16) << k;
        }
    }
}

// The transforms and the smoothing written out step by step as the classic radix-2 routines, every
// value rounded to an integer as it is written and the arithmetic in extended precision: what the
// library must give, bit for bit.
using Real = long double;
std::int64_t Rounded(Real x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

void ReferenceComplex(FftIntegerArray& d, std::size_t N, int direction) {
    const std::size_t n = 2 * N;
    for (std::size_t i = 1, j = 1; i < n; i += 2) {
        if (j > i) std::swap(d[j], d[i]), std::swap(d[j + 1], d[i + 1]);
        std::size_t m = N;
        for (; m >= 2 && j > m; m >>= 1) j -= m;
        j += m;
    }
    for (std::size_t mmax = 2; n > mmax; mmax <<= 1) {
        const Real theta = 2 * std::numbers::pi_v<Real> / (direction * static_cast<Real>(mmax));
        const Real wpr = -2 * std::sin(theta / 2) * std::sin(theta / 2), wpi = std::sin(theta);
        Real wr = 1, wi = 0;
        for (std::size_t m = 1; m < mmax; m += 2) {
            for (std::size_t i = m; i <= n; i += 2 * mmax) {
                const std::size_t j = i + mmax;
                const Real tr = wr * d[j] - wi * d[j + 1], ti = wr * d[j + 1] + wi * d[j];
                d[j] = Rounded(d[i] - tr);
                d[j + 1] = Rounded(d[i + 1] - ti);
                d[i] = Rounded(d[i] + tr);
                d[i + 1] = Rounded(d[i + 1] + ti);
            }
            const Real old = wr;
            wr = wr + wr * wpr - wi * wpi;
            wi = wi + wi * wpr + old * wpi;
        }
    }
}

void ReferenceReal(FftIntegerArray& d, std::size_t N, int direction) {
    const Real theta = (direction > 0 ? 1 : -1) * (std::numbers::pi_v<Real> / static_cast<Real>(N));
    const Real c1 = 0.5, c2 = direction > 0 ? -0.5 : 0.5;
    if (direction > 0) ReferenceComplex(d, N, 1);
    const Real wpr = -2 * std::sin(theta / 2) * std::sin(theta / 2), wpi = std::sin(theta);
    Real wr = 1 + wpr, wi = wpi;
    for (std::size_t i = 2; i <= N / 2; ++i) {
        const std::size_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = 2 * N + 3 - i2, i4 = i3 + 1;
        const Real h1r = c1 * (d[i1] + d[i3]), h1i = c1 * (d[i2] - d[i4]);
        const Real h2r = -c2 * (d[i2] + d[i4]), h2i = c2 * (d[i1] - d[i3]);
        d[i1] = Rounded(h1r + wr * h2r - wi * h2i);
        d[i2] = Rounded(h1i + wr * h2i + wi * h2r);
        d[i3] = Rounded(h1r - wr * h2r + wi * h2i);
        d[i4] = Rounded(-h1i + wr * h2i + wi * h2r);
        const Real old = wr;
        wr = wr + wr * wpr - wi * wpi;
        wi = wi + wi * wpr + old * wpi;
    }
    const Real a = d[1], b = d[2];
    d[1] = Rounded(direction > 0 ? a + b : c1 * (a + b));
    d[2] = Rounded(direction > 0 ? a - b : c1 * (a - b));
    if (direction < 0) ReferenceComplex(d, N, -1);
}

TDynamicIntegerarray ReferenceSmoothing(const TDynamicIntegerarray& counts, double degree) {
    const std::size_t n = counts.size();
    const std::size_t m = FftSmoothingLength(n, degree);
    const Real half = static_cast<Real>(m / 2);
    const Real k = (static_cast<Real>(degree) / m) * (static_cast<Real>(degree) / m);
    const Real first = counts.front(), last = counts.back();
    const auto trend = [&](std::size_t j) { return (first * static_cast<Real>(n - j) + last * static_cast<Real>(j - 1)) / (n - 1); };
    FftIntegerArray y(m + 1, 0);
    for (std::size_t j = 1; j <= n; ++j) y[j] = Rounded(counts[j - 1] - trend(j));
    ReferenceReal(y, m / 2, 1);
    y[1] = Rounded(y[1] / half);
    bool cut = false;
    for (std::size_t j = 1; j < m / 2; ++j) {
        Real f = cut ? 0 : (1 - k * static_cast<Real>(j) * static_cast<Real>(j)) / half;
        if (f <= 0) f = 0, cut = true;
        y[2 * j + 1] = Rounded(y[2 * j + 1] * f);
        y[2 * j + 2] = Rounded(y[2 * j + 2] * f);
    }
    y[2] = Rounded(y[2] * std::max<Real>(0, (1 - 0.25L * static_cast<Real>(degree) * degree) / half));
    ReferenceReal(y, m / 2, -1);
    TDynamicIntegerarray out(n);
    for (std::size_t j = 1; j <= n; ++j) out[j - 1] = static_cast<std::int32_t>(Rounded(y[j] + trend(j)));
    return out;
}

TEST(FftTransformsTest, RoundEveryValueAsItIsWritten) {
    // Rotations by irrational factors make every level round; both directions, complex and real;
    // values of a few hundred, a slow wave of amplitude 2^35 whose sums grow to 2^44, and 16
    // values of about 2^40 whose complex transform has two values that plain double arithmetic
    // puts on the other side of a half than extended arithmetic does.
    constexpr std::size_t N = 1024;
    FftIntegerArray small(2 * N + 1, 0), large(2 * N + 1, 0);
    for (std::size_t i = 1; i < small.size(); ++i) {
        small[i] = static_cast<std::int64_t>((i * 7919) % 1000) - 300;
        large[i] = static_cast<std::int64_t>(std::ldexp(std::cos(0.001 * static_cast<double>(i)), 35)) + small[i];
    }
    const FftIntegerArray nearHalves = {
        0,             376880537328,   722246660046,   -74407418147,  -437921734744, 799827791339, -402566497733,
        197052964391,  -25748914456,   662450477001,   -57803897614,  -1008729527173, -41735839581, -447718547215,
        -345479904559, 464626507944,   -350933054442,  -321430815303, 997103751505,   233627374600, -778344026019,
        -355689227744, -23255625393,   -46243634016,   -435247652963, -910275659786,  64898860388,  -864037001803,
        -1035705070967, -993283741626, 18053141234,    -467922539195, -123372395855};
    const struct {
        const FftIntegerArray& data;
        std::size_t n;
    } cases[] = {{small, N}, {large, N}, {nearHalves, 16}};
    for (const auto& c : cases) {
        for (int direction : {1, -1}) {
            FftIntegerArray complex = c.data, complexExpected = c.data, real = c.data, realExpected = c.data;
            ComplexFFT(complex, c.n, direction);
            ReferenceComplex(complexExpected, c.n, direction);
            EXPECT_EQ(complex, complexExpected) << c.n << " " << direction;
            RealFFT(real, c.n, direction);
            ReferenceReal(realExpected, c.n, direction);
            EXPECT_EQ(real, realExpected) << c.n << " " << direction;
        }
    }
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

TEST(FftSmoothingTest, GivesTheIntegerTransformsResultsBitForBit) {
    // A real scan at the weakest, middle and strongest degrees; a long synthetic scan whose large
    // sums bring many values close to a half; a scan of exact halves everywhere (counts that are
    // multiples of a power of two); a short scan and one of 100 points (a transform of 128); counts
    // up to 10^9, whose sums of 2^43 leave double arithmetic a few bits short of the extended one.
    const TDynamicIntegerarray measured = MeasuredCounts();
    ASSERT_EQ(measured.size(), 5027u);
    TDynamicIntegerarray longScan(40000), powers(3000), shortScan(20), hundred(100), huge(10000);
    for (std::size_t i = 0; i < longScan.size(); ++i) {
        const double x = std::fmod(static_cast<double>(i) * 0.0029, 2.0) - 1.0;
        longScan[i] = static_cast<std::int32_t>(200 + 0.01 * static_cast<double>(i) + 50000 * std::exp(-x * x / 0.002) + (i % 7) * 3);
    }
    for (std::size_t i = 0; i < powers.size(); ++i) powers[i] = static_cast<std::int32_t>(((i * 37) % 11) * 4096);
    for (std::size_t i = 0; i < shortScan.size(); ++i) shortScan[i] = static_cast<std::int32_t>(100 + (i % 3) * 7);
    for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = measured[2000 + i];
    for (std::size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<std::int32_t>((i * 2654435761u) % 1000000000u);
    const struct {
        const char* name;
        const TDynamicIntegerarray& counts;
        double degree;
    } cases[] = {{"measured", measured, 1},   {"measured", measured, 10}, {"measured", measured, 50},
                 {"long", longScan, 3},       {"powers", powers, 2},      {"powers", powers, 7},
                 {"short", shortScan, 1},     {"hundred", hundred, 1},    {"huge", huge, 4}};
    for (const auto& c : cases) {
        TDynamicIntegerarray smoothed = c.counts;
        SmoothFFT(smoothed, c.degree);
        const TDynamicIntegerarray expected = ReferenceSmoothing(c.counts, c.degree);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) differing += smoothed[i] != expected[i];
        EXPECT_EQ(differing, 0u) << c.name << " degree " << c.degree;
    }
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
