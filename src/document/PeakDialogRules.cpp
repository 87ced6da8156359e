/*
 * Holds the logic behind two peak dialogs without any widgets: one includes or excludes the peaks
 * that meet a condition, the other edits the values of a single peak. In the first,
 * PropertyChanged sets up the operators and choices, Ok applies the condition to the table, and
 * GetDescription puts it into words. In the second, Show copies a table row into fields, the
 * change methods keep dependent fields in step and raise flags, and Ok writes back only the
 * flagged fields. Table rows count from 1.
 */
#include "document/PeakDialogRules.h"

#include <algorithm>
#include <cmath>

#include "core/Anodes.h"
#include "core/EnumTables.h"
#include "core/NumberText.h"
#include "core/SetTexts.h"

namespace qv {

float AssignmentWavelength(std::int32_t Status, float KAlpha1, float KAlpha2, float Ratio) {
    if (Status == 2) return KAlpha2;
    if (Status == 3 && Ratio + 1 != 0) return (Ratio * KAlpha2 + KAlpha1) / (Ratio + 1);
    return KAlpha1;
}

namespace {

// A missing time per step (below 1e-6) counts as 1, as in the peak list.
double PerSecond(float time) { return time < 1e-6f ? 1.0 : static_cast<double>(time); }

constexpr double kDegree = 3.14159265358979323846 / 180.0;

}  // namespace

// ---- Set Peak Status ---------------------------------------------------------------------------

const std::vector<std::string>& TSetPeakStatusRules::PropertyNames() {
    // The order is binding: a position in this list is the Property index that PropertyDecimals
    // and PeakValue switch on, so an entry added or moved here has to be matched there.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (EnmPeakListEntry e : {peDSpacing, peAngle, peHeightCTS, peHeightCPS, peRelIntensity, peBackgrCTS, peAreaCTS,
                                   peAreaCPS, peShape, peFwhm, peKA2KA1Ratio, peTipWidth, peSignificance, peKAlphaStatus,
                                   peMatched})
            n.push_back(PeakListEntryName(e));
        return n;
    }();
    return names;
}

int TSetPeakStatusRules::PropertyDecimals(int Property) {
    switch (Property) {
        case 0: return 5;
        case 1: case 8: case 9: case 10: case 11: return 4;
        default: return 2;
    }
}

// The positions match Status, where 0 means include.
const std::vector<std::string>& TSetPeakStatusRules::StatusNames() {
    static const std::vector<std::string> names{"Included", "Excluded"};
    return names;
}

// A property with fixed choices allows only "=", so the operator is set to index 2 and disabled. A
// numeric one offers "<" and ">" and starts at "<". An index out of range is moved to the nearest
// valid one.
void TSetPeakStatusRules::PropertyChanged(int Index) {
    Property = std::clamp(Index, 0, kPropertyCount - 1);
    if (Property == kAssignment || Property == kMatched) {
        // The position of a choice is the code that Ok compares with ALPHA2, so the order must
        // stay: 2 is "Pure KA2", which is also preselected.
        Choices = Property == kAssignment ? std::vector<std::string>{"Undefined", "Pure KA1", "Pure KA2", "KA1 + KA2"}
                                          : std::vector<std::string>{"False", "True"};
        Choice = Property == kAssignment ? 2 : 1;
        Operators = {"<", ">", "="};
        Operator = 2;
        OperatorEnabled = false;
        ChoiceVisible = true;
    } else {
        ValueDecimals = PropertyDecimals(Property);
        Choices.clear();
        Operators = {"<", ">"};
        Operator = 0;
        OperatorEnabled = true;
        ChoiceVisible = false;
    }
}

// Covers the numeric properties only; the two with choices are compared directly in Ok. The
// relative intensity needs largestHeight_, which Ok works out before its first call.
double TSetPeakStatusRules::PeakValue(std::int32_t i) const {
    const TPeakTable& p = Peaks;
    switch (Property) {
        // Each peak is converted with the wavelength of its own assignment, so two peaks at the
        // same angle can have different d-spacings.
        case 0: return TwoThetaToD(p.TWOTHETA[i], AssignmentWavelength(p.ALPHA2[i], KAlpha1, KAlpha2, Ratio));
        case 1: return p.TWOTHETA[i];
        case 2: return p.PEAKHEIGHT[i];
        case 3: return p.PEAKHEIGHT[i] / PerSecond(TimePerStep);
        // Without a positive height every relative intensity is 0.
        case 4: return largestHeight_ > 0 ? p.PEAKHEIGHT[i] / largestHeight_ * 100.0 : 0.0;
        case 5: return p.PEAKBACKGR[i];
        case 6: return p.AREA[i];
        case 7: return p.AREA[i] / PerSecond(TimePerStep);
        case 8: return p.SHAPE[i];
        case 9: return p.FWHM[i];
        case 10: return p.ALPHA[i];
        case 11: return p.TIPWIDTH[i];
        case 12: return p.SIGNIFICANCE[i];
        default: return 0;
    }
}

// Applies the condition to rows 1 to n. Both comparisons are strict, so a peak whose value equals
// the limit matches neither "<" nor ">".
void TSetPeakStatusRules::Ok() {
    const std::int32_t n = std::clamp(Peaks.NOOFPEAKS, 0, kMaxPeaks);
    const bool include = Status == 0;
    // Has to be complete before the matching loop, as PeakValue divides by it: with heights of 50
    // and 200 the first peak has a relative intensity of 25.
    largestHeight_ = 0;
    for (std::int32_t i = 1; i <= n; ++i) largestHeight_ = std::max(largestHeight_, static_cast<double>(Peaks.PEAKHEIGHT[i]));
    // A complete evaluation first gives every peak the opposite status, so those that do not match
    // end up with it. Without it they keep the status they had.
    if (CompleteEvaluation)
        for (std::int32_t i = 1; i <= n; ++i) Peaks.INCLUDED[i] = !include;
    for (std::int32_t i = 1; i <= n; ++i) {
        bool match = false;
        if (Property == kAssignment) match = Peaks.ALPHA2[i] == Choice;
        else if (Property == kMatched) match = Peaks.MATCHED[i] == (Choice == 1);
        else if (Operator == 0) match = PeakValue(i) < Value;
        else match = PeakValue(i) > Value;
        if (match) Peaks.INCLUDED[i] = include;
    }
}

// Relies on Property being a valid index, as PropertyChanged leaves it. A numeric limit is quoted
// from ValueText while Ok compares with Value, so the caller has to set the two together.
std::string TSetPeakStatusRules::GetDescription() const {
    const bool choice = Property == kAssignment || Property == kMatched;
    const std::string value = choice ? (Choice >= 0 && Choice < static_cast<int>(Choices.size()) ? Choices[static_cast<std::size_t>(Choice)] : "")
                                     : ValueText;
    const std::string text = "Set Peak Status;Complete evaluation = " + std::string(CompleteEvaluation ? "Yes" : "No") +
                             ";Action = Set peaks with: " + PropertyNames()[static_cast<std::size_t>(Property)] + " " +
                             Operators[static_cast<std::size_t>(std::clamp(Operator, 0, static_cast<int>(Operators.size()) - 1))] +
                             " " + value + " to " + StatusNames()[Status == 0 ? 0 : 1] + ";";
    return QuoteParameterValues(text);
}

// ---- Edit Peak Parameters ----------------------------------------------------------------------

const std::vector<std::string>& TEditPeakParametersRules::KAlphaStatusNames() {
    static const std::vector<std::string> names{"Undefined", "Pure K-Alpha1", "Pure K-Alpha2", "K-A-mixed"};
    return names;
}

// Decides whether the K-alpha assignment can be edited and whether UpdateAngles shows anything; on
// other axes both texts stay empty.
bool TEditPeakParametersRules::TwoThetaAxis() const {
    return ScanAxis == 0 || ScanAxis == 1 || ScanAxis == 2 || ScanAxis == 11;
}

// Loads the row and derives everything shown from it. Must run before any change method, because
// it sets the reference values that the area and height conversions use.
void TEditPeakParametersRules::Show() {
    const int axis = ScanAxis <= 12 ? ScanAxis : 12;
    // FWHM is tip width times this factor; one that is not positive counts as 1, so the divisions
    // below hold. A factor of 2 turns the FWHM limits 0.01 and 5 into tip widths of 0.005 and 2.5.
    const float factor = TipWidthToFwhm > 0 ? TipWidthToFwhm : 1;
    PositionMin = ScanStart;
    PositionMax = ScanEnd;
    FwhmMin = 0.01f;
    FwhmMax = 5;
    TipWidthMin = 0.01f / factor;
    TipWidthMax = 5 / factor;

    const std::string areaCts = ScanAxisCaption(axis, acAreaCts), areaCps = ScanAxisCaption(axis, acAreaCps);
    SumNetCtsLabel = "Sum of net " + areaCts + ":";
    SumNetCpsLabel = "Sum of net " + areaCps + ":";
    SumBackCtsLabel = "Sum of bgr. " + areaCts + ":";
    SumBackCpsLabel = "Sum of bgr. " + areaCps + ":";
    SumTotalCtsLabel = "Sum of total " + areaCts + ":";
    SumTotalCpsLabel = "Sum of total " + areaCps + ":";
    PositionLabel = "&" + ScanAxisCaption(axis, acPos) + ":";
    FwhmLabel = "&" + ScanAxisCaption(axis, acFwhm) + ":";
    TipWidthLabel = "&" + ScanAxisCaption(axis, acTipWidth) + ":";
    AreaLabel = "&" + areaCts + ":";

    // Ok clamps the number the same way, so it writes to the row read here as long as PeakNumber
    // stays unchanged in between.
    const std::int32_t i = std::clamp(PeakNumber, 1, kMaxPeaks);
    const TPeakTable& p = Peaks;
    SourceName = p.SOURCE[i] < kPeakOriginCount ? PeakOriginText(p.SOURCE[i]) : std::string();
    AssignmentEnabled = TwoThetaAxis();
    KAlphaStatus = std::clamp(p.ALPHA2[i], 0, 3);
    Position = p.TWOTHETA[i];
    Fwhm = p.FWHM[i];
    Area = p.AREA[i];
    Included = p.INCLUDED[i];
    Shape = p.SHAPE[i];
    Height = p.PEAKHEIGHT[i];
    Background = p.PEAKBACKGR[i];
    Significance = p.SIGNIFICANCE[i];
    TipWidth = p.TIPWIDTH[i];
    // The peak as loaded, kept apart from the edited fields: its area, height and FWHM fix the
    // ratio for all later conversions.
    shownArea_ = Area, shownHeight_ = Height, shownFwhm_ = Fwhm;
    // The base of the relative intensity is the one of the peak list: the stored maximum raised
    // to the strongest peak of the table. The stored value alone may be the strongest peak of a
    // zoomed graphics window, which would make the shown intensity depend on the zoom.
    heightBase_ = p.PEAKHEIGHTMAX;
    for (std::int32_t k = 1; k <= std::clamp(p.NOOFPEAKS, 0, kMaxPeaks); ++k)
        heightBase_ = std::max(heightBase_, p.PEAKHEIGHT[k]);
    // These two read Height, heightBase_, Position and KAlphaStatus, so they come after those are
    // set.
    UpdateRelativeIntensity();
    UpdateAngles();

    // The sums run over all peaks of the table, excluded ones too, and are taken from the stored
    // values, so they do not follow edits that are still in progress.
    SumNetCts = SumNetCps = SumBackCts = SumBackCps = 0;
    const double time = PerSecond(TimePerStep);
    PeakCount = std::clamp(p.NOOFPEAKS, 0, kMaxPeaks);
    for (std::int32_t k = 1; k <= PeakCount; ++k) {
        SumNetCts += p.AREA[k];
        SumNetCps += p.AREA[k] / time;
        SumBackCts += p.PEAKBACKGR[k];
        SumBackCps += p.PEAKBACKGR[k] / time;
    }
    SumTotalCts = SumNetCts + SumBackCts;
    SumTotalCps = SumNetCps + SumBackCps;
    Matched = p.MATCHED[i];
    // Cleared last, so that Ok writes only what changes from here on.
    flags_ = {};
    Description.clear();
}

// A base of 0 gives infinity or NaN, shown as 0. The base stays fixed while the user types, so the
// result may exceed 100: a height of 300 on a base of 200 gives 150.
void TEditPeakParametersRules::UpdateRelativeIntensity() {
    const double r = static_cast<double>(Height) * 100.0 / static_cast<double>(heightBase_);
    RelativeIntensity = std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

// Uses half of Position as the angle and Bragg's law, d = wavelength / (2 sin). At a position of
// 60 the sine is 0.5, so the square reads 0.25000 and a wavelength of 1.5406 gives a d-spacing of
// 1.54060. At positions of 1 or less the d-spacing stays blank.
void TEditPeakParametersRules::UpdateAngles() {
    SineSquareText.clear();
    DSpacingText.clear();
    if (!TwoThetaAxis()) return;
    const double s = std::sin(Position / 2.0 * kDegree);
    SineSquareText = FormatFixed(s * s, 5);
    if (Position > 1 && s != 0)
        DSpacingText = FormatFixed(AssignmentWavelength(KAlphaStatus, KAlpha1, KAlpha2, Ratio) / 2.0 / s, 5);
}

void TEditPeakParametersRules::PositionChanged(float Value) {
    Position = Value;
    flags_[fPosition] = true;
    UpdateAngles();
}

// The assignment selects the wavelength, so the d-spacing has to be worked out again.
void TEditPeakParametersRules::AssignmentChanged(std::int32_t Status) {
    KAlphaStatus = std::clamp(Status, 0, 3);
    flags_[fAssignment] = true;
    UpdateAngles();
}

// `Source` names the field the change came from, which is then not recomputed; this keeps a typed
// value from being overwritten by its own rounded conversion and ends the chain of updates. A new
// width leads to a new area.
void TEditPeakParametersRules::SetFwhm(float Value, From Source) {
    Fwhm = Value;
    flags_[fFwhm] = true;
    const float factor = TipWidthToFwhm > 0 ? TipWidthToFwhm : 1;
    if (Source != From::TipWidth) TipWidth = Fwhm / factor;
    if (Source != From::Area) SetArea(AreaOfShownPeak(), From::Fwhm);
}

void TEditPeakParametersRules::SetArea(float Value, From Source) {
    Area = Value;
    flags_[fArea] = true;
    // Skipped when the height was the input. With a ratio of 1.25 and an FWHM of 0.4, an area of
    // 100 gives a height of 100 / 0.5 = 200. At a width of 0 the height stays as it is instead of
    // being divided by zero.
    if (Source != From::Height && Fwhm > 0)
        Height = static_cast<float>(Area / (AreaRatio(shownArea_, shownHeight_, shownFwhm_) * Fwhm));
    UpdateRelativeIntensity();
}

// The area of the shown peak at the height and FWHM in the edits. The ratio of its area to its
// height times its FWHM is the one the peak had when shown, whatever the user has typed on the
// way: a value passing through 0 digit by digit does not reset it.
float TEditPeakParametersRules::AreaOfShownPeak() const {
    return AreaAfterHeightOrWidthChange(shownArea_, shownHeight_, shownFwhm_, Height, Fwhm);
}

void TEditPeakParametersRules::FwhmChanged(float Value) { SetFwhm(Value, From::User); }

// The flag raised by SetFwhm covers both widths, so Ok stores the tip width along with the FWHM.
void TEditPeakParametersRules::TipWidthChanged(float Value) {
    TipWidth = Value;
    SetFwhm(Value * (TipWidthToFwhm > 0 ? TipWidthToFwhm : 1), From::TipWidth);
}

void TEditPeakParametersRules::AreaChanged(float Value) { SetArea(Value, From::User); }

void TEditPeakParametersRules::HeightChanged(float Value) {
    // Set first, because AreaOfShownPeak reads the new height.
    Height = Value;
    SetArea(AreaOfShownPeak(), From::Height);
}

void TEditPeakParametersRules::StatusChanged(bool IsIncluded) {
    Included = IsIncluded;
    flags_[fStatus] = true;
}

void TEditPeakParametersRules::ShapeChanged(float Value) {
    Shape = Value;
    flags_[fShape] = true;
}

void TEditPeakParametersRules::BackgroundChanged(float Value) {
    Background = Value;
    flags_[fBackground] = true;
}

void TEditPeakParametersRules::SignificanceChanged(float Value) {
    Significance = Value;
    flags_[fSignificance] = true;
}

// Writes whole groups: a change of width also raises the area flag, so editing the FWHM of peak 3
// gives "Peak number = 3;FWHM / Tip width changed;Net area / Peak height changed;". With no flag
// raised the table stays untouched and Description empty, which tells the caller that nothing
// changed.
void TEditPeakParametersRules::Ok() {
    Description.clear();
    const std::int32_t i = std::clamp(PeakNumber, 1, kMaxPeaks);
    TPeakTable& p = Peaks;
    const auto add = [this](const char* message) { Description += std::string(message) + ";"; };
    if (flags_[fPosition]) add("Position changed"), p.TWOTHETA[i] = Position;
    if (flags_[fFwhm]) add("FWHM / Tip width changed"), p.FWHM[i] = Fwhm, p.TIPWIDTH[i] = TipWidth;
    if (flags_[fArea]) add("Net area / Peak height changed"), p.AREA[i] = Area, p.PEAKHEIGHT[i] = Height;
    if (flags_[fStatus]) add("Included status changed"), p.INCLUDED[i] = Included;
    if (flags_[fShape]) add("Shape parameter changed"), p.SHAPE[i] = Shape;
    if (flags_[fAssignment]) add("KAlpha status changed"), p.ALPHA2[i] = KAlphaStatus;
    if (flags_[fBackground]) add("Background changed"), p.PEAKBACKGR[i] = Background;
    if (flags_[fSignificance]) add("Significance changed"), p.SIGNIFICANCE[i] = Significance;
    if (!Description.empty()) Description = "Peak number = " + std::to_string(i) + ";" + Description;
}

}  // namespace qv
