#include "numerics/CalibrationFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/Notifier.h"
#include "core/ResourceTexts.h"

namespace qv {

namespace {

using Real = long double;

template <std::size_t N>
void ResetList(std::array<Real, N>& list, bool identity) {
    list.fill(0);
    if (identity) list[1] = 1;
}

Real Evaluate(std::span<const Real> c, Real x) {
    Real value = 0;
    Real power = 1;
    for (Real coefficient : c) {
        value += coefficient * power;
        power *= x;
    }
    return value;
}

// Fits one list of m coefficients (its layout: c0..c(m−1), σ(c0)..σ(c(m−1)), χ²).
template <std::size_t N>
void FitList(std::array<Real, N>& list, int m, std::span<const Real> x, std::span<const Real> y) {
    const std::size_t n = x.size();
    if (n < static_cast<std::size_t>(m)) return ResetList(list, true);
    const std::vector<Real> sig(n, 1.0L);
    FitVector a{};
    FitIndexList lista{};
    for (int j = 1; j <= m; ++j) lista[static_cast<std::size_t>(j)] = j;
    FitMatrix covar{};
    std::uint8_t status = kFitOk;
    LinearLeastSquaresFit(x, y, sig, a, m, lista, m, covar, list[N - 1], status);
    if (status != kFitOk) return ResetList(list, true);
    const Real perCoefficient = static_cast<Real>(n) / static_cast<Real>(m);
    for (int k = 0; k < m; ++k) {
        const auto i = static_cast<std::size_t>(k);
        list[i] = a[i + 1];
        list[static_cast<std::size_t>(m) + i] =
            std::sqrt(std::max<Real>(0, covar[i + 1][i + 1] * list[N - 1] / perCoefficient));
    }
}

}  // namespace

// ---- Lists ----------------------------------------------------------------------------------

void ResetConstantPolynomial(TCalibrationSet& Set) { ResetList(Set.Constant, false); }
void ResetLinearPolynomial(TCalibrationSet& Set) { ResetList(Set.Linear, true); }
void ResetQuadraticPolynomial(TCalibrationSet& Set) { ResetList(Set.Quadratic, true); }
void ResetCubicPolynomial(TCalibrationSet& Set) { ResetList(Set.Cubic, true); }

void ResetCalibrationRecord(TCalibrationSet& Set) {
    Set.Name.fill('\0');
    Set.PeakCount = 0;
    Set.DSpacings.fill(1.0f);
    Set.Intensities.fill(0);
    Set.DateTime = 0;
    ResetConstantPolynomial(Set);
    ResetLinearPolynomial(Set);
    ResetQuadraticPolynomial(Set);
    ResetCubicPolynomial(Set);
}

float ApplyConstantPolynomial(const TCalibrationSet& Set, float x) {
    return static_cast<float>(static_cast<Real>(x) + Set.Constant[0]);
}
float ApplyLinearPolynomial(const TCalibrationSet& Set, float x) {
    return static_cast<float>(Evaluate(std::span(Set.Linear).first(2), x));
}
float ApplyQuadraticPolynomial(const TCalibrationSet& Set, float x) {
    return static_cast<float>(Evaluate(std::span(Set.Quadratic).first(3), x));
}
float ApplyCubicPolynomial(const TCalibrationSet& Set, float x) {
    return static_cast<float>(Evaluate(std::span(Set.Cubic).first(4), x));
}

float ApplyCorrectionPolynomial(const TCalibrationSet& Set, EnmPolynomialSelection Order, float x) {
    switch (Order) {
        case poConstant: return ApplyConstantPolynomial(Set, x);
        case poQuadratic: return ApplyQuadraticPolynomial(Set, x);
        case poCubic: return ApplyCubicPolynomial(Set, x);
        default: return ApplyLinearPolynomial(Set, x);
    }
}

void FitCorrectionPolynomials(TCalibrationSet& Set, std::span<const long double> Observed,
                              std::span<const long double> Standard) {
    const std::size_t n = std::min(Observed.size(), Standard.size());
    Observed = Observed.first(n);
    Standard = Standard.first(n);
    if (n == 0) {
        ResetConstantPolynomial(Set);
        ResetLinearPolynomial(Set);
        ResetQuadraticPolynomial(Set);
        ResetCubicPolynomial(Set);
        return;
    }
    std::vector<double> d(n);
    float sum = 0;
    double squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = static_cast<double>(Standard[i] - Observed[i]);
        sum += static_cast<float>(d[i]);
        squares += d[i] * d[i];
    }
    const Real mean = static_cast<Real>(sum) / static_cast<Real>(n);
    Set.Constant[0] = mean;
    Real deviation = 0;
    if (n >= 2) {
        Real spread = 0;
        for (double di : d) spread += (di - mean) * (di - mean);
        deviation = std::sqrt(spread / static_cast<Real>(n - 1));
    }
    Set.Constant[1] = deviation;
    Set.Constant[2] = squares;
    FitList(Set.Linear, 2, Observed, Standard);
    FitList(Set.Quadratic, 3, Observed, Standard);
    FitList(Set.Cubic, 4, Observed, Standard);
}

// ---- The fit --------------------------------------------------------------------------------

void PolynomialBasis(FitVector& Basis, int m, long double x) {
    Basis[1] = 1;
    for (int j = 2; j <= m; ++j) Basis[static_cast<std::size_t>(j)] = Basis[static_cast<std::size_t>(j - 1)] * x;
}

void LinearLeastSquaresFit(std::span<const long double> x, std::span<const long double> y,
                           std::span<const long double> sig, FitVector& a, int ma, FitIndexList& lista, int mfit,
                           FitMatrix& covar, long double& ChiSq, std::uint8_t& Status) {
    LinearLeastSquaresFit(x, y, sig, a, ma, lista, mfit, covar, ChiSq, Status, GetNotifier());
}

void LinearLeastSquaresFit(std::span<const long double> x, std::span<const long double> y,
                           std::span<const long double> sig, FitVector& a, int ma, FitIndexList& lista, int mfit,
                           FitMatrix& covar, long double& ChiSq, std::uint8_t& Status, Notifier& Messages) {
    Status = kFitOk;
    const std::size_t n = std::min({x.size(), y.size(), sig.size()});
    ma = std::clamp(ma, 0, kMaxFitCoefficients);
    mfit = std::clamp(mfit, 0, ma);
    Real difference = 0;
    for (std::size_t i = 0; i < n; ++i) difference += std::fabs(x[i] - y[i]);
    if (difference < 1e-6L) {
        Status = kFitNothingToFit;
        return;
    }

    // Complete lista with the coefficients that are held.
    int filled = mfit;
    for (int j = 1; j <= ma; ++j) {
        int hits = 0;
        for (int k = 1; k <= mfit; ++k)
            if (lista[static_cast<std::size_t>(k)] == j) ++hits;
        if (hits == 0) {
            if (filled < kMaxFitCoefficients) lista[static_cast<std::size_t>(++filled)] = j;
        } else if (hits > 1) {
            ShowError(Messages, ResText(Res::FitImproperPermutation1));
            Status = kFitPermutation1;
            return;
        }
    }
    if (filled != ma) {
        ShowError(Messages, ResText(Res::FitImproperPermutation2));
        Status = kFitPermutation2;
        return;
    }

    FitMatrix beta{};
    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k) covar[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = 0;
    }
    auto at = [](const FitIndexList& list, int j) { return static_cast<std::size_t>(list[static_cast<std::size_t>(j)]); };
    FitVector afunc{};
    for (std::size_t i = 0; i < n; ++i) {
        PolynomialBasis(afunc, ma, x[i]);
        Real ym = y[i];
        for (int j = mfit + 1; j <= ma; ++j) ym -= a[at(lista, j)] * afunc[at(lista, j)];
        const Real w = 1.0L / (sig[i] * sig[i]);
        for (int j = 1; j <= mfit; ++j) {
            const Real wt = afunc[at(lista, j)] * w;
            for (int k = 1; k <= j; ++k)
                covar[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] += wt * afunc[at(lista, k)];
            beta[static_cast<std::size_t>(j)][1] += ym * wt;
        }
    }
    for (int j = 2; j <= mfit; ++j)
        for (int k = 1; k < j; ++k)
            covar[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] =
                covar[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)];

    GaussJordanSolve(covar, mfit, beta, 1, Status);
    for (int j = 1; j <= mfit; ++j) a[at(lista, j)] = beta[static_cast<std::size_t>(j)][1];

    ChiSq = 0;
    for (std::size_t i = 0; i < n; ++i) {
        PolynomialBasis(afunc, ma, x[i]);
        Real sum = 0;
        for (int j = 1; j <= ma; ++j) sum += a[static_cast<std::size_t>(j)] * afunc[static_cast<std::size_t>(j)];
        const Real r = (y[i] - sum) / sig[i];
        ChiSq += r * r;
    }
    SortCovariance(covar, ma, lista, mfit);
}

void GaussJordanSolve(FitMatrix& a, int n, FitMatrix& b, int m, std::uint8_t& Status) {
    Status = kFitOk;
    n = std::clamp(n, 0, kMaxFitCoefficients);
    m = std::clamp(m, 0, kMaxFitCoefficients);
    std::array<int, kMaxFitCoefficients + 1> ipiv{}, indxr{}, indxc{};
    const auto u = [](int i) { return static_cast<std::size_t>(i); };
    // The largest magnitude that went into each element: a pivot that is no larger than the
    // rounding noise of its own elimination is a zero pivot (singular equations whose exact zero
    // rounding has hidden).
    FitMatrix size{};
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k) size[u(j)][u(k)] = std::fabs(a[u(j)][u(k)]);
    const Real noise = 16 * static_cast<Real>(n) * std::numeric_limits<Real>::epsilon();
    for (int i = 1; i <= n; ++i) {
        Real big = 0;
        int irow = 0;
        int icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (ipiv[u(j)] != 0) continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[u(k)] != 0) continue;
                if (std::fabs(a[u(j)][u(k)]) >= big) {
                    big = std::fabs(a[u(j)][u(k)]);
                    irow = j;
                    icol = k;
                }
            }
        }
        if (icol == 0) {  // only NaN left
            Status = kFitSingular;
            return;
        }
        ++ipiv[u(icol)];
        if (irow != icol) {
            std::swap(a[u(irow)], a[u(icol)]);
            std::swap(b[u(irow)], b[u(icol)]);
            std::swap(size[u(irow)], size[u(icol)]);
        }
        indxr[u(i)] = irow;
        indxc[u(i)] = icol;
        const Real pivot = a[u(icol)][u(icol)];
        if (pivot == 0 || std::fabs(pivot) <= noise * size[u(icol)][u(icol)]) {
            Status = kFitSingular;
            return;
        }
        const Real pivinv = 1.0L / pivot;
        a[u(icol)][u(icol)] = 1;
        for (int l = 1; l <= n; ++l) {
            a[u(icol)][u(l)] *= pivinv;
            size[u(icol)][u(l)] *= std::fabs(pivinv);
        }
        for (int l = 1; l <= m; ++l) b[u(icol)][u(l)] *= pivinv;
        for (int r = 1; r <= n; ++r) {
            if (r == icol) continue;
            const Real f = a[u(r)][u(icol)];
            a[u(r)][u(icol)] = 0;
            for (int l = 1; l <= n; ++l) {
                const Real term = a[u(icol)][u(l)] * f;
                size[u(r)][u(l)] = std::max(size[u(r)][u(l)], std::fabs(term));
                a[u(r)][u(l)] -= term;
            }
            for (int l = 1; l <= m; ++l) b[u(r)][u(l)] -= b[u(icol)][u(l)] * f;
        }
    }
    for (int l = n; l >= 1; --l) {
        if (indxr[u(l)] == indxc[u(l)]) continue;
        for (int k = 1; k <= n; ++k) std::swap(a[u(k)][u(indxr[u(l)])], a[u(k)][u(indxc[u(l)])]);
    }
}

void SortCovariance(FitMatrix& covar, int ma, const FitIndexList& lista, int mfit) {
    ma = std::clamp(ma, 0, kMaxFitCoefficients);
    mfit = std::clamp(mfit, 0, ma);
    const auto u = [](int i) { return static_cast<std::size_t>(i); };
    for (int j = 1; j < ma; ++j)
        for (int i = j + 1; i <= ma; ++i) covar[u(i)][u(j)] = 0;
    for (int i = 1; i < mfit; ++i) {
        for (int j = i + 1; j <= mfit; ++j) {
            const int li = lista[u(i)];
            const int lj = lista[u(j)];
            if (lj > li) covar[u(lj)][u(li)] = covar[u(i)][u(j)];
            else covar[u(li)][u(lj)] = covar[u(i)][u(j)];
        }
    }
    if (ma < 1) return;
    const Real swap = covar[1][1];
    for (int j = 1; j <= ma; ++j) {
        covar[1][u(j)] = covar[u(j)][u(j)];
        covar[u(j)][u(j)] = 0;
    }
    covar[u(lista[1])][u(lista[1])] = swap;
    for (int j = 2; j <= mfit; ++j) covar[u(lista[u(j)])][u(lista[u(j)])] = covar[1][u(j)];
    for (int j = 2; j <= ma; ++j)
        for (int i = 1; i < j; ++i) covar[u(i)][u(j)] = covar[u(j)][u(i)];
}

}  // namespace qv
