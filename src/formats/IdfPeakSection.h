#pragma once
// The peak section "[PROFILPARAMETER]" of the legacy document file (.IDF): the agreement indices
// of the last profile fit, a few fit options, and one values line per per-peak quantity (German
// keys: "[REFL]" positions, "[FLAECHE]" areas, ...). Quantities of the predecessor program that
// the peak table does not hold are written as zeros and not read. Tip widths and heights are
// derived from the widths and areas on reading.
#include <iosfwd>

#include "core/DocumentOptions.h"
#include "core/PeakTable.h"

namespace qv {

// Writes the section at the current position of F; the fit options (cycles, refinement switches,
// damping, start shape) come from Options. Lines end with CR LF.
void ExportIdfPeakSection(std::ostream& F, const TPeakTable& Peaks, const TOptional& Options);

// Reads the section from the line after "[PROFILPARAMETER]" up to and including a line that
// begins with "[MEASURING2]", or to the end of the file. Lists take "[GESPEAKS] " as read so far
// as their length. With "[FWHM]": TIPWIDTH := max(FWHM, 0.02) / Options.TIPWIDTHTOFWHM. With
// "[FLAECHE]": AREAMAXORG is raised to every area, PEAKHEIGHT := AREA / TIPWIDTH / 1.6 (0 when
// that fails) and PEAKHEIGHTMAX is raised to every height. Fields the section does not carry keep
// the caller's values. Raises Exception for a peak count outside 0..4096, a list value that is not
// a number, or a zero TIPWIDTHTOFWHM when widths are read.
void ImportIdfPeakSection(std::istream& F, TPeakTable& Peaks, const TOptional& Options);

}  // namespace qv
