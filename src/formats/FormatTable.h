#pragma once
// The descriptors of every format the program reads or writes (FormatDescriptor.h). Each is
// defined beside its reader and writer; the open table lists them in the order of the open
// dialog's filter, the save table lists their writer entries in the order of the save-as dialog's
// filter. Both dialogs' filters are made from these tables.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatDescriptor.h"

namespace qv {

extern const FormatDescriptor kCafFormat;        // DocumentFile.cpp
extern const FormatDescriptor kCltFormat;        // TemplateFile.cpp
extern const FormatDescriptor kXmlFormat;        // XmlConverter.cpp
extern const FormatDescriptor kIdfFormat;        // IdfFile.cpp
extern const FormatDescriptor kRdFormat;         // BinaryScanFile.cpp
extern const FormatDescriptor kSdFormat;         // BinaryScanFile.cpp
extern const FormatDescriptor kFpFormat;         // BinaryScanFile.cpp
extern const FormatDescriptor kDiFormat;         // BinaryPeakFile.cpp
extern const FormatDescriptor kUdfFormat;        // UdfFile.cpp
extern const FormatDescriptor kUdiFormat;        // UdiFile.cpp
extern const FormatDescriptor kLisFormat;        // LisFile.cpp
extern const FormatDescriptor kBrukerRawFormat;  // BrukerRawFile.cpp
extern const FormatDescriptor kLstFormat;        // BrukerAsciiFile.cpp
extern const FormatDescriptor kUxdFormat;        // BrukerAsciiFile.cpp
extern const FormatDescriptor kProFormat;        // XyScanFiles.cpp
extern const FormatDescriptor kDatFormat;        // XyScanFiles.cpp
extern const FormatDescriptor kAscFormat;        // AscFile.cpp
extern const FormatDescriptor kUdsFormat;        // XyScanFiles.cpp
extern const FormatDescriptor kLhpFormat;        // XyScanFiles.cpp
extern const FormatDescriptor kRflFormat;        // XyScanFiles.cpp
extern const FormatDescriptor kCifFormat;        // CifImport.cpp
extern const FormatDescriptor kJdxFormat;        // JcampFile.cpp
extern const FormatDescriptor kJcpFormat;        // JcampFile.cpp
extern const FormatDescriptor kPd3Format;        // Pd3File.cpp
extern const FormatDescriptor kGsasRawFormat;    // GsasRawFile.cpp
extern const FormatDescriptor kMdiFormat;        // MdiFile.cpp
extern const FormatDescriptor kDfaFormat;        // DfaFile.cpp
// Pictures of the graphics, only written (by the document window).
extern const FormatDescriptor kWmfFormat;        // FormatTable.cpp
extern const FormatDescriptor kEmfFormat;        // FormatTable.cpp
extern const FormatDescriptor kBmpFormat;        // FormatTable.cpp
extern const FormatDescriptor kJpgFormat;        // FormatTable.cpp

// Every format the opener reads, in the order of the open dialog's filter (the formats without
// a description last).
std::span<const FormatDescriptor* const> OpenFormats();

// One entry of a file dialog's filter: "KELVORN binary scan (*.RD)" and "*.RD".
struct FilterEntry {
    std::string Caption;
    std::string Pattern;
};

// The open dialog's filter: "All readable files" (every extension the opener reads, blank
// separated), one entry per described format, then "All files (*.*)".
std::vector<FilterEntry> OpenFilter();

// The formats of an upper-case extension (with its dot): those with a content check first, in
// table order.
std::vector<const FormatDescriptor*> FormatsOfExtension(std::string_view Extension);

// Every file type of the save-as dialog, in the order of its filter: the filter index of a type
// is its position + 1.
std::span<const WriterEntry* const> SaveTypes();

// The save-as dialog's filter: one entry per type, "Velkor Quorvanta (*.CAF)" and "*.CAF" first.
std::vector<FilterEntry> SaveFilter();

// The type of a 1-based filter index; the document type for an index outside the filter.
const WriterEntry& SaveTypeOfFilter(int FilterIndex);

// The type that writes a file named FileName when Chosen was picked in the dialog: Chosen when
// the name has its extension (without regard to case), else the one type of the name's
// extension. Null when no type has it, or several (".JDX") and the choice does not tell them
// apart.
const WriterEntry* SaveTypeOfName(const std::string& FileName, const WriterEntry& Chosen);

}  // namespace qv
