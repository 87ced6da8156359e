#pragma once
// The scan sections of the legacy document file (.IDF): "[MEASURING]" for the working scan and
// "[MEASURING<n>]" (n = 2, 3, ...) for the further scans appended at the end of the file. Both
// use the same keys (German words: "[START] ", "[SCHRITT] ", "[DATEN] ", ...); they differ in
// the header line, the width of "[START] ", whether "[DATEINAME] " is read, the value column of
// "[DIFFRNUMBER]" and the line that ends them.
//
// Not stored in this format: IBACKGR, IOBSESD, IRESIDUAL, the visible intensity range, scan
// axis, visibility, line style and the fields after PRIMMONOCHROM; reading leaves them as the
// caller had them (an appended section found is made visible).
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "core/MeasurementParameter.h"

namespace qv {

// Writes the section of Scan at the current position of F: "[MEASURING]" when Number is 0 (the
// working scan), else "[MEASURING<Number>]". The point count written ("[DATENORG] ") is the
// length of IOBS; ICALC is written when it holds as many counts as IOBS (a list of another
// length could not be read back). Lines end with CR LF.
void ExportIdfScanSection(std::ostream& F, const TMeasurementParameter& Scan, std::uint8_t Number);

// Reads key lines from the current position of F into Scan: for the working scan (Appended false)
// up to and including the line that begins with "[PROFILPARAMETER]", for an appended section up
// to a line that begins with "[MEASURING", or to the end of the file. Title lines are appended
// to TITEL, which the caller empties. The count lists take "[DATENORG] " as read so far as their
// length. A list value that is not a number, or a count that is negative or larger than the rest
// of the file, raises Exception; a list cut short by the end of the file or by the next key
// raises DamagedSectionError naming Section (the section's header line) and the list.
void ImportIdfScanSection(std::istream& F, TMeasurementParameter& Scan, bool Appended, std::string_view Section);

}  // namespace qv
