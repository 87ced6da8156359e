#include "numerics/FftSmoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/Rounding.h"

namespace qv {

namespace {

// The rotations of the transforms advance by the trigonometric recurrence of the reference
// routines; it runs in extended precision, so that its error does not grow with the length.
using Real = long double;

// The rotation step for angle Theta: wpr = −2·sin²(θ/2), wpi = sin θ.
std::pair<Real, Real> RotationStep(Real Theta) {
    const Real wtemp = std::sin(Theta / 2);
    return {-2 * wtemp * wtemp, std::sin(Theta)};
}

// The work array of a run, one per thread. Up to kKeptLength values it stays with the thread
// between runs (fresh pages cost more than the transforms of a short scan); a longer one is
// released when the run ends, so that a thread that once smoothed a scan of a million points
// does not keep 16 MB.
constexpr std::size_t kKeptLength = (std::size_t{1} << 17) + 1;

FftRealArray& ThreadBuffer() {
    thread_local FftRealArray buffer;
    return buffer;
}

// The thread's work array for one run of Length values, all 0, trimmed when the run ends.
class BufferLease {
public:
    explicit BufferLease(std::size_t Length) : buffer_(ThreadBuffer()) { buffer_.assign(Length, 0.0); }
    ~BufferLease() {
        if (buffer_.size() > kKeptLength) FftRealArray().swap(buffer_);
    }
    BufferLease(const BufferLease&) = delete;
    BufferLease& operator=(const BufferLease&) = delete;
    FftRealArray& Data() { return buffer_; }

private:
    FftRealArray& buffer_;
};

}  // namespace

void ComplexFFT(FftRealArray& Data, std::size_t N, int Direction) {
    const std::size_t n = 2 * N;
    if (N == 0 || Data.size() < n + 1) return;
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
        const auto [wpr, wpi] = RotationStep(2 * std::numbers::pi_v<Real> / (Direction * static_cast<Real>(mmax)));
        Real wr = 1, wi = 0;
        for (std::size_t m = 1; m < mmax; m += 2) {
            const auto c = static_cast<double>(wr), s = static_cast<double>(wi);
            for (std::size_t i = m; i <= n; i += istep) {
                const std::size_t k = i + mmax;
                const double tempr = c * Data[k] - s * Data[k + 1];
                const double tempi = c * Data[k + 1] + s * Data[k];
                Data[k] = Data[i] - tempr;
                Data[k + 1] = Data[i + 1] - tempi;
                Data[i] += tempr;
                Data[i + 1] += tempi;
            }
            const Real old = wr;
            wr = wr + wr * wpr - wi * wpi;
            wi = wi + wi * wpr + old * wpi;
        }
    }
}

void RealFFT(FftRealArray& Data, std::size_t N, int Direction) {
    if (N == 0 || Data.size() < 2 * N + 1) return;
    Real theta = std::numbers::pi_v<Real> / static_cast<Real>(N);
    const double c1 = 0.5;
    double c2;
    if (Direction > 0) {
        c2 = -0.5;
        ComplexFFT(Data, N, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    const auto [wpr, wpi] = RotationStep(theta);
    Real wr = 1 + wpr, wi = wpi;
    for (std::size_t i = 2; i <= N / 2; ++i) {
        const std::size_t i1 = 2 * i - 1, i2 = i1 + 1, i3 = 2 * N + 3 - i2, i4 = i3 + 1;
        const auto c = static_cast<double>(wr), s = static_cast<double>(wi);
        const double h1r = c1 * (Data[i1] + Data[i3]);
        const double h1i = c1 * (Data[i2] - Data[i4]);
        const double h2r = -c2 * (Data[i2] + Data[i4]);
        const double h2i = c2 * (Data[i1] - Data[i3]);
        Data[i1] = h1r + c * h2r - s * h2i;
        Data[i2] = h1i + c * h2i + s * h2r;
        Data[i3] = h1r - c * h2r + s * h2i;
        Data[i4] = -h1i + c * h2i + s * h2r;
        const Real old = wr;
        wr = wr + wr * wpr - wi * wpi;
        wi = wi + wi * wpr + old * wpi;
    }
    const double a = Data[1], b = Data[2];
    if (Direction > 0) {
        Data[1] = a + b;
        Data[2] = a - b;
    } else {
        Data[1] = c1 * (a + b);
        Data[2] = c1 * (a - b);
        ComplexFFT(Data, N, -1);
    }
}

std::size_t SmoothingBufferBytesKept() { return ThreadBuffer().capacity() * sizeof(double); }

std::size_t FftSmoothingLength(std::size_t n, double Degree) {
    const auto need = static_cast<std::size_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(n) + RoundToInt64(2 * Degree)));
    std::size_t m = 2;
    while (m < need) m <<= 1;
    return m;
}

void SmoothFFT(TDynamicIntegerarray& Counts, double Degree) {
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

    // The counts less the trend, padded with zeros.
    BufferLease lease(m + 1);
    FftRealArray& y = lease.Data();
    for (std::size_t j = 1; j <= n; ++j) y[j] = static_cast<double>(Counts[j - 1]) - trend(j);

    RealFFT(y, N, 1);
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
    RealFFT(y, N, -1);

    // The trend restored; the counts rounded once.
    for (std::size_t j = 1; j <= n; ++j) {
        const std::int32_t count = RoundToInt32(y[j] + trend(j));
        Counts[j - 1] = nonNegative ? std::max(0, count) : count;
    }
}

}  // namespace qv
