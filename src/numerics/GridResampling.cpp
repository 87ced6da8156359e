#include "numerics/GridResampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/FloatChecks.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

using Real = long double;

constexpr std::int64_t kMaxGridPoints = 2000000;
constexpr double kMinGridStep = 0.001;
constexpr std::size_t kProgressPoints = 250;
constexpr std::uint8_t kFileNameWidth = 20;

float Round3(Real x) { return static_cast<float>(std::nearbyint(x * 1000.0L) / 1000.0L); }

// The accumulator of one resampling, one entry per grid point: position (row 1), accumulated
// counts (row 2), weight (row 3) and ESD (row 4). The positions are held exactly as the source
// points' are computed (start + index·step of two singles is exact in double): a grid position
// rounded to single lay up to half a unit of its last place beside the source point of the same
// index, gave a share of a neighbour's counts to it and changed counts on steep flanks where the
// grid is the scan's own (a correction of zero, the derived step).
struct TSumScan {
    std::vector<double> Position;
    std::vector<float> Counts;
    std::vector<float> Weight;
    std::vector<float> Esd;

    explicit TSumScan(std::size_t points) : Position(points), Counts(points, 0), Weight(points, 0), Esd(points, 0) {}
};

// One source point: position P, gaps Q to the previous and R to the next point, count C,
// weight W (time per step) and ESD E.
struct SourcePoint {
    Real P = 0;
    Real Q = 0;
    Real R = 0;
    Real C = 0;
    Real W = 0;
    Real E = 0;
};

class Spreader {
public:
    Spreader(TSumScan& sum, bool wavelength, bool combineEsd, Real resultStep, Real firstStep, Real secondStep)
        : sum_(sum),
          wavelength_(wavelength),
          combineEsd_(combineEsd),
          resultStep_(resultStep),
          firstStep_(firstStep),
          secondStep_(secondStep),
          back_(std::max<std::int64_t>(RoundToInt64(static_cast<double>(firstStep / resultStep + 0.5L)), 0)) {}

    // Each source scan starts its walk at the first grid point.
    void StartScan() { remembered_ = 0; }

    void Spread(const SourcePoint& s) {
        const std::size_t points = sum_.Position.size();
        for (std::size_t i = wavelength_ ? 0 : remembered_; i < points; ++i) {
            const Real d = static_cast<Real>(sum_.Position[i]) - s.P;
            Real f = 0;
            bool share = false;
            if (wavelength_) {
                if (d > s.R) break;
                if (d < 0 && -d <= s.Q) {
                    f = 1 - (-d) / s.Q;
                    share = true;
                } else if (d >= 0 && d <= s.R) {
                    f = s.R > 0 ? 1 - d / s.R : 1;
                    share = true;
                }
            } else {
                if (d > resultStep_ && d > firstStep_ && d > secondStep_) break;
                if (std::fabs(d) <= s.Q) {
                    f = 1 - std::fabs(d) / s.Q;
                    share = true;
                }
            }
            if (!share) continue;
            sum_.Counts[i] = static_cast<float>(sum_.Counts[i] + f * s.C);
            sum_.Weight[i] = static_cast<float>(sum_.Weight[i] + f * s.W);
            if (combineEsd_) {
                const Real e = sum_.Esd[i];
                sum_.Esd[i] = static_cast<float>(std::sqrt(e * e + f * s.E * s.E));
            }
            remembered_ = i > back_ ? i - back_ : 0;
        }
    }

private:
    TSumScan& sum_;
    bool wavelength_;
    bool combineEsd_;
    Real resultStep_;
    Real firstStep_;
    Real secondStep_;
    std::size_t back_;
    std::size_t remembered_ = 0;
};

// Progress of the source points, one tick every 250; ends the display when it goes.
class ProgressTicks {
public:
    ProgressTicks(Notifier& messages, std::string caption) : messages_(messages), caption_(std::move(caption)) {}
    ~ProgressTicks() { messages_.Progress(caption_, 0, 0); }
    ProgressTicks(const ProgressTicks&) = delete;
    ProgressTicks& operator=(const ProgressTicks&) = delete;

    void Show(std::size_t sourcePoints) {
        maximum_ = RoundToInt64(static_cast<double>(sourcePoints) / kProgressPoints);
        messages_.Progress(caption_, 0, maximum_);
    }
    void Point() {
        if (++points_ % kProgressPoints == 0) messages_.Progress(caption_, ++position_, maximum_);
    }

private:
    Notifier& messages_;
    std::string caption_;
    long maximum_ = 0;
    long position_ = 0;
    std::size_t points_ = 0;
};

bool UsableStep(float step) { return step > 0 && std::isfinite(step); }

// The grid position x moved by the correction of the mode.
Real CorrectedPosition(Real x, std::int32_t mode, const TCalibrationSet& c, float radius) {
    switch (mode) {
        case kGridConstant: return x - c.Constant[0];
        case kGridLinear: return x - (c.Linear[0] + c.Linear[1] * x - x);
        case kGridQuadratic: return x - (c.Quadratic[0] + c.Quadratic[1] * x + c.Quadratic[2] * x * x - x);
        case kGridCubic:
            return x - (c.Cubic[0] + c.Cubic[1] * x + c.Cubic[2] * x * x + c.Cubic[3] * x * x * x - x);
        case kGridDisplacement: {
            const Real shift = CheckedDivide(2.0L * c.Linear[0] * CosDeg(static_cast<float>(x / 2.0L)), radius);
            return x - shift * 180.0L / std::numbers::pi_v<Real>;
        }
        case kGridTempPressure: {
            // Linear[0] is the relative change of the spacings in per cent; the shift
            // -2 eps tan(theta) comes out in radians.
            const Real epsilon = c.Linear[0] / 100.0L;
            return x + 2.0L * epsilon * TanDeg(static_cast<float>(x / 2.0L)) * 180.0L / std::numbers::pi_v<Real>;
        }
        default: return x;
    }
}

// Whether the correction of the mode moves no position at all: a shift parameter of 0, or a
// polynomial f with f(x) = x (c0 = 0, the linear coefficient 1, the higher ones 0).
bool MovesNoPosition(std::int32_t mode, const TCalibrationSet& c) {
    switch (mode) {
        case kGridConstant: return c.Constant[0] == 0;
        case kGridLinear: return c.Linear[0] == 0 && c.Linear[1] == 1;
        case kGridQuadratic: return c.Quadratic[0] == 0 && c.Quadratic[1] == 1 && c.Quadratic[2] == 0;
        case kGridCubic: return c.Cubic[0] == 0 && c.Cubic[1] == 1 && c.Cubic[2] == 0 && c.Cubic[3] == 0;
        case kGridDisplacement:
        case kGridTempPressure: return c.Linear[0] == 0;
        default: return true;
    }
}

}  // namespace

void CheckScanStep(float Step) {
    if (!UsableStep(Step)) throw Exception(ResText(Res::GridScanStepInvalid));
}

void CheckGridSteps(float SourceStep, float GridStep) {
    CheckScanStep(SourceStep);
    if (!(GridStep >= kMinGridStep) || !std::isfinite(GridStep)) throw Exception(ResText(Res::GridStepTooSmall));
}

namespace {

// The work of CombineScansOnGrid. With FirstValues, those real values stand for First's counts
// (one per point); with Values, the grid's values are also handed out unrounded.
void CombineOnGrid(const TMeasurementParameter& First, const TMeasurementParameter& Second,
                   TMeasurementParameter& Result, bool Subtract, bool Correct, const TCalibrationSet& Calibration,
                   std::int32_t Mode, float NewStep, float NewLambda, const TInstrumentDefaults& Defaults,
                   Notifier& Messages, const TDynamicSinglearray* FirstValues, TDynamicSinglearray* Values) {
    const std::size_t firstPoints = FirstValues ? FirstValues->size() : First.IOBS.size();
    const bool wavelength = Mode == kGridWavelength;
    const bool oneScan = !wavelength && (Correct || NewStep > 0);
    const bool combining = !wavelength && !oneScan;  // adding or subtracting
    const bool correcting = Correct && !wavelength;
    const bool endsAtFirst = Correct || NewStep > 0;

    std::string label = ResText(Subtract ? Res::GridSubtracting : Res::GridAdding);
    if (Correct) label = ResText(Res::GridCorrecting);
    if (NewStep > 0) label = ResText(Res::GridCalculating);
    std::string status = label + ": " + ShortenWithTilde(kFileNameWidth, FileNameOnly(Second.SCANNAME));
    if (wavelength) label = status = ResText(Res::GridWavelengthConversion);
    ProgressTicks progress(Messages, label);

    // 1. Grid limits.
    float start = 0;
    float end = 0;
    float step = 0;
    float oldLambda = 0;
    // The last position the grid may reach: First's end, or in wavelength conversion the end of
    // the converted scan (First there only lends its step and anode: a converted scan is not cut
    // at the end of the scan it is inserted beside).
    float lastPosition = First.ENDPOSITIONORG;
    if (wavelength) {
        oldLambda = AnodeWavelengths(Second.ANODEMATERIAL, Defaults).KAlpha1;
        start = Round3(std::max(ConvertTwoThetaWavelength(Second.STARTPOSITIONORG, oldLambda, NewLambda), 0.1f));
        lastPosition = std::min(ConvertTwoThetaWavelength(Second.ENDPOSITIONORG, oldLambda, NewLambda), 178.0f);
        end = static_cast<float>(static_cast<Real>(Round3(lastPosition)) - Result.STEP);
        step = First.STEP;
    } else if (oneScan) {
        start = Round3(First.STARTPOSITIONORG);
        end = Round3(First.ENDPOSITIONORG);
        step = NewStep > 0 ? NewStep : First.STEP;
    } else {
        const float firstStart = First.STARTPOSITIONORG;
        const float secondStart = Second.STARTPOSITIONORG;
        start = std::min(firstStart, secondStart);
        end = std::max(First.ENDPOSITIONORG, Second.ENDPOSITIONORG);
        step = std::min(First.STEP, Second.STEP);
        if (start >= firstStart && step == First.STEP) {
            start = firstStart;
        } else if (start >= secondStart && step != First.STEP) {
            start = secondStart;
        } else if (step == First.STEP) {
            // Second begins earlier: the earliest point of First's grid not before it.
            start = static_cast<float>(firstStart - std::trunc((static_cast<Real>(firstStart) - start) / step) * step);
        }
    }

    // 2. The step: correcting on the scan's own step keeps it, a new step is rounded to 3 decimals.
    QV_ASSERT(step >= kMinGridStep, ResText(Res::GridStepTooSmall));
    const bool keepsStep = correcting && !(NewStep > 0);
    if (!keepsStep) step = Round3(step);
    const bool secondIsSource = wavelength || combining;
    QV_ASSERT(UsableStep(First.STEP) && (!secondIsSource || UsableStep(Second.STEP)), ResText(Res::GridStepTooSmall));

    // A correction that moves no position keeps the scan's own grid, start not rounded: a
    // correction of zero leaves the scan as it was, wherever it starts.
    const bool unmoved = keepsStep && firstPoints > 0 && MovesNoPosition(Mode, Calibration);
    if (unmoved) {
        start = First.STARTPOSITIONORG;
        end = First.ENDPOSITIONORG;
        step = First.STEP;
    }

    // 3. Points.
    std::size_t points = firstPoints;
    if (!unmoved) {
        const Real span = (static_cast<Real>(end) - start) / step;
        if (!std::isfinite(span) || span < -0.5L || span >= static_cast<Real>(kMaxGridPoints))
            throw Exception(ResText(Res::GridRangeInvalid));
        std::int64_t n = RoundToInt64(static_cast<double>(span));
        auto gridEnd = [&](std::int64_t k) { return static_cast<float>(start + static_cast<Real>(k) * step); };
        end = gridEnd(n);
        if (endsAtFirst)
            while (n > 0 && end > lastPosition) end = gridEnd(--n);
        points = static_cast<std::size_t>(n + 1);
    }
    // The grid is the scan's own (an unmoved correction, or a new step on a scan already on the
    // grid it makes): every value is taken over as it is, also counts beyond the precision of the
    // accumulator (ESDs, as in every one-scan job, 0).
    const bool ownGrid = unmoved || (oneScan && start == First.STARTPOSITIONORG && step == First.STEP &&
                                     points == firstPoints && !correcting);

    // 4. Time per step.
    const TMeasurementParameter& timeSource = wavelength ? Second : First;
    Real timePerStep = static_cast<Real>(timeSource.NOOFDATAPOINTSORG) * timeSource.SCANSTEPTIME /
                       static_cast<Real>(points);
    if (!(timePerStep > 0)) timePerStep = Defaults.TimePerStep;

    // 5./6. The accumulator with the (corrected) grid positions.
    TSumScan sum(points);
    for (std::size_t i = 0; i < points; ++i) {
        Real x = static_cast<Real>(start) + static_cast<Real>(i) * step;
        if (correcting && !unmoved) {
            x = CorrectedPosition(x, Mode, Calibration, First.GONIORADIUS);
            CheckedSingle(x);  // a position beyond any value
        }
        sum.Position[i] = static_cast<double>(x);
    }

    // 8. Status and progress.
    Messages.Status(status);
    progress.Show(combining ? firstPoints + Second.IOBS.size() : (wavelength ? Second.IOBS.size() : firstPoints));

    // 9./11. Spread the source points.
    Spreader spreader(sum, wavelength, combining, step, First.STEP, Second.STEP);
    auto esdOf = [](const TMeasurementParameter& scan, std::size_t j) -> Real {
        return j < scan.IOBSESD.size() ? scan.IOBSESD[j] : 0.0f;
    };
    spreader.StartScan();
    if (wavelength) {
        const Real sign = Subtract ? -1 : 1;
        auto converted = [&](std::int64_t j) -> Real {
            const float at = static_cast<float>(Second.STARTPOSITIONORG + static_cast<Real>(j) * Second.STEP);
            return ConvertTwoThetaWavelength(at, oldLambda, NewLambda);
        };
        for (std::size_t j = 0; j < Second.IOBS.size(); ++j) {
            progress.Point();
            const auto k = static_cast<std::int64_t>(j);
            SourcePoint s;
            s.P = converted(k);
            if (s.P < -180 || s.P > 180) continue;
            s.Q = s.P - converted(k - 1);
            s.R = converted(k + 1) - s.P;
            s.C = sign * Second.IOBS[j];
            s.W = Second.SCANSTEPTIME;
            s.E = esdOf(Second, j);
            spreader.Spread(s);
        }
    } else {
        for (std::size_t j = 0; j < firstPoints; ++j) {
            progress.Point();
            SourcePoint s;
            s.P = First.STARTPOSITIONORG + static_cast<Real>(j) * First.STEP;
            if (s.P < -180 || s.P > 180) continue;
            s.Q = s.R = First.STEP;
            s.C = FirstValues ? (*FirstValues)[j] : First.IOBS[j];
            s.W = First.SCANSTEPTIME;
            s.E = esdOf(First, j);
            spreader.Spread(s);
        }
        if (combining) {
            // 7. Subtracting puts the second scan in with the negative sign.
            const Real sign = Subtract ? -1 : 1;
            spreader.StartScan();
            for (std::size_t j = 0; j < Second.IOBS.size(); ++j) {
                progress.Point();
                SourcePoint s;
                s.P = Second.STARTPOSITIONORG + static_cast<Real>(j) * Second.STEP;
                s.Q = s.R = Second.STEP;
                s.C = sign * Second.IOBS[j];
                s.W = Second.SCANSTEPTIME;
                s.E = esdOf(Second, j);
                spreader.Spread(s);
            }
        }
    }

    // 10. The result.
    const bool averaged = combining && !Subtract;
    const bool withEsd = !First.IOBSESD.empty();
    TDynamicIntegerarray counts(points);
    TDynamicSinglearray esd(withEsd ? points : 0);
    TDynamicSinglearray values(Values ? points : 0);
    for (std::size_t i = 0; i < points; ++i) {
        const bool divide = averaged && sum.Weight[i] > 0;
        const Real weight = divide ? sum.Weight[i] : 1.0f;
        counts[i] = RoundToInt32(static_cast<double>(sum.Counts[i] / weight));
        if (Values) values[i] = static_cast<float>(sum.Counts[i] / weight);
        if (withEsd) esd[i] = static_cast<float>(sum.Esd[i] / weight);
    }
    if (ownGrid) {
        for (std::size_t i = 0; i < points; ++i) {
            counts[i] = FirstValues ? RoundToInt32(static_cast<double>((*FirstValues)[i])) : First.IOBS[i];
            if (Values) values[i] = FirstValues ? (*FirstValues)[i] : static_cast<float>(First.IOBS[i]);
        }
        end = First.ENDPOSITIONORG;
    }
    const std::uint8_t anode = First.ANODEMATERIAL;

    // First and Second are not read from here on: they may be Result.
    Result.STARTPOSITIONORG = Result.STARTPOSITION = start;
    Result.ENDPOSITIONORG = Result.ENDPOSITION = end;
    Result.STEP = step;
    Result.NOOFDATAPOINTSORG = Result.NOOFDATAPOINTS = static_cast<std::int32_t>(points);
    Result.ADDON = 0;
    Result.SCANSTEPTIME = static_cast<float>(timePerStep);
    if (wavelength) Result.ANODEMATERIAL = anode;
    Result.IOBS = std::move(counts);
    if (withEsd) Result.IOBSESD = std::move(esd);
    for (auto* other : {&Result.ICALC, &Result.IBACKGR, &Result.IRESIDUAL})
        if (other->size() != points) other->clear();
    if (Result.IOBSESD.size() != points) Result.IOBSESD.clear();
    if (Values) *Values = std::move(values);
}

}  // namespace

void CombineScansOnGrid(const TMeasurementParameter& First, const TMeasurementParameter& Second,
                        TMeasurementParameter& Result, bool Subtract, bool Correct, const TCalibrationSet& Calibration,
                        std::int32_t Mode, float NewStep, float NewLambda, const TInstrumentDefaults& Defaults,
                        Notifier& Messages) {
    CombineOnGrid(First, Second, Result, Subtract, Correct, Calibration, Mode, NewStep, NewLambda, Defaults,
                  Messages, nullptr, nullptr);
}

void PutValuesOnGrid(TMeasurementParameter& Scan, TDynamicSinglearray& Values, bool Correct,
                     const TCalibrationSet& Calibration, std::int32_t Mode, float NewStep,
                     const TInstrumentDefaults& Defaults, Notifier& Messages) {
    QV_ASSERT(Mode != kGridWavelength, "PutValuesOnGrid: no wavelength conversion of values");
    TDynamicSinglearray resampled;
    CombineOnGrid(Scan, Scan, Scan, false, Correct, Calibration, Mode, NewStep, 0, Defaults, Messages, &Values,
                  &resampled);
    Values = std::move(resampled);
}

}  // namespace qv
