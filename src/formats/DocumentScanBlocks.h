#pragma once
// The scan blocks of a document file (.CAF): one block of lines per scan, opened by
// "[MEASURING <index>]" (0 the working scan, 1..n the further scans), holding every stored field
// of the scan record and its intensity lists. The block is read by position (each value from a
// fixed column), except the optional intensity lists, the title lines and the optional
// "[STEPAXISVALUE] " line, which are recognised by their keys.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <variant>

#include "core/MeasurementParameter.h"

namespace qv {

// Writes the block of Scan at the current position of F, each line ended with CR LF. The point
// count written is the length of IOBS; ICALC, IBACKGR, IOBSESD and IRESIDUAL are written when
// they hold as many values as IOBS. Text fields keep their line breaks escaped (DocumentText.h).
void ExportMeasuring(std::int32_t Index, std::ostream& F, const TMeasurementParameter& Scan);

// Reads one block, starting at its "[MEASURING " line, into Scan; afterwards F stands at the line
// after "[BACKGROUNDSUBTRACTED] ". Fields the block does not hold (STEPAXISVALUE of older files,
// the preview) keep their values; ENDPOSITIONORG is recomputed from the point count, STEP and
// STARTPOSITIONORG. A value that does not convert, a point count that is negative or larger
// than the rest of the file, or a single beyond its range raises Exception; only the residual
// values are read tolerantly (an unreadable one ends the list, the rest stay 0).
void ImportMeasuring(std::istream& F, TMeasurementParameter& Scan);

// ---- Shared with the legacy document (IdfScanSection.h) ------------------------------------

namespace docscan {

// One line of the runs both kinds of document write alike for a scan: its key (bracketed, without
// the blank written after it) and the field it holds. Texts are written with their line breaks
// escaped, reals with four decimals in 8 characters, integers and codes in 12 characters.
struct ScanLine {
    std::string_view Key;
    std::variant<text79 TMeasurementParameter::*, float TMeasurementParameter::*, std::int32_t TMeasurementParameter::*,
                 std::uint8_t TMeasurementParameter::*>
        Field;
    std::uint8_t (*Code)(std::int32_t) = nullptr;  // a one-byte code: checks the stored number
    bool Lenient = false;                           // the document reader takes the leading digits ("12abc" is 12)
    std::size_t MaxChars = 100;                     // characters the document reader takes from the line
};

// "[OPERATOR]" to "[DIFFRTYPE]": the texts that precede the title lines.
extern const std::array<ScanLine, 5> kSampleTextLines;
// "[DIVSLIT]" to "[ANODEMATERIAL]": slits, file history, colours, raw-data origin, scan type and
// instrument. The line colour stands under a key of its own kind ("[MPLINECOLOR]" in the
// document, "[LINECOLOR]" in the legacy document); the table holds the document's.
extern const std::array<ScanLine, 21> kInstrumentLines;

// The key of Line, the line colour under LineColorKey.
std::string_view ScanLineKey(const ScanLine& Line, std::string_view LineColorKey);
// Stores the trimmed Value of Line into Scan. Strict, a number that does not convert raises
// Exception, except on a Lenient line; not Strict, every number is taken from its leading digits.
void StoreScanLine(TMeasurementParameter& Scan, const ScanLine& Line, std::string_view Value, bool Strict);

// Writes the lines of Lines, each ended with CR LF.
void WriteScanLines(std::ostream& F, const TMeasurementParameter& Scan, std::span<const ScanLine> Lines,
                    std::string_view LineColorKey);

}  // namespace docscan

}  // namespace qv
