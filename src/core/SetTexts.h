#pragma once
// Text forms of figures of merit, parameter information texts and the small sets (quality
// marks, peak-label types, font styles), and the conversion of list column names back to
// their columns.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Enums.h"

namespace qv {

// ---- Figure-of-merit status -----------------------------------------------------------------

// A score >= 0 gives 0; a negative one is rounded (halves to even) and -1 .. -7 give the
// search-match status 1 .. 7 (SearchMatchStatusText). Anything else, NaN included, raises
// "UConversion: CCO Fom Value unknown!".
std::uint8_t FomValueToStatus(double value);

// ---- Parameter information texts --------------------------------------------------------------

// "A = 1;B = x;" gives "A = \"1\";B = \"x\";": every value after " = " up to its ";" is put in
// double quotes; a rest without " = " is appended unchanged, and a last value without its ";"
// is quoted up to the end of the text.
std::string QuoteParameterValues(std::string_view info);
// Every "," becomes ", ".
std::string SpaceAfterCommas(std::string_view text);
// The status item of a run (a treatment, a batch step) that was not executed because of a
// refusal whose message is Reason: "not executed, <Reason>;" ("not executed;" without one). The
// reason stays one item of the status and one line of a process log: its line breaks become
// blanks and its ";" commas.
std::string NotExecutedStatus(std::string_view Reason);

// ---- Quality marks (letters " SIBOCMER?") -----------------------------------------------------

// The mark's letter between double quotes; a mark outside 0..9 raises
// "UConversion: Quality mark invalid!!".
std::string QualityMarkToQuotedLetter(std::int32_t mark);
// The mark whose letter equals `letter` exactly; 0 when none does.
std::uint8_t LetterToQualityMark(std::string_view letter);
// The letters of the marks 0..9 in the set, in mark order, joined by ", ".
std::string QualityMarkSetToStr(const TQualityMarkSet& marks);
// The reverse: the text is cut at ", " and every piece converted with LetterToQualityMark.
TQualityMarkSet StrToQualityMarkSet(std::string_view text);

// ---- Peak-label types -----------------------------------------------------------------------

// 17 characters "0"/"1", bit 0 first.
std::string PeakLabelTypesToStr(const TPeakLabelTypes& types);
// Exactly 11 (older form: bits 0..10) or 17 characters, "1" sets the bit; any other length
// raises "UConversion: StrToPeakLabelTypes: Ini value not correct!".
TPeakLabelTypes StrToPeakLabelTypes(std::string_view text);

// ---- Font styles (bold, italic, underline, strike-out) ---------------------------------------

// Four characters "0"/"1".
std::string FontStyleToStr(const FontStyleSet& style);
// Exactly four characters, else raises "UConversion: StrToFontStyle: Ini value not correct!".
FontStyleSet StrToFontStyle(std::string_view text);
// "Bold", "Italic", "Underline", "Strikeout" of the members, joined by ", ".
std::string FontStyleToDisplayStr(const FontStyleSet& style);

// ---- List columns by name ---------------------------------------------------------------------

// The column whose name (PeakListEntryName etc.) equals `name` exactly; the last match wins.
// No match raises "UConversion: <Peak|Scan|Candidate|Pattern|Anchor Scan> list item name invalid!".
EnmPeakListEntry StrToPeakListEntry(std::string_view name);
EnmScanListEntry StrToScanListEntry(std::string_view name);
EnmCandidateListEntry StrToCandidateListEntry(std::string_view name);
EnmPatternListEntry StrToPatternListEntry(std::string_view name);
EnmAnchorListEntry StrToAnchorScanListEntry(std::string_view name);

}  // namespace qv
