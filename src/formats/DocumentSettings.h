#pragma once
// The rules of the "Document Settings" dialog: one document's options record edited through
// controls. `Controls` holds what the dialog's controls show (one field per control, in the
// options' own units and codes); the radiation controls have their own fields. Apply writes the
// controls into `Options`; fields without a control (cursor, residual flag, the 3-D view geometry,
// the axes font and both legend column lists) are kept in `Options` and changed there directly.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/DocumentOptions.h"

namespace qv {

class TUserSettings;

// An element picked in the periodic table, with its X-ray lines in angstrom.
struct TPickedElement {
    int AtomicNumber = 0;
    float KAlpha1 = 0;
    float KAlpha2 = 0;
    float KBeta = 0;
};

// The periodic-table dialog as the document settings use it.
class IPeriodicTablePicker {
public:
    virtual ~IPeriodicTablePicker() = default;
    // Shows the table (its data from SystemFolder); nothing when the user cancels.
    virtual std::optional<TPickedElement> PickElement(const std::string& SystemFolder) = 0;
};

// The anode combo: index 0..8 the known anodes in the combo's order, 9 "Other".
inline constexpr int kAnodeComboOther = 9;
inline constexpr const char* kAnodeComboTexts[] = {
    "Copper (Cu)", "Molybdenum (Mo)", "Cobalt (Co)", "Silver (Ag)", "Chromium (Cr)",
    "Iron (Fe)",   "Nickel (Ni)",     "Tungsten (W)", "Gold (Au)",  "Other"};

class TDocumentSettingsRules {
public:
    // Settings: those of the document's workspace (the radiation a reset takes and the Normal
    // template); they must outlive the rules.
    explicit TDocumentSettingsRules(const TUserSettings& Settings) : settings_(Settings) {}

    TOptional Options;
    bool RadiationFixed = false;  // the working scan has more than one point
    // Kalpha1, Kalpha2 or the ratio changed since Show (typed, another anode, the periodic table,
    // the monochromator box or a reset); the apply handler then scores the scan again.
    bool WavelengthChanged = false;
    std::function<void(TDocumentSettingsRules&)> OnApply;

    // What the controls show.
    TOptional Controls;
    int AnodeIndex = 0;
    float KAlpha1 = 0, KAlpha2 = 0, KAlpha = 0, KBeta = 0;
    float Ratio = 0;
    bool Monochrom = false;
    // Control states.
    bool WavelengthsReadOnly = true;      // Kalpha1, Kalpha2, Kbeta (Kalpha is always read-only)
    bool RadiationControlsEnabled = true; // anode combo, periodic-table button, monochromator box
    bool RatioControlsEnabled = true;     // ratio edit, refine-ratio box, start-ratio edit

    // Fills the controls from Options (the dialog is shown); WavelengthChanged is cleared.
    void Show();
    // A new anode chosen in the combo.
    void AnodeChanged(int Index);
    // The Kalpha1, Kalpha2 or ratio edit changed.
    void WavelengthEdited();
    // The monochromator box clicked by the user (its new state).
    void MonochromatorClicked(bool Checked);
    // The periodic-table button.
    void OpenPeriodicTable(IPeriodicTablePicker& Picker, const std::string& SystemFolder);
    // The Z-axis label combo changed; "Humidity" is refused with a message and the combo goes back
    // to the stored choice. Returns the index the combo shows afterwards.
    int ZAxisChanged(int Index);

    void ResetProfileFit();
    void ResetColors();
    void ResetDisplay();
    void ResetLegendsAndGrids();
    void ResetWavelength();
    void ResetAll();

    // The legend-items dialog of the pattern view (PatternView) or of the scan view: edits the
    // copy of the options it gets and returns true on OK. Not set: the legends cannot be edited.
    std::function<bool(bool PatternView, TOptional& Copy)> LegendEditor;
    // Runs LegendEditor on a copy of Options; on OK the copy replaces Options.
    void EditLegendItems(bool PatternView);

    // Writes the controls into Options and calls OnApply.
    void Apply();
    // Asks before changing the standard template; on OK applies and writes Options as
    // "Normal.CLT" in the template folder. True when it was written.
    bool SaveToNormalTemplate();

private:
    float KAlphaOf(float Ka1, float Ka2, float R) const;
    const TUserSettings& settings_;
    bool showing_ = false;
};

}  // namespace qv
