#pragma once
// The rules of the Instrument Defaults dialog: the instrument values the user settings assume for
// scans whose files do not carry them. The form holds what the dialog shows; the window copies
// its controls into Shown and back, and asks the form what follows from a change (the anode's
// wavelengths, the averaged K-alpha, which edits are enabled).
#include <string>

#include "core/UserSettings.h"
#include "formats/DocumentSettings.h"

namespace qv {

// The anode list of the dialog: index 0..8 the known anodes ("Copper (Cu)" .. "Gold (Au)"),
// kInstrumentAnodeOther "Other".
inline constexpr int kInstrumentAnodeOther = 9;

// (Ratio × KAlpha2 + KAlpha1) / (Ratio + 1), worked in 32-bit floats; 0 when it does not give a
// finite number.
float AveragedKAlpha(float KAlpha1, float KAlpha2, float Ratio);

class InstrumentDefaultsForm {
public:
    // The sixteen stored values as the edits show them (ScanAxis as its code).
    TInstrumentDefaults Shown;
    int AnodeIndex = 0;  // 0..9
    float KAlpha = 0;    // the averaged K-alpha edit (never stored)

    // What the dialog shows when it opens (and after the factory reset): the stored values, the
    // anode found from the stored K-alpha1 with its table wavelengths, the ratio shown as 0 while
    // the monochromator is ticked.
    void Load(const TUserSettings& Settings);
    // The anode list changed: a known anode puts its table wavelengths into the edits; "Other"
    // keeps the edits. K-alpha follows in both cases.
    void ChooseAnode(int Index);
    // "...": the periodic table (its data from SystemFolder). A chosen anode element selects its
    // entry, any other element "Other" with the element's wavelengths; nothing happens when the
    // user cancels or the element has no K-alpha1 line.
    void OpenPeriodicTable(IPeriodicTablePicker& Picker, const std::string& SystemFolder);
    // The monochromator box: ticked sets the ratio to 0, unticked to 0.5.
    void SetMonochromator(bool Ticked);
    // K-alpha1, K-alpha2 or the ratio was edited.
    void Recompute() { KAlpha = AveragedKAlpha(Shown.KAlpha1Wavelength, Shown.KAlpha2Wavelength, Shown.KAlpha2KAlpha1Ratio); }

    // Enabling: the three wavelength edits only for "Other"; the ratio while the monochromator is
    // off; the fixed slit size for a fixed slit, the irradiated length for an automatic one.
    bool WavelengthsEditable() const { return AnodeIndex == kInstrumentAnodeOther; }
    bool RatioEnabled() const { return !Shown.MonochromRadiation; }
    bool FixedSlitEnabled() const { return Shown.DivergenceSlitType == 0; }

    // OK: every value as shown into the user settings.
    void Store(TUserSettings& Settings) const;
    // "&Restore Factory Defaults ": the factory values into the user settings at once.
    static void RestoreFactoryDefaults(TUserSettings& Settings);
};

}  // namespace qv
