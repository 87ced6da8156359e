#pragma once
// Builders of records in which every field holds a value, for tests that must see each field
// travel (copies, sorts, moves, stored blocks): a field left out of the code under test shows.
#include <cstdint>

#include <gtest/gtest.h>

#include "core/DocumentOptions.h"
#include "core/Enums.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv::test {

// A scan of the counts at start, start + step, .. with the whole range visible.
inline TMeasurementParameter ScanOfCounts(const TDynamicIntegerarray& counts, float start, float step) {
    TMeasurementParameter scan;
    const auto n = static_cast<std::int32_t>(counts.size());
    scan.IOBS = counts;
    scan.STARTPOSITION = scan.STARTPOSITIONORG = start;
    scan.STEP = step;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = static_cast<float>(start + static_cast<double>(n - 1) * step);
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = n;
    return scan;
}

// The small scan the window tests draw: 10 to 19.9 degrees in steps of 0.1, a line of 1000
// counts on every tenth point over a floor of 10, the whole range visible.
inline void FillSpikeScan(TMeasurementParameter& scan) {
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.1f;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 19.9f;
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 100;
    scan.IOBS.clear();
    for (int i = 0; i < 100; ++i) scan.IOBS.push_back(i % 10 == 0 ? 1000 : 10);
    scan.IMINORG = 10, scan.IMAXORG = 1000, scan.IMIN = 10, scan.IMAX = 1000;
}

// A scan record in which every field holds a value other than its default (as a previous file
// leaves a reused record).
inline TMeasurementParameter FilledScan() {
    TMeasurementParameter s;
    s.NOOFBASEPOINTSNEW = 7;
    s.DIVIDER = 3;
    s.BASEPOINTS = 9;
    s.STARTPOSITION = 12.5f;
    s.STARTPOSITIONORG = 10;
    s.STEP = 0.02f;
    s.ENDPOSITION = 40;
    s.ENDPOSITIONORG = 80;
    s.SCANTIME = 100;
    s.NOOFDATAPOINTS = 2;  // the shown window: the last two of the three counts
    s.NOOFDATAPOINTSORG = 3;
    s.ADDON = 1;
    s.SCANNAME = "/data/old.rd";
    s.AVERAGE = 55;
    s.SIGMA = 4;
    s.RVALUE = 0.1f;
    s.IMIN = 1;
    s.IMAX = 900;
    s.IMAXORG = 950;
    s.IMINORG = 2;
    s.IMINVISIBLE = 5;
    s.IMAXVISIBLE = 800;
    s.ADDON3D = 4;
    s.NOOFDATA3D = 8;
    s.NOOFDATA3DORG = 8;
    s.IMIN3D = 1;
    s.IMAX3D = 2;
    s.IMIN3DORG = 3;
    s.IMAX3DORG = 4;
    s.NOOFADDITIONALSCANS = 2;
    s.IOBS = {10, 20, 30};
    s.ICALC = {11, 21, 31};
    s.IBACKGR = {1, 2, 3};
    s.IPREVIEW = {5, 6};
    s.IOBSESD = {3.1f, 4.4f, 5.4f};
    s.IRESIDUAL = {-1, -1, -1};
    s.PREVIEWSTART = 10;
    s.PREVIEWSTEP = 0.01f;
    s.PREVIEWEND = 10.01f;
    s.OPERATOR = "op";
    s.SAMPLEIDENT = "sample";
    s.DATETIME = "today";
    s.GENERATORSET = "40 kV";
    s.DIFFRTYPE = "PW";
    s.TITEL = {"t1", "t2"};
    s.DIVSLIT = 0.5f;
    s.RECSLIT = 0.3f;
    s.FILECREATOR = "a";
    s.FILECREATETIME = "b";
    s.LASTMODDATETIME = "c";
    s.LASTMODACTION = "d";
    s.LASTEDITOR = "e";
    s.LASTCOMPUTER = "f";
    s.MPLINECOLOR = 1;
    s.FILLCOLOR = 2;
    s.RAWDATAORG = 19;
    s.SCANTYPE = "CONTINUOUS";
    s.SCANSTEPTIME = 7;
    s.DIFFRNUMBER = 4;
    s.TEMPERATURE = 300;
    s.GONIORADIUS = 173;
    s.DISTFOCDIVSLIT = 100;
    s.DIVSLITTYPE = 1;
    s.IRRADIATEDLENGTH = 12;
    s.SAMPLELENGTH = 20;
    s.ANODEMATERIAL = 2;
    s.PRIMMONOCHROM = true;
    s.SCANAXIS = 4;
    s.SCANVISIBLE = false;
    s.LINESTYLE = 3;
    s.SECONDSCANAXIS = 4;
    s.CREATEPARAMS = "Sum;1";
    s.PHDUPPER = 80;
    s.PHDLOWER = 20;
    s.PSDLENGTH = 3.5f;
    s.PSDMODE = 1;
    s.SPINNING = true;
    s.OFFSET = 0.2f;
    s.KALPHASTRIPPED = true;
    s.BACKGROUNDSUBTRACTED = true;
    s.STEPAXISVALUE = 1.5f;
    return s;
}

// Fills every per-peak field of entry i from `id`, each field with its own function of it;
// MULT is the id, so that it identifies the peak after a sort or a move.
inline void FillPeakEntry(TPeakTable& t, std::int32_t i, std::int32_t id) {
    const float f = static_cast<float>(id);
    t.TWOTHETA[i] = f + 0.21f;
    t.B1[i] = f + 0.01f;
    t.B2[i] = f + 0.02f;
    t.B3[i] = f + 0.03f;
    t.ASYM[i] = f + 0.04f;
    t.SIGASYM[i] = f + 0.05f;
    t.ALPHA[i] = f + 0.06f;
    t.PROFILEETA[i] = f + 0.07f;
    t.SIGMAETA[i] = f + 0.08f;
    t.FWHM[i] = f + 0.09f;
    t.AREA[i] = f + 0.10f;
    t.SIGMATWOTHETA[i] = f + 0.11f;
    t.SIGMAFWHM[i] = f + 0.12f;
    t.SIGMAAREA[i] = f + 0.13f;
    t.SHAPE[i] = f + 0.14f;
    t.ESD[i] = f + 0.15f;
    t.PEAKHEIGHT[i] = f + 0.16f;
    t.PEAKBACKGR[i] = f + 0.17f;
    t.PEAKBACKGRAREA[i] = f + 0.18f;
    t.SIGNIFICANCE[i] = f + 0.19f;
    t.TIPWIDTH[i] = f + 0.20f;
    t.H[i] = -3 - id;  // negative and large Miller indices travel unchanged
    t.K[i] = 200 + id;
    t.L[i] = id;
    t.ALPHA2[i] = id % 4;
    t.HKLFLAG[i] = static_cast<std::uint8_t>(id % 251);
    t.SOURCE[i] = static_cast<std::uint8_t>(id % 11);
    t.MULT[i] = id;  // identifies the peak after the sort
    t.INCLUDED[i] = id % 2 == 0;
    t.MATCHED[i] = id % 3 == 0;
}

// Expects entry i to hold what FillPeakEntry(t, i, id) wrote, the position excepted (tests of
// the sort set their own positions).
inline void ExpectPeakEntry(const TPeakTable& t, std::int32_t i, std::int32_t id) {
    const float f = static_cast<float>(id);
    SCOPED_TRACE(::testing::Message() << "entry " << i << ", peak " << id);
    EXPECT_EQ(t.B1[i], f + 0.01f);
    EXPECT_EQ(t.B2[i], f + 0.02f);
    EXPECT_EQ(t.B3[i], f + 0.03f);
    EXPECT_EQ(t.ASYM[i], f + 0.04f);
    EXPECT_EQ(t.SIGASYM[i], f + 0.05f);
    EXPECT_EQ(t.ALPHA[i], f + 0.06f);
    EXPECT_EQ(t.PROFILEETA[i], f + 0.07f);
    EXPECT_EQ(t.SIGMAETA[i], f + 0.08f);
    EXPECT_EQ(t.FWHM[i], f + 0.09f);
    EXPECT_EQ(t.AREA[i], f + 0.10f);
    EXPECT_EQ(t.SIGMATWOTHETA[i], f + 0.11f);
    EXPECT_EQ(t.SIGMAFWHM[i], f + 0.12f);
    EXPECT_EQ(t.SIGMAAREA[i], f + 0.13f);
    EXPECT_EQ(t.SHAPE[i], f + 0.14f);
    EXPECT_EQ(t.ESD[i], f + 0.15f);
    EXPECT_EQ(t.PEAKHEIGHT[i], f + 0.16f);
    EXPECT_EQ(t.PEAKBACKGR[i], f + 0.17f);
    EXPECT_EQ(t.PEAKBACKGRAREA[i], f + 0.18f);
    EXPECT_EQ(t.SIGNIFICANCE[i], f + 0.19f);
    EXPECT_EQ(t.TIPWIDTH[i], f + 0.20f);
    EXPECT_EQ(t.H[i], -3 - id);
    EXPECT_EQ(t.K[i], 200 + id);
    EXPECT_EQ(t.L[i], id);
    EXPECT_EQ(t.ALPHA2[i], id % 4);
    EXPECT_EQ(t.HKLFLAG[i], id % 251);
    EXPECT_EQ(t.SOURCE[i], id % 11);
    EXPECT_EQ(t.INCLUDED[i], id % 2 == 0);
    EXPECT_EQ(t.MATCHED[i], id % 3 == 0);
}

// An options record in which every field differs from its default and from the other fields of its
// type, so that a key stored into the wrong field shows.
inline TOptional EveryOptionChanged() {
    TOptional o;
    o.CROSS = true;
    o.LINE = false;
    o.SCALE = false;
    o.CUTINTENSITY = true;
    o.MONOCHROM = true;
    o.RADIATION = 0.7093187f;
    o.KALPHA2 = 0.713609f;
    o.KBETA = 0.632305f;
    o.KA2KA1RATIO = 0.25f;
    o.RADIATIONTYPE = 2;
    o.ICALCCOLOR = 101;
    o.IBACKCOLOR = 102;
    o.DIFFCOLOR = 103;
    o.BACKCOLOR = 104;
    o.BORDERCOLOR = 105;
    o.GRAFBACKCOLOR = 106;
    o.INPEAKSCOLOR = 107;
    o.EXPEAKSCOLOR = 108;
    o.RESIDUALCOLOR = 109;
    o.D3WALLCOLOR = 110;
    o.D3BOTTCOLOR = 111;
    o.D3FILLCOLOR = 112;
    o.D3LINECOLOR = 2;
    o.D3FILLCOLORCHANGE = 3;
    o.ISOMESHTOPCOLOR = 113;
    o.ISOMESHBOTCOLOR = 114;
    o.ISOMESHED = true;
    o.ISOSHADED = true;
    o.ISOZONED = false;
    o.ISOCONTOUR = true;
    o.INTENSCALE = 3;
    o.INTENUNITS = true;
    o.ANGLESCALE = 5;
    o.SCANLINEWIDTH = 3;
    o.BORDERWIDTH = 4;
    o.TICKWIDTH = 5;
    o.HISTOWIDTH = 6;
    o.MATCHWIDTH = 7;
    o.DIFFSCALE = false;
    o.STICKSBARS = true;
    o.HELPGRID = true;
    o.DIFFGRID = true;
    o.GRIDSTYLE = 4;
    o.HIDEPROF = false;
    o.SHOWLEGEND = false;
    o.SHOWMATCHES = true;
    o.SHOWCARDNR = false;
    o.BFONTNAME = "Times New Roman";
    o.BFONTCOLOR = 115;
    o.BFONTSTYLE.set();
    o.BFONTSIZE = 12;
    o.BFONTHEIGHT = -16;
    o.REFA2A1RATIO = true;
    o.REFSHAPE = true;
    o.STARTA2A1 = 0.55f;
    o.STARTSHAPE = 0.7f;
    o.DAMPEN = 0.8f;
    o.USEAVAILBACK = false;
    o.WEIGTSCEME = 1;
    o.MAXCYCLES = 50;
    o.SHOWCYCLES = 3;
    o.TIPWIDTHTOFWHM = 1.3f;
    o.ICALCLINESTYLE = 1;
    o.IBACKLINESTYLE = 2;
    o.IDIFFLINESTYLE = 3;
    o.IRESIDLINESTYLE = 4;
    o.PEAKDISPLAY = 3;
    o.D3BOX = 12.5f;
    o.D3XV = -2.25f;
    o.D3YV = 7.75f;
    o.D3DEPTHCUEING = 0.125f;
    o.D3SOLID = false;
    o.SHOWTEMPLABEL = 4;
    o.PATVIEWTEXTLINECOL = false;
    o.SCANVIEWTEXTLINECOL = true;
    o.HIDEBACKGROUND = true;
    o.CONTOURINCOLOR = false;
    o.MATCHEDSCANCOLOR = 116;
    o.FILLMATCHEDSCAN = false;
    o.SHOWRESIDUAL = false;
    o.RESIDUEDISPLAY = 3;
    o.PATVIEWTEXTS = {leVisible, leAuthor, leMineralName};
    o.SCANVIEWTEXTS = {seSampleIdent, seOtherAngle};
    o.SHOWSELCANDIDATE = false;
    o.SHOWPATTERNSTICKLEGEND = true;
    o.D3VIEWBOXWIDTH = 40;
    return o;
}

}  // namespace qv::test
