#include "treatments/CorrectOutliers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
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

// One pass over every centre of Y in increasing order, in place: a spike pass replaces a point
// above its prediction P by more than Limit·√P, a dip pass one below it; P > 0 only. P is the
// integer sum of the window divided in floating point, kept in single precision. Marks the points
// it replaces in Changed when given. Only the centres First..Last when given.
void OutlierPass(TDynamicIntegerarray& y, const Coefficients& c, double limit, bool spikes, std::vector<char>* changed,
                 std::size_t first = 0, std::size_t last = SIZE_MAX) {
    const std::size_t width = c.values.size();
    const std::size_t half = width / 2;
    const std::int32_t* k = c.values.data();
    const double reciprocal = 1.0 / c.norm;
    // Far from the limit a product with the reciprocal decides; near it, the exact quotient.
    const double nearLimit = 0.8 * limit * limit;
    for (std::size_t centre = std::max(first, half); centre + half < y.size() && centre <= last; ++centre) {
        const std::int32_t* window = y.data() + (centre - half);
        std::int64_t sum = 0;
        for (std::size_t j = 0; j < width; ++j) sum += static_cast<std::int64_t>(k[j]) * window[j];
        if (sum <= 0) continue;
        const double rough = static_cast<double>(sum) * reciprocal;
        const double roughExcess = spikes ? y[centre] - rough : rough - y[centre];
        if (roughExcess <= 0 || roughExcess * roughExcess <= nearLimit * rough) continue;
        const float p = static_cast<float>(static_cast<double>(sum) / c.norm);
        if (!(p > 0)) continue;
        const double excess = spikes ? y[centre] - static_cast<double>(p) : static_cast<double>(p) - y[centre];
        if (excess > limit * std::sqrt(static_cast<double>(p))) {
            y[centre] = RoundToInt32(p);
            if (changed) (*changed)[centre] = 1;
        }
    }
}

// Where the count at X stands against the two points beside it: Above (Below) is set when it lies
// above (below) both by more than Limit·√count of each. False at an end.
bool OutlierSides(const TDynamicIntegerarray& y, std::size_t x, double limit, bool& above, bool& below) {
    if (x == 0 || x + 1 >= y.size()) return false;
    above = below = true;
    for (std::size_t k : {x - 1, x + 1}) {
        const double margin = limit * std::sqrt(static_cast<double>(std::max(y[k], 1)));
        above = above && y[x] - static_cast<double>(y[k]) > margin;
        below = below && y[k] - static_cast<double>(y[x]) > margin;
    }
    return true;
}

// A clear dip: below both points beside it.
bool OutlierClearDip(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    bool above = false, below = false;
    return OutlierSides(y, x, limit, above, below) && below;
}

// A point that stands out: above or below both points beside it, or at an end.
bool OutlierStandsOut(const TDynamicIntegerarray& y, std::size_t x, double limit) {
    bool above = false, below = false;
    return !OutlierSides(y, x, limit, above, below) || above || below;
}

// Corrects Y in place: the spike pass, then the dip pass. A dip that the spike pass has not yet
// seen corrected drags the predictions of the good points whose windows hold it, so that the spike
// pass may take them for spikes and lower them (and the lowered points drag their own neighbours).
// After the passes, such a lowered point gets its measured count back where the dip is proven to
// be the cause, and nothing else is changed:
// - the dip: a point only the dip pass replaced, whose measured count stands clearly below both
//   points beside it;
// - the stretch: the passes run the other way round (dips first) change nothing near the point
//   (within a window's reach of the points either order changes) but such dips;
// - the point: only the spike pass lowered it; the dips-first run leaves it; it reaches such a dip
//   through its window, directly or through points given back; neither it nor any other point of
//   its window but the dips stands clearly above or below both points beside it; and its measured
//   count lies at or above its prediction from the measured counts, and within the limit, with
//   each dip anywhere between the values the two orders give it.
// Every other point, and every outlier, keeps the passes' result.
void CorrectOutliersInPlace(TDynamicIntegerarray& y, const Coefficients& c, double limit) {
    const std::size_t width = c.values.size();
    if (y.size() < width) return;
    const std::size_t half = width / 2;
    const std::size_t n = y.size();
    const TDynamicIntegerarray measured = y;
    std::vector<char> spikes(n, 0), dips(n, 0);
    OutlierPass(y, c, limit, true, &spikes);
    OutlierPass(y, c, limit, false, &dips);

    bool anyDip = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (spikes[i] && dips[i]) spikes[i] = dips[i] = 0;  // changed by both: kept as the passes leave it
        anyDip = anyDip || dips[i];
    }
    if (!anyDip) return;
    std::vector<char> seeds(n, 0);
    std::vector<std::size_t> work;
    for (std::size_t i = 0; i < n; ++i)
        if (dips[i] && OutlierClearDip(measured, i, limit)) {
            seeds[i] = 1;
            work.push_back(i);
        }
    if (work.empty()) return;

    // The dips-first run, over each stretch the passes changed around a dip and two windows beyond.
    TDynamicIntegerarray dipsFirst = measured;
    std::vector<std::pair<std::size_t, std::size_t>> stretches;
    for (std::size_t i = 0; i < n;) {
        if (y[i] == measured[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool hasSeed = false;
        for (std::size_t j = i; j < n && j <= end + width; ++j)
            if (y[j] != measured[j]) {
                end = j;
                hasSeed = hasSeed || seeds[j];
            }
        if (hasSeed) {
            const std::size_t from = i > 2 * width ? i - 2 * width : 0;
            const std::size_t to = std::min(end + 2 * width, n - 1);
            if (!stretches.empty() && from <= stretches.back().second + 1) stretches.back().second = to;
            else stretches.emplace_back(from, to);
        }
        i = end + 1;
    }
    for (auto [from, to] : stretches) {
        OutlierPass(dipsFirst, c, limit, false, nullptr, from, to);
        OutlierPass(dipsFirst, c, limit, true, nullptr, from, to);
    }

    // Stretches of points changed by either order, joined where closer than a window's reach; a
    // stretch is plain when the dips-first run changes nothing in it but the dips.
    std::vector<char> plain(n, 0);
    for (std::size_t i = 0; i < n;) {
        if (y[i] == measured[i] && dipsFirst[i] == measured[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool isPlain = true;
        for (std::size_t j = i; j < n && j <= end + half; ++j) {
            if (y[j] == measured[j] && dipsFirst[j] == measured[j]) continue;
            end = j;
            if (dipsFirst[j] != measured[j] && !seeds[j]) isPlain = false;
        }
        for (std::size_t j = i; j <= end; ++j) plain[j] = isPlain;
        i = end + 1;
    }

    std::vector<std::ptrdiff_t> offsets;  // the window positions that weigh in a prediction
    for (std::size_t j = 0; j < width; ++j)
        if (c.values[j] != 0) offsets.push_back(static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(half));
    const auto lastCentre = static_cast<std::ptrdiff_t>(n - 1 - half);
    std::vector<char> restored(n, 0);
    while (!work.empty()) {
        const auto source = static_cast<std::ptrdiff_t>(work.back());
        work.pop_back();
        for (std::ptrdiff_t offset : offsets) {
            const std::ptrdiff_t at = source + offset;
            if (at < static_cast<std::ptrdiff_t>(half) || at > lastCentre) continue;
            const auto centre = static_cast<std::size_t>(at);
            if (!spikes[centre] || restored[centre] || !plain[centre] || dipsFirst[centre] != measured[centre] ||
                OutlierStandsOut(measured, centre, limit))
                continue;
            bool clear = true;
            std::int64_t low = 0, high = 0;  // the prediction's sum with the dips at either value
            for (std::size_t j = 0; j < width && clear; ++j) {
                const std::size_t k = centre - half + j;
                if (c.values[j] == 0) continue;
                if (seeds[k]) {
                    const std::int64_t a = static_cast<std::int64_t>(c.values[j]) * dipsFirst[k];
                    const std::int64_t b = static_cast<std::int64_t>(c.values[j]) * y[k];
                    low += std::min(a, b);
                    high += std::max(a, b);
                } else if (dipsFirst[k] != measured[k] || OutlierStandsOut(measured, k, limit)) {
                    clear = false;
                } else {
                    low += static_cast<std::int64_t>(c.values[j]) * measured[k];
                    high += static_cast<std::int64_t>(c.values[j]) * measured[k];
                }
            }
            for (std::int64_t sum : {low, high}) {
                const float p = static_cast<float>(static_cast<double>(sum) / c.norm);
                const double excess = measured[centre] - static_cast<double>(p);
                if (!(p > 0) || excess < 0 || excess > limit * std::sqrt(static_cast<double>(p))) clear = false;
            }
            if (!clear) continue;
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
