#include "formats/TemplateFile.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>
#include <system_error>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/ResourceTexts.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "formats/DocumentText.h"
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

}  // namespace

void ExportCLT(const std::string& FileName, const TOptional& Options, std::int32_t& Status) {
    SaveScanFile(FileName, TemplateText(Options), Status);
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
    const std::string fileName = NormalTemplateFileName();
    std::error_code ec;
    if (fs::exists(fileName, ec)) {
        TOptional read = Options;
        std::int32_t status = kStatusOK;
        std::string problem;
        try {
            ImportCLT(fileName, read, status);
            if (status != kStatusOK) problem = IOErrorMessage(status);
        } catch (const std::exception& e) {
            problem = e.what();
        }
        if (problem.empty()) Options = std::move(read);
        else WarnOnce(fileName, Res::NormalTemplateNotRead, problem);
        return;
    }
    // The template folder may be the user's configuration folder, not made yet.
    const fs::path folder = fs::path(fileName).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    const std::string text = TemplateText(Options);
    const std::int32_t code =
        WriteWholeFile(fileName, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (code != 0) WarnOnce(fileName, Res::NormalTemplateNotCreated, IOErrorMessage(code));
}

}  // namespace qv
