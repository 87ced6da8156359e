/*
 * Keeps the values of an instrument defaults dialog consistent while the user edits them. Load
 * fills Shown from the settings, and the anode, periodic table and monochromator handlers change
 * it and end in Recompute, so the averaged K-alpha follows. Store writes Shown back; until then
 * the user settings stay as they were, except for the factory reset, which acts on them directly.
 */
#include "document/InstrumentDefaultsForm.h"

#include <cmath>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "document/ProgramSettingsForm.h"

namespace qv {

float AveragedKAlpha(float KAlpha1, float KAlpha2, float Ratio) {
    const float divisor = Ratio + 1.0f;
    // A ratio of -1 would divide by zero. With 1.5, 1.8 and ratio 0.5 the result is (0.9 + 1.5) /
    // 1.5 = 1.6.
    if (divisor == 0.0f) return 0;
    const float value = (Ratio * KAlpha2 + KAlpha1) / divisor;
    return std::isfinite(value) ? value : 0.0f;
}

void InstrumentDefaultsForm::Load(const TUserSettings& Settings) {
    const TInstrumentDefaults& stored = Settings.InstrumentDefaults;
    Shown = stored;
    if (Shown.MonochromRadiation) Shown.KAlpha2KAlpha1Ratio = 0;
    // Material codes start at 1 and list indexes at 0; a code of 0 becomes -1, which ChooseAnode
    // turns into "Other".
    ChooseAnode(WavelengthToAnodeMaterial(stored.KAlpha1Wavelength) - 1);
    if (AnodeIndex == kInstrumentAnodeOther) {
        Shown.KAlpha1Wavelength = stored.KAlpha1Wavelength;
        Shown.KAlpha2Wavelength = stored.KAlpha2Wavelength;
        Shown.KBetaWavelength = stored.KBetaWavelength;
        // Averages with the stored ratio, not with the shown one, which is 0 under a
        // monochromator.
        KAlpha = AveragedKAlpha(stored.KAlpha1Wavelength, stored.KAlpha2Wavelength, stored.KAlpha2KAlpha1Ratio);
    }
}

void InstrumentDefaultsForm::ChooseAnode(int Index) {
    AnodeIndex = Index >= 0 && Index < kInstrumentAnodeOther ? Index : kInstrumentAnodeOther;
    if (const AnodeLines* lines = FindAnodeLines(static_cast<std::uint8_t>(AnodeIndex + 1))) {
        Shown.KAlpha1Wavelength = lines->KAlpha1;
        Shown.KAlpha2Wavelength = lines->KAlpha2;
        Shown.KBetaWavelength = lines->KBeta;
    }
    Recompute();
}

void InstrumentDefaultsForm::OpenPeriodicTable(IPeriodicTablePicker& Picker, const std::string& SystemFolder) {
    const std::optional<TPickedElement> picked = Picker.PickElement(SystemFolder);
    // Written as a negated comparison so that a NaN wavelength is refused too.
    if (!picked || !(picked->KAlpha1 > 0)) return;
    // The anode elements in the list's order: Cu, Mo, Co, Ag, Cr, Fe, Ni, W, Au.
    static constexpr int kAnodeElements[] = {29, 42, 27, 47, 24, 26, 28, 74, 79};
    for (int index = 0; index < kInstrumentAnodeOther; ++index)
        if (kAnodeElements[index] == picked->AtomicNumber) return ChooseAnode(index);
    // The wavelengths must be in Shown before ChooseAnode, which averages K-alpha from them.
    Shown.KAlpha1Wavelength = picked->KAlpha1;
    Shown.KAlpha2Wavelength = picked->KAlpha2;
    Shown.KBetaWavelength = picked->KBeta;
    ChooseAnode(kInstrumentAnodeOther);
}

void InstrumentDefaultsForm::SetMonochromator(bool Ticked) {
    Shown.MonochromRadiation = Ticked;
    Shown.KAlpha2KAlpha1Ratio = Ticked ? 0.0f : 0.5f;
    Recompute();
}

void InstrumentDefaultsForm::Store(TUserSettings& Settings) const {
    TInstrumentDefaults values = Shown;
    values.ScanAxis = IntToScanAxis(Shown.ScanAxis);
    Settings.InstrumentDefaults = values;
}

void InstrumentDefaultsForm::RestoreFactoryDefaults(TUserSettings& Settings) { ResetUserSettingKeys(Settings, "Defaults", {}); }

}  // namespace qv
