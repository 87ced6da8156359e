#include "formats/TemplateFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <system_error>

#include "core/Errors.h"
#include "core/Paths.h"
#include "core/Product.h"
#include "core/UserSettings.h"
#include "formats/DocumentText.h"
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
    const std::string fileName = NormalTemplateFileName();
    std::int32_t status = 0;
    std::error_code ec;
    if (fs::exists(fileName, ec)) {
        TOptional read = Options;
        try {
            ImportCLT(fileName, read, status);
        } catch (const Exception&) {
            return;
        }
        if (status == kStatusOK) Options = std::move(read);
    } else {
        ExportCLT(fileName, Options, status);
    }
}

}  // namespace qv
