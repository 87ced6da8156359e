#include "numerics/FftSmoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"

namespace qv {

namespace {

// ---- Arrays ---------------------------------------------------------------------------------------

struct FftFreeAligned {
    void operator()(double* p) const { std::free(p); }
};
using FftDoubles = std::unique_ptr<double, FftFreeAligned>;

// An array of Count doubles, not set. One of 2 MB or more is asked for on a 2 MB boundary with
// the advice to back it with huge pages, where the system has them: in 4 KB pages the first
// writes into the 12 MB of a million-point scan take three thousand page faults, which cost as
// much as a transform.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

FftDoubles AllocateDoubles(std::size_t Count) {
    const std::size_t wanted = std::max<std::size_t>(Count, 1) * sizeof(double);
    const std::size_t alignment = wanted >= kHugePage ? kHugePage : 64;
    const std::size_t bytes = (wanted + alignment - 1) / alignment * alignment;
    FftDoubles p(static_cast<double*>(std::aligned_alloc(alignment, bytes)));
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (alignment == kHugePage) ::madvise(p.get(), bytes, MADV_HUGEPAGE);  // advice only
#endif
    return p;
}

// ---- Rotations ----------------------------------------------------------------------------------

// The rotations of the transforms of N complex values: cos and sin of π·t/N for t in [0, N/2),
// each computed by itself (a recurrence would carry its rounding from one rotation to the next).
// The complex transform's rotations, angles 2π·k/mmax = π·t/N with t < N, are these or, from
// N/2 on, the same turned by a quarter; the real pass's are π·t/N for t < N/2.
// They are held as (cos, sin) pairs, one after the other.
struct Rotations {
    std::size_t forN = 0, half = 0, capacity = 0;  // capacity: doubles held
    FftDoubles values;
    std::size_t Half() const { return half; }
    double Cos(std::size_t t) const { return values.get()[2 * t]; }
    double Sin(std::size_t t) const { return values.get()[2 * t + 1]; }
};

// The rotations of the calling thread, made for the last N asked for.
Rotations& ThreadRotations() {
    thread_local Rotations rotations;
    return rotations;
}

const Rotations& RotationsFor(std::size_t N) {
    Rotations& r = ThreadRotations();
    const std::size_t half = N / 2;
    if (r.forN == N && r.values) return r;
    r.forN = 0;
    if (r.capacity < 2 * half || !r.values) {
        r.values = AllocateDoubles(2 * half);
        r.capacity = 2 * half;
    }
    r.half = half;
    double* const v = r.values.get();
    for (std::size_t t = 0; t < half; ++t) {
        if (4 * t <= N) {
            const double angle = std::numbers::pi * static_cast<double>(t) / static_cast<double>(N);
            v[2 * t] = std::cos(angle);
            v[2 * t + 1] = std::sin(angle);
        } else {  // beyond π/4: the values of π/2 less the angle, exchanged
            v[2 * t] = v[2 * (half - t) + 1];
            v[2 * t + 1] = v[2 * (half - t)];
        }
    }
    r.forN = N;
    return r;
}

// ---- The transforms on a plain array --------------------------------------------------------------

// A complex value (real, imaginary) as one vector of two doubles: a butterfly takes half the
// instructions. Loaded and stored unaligned (the arrays are 1-based).
using FftPair = double __attribute__((vector_size(16)));

inline FftPair LoadPair(const double* p) {
    FftPair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void StorePair(double* p, FftPair v) { std::memcpy(p, &v, sizeof v); }

// One butterfly of the complex transform at d (the value pair d[0], d[1]) and d + mmax, with the
// rotation (c, s) given as cc = (c, c) and ss = (−s, s): the classic temp = w·d[k],
// d[k] = d[i] − temp, d[i] = d[i] + temp, with the same roundings, (c·x − s·y, c·y + s·x) for
// d[k] = (x, y).
inline void FftButterfly(double* d, std::size_t mmax, FftPair cc, FftPair ss) {
    double* const b = d + mmax;
    const FftPair x = LoadPair(b), y = LoadPair(d);
    const FftPair temp = cc * x + ss * FftPair{x[1], x[0]};
    StorePair(b, y - temp);
    StorePair(d, y + temp);
}

// The rotation π·t/N (t < N) of the complex transform as FftButterfly takes it; Sign −1 for the
// inverse transform.
inline void FftRotation(const Rotations& r, std::size_t t, double Sign, FftPair& cc, FftPair& ss) {
    const std::size_t half = r.Half();
    const double c = t < half ? r.Cos(t) : -r.Sin(t - half);
    const double s = Sign * (t < half ? r.Sin(t) : r.Cos(t - half));
    cc = FftPair{c, c};
    ss = FftPair{-s, s};
}

// The butterflies of one block size mmax (values, twice the complex count) of the complex
// transform on the values From + 1 .. To (1-based) of d, with the rotations of n = 2N values.
// Small blocks rotation by rotation, each over all blocks; large ones block by block, each with
// all its rotations, so that the array is read in two streams, not in one per block.
inline void FftButterflies(double* d, std::size_t n, std::size_t mmax, std::size_t From, std::size_t To,
                           const Rotations& r, double Sign) {
    const std::size_t istep = mmax << 1, stride = n / mmax;
    FftPair cc, ss;
    if (mmax < 64) {
        for (std::size_t m = 1; m < mmax; m += 2) {
            FftRotation(r, (m - 1) / 2 * stride, Sign, cc, ss);
            for (std::size_t i = From + m; i <= To; i += istep) FftButterfly(d + i, mmax, cc, ss);
        }
        return;
    }
    for (std::size_t block = From; block < To; block += istep) {
        double* const at = d + block;
        for (std::size_t m = 1; m < mmax; m += 2) {
            FftRotation(r, (m - 1) / 2 * stride, Sign, cc, ss);
            FftButterfly(at + m, mmax, cc, ss);
        }
    }
}

// The block sizes up to this many values (512 KB) are done block by block, each block while it
// stays in the cache; the larger ones pass over the whole array.
constexpr std::size_t kCacheBlock = std::size_t{1} << 16;

// ComplexFFT on d[1 .. 2N].
void ComplexTransform(double* d, std::size_t N, int Direction) {
    const std::size_t n = 2 * N;
    std::size_t j = 1;
    for (std::size_t i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(d[j], d[i]);
            std::swap(d[j + 1], d[i + 1]);
        }
        std::size_t m = N;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    const Rotations& r = RotationsFor(N);
    const double sign = Direction < 0 ? -1.0 : 1.0;
    // The butterflies of one block size are independent of each other: done block by block for
    // the small sizes, they give the values of the plain order, bit for bit.
    const std::size_t block = std::min(n, kCacheBlock);
    for (std::size_t from = 0; from < n; from += block)
        for (std::size_t size = 2; n > size && (size << 1) <= block; size <<= 1)
            FftButterflies(d, n, size, from, from + block, r, sign);
    std::size_t mmax = 2;
    while (n > mmax && (mmax << 1) <= block) mmax <<= 1;
    for (; n > mmax; mmax <<= 1) FftButterflies(d, n, mmax, 0, n, r, sign);
}

// RealFFT on d[1 .. 2N].
void RealTransform(double* d, std::size_t N, int Direction) {
    const double c1 = 0.5;
    double c2, sign;
    if (Direction > 0) {
        c2 = -0.5;
        sign = 1;
        ComplexTransform(d, N, 1);
    } else {
        c2 = 0.5;
        sign = -1;
    }
    const Rotations& r = RotationsFor(N);
    for (std::size_t i = 2; i <= N / 2; ++i) {
        const std::size_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = 2 * N + 3 - i2, i4 = i3 + 1;
        const double c = r.Cos(i - 1), s = sign * r.Sin(i - 1);
        const double h1r = c1 * (d[i1] + d[i3]);
        const double h1i = c1 * (d[i2] - d[i4]);
        const double h2r = -c2 * (d[i2] + d[i4]);
        const double h2i = c2 * (d[i1] - d[i3]);
        d[i1] = h1r + c * h2r - s * h2i;
        d[i2] = h1i + c * h2i + s * h2r;
        d[i3] = h1r - c * h2r + s * h2i;
        d[i4] = -h1i + c * h2i + s * h2r;
    }
    const double a = d[1], b = d[2];
    if (Direction > 0) {
        d[1] = a + b;
        d[2] = a - b;
    } else {
        d[1] = c1 * (a + b);
        d[2] = c1 * (a - b);
        ComplexTransform(d, N, -1);
    }
}

// ---- Work arrays ----------------------------------------------------------------------------------

// The work array of a run. Up to kKeptLength values it is the thread's, kept between runs (fresh
// pages cost more than the transforms of a short scan), and so are the rotations. A longer one is
// the run's own (AllocateDoubles) and released when the run ends, with its rotations, so that a
// thread that once smoothed a scan of a million points does not keep 12 MB.
constexpr std::size_t kKeptLength = (std::size_t{1} << 17) + 1;

FftRealArray& ThreadBuffer() {
    thread_local FftRealArray buffer;
    return buffer;
}

class FftWorkArray {
public:
    // Length values, not set.
    explicit FftWorkArray(std::size_t Length) {
        if (Length <= kKeptLength) {
            FftRealArray& kept = ThreadBuffer();
            if (kept.size() < Length) kept.resize(Length);
            data_ = kept.data();
            return;
        }
        own_ = AllocateDoubles(Length);
        data_ = own_.get();
    }
    ~FftWorkArray() {
        if (!own_) return;
        Rotations& r = ThreadRotations();
        if (r.capacity > kKeptLength / 2) r = Rotations{};
    }
    FftWorkArray(const FftWorkArray&) = delete;
    FftWorkArray& operator=(const FftWorkArray&) = delete;
    double* Data() { return data_; }

private:
    FftDoubles own_;
    double* data_ = nullptr;
};

}  // namespace

void ComplexFFT(FftRealArray& Data, std::size_t N, int Direction) {
    if (N == 0 || Data.size() < 2 * N + 1) return;
    ComplexTransform(Data.data(), N, Direction);
}

void RealFFT(FftRealArray& Data, std::size_t N, int Direction) {
    if (N == 0 || Data.size() < 2 * N + 1) return;
    RealTransform(Data.data(), N, Direction);
}

std::size_t SmoothingBufferBytesKept() {
    const Rotations& r = ThreadRotations();
    return (ThreadBuffer().capacity() + r.capacity) * sizeof(double);
}

std::size_t FftSmoothingLength(std::size_t n, double Degree) {
    const auto need = static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(n) + RoundToInt64(2 * Degree)));
    std::size_t m = 2;
    while (m < need) m <<= 1;
    return m;
}

void SmoothFFT(TDynamicIntegerarray& Counts, double Degree) {
    if (Degree < 1) throw Exception(ResText(Res::SmoothingDegreeBelowOne));
    const std::size_t n = Counts.size();
    if (n < 2 || !std::isfinite(Degree)) return;
    const std::size_t m = FftSmoothingLength(n, Degree);
    const std::size_t N = m / 2;
    const double first = Counts.front(), last = Counts.back();
    const auto span = static_cast<double>(n - 1);
    // The line through the end points at j (1-based).
    const auto trend = [&](std::size_t j) {
        return (first * static_cast<double>(n - j) + last * static_cast<double>(j - 1)) / span;
    };
    const bool nonNegative = std::all_of(Counts.begin(), Counts.end(), [](std::int32_t c) { return c >= 0; });

    // The counts less the trend, padded with zeros (element 0 unused).
    FftWorkArray work(m + 1);
    double* const y = work.Data();
    y[0] = 0;
    for (std::size_t j = 1; j <= n; ++j) y[j] = static_cast<double>(Counts[j - 1]) - trend(j);
    std::fill(y + n + 1, y + m + 1, 0.0);

    RealTransform(y, N, 1);
    // The spectrum damped by (1 − k·j²)/(m/2) up to the first frequency where that is no longer
    // positive, all higher ones removed; the highest frequency by (1 − s²/4)/(m/2).
    const double half = static_cast<double>(N);
    const double k = (Degree / static_cast<double>(m)) * (Degree / static_cast<double>(m));
    y[1] /= half;
    bool cut = false;
    for (std::size_t j = 1; j < N; ++j) {
        double f = 0;
        if (!cut) {
            f = (1 - k * static_cast<double>(j) * static_cast<double>(j)) / half;
            if (f <= 0) {
                f = 0;
                cut = true;
            }
        }
        y[2 * j + 1] *= f;
        y[2 * j + 2] *= f;
    }
    y[2] *= std::max(0.0, (1 - 0.25 * Degree * Degree) / half);
    RealTransform(y, N, -1);

    // The trend restored; the counts rounded once.
    for (std::size_t j = 1; j <= n; ++j) {
        const std::int32_t count = RoundToInt32(y[j] + trend(j));
        Counts[j - 1] = nonNegative ? std::max(0, count) : count;
    }
}

}  // namespace qv
