#pragma once
// The scan blocks of a document file (.CAF): one block of lines per scan, opened by
// "[MEASURING <index>]" (0 the working scan, 1..n the further scans), holding every stored field
// of the scan record and its intensity lists. The block is read by position (each value from a
// fixed column), except the optional intensity lists, the title lines and the optional
// "[STEPAXISVALUE] " line, which are recognised by their keys.
#include <cstdint>
#include <iosfwd>
#include <string_view>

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

// The runs of lines both kinds of document write alike for a scan, each line ended with CR LF.
// "[OPERATOR] " to "[DIFFRTYPE] ": the texts that precede the title lines.
void WriteSampleTextLines(std::ostream& F, const TMeasurementParameter& Scan);
// "[DIVSLIT] " to "[ANODEMATERIAL] ": slits, file history, colours, raw-data origin, scan type
// and instrument. The line colour stands under LineColorKey ("[MPLINECOLOR] " in the document,
// "[LINECOLOR] " in the legacy document).
void WriteInstrumentLines(std::ostream& F, const TMeasurementParameter& Scan, std::string_view LineColorKey);

}  // namespace docscan

}  // namespace qv
