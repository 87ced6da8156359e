#pragma once
// Moving scans and peak tables between documents: appending a scan that another document sends
// or that was read from a file, adopting a peak table with its scan for a new document, and the
// captions of the main window's two position displays for the working scan's axis.
#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "document/DocumentController.h"

namespace qv {

// Appends a copy of Scan to the document. A scan along another axis than the working scan (when
// that has counts) is refused with the warning "Scans have different scan axes, insertion
// impossible." and nothing changes. Into a document without counts the scan becomes the working
// scan (history line "Insert Measurement;Scan name = "<name>";"); otherwise a scan of another
// anode is first converted to the document's Kalpha1 wavelength and logged "Wavelength
// conversion;". A conversion that fails shows its message and leaves the document unchanged; a
// step that cannot be put on the working scan's grid is refused first ("Stepsize to small to
// interpolate."), and a broken invariant of the resampling goes on to the error handler.
// The appended scan takes the document's colours: the first wheel colour as the working scan,
// else the wheel colour after the last scan's; its 3D fill is the document's.
// True when the scan was appended; the caller refills the scan and anchor lists and redraws.
bool AppendScan(DocumentController& Controller, const TMeasurementParameter& Scan);

// Documents, templates and peak files cannot be inserted as scans: ".IDF", ".CAF", ".UDI",
// ".DI" and ".CLT" (any case) are refused with the warning "Peak files, combined files or
// Template files are not allowed for inserting.". True when FileName was refused.
bool RefuseInsertion(const std::string& FileName);

// A new document's content from another's peaks: the peak table copied, the scan appended.
bool AdoptPeaksAndScan(DocumentController& Controller, const TPeakTable& Peaks, const TMeasurementParameter& Scan);

// The captions of the two position displays for the working scan's axis and the user settings
// "Angle display" and "Angle display2" (a 2-theta axis only: 1 theta, 3 4-theta, 4 sin2(theta),
// 5 d-spacing; other values keep the axis caption).
std::pair<std::string, std::string> PositionCaptions(std::uint8_t ScanAxis, int AngleDisplay, int AngleDisplay2);
// Every caption a position read-out can show: the position caption of each scan axis and those
// of the angle displays (the read-outs are sized for the longest).
std::vector<std::string> PositionReadoutCaptions();
// The widest value a position read-out shows (digits are equally wide): a sign, four digits
// before the decimal separator and five after it.
inline constexpr const char* kWidestPositionValue = "-0000.00000";
// The widest count the intensity read-out shows.
inline constexpr const char* kWidestIntensityValue = "-00000000";

}  // namespace qv
