#include "numerics/FftSmoothing.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "core/Rounding.h"

namespace qv {

namespace {

// Nearest integer, halves to even, in plain double arithmetic: adding and taking away 1.5·2^52
// leaves no fraction bits, so the hardware rounds once in the default rounding mode (no
// fast-math folding here: the pair is not an identity in IEEE arithmetic). Larger
// magnitudes are integers already (or beyond every count); NaN gives 0.
inline double RoundedValue(double x) {
    constexpr double kShifter = 6755399441055744.0;  // 1.5 * 2^52
    if (std::fabs(x) < 2251799813685248.0) {         // 2^51
        return (x + kShifter) - kShifter;
    }
    return x == x ? x : 0;
}

std::int64_t Put(double x) {
    const double r = RoundedValue(x);
    if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// FFTW buffers (SIMD-aligned, as the plans expect).
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
using RealBuffer = std::unique_ptr<double[], FftwFree>;
using ComplexBuffer = std::unique_ptr<fftw_complex[], FftwFree>;

RealBuffer AllocReal(std::size_t n) {
    auto* p = fftw_alloc_real(std::max<std::size_t>(n, 1));
    if (!p) throw std::bad_alloc();
    return RealBuffer(p);
}
ComplexBuffer AllocComplex(std::size_t n) {
    auto* p = fftw_alloc_complex(std::max<std::size_t>(n, 1));
    if (!p) throw std::bad_alloc();
    return ComplexBuffer(p);
}

// The plans of one kind and length, made once (FFTW_ESTIMATE: the same plan, and so the same
// results, on every run) and kept for the life of the process. FFTW's planner is not
// reentrant, so planning is serialised; executing a plan on new arrays is thread-safe.
enum class PlanKind { RealForward, RealInverse, ComplexForward, ComplexInverse };

fftw_plan PlanFor(PlanKind kind, std::size_t n) {
    static std::mutex mutex;
    static auto* plans = new std::map<std::pair<PlanKind, std::size_t>, fftw_plan>();  // never freed
    const std::lock_guard lock(mutex);
    fftw_plan& plan = (*plans)[{kind, n}];
    if (plan) return plan;
    const int size = static_cast<int>(n);
    const unsigned flags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
    switch (kind) {
    case PlanKind::RealForward: {
        RealBuffer in = AllocReal(n);
        ComplexBuffer out = AllocComplex(n / 2 + 1);
        plan = fftw_plan_dft_r2c_1d(size, in.get(), out.get(), flags);
        break;
    }
    case PlanKind::RealInverse: {
        ComplexBuffer in = AllocComplex(n / 2 + 1);
        RealBuffer out = AllocReal(n);
        plan = fftw_plan_dft_c2r_1d(size, in.get(), out.get(), flags);
        break;
    }
    case PlanKind::ComplexForward:
    case PlanKind::ComplexInverse: {
        ComplexBuffer in = AllocComplex(n), out = AllocComplex(n);
        // Direction +1 is the transform with exp(+2πi jk/N), FFTW's "backward" one.
        plan = fftw_plan_dft_1d(size, in.get(), out.get(), kind == PlanKind::ComplexForward ? FFTW_BACKWARD : FFTW_FORWARD,
                                flags);
        break;
    }
    }
    if (!plan) throw std::bad_alloc();
    return plan;
}

// The work arrays of SmoothFFT, one pair per thread, kept at the largest length used so far:
// fresh pages of a long scan cost more than the transforms themselves.
struct SmoothingBuffers {
    std::size_t length = 0;
    RealBuffer real;
    ComplexBuffer spectrum;

    void Reserve(std::size_t m) {
        if (m <= length) return;
        real = AllocReal(m);
        spectrum = AllocComplex(m / 2 + 1);
        length = m;
    }
};

// Real forward transform of m values (m even): out[0..m/2] = Σ in[j] exp(−2πi jk/m).
void ForwardReal(double* in, fftw_complex* out, std::size_t m) {
    fftw_execute_dft_r2c(PlanFor(PlanKind::RealForward, m), in, out);
}
// Its inverse without normalisation: out[j] = Σ over the whole Hermitian spectrum.
void InverseReal(fftw_complex* in, double* out, std::size_t m) {
    fftw_execute_dft_c2r(PlanFor(PlanKind::RealInverse, m), in, out);
}

}  // namespace

void ComplexFFT(FftIntegerArray& Data, std::size_t N, int Direction) {
    if (N == 0) return;
    ComplexBuffer in = AllocComplex(N), out = AllocComplex(N);
    for (std::size_t k = 0; k < N; ++k) {
        in[k][0] = static_cast<double>(Data[2 * k + 1]);
        in[k][1] = static_cast<double>(Data[2 * k + 2]);
    }
    fftw_execute_dft(PlanFor(Direction > 0 ? PlanKind::ComplexForward : PlanKind::ComplexInverse, N), in.get(),
                     out.get());
    for (std::size_t k = 0; k < N; ++k) {
        Data[2 * k + 1] = Put(out[k][0]);
        Data[2 * k + 2] = Put(out[k][1]);
    }
}

// The packed half spectrum of 2N real values d[1..2N] with the sign convention of ComplexFFT:
// d[1] the mean term, d[2] the highest frequency, then (real, imaginary) of frequencies 1..N−1.
void RealFFT(FftIntegerArray& Data, std::size_t N, int Direction) {
    if (N == 0) return;
    const std::size_t m = 2 * N;
    RealBuffer real = AllocReal(m);
    ComplexBuffer spectrum = AllocComplex(N + 1);
    if (Direction > 0) {
        for (std::size_t j = 0; j < m; ++j) real[j] = static_cast<double>(Data[j + 1]);
        ForwardReal(real.get(), spectrum.get(), m);
        Data[1] = Put(spectrum[0][0]);
        Data[2] = Put(spectrum[N][0]);
        for (std::size_t k = 1; k < N; ++k) {
            Data[2 * k + 1] = Put(spectrum[k][0]);
            Data[2 * k + 2] = Put(-spectrum[k][1]);
        }
    } else {
        // The inverse gives the data times N: half the unnormalised sum over all 2N frequencies.
        spectrum[0][0] = static_cast<double>(Data[1]);
        spectrum[0][1] = 0;
        spectrum[N][0] = static_cast<double>(Data[2]);
        spectrum[N][1] = 0;
        for (std::size_t k = 1; k < N; ++k) {
            spectrum[k][0] = static_cast<double>(Data[2 * k + 1]);
            spectrum[k][1] = -static_cast<double>(Data[2 * k + 2]);
        }
        InverseReal(spectrum.get(), real.get(), m);
        for (std::size_t j = 0; j < m; ++j) Data[j + 1] = Put(0.5 * real[j]);
    }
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
    const std::size_t halfLength = m / 2;
    const double half = static_cast<double>(halfLength);
    const double k = (Degree / static_cast<double>(m)) * (Degree / static_cast<double>(m));
    const double first = Counts.front(), last = Counts.back();
    const double span = static_cast<double>(n - 1);
    const auto trend = [&](std::size_t j) {  // j 1-based
        return (first * static_cast<double>(n - j) + last * static_cast<double>(j - 1)) / span;
    };

    // The counts less the line through the end points, padded with zeros.
    thread_local SmoothingBuffers buffers;
    buffers.Reserve(m);
    double* const y = buffers.real.get();
    for (std::size_t j = 1; j <= n; ++j) y[j - 1] = RoundedValue(Counts[j - 1] - trend(j));
    std::fill(y + n, y + m, 0.0);

    // The spectrum, damped by (1 − k·j²) up to the first frequency where that is no longer
    // positive, all higher ones removed; each product rounded to an integer.
    fftw_complex* const spectrum = buffers.spectrum.get();
    ForwardReal(y, spectrum, m);
    spectrum[0][0] = RoundedValue(spectrum[0][0] / half);
    spectrum[0][1] = 0;
    bool cut = false;
    for (std::size_t j = 1; j < halfLength; ++j) {
        if (cut) {
            spectrum[j][0] = spectrum[j][1] = 0;
            continue;
        }
        double f = (1 - k * static_cast<double>(j) * static_cast<double>(j)) / half;
        if (f <= 0) {
            f = 0;
            cut = true;
        }
        spectrum[j][0] = RoundedValue(spectrum[j][0] * f);
        spectrum[j][1] = RoundedValue(spectrum[j][1] * f);
    }
    spectrum[halfLength][0] = RoundedValue(spectrum[halfLength][0] * std::max(0.0, (1 - 0.25 * Degree * Degree) / half));
    spectrum[halfLength][1] = 0;

    // Back (half the unnormalised sum, rounded) and the line restored.
    InverseReal(spectrum, y, m);
    for (std::size_t j = 1; j <= n; ++j) {
        const double v = RoundedValue(RoundedValue(0.5 * y[j - 1]) + trend(j));
        Counts[j - 1] = static_cast<std::int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                             static_cast<double>(std::numeric_limits<std::int32_t>::max())));
    }
}

}  // namespace qv
