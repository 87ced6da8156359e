#include "formats/DocumentSettings.h"

#include <cmath>

#include "core/Anodes.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "formats/TemplateFile.h"

namespace qv {

namespace {

// The anode codes of the combo's entries, in its order.
constexpr std::uint8_t kComboAnodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, kAnodeOther};

int ComboIndexOfAnode(std::uint8_t code) {
    for (int i = 0; i < 10; ++i)
        if (kComboAnodes[i] == code) return i;
    return kAnodeComboOther;
}

// The defaults of the fields other than the radiation (the radiation is the factory's here: the
// resets that take these leave the radiation alone).
TOptional Defaults() {
    TOptional o;
    InitOptional(o, TInstrumentDefaults{});
    return o;
}

}  // namespace

float TDocumentSettingsRules::KAlphaOf(float Ka1, float Ka2, float R) const {
    const float value = (R * Ka2 + Ka1) / (R + 1.0f);
    return std::isfinite(value) ? value : 0.0f;
}

void TDocumentSettingsRules::Show() {
    showing_ = true;
    Controls = Options;
    Ratio = Options.KA2KA1RATIO;
    Monochrom = Options.MONOCHROM;
    if (Monochrom) Options.KA2KA1RATIO = 0;
    AnodeChanged(ComboIndexOfAnode(Options.RADIATIONTYPE));
    // "Other" is stored as 10 and, in older records, as 0: either way the record's own lines are
    // shown (and written back by Apply), never the edits' previous contents.
    if (AnodeIndex == kAnodeComboOther) {
        KAlpha1 = Options.RADIATION;
        KAlpha2 = Options.KALPHA2;
        KBeta = Options.KBETA;
        KAlpha = KAlphaOf(Options.RADIATION, Options.KALPHA2, Options.KA2KA1RATIO);
    }
    RadiationControlsEnabled = !RadiationFixed;
    RatioControlsEnabled = !(Options.MONOCHROM && RadiationFixed);
    showing_ = false;
    WavelengthChanged = false;
}

void TDocumentSettingsRules::AnodeChanged(int Index) {
    const float oldKa1 = KAlpha1, oldKa2 = KAlpha2;
    AnodeIndex = Index < 0 || Index > kAnodeComboOther ? kAnodeComboOther : Index;
    WavelengthsReadOnly = true;
    if (AnodeIndex < kAnodeComboOther) {
        const AnodeLines& lines = kAnodeTable[kComboAnodes[AnodeIndex] - 1];
        KAlpha1 = lines.KAlpha1;
        KAlpha2 = lines.KAlpha2;
        KBeta = lines.KBeta;
    } else {
        WavelengthsReadOnly = false;
    }
    KAlpha = KAlphaOf(KAlpha1, KAlpha2, Ratio);
    // Another anode puts other lines into the edits: the wavelengths changed.
    if (!showing_ && (KAlpha1 != oldKa1 || KAlpha2 != oldKa2)) WavelengthChanged = true;
}

void TDocumentSettingsRules::WavelengthEdited() {
    KAlpha = KAlphaOf(KAlpha1, KAlpha2, Ratio);
    WavelengthChanged = true;
}

void TDocumentSettingsRules::MonochromatorClicked(bool Checked) {
    Monochrom = Checked;
    if (showing_) return;
    Ratio = Checked ? 0.0f : 0.5f;
    Controls.STARTA2A1 = Ratio;
    WavelengthEdited();
}

void TDocumentSettingsRules::OpenPeriodicTable(IPeriodicTablePicker& Picker, const std::string& SystemFolder) {
    const std::optional<TPickedElement> picked = Picker.PickElement(SystemFolder);
    if (!picked || !(picked->KAlpha1 > 0)) return;
    const struct {
        int number;
        int combo;
    } known[] = {{29, 0}, {42, 1}, {27, 2}, {47, 3}, {24, 4}, {26, 5}, {28, 6}, {74, 7}, {79, 8}};
    for (const auto& k : known)
        if (k.number == picked->AtomicNumber) {
            AnodeChanged(k.combo);
            WavelengthChanged = true;
            return;
        }
    KAlpha1 = picked->KAlpha1;
    KAlpha2 = picked->KAlpha2;
    KBeta = picked->KBeta;
    AnodeChanged(kAnodeComboOther);
    WavelengthChanged = true;
}

int TDocumentSettingsRules::ZAxisChanged(int Index) {
    if (Index == 2) {
        ShowMessage("Humidity not supported yet.");
        Controls.SHOWTEMPLABEL = Options.SHOWTEMPLABEL;
    } else {
        Controls.SHOWTEMPLABEL = static_cast<std::uint8_t>(Index);
    }
    return Controls.SHOWTEMPLABEL;
}

void TDocumentSettingsRules::ResetProfileFit() {
    const TOptional d = Defaults();
    if (!RadiationFixed) {
        Controls.REFA2A1RATIO = false;
        Controls.STARTA2A1 = d.STARTA2A1;
    }
    Controls.REFSHAPE = false;
    Controls.USEAVAILBACK = true;
    Controls.WEIGTSCEME = 0;
    Controls.TIPWIDTHTOFWHM = d.TIPWIDTHTOFWHM;
    Controls.STARTSHAPE = d.STARTSHAPE;
    Controls.DAMPEN = d.DAMPEN;
    Controls.MAXCYCLES = d.MAXCYCLES;
    Controls.SHOWCYCLES = d.SHOWCYCLES;
}

void TDocumentSettingsRules::ResetColors() {
    const TOptional d = Defaults();
    TOptional& c = Controls;
    c.ICALCCOLOR = d.ICALCCOLOR;
    c.IBACKCOLOR = d.IBACKCOLOR;
    c.DIFFCOLOR = d.DIFFCOLOR;
    c.RESIDUALCOLOR = d.RESIDUALCOLOR;
    c.GRAFBACKCOLOR = d.GRAFBACKCOLOR;
    c.BORDERCOLOR = d.BORDERCOLOR;
    c.BACKCOLOR = d.BACKCOLOR;
    c.EXPEAKSCOLOR = d.EXPEAKSCOLOR;
    c.INPEAKSCOLOR = d.INPEAKSCOLOR;
    c.MATCHEDSCANCOLOR = d.MATCHEDSCANCOLOR;
    c.D3BOTTCOLOR = d.D3BOTTCOLOR;
    c.D3WALLCOLOR = d.D3WALLCOLOR;
    c.D3FILLCOLOR = d.D3FILLCOLOR;
    c.ISOMESHTOPCOLOR = d.ISOMESHTOPCOLOR;
    c.ISOMESHBOTCOLOR = d.ISOMESHBOTCOLOR;
    c.D3FILLCOLORCHANGE = 1;
    c.D3LINECOLOR = 1;
    c.ISOMESHED = false;
    c.ISOSHADED = false;
    c.ISOZONED = true;
    c.ISOCONTOUR = false;
    c.ICALCLINESTYLE = c.IBACKLINESTYLE = c.IDIFFLINESTYLE = c.IRESIDLINESTYLE = 0;
}

void TDocumentSettingsRules::ResetDisplay() {
    TOptional& c = Controls;
    c.INTENSCALE = 2;
    c.INTENUNITS = false;
    c.ANGLESCALE = 2;
    c.PEAKDISPLAY = 0;
    c.HIDEPROF = true;  // "Show calculated profile" cleared
    c.SHOWMATCHES = false;
    c.D3SOLID = true;
    c.LINE = true;
    c.SCALE = true;
    c.CUTINTENSITY = false;
    c.STICKSBARS = false;
    c.SCANLINEWIDTH = 1;
    c.BORDERWIDTH = 2;
    c.TICKWIDTH = 1;
    c.HISTOWIDTH = 1;
    c.MATCHWIDTH = 1;
    c.HIDEBACKGROUND = false;  // "Show background" checked
    c.FILLMATCHEDSCAN = true;
    c.RESIDUEDISPLAY = 2;
    c.SHOWSELCANDIDATE = true;
    c.D3VIEWBOXWIDTH = 100;
}

void TDocumentSettingsRules::ResetLegendsAndGrids() {
    TOptional& c = Controls;
    c.SHOWCARDNR = true;
    c.DIFFSCALE = true;
    c.HELPGRID = false;
    c.DIFFGRID = false;
    c.GRIDSTYLE = 1;
    c.SHOWLEGEND = true;
    c.SHOWTEMPLABEL = 0;
    c.SHOWPATTERNSTICKLEGEND = false;
    Options.SCANVIEWTEXTS = {seFileName};
    Options.PATVIEWTEXTS = {leRefCode};
    Options.BFONTNAME = "Arial";
    Options.BFONTSIZE = 10;
    Options.BFONTHEIGHT = -13;
    Options.BFONTCOLOR = 0;
    Options.BFONTSTYLE.reset();
}

void TDocumentSettingsRules::ResetWavelength() {
    const TInstrumentDefaults& user = settings_.InstrumentDefaults;
    const float oldKa1 = KAlpha1, oldKa2 = KAlpha2, oldRatio = Ratio;
    Ratio = user.KAlpha2KAlpha1Ratio;
    Monochrom = user.MonochromRadiation;
    if (Monochrom) Options.KA2KA1RATIO = 0;
    AnodeChanged(ComboIndexOfAnode(WavelengthToAnodeMaterial(user.KAlpha1Wavelength)));
    if (AnodeIndex == kAnodeComboOther) {
        KAlpha1 = user.KAlpha1Wavelength;
        KAlpha2 = user.KAlpha2Wavelength;
        KBeta = user.KBetaWavelength;
        KAlpha = KAlphaOf(KAlpha1, KAlpha2, Ratio);
    }
    if (KAlpha1 != oldKa1 || KAlpha2 != oldKa2 || Ratio != oldRatio) WavelengthChanged = true;
}

void TDocumentSettingsRules::ResetAll() {
    ResetProfileFit();
    ResetColors();
    ResetDisplay();
    ResetLegendsAndGrids();
    Options.D3BOX = 10;
    Options.D3YV = 5;
    Options.D3XV = 5;
    Options.D3DEPTHCUEING = 0.5f;
    if (!RadiationFixed) ResetWavelength();
}

void TDocumentSettingsRules::EditLegendItems(bool PatternView) {
    if (!LegendEditor) return;
    TOptional copy;
    CopyOptional(Options, copy);
    if (LegendEditor(PatternView, copy)) Options = std::move(copy);
}

void TDocumentSettingsRules::Apply() {
    TOptional result = Controls;
    // Fields without a control stay as Options hold them.
    result.CROSS = Options.CROSS;
    result.SHOWRESIDUAL = Options.SHOWRESIDUAL;
    result.D3BOX = Options.D3BOX;
    result.D3XV = Options.D3XV;
    result.D3YV = Options.D3YV;
    result.D3DEPTHCUEING = Options.D3DEPTHCUEING;
    result.BFONTNAME = Options.BFONTNAME;
    result.BFONTSIZE = Options.BFONTSIZE;
    result.BFONTHEIGHT = Options.BFONTHEIGHT;
    result.BFONTCOLOR = Options.BFONTCOLOR;
    result.BFONTSTYLE = Options.BFONTSTYLE;
    result.PATVIEWTEXTS = Options.PATVIEWTEXTS;
    result.SCANVIEWTEXTS = Options.SCANVIEWTEXTS;
    // The radiation from its controls, also when they are disabled.
    result.RADIATIONTYPE = kComboAnodes[AnodeIndex];
    result.RADIATION = KAlpha1;
    result.KALPHA2 = KAlpha2;
    result.KBETA = KBeta;
    result.KA2KA1RATIO = Ratio;
    result.MONOCHROM = Monochrom;
    Options = std::move(result);
    if (OnApply) OnApply(*this);
}

bool TDocumentSettingsRules::SaveToNormalTemplate() {
    if (AskQuestion("You are about to change the Normal template. This change will effect every newly opened "
                    "document.",
                    mbOK | mbCancel, mbOK) != mbOK)
        return false;
    Apply();
    std::int32_t status = 0;
    ExportCLT(NormalTemplateFileName(settings_), Options, status);
    return status == 0;
}

}  // namespace qv
