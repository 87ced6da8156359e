#include "core/EnumTables.h"

#include <iterator>
#include <string>

#include "core/Errors.h"
#include "core/ResourceTexts.h"

namespace qv {
namespace {

// ---- Translatable tables (ids of the resource-text table) ----------------------------------

constexpr Res kPeakListTexts[][3] = {
    {Res::PeAreaCPS, Res::PeAreaCPSLong, Res::PeAreaCPSShort},
    {Res::PeAreaCTS, Res::PeAreaCTSLong, Res::PeAreaCTSShort},
    {Res::PeKAlphaStatus, Res::PeKAlphaStatusLong, Res::PeKAlphaStatusShort},
    {Res::PeBackgrCTS, Res::PeBackgrCTSLong, Res::PeBackgrCTSShort},
    {Res::PeDSpacing, Res::PeDSpacingLong, Res::PeDSpacingShort},
    {Res::PeFwhm, Res::PeFwhmLong, Res::PeFwhmShort},
    {Res::PeHeightCPS, Res::PeHeightCPSLong, Res::PeHeightCPSShort},
    {Res::PeHeightCTS, Res::PeHeightCTSLong, Res::PeHeightCTSShort},
    {Res::PeKA2KA1Ratio, Res::PeKA2KA1RatioLong, Res::PeKA2KA1RatioShort},
    {Res::PeMatched, Res::PeMatchedLong, Res::PeMatchedShort},
    {Res::PeMatchedBy, Res::PeMatchedByLong, Res::PeMatchedByShort},
    {Res::PeAngle, Res::PeAngleLong, Res::PeAngleShort},
    {Res::PeRelIntensity, Res::PeRelIntensityLong, Res::PeRelIntensityShort},
    {Res::PeShape, Res::PeShapeLong, Res::PeShapeShort},
    {Res::PeSignificance, Res::PeSignificanceLong, Res::PeSignificanceShort},
    {Res::PeSource, Res::PeSourceLong, Res::PeSourceShort},
    {Res::PeIncludedStatus, Res::PeIncludedStatusLong, Res::PeIncludedStatusShort},
    {Res::PeTipWidth, Res::PeTipWidthLong, Res::PeTipWidthShort},
};
constexpr Res kScanListTexts[][3] = {
    {Res::SeOtherAngle, Res::SeOtherAngleLong, Res::SeOtherAngleShort},
    {Res::SeDateTime, Res::SeDateTimeLong, Res::SeDateTimeShort},
    {Res::SeEndAngle, Res::SeEndAngleLong, Res::SeEndAngleShort},
    {Res::SeFileName, Res::SeFileNameLong, Res::SeFileNameShort},
    {Res::SeMaxCts, Res::SeMaxCtsLong, Res::SeMaxCtsShort},
    {Res::SeMeanCts, Res::SeMeanCtsLong, Res::SeMeanCtsShort},
    {Res::SeMinCts, Res::SeMinCtsLong, Res::SeMinCtsShort},
    {Res::SeOffset, Res::SeOffsetLong, Res::SeOffsetShort},
    {Res::SeOperator, Res::SeOperatorLong, Res::SeOperatorShort},
    {Res::SeScanAxis, Res::SeScanAxisLong, Res::SeScanAxisShort},
    {Res::SeSigmaCts, Res::SeSigmaCtsLong, Res::SeSigmaCtsShort},
    {Res::SeSource, Res::SeSourceLong, Res::SeSourceShort},
    {Res::SeStartAngle, Res::SeStartAngleLong, Res::SeStartAngleShort},
    {Res::SeStepSize, Res::SeStepSizeLong, Res::SeStepSizeShort},
    {Res::SeTemperature, Res::SeTemperatureLong, Res::SeTemperatureShort},
    {Res::SeVisible, Res::SeVisibleLong, Res::SeVisibleShort},
    {Res::SeStepAxisValue, Res::SeStepAxisValueLong, Res::SeStepAxisValueShort},
    {Res::SeSampleIdent, Res::SeSampleIdentLong, Res::SeSampleIdentShort},
};
constexpr Res kCandidateListTexts[][4] = {
    {Res::CeAuthor, Res::CeAuthorLong, Res::CeAuthorShort, Res::CeAuthorAbbr},
    {Res::CeChemFormula, Res::CeChemFormulaLong, Res::CeChemFormulaShort, Res::CeChemFormulaAbbr},
    {Res::CeChemName, Res::CeChemNameLong, Res::CeChemNameShort, Res::CeChemNameAbbr},
    {Res::CeColor, Res::CeColorLong, Res::CeColorShort, Res::CeColorAbbr},
    {Res::CeCommonName, Res::CeCommonNameLong, Res::CeCommonNameShort, Res::CeCommonNameAbbr},
    {Res::CeCompoundName, Res::CeCompoundNameLong, Res::CeCompoundNameShort, Res::CeCompoundNameAbbr},
    {Res::CeCrystalDataName, Res::CeCrystalDataNameLong, Res::CeCrystalDataNameShort, Res::CeCrystalDataNameAbbr},
    {Res::CeDeltad_d, Res::CeDeltad_dLong, Res::CeDeltad_dShort, Res::CeDeltad_dAbbr},
    {Res::CeDisplacement, Res::CeDisplacementLong, Res::CeDisplacementShort, Res::CeDisplacementAbbr},
    {Res::CeEmpFormula, Res::CeEmpFormulaLong, Res::CeEmpFormulaShort, Res::CeEmpFormulaAbbr},
    {Res::CeICSDName, Res::CeICSDNameLong, Res::CeICSDNameShort, Res::CeICSDNameAbbr},
    {Res::CeJournal, Res::CeJournalLong, Res::CeJournalShort, Res::CeJournalAbbr},
    {Res::CeMatchedPeaks, Res::CeMatchedPeaksLong, Res::CeMatchedPeaksShort, Res::CeMatchedPeaksAbbr},
    {Res::CeMineralName, Res::CeMineralNameLong, Res::CeMineralNameShort, Res::CeMineralNameAbbr},
    {Res::CeNewMatchedPeaks, Res::CeNewMatchedPeaksLong, Res::CeNewMatchedPeaksShort, Res::CeNewMatchedPeaksAbbr},
    {Res::CePDfIndexName, Res::CePDfIndexNameLong, Res::CePDfIndexNameShort, Res::CePDfIndexNameAbbr},
    {Res::CeQualityMark, Res::CeQualityMarkLong, Res::CeQualityMarkShort, Res::CeQualityMarkAbbr},
    {Res::CeRefCode, Res::CeRefCodeLong, Res::CeRefCodeShort, Res::CeRefCodeAbbr},
    {Res::CeRIR, Res::CeRIRLong, Res::CeRIRShort, Res::CeRIRAbbr},
    {Res::CeScaleFactor, Res::CeScaleFactorLong, Res::CeScaleFactorShort, Res::CeScaleFactorAbbr},
    {Res::CeScore, Res::CeScoreLong, Res::CeScoreShort, Res::CeScoreAbbr},
    {Res::CeSpaceGroup, Res::CeSpaceGroupLong, Res::CeSpaceGroupShort, Res::CeSpaceGroupAbbr},
    {Res::CeSpecDispl, Res::CeSpecDisplLong, Res::CeSpecDisplShort, Res::CeSpecDisplAbbr},
    {Res::CeStrongUnmatchedPeaks, Res::CeStrongUnmatchedPeaksLong, Res::CeStrongUnmatchedPeaksShort, Res::CeStrongUnmatchedPeaksAbbr},
    {Res::CeTotalPeaks, Res::CeTotalPeaksLong, Res::CeTotalPeaksShort, Res::CeTotalPeaksAbbr},
};
constexpr Res kPatternListTexts[][4] = {
    {Res::LeAuthor, Res::LeAuthorLong, Res::LeAuthorShort, Res::LeAuthorAbbr},
    {Res::LeChemFormula, Res::LeChemFormulaLong, Res::LeChemFormulaShort, Res::LeChemFormulaAbbr},
    {Res::LeChemName, Res::LeChemNameLong, Res::LeChemNameShort, Res::LeChemNameAbbr},
    {Res::LeColor, Res::LeColorLong, Res::LeColorShort, Res::LeColorAbbr},
    {Res::LeCommonName, Res::LeCommonNameLong, Res::LeCommonNameShort, Res::LeCommonNameAbbr},
    {Res::LeCompoundName, Res::LeCompoundNameLong, Res::LeCompoundNameShort, Res::LeCompoundNameAbbr},
    {Res::LeCrystalDataName, Res::LeCrystalDataNameLong, Res::LeCrystalDataNameShort, Res::LeCrystalDataNameAbbr},
    {Res::LeDeltad_d, Res::LeDeltad_dLong, Res::LeDeltad_dShort, Res::LeDeltad_dAbbr},
    {Res::LeDisplacement, Res::LeDisplacementLong, Res::LeDisplacementShort, Res::LeDisplacementAbbr},
    {Res::LeEmpFormula, Res::LeEmpFormulaLong, Res::LeEmpFormulaShort, Res::LeEmpFormulaAbbr},
    {Res::LeICSDName, Res::LeICSDNameLong, Res::LeICSDNameShort, Res::LeICSDNameAbbr},
    {Res::LeJournal, Res::LeJournalLong, Res::LeJournalShort, Res::LeJournalAbbr},
    {Res::LeMatchedPeaks, Res::LeMatchedPeaksLong, Res::LeMatchedPeaksShort, Res::LeMatchedPeaksAbbr},
    {Res::LeMineralName, Res::LeMineralNameLong, Res::LeMineralNameShort, Res::LeMineralNameAbbr},
    {Res::LePDFIndexName, Res::LePDFIndexNameLong, Res::LePDFIndexNameShort, Res::LePDFIndexNameAbbr},
    {Res::LeQualityMark, Res::LeQualityMarkLong, Res::LeQualityMarkShort, Res::LeQualityMarkAbbr},
    {Res::LeRefCode, Res::LeRefCodeLong, Res::LeRefCodeShort, Res::LeRefCodeAbbr},
    {Res::LeRIR, Res::LeRIRLong, Res::LeRIRShort, Res::LeRIRAbbr},
    {Res::LeScaleFactor, Res::LeScaleFactorLong, Res::LeScaleFactorShort, Res::LeScaleFactorAbbr},
    {Res::LeScore, Res::LeScoreLong, Res::LeScoreShort, Res::LeScoreAbbr},
    {Res::LeSemiQuant, Res::LeSemiQuantLong, Res::LeSemiQuantShort, Res::LeSemiQuantAbbr},
    {Res::LeSpaceGroup, Res::LeSpaceGroupLong, Res::LeSpaceGroupShort, Res::LeSpaceGroupAbbr},
    {Res::LeSpecDispl, Res::LeSpecDisplLong, Res::LeSpecDisplShort, Res::LeSpecDisplAbbr},
    {Res::LeStrongUnmatchedPeaks, Res::LeStrongUnmatchedPeaksLong, Res::LeStrongUnmatchedPeaksShort, Res::LeStrongUnmatchedPeaksAbbr},
    {Res::LeTotalPeaks, Res::LeTotalPeaksLong, Res::LeTotalPeaksShort, Res::LeTotalPeaksAbbr},
    {Res::LeVisible, Res::LeVisibleLong, Res::LeVisibleShort, Res::LeVisibleAbbr},
};
constexpr Res kAnchorListTexts[][2] = {
    {Res::AeIobsESD, Res::AeIobsESDLong},
    {Res::AeIbackCPS, Res::AeIbackCPSLong},
    {Res::AeIbackCTS, Res::AeIbackCTSLong},
    {Res::AeIcalcCPS, Res::AeIcalcCPSLong},
    {Res::AeIcalcCTS, Res::AeIcalcCTSLong},
    {Res::AeIobsCPS, Res::AeIobsCPSLong},
    {Res::AeIobsCTS, Res::AeIobsCTSLong},
    {Res::AeAngle, Res::AeAngleLong},
};
// unit, position, start, end, step, pos., FWHM, tip width, area cps, area cts
constexpr Res kScanAxisTexts[][10] = {
    {Res::ScanAxis0Unit, Res::ScanAxis0Position, Res::ScanAxis0StartPos, Res::ScanAxis0EndPos, Res::ScanAxis0Step, Res::ScanAxis0Pos, Res::ScanAxis0Fwhm, Res::ScanAxis0TipWidth, Res::ScanAxis0AreaCps, Res::ScanAxis0AreaCts},
    {Res::ScanAxis1Unit, Res::ScanAxis1Position, Res::ScanAxis1StartPos, Res::ScanAxis1EndPos, Res::ScanAxis1Step, Res::ScanAxis1Pos, Res::ScanAxis1Fwhm, Res::ScanAxis1TipWidth, Res::ScanAxis1AreaCps, Res::ScanAxis1AreaCts},
    {Res::ScanAxis2Unit, Res::ScanAxis2Position, Res::ScanAxis2StartPos, Res::ScanAxis2EndPos, Res::ScanAxis2Step, Res::ScanAxis2Pos, Res::ScanAxis2Fwhm, Res::ScanAxis2TipWidth, Res::ScanAxis2AreaCps, Res::ScanAxis2AreaCts},
    {Res::ScanAxis3Unit, Res::ScanAxis3Position, Res::ScanAxis3StartPos, Res::ScanAxis3EndPos, Res::ScanAxis3Step, Res::ScanAxis3Pos, Res::ScanAxis3Fwhm, Res::ScanAxis3TipWidth, Res::ScanAxis3AreaCps, Res::ScanAxis3AreaCts},
    {Res::ScanAxis4Unit, Res::ScanAxis4Position, Res::ScanAxis4StartPos, Res::ScanAxis4EndPos, Res::ScanAxis4Step, Res::ScanAxis4Pos, Res::ScanAxis4Fwhm, Res::ScanAxis4TipWidth, Res::ScanAxis4AreaCps, Res::ScanAxis4AreaCts},
    {Res::ScanAxis5Unit, Res::ScanAxis5Position, Res::ScanAxis5StartPos, Res::ScanAxis5EndPos, Res::ScanAxis5Step, Res::ScanAxis5Pos, Res::ScanAxis5Fwhm, Res::ScanAxis5TipWidth, Res::ScanAxis5AreaCps, Res::ScanAxis5AreaCts},
    {Res::ScanAxis6Unit, Res::ScanAxis6Position, Res::ScanAxis6StartPos, Res::ScanAxis6EndPos, Res::ScanAxis6Step, Res::ScanAxis6Pos, Res::ScanAxis6Fwhm, Res::ScanAxis6TipWidth, Res::ScanAxis6AreaCps, Res::ScanAxis6AreaCts},
    {Res::ScanAxis7Unit, Res::ScanAxis7Position, Res::ScanAxis7StartPos, Res::ScanAxis7EndPos, Res::ScanAxis7Step, Res::ScanAxis7Pos, Res::ScanAxis7Fwhm, Res::ScanAxis7TipWidth, Res::ScanAxis7AreaCps, Res::ScanAxis7AreaCts},
    {Res::ScanAxis8Unit, Res::ScanAxis8Position, Res::ScanAxis8StartPos, Res::ScanAxis8EndPos, Res::ScanAxis8Step, Res::ScanAxis8Pos, Res::ScanAxis8Fwhm, Res::ScanAxis8TipWidth, Res::ScanAxis8AreaCps, Res::ScanAxis8AreaCts},
    {Res::ScanAxis9Unit, Res::ScanAxis9Position, Res::ScanAxis9StartPos, Res::ScanAxis9EndPos, Res::ScanAxis9Step, Res::ScanAxis9Pos, Res::ScanAxis9Fwhm, Res::ScanAxis9TipWidth, Res::ScanAxis9AreaCps, Res::ScanAxis9AreaCts},
    {Res::ScanAxis10Unit, Res::ScanAxis10Position, Res::ScanAxis10StartPos, Res::ScanAxis10EndPos, Res::ScanAxis10Step, Res::ScanAxis10Pos, Res::ScanAxis10Fwhm, Res::ScanAxis10TipWidth, Res::ScanAxis10AreaCps, Res::ScanAxis10AreaCts},
    {Res::ScanAxis11Unit, Res::ScanAxis11Position, Res::ScanAxis11StartPos, Res::ScanAxis11EndPos, Res::ScanAxis11Step, Res::ScanAxis11Pos, Res::ScanAxis11Fwhm, Res::ScanAxis11TipWidth, Res::ScanAxis11AreaCps, Res::ScanAxis11AreaCts},
};
constexpr Res kPeakOrigins[] = {Res::PeakOrigin0, Res::PeakOrigin1, Res::PeakOrigin2, Res::PeakOrigin3, Res::PeakOrigin4, Res::PeakOrigin5, Res::PeakOrigin6, Res::PeakOrigin7, Res::PeakOrigin8, Res::PeakOrigin9, Res::PeakOrigin10};
constexpr Res kSearchMatchStatus[] = {Res::SmStatus0, Res::SmStatus1, Res::SmStatus2, Res::SmStatus3, Res::SmStatus4, Res::SmStatus5, Res::SmStatus6, Res::SmStatus7};
constexpr Res kPeakLabelTypes[] = {Res::PeakLabelType0, Res::PeakLabelType1, Res::PeakLabelType2, Res::PeakLabelType3, Res::PeakLabelType4, Res::PeakLabelType5, Res::PeakLabelType6, Res::PeakLabelType7, Res::PeakLabelType8, Res::PeakLabelType9, Res::PeakLabelType10, Res::PeakLabelType11, Res::PeakLabelType12, Res::PeakLabelType13, Res::PeakLabelType14, Res::PeakLabelType15, Res::PeakLabelType16};
constexpr Res kAngleCalcColumns[] = {Res::AngleCalcColumn0, Res::AngleCalcColumn1, Res::AngleCalcColumn2, Res::AngleCalcColumn3, Res::AngleCalcColumn4, Res::AngleCalcColumn5};
constexpr Res kDSpacingTableColumns[] = {Res::DSpacingTableColumn0, Res::DSpacingTableColumn1, Res::DSpacingTableColumn2, Res::DSpacingTableColumn3, Res::DSpacingTableColumn4, Res::DSpacingTableColumn5, Res::DSpacingTableColumn6};

// ---- Fixed tables --------------------------------------------------------------------------

// Raw-data origins 2..37 (0 and 1 are translatable).
constexpr const char* kFixedRawDataOrigins[] = {
    "SHELX HKL file (.HKL)",
    "Database",
    "Background pattern",
    "DOS-DIFFRAKT (.DIF)",
    "LH-Rietveld (.LHP)",
    "CSD-Profan (.PRO)",
    "STOE-ASCII (.DAT)",
    "QUELLMARK UDS2 (.UDS)",
    "BRUKER-ASCII (.LST)",
    "KELVORN-ASCII (.UDF)",
    "KELVORN-ASCII (.LIS)",
    "ASCII-2Theta-Intensity (.ASC)",
    "Crystallographic Information File (.CIF)",
    "DBW-Rietveld (.RFL)",
    "Difference (Iobs-Icalc)",
    "LH-Rietveld (.LST)",
    "FULLPROF (.PRF)",
    "KELVORN-binary (scan) (.RD)",
    "KELVORN-binary (scan) (.SD)",
    "KELVORN-binary (peaks) (.DI)",
    "KELVORN-ASCII (peaks) (.UDI)",
    "KELVORN-binary sum profile (.FP)",
    "BRUKER-binary V1 (.RAW)",
    "BRUKER-binary V2 (.RAW)",
    "BRUKER-binary V3 (.RAW)",
    "SEIFERT-ASCII (scan) (.ASC)",
    "BRUKER-ASCII (scan) (.UXD)",
    "Calculated profile (Icalc)",
    "Calculated from peak list",
    "GSAS-ASCII (scan) (.RAW)",
    "Dummy pattern",
    "Background (Ibackground)",
    "JCAMP ASCII (scan) (.JDX/.JCP)",
    "ICDD ASCII (scan) (.PD3)",
    "Jade ASCII (scan) (.MDI)",
    "XRD measurement (*.XRDML)",
};
// The position captions of the isoline view.
constexpr const char* kIsolinePositionCaptions[] = {
    "Position [\xB0" "2Theta]",
    "Position [\xB0" "2Theta]",
    "Position [\xB0" "2Theta]",
    "Position [\xB0Omega]",
    "Position [\xB0Omega]",
    "Position [\xB0PHI]",
    "Position [\xB0PSI]",
    "Position [rlu Q]",
    "Position [mm X]",
    "Position [mm Y]",
    "Position [mm Z]",
    "Position [\xB0" "2Theta]",
    "",
};
constexpr const char* kPSDModes[] = {"Scanning", "Static", "None"};
constexpr const char* kQualityMarkNames[] = {"None",       "Star",     "Indexed", "Blank",    "Doubtful",
                                             "Calculated", "Modelled", "Final",   "Rietveld", "Other"};
constexpr const char* kPatternFlagCodes[] = {"D",    "UD",   "UE",   "U",    "ps04", "ps05", "ps06", "ps07",
                                             "ps08", "ps09", "ps10", "ps11", "ps12", "ps13", "ps14", "ps15"};

static_assert(std::ssize(kPeakListTexts) == kPeakListEntryCount);
static_assert(std::ssize(kScanListTexts) == kScanListEntryCount);
static_assert(std::ssize(kCandidateListTexts) == kCandidateListEntryCount);
static_assert(std::ssize(kPatternListTexts) == kPatternListEntryCount);
static_assert(std::ssize(kAnchorListTexts) == kAnchorListEntryCount);
static_assert(std::ssize(kScanAxisTexts) == kScanAxisCount - 1);  // axis 12 has only a name
static_assert(std::ssize(kIsolinePositionCaptions) == kScanAxisCount);
static_assert(std::ssize(kFixedRawDataOrigins) + 2 == kRawDataOriginCount);
static_assert(std::ssize(kPeakOrigins) == kPeakOriginCount);
static_assert(std::ssize(kSearchMatchStatus) == kSearchMatchStatusCount);
static_assert(std::ssize(kPeakLabelTypes) == kPeakLabelTypeCount);
static_assert(std::ssize(kQualityMarkNames) == kQualityMarkCount);
static_assert(std::ssize(kAngleCalcColumns) == kAngleCalculatorColumnCount);
static_assert(std::ssize(kDSpacingTableColumns) == kDSpacingTableColumnCount);

constexpr Res kScanAxisNames[] = {
    Res::ScanAxis0Name, Res::ScanAxis1Name, Res::ScanAxis2Name,  Res::ScanAxis3Name,  Res::ScanAxis4Name,
    Res::ScanAxis5Name, Res::ScanAxis6Name, Res::ScanAxis7Name,  Res::ScanAxis8Name,  Res::ScanAxis9Name,
    Res::ScanAxis10Name, Res::ScanAxis11Name, Res::ScanAxis12Name,
};
static_assert(std::ssize(kScanAxisNames) == kScanAxisCount);

bool InRange(int code, int count) { return code >= 0 && code < count; }

// Column texts: kind 0 name, 1 long name, 2 short name, 3 abbreviation.
template <std::size_t Kinds>
std::string ColumnText(const Res (*table)[Kinds], int count, int entry, std::size_t kind, const char* what) {
    QV_ASSERT(InRange(entry, count), std::string(what) + ": column out of range!");
    return ResText(table[entry][kind]);
}

void CheckScanAxis(int axis) {
    if (!InRange(axis, kScanAxisCount)) throw ConvertError("UConversion: Invalid scan axis!!");
}

void CheckQualityMark(int mark) {
    if (!InRange(mark, kQualityMarkCount)) throw ConvertError("UConversion: Quality mark invalid!!");
}

}  // namespace

// ---- List columns --------------------------------------------------------------------------

std::string PeakListEntryName(EnmPeakListEntry e) {
    return ColumnText(kPeakListTexts, kPeakListEntryCount, e, 0, "PeakListEntryName");
}
std::string PeakListEntryLongName(EnmPeakListEntry e) {
    return ColumnText(kPeakListTexts, kPeakListEntryCount, e, 1, "PeakListEntryLongName");
}
std::string PeakListEntryShortName(EnmPeakListEntry e) {
    return ColumnText(kPeakListTexts, kPeakListEntryCount, e, 2, "PeakListEntryShortName");
}

std::string ScanListEntryName(EnmScanListEntry e) {
    return ColumnText(kScanListTexts, kScanListEntryCount, e, 0, "ScanListEntryName");
}
std::string ScanListEntryLongName(EnmScanListEntry e) {
    return ColumnText(kScanListTexts, kScanListEntryCount, e, 1, "ScanListEntryLongName");
}
std::string ScanListEntryShortName(EnmScanListEntry e) {
    return ColumnText(kScanListTexts, kScanListEntryCount, e, 2, "ScanListEntryShortName");
}

std::string CandidateListEntryName(EnmCandidateListEntry e) {
    return ColumnText(kCandidateListTexts, kCandidateListEntryCount, e, 0, "CandidateListEntryName");
}
std::string CandidateListEntryLongName(EnmCandidateListEntry e) {
    return ColumnText(kCandidateListTexts, kCandidateListEntryCount, e, 1, "CandidateListEntryLongName");
}
std::string CandidateListEntryShortName(EnmCandidateListEntry e) {
    return ColumnText(kCandidateListTexts, kCandidateListEntryCount, e, 2, "CandidateListEntryShortName");
}
std::string CandidateListEntryAbbreviation(EnmCandidateListEntry e) {
    return ColumnText(kCandidateListTexts, kCandidateListEntryCount, e, 3, "CandidateListEntryAbbreviation");
}

std::string PatternListEntryName(EnmPatternListEntry e) {
    return ColumnText(kPatternListTexts, kPatternListEntryCount, e, 0, "PatternListEntryName");
}
std::string PatternListEntryLongName(EnmPatternListEntry e) {
    return ColumnText(kPatternListTexts, kPatternListEntryCount, e, 1, "PatternListEntryLongName");
}
std::string PatternListEntryShortName(EnmPatternListEntry e) {
    return ColumnText(kPatternListTexts, kPatternListEntryCount, e, 2, "PatternListEntryShortName");
}
std::string PatternListEntryAbbreviation(EnmPatternListEntry e) {
    return ColumnText(kPatternListTexts, kPatternListEntryCount, e, 3, "PatternListEntryAbbreviation");
}

std::string AnchorListEntryName(EnmAnchorListEntry e) {
    return ColumnText(kAnchorListTexts, kAnchorListEntryCount, e, 0, "AnchorListEntryName");
}
std::string AnchorListEntryLongName(EnmAnchorListEntry e) {
    return ColumnText(kAnchorListTexts, kAnchorListEntryCount, e, 1, "AnchorListEntryLongName");
}

// ---- Scan axes -----------------------------------------------------------------------------

std::string ScanAxisName(int axis) {
    CheckScanAxis(axis);
    return ResText(kScanAxisNames[axis]);
}

std::string ScanAxisUnit(int axis) {
    CheckScanAxis(axis);
    return axis == saNone ? std::string() : ResText(kScanAxisTexts[axis][0]);
}

std::string ScanAxisPositionCaption(int axis) {
    CheckScanAxis(axis);
    return axis == saNone ? std::string() : ResText(kScanAxisTexts[axis][1]);
}

std::string ScanAxisCaption(int axis, EnmAxisCaption caption) {
    CheckScanAxis(axis);
    QV_ASSERT(caption <= acAreaCts, "ScanAxisCaption: caption kind out of range!");
    return axis == saNone ? std::string() : ResText(kScanAxisTexts[axis][2 + caption]);
}

std::string IsolinePositionCaption(int axis) {
    CheckScanAxis(axis);
    return kIsolinePositionCaptions[axis];
}

bool IsTwoThetaAxis(int axis) {
    return axis == saTwoThetaOnly || axis == saTwoThetaOmega || axis == saGonio || axis == saStaticPSD;
}

// ---- Other code tables ---------------------------------------------------------------------

std::string PSDModeText(int mode) {
    if (!InRange(mode, std::ssize(kPSDModes))) throw ConvertError("UConversion: Invalid PSD Mode!!");
    return kPSDModes[mode];
}

std::string RawDataOriginText(int code) {
    if (!InRange(code, kRawDataOriginCount)) code = 0;
    if (code == 0) return ResText(Res::RawDataOrigin0);
    if (code == 1) return ResText(Res::RawDataOrigin1);
    return kFixedRawDataOrigins[code - 2];
}

std::string PeakOriginText(int code) {
    if (!InRange(code, kPeakOriginCount)) code = 0;
    return ResText(kPeakOrigins[code]);
}

std::string SearchMatchStatusText(int status) {
    if (!InRange(status, kSearchMatchStatusCount)) throw ConvertError("UConversion: CCO Fom Value unknown!");
    return ResText(kSearchMatchStatus[status]);
}

std::string PeakLabelTypeText(int type) {
    QV_ASSERT(InRange(type, kPeakLabelTypeCount), "PeakLabelTypeText: label type out of range!");
    return ResText(kPeakLabelTypes[type]);
}

std::string QualityMarkName(int mark) {
    CheckQualityMark(mark);
    return kQualityMarkNames[mark];
}

std::string QualityMarkLetter(int mark) {
    CheckQualityMark(mark);
    return std::string(1, kQualityMarkLetters[mark]);
}

std::string PatternFlagCode(int bit) {
    QV_ASSERT(InRange(bit, std::ssize(kPatternFlagCodes)), "PatternFlagCode: flag bit out of range!");
    return kPatternFlagCodes[bit];
}

std::string AngleCalculatorCaption(int column) {
    QV_ASSERT(InRange(column, kAngleCalculatorColumnCount), "AngleCalculatorCaption: column out of range!");
    return ResText(kAngleCalcColumns[column]);
}

std::string DSpacingTableCaption(int column) {
    QV_ASSERT(InRange(column, kDSpacingTableColumnCount), "DSpacingTableCaption: column out of range!");
    return ResText(kDSpacingTableColumns[column]);
}

}  // namespace qv
