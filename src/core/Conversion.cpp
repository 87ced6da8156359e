#include "core/Conversion.h"

#include <iterator>
#include <string>

#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

constexpr const char* kCopyGraphicsInvalid = "Unknown copy graphics enumeration.";
constexpr const char* kZAxisLabelTypeInvalid = "UConversion: Z-axis label type value invalid!!";
constexpr const char* kResidueDisplayInvalid = "UConversion: Residue Display value invalid!!";
constexpr const char* kFileNameTypeInvalid = "UConversion: File name type invalid!!";
constexpr const char* kOverwriteBehaviourInvalid = "UConversion: Overwrite behaviour invalid!!";
constexpr const char* kDataSourceInvalid = "UConversion: Data source type invalid!!";
constexpr const char* kRestrictionTypeInvalid = "UConversion: Restriction type invalid!!";
constexpr const char* kDivSlitConversionInvalid =
    "UConversion: Automatic processing  of divergence slit conversion invalid!!";
constexpr const char* kPSDModeInvalid = "UConversion: Invalid PSD Mode!!";
constexpr const char* kPeakDisplayInvalid = "UConversion: Invalid Peak Display value!!";
constexpr const char* kScanAxisInvalid = "UConversion: Invalid scan axis!!";
constexpr const char* kQualityMarkInvalid = "UConversion: Quality mark invalid!!";
constexpr const char* kKAlphaStatusInvalid = "UConversion: KAlpha status invalid!!";
constexpr const char* kPenStyleInvalid = "UConversion: Pen style invalid!!";
constexpr const char* kBoolInvalid = "UConversion: Integer to boolean conversion not possible!!";
constexpr const char* kBasepointEditModeInvalid = "UConversion: Basepoint edit mode invalid!!";
constexpr const char* kMinIntensityModeInvalid = "UConversion: Minimum intensity mode invalid!!";
constexpr const char* kBackgroundCorrectionModeInvalid = "UConversion: Background correction mode invalid!!";
constexpr const char* kPeakSearchMethodInvalid = "UConversion: Peak search method invalid!!";
constexpr const char* kPolynomialTypeInvalid = "UConversion: Polynomial type invalid!!";
constexpr const char* kPolynomialSelectionInvalid = "UConversion: Polynomial selection not correct!!";
constexpr const char* kPeakLabelRestrictionInvalid = "UConversion: Peak label restriction not correct!!";
constexpr const char* kInterpolStepInvalid = "UConversion: IntToInterpolStep: Step Size invalid!!";
constexpr const char* kConvolutionRangeInvalid = "UConversion: Convolution range invalid!!";
constexpr const char* kWeightsAndLeversInvalid = "UConversion: Weights and Levers invalid!!";
constexpr const char* kSecondaryViewInvalid = "UConversion: Secondary view invalid!!";
constexpr const char* kViewInvalid = "UConversion: View invalid!!";
constexpr const char* kReportActionInvalid = "UConversion: Report action invalid!!";
constexpr const char* kReportActionStringInvalid = "UConversion: Report action string invalid!";
constexpr const char* kAnodeInvalid = "UConversion: AnodeMeterialToName: Anodematerial invalid!!";
constexpr const char* kTreatmentNotFound = "ResourceStrings - GetTreatmentTitle: Treatment name not found.";

// Stored integer 0..count-1 to the enumeration; anything else raises `message`.
template <typename E>
E ToEnum(std::int32_t value, int count, const char* message) {
    if (value < 0 || value >= count) throw ConvertError(message);
    return static_cast<E>(value);
}

// Enumeration to its stored integer; a value cast from beyond the range raises `message`.
template <typename E>
std::int32_t FromEnum(E value, int count, const char* message) {
    const auto v = static_cast<std::int32_t>(value);
    if (v < 0 || v >= count) throw ConvertError(message);
    return v;
}

// Display text of `value` from a table of resource ids.
template <typename E, std::size_t N>
std::string ResTextOf(E value, const Res (&table)[N], const char* message) {
    return ResText(table[FromEnum(value, static_cast<int>(N), message)]);
}

// Fixed text of `value` from a table of constants.
template <typename E, std::size_t N>
std::string FixedTextOf(E value, const char* const (&table)[N], const char* message) {
    return table[FromEnum(value, static_cast<int>(N), message)];
}

// Index of the exact match of `text` in `table`; raises `message` when there is none.
template <typename E, std::size_t N>
E FromFixedText(std::string_view text, const char* const (&table)[N], const char* message) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == table[i]) return static_cast<E>(i);
    throw ConvertError(message);
}

constexpr int kOutlierRangeCount = 5;   // 4, 6, 8, 10, 12 points
constexpr int kSmoothRangeCount = 11;   // 5, 7, .., 25 points
constexpr int kWeightsLeversCount = 4;  // codes 1, 3, 5, 7

constexpr Res kDataSourceTexts[] = {Res::DataSourceProfile, Res::DataSourcePeakList,
                                    Res::DataSourceProfileAndPeakList};
constexpr Res kRestrictionTypeTexts[] = {Res::RestrictionTypeNone, Res::RestrictionTypeRestrictionSet,
                                         Res::RestrictionTypeSubset};
constexpr Res kSecondaryViewTexts[] = {Res::SecondaryViewDifferencePlot,   Res::SecondaryViewFwhmStatistics,
                                       Res::SecondaryViewSeparatePatterns, Res::SecondaryViewAllInOne,
                                       Res::SecondaryViewCompareMode,      Res::SecondaryViewZoomOverview,
                                       Res::SecondaryViewPatternView};
constexpr Res kPolynomialTypeTexts[] = {Res::PolynomialTypeCubic, Res::PolynomialTypeQuintic,
                                        Res::PolynomialTypeLowPass};

constexpr const char* kFileNameTypeTexts[] = {"Copy from anchor", "Copy from batch", "Custom"};
constexpr const char* kOverwriteBehaviourTexts[] = {"Overwrite", "Add serial number", "Do not save"};
constexpr const char* kAnodeNames[] = {"Cu", "Mo", "Co", "Ag", "Cr", "Fe", "Ni", "W", "Au", "Other"};
constexpr const char* kAnodeSymbols[] = {"CU", "MO", "CO", "AG", "CR", "FE", "NI", "W", "AU"};

constexpr const char* kSecondaryViewWords[] = {"Difference plot", "FWHM statistics", "Separate patterns",
                                               "All in one",      "Compare mode",    "Zoom overview",
                                               "Pattern view"};
constexpr const char* kViewWords[] = {"", "Analyze", "2D", "3D", "Pattern", "Isolines", "Compare"};
constexpr const char* kViewActions[] = {"",
                                        "actSetAnalyzeView",
                                        "actSet2DView",
                                        "actSet3DView",
                                        "actSetPatternView",
                                        "actSetIsoView",
                                        "actSetCompareView"};
constexpr const char* kSecondaryViewActions[] = {"actSetSecondGraphDifferences", "actSetSecondGraphFWHM",
                                                 "actSetSecondGraphSeparate",    "actSetSecondGraphAllInOne",
                                                 "actSetSecondGraphCompare",     "actSetSecondGraphOverview",
                                                 "actSetSecondGraphPattern"};
constexpr const char* kReportActions[] = {"actConfigurePeakList",    "actConfigurePatternList",
                                          "actConfigureCandidateList", "actConfigureScanList",
                                          "actConfigureAnchorScanList", "actReportHistory",
                                          "actPrintGraphics",        "actReportMeasParameters"};

struct TreatmentTitle {
    const char* className;
    Res title;
};
constexpr TreatmentTitle kTreatmentTitles[] = {
    {"TPeakSearch", Res::TreatmentTitlePeakSearch},
    {"TStripKAlpha2", Res::TreatmentTitleStripKAlpha2},
    {"TSmoothing", Res::TreatmentTitleSmoothing},
    {"TInterpolatePSDStepSize", Res::TreatmentTitleInterpolatePSDStepSize},
    {"TCorrectTempPress", Res::TreatmentTitleCorrectTempPress},
    {"TCorrectOutliers", Res::TreatmentTitleCorrectOutliers},
    {"TCorrectDisplacement", Res::TreatmentTitleCorrectDisplacement},
    {"TCorrectBeamOverflow", Res::TreatmentTitleCorrectBeamOverflow},
    {"TCorrectBackground", Res::TreatmentTitleCorrectBackground},
    {"TConvertFDSToADS", Res::TreatmentTitleConvertFDSToADS},
    {"TConvertADSToFDS", Res::TreatmentTitleConvertADSToFDS},
    {"TCorrectSystematicError", Res::TreatmentTitleCorrectSystematicError},
};

}  // namespace

// ---- Stored integer <-> enumeration --------------------------------------------------------

EnmCopyGraphics IntToCopyGraphics(std::int32_t v) { return ToEnum<EnmCopyGraphics>(v, 3, kCopyGraphicsInvalid); }

EnmZAxisLabelType IntToZAxisLabelType(std::int32_t v) {
    return ToEnum<EnmZAxisLabelType>(v, 5, kZAxisLabelTypeInvalid);
}

EnmResidueDisplay IntToResidueDisplay(std::int32_t v) {
    return ToEnum<EnmResidueDisplay>(v, 4, kResidueDisplayInvalid);
}

EnmFileNameType IntToFileNameType(std::int32_t v) { return ToEnum<EnmFileNameType>(v, 3, kFileNameTypeInvalid); }
std::int32_t FileNameTypeToInt(EnmFileNameType v) { return FromEnum(v, 3, kFileNameTypeInvalid); }

EnmOverwriteBehaviour IntToOverwriteBehaviour(std::int32_t v) {
    return ToEnum<EnmOverwriteBehaviour>(v, 3, kOverwriteBehaviourInvalid);
}
std::int32_t OverwriteBehaviourToInt(EnmOverwriteBehaviour v) { return FromEnum(v, 3, kOverwriteBehaviourInvalid); }

EnmDataSource IntToDataSource(std::int32_t v) { return ToEnum<EnmDataSource>(v, 3, kDataSourceInvalid); }
std::int32_t DataSourceToInt(EnmDataSource v) { return FromEnum(v, 3, kDataSourceInvalid); }

EnmRestrictionType IntToRestrictionType(std::int32_t v) {
    return ToEnum<EnmRestrictionType>(v, 3, kRestrictionTypeInvalid);
}
std::int32_t RestrictionTypeToInt(EnmRestrictionType v) { return FromEnum(v, 3, kRestrictionTypeInvalid); }

EnmDivSlitConversion IntToDivSlitConversion(std::int32_t v) {
    return ToEnum<EnmDivSlitConversion>(v, 3, kDivSlitConversionInvalid);
}
std::int32_t DivSlitConversionToInt(EnmDivSlitConversion v) { return FromEnum(v, 3, kDivSlitConversionInvalid); }

EnmPSDMode IntToPSDMode(std::int32_t v) { return ToEnum<EnmPSDMode>(v, 3, kPSDModeInvalid); }
EnmPeakDisplay IntToPeakDisplay(std::int32_t v) { return ToEnum<EnmPeakDisplay>(v, 4, kPeakDisplayInvalid); }
EnmScanAxis IntToScanAxis(std::int32_t v) { return ToEnum<EnmScanAxis>(v, kScanAxisCount, kScanAxisInvalid); }
EnmQualityMark IntToQualityMark(std::int32_t v) {
    return ToEnum<EnmQualityMark>(v, kQualityMarkCount, kQualityMarkInvalid);
}

EnmKAlphaStatus IntToKAlphaStatus(std::int32_t v) { return ToEnum<EnmKAlphaStatus>(v, 4, kKAlphaStatusInvalid); }
std::int32_t KAlphaStatusToInt(EnmKAlphaStatus v) { return FromEnum(v, 4, kKAlphaStatusInvalid); }

EnmPenStyle IntToPenStyle(std::int32_t v) { return ToEnum<EnmPenStyle>(v, 7, kPenStyleInvalid); }

bool IntToBool(std::int32_t v) {
    if (v != 0 && v != 1) throw ConvertError(kBoolInvalid);
    return v == 1;
}
std::int32_t BoolToInt(bool v) { return v ? 1 : 0; }

EnmBasepointEditMode IntToBasepointEditMode(std::int32_t v) {
    return ToEnum<EnmBasepointEditMode>(v, 3, kBasepointEditModeInvalid);
}

EnmMinIntensityMode IntToMinIntensityMode(std::int32_t v) {
    return ToEnum<EnmMinIntensityMode>(v, 3, kMinIntensityModeInvalid);
}
std::int32_t MinIntensityModeToInt(EnmMinIntensityMode v) { return FromEnum(v, 3, kMinIntensityModeInvalid); }

EnmBackgroundCorrectionMode IntToBackgroundCorrectionMode(std::int32_t v) {
    return ToEnum<EnmBackgroundCorrectionMode>(v, 3, kBackgroundCorrectionModeInvalid);
}
std::int32_t BackgroundCorrectionModeToInt(EnmBackgroundCorrectionMode v) {
    return FromEnum(v, 3, kBackgroundCorrectionModeInvalid);
}

EnmPeakSearchMethod IntToPeakSearchMethod(std::int32_t v) {
    return ToEnum<EnmPeakSearchMethod>(v, 2, kPeakSearchMethodInvalid);
}
std::int32_t PeakSearchMethodToInt(EnmPeakSearchMethod v) { return FromEnum(v, 2, kPeakSearchMethodInvalid); }

EnmPolynomialType IntToPolynomialType(std::int32_t v) {
    return ToEnum<EnmPolynomialType>(v, 3, kPolynomialTypeInvalid);
}
std::int32_t PolynomialTypeToInt(EnmPolynomialType v) { return FromEnum(v, 3, kPolynomialTypeInvalid); }

EnmPolynomialSelection IntToPolynomialSelection(std::int32_t v) {
    return ToEnum<EnmPolynomialSelection>(v, 4, kPolynomialSelectionInvalid);
}
std::int32_t PolynomialSelectionToInt(EnmPolynomialSelection v) {
    return FromEnum(v, 4, kPolynomialSelectionInvalid);
}

TPeakLabelRestriction IntToPeakLabelRestriction(std::int32_t v) {
    return ToEnum<TPeakLabelRestriction>(v, 3, kPeakLabelRestrictionInvalid);
}
std::int32_t PeakLabelRestrictionToInt(TPeakLabelRestriction v) {
    return FromEnum(v, 3, kPeakLabelRestrictionInvalid);
}

EnmInterpolStep IntToInterpolStep(std::int32_t v) { return ToEnum<EnmInterpolStep>(v, 23, kInterpolStepInvalid); }

// ---- Coded ranges --------------------------------------------------------------------------

EnmOutlierConvolutionRange IntToOutlierConvolutionRange(std::int32_t points) {
    if (points < 4 || points > 12 || points % 2 != 0) throw ConvertError(kConvolutionRangeInvalid);
    return static_cast<EnmOutlierConvolutionRange>((points - 4) / 2);
}
std::int32_t OutlierConvolutionRangeToInt(EnmOutlierConvolutionRange range) {
    return 4 + 2 * FromEnum(range, kOutlierRangeCount, kConvolutionRangeInvalid);
}

EnmSmoothConvolutionRange IntToSmoothConvolutionRange(std::int32_t points) {
    if (points < 5 || points > 25 || points % 2 == 0) throw ConvertError(kConvolutionRangeInvalid);
    return static_cast<EnmSmoothConvolutionRange>((points - 5) / 2);
}
std::int32_t SmoothConvolutionRangeToInt(EnmSmoothConvolutionRange range) {
    return 5 + 2 * FromEnum(range, kSmoothRangeCount, kConvolutionRangeInvalid);
}

EnmWeightsAndLevers IntToWeightsAndLevers(std::int32_t code) {
    if (code < 1 || code > 7 || code % 2 == 0) throw ConvertError(kWeightsAndLeversInvalid);
    return static_cast<EnmWeightsAndLevers>((code - 1) / 2);
}
std::int32_t WeightsAndLeversToInt(EnmWeightsAndLevers method) {
    return 1 + 2 * FromEnum(method, kWeightsLeversCount, kWeightsAndLeversInvalid);
}

// ---- Without exception ---------------------------------------------------------------------

EnmToolbarDrawStyle IntToToolbarDrawStyle(std::int32_t v) {
    return v == 0 || v == 2 ? static_cast<EnmToolbarDrawStyle>(v) : tdEnhanced;
}

EnmView IntToView(std::int32_t v) { return v >= 1 && v <= 6 ? static_cast<EnmView>(v) : vwNone; }

// ---- Display texts -------------------------------------------------------------------------

std::string DataSourceToStr(EnmDataSource v) { return ResTextOf(v, kDataSourceTexts, kDataSourceInvalid); }

std::string RestrictionTypeToStr(EnmRestrictionType v) {
    return ResTextOf(v, kRestrictionTypeTexts, kRestrictionTypeInvalid);
}

std::string SecondaryViewToStr(EnmSecondaryView v) {
    return ResTextOf(v, kSecondaryViewTexts, kSecondaryViewInvalid);
}

std::string ViewToStr(EnmView v) {
    static constexpr Res kTexts[] = {Res::ViewAnalyze, Res::View2D,       Res::View3D,
                                     Res::ViewPattern, Res::ViewIsolines, Res::ViewCompare};
    if (FromEnum(v, std::ssize(kTexts) + 1, kViewInvalid) == vwNone) return std::string();
    return ResText(kTexts[v - 1]);
}

std::string PolynomialTypeToStr(EnmPolynomialType v) {
    return ResTextOf(v, kPolynomialTypeTexts, kPolynomialTypeInvalid);
}

std::string WeightsAndLeversToStr(EnmWeightsAndLevers v) {
    switch (FromEnum(v, kWeightsLeversCount, kWeightsAndLeversInvalid)) {
        case wlRachinger: return ResText(Res::WeightsAndLeversRachinger);
        case wlLadell: return ResText(Res::WeightsAndLeversLadell);
        default: return std::string();
    }
}

std::string BoolToYesNoStr(bool v) { return ResText(v ? Res::BoolYes : Res::BoolNo); }

std::string FileNameTypeToStr(EnmFileNameType v) {
    return FixedTextOf(v, kFileNameTypeTexts, kFileNameTypeInvalid);
}

std::string OverwriteBehaviourToStr(EnmOverwriteBehaviour v) {
    return FixedTextOf(v, kOverwriteBehaviourTexts, kOverwriteBehaviourInvalid);
}

std::string AnodeMeterialToName(std::int32_t anode) {
    if (anode < 1 || anode > std::ssize(kAnodeNames)) throw ConvertError(kAnodeInvalid);
    return kAnodeNames[anode - 1];
}

// ---- Settings-file words and action names --------------------------------------------------

std::string SecondaryViewToIniStr(EnmSecondaryView v) {
    return FixedTextOf(v, kSecondaryViewWords, kSecondaryViewInvalid);
}

EnmSecondaryView StrToSecondaryView(std::string_view text) {
    return FromFixedText<EnmSecondaryView>(text, kSecondaryViewWords, kSecondaryViewInvalid);
}

std::string ViewToIniStr(EnmView v) { return FixedTextOf(v, kViewWords, kViewInvalid); }

EnmView StrToView(std::string_view text) { return FromFixedText<EnmView>(text, kViewWords, kViewInvalid); }

std::string ViewToActionName(EnmView v) { return FixedTextOf(v, kViewActions, kViewInvalid); }

std::string SecondaryViewToActionName(EnmSecondaryView v) {
    return FixedTextOf(v, kSecondaryViewActions, kSecondaryViewInvalid);
}

std::string ReportActionToStr(EnmReportAction v) { return FixedTextOf(v, kReportActions, kReportActionInvalid); }

EnmReportAction StrToReportAction(std::string_view text) {
    return FromFixedText<EnmReportAction>(text, kReportActions, kReportActionStringInvalid);
}

std::uint8_t StrToAnodeMaterial(std::string_view text) {
    const std::string symbol = UpperCase(Trim(text));
    for (int i = 0; i < std::ssize(kAnodeSymbols); ++i)
        if (symbol == kAnodeSymbols[i]) return static_cast<std::uint8_t>(i + 1);
    return 10;
}

std::string GetTreatmentTitle(std::string_view className) {
    for (const TreatmentTitle& t : kTreatmentTitles)
        if (className == t.className) return ResText(t.title);
    throw ConvertError(kTreatmentNotFound);
}

// ---- Validators ----------------------------------------------------------------------------

std::uint8_t IntToRawDataOrigin(std::int32_t v) { return v >= 1 && v <= 37 ? static_cast<std::uint8_t>(v) : 0; }

std::uint8_t IntToPeakSource(std::int32_t v) { return v >= 1 && v <= 10 ? static_cast<std::uint8_t>(v) : 0; }

std::uint8_t IntToAnodeMaterial(std::int32_t v) { return v >= 0 && v <= 9 ? static_cast<std::uint8_t>(v) : 10; }

std::uint8_t IntToIntensityScale(std::int32_t v) {
    return v == 0 || v == 2 || v == 3 ? static_cast<std::uint8_t>(v) : 1;
}

std::uint8_t IntToAngleScale(std::int32_t v) {
    return v >= 0 && v <= 5 && v != 2 ? static_cast<std::uint8_t>(v) : 2;
}

std::uint8_t IntToMainViewMode(std::int32_t v) { return v >= 0 && v <= 6 ? static_cast<std::uint8_t>(v) : 1; }

std::uint8_t IntToD3LineColor(std::int32_t v) { return v == 1 || v == 2 ? static_cast<std::uint8_t>(v) : 0; }

std::uint8_t IntToD3FillColorChange(std::int32_t v) { return v >= 0 && v <= 3 ? static_cast<std::uint8_t>(v) : 4; }

bool IntToIntensityUnits(std::int32_t v) { return v == 1; }

bool PrimMonochromToFileValue(bool v) { return !v; }
bool FileValueToPrimMonochrom(bool v) { return !v; }

long double MMToInch(long double x) { return x * 0.03937L; }
long double InchToMM(long double x) { return x / 0.03937L; }

}  // namespace qv
