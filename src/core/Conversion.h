#pragma once
// Conversions between the enumerations and their stored forms (integers in settings,
// parameter sets and documents; fixed English words in settings files) and their display
// texts. A stored value outside the accepted set raises qv::Exception with the message of its
// kind ("UConversion: ..."); the ToInt routines raise the same message for an enumeration value
// outside its range. The validators at the end never raise.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Enums.h"

namespace qv {

// ---- Stored integer <-> enumeration --------------------------------------------------------

EnmCopyGraphics IntToCopyGraphics(std::int32_t value);      // 0..2
EnmZAxisLabelType IntToZAxisLabelType(std::int32_t value);  // 0..4
EnmResidueDisplay IntToResidueDisplay(std::int32_t value);  // 0..3

EnmFileNameType IntToFileNameType(std::int32_t value);
std::int32_t FileNameTypeToInt(EnmFileNameType value);

EnmOverwriteBehaviour IntToOverwriteBehaviour(std::int32_t value);
std::int32_t OverwriteBehaviourToInt(EnmOverwriteBehaviour value);

EnmDataSource IntToDataSource(std::int32_t value);
std::int32_t DataSourceToInt(EnmDataSource value);

EnmRestrictionType IntToRestrictionType(std::int32_t value);
std::int32_t RestrictionTypeToInt(EnmRestrictionType value);

EnmDivSlitConversion IntToDivSlitConversion(std::int32_t value);
std::int32_t DivSlitConversionToInt(EnmDivSlitConversion value);

EnmPSDMode IntToPSDMode(std::int32_t value);
EnmPeakDisplay IntToPeakDisplay(std::int32_t value);
EnmScanAxis IntToScanAxis(std::int32_t value);
EnmQualityMark IntToQualityMark(std::int32_t value);

EnmKAlphaStatus IntToKAlphaStatus(std::int32_t value);
std::int32_t KAlphaStatusToInt(EnmKAlphaStatus value);

EnmPenStyle IntToPenStyle(std::int32_t value);

// 0 false, 1 true; BoolToInt never raises.
bool IntToBool(std::int32_t value);
std::int32_t BoolToInt(bool value);

EnmBasepointEditMode IntToBasepointEditMode(std::int32_t value);

EnmMinIntensityMode IntToMinIntensityMode(std::int32_t value);
std::int32_t MinIntensityModeToInt(EnmMinIntensityMode value);

// Raises "UConversion: Background correction mode invalid!!".
EnmBackgroundCorrectionMode IntToBackgroundCorrectionMode(std::int32_t value);
std::int32_t BackgroundCorrectionModeToInt(EnmBackgroundCorrectionMode value);

EnmPeakSearchMethod IntToPeakSearchMethod(std::int32_t value);
std::int32_t PeakSearchMethodToInt(EnmPeakSearchMethod value);

EnmPolynomialType IntToPolynomialType(std::int32_t value);
std::int32_t PolynomialTypeToInt(EnmPolynomialType value);

EnmPolynomialSelection IntToPolynomialSelection(std::int32_t value);
std::int32_t PolynomialSelectionToInt(EnmPolynomialSelection value);

TPeakLabelRestriction IntToPeakLabelRestriction(std::int32_t value);
std::int32_t PeakLabelRestrictionToInt(TPeakLabelRestriction value);

EnmInterpolStep IntToInterpolStep(std::int32_t value);  // 0..22

// ---- Coded ranges: the stored value is a point count, the enumeration an index ---------------

EnmOutlierConvolutionRange IntToOutlierConvolutionRange(std::int32_t points);  // 4, 6, .., 12
std::int32_t OutlierConvolutionRangeToInt(EnmOutlierConvolutionRange range);

EnmSmoothConvolutionRange IntToSmoothConvolutionRange(std::int32_t points);  // 5, 7, .., 25
std::int32_t SmoothConvolutionRangeToInt(EnmSmoothConvolutionRange range);

EnmWeightsAndLevers IntToWeightsAndLevers(std::int32_t code);  // 1, 3, 5, 7
std::int32_t WeightsAndLeversToInt(EnmWeightsAndLevers method);

// ---- Without exception ---------------------------------------------------------------------

// 0 and 2 are kept, anything else gives tdEnhanced (1).
EnmToolbarDrawStyle IntToToolbarDrawStyle(std::int32_t value);
// 1..6 are kept, anything else gives vwNone.
EnmView IntToView(std::int32_t value);

// ---- Display texts -------------------------------------------------------------------------

std::string DataSourceToStr(EnmDataSource value);
std::string RestrictionTypeToStr(EnmRestrictionType value);
std::string SecondaryViewToStr(EnmSecondaryView value);
std::string ViewToStr(EnmView value);  // vwNone gives an empty text
std::string PolynomialTypeToStr(EnmPolynomialType value);
std::string WeightsAndLeversToStr(EnmWeightsAndLevers value);  // empty for the unnamed methods
std::string BoolToYesNoStr(bool value);
std::string FileNameTypeToStr(EnmFileNameType value);
std::string OverwriteBehaviourToStr(EnmOverwriteBehaviour value);
// Anode code 1..10: "Cu" .. "Au", "Other"; 0 and anything else raise.
std::string AnodeMeterialToName(std::int32_t anode);

// ---- Settings-file words and action names (exact, case-sensitive) ---------------------------

std::string SecondaryViewToIniStr(EnmSecondaryView value);
EnmSecondaryView StrToSecondaryView(std::string_view text);
std::string ViewToIniStr(EnmView value);  // vwNone gives an empty text
EnmView StrToView(std::string_view text);
std::string ViewToActionName(EnmView value);  // vwNone gives an empty text
std::string SecondaryViewToActionName(EnmSecondaryView value);
std::string ReportActionToStr(EnmReportAction value);
EnmReportAction StrToReportAction(std::string_view text);

// Anode code of a material symbol: trimmed and upper-cased, "CU" .. "AU" give 1..9, anything
// else 10 (user-defined wavelengths).
std::uint8_t StrToAnodeMaterial(std::string_view text);

// Display title of a treatment from its class name ("TPeakSearch" gives "Search Peaks"); an
// unknown name raises "ResourceStrings - GetTreatmentTitle: Treatment name not found.".
std::string GetTreatmentTitle(std::string_view className);

// ---- Validators of stored display codes (never raise) ----------------------------------------

std::uint8_t IntToRawDataOrigin(std::int32_t value);      // 1..37 kept, else 0 (unknown)
std::uint8_t IntToPeakSource(std::int32_t value);         // 1..10 kept, else 0 (unknown)
std::uint8_t IntToAnodeMaterial(std::int32_t value);      // 0..9 kept, else 10 (user defined)
std::uint8_t IntToIntensityScale(std::int32_t value);     // 0, 2, 3 kept, else 1 (linear)
std::uint8_t IntToAngleScale(std::int32_t value);         // 0, 1, 3, 4, 5 kept, else 2
std::uint8_t IntToMainViewMode(std::int32_t value);       // 0, 2..6 kept, else 1 (analyze)
std::uint8_t IntToD3LineColor(std::int32_t value);        // 1, 2 kept, else 0
std::uint8_t IntToD3FillColorChange(std::int32_t value);  // 0..3 kept, else 4
bool IntToIntensityUnits(std::int32_t value);             // true only for 1

// The legacy document format stores the primary-monochromator flag inverted.
bool PrimMonochromToFileValue(bool value);
bool FileValueToPrimMonochrom(bool value);

// Length units: MMToInch(x) = x * 0.03937, InchToMM(x) = x / 0.03937.
long double MMToInch(long double x);
long double InchToMM(long double x);

}  // namespace qv
