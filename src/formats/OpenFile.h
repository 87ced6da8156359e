#pragma once
// Opening a scan, peak or document file into the staging document: the records a file is read
// into before a document window adopts them or inserts its working scan. The reader is picked by
// the upper-cased extension of the file from one table (OpenFile.cpp), one row per extension;
// the extensions shared with files of other programs are told apart by their content first
// (IsGSASRawFile for .RAW, DetectListingKind for .LIS, .LST, .ASC and the X-Y extensions).
//
// The window layer only calls OpenFile; everything it shows goes through the Notifier.
#include <cstdint>
#include <memory>
#include <string>

#include "core/DocumentOptions.h"
#include "core/DocumentRecords.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"

namespace qv {

// The staging document. Scans holds at least the working scan (element 0); a file of several
// scans (Bruker .RAW ranges, XML measurements, appended .IDF scans) fills further elements, and
// NOOFADDITIONALSCANS of the working scan always counts them. The peak table is large, so it
// lives on the heap.
struct StagingDocument {
    // One default scan (NOOFADDITIONALSCANS 0), default options, an empty peak table and cleared
    // file information.
    StagingDocument();

    TMeasurementParameterarray Scans;
    TOptional Options;
    std::unique_ptr<TPeakTable> Peaks;
    TFileInfo FileInfo;
};

// Reads FileName into Staging and returns the status of the scan-file conventions
// (ScanFileConventions.h): 0 read; the OS code when the file could not be opened; 99 refused;
// 999 a text reader failed. Every failure has been reported through the Notifier.
//
// Before the reader runs, Staging is reset: one scan record with its defaults (and no further
// scans), the options with their defaults replaced by ActiveOptions when the file is opened
// into the active document, else by those of the template "Normal.CLT" (created with the
// defaults when it does not exist), the peak table emptied and the file information cleared.
// SCANNAME of the working scan then holds the full path of the file.
//
// After a scan reader, every scan read must have a step of at least 1e-7, at least 3 points and
// a start below its end, else "There was no scan data found in the file." refuses the file
// (99); the scans that pass are completed as CheckReadScan does. A peak file (.DI, .UDI) must
// give at least one peak; a CIF a profile (checked as a scan) or at least one peak, else the
// message above refuses it. An extension without a reader gives "File format not supported."
// (99), a Windows shell link (.LNK) is refused with the message of ResolveShortcut (99), a full
// path longer than SCANNAME holds with the system's text for code 206. A listing-kind file
// (.LIS, .LST, .ASC, .UDS, .DAT, .LHP, .RFL, .PRO) that cannot be opened gives its OS code.
//
// Legacy documents (.IDF): every scan is shown whole (the saved visible range is not kept), and
// the appended sections "[MEASURING2]" ... "[MEASURING255]" that the working scan announces
// become further scans in the order of their numbers; sections that are missing are skipped.
//
// When the result is not 0, Staging is left exactly as the reset made it (SCANNAME naming the
// file once its full path was known), whatever the reader had read before it failed.
std::int32_t OpenFile(const std::string& FileName, StagingDocument& Staging,
                      const TOptional* ActiveOptions = nullptr);

}  // namespace qv
