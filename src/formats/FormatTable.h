#pragma once
// The descriptors of every format the opener reads (FormatDescriptor.h). Each is defined beside
// its reader; the open table lists them in the order of the open dialog's filter.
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

// Every format the opener reads, in the order of the open dialog's filter (the formats without
// a description last).
std::span<const FormatDescriptor* const> OpenFormats();

// One entry of the open dialog's filter: "KELVORN binary scan (*.RD)" and "*.RD".
struct OpenFilterEntry {
    std::string Caption;
    std::string Pattern;
};

// The open dialog's filter: one entry per described format, then "All files (*.*)".
std::vector<OpenFilterEntry> OpenFilter();

// The formats of an upper-case extension (with its dot): those with a content check first, in
// table order.
std::vector<const FormatDescriptor*> FormatsOfExtension(std::string_view Extension);

}  // namespace qv
