#include "core/DocumentOptions.h"

#include <utility>

#include "core/Anodes.h"
#include "core/UserSettings.h"

namespace qv {

void InitOptional(TOptional& Options, const TUserSettings& Settings) { InitOptional(Options, Settings.InstrumentDefaults); }

void InitOptional(TOptional& Options, const TInstrumentDefaults& Defaults) {
    const TInstrumentDefaults& defaults = Defaults;
    const bool cutIntensity = Options.CUTINTENSITY;

    TOptional o;
    o.CROSS = false;
    o.LINE = true;
    o.SCALE = true;
    o.CUTINTENSITY = cutIntensity;
    o.MONOCHROM = defaults.MonochromRadiation;
    o.RADIATION = defaults.KAlpha1Wavelength;
    o.KALPHA2 = defaults.KAlpha2Wavelength;
    o.KBETA = defaults.KBetaWavelength;
    o.KA2KA1RATIO = defaults.KAlpha2KAlpha1Ratio;
    o.RADIATIONTYPE = WavelengthToAnodeMaterial(defaults.KAlpha1Wavelength);
    o.ICALCCOLOR = 0xFF0000;
    o.IBACKCOLOR = 0x008000;
    o.DIFFCOLOR = 0x0000FF;
    o.BACKCOLOR = 0xFFFFFF;
    o.BORDERCOLOR = 0x000000;
    o.GRAFBACKCOLOR = 0xFFFFFF;
    o.INPEAKSCOLOR = 0x0000FF;
    o.EXPEAKSCOLOR = 0xFF0000;
    o.RESIDUALCOLOR = 0x00FF00;
    o.D3WALLCOLOR = 0x00FFFF;
    o.D3BOTTCOLOR = 0xC0C0C0;
    o.D3FILLCOLOR = 0xFFFF00;
    o.D3LINECOLOR = 1;
    o.D3FILLCOLORCHANGE = 1;
    o.ISOMESHTOPCOLOR = 0xFF0000;
    o.ISOMESHBOTCOLOR = 0x0000FF;
    o.ISOMESHED = false;
    o.ISOSHADED = false;
    o.ISOZONED = true;
    o.ISOCONTOUR = false;
    o.INTENSCALE = 2;
    o.INTENUNITS = false;
    o.ANGLESCALE = 2;
    o.SCANLINEWIDTH = 1;
    o.BORDERWIDTH = 2;
    o.TICKWIDTH = 1;
    o.HISTOWIDTH = 1;
    o.MATCHWIDTH = 1;
    o.DIFFSCALE = true;
    o.STICKSBARS = false;
    o.HELPGRID = false;
    o.DIFFGRID = false;
    o.GRIDSTYLE = 1;
    o.HIDEPROF = true;
    o.SHOWLEGEND = true;
    o.SHOWMATCHES = false;
    o.SHOWCARDNR = true;
    o.BFONTNAME = "Arial";
    o.BFONTCOLOR = 0x000000;
    o.BFONTSTYLE.reset();
    o.BFONTSIZE = 10;
    o.BFONTHEIGHT = -13;
    o.REFA2A1RATIO = false;
    o.REFSHAPE = false;
    o.STARTA2A1 = 0.45f;
    o.STARTSHAPE = 0.6f;
    o.DAMPEN = 0.9f;
    o.USEAVAILBACK = true;
    o.WEIGTSCEME = 0;
    o.MAXCYCLES = 24;
    o.SHOWCYCLES = 6;
    o.TIPWIDTHTOFWHM = 1.2f;
    o.ICALCLINESTYLE = 0;
    o.IBACKLINESTYLE = 0;
    o.IDIFFLINESTYLE = 0;
    o.IRESIDLINESTYLE = 0;
    o.PEAKDISPLAY = 0;
    o.D3BOX = 10.0f;
    o.D3XV = 5.0f;
    o.D3YV = 5.0f;
    o.D3DEPTHCUEING = 0.5f;
    o.D3SOLID = true;
    o.SHOWTEMPLABEL = 0;
    o.PATVIEWTEXTLINECOL = true;
    o.SCANVIEWTEXTLINECOL = false;
    o.HIDEBACKGROUND = false;
    o.CONTOURINCOLOR = true;
    o.MATCHEDSCANCOLOR = 0xCECECE;
    o.FILLMATCHEDSCAN = true;
    o.SHOWRESIDUAL = true;
    o.RESIDUEDISPLAY = 2;
    o.PATVIEWTEXTS = {leRefCode};
    o.SCANVIEWTEXTS = {seFileName};
    o.SHOWSELCANDIDATE = true;
    o.SHOWPATTERNSTICKLEGEND = false;
    o.D3VIEWBOXWIDTH = 100;

    Options = std::move(o);
}

void CopyOptional(const TOptional& Source, TOptional& Dest) {
    // Every member is a value (the font name and the lists are copied element by element).
    Dest = Source;
}

}  // namespace qv
