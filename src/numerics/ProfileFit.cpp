#include "numerics/ProfileFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/Rounding.h"

namespace qv {
namespace {

void CheckRefinedCount(std::int32_t M, std::int32_t F) {
    FitPeakCount(M);
    if (F < 0 || F > M) throw Exception("Profile fit: " + std::to_string(F) + " refined parameters out of range");
}

// The vector places of the first F entries of the list; Exception for an entry outside 1..M.
std::array<std::int32_t, kMaxFitParameters> RefinedPlaces(const TRefinementList& list, std::int32_t M,
                                                          std::int32_t F) {
    std::array<std::int32_t, kMaxFitParameters> places{};
    for (std::int32_t l = 0; l < F; ++l) {
        const std::int32_t number = list[static_cast<std::size_t>(l)];
        if (number < 1 || number > M)
            throw Exception("Profile fit: parameter " + std::to_string(number) + " in the refinement list out of range");
        places[static_cast<std::size_t>(l)] = number - 1;
    }
    return places;
}

// A float result of a ratio; 0 when it is not a finite float.
float IndexValue(long double value) {
    try {
        return CheckedSingle(value);
    } catch (const Exception&) {
        return 0;
    }
}

}  // namespace

void RunProfileFit(std::int32_t M, std::int32_t F, TFitMatrix& Curvature, long double& TrialChiSquare,
                   TFitVector& Gradient, long double& PreviousChiSquare, const TOptional& Options,
                   TMeasurementParameter& Scan, const TPeakTable& Peaks, std::uint8_t& ErrorCode, long double& Lambda,
                   TFitMatrix& Covariance, TRefinementList& RefinementList, TFitVector& Parameters,
                   std::span<const float> Positions, long double& ChiSquare) {
    ErrorCode = kFitOK;
    const long double lambdaBefore = Lambda;
    try {
        auto work = std::make_unique<TProfileFitWork>();
        ProfileFitCycles(M, F, Curvature, TrialChiSquare, Gradient, PreviousChiSquare, Options, Scan, Peaks,
                         ErrorCode, Lambda, Covariance, RefinementList, Parameters, Positions, ChiSquare, *work);
    } catch (const std::exception&) {
        ErrorCode = kFitFailed;
    }
    if (ErrorCode != kFitOK) Lambda = lambdaBefore;
}

void ProfileFitCycles(std::int32_t M, std::int32_t F, TFitMatrix& Curvature, long double& TrialChiSquare,
                      TFitVector& Gradient, long double& PreviousChiSquare, const TOptional& Options,
                      TMeasurementParameter& Scan, const TPeakTable& Peaks, std::uint8_t& ErrorCode,
                      long double& Lambda, TFitMatrix& Covariance, TRefinementList& RefinementList,
                      TFitVector& Parameters, std::span<const float> Positions, long double& ChiSquare,
                      TProfileFitWork& Work) {
    ErrorCode = kFitOK;
    CheckRefinedCount(M, F);
    if (!std::isfinite(Lambda)) RaiseInvalidFloatOperation();
    const long double dampen = Options.DAMPEN;
    if (Lambda != 0 && !(dampen > 0 && std::isfinite(dampen))) RaiseInvalidFloatOperation();

    if (Lambda < 0) {
        // Complete the list with the fixed parameters in ascending order.
        const auto refined = RefinedPlaces(RefinementList, M, F);
        std::array<bool, kMaxFitParameters> listed{};
        for (std::int32_t l = 0; l < F; ++l) {
            const std::int32_t place = refined[static_cast<std::size_t>(l)];
            if (listed[static_cast<std::size_t>(place)]) {
                ErrorCode = kFitListedTwice;
                return;
            }
            listed[static_cast<std::size_t>(place)] = true;
        }
        std::int32_t next = F;
        for (std::int32_t place = 0; place < M; ++place)
            if (!listed[static_cast<std::size_t>(place)]) RefinementList[static_cast<std::size_t>(next++)] = place + 1;
        Lambda = 0.001L;
        ComputeCurvature(Parameters, M, F, RefinementList, Options, Scan, Positions, Curvature, Gradient, ChiSquare);
        PreviousChiSquare = ChiSquare;
    }
    const auto places = RefinedPlaces(RefinementList, M, F);

    // The damped system, in the caller's working matrix (the covariance after the last step).
    TFitMatrix& working = Covariance;
    for (std::int32_t j = 0; j < F; ++j) {
        std::copy_n(Curvature[j], F, working[j]);
        working[j][j] = Curvature[j][j] * (1.0L + Lambda);
        Work.Step[static_cast<std::size_t>(j)] = Gradient[static_cast<std::size_t>(j)];
    }
    GaussJordan(working, F, Work.Step, ErrorCode, 1);
    if (ErrorCode != kFitOK) return;
    if (Lambda == 0) {
        ExpandCovariance(Covariance, M, RefinementList, F);
        return;
    }

    // The trial: refined parameters moved, fixed ones back at their start values.
    Work.Trial = Parameters;
    for (std::int32_t j = 0; j < F; ++j) {
        const auto place = static_cast<std::size_t>(places[static_cast<std::size_t>(j)]);
        Work.Trial[place] = Parameters[place] + Work.Step[static_cast<std::size_t>(j)];
    }
    ResetFixedParameters(Peaks, Options, M, Work.Trial);
    long double trialChiSquare = 0;
    ComputeCurvature(Work.Trial, M, F, RefinementList, Options, Scan, Positions, working, Work.TrialGradient,
                     trialChiSquare);
    TrialChiSquare = trialChiSquare;
    ChiSquare = trialChiSquare;

    if (trialChiSquare < PreviousChiSquare) {
        Lambda = Lambda * 0.1L / dampen;
        PreviousChiSquare = trialChiSquare;
        for (std::int32_t j = 0; j < F; ++j) {
            std::copy_n(working[j], F, Curvature[j]);
            Gradient[static_cast<std::size_t>(j)] = Work.TrialGradient[static_cast<std::size_t>(j)];
            const auto place = static_cast<std::size_t>(places[static_cast<std::size_t>(j)]);
            Parameters[place] = Work.Trial[place];
        }
    } else {
        Lambda = Lambda * 10.0L * dampen;
        ChiSquare = PreviousChiSquare;
    }
}

void ComputeCurvature(const TFitVector& Parameters, std::int32_t M, std::int32_t F,
                      const TRefinementList& RefinementList, const TOptional& Options, TMeasurementParameter& Scan,
                      std::span<const float> Positions, TFitMatrix& Alpha, TFitVector& Beta, long double& ChiSquare) {
    CheckRefinedCount(M, F);
    const auto places = RefinedPlaces(RefinementList, M, F);

    const std::int64_t count = Scan.NOOFDATAPOINTS;
    const std::int64_t addon = Scan.ADDON;
    const auto size = static_cast<std::int64_t>(Scan.IOBS.size());
    if (count < 0 || addon < 0 || addon + count > size || static_cast<std::int64_t>(Positions.size()) < count)
        throw Exception("Profile fit: the visible points lie outside the scan");
    const bool net = Options.USEAVAILBACK && !Scan.IBACKGR.empty();
    if (net && addon + count > static_cast<std::int64_t>(Scan.IBACKGR.size()))
        throw Exception("Profile fit: the background does not cover the visible points");
    if (Scan.ICALC.size() < Scan.IOBS.size()) Scan.ICALC.resize(Scan.IOBS.size(), 0);

    auto constants = std::make_unique<TProfileModelConstants>();
    PrepareProfileModel(Options, M, Parameters, *constants);

    for (std::int32_t l = 0; l < F; ++l) std::fill_n(Alpha[l], F, 0.0L);
    std::fill_n(Beta.begin(), F, 0.0L);
    long double chiSquare = 0;

    TFitVector derivatives{};
    // The refined derivatives that are not zero at a point: their list places and values.
    std::array<std::int32_t, kMaxFitParameters> nonZeroPlace{};
    std::array<long double, kMaxFitParameters> nonZero{};
    const bool reciprocalWeights = Options.WEIGTSCEME == 1;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto j = static_cast<std::size_t>(addon + i);
        const std::int32_t background = net ? Scan.IBACKGR[j] : 0;
        const long double y = static_cast<long double>(Scan.IOBS[j]) - background;
        const long double s = reciprocalWeights && y != 0 ? 1.0L / std::fabs(y) : 1.0L;
        long double model = 0;
        ProfileModel(Positions[static_cast<std::size_t>(i)], Parameters, *constants, model, derivatives);
        Scan.ICALC[j] = RoundToInt32(static_cast<double>(model + background));

        const long double d = y - model;
        std::int32_t n = 0;
        for (std::int32_t l = 0; l < F; ++l) {
            const long double g = derivatives[static_cast<std::size_t>(places[static_cast<std::size_t>(l)])];
            if (g == 0) continue;  // adds nothing to the sums
            nonZeroPlace[static_cast<std::size_t>(n)] = l;
            nonZero[static_cast<std::size_t>(n)] = g;
            ++n;
        }
        for (std::int32_t a = 0; a < n; ++a) {
            const std::int32_t l = nonZeroPlace[static_cast<std::size_t>(a)];
            const long double weighted = s * nonZero[static_cast<std::size_t>(a)];
            long double* row = Alpha[l];
            for (std::int32_t b = 0; b <= a; ++b)
                row[nonZeroPlace[static_cast<std::size_t>(b)]] += weighted * nonZero[static_cast<std::size_t>(b)];
            Beta[static_cast<std::size_t>(l)] += weighted * d;
        }
        chiSquare += s * d * d;
    }

    for (std::int32_t l = 0; l < F; ++l) {
        if (!std::isfinite(Beta[static_cast<std::size_t>(l)])) RaiseInvalidFloatOperation();
        for (std::int32_t n = 0; n <= l; ++n) {
            if (!std::isfinite(Alpha[l][n])) RaiseInvalidFloatOperation();
            Alpha[n][l] = Alpha[l][n];
        }
    }
    if (!std::isfinite(chiSquare)) RaiseInvalidFloatOperation();
    ChiSquare = chiSquare;
}

void GaussJordan(TFitMatrix& Matrix, std::int32_t N, std::span<long double> RightSides, std::uint8_t& ErrorCode,
                 std::int32_t Columns) {
    if (N < 0 || N > kMaxFitParameters || Columns < 0 ||
        static_cast<std::int64_t>(RightSides.size()) < static_cast<std::int64_t>(N) * Columns)
        throw Exception("GaussJordan: matrix or right-hand sides out of range");
    ErrorCode = kFitOK;
    const auto rhs = [&](std::int32_t row, std::int32_t column) -> long double& {
        return RightSides[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                          static_cast<std::size_t>(column)];
    };
    std::array<std::int32_t, kMaxFitParameters> pivotUsed{};
    std::array<std::int32_t, kMaxFitParameters> pivotRow{};
    std::array<std::int32_t, kMaxFitParameters> pivotColumn{};

    for (std::int32_t pass = 0; pass < N; ++pass) {
        long double largest = 0;
        std::int32_t row = -1;
        std::int32_t column = -1;
        for (std::int32_t j = 0; j < N; ++j) {
            if (pivotUsed[static_cast<std::size_t>(j)] == 1) continue;
            for (std::int32_t k = 0; k < N; ++k) {
                if (pivotUsed[static_cast<std::size_t>(k)] != 0) continue;
                const long double magnitude = std::fabs(Matrix[j][k]);
                if (magnitude >= largest) {  // on a tie the later element wins
                    largest = magnitude;
                    row = j;
                    column = k;
                }
            }
        }
        if (row < 0) {  // nothing but NaN left
            ErrorCode = kFitSingularMatrix;
            return;
        }
        ++pivotUsed[static_cast<std::size_t>(column)];
        if (row != column) {
            std::swap_ranges(Matrix[row], Matrix[row] + N, Matrix[column]);
            for (std::int32_t c = 0; c < Columns; ++c) std::swap(rhs(row, c), rhs(column, c));
        }
        pivotRow[static_cast<std::size_t>(pass)] = row;
        pivotColumn[static_cast<std::size_t>(pass)] = column;
        if (Matrix[column][column] == 0) {
            ErrorCode = kFitSingularMatrix;
            return;
        }
        long double* pivot = Matrix[column];
        const long double inverse = 1.0L / pivot[column];
        pivot[column] = 1;
        for (std::int32_t l = 0; l < N; ++l) pivot[l] *= inverse;
        for (std::int32_t c = 0; c < Columns; ++c) rhs(column, c) *= inverse;
        for (std::int32_t r = 0; r < N; ++r) {
            if (r == column) continue;
            long double* target = Matrix[r];
            const long double factor = target[column];
            target[column] = 0;
            for (std::int32_t l = 0; l < N; ++l) target[l] -= pivot[l] * factor;
            for (std::int32_t c = 0; c < Columns; ++c) rhs(r, c) -= rhs(column, c) * factor;
        }
    }
    for (std::int32_t pass = N - 1; pass >= 0; --pass) {
        const std::int32_t a = pivotRow[static_cast<std::size_t>(pass)];
        const std::int32_t b = pivotColumn[static_cast<std::size_t>(pass)];
        if (a == b) continue;
        for (std::int32_t k = 0; k < N; ++k) std::swap(Matrix[k][a], Matrix[k][b]);
    }
}

void ExpandCovariance(TFitMatrix& Covariance, std::int32_t M, const TRefinementList& RefinementList, std::int32_t F) {
    if (M < 0 || M > kMaxFitParameters || F < 0 || F > M)
        throw Exception("ExpandCovariance: matrix size out of range");
    const auto places = RefinedPlaces(RefinementList, M, F);
    std::array<bool, kMaxFitParameters> listed{};
    for (std::int32_t l = 0; l < F; ++l) {
        bool& seen = listed[static_cast<std::size_t>(places[static_cast<std::size_t>(l)])];
        if (seen) throw Exception("ExpandCovariance: a parameter is listed twice");
        seen = true;
    }
    std::vector<long double> refined(static_cast<std::size_t>(F) * static_cast<std::size_t>(F));
    for (std::int32_t a = 0; a < F; ++a) std::copy_n(Covariance[a], F, refined.begin() + std::ptrdiff_t{a} * F);
    for (std::int32_t r = 0; r < M; ++r) std::fill_n(Covariance[r], M, 0.0L);
    for (std::int32_t a = 0; a < F; ++a)
        for (std::int32_t b = 0; b < F; ++b)
            Covariance[places[static_cast<std::size_t>(a)]][places[static_cast<std::size_t>(b)]] =
                refined[static_cast<std::size_t>(a) * static_cast<std::size_t>(F) + static_cast<std::size_t>(b)];
}

void CalculateRValues(std::int32_t ParameterCount, TPeakTable& Peaks, const TMeasurementParameter& Scan,
                      const TOptional& Options) {
    Peaks.RPROFILE = 0;
    Peaks.RWPROFILE = 0;
    Peaks.REXP = 0;
    const std::int64_t count = Scan.NOOFDATAPOINTS;
    const std::int64_t addon = Scan.ADDON;
    if (count < 0 || addon < 0 || addon + count > static_cast<std::int64_t>(Scan.IOBS.size()) ||
        addon + count > static_cast<std::int64_t>(Scan.ICALC.size()))
        return;

    const long double scale = Scan.IMAX > 10000 ? 10000.0L / Scan.IMAX : 1.0L;
    long double sumY = 0;
    long double sumD = 0;
    long double sumW = 0;
    long double sumY2 = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto j = static_cast<std::size_t>(addon + i);
        const long double y = scale * Scan.IOBS[j];
        const long double m = scale * Scan.ICALC[j];
        const long double d = std::fabs(std::fabs(y) - std::fabs(m));
        sumY += y;
        sumD += d;
        switch (Options.WEIGTSCEME) {
        case 0:
            sumW += d * d;
            sumY2 += y * y;
            break;
        case 1:
            if (y != 0) sumW += d * d / y;
            break;
        default: sumW += d * d; break;
        }
    }
    if (Options.WEIGTSCEME == 1) sumY2 = sumY;

    if (sumY > 0) {
        Peaks.RPROFILE = IndexValue(sumD / sumY);
        Peaks.REXP = IndexValue(std::sqrt(std::fabs((static_cast<long double>(count) - ParameterCount) / sumY)));
    }
    if (sumY2 > 0) Peaks.RWPROFILE = IndexValue(std::sqrt(std::fabs(sumW / sumY2)));
}

}  // namespace qv
