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
    if (F < 0 || F > M) throw DataError("Profile fit: " + std::to_string(F) + " refined parameters out of range");
}

// The vector places of the first F entries of the list; Exception for an entry outside 1..M.
std::array<std::int32_t, kMaxFitParameters> RefinedPlaces(const FitRefinementList& list, std::int32_t M,
                                                          std::int32_t F) {
    std::array<std::int32_t, kMaxFitParameters> places{};
    for (std::int32_t l = 0; l < F; ++l) {
        const std::int32_t number = list[static_cast<std::size_t>(l)];
        if (number < 1 || number > M)
            throw DataError("Profile fit: parameter " + std::to_string(number) + " in the refinement list out of range");
        places[static_cast<std::size_t>(l)] = number - 1;
    }
    return places;
}

// Appends the numbers of the parameters that are not among the first F entries of the list, in
// ascending order; false (the list unchanged) when a number is among them twice.
bool CompleteRefinementList(FitRefinementList& list, std::int32_t M, std::int32_t F) {
    const auto refined = RefinedPlaces(list, M, F);
    std::array<bool, kMaxFitParameters> listed{};
    for (std::int32_t l = 0; l < F; ++l) {
        const std::int32_t place = refined[static_cast<std::size_t>(l)];
        if (listed[static_cast<std::size_t>(place)]) return false;
        listed[static_cast<std::size_t>(place)] = true;
    }
    std::int32_t next = F;
    for (std::int32_t place = 0; place < M; ++place)
        if (!listed[static_cast<std::size_t>(place)]) list[static_cast<std::size_t>(next++)] = place + 1;
    return true;
}

// Gauss-Jordan elimination with full pivoting (GaussJordan). Without Inverse only the right-hand
// sides are solved, exactly as with it, and the matrix is left in between.
void GaussJordanElimination(ProfileFitMatrix& Matrix, std::int32_t N, std::span<long double> RightSides,
                            std::uint8_t& ErrorCode, std::int32_t Columns, bool Inverse);

// A float result of a ratio; 0 when it is not a finite float.
float IndexValue(long double value) {
    try {
        return CheckedSingle(value);
    } catch (const DataError&) {
        return 0;
    }
}

// The peaks whose lines reach a point, for points visited in ascending order: a sweep over the
// peaks sorted by the low end of their reach. Points that are not in ascending order (or not
// numbers) get every peak, which gives the same sums, only slower.
class ActivePeaks {
public:
    ActivePeaks(const ProfileModelConstants& constants, std::span<const float> positions)
        : count_(constants.PeakCount) {
        for (std::int32_t k = 0; k < count_; ++k) {
            all_[static_cast<std::size_t>(k)] = k;
            byLow_[static_cast<std::size_t>(k)] = k;
            reach_[static_cast<std::size_t>(k)] = ProfilePeakReach(constants.Peaks[static_cast<std::size_t>(k)]);
        }
        for (std::size_t i = 1; i < positions.size() && sweep_; ++i)
            sweep_ = positions[i - 1] <= positions[i];
        for (const float x : positions) sweep_ = sweep_ && !std::isnan(x);
        std::stable_sort(byLow_.begin(), byLow_.begin() + count_, [&](std::int32_t a, std::int32_t b) {
            return reach_[static_cast<std::size_t>(a)].Low < reach_[static_cast<std::size_t>(b)].Low;
        });
    }

    // The peaks (ascending numbers) that may reach x; x must not be below the previous x.
    std::span<const std::int32_t> At(float x) {
        if (!sweep_) return {all_.data(), static_cast<std::size_t>(count_)};
        const long double at = x;
        // Drop the peaks whose reach ended before x.
        std::size_t kept = 0;
        for (std::size_t a = 0; a < activeCount_; ++a)
            if (!(reach_[static_cast<std::size_t>(active_[a])].High < at)) active_[kept++] = active_[a];
        activeCount_ = kept;
        // Add the peaks whose reach starts at or before x, keeping the numbers ascending.
        while (next_ < count_ && reach_[static_cast<std::size_t>(byLow_[static_cast<std::size_t>(next_)])].Low <= at) {
            const std::int32_t k = byLow_[static_cast<std::size_t>(next_++)];
            if (reach_[static_cast<std::size_t>(k)].High < at) continue;
            std::size_t place = activeCount_++;
            for (; place > 0 && active_[place - 1] > k; --place) active_[place] = active_[place - 1];
            active_[place] = k;
        }
        return {active_.data(), activeCount_};
    }

private:
    std::int32_t count_;
    bool sweep_ = true;
    std::array<std::int32_t, kMaxFitPeaks> all_{};
    std::array<std::int32_t, kMaxFitPeaks> byLow_{};
    std::array<PeakReach, kMaxFitPeaks> reach_{};
    std::array<std::int32_t, kMaxFitPeaks> active_{};
    std::size_t activeCount_ = 0;
    std::int32_t next_ = 0;
};

// The sums of the curvature matrix and the gradient over the points. The terms of a run of
// consecutive points with the same refined derivatives are added cell by cell, each cell going
// through the points in order: exactly the sums of adding point after point, with one load and
// store of each cell per run instead of one per point. A derivative that is zero at a point
// adds exact zeros to its cells, which leaves every finite sum as it is.
class CurvatureSums {
    static constexpr std::int32_t kRun = 8;

public:
    CurvatureSums(ProfileFitMatrix& alpha, ProfileFitVector& beta, bool unitWeights)
        : alpha_(alpha), beta_(beta), unitWeights_(unitWeights) {}

    // The refined derivatives of the points that follow: their list places and vector places,
    // by ascending list place.
    void SetPattern(std::span<const std::int32_t> listPlaces, std::span<const std::int32_t> vectorPlaces) {
        if (run_ > 0) Flush();
        n_ = static_cast<std::int32_t>(listPlaces.size());
        std::copy(listPlaces.begin(), listPlaces.end(), places_.begin());
        std::copy(vectorPlaces.begin(), vectorPlaces.end(), vectorPlaces_.begin());
    }

    // The terms of one point: its derivatives (in vector order), the weight and the difference
    // of observed and model counts.
    void Add(const double* derivatives, long double weight, long double difference) {
        for (std::int32_t a = 0; a < n_; ++a)
            values_[Cell(a, run_)] = derivatives[vectorPlaces_[static_cast<std::size_t>(a)]];
        // With unit weights the weighted values are the values themselves (1 * g is g).
        if (!unitWeights_)
            for (std::int32_t a = 0; a < n_; ++a)
                weighted_[Cell(a, run_)] = weight * static_cast<long double>(values_[Cell(a, run_)]);
        differences_[static_cast<std::size_t>(run_)] = difference;
        if (++run_ == kRun) Flush();
    }

    void Flush() {
        if (unitWeights_) FlushWith(values_);
        else FlushWith(weighted_);
        run_ = 0;
    }

private:
    // Adds the run's terms into the N cells of the row from list place b on, each cell going
    // through the points in order; with the gradient, its terms w * difference too.
    template <int N, bool WithGradient, typename Weighted>
    void AddCells(long double* row, const Weighted* w, std::int32_t b, long double* gradient) {
        std::array<long double*, N> cells{};
        std::array<const double*, N> values{};
        std::array<long double, N> sums{};
        for (int k = 0; k < N; ++k) {
            cells[k] = &row[places_[static_cast<std::size_t>(b + k)]];
            values[k] = &values_[Cell(b + k, 0)];
            sums[k] = *cells[k];
        }
        long double g = WithGradient ? *gradient : 0.0L;
        for (std::int32_t p = 0; p < run_; ++p) {
            const long double wp = w[p];
            for (int k = 0; k < N; ++k) sums[k] += wp * values[k][p];
            if constexpr (WithGradient) g += wp * differences_[static_cast<std::size_t>(p)];
        }
        for (int k = 0; k < N; ++k) *cells[k] = sums[k];
        if constexpr (WithGradient) *gradient = g;
    }

    // The terms w * g of the run's points, added in extended precision.
    template <typename Weighted>
    void FlushWith(const std::array<Weighted, kMaxFitParameters * kRun>& weighted) {
        for (std::int32_t a = 0; a < n_; ++a) {
            const std::int32_t l = places_[static_cast<std::size_t>(a)];
            long double* row = alpha_[l];
            const Weighted* w = &weighted[Cell(a, 0)];
            // Four cells at a time: four independent sums the floating-point unit can overlap,
            // each still adding its points in order.
            std::int32_t b = 0;
            for (; b + 3 <= a; b += 4) AddCells<4, false>(row, w, b, nullptr);
            // The last one to three cells of the row together with the gradient.
            long double& gradient = beta_[static_cast<std::size_t>(l)];
            long double g = gradient;
            switch (a - b) {
                case 0: AddCells<1, true>(row, w, b, &g); break;
                case 1: AddCells<2, true>(row, w, b, &g); break;
                case 2: AddCells<3, true>(row, w, b, &g); break;
                default: AddCells<0, true>(row, w, b, &g); break;
            }
            gradient = g;
        }
    }

    static std::size_t Cell(std::int32_t a, std::int32_t p) {
        return static_cast<std::size_t>(a) * kRun + static_cast<std::size_t>(p);
    }

    ProfileFitMatrix& alpha_;
    ProfileFitVector& beta_;
    bool unitWeights_;
    std::int32_t run_ = 0;
    std::int32_t n_ = 0;
    std::array<std::int32_t, kMaxFitParameters> places_{};
    std::array<std::int32_t, kMaxFitParameters> vectorPlaces_{};
    std::array<long double, kMaxFitParameters * kRun> weighted_{};
    std::array<double, kMaxFitParameters * kRun> values_{};
    std::array<long double, kRun> differences_{};
};

}  // namespace

void RunProfileFit(std::int32_t M, std::int32_t F, ProfileFitMatrix& Curvature, long double& TrialChiSquare,
                   ProfileFitVector& Gradient, long double& PreviousChiSquare, const TOptional& Options,
                   TMeasurementParameter& Scan, const TPeakTable& Peaks, std::uint8_t& ErrorCode, long double& Lambda,
                   ProfileFitMatrix& Covariance, FitRefinementList& RefinementList, ProfileFitVector& Parameters,
                   std::span<const float> Positions, long double& ChiSquare) {
    ErrorCode = kFitOK;
    const long double lambdaBefore = Lambda;
    try {
        auto work = std::make_unique<ProfileFitWork>();
        ProfileFitCycles(M, F, Curvature, TrialChiSquare, Gradient, PreviousChiSquare, Options, Scan, Peaks,
                         ErrorCode, Lambda, Covariance, RefinementList, Parameters, Positions, ChiSquare, *work);
    } catch (const DataError&) {
        ErrorCode = kFitFailed;
    }
    if (ErrorCode != kFitOK) Lambda = lambdaBefore;
}

void ProfileFitCycles(std::int32_t M, std::int32_t F, ProfileFitMatrix& Curvature, long double& TrialChiSquare,
                      ProfileFitVector& Gradient, long double& PreviousChiSquare, const TOptional& Options,
                      TMeasurementParameter& Scan, const TPeakTable& Peaks, std::uint8_t& ErrorCode,
                      long double& Lambda, ProfileFitMatrix& Covariance, FitRefinementList& RefinementList,
                      ProfileFitVector& Parameters, std::span<const float> Positions, long double& ChiSquare,
                      ProfileFitWork& Work) {
    ErrorCode = kFitOK;
    CheckRefinedCount(M, F);
    if (!std::isfinite(Lambda)) RaiseInvalidFloatOperation();
    const long double dampen = Options.DAMPEN;
    if (Lambda != 0 && !(dampen > 0 && std::isfinite(dampen))) RaiseInvalidFloatOperation();

    if (Lambda <= 0) {
        // The start of a fit, or its last step: the list completed with the fixed parameters in
        // ascending order, and the curvature taken at the parameters as they are. The last step
        // must not rely on the curvature of the step before: the caller rebuilds the vector
        // (with other parameters, in other places) whenever a peak is dropped after a step.
        if (!CompleteRefinementList(RefinementList, M, F)) {
            ErrorCode = kFitListedTwice;
            return;
        }
        if (Lambda < 0) Lambda = 0.001L;
        ComputeCurvature(Parameters, M, F, RefinementList, Options, Scan, Positions, Curvature, Gradient, ChiSquare);
        PreviousChiSquare = ChiSquare;
    }
    const auto places = RefinedPlaces(RefinementList, M, F);

    // The damped system, in the caller's working matrix (the covariance after the last step).
    ProfileFitMatrix& working = Covariance;
    for (std::int32_t j = 0; j < F; ++j) {
        std::copy_n(Curvature[j], F, working[j]);
        working[j][j] = Curvature[j][j] * (1.0L + Lambda);
        Work.Step[static_cast<std::size_t>(j)] = Gradient[static_cast<std::size_t>(j)];
    }
    // The steps before the last need only the solution; the last one also the inverse.
    GaussJordanElimination(working, F, Work.Step, ErrorCode, 1, Lambda == 0);
    if (ErrorCode != kFitOK) return;
    if (Lambda == 0) {
        // The inverse curvature is the covariance for weights that are the reciprocal variances
        // of the counts; unit weights (or a model that misses the data) leave the scale to the
        // scatter of the residuals: chi-square per degree of freedom.
        const long double freedom = static_cast<long double>(Scan.NOOFDATAPOINTS) - F;
        if (freedom > 0 && std::isfinite(PreviousChiSquare) && PreviousChiSquare >= 0) {
            const long double scale = PreviousChiSquare / freedom;
            for (std::int32_t j = 0; j < F; ++j)
                for (std::int32_t k = 0; k < F; ++k) working[j][k] *= scale;
        }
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

void ComputeCurvature(const ProfileFitVector& Parameters, std::int32_t M, std::int32_t F,
                      const FitRefinementList& RefinementList, const TOptional& Options, TMeasurementParameter& Scan,
                      std::span<const float> Positions, ProfileFitMatrix& Alpha, ProfileFitVector& Beta, long double& ChiSquare) {
    CheckRefinedCount(M, F);
    const auto places = RefinedPlaces(RefinementList, M, F);

    const std::int64_t count = Scan.NOOFDATAPOINTS;
    const std::int64_t addon = Scan.ADDON;
    const auto size = static_cast<std::int64_t>(Scan.IOBS.size());
    if (count < 0 || addon < 0 || addon + count > size || static_cast<std::int64_t>(Positions.size()) < count)
        throw DataError("Profile fit: the visible points lie outside the scan");
    const bool net = Options.USEAVAILBACK && !Scan.IBACKGR.empty();
    if (net && addon + count > static_cast<std::int64_t>(Scan.IBACKGR.size()))
        throw DataError("Profile fit: the background does not cover the visible points");
    if (Scan.ICALC.size() < Scan.IOBS.size()) Scan.ICALC.resize(Scan.IOBS.size(), 0);

    const auto constants = std::make_unique<ProfileModelConstants>(PrepareProfileModel(Options, M, Parameters));

    for (std::int32_t l = 0; l < F; ++l) std::fill_n(Alpha[l], F, 0.0L);
    std::fill_n(Beta.begin(), F, 0.0L);
    long double chiSquare = 0;

    // Only the background terms, the ratio, the shape and the one to three peaks whose lines
    // reach a point have derivatives there: the sums take just those (ActivePeaks).
    std::array<std::int32_t, kMaxFitParameters> listPlace{};  // vector place -> list place, -1 fixed
    listPlace.fill(-1);
    for (std::int32_t l = 0; l < F; ++l) listPlace[static_cast<std::size_t>(places[static_cast<std::size_t>(l)])] = l;
    ActivePeaks active(*constants, Positions.first(static_cast<std::size_t>(count)));

    const bool reciprocalWeights = Options.WEIGTSCEME == 1;
    const auto sums = std::make_unique<CurvatureSums>(Alpha, Beta, !reciprocalWeights);
    std::array<double, kMaxFitParameters> derivatives{};
    const double b1 = static_cast<double>(Parameters[kFitB1]);
    const double b2 = static_cast<double>(Parameters[kFitB2]);
    const double b3 = static_cast<double>(Parameters[kFitB3]);
    // The refined derivatives of the background terms, the ratio, the shape and the peaks that
    // reach a point, by ascending list place: the same for all points between two changes of
    // those peaks.
    std::array<std::int32_t, kMaxFitParameters> patternList{};
    std::array<std::int32_t, kMaxFitParameters> patternVector{};
    std::array<std::int32_t, kMaxFitPeaks> patternPeaks{};
    std::size_t patternPeakCount = 0;
    bool patternSet = false;
    const auto setPattern = [&](std::span<const std::int32_t> peaks) {
        std::int32_t n = 0;
        const auto take = [&](std::int32_t place) {
            const std::int32_t l = listPlace[static_cast<std::size_t>(place)];
            if (l < 0) return;  // fixed
            std::int32_t at = n++;
            for (; at > 0 && patternList[static_cast<std::size_t>(at - 1)] > l; --at) {
                patternList[static_cast<std::size_t>(at)] = patternList[static_cast<std::size_t>(at - 1)];
                patternVector[static_cast<std::size_t>(at)] = patternVector[static_cast<std::size_t>(at - 1)];
            }
            patternList[static_cast<std::size_t>(at)] = l;
            patternVector[static_cast<std::size_t>(at)] = place;
        };
        for (std::int32_t place = 0; place < kFitEta + 1; ++place) take(place);
        for (const std::int32_t k : peaks) {
            take(FitAreaIndex(k));
            take(FitPositionIndex(k));
            take(FitWidthIndex(k));
        }
        std::copy(peaks.begin(), peaks.end(), patternPeaks.begin());
        patternPeakCount = peaks.size();
        patternSet = true;
        sums->SetPattern(std::span<const std::int32_t>(patternList.data(), static_cast<std::size_t>(n)),
                         std::span<const std::int32_t>(patternVector.data(), static_cast<std::size_t>(n)));
    };
    for (std::int64_t i = 0; i < count; ++i) {
        const auto j = static_cast<std::size_t>(addon + i);
        const std::int32_t background = net ? Scan.IBACKGR[j] : 0;
        const long double y = static_cast<long double>(Scan.IOBS[j]) - background;
        const long double s = reciprocalWeights && y != 0 ? 1.0L / std::fabs(y) : 1.0L;
        const float x = Positions[static_cast<std::size_t>(i)];
        const std::span<const std::int32_t> peaks = active.At(x);
        if (!patternSet || peaks.size() != patternPeakCount ||
            !std::equal(peaks.begin(), peaks.end(), patternPeaks.begin()))
            setPattern(peaks);
        double value = 0;
        ProfileModelOfPeaksD(x, b1, b2, b3, *constants, peaks, value, derivatives.data());
        const long double model = value;
        Scan.ICALC[j] = RoundToInt32(static_cast<double>(model + background));

        const long double d = y - model;
        sums->Add(derivatives.data(), s, d);
        chiSquare += s * d * d;
    }
    sums->Flush();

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

void GaussJordan(ProfileFitMatrix& Matrix, std::int32_t N, std::span<long double> RightSides, std::uint8_t& ErrorCode,
                 std::int32_t Columns) {
    GaussJordanElimination(Matrix, N, RightSides, ErrorCode, Columns, true);
}

namespace {

void GaussJordanElimination(ProfileFitMatrix& Matrix, std::int32_t N, std::span<long double> RightSides,
                            std::uint8_t& ErrorCode, std::int32_t Columns, bool Inverse) {
    if (N < 0 || N > kMaxFitParameters || Columns < 0 ||
        static_cast<std::int64_t>(RightSides.size()) < static_cast<std::int64_t>(N) * Columns)
        throw DataError("GaussJordan: matrix or right-hand sides out of range");
    ErrorCode = kFitOK;
    const auto rhs = [&](std::int32_t row, std::int32_t column) -> long double& {
        return RightSides[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                          static_cast<std::size_t>(column)];
    };
    std::array<std::int32_t, kMaxFitParameters> pivotRow{};
    std::array<std::int32_t, kMaxFitParameters> pivotColumn{};

    // The rows and columns not yet pivoted, ascending: the pivot is searched among them only.
    std::array<std::int32_t, kMaxFitParameters> open{};
    std::int32_t openCount = N;
    for (std::int32_t j = 0; j < N; ++j) open[static_cast<std::size_t>(j)] = j;

    // The pivot is the element of largest magnitude among the open rows and columns, on a tie
    // the later one in row-major order: the largest of each open row's largest elements (the
    // later row on a tie), each row's being its last one of that magnitude. The row maxima are
    // kept between passes and renewed only for the rows a pass changes, or whose largest
    // element stood in the column the pass closed.
    std::array<long double, kMaxFitParameters> rowLargest{};
    std::array<std::int32_t, kMaxFitParameters> rowColumn{};  // -1: nothing but NaN
    const auto renewRow = [&](std::int32_t j) {
        const long double* values = Matrix[j];
        long double largest = 0;
        std::int32_t at = -1;
        for (std::int32_t b = 0; b < openCount; ++b) {
            const std::int32_t k = open[static_cast<std::size_t>(b)];
            const long double magnitude = std::fabs(values[k]);
            if (magnitude >= largest) {
                largest = magnitude;
                at = k;
            }
        }
        rowLargest[static_cast<std::size_t>(j)] = largest;
        rowColumn[static_cast<std::size_t>(j)] = at;
    };
    for (std::int32_t j = 0; j < N; ++j) renewRow(j);
    std::array<bool, kMaxFitParameters> changed{};

    for (std::int32_t pass = 0; pass < N; ++pass) {
        long double largest = 0;
        std::int32_t row = -1;
        std::int32_t column = -1;
        for (std::int32_t a = 0; a < openCount; ++a) {
            const std::int32_t j = open[static_cast<std::size_t>(a)];
            const std::int32_t k = rowColumn[static_cast<std::size_t>(j)];
            if (k >= 0 && rowLargest[static_cast<std::size_t>(j)] >= largest) {  // on a tie the later row wins
                largest = rowLargest[static_cast<std::size_t>(j)];
                row = j;
                column = k;
            }
        }
        if (row < 0) {  // nothing but NaN left
            ErrorCode = kFitSingularMatrix;
            return;
        }
        openCount = static_cast<std::int32_t>(
            std::remove(open.begin(), open.begin() + openCount, column) - open.begin());
        if (row != column) {
            std::swap_ranges(Matrix[row], Matrix[row] + N, Matrix[column]);
            for (std::int32_t c = 0; c < Columns; ++c) std::swap(rhs(row, c), rhs(column, c));
            rowLargest[static_cast<std::size_t>(row)] = rowLargest[static_cast<std::size_t>(column)];
            rowColumn[static_cast<std::size_t>(row)] = rowColumn[static_cast<std::size_t>(column)];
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
        // Without the inverse only the columns not yet pivoted are kept up to date: they alone
        // feed later pivots and factors, and so the right-hand sides.
        const auto update = [&](auto&& apply) {
            if (Inverse) {
                for (std::int32_t l = 0; l < N; ++l) apply(l);
            } else {
                for (std::int32_t b = 0; b < openCount; ++b) apply(open[static_cast<std::size_t>(b)]);
            }
        };
        update([&](std::int32_t l) { pivot[l] *= inverse; });
        for (std::int32_t c = 0; c < Columns; ++c) rhs(column, c) *= inverse;
        // A row without an entry in the pivot column would only subtract zeros (about half of
        // the rows of a fit: lines far apart do not overlap). That holds while the pivot row is
        // finite; infinity times zero must still spread as NaN.
        bool finitePivot = true;
        update([&](std::int32_t l) { finitePivot = finitePivot && std::isfinite(pivot[l]); });
        for (std::int32_t c = 0; c < Columns && finitePivot; ++c) finitePivot = std::isfinite(rhs(column, c));
        for (std::int32_t r = 0; r < N; ++r) {
            changed[static_cast<std::size_t>(r)] = false;
            if (r == column) continue;
            long double* target = Matrix[r];
            const long double factor = target[column];
            target[column] = 0;
            if (factor == 0 && finitePivot) continue;
            if (Inverse) {
                changed[static_cast<std::size_t>(r)] = true;
                for (std::int32_t l = 0; l < N; ++l) target[l] -= pivot[l] * factor;
            } else {
                // The open columns, the row's largest element found on the way.
                long double rowMax = 0;
                std::int32_t at = -1;
                for (std::int32_t b = 0; b < openCount; ++b) {
                    const std::int32_t l = open[static_cast<std::size_t>(b)];
                    const long double value = target[l] - pivot[l] * factor;
                    target[l] = value;
                    const long double magnitude = std::fabs(value);
                    if (magnitude >= rowMax) {
                        rowMax = magnitude;
                        at = l;
                    }
                }
                rowLargest[static_cast<std::size_t>(r)] = rowMax;
                rowColumn[static_cast<std::size_t>(r)] = at;
            }
            for (std::int32_t c = 0; c < Columns; ++c) rhs(r, c) -= rhs(column, c) * factor;
        }
        for (std::int32_t a = 0; a < openCount; ++a) {
            const std::int32_t j = open[static_cast<std::size_t>(a)];
            if (changed[static_cast<std::size_t>(j)] || rowColumn[static_cast<std::size_t>(j)] == column) renewRow(j);
        }
    }
    if (!Inverse) return;
    for (std::int32_t pass = N - 1; pass >= 0; --pass) {
        const std::int32_t a = pivotRow[static_cast<std::size_t>(pass)];
        const std::int32_t b = pivotColumn[static_cast<std::size_t>(pass)];
        if (a == b) continue;
        for (std::int32_t k = 0; k < N; ++k) std::swap(Matrix[k][a], Matrix[k][b]);
    }
}

}  // namespace

void ExpandCovariance(ProfileFitMatrix& Covariance, std::int32_t M, const FitRefinementList& RefinementList, std::int32_t F) {
    if (M < 0 || M > kMaxFitParameters || F < 0 || F > M)
        throw DataError("ExpandCovariance: matrix size out of range");
    const auto places = RefinedPlaces(RefinementList, M, F);
    std::array<bool, kMaxFitParameters> listed{};
    for (std::int32_t l = 0; l < F; ++l) {
        bool& seen = listed[static_cast<std::size_t>(places[static_cast<std::size_t>(l)])];
        if (seen) throw DataError("ExpandCovariance: a parameter is listed twice");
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
