#include "numerics/FftSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

#include "core/Rounding.h"

namespace qv {

namespace {

// The arithmetic of the transforms: extended precision, every value written rounded to an integer.
using Real = long double;

std::int64_t Put(Real x) {
    const Real r = std::nearbyint(x);
    if (!(r == r)) return 0;
    if (r >= static_cast<Real>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
    if (r <= static_cast<Real>(std::numeric_limits<std::int64_t>::min())) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// ---------------------------------------------------------------------------------------------
// The fast path. The same butterflies, in the same order of operations, on integers held in
// doubles (split real and imaginary arrays), in double arithmetic. A double result rounds to the
// same integer as the extended one unless it lies within the two results' error bound of a half;
// those few values (and every exact half) are computed again in extended precision from the
// unchanged inputs, so the integers written are the extended-precision ones, bit for bit.

// Nearest integer, halves to even, for |x| < 2^51: adding and taking away 1.5·2^52 leaves no
// fraction bits, so the hardware rounds once in the default rounding mode (no fast-math folding
// here: the pair is not an identity in IEEE arithmetic).
inline double Rnd(double x) {
    constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
    return (x + kShifter) - kShifter;
}

// The error bound of a result in double arithmetic against extended precision, per unit of the
// sum of the magnitudes that went into it: at most five double roundings of 2^-53 each (the
// rotation's rounding to double among them) and the far smaller extended ones, doubled for room.
constexpr double kBound = 0x1p-50;
// Every value of the fast path stays below this (checked before the transforms): integers, the
// rounding trick and the sums of magnitudes are exact or bounded there.
constexpr double kFastLimit = 0x1p49;

// True when Rnd(v) may differ from the extended result of which v is the double estimate.
inline bool NearHalf(double v, double magnitude) { return std::fabs(v - Rnd(v)) >= 0.5 - magnitude * kBound; }

// The rotations of one length: for each block size h = 1, 2, .., N/2 of the complex transform the
// h factors of the recurrence (at offset h − 1), and the N/2 − 1 factors of the real pass.
// Direction +1; the inverse uses the conjugates, which the recurrence gives exactly (checked
// when built). Each extended factor is kept as its double and the small remainder, which a float
// holds exactly (checked too): w = double + remainder in extended arithmetic.
struct Rotations {
    std::vector<double> complexRe, complexIm, realRe, realIm;
    std::vector<float> complexReLow, complexImLow, realReLow, realImLow;
    bool exact = true;
};

inline Real Joined(double high, float low) { return static_cast<Real>(high) + static_cast<Real>(low); }

// The recurrence of the reference from (wr, wi) for count steps (or from its first step when
// startAtFirstStep), run for theta and −theta at once.
void Recurrence(Real theta, std::size_t count, bool startAtFirstStep, double* re, double* im, float* reLow,
                float* imLow, bool& exact) {
    const auto constants = [](Real angle) {
        const Real wtemp = std::sin(angle / 2);
        return std::pair<Real, Real>(-2 * wtemp * wtemp, std::sin(angle));
    };
    const auto [wpr, wpi] = constants(theta);
    const auto [cpr, cpi] = constants(-theta);
    Real wr = startAtFirstStep ? 1 + wpr : 1, wi = startAtFirstStep ? wpi : 0;
    Real cr = startAtFirstStep ? 1 + cpr : 1, ci = startAtFirstStep ? cpi : 0;
    for (std::size_t t = 0; t < count; ++t) {
        re[t] = static_cast<double>(wr);
        im[t] = static_cast<double>(wi);
        reLow[t] = static_cast<float>(wr - static_cast<Real>(re[t]));
        imLow[t] = static_cast<float>(wi - static_cast<Real>(im[t]));
        exact = exact && Joined(re[t], reLow[t]) == wr && Joined(im[t], imLow[t]) == wi && cr == wr && ci == -wi;
        const Real old = wr;
        wr = wr + wr * wpr - wi * wpi;
        wi = wi + wi * wpr + old * wpi;
        const Real oldC = cr;
        cr = cr + cr * cpr - ci * cpi;
        ci = ci + ci * cpr + oldC * cpi;
    }
}

std::shared_ptr<const Rotations> RotationsFor(std::size_t N) {
    static std::mutex mutex;
    static auto* cache = new std::map<std::size_t, std::shared_ptr<const Rotations>>();  // never freed
    {
        const std::lock_guard lock(mutex);
        if (auto it = cache->find(N); it != cache->end()) return it->second;
    }
    auto r = std::make_shared<Rotations>();
    r->complexRe.resize(N);
    r->complexIm.resize(N);
    r->complexReLow.resize(N);
    r->complexImLow.resize(N);
    for (std::size_t h = 1; h < N; h <<= 1)
        Recurrence(2 * std::numbers::pi_v<Real> / static_cast<Real>(2 * h), h, false, &r->complexRe[h - 1],
                   &r->complexIm[h - 1], &r->complexReLow[h - 1], &r->complexImLow[h - 1], r->exact);
    const std::size_t realCount = N / 2 > 0 ? N / 2 - 1 : 0;
    r->realRe.resize(realCount + 1);
    r->realIm.resize(realCount + 1);
    r->realReLow.resize(realCount + 1);
    r->realImLow.resize(realCount + 1);
    Recurrence(std::numbers::pi_v<Real> / static_cast<Real>(N), realCount, true, r->realRe.data(), r->realIm.data(),
               r->realReLow.data(), r->realImLow.data(), r->exact);
    const std::lock_guard lock(mutex);
    return cache->emplace(N, std::move(r)).first->second;
}

// One butterfly in extended precision, exactly as the reference writes it.
inline void ExactButterfly(double& ar, double& ai, double& br, double& bi, Real wr, Real wi) {
    const auto xr = static_cast<std::int64_t>(br), xi = static_cast<std::int64_t>(bi);
    const auto yr = static_cast<std::int64_t>(ar), yi = static_cast<std::int64_t>(ai);
    const Real tempr = wr * xr - wi * xi;
    const Real tempi = wr * xi + wi * xr;
    br = static_cast<double>(Put(yr - tempr));
    bi = static_cast<double>(Put(yi - tempi));
    ar = static_cast<double>(Put(yr + tempr));
    ai = static_cast<double>(Put(yi + tempi));
}

// Butterflies t = 0..Count−1 of one block, one at a time: a = (ar, ai)[t], b = (br, bi)[t],
// rotations w[t]; sign −1 takes the conjugate rotations.
template <std::size_t Count>
[[gnu::always_inline]] inline void Butterflies(double* ar, double* ai, double* br, double* bi, const double* wr,
                                               const double* wi, const float* wrl, const float* wil, double sign) {
    for (std::size_t t = 0; t < Count; ++t) {
        const double xr = br[t], xi = bi[t], yr = ar[t], yi = ai[t];
        const double m = std::fabs(xr) + std::fabs(xi) + std::fabs(yr) + std::fabs(yi);
        const double c = wr[t], s = sign * wi[t];
        const double tr = c * xr - s * xi;
        const double ti = c * xi + s * xr;
        const double v0 = yr - tr, v1 = yi - ti, v2 = yr + tr, v3 = yi + ti;
        if (NearHalf(v0, m) || NearHalf(v1, m) || NearHalf(v2, m) || NearHalf(v3, m)) {
            ExactButterfly(ar[t], ai[t], br[t], bi[t], Joined(wr[t], wrl[t]), static_cast<Real>(sign) * Joined(wi[t], wil[t]));
        } else {
            br[t] = Rnd(v0);
            bi[t] = Rnd(v1);
            ar[t] = Rnd(v2);
            ai[t] = Rnd(v3);
        }
    }
}

// Four butterflies at once (GCC vector extensions: two SSE2 or one AVX operation each); a group
// with a doubtful value goes through Butterflies<4> instead. The helpers are always inlined, so
// the note on passing 32-byte vectors without AVX does not apply (GCC gives it at the end of the
// file, so it is silenced for the rest of it).
#pragma GCC diagnostic ignored "-Wpsabi"
using Vec = double __attribute__((vector_size(32)));
using Mask = long long __attribute__((vector_size(32)));

[[gnu::always_inline]] inline Vec Load(const double* p) {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void Store(double* p, Vec v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline Vec Abs(Vec x) {
    const Mask noSign = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL};
    return reinterpret_cast<Vec>(reinterpret_cast<Mask>(x) & noSign);
}
[[gnu::always_inline]] inline Vec RndV(Vec x) {
    constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52, as in Rnd
    return (x + kShifter) - kShifter;
}

[[gnu::always_inline]] inline void Butterflies4(double* ar, double* ai, double* br, double* bi, const double* wr,
                                                const double* wi, const float* wrl, const float* wil, double sign) {
    const Vec xr = Load(br), xi = Load(bi), yr = Load(ar), yi = Load(ai);
    const Vec c = Load(wr), s = Load(wi) * sign;
    const Vec tr = c * xr - s * xi;
    const Vec ti = c * xi + s * xr;
    const Vec v0 = yr - tr, v1 = yi - ti, v2 = yr + tr, v3 = yi + ti;
    const Vec r0 = RndV(v0), r1 = RndV(v1), r2 = RndV(v2), r3 = RndV(v3);
    const Vec lim = 0.5 - (Abs(xr) + Abs(xi) + Abs(yr) + Abs(yi)) * kBound;
    const Mask bad = (Abs(v0 - r0) >= lim) | (Abs(v1 - r1) >= lim) | (Abs(v2 - r2) >= lim) | (Abs(v3 - r3) >= lim);
    if ((bad[0] | bad[1] | bad[2] | bad[3]) != 0) {
        Butterflies<4>(ar, ai, br, bi, wr, wi, wrl, wil, sign);
        return;
    }
    Store(br, r0);
    Store(bi, r1);
    Store(ar, r2);
    Store(ai, r3);
}

// Bit-reversal reordering of N complex values (N a power of two), as the reference does it.
void BitReverse(double* re, double* im, std::size_t N) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (j > i) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        std::size_t bit = N >> 1;
        while (bit >= 1 && (j & bit)) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
}

// ComplexFFT on split arrays of N complex values (built for AVX2 too, picked at run time; the
// result is the same either way).
[[gnu::target_clones("avx2", "default")]] void FastComplex(double* re, double* im, std::size_t N, int direction,
                                                            const Rotations& rot) {
    BitReverse(re, im, N);
    const double sign = direction > 0 ? 1.0 : -1.0;
    for (std::size_t h = 1; h < N; h <<= 1) {
        const double* wr = &rot.complexRe[h - 1];
        const double* wi = &rot.complexIm[h - 1];
        const float* wrl = &rot.complexReLow[h - 1];
        const float* wil = &rot.complexImLow[h - 1];
        for (std::size_t b = 0; b < N; b += 2 * h) {
            double *ar = re + b, *ai = im + b, *br = re + b + h, *bi = im + b + h;
            if (h == 1) {
                Butterflies<1>(ar, ai, br, bi, wr, wi, wrl, wil, sign);
            } else if (h == 2) {
                Butterflies<2>(ar, ai, br, bi, wr, wi, wrl, wil, sign);
            } else {
                for (std::size_t t = 0; t < h; t += 4)
                    Butterflies4(ar + t, ai + t, br + t, bi + t, wr + t, wi + t, wrl + t, wil + t, sign);
            }
        }
    }
}

// The pass of RealFFT that separates (forward, c2 = −0.5) or joins (inverse, c2 = +0.5) the two
// halves of the spectrum, on split arrays.
void FastRealPass(double* re, double* im, std::size_t N, int direction, const Rotations& rot) {
    const double c2 = direction > 0 ? -0.5 : 0.5;
    const Real c2l = direction > 0 ? -0.5L : 0.5L;
    const double sign = direction > 0 ? 1.0 : -1.0;
    for (std::size_t p = 1; p < N / 2; ++p) {
        const std::size_t q = N - p;
        const double d1 = re[p], d2 = im[p], d3 = re[q], d4 = im[q];
        const double wr = rot.realRe[p - 1], wi = sign * rot.realIm[p - 1];
        const double h1r = 0.5 * (d1 + d3);
        const double h1i = 0.5 * (d2 - d4);
        const double h2r = -c2 * (d2 + d4);
        const double h2i = c2 * (d1 - d3);
        const double v1 = h1r + wr * h2r - wi * h2i;
        const double v2 = h1i + wr * h2i + wi * h2r;
        const double v3 = h1r - wr * h2r + wi * h2i;
        const double v4 = -h1i + wr * h2i + wi * h2r;
        const double m = std::fabs(h1r) + std::fabs(h1i) + std::fabs(h2r) + std::fabs(h2i);
        if (NearHalf(v1, m) || NearHalf(v2, m) || NearHalf(v3, m) || NearHalf(v4, m)) {
            const Real wrl = Joined(rot.realRe[p - 1], rot.realReLow[p - 1]);
            const Real wil = static_cast<Real>(sign) * Joined(rot.realIm[p - 1], rot.realImLow[p - 1]);
            const auto D1 = static_cast<std::int64_t>(d1), D2 = static_cast<std::int64_t>(d2);
            const auto D3 = static_cast<std::int64_t>(d3), D4 = static_cast<std::int64_t>(d4);
            const Real H1r = 0.5L * (D1 + D3);
            const Real H1i = 0.5L * (D2 - D4);
            const Real H2r = -c2l * (D2 + D4);
            const Real H2i = c2l * (D1 - D3);
            re[p] = static_cast<double>(Put(H1r + wrl * H2r - wil * H2i));
            im[p] = static_cast<double>(Put(H1i + wrl * H2i + wil * H2r));
            re[q] = static_cast<double>(Put(H1r - wrl * H2r + wil * H2i));
            im[q] = static_cast<double>(Put(-H1i + wrl * H2i + wil * H2r));
        } else {
            re[p] = Rnd(v1);
            im[p] = Rnd(v2);
            re[q] = Rnd(v3);
            im[q] = Rnd(v4);
        }
    }
}

// The work arrays of the fast path, one set per thread. Up to kKeptBufferLength values they stay
// with the thread between runs (fresh pages cost more than the transforms of a short scan);
// longer ones are released when the run ends, so that a thread that once smoothed a scan of a
// million points does not keep 16 MB.
constexpr std::size_t kKeptBufferLength = std::size_t{1} << 16;

struct SmoothingBuffers {
    std::vector<double> re, im;
    void Reserve(std::size_t N) {
        if (re.size() < N) {
            re.resize(N);
            im.resize(N);
        }
    }
    void Trim() {
        if (re.size() <= kKeptBufferLength) return;
        std::vector<double>().swap(re);
        std::vector<double>().swap(im);
    }
};

SmoothingBuffers& ThreadBuffers() {
    thread_local SmoothingBuffers buffers;
    return buffers;
}

// The thread's work arrays for one run of length N, trimmed when the run ends.
class BufferLease {
public:
    explicit BufferLease(std::size_t N) : buffers_(ThreadBuffers()) { buffers_.Reserve(N); }
    ~BufferLease() { buffers_.Trim(); }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    double* Re() { return buffers_.re.data(); }
    double* Im() { return buffers_.im.data(); }

private:
    SmoothingBuffers& buffers_;
};

// The transforms as the reference writes them, in extended precision throughout.
void ExtendedComplex(FftIntegerArray& Data, std::size_t N, int Direction) {
    const std::size_t n = 2 * N;
    std::size_t j = 1;
    for (std::size_t i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(Data[j], Data[i]);
            std::swap(Data[j + 1], Data[i + 1]);
        }
        std::size_t m = N;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    for (std::size_t mmax = 2; n > mmax; mmax <<= 1) {
        const std::size_t istep = mmax << 1;
        const Real theta = 2 * std::numbers::pi_v<Real> / (Direction * static_cast<Real>(mmax));
        const Real wtemp = std::sin(theta / 2);
        const Real wpr = -2 * wtemp * wtemp;
        const Real wpi = std::sin(theta);
        Real wr = 1, wi = 0;
        for (std::size_t m = 1; m < mmax; m += 2) {
            for (std::size_t i = m; i <= n; i += istep) {
                const std::size_t k = i + mmax;
                const Real tempr = wr * Data[k] - wi * Data[k + 1];
                const Real tempi = wr * Data[k + 1] + wi * Data[k];
                Data[k] = Put(Data[i] - tempr);
                Data[k + 1] = Put(Data[i + 1] - tempi);
                Data[i] = Put(Data[i] + tempr);
                Data[i + 1] = Put(Data[i + 1] + tempi);
            }
            const Real old = wr;
            wr = wr + wr * wpr - wi * wpi;
            wi = wi + wi * wpr + old * wpi;
        }
    }
}

void ExtendedReal(FftIntegerArray& Data, std::size_t N, int Direction) {
    Real theta = std::numbers::pi_v<Real> / static_cast<Real>(N);
    const Real c1 = 0.5;
    Real c2;
    if (Direction > 0) {
        c2 = -0.5;
        ExtendedComplex(Data, N, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    const Real wtemp = std::sin(theta / 2);
    const Real wpr = -2 * wtemp * wtemp;
    const Real wpi = std::sin(theta);
    Real wr = 1 + wpr, wi = wpi;
    for (std::size_t i = 2; i <= N / 2; ++i) {
        const std::size_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = 2 * N + 3 - i2, i4 = i3 + 1;
        const Real h1r = c1 * (Data[i1] + Data[i3]);
        const Real h1i = c1 * (Data[i2] - Data[i4]);
        const Real h2r = -c2 * (Data[i2] + Data[i4]);
        const Real h2i = c2 * (Data[i1] - Data[i3]);
        Data[i1] = Put(h1r + wr * h2r - wi * h2i);
        Data[i2] = Put(h1i + wr * h2i + wi * h2r);
        Data[i3] = Put(h1r - wr * h2r + wi * h2i);
        Data[i4] = Put(-h1i + wr * h2i + wi * h2r);
        const Real old = wr;
        wr = wr + wr * wpr - wi * wpi;
        wi = wi + wi * wpr + old * wpi;
    }
    if (Direction > 0) {
        const std::int64_t a = Data[1], b = Data[2];
        Data[1] = Put(static_cast<Real>(a) + b);
        Data[2] = Put(static_cast<Real>(a) - b);
    } else {
        const std::int64_t a = Data[1], b = Data[2];
        Data[1] = Put(c1 * (static_cast<Real>(a) + b));
        Data[2] = Put(c1 * (static_cast<Real>(a) - b));
        ExtendedComplex(Data, N, -1);
    }
}

// The reference route for values too large for the fast path.
void SmoothFFTExtended(TDynamicIntegerarray& Counts, double Degree) {
    const std::size_t n = Counts.size();
    const std::size_t m = FftSmoothingLength(n, Degree);
    const Real half = static_cast<Real>(m / 2);
    const Real k = (static_cast<Real>(Degree) / static_cast<Real>(m)) * (static_cast<Real>(Degree) / static_cast<Real>(m));
    const Real first = Counts.front(), last = Counts.back();
    const Real span = static_cast<Real>(n - 1);

    FftIntegerArray y(m + 1, 0);
    for (std::size_t j = 1; j <= n; ++j)
        y[j] = Put(Counts[j - 1] - (first * static_cast<Real>(n - j) + last * static_cast<Real>(j - 1)) / span);

    ExtendedReal(y, m / 2, 1);
    y[1] = Put(y[1] / half);
    bool cut = false;
    for (std::size_t j = 1; j < m / 2; ++j) {
        if (cut) {
            y[2 * j + 1] = 0;
            y[2 * j + 2] = 0;
            continue;
        }
        Real f = (1 - k * static_cast<Real>(j) * static_cast<Real>(j)) / half;
        if (f <= 0) {
            f = 0;
            cut = true;
        }
        y[2 * j + 1] = Put(y[2 * j + 1] * f);
        y[2 * j + 2] = Put(y[2 * j + 2] * f);
    }
    y[2] = Put(y[2] * std::max<Real>(0, (1 - 0.25L * static_cast<Real>(Degree) * static_cast<Real>(Degree)) / half));
    ExtendedReal(y, m / 2, -1);
    for (std::size_t j = 1; j <= n; ++j) {
        const std::int64_t v = Put(y[j] + (first * static_cast<Real>(n - j) + last * static_cast<Real>(j - 1)) / span);
        Counts[j - 1] = ClampToInt32(v);
    }
}

// RealFFT on split arrays: forward (the complex transform, then the separating pass) and
// inverse (the joining pass, then the complex transform).
void FastRealForward(double* re, double* im, std::size_t N, const Rotations& rot) {
    FastComplex(re, im, N, 1, rot);
    FastRealPass(re, im, N, 1, rot);
    const auto a = static_cast<std::int64_t>(re[0]), b = static_cast<std::int64_t>(im[0]);
    re[0] = static_cast<double>(a + b);
    im[0] = static_cast<double>(a - b);
}

void FastRealInverse(double* re, double* im, std::size_t N, const Rotations& rot) {
    FastRealPass(re, im, N, -1, rot);
    const auto a = static_cast<std::int64_t>(re[0]), b = static_cast<std::int64_t>(im[0]);
    re[0] = static_cast<double>(Put(0.5L * (static_cast<Real>(a) + b)));
    im[0] = static_cast<double>(Put(0.5L * (static_cast<Real>(a) - b)));
    FastComplex(re, im, N, -1, rot);
}

// True when the fast path gives the extended results for these N complex values: a power of two
// of at least 16, rotations that split exactly, and every sum of the transform (bounded by 2N
// times the largest magnitude, four such sums per bound) within the fast range.
bool FastTransformFits(const FftIntegerArray& Data, std::size_t N, std::shared_ptr<const Rotations>& rot) {
    if (N < 16 || (N & (N - 1)) != 0 || Data.size() < 2 * N + 1) return false;
    double largest = 0;
    for (std::size_t i = 1; i <= 2 * N; ++i) largest = std::max(largest, std::fabs(static_cast<double>(Data[i])));
    if (largest * static_cast<double>(2 * N) * 4 >= kFastLimit) return false;
    rot = RotationsFor(N);
    return rot->exact;
}

}  // namespace

void ComplexFFT(FftIntegerArray& Data, std::size_t N, int Direction) {
    std::shared_ptr<const Rotations> rot;
    if (!FastTransformFits(Data, N, rot)) {
        ExtendedComplex(Data, N, Direction);
        return;
    }
    BufferLease buffers(N);
    double* const re = buffers.Re();
    double* const im = buffers.Im();
    for (std::size_t k = 0; k < N; ++k) {
        re[k] = static_cast<double>(Data[2 * k + 1]);
        im[k] = static_cast<double>(Data[2 * k + 2]);
    }
    FastComplex(re, im, N, Direction > 0 ? 1 : -1, *rot);
    for (std::size_t k = 0; k < N; ++k) {
        Data[2 * k + 1] = static_cast<std::int64_t>(re[k]);
        Data[2 * k + 2] = static_cast<std::int64_t>(im[k]);
    }
}

void RealFFT(FftIntegerArray& Data, std::size_t N, int Direction) {
    std::shared_ptr<const Rotations> rot;
    if (!FastTransformFits(Data, N, rot)) {
        ExtendedReal(Data, N, Direction);
        return;
    }
    BufferLease buffers(N);
    double* const re = buffers.Re();
    double* const im = buffers.Im();
    for (std::size_t k = 0; k < N; ++k) {
        re[k] = static_cast<double>(Data[2 * k + 1]);
        im[k] = static_cast<double>(Data[2 * k + 2]);
    }
    if (Direction > 0)
        FastRealForward(re, im, N, *rot);
    else
        FastRealInverse(re, im, N, *rot);
    for (std::size_t k = 0; k < N; ++k) {
        Data[2 * k + 1] = static_cast<std::int64_t>(re[k]);
        Data[2 * k + 2] = static_cast<std::int64_t>(im[k]);
    }
}

std::size_t SmoothingBufferBytesKept() {
    const SmoothingBuffers& buffers = ThreadBuffers();
    return (buffers.re.capacity() + buffers.im.capacity()) * sizeof(double);
}

std::size_t FftSmoothingLength(std::size_t n, double Degree) {
    const auto need = static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(n) + RoundToInt64(2 * Degree)));
    std::size_t m = 2;
    while (m < need) m <<= 1;
    return m;
}

void SmoothFFT(TDynamicIntegerarray& Counts, double Degree) {
    const std::size_t n = Counts.size();
    if (n < 2) return;
    const std::size_t m = FftSmoothingLength(n, Degree);
    const std::size_t N = m / 2;
    const double first = Counts.front(), last = Counts.back();
    // Short scans, non-finite degrees and counts whose transforms could leave the exact range of
    // doubles take the extended route throughout.
    const double largest = std::max(std::fabs(first), std::fabs(last));
    const auto exactTrend = static_cast<double>(n) * largest < 0x1p51;
    if (N < 16 || !std::isfinite(Degree) || !exactTrend) {
        SmoothFFTExtended(Counts, Degree);
        return;
    }
    const std::shared_ptr<const Rotations> rot = RotationsFor(N);
    if (!rot->exact) {
        SmoothFFTExtended(Counts, Degree);
        return;
    }

    const Real firstL = first, lastL = last;
    const Real spanL = static_cast<Real>(n - 1);
    const double span = static_cast<double>(n - 1);
    // The line through the end points at j (1-based): the products and their sum are exact
    // integers in double (checked above), the quotient is within the bound of the extended one.
    const auto trend = [&](std::size_t j) {
        return (first * static_cast<double>(n - j) + last * static_cast<double>(j - 1)) / span;
    };
    const auto trendL = [&](std::size_t j) {
        return (firstL * static_cast<Real>(n - j) + lastL * static_cast<Real>(j - 1)) / spanL;
    };

    // The counts less the trend, padded with zeros, bit-reversed into the complex arrays.
    BufferLease buffers(N);
    double* const re = buffers.Re();
    double* const im = buffers.Im();
    double largestValue = 0;
    for (std::size_t j = 1; j <= m; ++j) {
        double v = 0;
        if (j <= n) {
            const double c = Counts[j - 1];
            const double q = trend(j);
            v = c - q;
            if (NearHalf(v, std::fabs(c) + std::fabs(q))) {
                v = static_cast<double>(Put(Counts[j - 1] - trendL(j)));
            } else {
                v = Rnd(v);
            }
            largestValue = std::max(largestValue, std::fabs(v));
        }
        const std::size_t k = (j - 1) / 2;
        ((j - 1) % 2 ? im : re)[k] = v;
    }
    // Every value of both transforms is bounded by the sum of all magnitudes, up to the roundings.
    if (largestValue * static_cast<double>(m) * 4 >= kFastLimit) {
        SmoothFFTExtended(Counts, Degree);
        return;
    }

    FastRealForward(re, im, N, *rot);

    // The spectrum damped by (1 − k·j²)/(m/2) up to the first frequency where that is no longer
    // positive, all higher ones removed; each product rounded.
    const Real half = static_cast<Real>(N);
    const Real kL = (static_cast<Real>(Degree) / static_cast<Real>(m)) * (static_cast<Real>(Degree) / static_cast<Real>(m));
    re[0] = static_cast<double>(Put(static_cast<Real>(static_cast<std::int64_t>(re[0])) / half));
    bool cut = false;
    for (std::size_t j = 1; j < N; ++j) {
        if (cut) {
            re[j] = im[j] = 0;
            continue;
        }
        Real f = (1 - kL * static_cast<Real>(j) * static_cast<Real>(j)) / half;
        if (f <= 0) {
            f = 0;
            cut = true;
        }
        const double fd = static_cast<double>(f);
        const double a = re[j] * fd, b = im[j] * fd;
        if (NearHalf(a, std::fabs(a)) || NearHalf(b, std::fabs(b))) {
            re[j] = static_cast<double>(Put(static_cast<std::int64_t>(re[j]) * f));
            im[j] = static_cast<double>(Put(static_cast<std::int64_t>(im[j]) * f));
        } else {
            re[j] = Rnd(a);
            im[j] = Rnd(b);
        }
    }
    im[0] = static_cast<double>(
        Put(static_cast<std::int64_t>(im[0]) *
            std::max<Real>(0, (1 - 0.25L * static_cast<Real>(Degree) * static_cast<Real>(Degree)) / half)));

    FastRealInverse(re, im, N, *rot);

    // The trend restored.
    for (std::size_t j = 1; j <= n; ++j) {
        const std::size_t k = (j - 1) / 2;
        const double y = ((j - 1) % 2 ? im : re)[k];
        const double q = trend(j);
        const double v = y + q;
        const std::int64_t r = NearHalf(v, std::fabs(y) + std::fabs(q)) ? Put(static_cast<std::int64_t>(y) + trendL(j))
                                                                         : static_cast<std::int64_t>(Rnd(v));
        Counts[j - 1] = ClampToInt32(r);
    }
}

}  // namespace qv
