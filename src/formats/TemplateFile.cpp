#include "formats/TemplateFile.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <system_error>

#include <sys/stat.h>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "core/SystemUtil.h"
#include "core/TextLines.h"
#include "core/UserSettings.h"
#include "formats/FormatTable.h"
#include "formats/DocumentText.h"
#include "formats/StagingDocument.h"
#include "formats/OptionsBlock.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string TemplateText(const TOptional& Options) {
    std::ostringstream text;
    WriteDocLine(text, "[FILECREATEDWITH] ", kProductTitleAndVersion);
    WriteDocLine(text, "[TEMPLATE]");
    ExportOptions(text, Options);
    return text.str();
}

// A problem with the standard template is told once per template file and run: every open of
// a file into a new document meets it again.
void WarnOnce(const std::string& FileName, Res Text, const std::string& Problem) {
    static std::set<std::string> warned;
    if (!warned.insert(FileName).second) return;
    ShowWarning(ResText(Text) + "\n" + FileName + "\n" + Problem);
}

// The templates this program has written: a cached template read before the last write is
// checked against its file again.
std::atomic<std::uint64_t> templatesWritten{0};

}  // namespace

void ExportCLT(const std::string& FileName, const TOptional& Options, std::int32_t& Status) {
    SaveScanFile(FileName, TemplateText(Options), Status);
    templatesWritten.fetch_add(1);
}

void ImportCLT(const std::string& FileName, TOptional& Options, std::int32_t& Status) {
    std::ifstream opened;
    Status = OpenDocumentFile(FileName, opened);
    if (Status != kStatusOK) return;
    TextInputStream file(*opened.rdbuf());
    while (!DocAtEnd(file)) {
        if (ReadDocLine(file).compare(0, 9, "[OPTIONS]") == 0) {
            ImportOptions(file, Options);
            return;
        }
    }
}

std::string NormalTemplateFileName(const TUserSettings& Settings) {
    // No folder set is the user's settings folder: never the working folder, which a relative
    // name would take.
    const std::string& folder = Settings.TemplateDirectory;
    return (Trim(folder).empty() ? UserConfigFolder() : WithTrailingSeparator(folder)) + "Normal.CLT";
}

void ApplyNormalTemplate(TOptional& Options, const TUserSettings& Settings) {
    TemplateCache cache;
    ApplyNormalTemplate(Options, cache, Settings);
}

void ApplyNormalTemplate(TOptional& Options, TemplateCache& Cache, const TUserSettings& Settings) {
    const std::string fileName = NormalTemplateFileName(Settings);
    // Found unchanged a moment ago, and not written by this program since: taken as it is. A
    // clock that went back asks the file system again.
    const std::uint64_t written = templatesWritten.load();
    const double now = GetClock().Now();
    const double sinceCheck = (now - Cache.CheckedAt) * 86400000.0;
    const bool reused = Cache.Options && Cache.FileName == fileName && Cache.Defaults == Options;
    if (reused && Cache.WrittenBefore == written && sinceCheck >= 0 && sinceCheck < kTemplateRecheckMs) {
        Options = *Cache.Options;
        return;
    }
    struct stat info {};
    if (::stat(fileName.c_str(), &info) == 0) {
        // An unchanged template applied to the same options gives what it gave last time.
        const std::int64_t writeTime =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        const auto size = static_cast<std::uintmax_t>(info.st_size);
        if (reused && Cache.Size == size && Cache.WriteTime == writeTime) {
            Cache.CheckedAt = now;
            Cache.WrittenBefore = written;
            Options = *Cache.Options;
            return;
        }
        Cache.Options.reset();
        TOptional read = Options;
        std::int32_t status = kStatusOK;
        std::string problem;
        try {
            ImportCLT(fileName, read, status);
            if (status != kStatusOK) problem = IOErrorMessage(status);
        } catch (const DataError& e) {
            problem = e.what();
        } catch (const IOError& e) {
            problem = e.what();
        }
        if (!problem.empty()) {
            WarnOnce(fileName, Res::NormalTemplateNotRead, problem);
            return;
        }
        Cache.FileName = fileName;
        Cache.Size = size;
        Cache.WriteTime = writeTime;
        Cache.Defaults = Options;
        Cache.Options = read;
        Cache.CheckedAt = now;
        Cache.WrittenBefore = written;
        Options = std::move(read);
        return;
    }
    Cache.Options.reset();
    // The template folder may be the user's configuration folder, not made yet.
    std::error_code ec;
    const fs::path folder = fs::path(fileName).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    const std::string text = TemplateText(Options);
    const std::int32_t code =
        WriteWholeFile(fileName, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    templatesWritten.fetch_add(1);
    if (code != 0) WarnOnce(fileName, Res::NormalTemplateNotCreated, IOErrorMessage(code));
}

namespace {
// A template opened by itself gives a document with its options and no scan.
void ReadTemplateFile(StagingDocument& Doc, const ReaderDefaults& /*Defaults*/, std::int32_t& Status) {
    const std::string fileName = Doc.Scans[0].SCANNAME;
    try {
        ImportCLT(fileName, Doc.Options, Status);
    } catch (const DataError&) {
        ReportReadError(fileName, kStatusReadFailed, Status);
        return;
    }
    if (Status != kStatusOK) ReportOpenFailure(Status, fileName, Status);
}

// The template writer of the save-as command: the options.
void WriteTemplate(const std::string& FileName, WriteSource& Source, std::size_t, std::int32_t& Status) {
    ExportCLT(FileName, Source.Options, Status);
}
}  // namespace

const FormatDescriptor kCltFormat{"CLT", "Document Template", {".CLT"}, ContentKind::Options, nullptr, ReadTemplateFile,
    {{WriterEntry{"Document Template (*.CLT)", ".CLT", WriteKind::WholeFile, kWriterAnyScanAxis, WriteTemplate}}}};

}  // namespace qv
