#include "refdb/ReferenceDatabase.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 9> kMainFiles = {
    "ReferenceDatabase.PDB", "ReferenceCode.PDB", "Name.PDB",   "MineralName.PDB", "Formula.PDB",
    "Color.PDB",             "StrongestLines.PDB", "Author.PDB", "Journal.PDB"};

// The database of a program that has not installed its own: it holds no pattern.
class EmptyReferenceDatabase : public TReferenceDatabase {
protected:
    bool ReadPatternOfCode(const std::string&, TReferencePattern&) override { return false; }
};

TReferenceDatabase*& InstalledDatabase() {
    static TReferenceDatabase* database = nullptr;
    return database;
}

}  // namespace

bool ReferenceDatabaseExists(const std::string& Folder) {
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(Folder, ec)) return false;
    std::array<bool, kMainFiles.size()> found{};
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        for (std::size_t i = 0; i < kMainFiles.size(); ++i)
            if (SameText(name, kMainFiles[i])) found[i] = true;
    }
    return !ec && std::all_of(found.begin(), found.end(), [](bool f) { return f; });
}

void TReferenceDatabase::SetDatabaseName(const std::string& Value) {
    if (Value == folder_) return;
    Close();
    folder_ = WithTrailingSeparator(Value);
}

TReferencePattern& TReferenceDatabase::GetPatternByCode(std::string_view Code) {
    QV_ASSERT(Code.size() == 9 || Code.size() == 11, "Length of the reference code should be 9 or 11 (with 2 \"-\")");
    std::string digits(Code);
    if (Code.size() == 11 && Code[2] == '-' && Code[6] == '-')
        digits = std::string(Code.substr(0, 2)) + std::string(Code.substr(3, 3)) + std::string(Code.substr(7));
    TReferencePattern pattern;
    if (!ReadPatternOfCode(digits, pattern)) {
        std::string message = ResText(Res::NoPatternFoundWith);
        const std::string filled = ResText(Res::SearchKindReferenceCode) + " " + std::string(Code);
        const std::size_t at = message.find("%s");
        if (at != std::string::npos) message.replace(at, 2, filled);
        throw Exception(message);
    }
    current_.Assign(pattern);
    return current_;
}

TReferenceDatabase& MainReferenceDatabase() {
    static EmptyReferenceDatabase empty;
    TReferenceDatabase* installed = InstalledDatabase();
    return installed ? *installed : empty;
}

void SetMainReferenceDatabase(TReferenceDatabase* Database) { InstalledDatabase() = Database; }

ScopedReferenceDatabase::ScopedReferenceDatabase(TReferenceDatabase& Database) : previous_(InstalledDatabase()) {
    InstalledDatabase() = &Database;
}

ScopedReferenceDatabase::~ScopedReferenceDatabase() { InstalledDatabase() = previous_; }



}  // namespace qv
