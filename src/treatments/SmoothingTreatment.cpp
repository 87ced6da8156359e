#include "treatments/SmoothingTreatment.h"

#include <algorithm>
#include <cmath>

#include "core/Conversion.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/SetTexts.h"
#include "numerics/FftSmoothing.h"
#include "numerics/Smoothing.h"

namespace qv {

// ---- Parameter set ---------------------------------------------------------------------------

std::unique_ptr<TPSSmoothing> TPSSmoothing::CreateFromString(const std::string& Name, const std::string& ValueText) {
    auto set = std::make_unique<TPSSmoothing>();
    set->Name = Name;
    set->ReadBaseFields(ValueText);
    set->PolynomialType = IntToPolynomialType(GetIntegerValue(3, ValueText));
    set->ConvolutionRange = IntToSmoothConvolutionRange(GetIntegerValue(4, ValueText));
    set->Degree = GetIntegerValue(5, ValueText);
    CheckStoredValue(set->Degree, kSmoothingDegrees, Name, ResText(Res::DegreeOfSmoothing));
    set->UseFFT = GetBooleanValue(6, ValueText);
    return set;
}

std::string TPSSmoothing::GetInfo() const {
    std::string info = ResText(Res::TypeOfSmoothing) + " = ";
    if (UseFFT) {
        info += ResText(Res::SmoothingFastFourier) + ";" + ResText(Res::DegreeOfSmoothing) + " = " +
                std::to_string(Degree) + ";";
    } else {
        info += ResText(Res::SmoothingPolynomial) + ";" + ResText(Res::PolynomialTypeCaption) + " = " +
                PolynomialTypeToStr(PolynomialType) + ";" + ResText(Res::ConvolutionRange) + " = " +
                std::to_string(SmoothConvolutionRangeToInt(ConvolutionRange)) + ";";
    }
    return QuoteParameterValues(info + ModificationInfo());
}

std::string TPSSmoothing::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendIntField(text, PolynomialTypeToInt(PolynomialType));
    AppendIntField(text, SmoothConvolutionRangeToInt(ConvolutionRange));
    AppendIntField(text, Degree);
    AppendBoolField(text, UseFFT);
    return text;
}

std::unique_ptr<TParameterSet> TPSSmoothing::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSSmoothing>(*this);
    copy->Name = Name;
    return copy;
}

// ---- Treatment -------------------------------------------------------------------------------

TSmoothing::TSmoothing(const WorkContext& Context) : TTreatment(Context) {
    FobjColParameterSet = TColPSSmoothing::CreateBuiltIn();
}

void TSmoothing::CheckPointCount(std::size_t Count) const {
    const auto& sets = static_cast<const TColPSSmoothing&>(*FobjColParameterSet);
    if (sets.GetUseFFT()) return;
    if (Count < static_cast<std::size_t>(SmoothConvolutionRangeToInt(sets.GetConvolutionRange())))
        throw Exception(ResText(Res::ConvolutionRangeTooLarge));
}

void TSmoothing::CalcNewIntensities(TDynamicIntegerarray& counts) const {
    const auto& sets = static_cast<const TColPSSmoothing&>(*FobjColParameterSet);
    if (sets.GetUseFFT()) {
        SmoothFFT(counts, sets.GetDegree());
        return;
    }
    // A scan shorter than the window is refused, in the dialog (whose guard shows the message) as
    // in a batch step (which is then not executed).
    CheckPointCount(counts.size());
    const int points = SmoothConvolutionRangeToInt(sets.GetConvolutionRange());
    // Stored sets may name windows for which the type has no filter: refused in plain words.
    if (sets.GetPolynomialType() == ptQuintic && points == 5) throw Exception(ResText(Res::QuinticFivePoints));
    if (sets.GetPolynomialType() == ptLowPass && points != kLowPassPoints)
        throw Exception(ResText(Res::LowPassThirteenPoints));
    SmoothCounts(counts, static_cast<std::uint8_t>(sets.GetPolynomialType()), FStartPositionOrg, FStepOrg,
                 FEndPositionOrg, static_cast<std::uint8_t>(sets.GetConvolutionRange()), Operation());
}

void TSmoothing::TreatESD() {
    if (FudtESD.empty()) return;
    TDynamicIntegerarray smoothed = FudtIntensitiesOrg;
    CalcNewIntensities(smoothed);
    for (std::size_t i = 0; i < smoothed.size() && i < FudtESD.size(); ++i)
        if (smoothed[i] != FudtIntensitiesOrg[i]) FudtESD[i] = std::sqrt(static_cast<float>(std::max(0, smoothed[i])));
}

void TSmoothing::TreatPeaks() {
    // Replace after a refused preview: the heights do not follow counts that were not smoothed.
    if (!FudtPeaks.empty()) CheckPointCount(FudtIntensitiesOrg.size());
    for (TreatmentPeak& peak : FudtPeaks) {
        const auto index = PeakPointIndex(peak.Position, FStartPosition, FStep, FudtIntensities.size());
        if (!index) continue;
        peak.Height = static_cast<float>(FudtIntensities[*index]) - peak.Background;
    }
}

// ---- Dialog logic ----------------------------------------------------------------------------

TfrmSmoothing::TfrmSmoothing(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmTreatment(ResText(Res::SmoothingCaption), ResText(Res::SmoothAction), EditOnly, Settings, Store) {
    ActionName = "actSmoothing";
}

int TfrmSmoothing::TrackBarOf(int DegreeOrPosition) {
    return static_cast<int>(kSmoothingDegrees.Maximum) - DegreeOrPosition;
}

void TfrmSmoothing::FillRangeList(int points) {
    RangeItems.clear();
    if (PolynomialTypeIndex == 2) RangeItems.push_back(kLowPassPoints);
    else
        for (int p = PolynomialTypeIndex == 1 ? 7 : 5; p <= 25; p += 2) RangeItems.push_back(p);
    RangeIndex = 0;
    for (std::size_t i = 0; i < RangeItems.size(); ++i)
        if (RangeItems[i] == points) RangeIndex = static_cast<int>(i);
}

void TfrmSmoothing::FillFormControls() {
    const auto& sets = dynamic_cast<const TColPSSmoothing&>(*FobjParameterSets);
    PolynomialTypeIndex = PolynomialTypeToInt(sets.GetPolynomialType());
    Degree = sets.GetDegree();
    TrackBarPosition = TrackBarOf(Degree);
    Page = sets.GetUseFFT() ? 1 : 0;
    const int points = SmoothConvolutionRangeToInt(sets.GetConvolutionRange());
    FillRangeList(points);
    // A quintic set with 5 points shows 7, a low-pass set of another width 13, and is stored so
    // at once.
    if (RangeItems[static_cast<std::size_t>(RangeIndex)] != points) SaveAsUntitled();
    else RefreshView();
}

void TfrmSmoothing::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSSmoothing>();
    set->Name = Name;
    set->PolynomialType = IntToPolynomialType(PolynomialTypeIndex);
    set->ConvolutionRange = IntToSmoothConvolutionRange(RangeItems[static_cast<std::size_t>(RangeIndex)]);
    set->Degree = Degree;
    set->UseFFT = Page == 1;
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

void TfrmSmoothing::TypeClick(int Index) {
    const int points = RangeItems.empty() ? 7 : RangeItems[static_cast<std::size_t>(RangeIndex)];
    PolynomialTypeIndex = std::clamp(Index, 0, 2);
    FillRangeList(points);
    if (typeFocused_) SaveAsUntitled();
    else RefreshView();
}

void TfrmSmoothing::RangeChange(int Index) {
    if (Index < 0 || Index >= static_cast<int>(RangeItems.size())) return;
    RangeIndex = Index;
    SaveAsUntitled();
}

void TfrmSmoothing::PageChange(int NewPage) {
    Page = NewPage == 1 ? 1 : 0;
    SaveAsUntitled();
}

void TfrmSmoothing::TrackBarChange(int Position) {
    TrackBarPosition = std::clamp(Position, 0, TrackBarOf(static_cast<int>(kSmoothingDegrees.Minimum)));
    Degree = TrackBarOf(TrackBarPosition);
    if (trackFocused_) SaveAsUntitled();
    else RefreshView();
}

}  // namespace qv
