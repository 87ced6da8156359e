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

// One pass over every centre of Y in increasing order, in place: a spike pass replaces a point
// above its prediction P by more than Limit·√P, a dip pass one below it; P > 0 only. Marks the
// points it replaces in Changed when given.
void OutlierPass(TDynamicIntegerarray& y, const Coefficients& c, double limit, bool spikes, std::vector<char>* changed) {
    const std::size_t half = c.values.size() / 2;
    for (std::size_t centre = half; centre + half < y.size(); ++centre) {
        const float p = OutlierPrediction(y, c, centre);
        if (!(p > 0)) continue;
        const double excess = spikes ? y[centre] - static_cast<double>(p) : static_cast<double>(p) - y[centre];
        if (excess > limit * std::sqrt(static_cast<double>(p))) {
            y[centre] = RoundToInt32(p);
            if (changed) (*changed)[centre] = 1;
        }
    }
}

// Whether the dip at D stands clearly below the nearest counts on both sides that are no dips
// themselves (Dips marks the points only the dip pass replaced).
bool OutlierClearDip(const TDynamicIntegerarray& y, const std::vector<char>& dips, std::size_t d, double limit) {
    std::size_t left = d;
    while (left > 0 && dips[left - 1]) --left;
    std::size_t right = d + 1;
    while (right < y.size() && dips[right]) ++right;
    if (left == 0 || right == y.size()) return false;
    for (std::size_t k : {left - 1, right}) {
        const double level = std::max(y[k], 1);
        if (!(y[k] - static_cast<double>(y[d]) > limit * std::sqrt(level))) return false;
    }
    return true;
}

// Corrects Y in place: the spike pass, then the dip pass. A dip that the spike pass has not yet
// seen corrected drags the predictions of the good points whose windows hold it, so that the spike
// pass may take them for spikes and lower them (and the lowered points drag their own neighbours).
// After the passes, a point the spike pass lowered gets its measured count back where the dip
// beside it is proven to be the cause: the dip stands clearly below its neighbours on both sides;
// run with the dips corrected first, neither the point nor any other point of its window but the
// dips changes; and the measured count lies within the limit of its prediction from the measured
// counts with the dips at the lower of their two corrected values. Everything else keeps the
// passes' result.
void CorrectOutliersInPlace(TDynamicIntegerarray& y, const Coefficients& c, double limit) {
    const std::size_t width = c.values.size();
    if (y.size() < width) return;
    const std::size_t half = width / 2;
    const TDynamicIntegerarray measured = y;
    std::vector<char> spikes(y.size(), 0), dips(y.size(), 0);
    OutlierPass(y, c, limit, true, &spikes);
    OutlierPass(y, c, limit, false, &dips);

    // A point both passes changed keeps the passes' value: it is neither a dip of the measured
    // counts nor a point to give back.
    bool anyDip = false;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (spikes[i] && dips[i]) spikes[i] = dips[i] = 0;
        anyDip = anyDip || dips[i];
    }
    if (!anyDip) return;
    std::vector<char> seeds(y.size(), 0);
    std::vector<std::size_t> work;
    for (std::size_t i = 0; i < y.size(); ++i)
        if (dips[i] && OutlierClearDip(measured, dips, i, limit)) {
            seeds[i] = 1;
            work.push_back(i);
        }
    if (work.empty()) return;

    TDynamicIntegerarray dipsFirst = measured;
    OutlierPass(dipsFirst, c, limit, false, nullptr);
    OutlierPass(dipsFirst, c, limit, true, nullptr);

    std::vector<std::ptrdiff_t> offsets;  // the window positions that weigh in a prediction
    for (std::size_t j = 0; j < width; ++j)
        if (c.values[j] != 0) offsets.push_back(static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(half));
    const auto lastCentre = static_cast<std::ptrdiff_t>(y.size() - 1 - half);
    std::vector<char> restored(y.size(), 0);
    while (!work.empty()) {
        const auto source = static_cast<std::ptrdiff_t>(work.back());
        work.pop_back();
        for (std::ptrdiff_t offset : offsets) {
            const std::ptrdiff_t at = source + offset;
            if (at < static_cast<std::ptrdiff_t>(half) || at > lastCentre) continue;
            const auto centre = static_cast<std::size_t>(at);
            if (!spikes[centre] || restored[centre] || dipsFirst[centre] != measured[centre]) continue;
            bool clean = true;
            std::int64_t sum = 0;
            for (std::size_t j = 0; j < width && clean; ++j) {
                const std::size_t k = centre - half + j;
                if (c.values[j] == 0) continue;
                if (seeds[k]) sum += static_cast<std::int64_t>(c.values[j]) * std::min(dipsFirst[k], y[k]);
                else if (dipsFirst[k] != measured[k]) clean = false;
                else sum += static_cast<std::int64_t>(c.values[j]) * measured[k];
            }
            if (!clean) continue;
            const float p = static_cast<float>(static_cast<double>(sum) / c.norm);
            if (!(p > 0) || std::fabs(measured[centre] - static_cast<double>(p)) > limit * std::sqrt(static_cast<double>(p)))
                continue;
            y[centre] = measured[centre];
            restored[centre] = 1;
            work.push_back(centre);
        }
    }
}

}  // namespace

void OutliersCorrection(bool Groups, int Range, const TDynamicIntegerarray& Input, TDynamicIntegerarray& Output) {
    const Coefficients& c = CoefficientsOf(Groups, Range);
    Output = Input;
    CorrectOutliersInPlace(Output, c, Groups ? 5.0 : 4.0);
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
