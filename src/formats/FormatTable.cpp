#include "formats/FormatTable.h"

#include <algorithm>

#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {

// Pictures are painted by the document window; the descriptors only name them for the save-as
// dialog.
// Save-as types 14 and 15 write vector pictures: SVG and PDF.
const FormatDescriptor kWmfFormat{"SVG", "", {".SVG"}, ContentKind::Options, nullptr, nullptr,
    {{WriterEntry{"Scalable vector graphics (*.SVG)", ".SVG", WriteKind::Picture, kWriterAnyScanAxis}}}};
const FormatDescriptor kEmfFormat{"PDF", "", {".PDF"}, ContentKind::Options, nullptr, nullptr,
    {{WriterEntry{"PDF vector graphics (*.PDF)", ".PDF", WriteKind::Picture, kWriterAnyScanAxis}}}};
const FormatDescriptor kBmpFormat{"BMP", "", {".BMP"}, ContentKind::Options, nullptr, nullptr,
    {{WriterEntry{"WINDOWS bitmap graphics (*.BMP)", ".BMP", WriteKind::Picture, kWriterAnyScanAxis}}}};
const FormatDescriptor kJpgFormat{"JPG", "", {".JPG"}, ContentKind::Options, nullptr, nullptr,
    {{WriterEntry{"JPEG bitmap graphics (*.JPG)", ".JPG", WriteKind::Picture, kWriterAnyScanAxis}}}};

namespace {

// In the order of the open dialog's filter; the formats it does not list come last.
constexpr const FormatDescriptor* kOpenFormats[] = {
    &kCafFormat, &kCltFormat,      &kXmlFormat, &kIdfFormat, &kRdFormat,  &kSdFormat,  &kFpFormat,
    &kDiFormat,  &kUdfFormat,      &kUdiFormat, &kLisFormat, &kBrukerRawFormat,        &kLstFormat,
    &kUxdFormat, &kProFormat,      &kDatFormat, &kAscFormat, &kUdsFormat, &kLhpFormat, &kRflFormat,
    &kCifFormat, &kJdxFormat,      &kJcpFormat, &kPd3Format, &kGsasRawFormat,          &kMdiFormat,
    &kDfaFormat,
};

// In the order of the save-as dialog's filter.
constexpr const WriterEntry* kSaveTypes[] = {
    &kCafFormat.Writers[0],     &kCltFormat.Writers[0], &kIdfFormat.Writers[0], &kRdFormat.Writers[0],
    &kDiFormat.Writers[0],      &kUdfFormat.Writers[0], &kUdiFormat.Writers[0], &kProFormat.Writers[0],
    &kAscFormat.Writers[0],     &kLhpFormat.Writers[0], &kRflFormat.Writers[0], &kCifFormat.Writers[0],
    &kPd3Format.Writers[0],     &kWmfFormat.Writers[0], &kEmfFormat.Writers[0], &kBmpFormat.Writers[0],
    &kJpgFormat.Writers[0],     &kGsasRawFormat.Writers[0], &kJdxFormat.Writers[0], &kJdxFormat.Writers[1],
    &kXmlFormat.Writers[0],
};

bool HasExtension(const FormatDescriptor& Format, std::string_view Extension) {
    if (Extension.empty()) return false;
    return std::find(Format.Extensions.begin(), Format.Extensions.end(), Extension) != Format.Extensions.end();
}

}  // namespace

// ---- Opening -------------------------------------------------------------------------------

std::span<const FormatDescriptor* const> OpenFormats() { return kOpenFormats; }

std::vector<FilterEntry> OpenFilter() {
    std::vector<FilterEntry> filter;
    // First every extension the opener reads, once each, in table order: a folder of scans shows
    // them all whatever their kind.
    std::string all;
    std::vector<std::string_view> seen;
    for (const FormatDescriptor* format : kOpenFormats)
        for (const std::string_view extension : format->Extensions) {
            if (extension.empty() || std::find(seen.begin(), seen.end(), extension) != seen.end()) continue;
            seen.push_back(extension);
            if (!all.empty()) all += ' ';
            all.append("*").append(extension);
        }
    filter.push_back({ResText(Res::AllReadableFiles) + " (" + all + ")", all});
    for (const FormatDescriptor* format : kOpenFormats) {
        if (format->Description.empty()) continue;
        const std::string pattern = "*" + std::string(format->Extensions[0]);
        filter.push_back({std::string(format->Description) + " (" + pattern + ")", pattern});
    }
    filter.push_back({"All files (*.*)", "*.*"});
    return filter;
}

std::vector<const FormatDescriptor*> FormatsOfExtension(std::string_view Extension) {
    std::vector<const FormatDescriptor*> formats;
    for (const FormatDescriptor* format : kOpenFormats)
        if (format->Check != nullptr && HasExtension(*format, Extension)) formats.push_back(format);
    for (const FormatDescriptor* format : kOpenFormats)
        if (format->Check == nullptr && HasExtension(*format, Extension)) formats.push_back(format);
    return formats;
}

// ---- Saving --------------------------------------------------------------------------------

std::span<const WriterEntry* const> SaveTypes() { return kSaveTypes; }

std::vector<FilterEntry> SaveFilter() {
    std::vector<FilterEntry> filter;
    for (const WriterEntry* type : kSaveTypes)
        filter.push_back({std::string(type->Caption), "*" + std::string(type->Extension)});
    return filter;
}

const WriterEntry& SaveTypeOfFilter(int FilterIndex) {
    if (FilterIndex < 1 || FilterIndex > static_cast<int>(std::size(kSaveTypes))) return *kSaveTypes[0];
    return *kSaveTypes[FilterIndex - 1];
}

const WriterEntry* SaveTypeOfName(const std::string& FileName, const WriterEntry& Chosen) {
    const std::string extension = UpperCase(ExtensionOf(FileName));
    if (extension == Chosen.Extension) return &Chosen;
    const WriterEntry* found = nullptr;
    for (const WriterEntry* type : kSaveTypes) {
        if (type->Extension != extension) continue;
        if (found) return nullptr;
        found = type;
    }
    return found;
}

}  // namespace qv
