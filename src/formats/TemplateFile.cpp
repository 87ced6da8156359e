#include "formats/TemplateFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

#include "core/Errors.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/DocumentText.h"
#include "formats/StagingDocument.h"
#include "formats/OptionsBlock.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace fs = std::filesystem;

void ExportCLT(const std::string& FileName, const TOptional& Options, std::int32_t& Status) {
    std::ostringstream text;
    WriteDocLine(text, "[FILECREATEDWITH] ", kProductTitleAndVersion);
    WriteDocLine(text, "[TEMPLATE]");
    ExportOptions(text, Options);
    const std::string bytes = text.str();
    SaveScanFile(FileName, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), Status);
}

void ImportCLT(const std::string& FileName, TOptional& Options, std::int32_t& Status) {
    std::ifstream file;
    Status = OpenDocumentFile(FileName, file);
    if (Status != kStatusOK) return;
    while (!DocAtEnd(file)) {
        if (ReadDocLine(file).compare(0, 9, "[OPTIONS]") == 0) {
            ImportOptions(file, Options);
            return;
        }
    }
}

std::string NormalTemplateFileName() {
    return WithTrailingSeparator(GetUserSettings().TemplateDirectory) + "Normal.CLT";
}

void ApplyNormalTemplate(TOptional& Options) {
    TemplateCache cache;
    ApplyNormalTemplate(Options, cache);
}

void ApplyNormalTemplate(TOptional& Options, TemplateCache& Cache) {
    const std::string fileName = NormalTemplateFileName();
    std::int32_t status = 0;
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) {
        Cache.Options.reset();
        ExportCLT(fileName, Options, status);
        return;
    }
    const std::int64_t writeTime = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (Cache.Options && Cache.FileName == fileName && Cache.Size == size && Cache.WriteTime == writeTime &&
        Cache.Defaults == Options) {
        Options = *Cache.Options;
        return;
    }
    Cache.Options.reset();
    TOptional read = Options;
    try {
        ImportCLT(fileName, read, status);
    } catch (const DataError&) {
        return;
    } catch (const IOError&) {
        return;
    }
    if (status != kStatusOK) return;
    Cache.FileName = fileName;
    Cache.Size = size;
    Cache.WriteTime = writeTime;
    Cache.Defaults = Options;
    Cache.Options = read;
    Options = std::move(read);
}

namespace {
// A template opened by itself gives a document with its options and no scan.
void ReadTemplateFile(StagingDocument& Doc, std::int32_t& Status) {
    const std::string fileName = Doc.Scans[0].SCANNAME;
    try {
        ImportCLT(fileName, Doc.Options, Status);
    } catch (const DataError&) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    if (Status != kStatusOK) ReportOpenFailure(Status, Status);
}
}  // namespace

const FormatDescriptor kCltFormat{"CLT", "Document Template", {".CLT"}, ContentKind::Options, nullptr, ReadTemplateFile};

}  // namespace qv
