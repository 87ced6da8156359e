#pragma once
// Display texts of the core enumerations and codes. Translatable texts are read from the
// resource-text table at each call; format names, quality marks, pattern flags and PSD modes
// are fixed English texts. Where a column name contains "scan axis" it stands for the unit
// of the scan axis and is shown as it is.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Enums.h"

namespace qv {

// ---- List columns --------------------------------------------------------------------------
// Name: the item of the list-configuration check lists and the pane column caption.
// Long name: the hint over the column header. Short name: the header of rich-text reports.
// Abbreviation: the column caption of the candidate and pattern panes.
// A value outside the enumeration fails an assertion.

std::string PeakListEntryName(EnmPeakListEntry entry);
std::string PeakListEntryLongName(EnmPeakListEntry entry);
std::string PeakListEntryShortName(EnmPeakListEntry entry);

std::string ScanListEntryName(EnmScanListEntry entry);
std::string ScanListEntryLongName(EnmScanListEntry entry);
std::string ScanListEntryShortName(EnmScanListEntry entry);

std::string CandidateListEntryName(EnmCandidateListEntry entry);
std::string CandidateListEntryLongName(EnmCandidateListEntry entry);
std::string CandidateListEntryShortName(EnmCandidateListEntry entry);
std::string CandidateListEntryAbbreviation(EnmCandidateListEntry entry);

std::string PatternListEntryName(EnmPatternListEntry entry);
std::string PatternListEntryLongName(EnmPatternListEntry entry);
std::string PatternListEntryShortName(EnmPatternListEntry entry);
std::string PatternListEntryAbbreviation(EnmPatternListEntry entry);

std::string AnchorListEntryName(EnmAnchorListEntry entry);
std::string AnchorListEntryLongName(EnmAnchorListEntry entry);

// ---- Scan axes (codes 0..12; any other code raises "UConversion: Invalid scan axis!!") ----

// Captions built from the unit of an axis: "Start pos. " + unit, ..., "Area [cts*" + unit
// without its brackets + "]".
enum EnmAxisCaption : std::uint8_t {
    acStartPos,
    acEndPos,
    acStep,
    acPos,
    acFwhm,
    acTipWidth,
    acAreaCps,
    acAreaCts,
};

std::string ScanAxisName(int axis);                             // "2Theta only" .. "None"
std::string ScanAxisUnit(int axis);                             // the unit in brackets; empty for axis 12
std::string ScanAxisPositionCaption(int axis);                  // empty for axis 12
std::string ScanAxisCaption(int axis, EnmAxisCaption caption);  // empty for axis 12
// The position caption of the isoline view: the same wording, never translated.
std::string IsolinePositionCaption(int axis);
// Axes 0, 1, 2 and 11: only there does a peak have a d-spacing, a Ka status and a Ka2/Ka1 ratio.
bool IsTwoThetaAxis(int axis);

// ---- Other code tables ---------------------------------------------------------------------

// PSDMODE: "Scanning", "Static", "None"; other codes raise "UConversion: Invalid PSD Mode!!".
std::string PSDModeText(int mode);
// RAWDATAORG 0..37 ("Unknown", ..., "XRD measurement (*.XRDML)"); other codes read "Unknown".
std::string RawDataOriginText(int code);
// SOURCE of a peak 0..10 ("Unknown", ..., "Calculated from lattice"); other codes read "Unknown".
std::string PeakOriginText(int code);
// The SOURCE codes that the numerics write or test (stored in peak tables, so kept as numbers).
inline constexpr std::uint8_t kPeakOriginPeakSearch = 3;
inline constexpr std::uint8_t kPeakOriginProfileFit = 4;
inline constexpr std::uint8_t kPeakOriginManual = 5;
// Search-match status 0..7 of a negative figure of merit (FomValueToStatus); other values raise
// "UConversion: CCO Fom Value unknown!".
std::string SearchMatchStatusText(int status);
// Peak label type 0..16 in bit order ("HKL", ..., "Space Group").
std::string PeakLabelTypeText(int type);
// Quality mark 0..9: name ("None", "Star", ...) and one-letter text (" ", "S", ...); other
// marks raise "UConversion: Quality mark invalid!!".
std::string QualityMarkName(int mark);
std::string QualityMarkLetter(int mark);
// The one-letter codes of the quality marks 0..9, in mark order.
inline constexpr char kQualityMarkLetters[] = " SIBOCMER?";
// The quality letters a source card may carry: marks 0..8 (a letter's index is its mark; the
// "?" of mark 9 is never read from a source).
inline constexpr std::string_view kSourceQualityLetters{kQualityMarkLetters, 9};
// Short code of bit 0..15 of a reference pattern's status flags: "D", "UD", "UE", "U",
// "ps04" .. "ps15".
std::string PatternFlagCode(int bit);
// Column captions of the angle calculator (0..5) and the d-spacing conversion table (0..6).
std::string AngleCalculatorCaption(int column);
std::string DSpacingTableCaption(int column);

inline constexpr int kRawDataOriginCount = 38;
inline constexpr int kPeakOriginCount = 11;
inline constexpr int kSearchMatchStatusCount = 8;
inline constexpr int kAngleCalculatorColumnCount = 6;
inline constexpr int kDSpacingTableColumnCount = 7;

}  // namespace qv
