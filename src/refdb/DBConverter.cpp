#include "refdb/DBConverter.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRIRDataFile = "RIRData.tmp";
constexpr const char* kSubfilesDat = "Subfiles.dat";


// A new folder of our own (mode 0700) named Prefix + six random characters. A failure names the
// folder it was to be made in (Parent), which is what the user knows.
std::string MakePrivateFolder(const std::string& Prefix, const std::string& Parent) {
    std::string pattern = Prefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) FailFileIO(errno, Parent);
    return pattern + "/";
}

void RemoveFolder(const std::string& Folder) {
    std::error_code ec;
    if (!Folder.empty()) fs::remove_all(Folder, ec);
}

// The private folder of a run inside the target folder is named by this prefix.
constexpr const char* kStagingPrefix = ".qv-new-";
// The old set waits in a folder of this prefix while the new one moves in. A run killed just then
// leaves it behind: it is never removed by itself, as it may hold the only copy of the old set.
constexpr const char* kAsidePrefix = ".qv-old-";

// A run that was killed (not one that failed or was aborted: those clean up after themselves)
// leaves its private folder behind; the next run into the folder removes it.
void RemoveStaleStagingFolders(const std::string& Folder) {
    std::error_code ec, entry;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(kStagingPrefix) && it->is_directory(entry)) stale.push_back(it->path());
    for (const fs::path& folder : stale) fs::remove_all(folder, entry);
}

bool Exists(const std::string& Path) {
    std::error_code ec;
    return fs::exists(Path, ec);
}

// The RIR right-aligned in 9 characters with 4 decimals.
std::string RIRField(float Value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(Value), std::chars_format::fixed, 4);
    std::string text(buffer, r.ptr);
    if (text.size() < 9) text.insert(0, 9 - text.size(), ' ');
    return text;
}

// Moves the converted set of Staging into Target, replacing the files of the old set; a file of
// the old set that the new one lacks is removed. Names are matched without regard to case.
// The old files are first moved aside into a private folder of Target; when any move fails
// (a file that may not be replaced, a share that keeps open files), every move is undone, so
// Target holds either the whole old set or the whole new one, never a mixture.
void PutSetInPlace(const std::string& Staging, const std::string& Target) {
    const std::string aside = MakePrivateFolder(Target + kAsidePrefix, Target);
    std::vector<std::pair<std::string, std::string>> movedAside, movedIn;  // (from, to)
    const auto undo = [&] {
        std::error_code ec;
        for (auto it = movedIn.rbegin(); it != movedIn.rend(); ++it) fs::rename(it->second, it->first, ec);
        for (auto it = movedAside.rbegin(); it != movedAside.rend(); ++it) fs::rename(it->second, it->first, ec);
        fs::remove(aside, ec);  // only when empty again
    };
    const auto move = [&](const std::string& From, const std::string& To,
                          std::vector<std::pair<std::string, std::string>>& Done) {
        std::error_code ec;
        fs::rename(From, To, ec);
        if (ec) {
            undo();
            FailFileIO(ec.value(), From);
        }
        Done.emplace_back(From, To);
    };
    std::error_code ec;
    for (const char* name : TDBConverter::DatabaseFileNames()) {
        const std::string old = DatabaseFilePath(Target, name);
        if (fs::exists(old, ec)) move(old, aside + fs::path(old).filename().string(), movedAside);
    }
    for (const char* name : TDBConverter::DatabaseFileNames()) {
        const std::string fresh = DatabaseFilePath(Staging, name);
        if (fs::exists(fresh, ec)) move(fresh, Target + name, movedIn);
    }
    RemoveFolder(aside);
}

}  // namespace

TDBConverter::TDBConverter() = default;
TDBConverter::~TDBConverter() { RemoveUserDataFolder(); }

void TDBConverter::SetDatabaseFolder(const std::string& Folder) {
    const std::string folder = WithTrailingSeparator(Folder);
    if (folder != folder_) folder_ = folder;
}

bool TDBConverter::CheckPattern(TReferencePattern& Pattern) { return OnCheckPattern ? OnCheckPattern(Pattern) : true; }

std::string TDBConverter::GetTempFolder() { return WithTrailingSeparator(TempFolder()); }

const std::array<const char*, 16>& TDBConverter::DatabaseFileNames() {
    static const std::array<const char*, 16> names = {
        pdb::kReferenceDatabase, pdb::kReferenceCode, pdb::kName,         pdb::kFormula,
        pdb::kMineralName,       pdb::kColor,         pdb::kStrongestLines, pdb::kAuthor,
        pdb::kJournal,           pdb::kLiterature,    pdb::kComment,      pdb::kIndex,
        pdb::kSubfiles,          pdb::kCodes,         pdb::kCrystalIndex, kSubfilesDat};
    return names;
}

void TDBConverter::SaveSortedList(std::vector<std::string> Entries, const std::string& Path) {
    std::stable_sort(Entries.begin(), Entries.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = UpperCase(a), ub = UpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    std::string text;
    for (const std::string& e : Entries) text += e + "\r\n";
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    if (!out) FailFileIO(errno ? errno : EACCES, Path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) FailFileIO(EIO, Path);
}

void TDBConverter::WriteSubfilesFile(const std::string& Folder) {
    const std::string path = WithTrailingSeparator(Folder) + kSubfilesDat;
    std::string text;
    for (std::string_view entry : DefaultSubfiles()) text += std::string(entry) + "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) FailFileIO(errno ? errno : EACCES, path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) FailFileIO(EIO, path);
}

std::string TDBConverter::FreeBackupName(const std::string& Base) {
    if (!Exists(Base)) return Base;
    for (int i = 1;; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d", i);
        if (!Exists(Base + suffix)) return Base + suffix;
    }
}

bool TDBConverter::DatabaseFilesPresent(const std::string& Folder) {
    for (const char* name : {pdb::kReferenceDatabase, pdb::kReferenceCode, pdb::kName, pdb::kFormula})
        if (Exists(DatabaseFilePath(Folder, name))) return true;
    return false;
}

// ---- Backup ----------------------------------------------------------------------------------

void TDBConverter::BackupDatabase() {
    backupFolder_.clear();
    if (!DatabaseFilesPresent(folder_)) return;
    Fire(OnStartBackup);
    const std::string backup = FreeBackupName(folder_ + ResText(Res::DbConvBackupFolder));
    std::error_code ec;
    fs::create_directories(backup, ec);
    if (ec || !fs::is_directory(backup)) FailFileIO(ec ? ec.value() : ENOTDIR, backup);
    backupFolder_ = backup;
    for (const char* name : DatabaseFileNames()) {
        FireProcess(name);
        const std::string source = DatabaseFilePath(folder_, name);
        if (!Exists(source)) continue;
        fs::copy_file(source, backup + "/" + name, fs::copy_options::overwrite_existing, ec);
        if (ec) FailFileIO(ec.value(), backup + "/" + name);
    }
    if (OnFinishBackup) OnFinishBackup(*this, backup);
}

// ---- User data -------------------------------------------------------------------------------

void TDBConverter::RemoveUserDataFolder() {
    RemoveFolder(userDataFolder_);
    userDataFolder_.clear();
}

void TDBConverter::AddRescuedUserPattern(TReferenceDatabase& Target, TReferencePattern& Pattern) {
    // A user pattern keeps its code, unless the database it goes to holds that code already (a
    // new source with the code, or a database that held it twice): then it takes the next free
    // user code rather than being stored under a code that reaches another pattern.
    const std::string code = Pattern.GetReferenceCode();
    if (!code.empty() && Target.HoldsReferenceCode(code)) {
        Pattern.SetReferenceCode(Target.NextUserCode());
        renumbered_.emplace_back(code, Pattern.GetReferenceCode());
    }
    Target.AddUserPattern(Pattern);
}

void TDBConverter::ExtractUserData() {
    if (!Exists(DatabaseFilePath(folder_, pdb::kReferenceDatabase))) return;
    Fire(OnStartExtracting);
    struct Finish {
        TDBConverter& self;
        ~Finish() { self.Fire(self.OnFinishExtracting); }
    } finish{*this};

    RemoveUserDataFolder();
    userDataFolder_ = MakePrivateFolder(GetTempFolder() + "qv-userdata-", GetTempFolder());
    const std::string rirPath = userDataFolder_ + kRIRDataFile;
    std::ofstream rir(rirPath, std::ios::binary | std::ios::trunc);
    if (!rir) FailFileIO(errno ? errno : EACCES, rirPath);

    TReferenceDatabase existing;
    existing.SetDatabaseName(folder_);
    existing.Open();
    auto saved = TReferenceDatabase::CreateNew(userDataFolder_, "UlvarDB");
    readingSource_ = true;  // a failure here is the source's, not the existing database's
    ReadCodens(userDataFolder_ + pdb::kCodes);
    readingSource_ = false;
    saved->RebuildIndexFiles();
    saved->SetOpenReadOnly(false);
    TReferencePattern work;
    const std::int32_t count = existing.GetNoOfPatterns();
    for (std::int32_t n = 1; n <= count; ++n) {
        TReferencePattern& p = existing.GetPatternByRecord(n);
        const std::uint16_t status = p.GetStatusFlags();
        if ((status & 8u) && !(status & 2u)) {
            userPatternsFound_ = true;
            FireProcess(p.GetReferenceCode());
            work.Assign(p);
            AddRescuedUserPattern(*saved, work);
        } else if (status & 4u) {
            rirChangesFound_ = true;
            FireProcess(p.GetReferenceCode());
            rir << p.GetReferenceCode() << RIRField(p.GetRIR()) << "\r\n";
        }
    }
    saved->Close();
    rir.close();
    if (!rir) FailFileIO(EIO, rirPath);
}

void TDBConverter::AppendUserData(const std::string& Folder) {
    struct Cleanup {
        TDBConverter& self;
        bool fire = false;
        ~Cleanup() {
            self.RemoveUserDataFolder();
            if (fire) self.Fire(self.OnFinishAppending);
        }
    } cleanup{*this};
    if (userDataFolder_.empty() || !Exists(DatabaseFilePath(Folder, pdb::kReferenceDatabase)) ||
        !Exists(userDataFolder_ + pdb::kReferenceDatabase) || !(userPatternsFound_ || rirChangesFound_))
        return;

    TReferenceDatabase target;
    std::unique_ptr<TReferenceDatabase> saved;
    std::unique_ptr<TReferencePattern> work;
    if (userPatternsFound_) {
        saved = std::make_unique<TReferenceDatabase>();
        work = std::make_unique<TReferencePattern>();
    }
    cleanup.fire = true;
    Fire(OnStartAppending);
    target.SetDatabaseName(Folder);
    target.Open();
    target.SetOpenReadOnly(false);
    if (saved) {
        saved->SetDatabaseName(userDataFolder_);
        saved->Open();
        const std::int32_t count = saved->GetNoOfPatterns();
        for (std::int32_t n = 1; n <= count; ++n) {
            TReferencePattern& p = saved->GetPatternByRecord(n);
            FireProcess(p.GetReferenceCode());
            work->Assign(p);
            AddRescuedUserPattern(target, *work);
        }
        saved->Close();
    }
    const std::string rirPath = userDataFolder_ + kRIRDataFile;
    std::vector<std::string> lines;
    int osCode = 0;
    if (rirChangesFound_ && Exists(rirPath) && ReadTextFileLines(rirPath, lines, osCode)) {
        for (const std::string& line : lines) {
            if (line.empty()) continue;
            const std::string code = line.substr(0, 11);
            FireProcess(code);
            double value = 0;
            if (!TryStrToFloatPoint(Trim(line.size() > 11 ? line.substr(11) : std::string()), value)) continue;
            if (value < 0) continue;  // a value no pattern takes
            TReferencePattern* pattern = nullptr;
            try {
                pattern = &target.GetPatternByCode(code);
            } catch (const IOError&) {
                throw;  // a database that cannot be read fails the conversion
            } catch (const Exception&) {
                continue;  // a code the new source no longer holds
            }
            // Outside the look-up: a write that fails fails the conversion instead of losing the value.
            pattern->SetRIR(static_cast<float>(value));
        }
    }
    target.Close();
}

// ---- The common run --------------------------------------------------------------------------

void TDBConverter::AppendConvertedPattern(TReferenceDatabase& Database, TReferencePattern& Pattern,
                                          const std::vector<std::string>& Comments,
                                          const std::vector<std::string>& Literature) {
    ++sourcePatterns_;
    if (!CheckPattern(Pattern)) return;
    // A source that holds a pattern twice (a card file copied onto itself, a table row repeated)
    // would store its code twice, and a look-up by code could then reach only one of them.
    const std::string code = Pattern.GetReferenceCode();
    if (!convertedCodes_.insert(code).second) {
        if (repeatedCodes_++ == 0) firstRepeatedCode_ = code;
        return;
    }
    FireProcess(Pattern.GetReferenceCode());
    Pattern.SetComments(Comments);
    Pattern.SetLiterature(Literature);
    static const std::vector<std::string> none;
    Pattern.SetUserComments(none);
    Pattern.SetUserLiterature(none);
    Database.AddPattern(Pattern);
}

void TDBConverter::RunConversion(const std::string& Identifier,
                                 const std::function<void(TReferenceDatabase&)>& FillPatterns) {
    rirChangesFound_ = false;
    userPatternsFound_ = false;
    renumbered_.clear();
    if (BackupOfExistingUlvarDatabase) BackupDatabase();
    if (ExtractUserDataOfExistingUlvarDatabase) {
        // The existing set cannot be read (damaged, say): the user is told the way on. A source
        // that cannot be read fails the same way without the user data: its error is passed on.
        readingSource_ = false;
        const auto withWayOn = [](const char* message) {
            return std::string(message) + "\n" + ResText(Res::DbConvWithoutUserData);
        };
        try {
            ExtractUserData();
        } catch (const IOError& e) {
            if (readingSource_) throw;
            throw IOError(e.osCode(), withWayOn(e.what()));
        } catch (const Exception& e) {
            if (readingSource_) throw;
            throw Exception(withWayOn(e.what()));
        }
    }

    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (!fs::is_directory(folder_)) FailFileIO(ec ? ec.value() : ENOTDIR, folder_);
    RemoveStaleStagingFolders(folder_);
    const std::string staging = MakePrivateFolder(folder_ + kStagingPrefix, folder_);
    struct RemoveStaging {
        std::string folder;
        ~RemoveStaging() { RemoveFolder(folder); }
    } removeStaging{staging};

    {
        std::unique_ptr<TReferenceDatabase> db = TReferenceDatabase::CreateNew(staging, Identifier);
        try {
            db->BeginBulkAppend();
            Fire(OnStartConverting);
            sourcePatterns_ = 0;
            convertedCodes_.clear();
            repeatedCodes_ = 0;
            firstRepeatedCode_.clear();
            FillPatterns(*db);
            convertedCodes_ = {};
            if (sourcePatterns_ == 0 && !GetAbort()) throw Exception(ResText(Res::DbConvNoPatterns));
            db->EndBulkAppend();
            Fire(OnFinishConverting);
            ReadCodens(staging + pdb::kCodes);
            db->OnIndexPatternMsg = OnIndexPatternMsg;
            Fire(OnStartIndexing);
            db->Close();
            Fire(OnFinishIndexing);
            WriteSubfilesFile(staging);
        } catch (...) {
            db->Reset();  // no index rebuild of a set that is thrown away
            RemoveUserDataFolder();
            throw;
        }
    }
    if (ExtractUserDataOfExistingUlvarDatabase) AppendUserData(staging);
    RemoveUserDataFolder();
    PutSetInPlace(staging, folder_);
}

}  // namespace qv
