#pragma once
// The logic of the two divergence-slit conversion dialogs (the Qt layer renders them).
//
// Convert ADS To FDS: read-only irradiated length and goniometer radius of the scan; under
// "Targets" the fixed slit size (degrees), the same slit as a width in mm and the crossover point
// (degrees Omega); typing in one of the three recomputes the two others. A computed value is
// clamped into its edit's range and shown so (in the warning colour), so that the set stored
// from the edits is one the dialog allows; only a crossover that cannot be reached shows 0.
// Convert FDS To ADS: read-only slit size (degrees and mm) and radius; under "Targets" the
// irradiated sample length and the crossover point; typing in one recomputes the other.
//
// A typed value only recomputes while its edit has the focus (filling the controls from a set
// stores nothing); leaving an edit stores the controls as the set "Untitled". Deleting a set
// first asks when user batches or the automatic processing use it.
#include <optional>
#include <string>

#include "core/Enums.h"
#include "treatments/SlitScanValues.h"
#include "treatments/TreatmentForm.h"

namespace qv {

// One edit of a conversion dialog: the text it shows, its value when the text is a number, and
// whether the user may type in it.
struct SlitEdit {
    std::string Text;
    std::optional<double> Value;
    bool Enabled = true;
    double Minimum = 0;
    double Maximum = 0;
    int Decimals = 2;
    // The value shown was clamped into the edit's range (ShowClamped): the warning colour.
    bool Clamped = false;
    // The text the program last put into the edit (Show, ShowText); Text differs once typed in.
    std::string Written;

    void Show(std::optional<double> value);  // the value formatted, or "-" without one
    void ShowText(std::string text);         // a text and no value ("ACTUAL", "-")
    // As Show, a value outside Minimum .. Maximum taken as the nearer limit and marked Clamped,
    // the way a validated number edit takes a value written into it. An edit without a range
    // (both limits 0) shows the value as it is.
    void ShowClamped(std::optional<double> value);
    // The value becomes the number the text shows, as an edit left after typing reads it again
    // from its normalised text (a typed 2.005 shown as 2.00 is 2.00).
    void TakeShownValue();
};

// Asks before a set of the dialog ActionName is deleted: when user batches stored in Store use it
// ("The Parameter set is used in user batch(es): <names>. Deleting ... Continue?") and, when
// UsedInAutomaticProcessing, with AutomaticQuestion. False when the user answers No to either.
bool ConfirmUsedSetDeletion(const SettingsStore& Store, const std::string& ActionName, const std::string& SetName,
                            bool UsedInAutomaticProcessing, const std::string& AutomaticQuestion);

// The edits that take typing.
enum class SlitField { SlitSize, SlitWidth, Crossover, SampleLength };

// What the two dialogs share: the focus flags, typing and leaving, and the checked delete.
class TfrmSlitConversion : public TfrmTreatment, public SlitScanValuesForm {
public:
    using TfrmTreatment::TfrmTreatment;
    // The view goes while the whole dialog logic still exists (it reports focus changes).
    ~TfrmSlitConversion() override { View.reset(); }

    // The edit Field took or lost the keyboard focus. Leaving stores the set "Untitled". An edit
    // left with the text it had when it was entered is not read: the edits keep what they showed
    // (a slit with more decimals than its edit shows stays as it is, the 0 of a crossover that
    // cannot be reached is no input). An edit whose text the user changed is read (empty as 0), a
    // number beyond its range taken as the nearer limit; then the others show what the stored set
    // gives, and so does the edit left when the others could not follow it (one of them taken as
    // its own limit); otherwise it keeps the number it was read as (a crossover beyond 90 degrees
    // is not turned into its supplement). True when the typed number had to be taken as a limit
    // (the view beeps; the edit shows the limit in the warning colour until it is entered again).
    void EnterEdit(SlitField Field);
    bool LeaveEdit(SlitField Field);
    // The user typed Text into Field: recomputes the others while Field has the focus, from the
    // number as typed (one beyond the edit's range too: the edit holds its nearer limit). A text
    // that is not a number changes nothing; the text the edit had when it was entered brings back
    // what every edit showed then.
    void EditTyped(SlitField Field, const std::string& Text);
    // Asks before deleting a set that user batches or the automatic processing use; see the
    // top of this file.
    void btnDeleteClick() override;

    virtual SlitEdit& EditOf(SlitField Field) = 0;

protected:
    virtual void Recompute(SlitField Field) = 0;
    // The conversion direction of the automatic processing that this dialog belongs to.
    virtual EnmDivSlitConversion Direction() const = 0;
    bool HasScanValues() const { return !EditOnly(); }
    // The controls were filled from the current set: an edit that has the focus now counts as
    // entered with what it shows.
    void Filled() {
        if (focused_) TakeSnapshot();
    }

private:
    static constexpr int kFields = 4;
    // Every edit as it was when the focused edit was entered.
    void TakeSnapshot();
    void RestoreSnapshot();

    std::optional<SlitField> focused_;
    std::optional<SlitEdit> entered_[kFields];
};

class TfrmConvertADSToFDS final : public TfrmSlitConversion {
public:
    TfrmConvertADSToFDS(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);

    // The scan's values (a run): radius R, irradiated length L, distance focus to slit d.
    void SetScanValues(float Radius, float Length, float Distance) override;
    // Read-only edits: L and R, or "ACTUAL" in the edit-only dialog.
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    SlitEdit& EditOf(SlitField Field) override;

    SlitEdit SampleLength;  // read-only
    SlitEdit GonioRadius;   // read-only
    SlitEdit FixedSlitSize;
    SlitEdit FixedSlitSizeMm;
    SlitEdit CrossoverPoint;

protected:
    void Recompute(SlitField Field) override;
    EnmDivSlitConversion Direction() const override { return dcAutomaticToFixed; }

private:
    void FromSlit(double alpha);  // width and crossover from the slit
    float radius_ = 0, length_ = 0, distance_ = 0;
};

class TfrmConvertFDSToADS final : public TfrmSlitConversion {
public:
    TfrmConvertFDSToADS(TUserSettings& Settings, SettingsStore& Store, bool EditOnly = false);

    // The scan's values (a run): radius R, distance focus to slit d, fixed slit α.
    void SetScanValues(float Radius, float Distance, float Slit) override;
    // Read-only edits: slit, its width and R, or "ACTUAL" in all three in the edit-only dialog.
    void FormShow() override;
    void FillFormControls() override;
    void SaveFormControls(const std::string& Name) override;
    SlitEdit& EditOf(SlitField Field) override;

    SlitEdit FixedSlitSize;    // read-only
    SlitEdit FixedSlitSizeMm;  // read-only
    SlitEdit GonioRadius;      // read-only
    SlitEdit SampleLength;
    SlitEdit CrossoverPoint;

protected:
    void Recompute(SlitField Field) override;
    EnmDivSlitConversion Direction() const override { return dcFixedToAutomatic; }

private:
    float radius_ = 0, distance_ = 0, slit_ = 0;
};

}  // namespace qv
