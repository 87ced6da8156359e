#include "numerics/FftSmoothing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "core/Rounding.h"

namespace qv {

namespace {

using Real = long double;

std::int64_t Put(Real x) {
    const Real r = std::nearbyint(x);
    if (!(r == r)) return 0;
    if (r >= static_cast<Real>(std::numeric_limits<std::int64_t>::max())) return std::numeric_limits<std::int64_t>::max();
    if (r <= static_cast<Real>(std::numeric_limits<std::int64_t>::min())) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

}  // namespace

void ComplexFFT(FftIntegerArray& Data, std::size_t N, int Direction) {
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

void RealFFT(FftIntegerArray& Data, std::size_t N, int Direction) {
    Real theta = std::numbers::pi_v<Real> / static_cast<Real>(N);
    const Real c1 = 0.5;
    Real c2;
    if (Direction > 0) {
        c2 = -0.5;
        ComplexFFT(Data, N, 1);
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
        ComplexFFT(Data, N, -1);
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
    const Real half = static_cast<Real>(m / 2);
    const Real k = (static_cast<Real>(Degree) / static_cast<Real>(m)) * (static_cast<Real>(Degree) / static_cast<Real>(m));
    const Real first = Counts.front(), last = Counts.back();
    const Real span = static_cast<Real>(n - 1);

    FftIntegerArray y(m + 1, 0);
    for (std::size_t j = 1; j <= n; ++j)
        y[j] = Put(Counts[j - 1] - (first * static_cast<Real>(n - j) + last * static_cast<Real>(j - 1)) / span);

    RealFFT(y, m / 2, 1);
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
    RealFFT(y, m / 2, -1);
    for (std::size_t j = 1; j <= n; ++j) {
        const std::int64_t v =
            Put(y[j] + (first * static_cast<Real>(n - j) + last * static_cast<Real>(j - 1)) / span);
        Counts[j - 1] = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    }
}

}  // namespace qv
