#pragma once
// Opening a scan, peak, template or document file into the staging document (StagingDocument.h)
// before a document window adopts it or inserts its working scan. The reader is picked by the
// upper-cased extension from the format descriptors (FormatTable.h); an extension that several
// formats share is told apart by the first bytes of the file (.RAW) or by the listing kind
// (.LIS, .LST, .ASC and the X-Y extensions). Where a format checks the content or its reader
// parses bytes (FormatDescriptor::Parse), the file is read once, whole, into memory and not
// opened again.
//
// The window layer only calls OpenFile; everything it shows goes through the Notifier.
#include <cstdint>
#include <string>

#include "formats/StagingDocument.h"

namespace qv {

// Reads FileName into Staging and returns the status of the scan-file conventions
// (ScanFileConventions.h): 0 read; the OS code when the file could not be opened; 99 refused;
// 999 a text reader failed. Every failure has been reported through the Notifier.
//
// Every default (the instrument, the profile, the template folder of "Normal.CLT") is the one of
// Settings, the settings of whoever opens the file.
//
// Before the reader runs, Staging is reset: one scan record with its defaults (and no further
// scans), the options with their defaults replaced by ActiveOptions when the file is opened
// into the active document, else by those of the template "Normal.CLT" (created with the
// defaults when it does not exist; read again only when it changed), the peak table emptied,
// the file information, view modes, search-match switches and candidates cleared, and - unless
// opened into the active document, whose accepted patterns and lettering the caller has put
// there - the lettering lines and the accepted patterns emptied. SCANNAME of the working scan
// then holds the full path of the file.
//
// After the reader, by what the format brings (FormatDescriptor.h):
// - scans: the working scan must have a step of at least 1e-7, at least 3 points and a start
//   below its end, else "There was no scan data found in the file." refuses the file (99); a
//   further scan without scan data is left out; the scans kept are completed as CheckReadScan
//   does (CheckReadScans);
// - peaks (.DI, .UDI, a CIF without a profile): at least one peak, else the file is refused
//   (99); the document becomes monochromatic with the anode of its wavelength, and the working
//   scan is simulated from the peaks (PeaksToProfile; .DI with the peaks' backgrounds) and then
//   checked as a scan. A table the simulation refuses gives its message (99);
// - a document (.CAF): taken as saved; a template (.CLT): its options and no scan.
// An extension without a reader gives "File format not supported." (99), a Windows shell link
// (.LNK) is refused with the message of ResolveShortcut (99), a full path longer than SCANNAME
// holds with the system's text for code 206.
//
// When the result is not 0, Staging is left exactly as the reset made it (SCANNAME naming the
// file once its full path was known), whatever the reader had read before it failed. An
// exception that is no reader failure (an assertion failure, a bug) passes through unchanged.
std::int32_t OpenFile(const std::string& FileName, StagingDocument& Staging, const TUserSettings& Settings,
                      const TOptional* ActiveOptions = nullptr);

}  // namespace qv
