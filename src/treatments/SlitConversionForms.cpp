#include "treatments/SlitConversionForms.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/NumberText.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/UserSettings.h"
#include "params/UserBatch.h"
#include "treatments/ConvertSlit.h"
#include "treatments/SlitConversion.h"

namespace qv {

namespace {

SlitEdit MakeEdit(double minimum, double maximum, int decimals, bool enabled = true) {
    SlitEdit edit;
    edit.Minimum = minimum;
    edit.Maximum = maximum;
    edit.Decimals = decimals;
    edit.Enabled = enabled;
    return edit;
}

std::string Joined(const TDynamicStringarray& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

void SlitEdit::Show(std::optional<double> value) {
    Value = value;
    Text = value ? FormatFixed(*value, Decimals) : "-";
    Written = Text;
    Clamped = false;
}

void SlitEdit::ShowText(std::string text) {
    Value.reset();
    Text = std::move(text);
    Written = Text;
    Clamped = false;
}

void SlitEdit::ShowClamped(std::optional<double> value) {
    const bool ranged = Minimum < Maximum;
    const bool outside = ranged && value && !(*value >= Minimum && *value <= Maximum);
    if (outside) value = std::isnan(*value) || *value < Minimum ? Minimum : Maximum;
    Show(value);
    Clamped = outside;
}

void SlitEdit::TakeShownValue() {
    double shown = 0;
    if (Value && TryStrToFloatPoint(Text, shown)) Value = shown;
}

// ---- Shared ------------------------------------------------------------------------------------

namespace {

// Text is the one the program had put into the edit when it was entered.
bool SlitTextUntouched(const std::string& Text, const std::optional<SlitEdit>& Entered) {
    return Entered && Entered->Text == Entered->Written && Text == Entered->Written;
}

}  // namespace

void TfrmSlitConversion::TakeSnapshot() {
    for (int i = 0; i < kFields; ++i) entered_[i] = EditOf(static_cast<SlitField>(i));
}

void TfrmSlitConversion::RestoreSnapshot() {
    for (int i = 0; i < kFields; ++i)
        if (entered_[i]) EditOf(static_cast<SlitField>(i)) = *entered_[i];
}

void TfrmSlitConversion::EnterEdit(SlitField Field) {
    focused_ = Field;
    SlitEdit& edit = EditOf(Field);
    edit.Clamped = false;  // entering an edit takes its warning colour away
    TakeSnapshot();
    RefreshView();
}

bool TfrmSlitConversion::LeaveEdit(SlitField Field) {
    const bool wasFocused = focused_ == Field;
    if (wasFocused) focused_.reset();
    SlitEdit& edit = EditOf(Field);
    const std::optional<SlitEdit>& entered = entered_[static_cast<int>(Field)];
    if (!edit.Enabled || (wasFocused && SlitTextUntouched(edit.Text, entered))) {
        // Nothing typed (or typed and taken back): the edits show what they showed, unread.
        if (wasFocused) RestoreSnapshot();
        RefreshView();
        SaveAsUntitled();
        return false;
    }
    double value = 0;
    const std::string text = Trim(edit.Text);
    const bool number = text.empty() || (TryStrToFloatPoint(text, value) && std::isfinite(value));
    bool clamped = false;
    // The edit just left, as read, when the others follow from it unchanged: it then keeps what
    // it shows (a crossover beyond 90 degrees stays itself, though the slit it gives is the one
    // of its supplement, which the stored set would show).
    std::optional<SlitEdit> read;
    std::string limit;
    if (number) {
        edit.ShowClamped(value);  // an emptied edit reads 0
        edit.TakeShownValue();
        clamped = edit.Clamped;
        read = edit;
        limit = edit.Text;
        if (HasScanValues()) Recompute(Field);
        for (int i = 0; i < kFields; ++i) {
            const SlitEdit& other = EditOf(static_cast<SlitField>(i));
            if (&other != &edit && other.Enabled && (other.Clamped || other.Text != other.Written)) read.reset();
        }
    } else if (edit.Value) {
        edit.Show(edit.Value);  // no number: the value the edit last held
    }
    SaveAsUntitled();
    // The edits show the stored set (a Single, with the decimals of each edit); an edit whose text
    // stays keeps its warning colour, the one just left keeps it in any case.
    bool wasClamped[kFields];
    std::string before[kFields];
    for (int i = 0; i < kFields; ++i) {
        wasClamped[i] = EditOf(static_cast<SlitField>(i)).Clamped;
        before[i] = EditOf(static_cast<SlitField>(i)).Text;
    }
    FillFormControls();
    for (int i = 0; i < kFields; ++i) {
        SlitEdit& e = EditOf(static_cast<SlitField>(i));
        if (e.Text == before[i] && wasClamped[i]) e.Clamped = true;
    }
    if (read && edit.Text != read->Text) edit = *read;
    // The warning colour marks the limit the typed number was taken as, while the edit shows it;
    // a value the stored set gives in its place is a valid one.
    if (clamped && edit.Text == limit) edit.Clamped = true;
    RefreshView();
    return clamped;
}

void TfrmSlitConversion::EditTyped(SlitField Field, const std::string& Text) {
    SlitEdit& edit = EditOf(Field);
    const std::optional<SlitEdit>& entered = entered_[static_cast<int>(Field)];
    if (focused_ == Field && SlitTextUntouched(Text, entered)) {
        RestoreSnapshot();  // back to the text it had: back to what every edit showed
        RefreshView();
        return;
    }
    edit.Text = Text;
    double value = 0;
    if (!TryStrToFloatPoint(Trim(Text), value) || !std::isfinite(value)) return;
    // A number beyond the edit's range is taken as it is typed for the others; the edit itself
    // holds the nearer limit, which leaving it shows and a set saved meanwhile stores.
    const double held = edit.Minimum < edit.Maximum ? std::clamp(value, edit.Minimum, edit.Maximum) : value;
    edit.Value = value;
    if (focused_ == Field && HasScanValues()) {
        Recompute(Field);
        RefreshView();
    }
    edit.Value = held;
}

bool ConfirmUsedSetDeletion(const SettingsStore& Store, const std::string& ActionName, const std::string& SetName,
                            bool UsedInAutomaticProcessing, const std::string& AutomaticQuestion) {
    const TDynamicStringarray batches =
        TColPSUserBatch::Create(Store)->GetBatchesUsingParameterSet(ActionName, SetName);
    auto ask = [](const std::string& text) { return AskWarning(text, mbYes | mbNo, mbYes) == mbYes; };
    if (!batches.empty() &&
        !ask(ResText(Res::SetUsedInBatches) + ": " + Joined(batches) + ". " + ResText(Res::SetUsedInBatchesContinue)))
        return false;
    return !UsedInAutomaticProcessing || ask(AutomaticQuestion);
}

void TfrmSlitConversion::btnDeleteClick() {
    const std::string set = SelectedSetName;
    TUserSettings& settings = UserSettings();
    const bool automatic =
        settings.DivSlitConversion == Direction() && SameText(settings.DivSlitConversionParameterSetName, set);
    if (!ConfirmUsedSetDeletion(SetsStore(), ActionName, set, automatic,
                                ResText(Res::SetUsedInAutomaticProcessing) + " " +
                                    ResText(Res::SetUsedInAutomaticProcessingContinue)))
        return;
    if (automatic) settings.DivSlitConversionParameterSetName = "Default";
    DeleteSelectedSet();
}

// ---- ADS to FDS --------------------------------------------------------------------------------

TfrmConvertADSToFDS::TfrmConvertADSToFDS(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmSlitConversion(ResText(Res::ConvertADSToFDSCaption), ResText(Res::ConvertADSToFDSAction),
                         EditOnly, Settings, Store),
      SampleLength(MakeEdit(0, 0, 1, false)),
      GonioRadius(MakeEdit(0, 0, 1, false)),
      FixedSlitSize(MakeEdit(kFixedSlitSizes.Minimum, kFixedSlitSizes.Maximum, 2)),
      FixedSlitSizeMm(MakeEdit(0.02, 10, 2, !EditOnly)),
      CrossoverPoint(MakeEdit(1, 178, 1, !EditOnly)) {
    ActionName = "actConvertADSToFDS";
    FixedSlitSize.Show(1);
    FixedSlitSizeMm.Show(1);
    CrossoverPoint.Show(1);
    if (EditOnly) {
        FixedSlitSizeMm.ShowText("-");
        CrossoverPoint.ShowText("-");
    }
}

void TfrmConvertADSToFDS::SetScanValues(float Radius, float Length, float Distance) {
    radius_ = Radius;
    length_ = Length;
    distance_ = Distance;
}

void TfrmConvertADSToFDS::FormShow() {
    if (HasScanValues()) {
        SampleLength.Show(length_);
        GonioRadius.Show(radius_);
    } else {
        SampleLength.ShowText(ResText(Res::TreatmentActual));
        GonioRadius.ShowText(ResText(Res::TreatmentActual));
    }
    TfrmSlitConversion::FormShow();
}

namespace {

// A computed crossover: clamped into its edit's range, except the 0 of one that cannot be reached.
void ShowCrossover(SlitEdit& edit, std::optional<double> crossover) {
    if (crossover && *crossover == 0) edit.Show(crossover);
    else edit.ShowClamped(crossover);
}

}  // namespace

void TfrmConvertADSToFDS::FromSlit(double alpha) {
    FixedSlitSizeMm.ShowClamped(SlitToMillimetres(alpha, distance_));
    ShowCrossover(CrossoverPoint, CrossoverFromSlit(alpha, radius_, length_));
}

void TfrmConvertADSToFDS::FillFormControls() {
    const double alpha = dynamic_cast<const TColPSConvertADSToFDS&>(*FobjParameterSets).GetFixedSlitSize();
    FixedSlitSize.Show(alpha);
    if (HasScanValues()) FromSlit(alpha);
    Filled();
    RefreshView();
}

void TfrmConvertADSToFDS::Recompute(SlitField Field) {
    switch (Field) {
        case SlitField::SlitSize:
            FromSlit(*FixedSlitSize.Value);
            break;
        case SlitField::SlitWidth:
            FixedSlitSize.ShowClamped(SlitFromMillimetres(*FixedSlitSizeMm.Value, distance_));
            ShowCrossover(CrossoverPoint, FixedSlitSize.Value ? CrossoverFromSlit(*FixedSlitSize.Value, radius_, length_)
                                                              : std::nullopt);
            break;
        case SlitField::Crossover:
            FixedSlitSize.ShowClamped(SlitFromCrossover(*CrossoverPoint.Value, radius_, length_));
            FixedSlitSizeMm.ShowClamped(FixedSlitSize.Value ? SlitToMillimetres(*FixedSlitSize.Value, distance_)
                                                            : std::nullopt);
            break;
        case SlitField::SampleLength:
            break;
    }
}

void TfrmConvertADSToFDS::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSConvertADSToFDS>();
    set->Name = Name;
    if (FixedSlitSize.Value) set->FixedSlitSize = static_cast<float>(*FixedSlitSize.Value);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

SlitEdit& TfrmConvertADSToFDS::EditOf(SlitField Field) {
    switch (Field) {
        case SlitField::SlitSize: return FixedSlitSize;
        case SlitField::SlitWidth: return FixedSlitSizeMm;
        case SlitField::Crossover: return CrossoverPoint;
        case SlitField::SampleLength: break;
    }
    return SampleLength;
}

// ---- FDS to ADS --------------------------------------------------------------------------------

TfrmConvertFDSToADS::TfrmConvertFDSToADS(TUserSettings& Settings, SettingsStore& Store, bool EditOnly)
    : TfrmSlitConversion(ResText(Res::ConvertFDSToADSCaption), ResText(Res::ConvertFDSToADSAction),
                         EditOnly, Settings, Store),
      FixedSlitSize(MakeEdit(0, 0, 2, false)),
      FixedSlitSizeMm(MakeEdit(0, 0, 2, false)),
      GonioRadius(MakeEdit(0, 0, 1, false)),
      SampleLength(MakeEdit(kIrradiatedLengths.Minimum, kIrradiatedLengths.Maximum, 1)),
      CrossoverPoint(MakeEdit(1, 178, 1, !EditOnly)) {
    ActionName = "actConvertFDSToADS";
    SampleLength.Show(10);
    CrossoverPoint.Show(1);
    if (EditOnly) CrossoverPoint.ShowText("-");
}

void TfrmConvertFDSToADS::SetScanValues(float Radius, float Distance, float Slit) {
    radius_ = Radius;
    distance_ = Distance;
    slit_ = Slit;
}

void TfrmConvertFDSToADS::FormShow() {
    if (HasScanValues()) {
        FixedSlitSize.Show(slit_);
        FixedSlitSizeMm.Show(SlitToMillimetres(slit_, distance_));
        GonioRadius.Show(radius_);
    } else {
        FixedSlitSize.ShowText(ResText(Res::TreatmentActual));
        FixedSlitSizeMm.ShowText(ResText(Res::TreatmentActual));
        GonioRadius.ShowText(ResText(Res::TreatmentActual));
    }
    TfrmSlitConversion::FormShow();
}

void TfrmConvertFDSToADS::FillFormControls() {
    const double length = dynamic_cast<const TColPSConvertFDSToADS&>(*FobjParameterSets).GetIrradiatedLength();
    SampleLength.Show(length);
    if (HasScanValues()) ShowCrossover(CrossoverPoint, CrossoverFromSlit(slit_, radius_, length));
    Filled();
    RefreshView();
}

void TfrmConvertFDSToADS::Recompute(SlitField Field) {
    if (Field == SlitField::SampleLength) {
        ShowCrossover(CrossoverPoint, CrossoverFromSlit(slit_, radius_, *SampleLength.Value));
    } else if (Field == SlitField::Crossover) {
        // A length that cannot be formed shows "-" and keeps the value the edit had.
        const std::optional<double> length = LengthFromCrossover(slit_, radius_, *CrossoverPoint.Value);
        if (length) {
            SampleLength.ShowClamped(length);
        } else {
            SampleLength.Text = "-";
        }
    }
}

void TfrmConvertFDSToADS::SaveFormControls(const std::string& Name) {
    auto set = std::make_unique<TPSConvertFDSToADS>();
    set->Name = Name;
    if (SampleLength.Value) set->IrradiatedLength = static_cast<float>(*SampleLength.Value);
    FobjParameterSets->StoreParameterSet(std::move(set), UserSettings());
}

SlitEdit& TfrmConvertFDSToADS::EditOf(SlitField Field) {
    switch (Field) {
        case SlitField::SampleLength: return SampleLength;
        case SlitField::Crossover: return CrossoverPoint;
        case SlitField::SlitSize: return FixedSlitSize;
        case SlitField::SlitWidth: break;
    }
    return FixedSlitSizeMm;
}

}  // namespace qv
