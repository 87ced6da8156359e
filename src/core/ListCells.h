#pragma once
// The text of one cell of the peak, scan and anchor-scan lists, from the document data and a
// column of the list's enumeration. The list panes, the reports and the graphics' reflection
// hints show the same texts; they only choose the columns. The candidate and pattern lists
// (refdb/PatternListCells.h) use the shared figure-of-merit texts below.
//
// Numbers are shown with the display decimal separator: fixed notation with at most 7
// significant digits (larger values switch to the exponent form) and the decimals of the
// column. cps values are counts divided by the scan's time per step. The routines only read
// the document: a missing maximum or time per step is replaced by 1 in a local value.
#include <cstdint>
#include <string>

#include "core/DynamicArrays.h"
#include "core/Enums.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

// ---- Shared number and figure-of-merit texts --------------------------------------------------

// A number of a list cell: FormatFixedPrecision(x, 7, Decimals, DisplayDecimalSeparator()).
std::string CellNumberText(long double x, int Decimals);

// The short codes of the set bits of a reference pattern's status flags ("D", "UD", "UE", "U",
// "ps04" .. "ps15"), bit 0 first, joined with ";"; empty for no flags.
std::string PatternFlagsToStr(std::uint16_t Flags);

// The quality-mark cell: the mark's letter between double quotes, followed by ";" and
// PatternFlagsToStr when the pattern has status flags. A mark outside 0..9 raises as
// QualityMarkToQuotedLetter does.
std::string QualityMarkCellText(std::int32_t Mark, std::uint16_t Flags);

// The score cell: a score >= 0 as round(score * 100); a negative one as the search-match status
// text of FomValueToStatus. A negative score that is no known status gives an empty text, so
// that drawing a list never raises.
std::string ScoreCellText(double Score);

// ---- Peak list ---------------------------------------------------------------------------------

// What the search-match driver reports for the "Matched by" column: the reference numbers of
// the accepted patterns that explain peak Index of the document.
class PeakRefPatternSource {
public:
    virtual ~PeakRefPatternSource() = default;
    virtual void GetPeakRefPatterns(std::int32_t Index, TDynamicIntegerarray& Numbers) const = 0;
};

// The cell of peak Index (1..4096; another index fails the peak table's assertion). The
// d-spacing, Ka-status and Ka2/Ka1-ratio columns are empty unless ScanAxis is a 2-theta axis
// (0, 1, 2, 11). LambdaMean is the caller's (r * LambdaKa2 + LambdaKa1) / (r + 1) with r the
// document's Ka2/Ka1 ratio; a Ka status outside 0..3 shows an empty text. A PEAKHEIGHTMAX or a
// TimePerStep below 1e-6 counts as 1. SearchMatch may be null: "Matched by" is then empty.
std::string PeakListCellText(const TPeakTable& Peaks, std::int32_t Index, EnmPeakListEntry Column,
                             std::uint8_t ScanAxis, float LambdaKa1, float LambdaKa2, float LambdaMean,
                             float TimePerStep, const PeakRefPatternSource* SearchMatch);

// ---- Scan list ---------------------------------------------------------------------------------

// The cell of one scan. seSource: the text of CREATEPARAMS before its first ";" (empty without
// one) when CREATEPARAMS is not blank, else the raw-data-origin text. seFileName: SCANNAME
// without folder ("/" or "\") and extension. seMinCts/seMaxCts are empty for a scan without
// counts.
std::string ScanListCellText(const TMeasurementParameter& Scan, EnmScanListEntry Column);

// ---- Anchor-scan list --------------------------------------------------------------------------

// The cell of data point Index of the anchor scan. The calculated, background and ESD columns
// are empty when their flag is false; a column whose array has no point Index is empty. cps
// columns divide by SCANSTEPTIME (a time below 1e-6 counts as 1) and show 4 decimals; cts
// columns show integers.
std::string AnchorScanListCellText(const TMeasurementParameter& Scan, EnmAnchorListEntry Column, std::int32_t Index,
                                   bool HasCalculated, bool HasBackground, bool HasEsd);

}  // namespace qv
