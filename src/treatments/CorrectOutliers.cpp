#include "treatments/CorrectOutliers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"

namespace qv {

namespace {

struct Coefficients {
    std::vector<std::int32_t> values;  // leftmost neighbour to rightmost, 0 where left out
    std::int32_t norm;
};

const Coefficients& CoefficientsOf(bool groups, int range) {
    static const Coefficients singles[] = {
        {{-1, 4, 0, 4, -1}, 6},
        {{-2, 3, 6, 0, 6, 3, -2}, 14},
        {{-21, 14, 39, 54, 0, 54, 39, 14, -21}, 172},
        {{-36, 9, 44, 69, 84, 0, 84, 69, 44, 9, -36}, 340},
        {{-11, 0, 9, 16, 21, 24, 0, 24, 21, 16, 9, 0, -11}, 118},
    };
    static const Coefficients grouped[] = {
        {{-4, 9, 0, 0, 0, 9, -4}, 10},
        {{-111, 92, 237, 0, 0, 0, 237, 92, -111}, 436},
        {{-62, 19, 82, 127, 0, 0, 0, 127, 82, 19, -62}, 332},
        {{-161, 4, 139, 244, 319, 0, 0, 0, 319, 244, 139, 4, -161}, 1090},
    };
    if (range < 0 || range > (groups ? 3 : 4)) Fail(ResText(Res::OutlierRangeInvalid));
    return groups ? grouped[range] : singles[range];
}

// The prediction of the point at Centre from the neighbours of its window: the integer sum
// divided in floating point, kept in single precision.
float OutlierPrediction(const TDynamicIntegerarray& y, const Coefficients& c, std::size_t centre) {
    const std::size_t first = centre - c.values.size() / 2;
    std::int64_t sum = 0;
    for (std::size_t j = 0; j < c.values.size(); ++j) sum += static_cast<std::int64_t>(c.values[j]) * y[first + j];
    return static_cast<float>(static_cast<double>(sum) / c.norm);
}

// A point that deviates from its prediction beyond the limit.
struct OutlierSuspect {
    std::size_t centre;
    float prediction;
    double deviation;  // count − prediction: positive for a spike, negative for a dip
};

// Whether the points of a suspect (Trial) stand out of their neighbourhood as a spike (all above
// both points beside them) or a dip (all below). A good point whose prediction an outlier nearby
// drags, through a negative outer coefficient, may deviate from it beyond the limit, but does not
// stand out of its own neighbours: it lies level with the good point on its other side.
bool OutlierStandsOut(const TDynamicIntegerarray& y, const std::vector<std::size_t>& trial, bool spike) {
    const std::size_t low = *std::min_element(trial.begin(), trial.end());
    const std::size_t high = *std::max_element(trial.begin(), trial.end());
    for (std::size_t i : trial)
        for (std::size_t beside : {low - 1, high + 1})
            if (spike ? y[i] <= y[beside] : y[i] >= y[beside]) return false;
    return true;
}

// Whether the trial replacement of a suspect (its points Trial already replaced in Y) explains
// what its neighbours showed: no point of its window (with groups, neither neighbour of the trial
// points nor the next one out, whose windows hold them too) still deviates beyond the limit by a
// quarter or more of the suspect's own deviation. A point beside a group that is no single outlier
// (a group, with only singles corrected) seems to deviate as much as the group's own points, or
// more, for their predictions drag each other; replacing it, or one point of the group, leaves
// points of its window deviating, and nothing is done.
bool OutlierReplacementExplained(const TDynamicIntegerarray& y, const Coefficients& c, const OutlierSuspect& s,
                                 const std::vector<std::size_t>& trial, const std::vector<char>& replaced,
                                 double limit, bool groups, std::size_t half, std::size_t lastCentre) {
    const std::size_t low = *std::min_element(trial.begin(), trial.end());
    const std::size_t high = *std::max_element(trial.begin(), trial.end());
    for (std::size_t distance = 1; distance <= (groups ? 2u : half); ++distance) {
        for (std::size_t k : {low - distance, high + distance}) {
            if (k < half || k > lastCentre || replaced[k]) continue;
            const float p = OutlierPrediction(y, c, k);
            if (!(p > 0)) continue;
            const double deviation = std::fabs(y[k] - static_cast<double>(p));
            if (deviation > limit * std::sqrt(static_cast<double>(p)) && deviation >= std::fabs(s.deviation) / 4)
                return false;
        }
    }
    return true;
}

// Corrects Y in place. An outlier also drags the predictions of the good points whose windows
// hold it, so that they may seem to deviate as well, though by less than the outlier itself. Each
// round therefore replaces only the worst suspects: a suspect whose window holds a worse one (or
// a point of that one's group), whether that one is replaced, kept or waits itself, waits for the
// next round, when its prediction is made from the corrected neighbours and it is judged again.
// What is kept (a group in singles mode) thus keeps the suspects it makes waiting. Groups: the
// two neighbours of a replaced centre that deviate from the same prediction in the same direction
// beyond the limit are replaced with it, so that a group of up to three goes whole. A suspect that
// does not stand out of the points beside it (see OutlierStandsOut), or whose replacement leaves
// its neighbourhood deviating (see OutlierReplacementExplained), is not replaced. A replaced
// point is not judged again.
void CorrectOutliersInPlace(TDynamicIntegerarray& y, const Coefficients& c, double limit, bool groups) {
    const std::size_t width = c.values.size();
    if (y.size() < width) return;
    const std::size_t half = width / 2;                 // the centre's offset in the window
    const std::size_t reach = half + (groups ? 1 : 0);  // how far a replacement changes predictions
    const std::size_t lastCentre = y.size() - 1 - half;
    std::vector<char> replaced(y.size(), 0);
    std::vector<char> pending(y.size(), 0);
    std::vector<std::size_t> centres;
    for (std::size_t i = half; i <= lastCentre; ++i) centres.push_back(i);
    auto beyond = [limit](double deviation, float p) {
        return std::fabs(deviation) > limit * std::sqrt(static_cast<double>(p));
    };

    std::vector<OutlierSuspect> suspects;
    std::vector<char> blocked(y.size(), 0);
    while (!centres.empty()) {
        suspects.clear();
        for (std::size_t centre : centres) {
            if (replaced[centre]) continue;
            const float p = OutlierPrediction(y, c, centre);
            if (!(p > 0)) continue;
            const double deviation = y[centre] - static_cast<double>(p);
            if (beyond(deviation, p)) suspects.push_back({centre, p, deviation});
        }
        if (suspects.empty()) break;
        std::stable_sort(suspects.begin(), suspects.end(), [](const OutlierSuspect& a, const OutlierSuspect& b) {
            return std::fabs(a.deviation) > std::fabs(b.deviation);
        });
        std::vector<std::size_t> changed;
        for (const OutlierSuspect& s : suspects) {
            // A worse suspect nearby, replaced, kept or waiting itself, makes the lesser ones
            // wait: a suspect that waits may still be a real outlier (a point of a group kept
            // whole in singles mode) whose window drags the predictions of its own neighbours.
            const bool waits = blocked[s.centre] != 0;
            const std::size_t from = s.centre > reach ? s.centre - reach : 0;
            const std::size_t to = std::min(s.centre + reach, y.size() - 1);
            for (std::size_t i = from; i <= to; ++i) blocked[i] = 1;
            if (waits) continue;
            // The point, and with groups the neighbours deviating with it, replaced on trial.
            std::vector<std::size_t> trial{s.centre};
            if (groups)
                for (std::size_t member : {s.centre - 1, s.centre + 1}) {
                    if (replaced[member]) continue;
                    const double deviation = y[member] - static_cast<double>(s.prediction);
                    if ((deviation > 0) == (s.deviation > 0) && beyond(deviation, s.prediction))
                        trial.push_back(member);
                }
            if (!OutlierStandsOut(y, trial, s.deviation > 0)) continue;
            const std::int32_t value = RoundToInt32(s.prediction);
            std::vector<std::int32_t> kept;
            for (std::size_t i : trial) {
                kept.push_back(y[i]);
                y[i] = value;
            }
            if (!OutlierReplacementExplained(y, c, s, trial, replaced, limit, groups, half, lastCentre)) {
                for (std::size_t k = 0; k < trial.size(); ++k) y[trial[k]] = kept[k];
                continue;
            }
            for (std::size_t i : trial) {
                replaced[i] = 1;
                changed.push_back(i);
            }
        }
        // Next round, when this one replaced anything: the centres whose windows hold a replaced
        // point, and every suspect of this round, so that a suspect that waited is judged again
        // beside the suspects it waited for (any other centre would be judged as in this round).
        // A round that replaces nothing would judge the same suspects the same way again.
        centres.clear();
        if (!changed.empty()) {
            for (std::size_t i : changed) {
                const std::size_t from = std::max(i > half ? i - half : 0, half);
                const std::size_t to = std::min(i + half, lastCentre);
                for (std::size_t k = from; k <= to; ++k)
                    if (!pending[k]) {
                        pending[k] = 1;
                        centres.push_back(k);
                    }
            }
            for (const OutlierSuspect& s : suspects)
                if (!pending[s.centre] && !replaced[s.centre]) {
                    pending[s.centre] = 1;
                    centres.push_back(s.centre);
                }
        }
        std::sort(centres.begin(), centres.end());
        for (std::size_t k : centres) pending[k] = 0;
        for (const OutlierSuspect& s : suspects) {
            const std::size_t from = s.centre > reach ? s.centre - reach : 0;
            const std::size_t to = std::min(s.centre + reach, y.size() - 1);
            for (std::size_t i = from; i <= to; ++i) blocked[i] = 0;
        }
    }
}

}  // namespace

void OutliersCorrection(bool Groups, int Range, const TDynamicIntegerarray& Input, TDynamicIntegerarray& Output) {
    const Coefficients& c = CoefficientsOf(Groups, Range);
    Output = Input;
    CorrectOutliersInPlace(Output, c, Groups ? 5.0 : 4.0, Groups);
}

// ---- Parameter set ---------------------------------------------------------------------------

std::unique_ptr<TPSCorrectOutliers> TPSCorrectOutliers::CreateFromString(const std::string& Name,
                                                                         const std::string& ValueText) {
    auto set = std::make_unique<TPSCorrectOutliers>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->CorrectGroups = GetBooleanValue(3, ValueText);
    set->ConvolutionRange = IntToOutlierConvolutionRange(GetIntegerValue(4, ValueText));
    return set;
}

std::string TPSCorrectOutliers::GetInfo() const {
    return QuoteParameterValues(
        ResText(Res::OutlierCorrectionMode) + " = " +
        ResText(CorrectGroups ? Res::OutlierSinglesAndGroups : Res::OutlierOnlySingles) + ";" +
        ResText(Res::ConvolutionRange) + " = " + std::to_string(OutlierConvolutionRangeToInt(ConvolutionRange)) + ";" +
        ModificationInfo());
}

std::string TPSCorrectOutliers::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendBoolField(text, CorrectGroups);
    AppendIntField(text, OutlierConvolutionRangeToInt(ConvolutionRange));
    return text;
}

std::unique_ptr<TParameterSet> TPSCorrectOutliers::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSCorrectOutliers>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment -------------------------------------------------------------------------------

TCorrectOutliers::TCorrectOutliers(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSCorrectOutliers::CreateBuiltIn();
}

void TCorrectOutliers::CalcNewIntensities(TDynamicIntegerarray& counts) const {
    const auto& sets = static_cast<const TColPSCorrectOutliers&>(*FobjColParameterSet);
    TDynamicIntegerarray corrected;
    OutliersCorrection(sets.GetCorrectGroups(), sets.GetConvolutionRange(), counts, corrected);
    counts = std::move(corrected);
}

void TCorrectOutliers::TreatESD() {
    if (FudtESD.empty()) return;
    TDynamicIntegerarray corrected = FudtIntensitiesOrg;
    CalcNewIntensities(corrected);
    for (std::size_t i = 0; i < corrected.size() && i < FudtESD.size(); ++i)
        if (corrected[i] != FudtIntensitiesOrg[i]) FudtESD[i] = std::sqrt(static_cast<float>(std::max(0, corrected[i])));
}

// ---- Dialog logic ----------------------------------------------------------------------------

TfrmCorrectOutliers::TfrmCorrectOutliers(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::CorrectOutliersCaption), ResText(Res::CorrectAction), EditOnly, Settings, Store) {
    ActionName = "actCorrectOutliers";
}

void TfrmCorrectOutliers::FillRangeList(int points) {
    RangeItems = ModeIndex == 0 ? std::vector<int>{4, 6, 8, 10} : std::vector<int>{4, 6, 8, 10, 12};
    RangeIndex = static_cast<int>(RangeItems.size()) - 1;  // 12 with groups selects 10
    for (std::size_t i = 0; i < RangeItems.size(); ++i)
        if (RangeItems[i] == points) RangeIndex = static_cast<int>(i);
}

void TfrmCorrectOutliers::FormShow() {
    radioFocused_ = false;
    TfrmTreatment::FormShow();
}

void TfrmCorrectOutliers::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSCorrectOutliers&>(*FobjParameterSets);
    ModeIndex = sets.GetCorrectGroups() ? 0 : 1;
    FillRangeList(OutlierConvolutionRangeToInt(sets.GetConvolutionRange()));
    RefreshView();
}

void TfrmCorrectOutliers::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSCorrectOutliers>();
    set->Name = Name;
    set->CorrectGroups = ModeIndex == 0;
    set->ConvolutionRange = IntToOutlierConvolutionRange(RangeItems[static_cast<std::size_t>(RangeIndex)]);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmCorrectOutliers::ModeClick(int Index) {
    const int points = RangeItems.empty() ? 4 : RangeItems[static_cast<std::size_t>(RangeIndex)];
    ModeIndex = Index == 0 ? 0 : 1;
    FillRangeList(points);
    if (radioFocused_) SaveAsUntitled();
    else RefreshView();
}

void TfrmCorrectOutliers::RangeChange(int Index) {
    if (Index < 0 || Index >= static_cast<int>(RangeItems.size())) return;
    RangeIndex = Index;
    SaveAsUntitled();
}

}  // namespace qv
