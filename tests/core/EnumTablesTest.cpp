#include <string>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {
namespace {

using test::ExpectAssertion;
using test::ExpectRaises;

class EnumTables : public ::testing::Test {
protected:
    void TearDown() override { ResetResTexts(); }
};

TEST_F(EnumTables, ColumnEnumerationsKeepTheirOrdinals) {
    // A list layout stores a column as its ordinal, so the order is part of the file format.
    EXPECT_EQ(peAreaCPS, 0);
    EXPECT_EQ(peAngle, 11);
    EXPECT_EQ(peTipWidth, 17);
    EXPECT_EQ(seSampleIdent, 17);
    EXPECT_EQ(cePDfIndexName, 15);
    EXPECT_EQ(ceTotalPeaks, 24);
    EXPECT_EQ(leSemiQuant, 20);
    EXPECT_EQ(leVisible, 25);
    EXPECT_EQ(aeAngle, 7);
}

TEST_F(EnumTables, ColumnTextsAreTheWindows1252Bytes) {
    EXPECT_EQ(PeakListEntryName(peDSpacing), "d-spacing [\xC5]");
    EXPECT_EQ(PeakListEntryShortName(peDSpacing), "d-spacing[\xC5]");
    EXPECT_EQ(PeakListEntryLongName(peAngle), "Peak Position [scan axis]");
    EXPECT_EQ(PeakListEntryShortName(peRelIntensity), "Rel.Int.[%]");
    EXPECT_EQ(ScanListEntryShortName(seTemperature), "Temp.[\xB0" "C]");
    EXPECT_EQ(ScanListEntryLongName(seDateTime), "Measured Date / Time");
    EXPECT_EQ(CandidateListEntryName(ceDeltad_d), "Delta d/d [\x89]");
    EXPECT_EQ(CandidateListEntryAbbreviation(ceNewMatchedPeaks), "NML");
    EXPECT_EQ(CandidateListEntryShortName(ceDisplacement), "Displ.[\xB0" "2Th]");
    EXPECT_EQ(PatternListEntryLongName(leSpecDispl), "Specimen Displacement [\xB5m]");
    EXPECT_EQ(PatternListEntryLongName(leSemiQuant), "Semiquantitative Concentration [Weight%]");
    EXPECT_EQ(PatternListEntryAbbreviation(leStrongUnmatchedPeaks), "SUL");
    EXPECT_EQ(PatternListEntryName(leVisible), "Visible");
    EXPECT_EQ(AnchorListEntryName(aeIobsESD), "ESD");
    EXPECT_EQ(AnchorListEntryLongName(aeAngle), "Position [scan axis]");
}

TEST_F(EnumTables, ColumnTextsFollowTheResourceTable) {
    SetResText(Res::PeRelIntensity, "Int. rel. [%]");
    SetResText(Res::LeScoreAbbr, "Note");
    EXPECT_EQ(PeakListEntryName(peRelIntensity), "Int. rel. [%]");
    EXPECT_EQ(PatternListEntryAbbreviation(leScore), "Note");
    EXPECT_EQ(PatternListEntryName(leScore), "Score");
}

TEST_F(EnumTables, ColumnOutsideTheEnumerationFailsAnAssertion) {
    EXPECT_THROW(PeakListEntryName(static_cast<EnmPeakListEntry>(kPeakListEntryCount)), AssertionFailure);
    EXPECT_THROW(ScanListEntryLongName(static_cast<EnmScanListEntry>(200)), AssertionFailure);
    EXPECT_THROW(CandidateListEntryAbbreviation(static_cast<EnmCandidateListEntry>(25)), AssertionFailure);
    EXPECT_THROW(PatternListEntryShortName(static_cast<EnmPatternListEntry>(26)), AssertionFailure);
    EXPECT_THROW(AnchorListEntryName(static_cast<EnmAnchorListEntry>(8)), AssertionFailure);
}

TEST_F(EnumTables, ScanAxisTexts) {
    EXPECT_EQ(ScanAxisName(0), "2Theta only");
    EXPECT_EQ(ScanAxisName(saOmegaTwoTheta), "Omega-2Theta");
    EXPECT_EQ(ScanAxisUnit(7), "[rlu Q]");
    EXPECT_EQ(ScanAxisPositionCaption(8), "Position [mm X]");
    EXPECT_EQ(ScanAxisCaption(4, acStartPos), "Start pos. [\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acEndPos), "End pos. [\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acStep), "Step [\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acPos), "Pos. [\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acFwhm), "FWHM [\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acTipWidth), "Tip width [\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acAreaCps), "Area [cps*\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(4, acAreaCts), "Area [cts*\xB0Omega]");
    EXPECT_EQ(ScanAxisCaption(10, acAreaCts), "Area [cts*mm Z]");

    // Static PSD shows 2-theta units; "None" has a name and nothing else.
    EXPECT_EQ(ScanAxisName(11), "Static PSD");
    EXPECT_EQ(ScanAxisUnit(11), "[\xB0" "2Th.]");
    EXPECT_EQ(ScanAxisPositionCaption(11), "Position [\xB0" "2Theta]");
    EXPECT_EQ(ScanAxisName(12), "None");
    EXPECT_EQ(ScanAxisUnit(12), "");
    EXPECT_EQ(ScanAxisPositionCaption(12), "");
    EXPECT_EQ(IsolinePositionCaption(12), "");
    for (int c = acStartPos; c <= acAreaCts; ++c)
        EXPECT_EQ(ScanAxisCaption(12, static_cast<EnmAxisCaption>(c)), "") << c;

    for (int axis : {-1, 13, 255}) {
        ExpectRaises([&] { ScanAxisName(axis); }, "UConversion: Invalid scan axis!!");
        ExpectRaises([&] { ScanAxisCaption(axis, acPos); }, "UConversion: Invalid scan axis!!");
        ExpectRaises([&] { IsolinePositionCaption(axis); }, "UConversion: Invalid scan axis!!");
    }
}

TEST_F(EnumTables, OnlyTheTwoThetaAxesAreTwoThetaAxes) {
    for (int axis = -1; axis <= kScanAxisCount; ++axis)
        EXPECT_EQ(IsTwoThetaAxis(axis), axis == 0 || axis == 1 || axis == 2 || axis == 11) << axis;
}

TEST_F(EnumTables, IsolineCaptionsAreFixedTexts) {
    SetResText(Res::ScanAxis5Position, "Position [\xB0Phi]");
    EXPECT_EQ(ScanAxisPositionCaption(5), "Position [\xB0Phi]");
    EXPECT_EQ(IsolinePositionCaption(5), "Position [\xB0PHI]");
}

TEST_F(EnumTables, OriginsFallBackToUnknown) {
    EXPECT_EQ(RawDataOriginText(0), "Unknown");
    EXPECT_EQ(RawDataOriginText(1), "Pattern calculation");
    EXPECT_EQ(RawDataOriginText(2), "SHELX HKL file (.HKL)");
    EXPECT_EQ(RawDataOriginText(9), "QUELLMARK UDS2 (.UDS)");
    EXPECT_EQ(RawDataOriginText(37), "XRD measurement (*.XRDML)");
    EXPECT_EQ(RawDataOriginText(38), "Unknown");
    EXPECT_EQ(RawDataOriginText(-1), "Unknown");

    EXPECT_EQ(PeakOriginText(3), "Peak Search");
    EXPECT_EQ(PeakOriginText(10), "Calculated from lattice");
    EXPECT_EQ(PeakOriginText(11), "Unknown");

    // The first two raw-data origins are translatable, the format names are not.
    SetResText(Res::RawDataOrigin0, "Unbekannt");
    EXPECT_EQ(RawDataOriginText(0), "Unbekannt");
    EXPECT_EQ(RawDataOriginText(99), "Unbekannt");
}

TEST_F(EnumTables, SmallCodeTables) {
    EXPECT_EQ(PSDModeText(0), "Scanning");
    EXPECT_EQ(PSDModeText(2), "None");
    ExpectRaises([] { PSDModeText(3); }, "UConversion: Invalid PSD Mode!!");

    EXPECT_EQ(SearchMatchStatusText(0), "This should never occur: Normal Score");
    EXPECT_EQ(SearchMatchStatusText(7), "No Data Supplied");
    ExpectRaises([] { SearchMatchStatusText(8); }, "UConversion: CCO Fom Value unknown!");

    EXPECT_EQ(PeakLabelTypeText(0), "HKL");
    EXPECT_EQ(PeakLabelTypeText(6), "Intensity Percent");
    EXPECT_EQ(PeakLabelTypeText(16), "Space Group");
    EXPECT_THROW(PeakLabelTypeText(17), AssertionFailure);

    EXPECT_EQ(QualityMarkName(0), "None");
    EXPECT_EQ(QualityMarkLetter(0), " ");
    EXPECT_EQ(QualityMarkName(7), "Final");
    EXPECT_EQ(QualityMarkLetter(7), "E");
    EXPECT_EQ(QualityMarkLetter(9), "?");
    ExpectRaises([] { QualityMarkLetter(10); }, "UConversion: Quality mark invalid!!");

    EXPECT_EQ(PatternFlagCode(0), "D");
    EXPECT_EQ(PatternFlagCode(1), "UD");
    EXPECT_EQ(PatternFlagCode(3), "U");
    EXPECT_EQ(PatternFlagCode(4), "ps04");
    EXPECT_EQ(PatternFlagCode(15), "ps15");
    EXPECT_THROW(PatternFlagCode(16), AssertionFailure);

    EXPECT_EQ(AngleCalculatorCaption(1), "d-spacing [\xC5]");
    EXPECT_EQ(AngleCalculatorCaption(5), "K-Alpha2 [\xB0" "2Th.]");
    EXPECT_THROW(AngleCalculatorCaption(6), AssertionFailure);
    EXPECT_EQ(DSpacingTableCaption(2), "2Theta [\xB0]");
    EXPECT_EQ(DSpacingTableCaption(6), "sin(Th.)");
    EXPECT_THROW(DSpacingTableCaption(7), AssertionFailure);
}

}  // namespace
}  // namespace qv
