#pragma once
// The options record of a document (TOptional): how its graphics are drawn (scales, colours, line
// widths and styles, legends, grids, the 3-D and isoline views), which radiation its angles refer
// to and the start values of the profile fit. Documents and templates store it as their
// "[OPTIONS]" block (formats/OptionsBlock.h).
//
// Colours are 0x00BBGGRR values (red in the low byte).
#include <cstdint>
#include <string>
#include <vector>

#include "core/Enums.h"

namespace qv {

struct TInstrumentDefaults;
class TUserSettings;

// Legend columns of the pattern and scan views, in display order.
using PatternListEntries = std::vector<EnmPatternListEntry>;
using ScanListEntries = std::vector<EnmScanListEntry>;

struct TOptional {
    bool CROSS = false;         // hairline cursor in the graphics
    bool LINE = false;          // scans drawn as a line, not as points
    bool SCALE = false;         // intensities scaled to the visible maximum
    bool CUTINTENSITY = false;  // zooming also zooms the intensity axis; InitOptional keeps it
    bool MONOCHROM = false;     // monochromatic radiation (no Kalpha2 component)
    float RADIATION = 0;        // Kalpha1 wavelength, angstrom
    float KALPHA2 = 0;          // angstrom
    float KBETA = 0;            // angstrom
    float KA2KA1RATIO = 0;      // Kalpha2/Kalpha1 intensity ratio
    std::uint8_t RADIATIONTYPE = 0;  // anode code 1..10 (10 other), Anodes.h
    std::int32_t ICALCCOLOR = 0;     // calculated profile
    std::int32_t IBACKCOLOR = 0;     // background curve
    std::int32_t DIFFCOLOR = 0;      // difference plot
    std::int32_t BACKCOLOR = 0;      // graphics canvas
    std::int32_t BORDERCOLOR = 0;    // graphics frame
    std::int32_t GRAFBACKCOLOR = 0;  // graphics background
    std::int32_t INPEAKSCOLOR = 0;   // included peaks
    std::int32_t EXPEAKSCOLOR = 0;   // excluded peaks
    std::int32_t RESIDUALCOLOR = 0;  // residue curve
    std::int32_t D3WALLCOLOR = 0;    // 3-D view walls
    std::int32_t D3BOTTCOLOR = 0;    // 3-D view bottom
    std::int32_t D3FILLCOLOR = 0;    // 3-D fill (scheme) colour
    std::uint8_t D3LINECOLOR = 0;        // 0 scan colour, 1 fill colour (2 accepted on reading)
    std::uint8_t D3FILLCOLORCHANGE = 0;  // 0 scheme, 1 lighten, 2 darken, 3 fill colour, 4 cycling
    std::int32_t ISOMESHTOPCOLOR = 0;
    std::int32_t ISOMESHBOTCOLOR = 0;
    bool ISOMESHED = false;
    bool ISOSHADED = false;
    bool ISOZONED = false;
    bool ISOCONTOUR = false;
    std::uint8_t INTENSCALE = 0;  // 1 linear, 2 square root, 3 logarithmic
    bool INTENUNITS = false;      // counts per second (false: counts)
    std::uint8_t ANGLESCALE = 0;  // 1 theta, 2 2-theta, 3 4-theta, 4 sin^2 theta, 5 d-spacing
    std::uint8_t SCANLINEWIDTH = 0;  // pixels
    std::uint8_t BORDERWIDTH = 0;
    std::uint8_t TICKWIDTH = 0;
    std::uint8_t HISTOWIDTH = 0;  // peak lines
    std::uint8_t MATCHWIDTH = 0;  // reference-pattern lines
    bool DIFFSCALE = false;       // intensity scale on the difference plot
    bool STICKSBARS = false;      // peaks drawn as FWHM bars
    bool HELPGRID = false;        // grid in the main graphics
    bool DIFFGRID = false;        // grid in the additional graphics
    std::int32_t GRIDSTYLE = 0;   // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot
    bool HIDEPROF = false;        // calculated profile hidden
    bool SHOWLEGEND = false;      // legend in all scan views
    bool SHOWMATCHES = false;     // reference patterns in the main graphics
    bool SHOWCARDNR = false;      // legend in all pattern views
    std::string BFONTNAME;        // font of axes and legends
    std::int32_t BFONTCOLOR = 0;
    FontStyleSet BFONTSTYLE;      // indexed by EnmFontStyle
    std::int32_t BFONTSIZE = 0;   // points
    std::int32_t BFONTHEIGHT = 0; // pixels; negative: character height
    bool REFA2A1RATIO = false;    // profile fit refines the Kalpha2/Kalpha1 ratio
    bool REFSHAPE = false;        // profile fit refines the shape parameter
    float STARTA2A1 = 0;
    float STARTSHAPE = 0;
    float DAMPEN = 0;
    bool USEAVAILBACK = false;       // the fit uses the available background, not refining it
    std::uint8_t WEIGTSCEME = 0;     // 0 unit weights, 1 reciprocal variances
    std::int32_t MAXCYCLES = 0;
    std::int32_t SHOWCYCLES = 0;     // graphics refreshed every this many cycles
    float TIPWIDTHTOFWHM = 0;
    std::uint8_t ICALCLINESTYLE = 0;   // pen styles 0..6 (EnmPenStyle)
    std::uint8_t IBACKLINESTYLE = 0;
    std::uint8_t IDIFFLINESTYLE = 0;
    std::uint8_t IRESIDLINESTYLE = 0;
    std::uint8_t PEAKDISPLAY = 0;      // EnmPeakDisplay
    float D3BOX = 0;                   // 3-D view box depth
    float D3XV = 0;                    // 3-D view horizontal shift
    float D3YV = 0;                    // 3-D view vertical shift
    float D3DEPTHCUEING = 0;
    bool D3SOLID = false;              // filled areas in the 3-D view
    std::uint8_t SHOWTEMPLABEL = 0;    // EnmZAxisLabelType
    bool PATVIEWTEXTLINECOL = false;   // pattern-view legend in line colour
    bool SCANVIEWTEXTLINECOL = false;  // scan-view legend in line colour
    bool HIDEBACKGROUND = false;
    bool CONTOURINCOLOR = false;       // isoline contours in colour
    std::int32_t MATCHEDSCANCOLOR = 0; // explained part of the scan
    bool FILLMATCHEDSCAN = false;
    bool SHOWRESIDUAL = false;
    std::uint8_t RESIDUEDISPLAY = 0;   // EnmResidueDisplay
    PatternListEntries PATVIEWTEXTS;  // pattern-view legend columns
    ScanListEntries SCANVIEWTEXTS;    // scan-view legend columns
    bool SHOWSELCANDIDATE = false;
    bool SHOWPATTERNSTICKLEGEND = false;  // pattern lines labelled with the legend
    std::int32_t D3VIEWBOXWIDTH = 0;      // percent (the dialog allows 20..100)

    bool operator==(const TOptional&) const = default;
};

// Sets every field to its default, except CUTINTENSITY, which keeps its value. The radiation
// (monochromator flag, the three wavelengths, the Kalpha2/Kalpha1 ratio and the anode code of
// the Kalpha1 wavelength) comes from Defaults, or from the instrument defaults of Settings.
void InitOptional(TOptional& Options, const TInstrumentDefaults& Defaults);
void InitOptional(TOptional& Options, const TUserSettings& Settings);

// Deep copy of every field (font name and both legend lists are copied, never shared).
void CopyOptional(const TOptional& Source, TOptional& Dest);

}  // namespace qv
