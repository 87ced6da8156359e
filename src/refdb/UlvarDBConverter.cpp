/*
 * Moves the files of the target folder into a backup folder, opens them there as the old database
 * and copies the patterns one by one into a fresh database in the emptied folder. Convert drives
 * the run, and MoveToBackup must come first because it settles backupFolder_, from which the old
 * database and the journal list are read. The list moved_ is the undo record: MoveBack uses it to
 * return the files when moving or converting fails.
 */
#include "refdb/UlvarDBConverter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/Errors.h"
#include "core/ResourceTexts.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {

namespace fs = std::filesystem;

TUlvarDBConverter::TUlvarDBConverter() = default;
TUlvarDBConverter::~TUlvarDBConverter() = default;

void TUlvarDBConverter::ReadCodens(const std::string& Path) {
    journals_ = ReadNameValueList(DatabaseFilePath(backupFolder_, pdb::kCodes));
    SaveSortedList(journals_, Path);
}

void TUlvarDBConverter::MoveToBackup() {
    moved_.clear();
    // Both fields are reset so that MoveBack undoes only what this run did.
    createdBackup_ = false;
    const std::string& folder = GetDatabaseFolder();
    if (!DatabaseFilesPresent(folder)) return;
    Fire(OnStartBackup);
    backupFolder_ = FreeBackupName(backupFolder_);
    std::error_code ec;
    // False when the folder already existed, and MoveBack then leaves it in place.
    createdBackup_ = fs::create_directories(backupFolder_, ec);
    if (ec || !fs::is_directory(backupFolder_)) FailFileIO(ec ? ec.value() : ENOTDIR, backupFolder_);
    for (const char* name : DatabaseFileNames()) {
        FireProcess(name);
        const std::string source = DatabaseFilePath(folder, name);
        if (!fs::exists(source, ec)) continue;
        fs::rename(source, backupFolder_ + "/" + name, ec);
        if (ec) {
            const int code = ec.value();
            MoveBack();
            FailFileIO(code, source);
        }
        // Recorded only after a successful rename, as the full original path.
        moved_.push_back(source);
    }
    if (OnFinishBackup) OnFinishBackup(*this, backupFolder_);
}

// Rename errors are ignored here, so the failure that led to the undo is the one reported.
void TUlvarDBConverter::MoveBack() {
    std::error_code ec;
    for (const std::string& original : moved_)
        fs::rename(backupFolder_ + "/" + fs::path(original).filename().string(), original, ec);
    moved_.clear();
    if (createdBackup_) fs::remove(backupFolder_, ec);  // only when empty again
}

void TUlvarDBConverter::Convert() {
    const std::string& folder = GetDatabaseFolder();
    backupFolder_ = folder + ResText(Res::DbConvBackupFolder);
    MoveToBackup();
    // Nothing moved: an older backup folder is never converted into the target folder.
    if (moved_.empty()) {
        backupFolder_.clear();
        return;
    }
    if (!fs::exists(DatabaseFilePath(backupFolder_, pdb::kReferenceDatabase))) return;

    std::unique_ptr<TReferenceDatabase> fresh;
    try {
        Fire(OnStartConverting);
        // Declared inside the try block so that it is destroyed before the handler moves its files
        // back.
        TReferenceDatabase old;
        old.SetDatabaseName(backupFolder_);
        old.Open();
        TReferencePattern work;
        fresh = TReferenceDatabase::CreateNew(folder, "PDF2");
        fresh->RebuildIndexFiles();
        fresh->SetOpenReadOnly(false);
        fresh->BeginBulkAppend();
        const std::int32_t count = old.GetNoOfPatterns();
        for (std::int32_t i = 1; i <= count && !GetAbort(); ++i) {
            TReferencePattern& p = old.GetPatternByRecord(i);
            // Tests the second-lowest bit: flags 3 are skipped, flags 1 are copied.
            if (p.GetStatusFlags() & 2u) continue;
            FireProcess(p.GetReferenceCode());
            work.Assign(p);
            fresh->AddPattern(work);
        }
        fresh->EndBulkAppend();
        Fire(OnFinishConverting);
        ReadCodens(folder + pdb::kCodes);
        // Set before Close, which does the indexing.
        fresh->OnIndexPatternMsg = OnIndexPatternMsg;
        Fire(OnStartIndexing);
        fresh->Close();
        Fire(OnFinishIndexing);
        WriteSubfilesFile(folder);
        fresh.reset();
    } catch (...) {
        if (fresh) fresh->Reset();  // no index rebuild of a set that is thrown away
        fresh.reset();
        std::error_code ec;
        // Goes through the full name list, not moved_, so new files without an old counterpart are
        // removed too.
        for (const char* name : DatabaseFileNames()) {
            const std::string path = DatabaseFilePath(folder, name);
            if (fs::exists(path, ec)) fs::remove(path, ec);
        }
        MoveBack();
        throw;
    }
}

}  // namespace qv
