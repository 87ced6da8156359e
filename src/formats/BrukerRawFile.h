#pragma once
// The binary scan file of Bruker diffractometer software (.RAW) in its three header versions,
// told apart by the first four bytes: "RAW " (version 1, one range), "RAW2" (version 2) and
// "RAW1" (version 3). Versions 2 and 3 hold several ranges, each with its own range header, a
// supplementary block and float32 counts; each range becomes one scan record. All numbers are
// little-endian. There is no writer.
//
// Reading follows ScanFileConventions.h, except that the reader takes the whole scan array:
// element 0 names the file, and a file of n ranges fills elements 0..n-1 (further elements are
// deep copies of element 0 carrying the file header's fields, with their own range's fields and
// counts). The GSAS text .RAW file is read elsewhere.
#include <cstdint>

#include "core/DocumentOptions.h"
#include "core/MeasurementParameter.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Reads the file named by Scans[0].SCANNAME (RAWDATAORG 24, 25 or 26 by the header version).
// Counts are rounded to integers, halves to even.
// Refusals (status 99, nothing changed): an unknown first four bytes give the error
// "Unknown or New .RAW file with Header: <bytes>"; a file that ends inside a header, a
// supplementary block or the counts its header announces, or a negative number of ranges or
// counts, gives "Error, while reading file <name>." with a second line naming the place
// ("Range 2: the header ends after 40 of its 304 bytes.", "Range 1: 10 counts are announced,
// the file holds 6.", "File header: ..."); a value that is no count names its range and point
// ("Range 1, point 2 holds a value that is no count: NaN"). The last range of a file that ends right
// after its range header and supplementary block is read with no counts.
void ImportBrukerRAW(TMeasurementParameterarray& Scans, TOptional& Options, const ReaderDefaults& Defaults,
                     std::int32_t& Status);

}  // namespace qv
