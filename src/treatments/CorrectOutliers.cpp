#include "treatments/CorrectOutliers.h"

#include <cmath>
#include <cstdint>
#include <span>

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

// One pass over every centre; spikes (Spikes) or dips.
void Pass(TDynamicIntegerarray& y, const Coefficients& c, double limit, bool spikes) {
    const std::size_t width = c.values.size();
    if (y.size() < width) return;
    const std::size_t half = width / 2;  // the centre's offset in the window
    for (std::size_t first = 0; first + width <= y.size(); ++first) {
        std::int64_t sum = 0;
        for (std::size_t j = 0; j < width; ++j) sum += static_cast<std::int64_t>(c.values[j]) * y[first + j];
        const float p = static_cast<float>(static_cast<double>(sum) / c.norm);
        if (!(p > 0)) continue;
        std::int32_t& centre = y[first + half];
        const double deviation = spikes ? centre - static_cast<double>(p) : static_cast<double>(p) - centre;
        if (deviation > limit * std::sqrt(static_cast<double>(p))) centre = RoundToInt32(p);
    }
}

}  // namespace

void OutliersCorrection(bool Groups, int Range, const TDynamicIntegerarray& Input, TDynamicIntegerarray& Output) {
    const Coefficients& c = CoefficientsOf(Groups, Range);
    Output = Input;
    const double limit = Groups ? 5.0 : 4.0;
    Pass(Output, c, limit, true);
    Pass(Output, c, limit, false);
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
