#pragma once
// The base of the converters that rebuild a reference-database folder from a source: the target
// folder, an optional backup of the database about to be replaced, the rescue of the user's own
// data (user patterns and RIR values changed by the user) across the rebuild, a per-pattern
// veto, an abort flag and a fixed set of progress events.
//
// A converter object serves one run: create it, set the folder, the two switches and the
// events, call Convert once. The caller decides where it runs (a worker thread in the program);
// SetAbort may be called from another thread and is read before each pattern.
//
// A card or relational conversion builds the new file set in a private folder inside the target
// folder and puts it in place only when the run has ended, user data included: a failed run
// leaves the previous database as it was and no private folder; one left by a killed run is
// removed by the next run into the folder. An aborted run still ends with a complete, shorter
// database. The rescued user data wait in a private folder (mode 0700) made in the temporary
// folder for each run and removed when the run ends.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qv {

class TReferenceDatabase;
class TReferencePattern;

class TDBConverter {
public:
    using TNotifyEvent = std::function<void(TDBConverter& Sender)>;
    using TStatusMessageEvent = std::function<void(TDBConverter& Sender, const std::string& Text)>;
    using TProcessPatternMsgEvent = std::function<void(const std::string& ReferenceCode)>;
    using TCheckPatternEvent = std::function<bool(TReferencePattern& Pattern)>;

    TDBConverter();
    virtual ~TDBConverter();
    TDBConverter(const TDBConverter&) = delete;
    TDBConverter& operator=(const TDBConverter&) = delete;

    // Reads the journal codens of the source and saves them, sorted, as a Codes.PDB file at Path.
    virtual void ReadCodens(const std::string& Path) = 0;
    // Runs the whole conversion into the target folder.
    virtual void Convert() = 0;

    // Returning false drops the pattern.
    TCheckPatternEvent OnCheckPattern;
    TNotifyEvent OnFinishAppending;
    TStatusMessageEvent OnFinishBackup;  // Text: the backup folder
    TNotifyEvent OnFinishConverting;
    TNotifyEvent OnFinishExtracting;
    TNotifyEvent OnFinishIndexing;
    TProcessPatternMsgEvent OnIndexPatternMsg;
    TProcessPatternMsgEvent OnProcessPatternMsg;
    TNotifyEvent OnStartAppending;
    TNotifyEvent OnStartBackup;
    TNotifyEvent OnStartConverting;
    TNotifyEvent OnStartExtracting;
    TNotifyEvent OnStartIndexing;

    bool BackupOfExistingUlvarDatabase = true;
    // Off after construction: the owner sets it explicitly.
    bool ExtractUserDataOfExistingUlvarDatabase = false;

    // The target folder (stored with a trailing "/").
    void SetDatabaseFolder(const std::string& Folder);
    const std::string& GetDatabaseFolder() const { return folder_; }
    void SetAbort(bool Value) { abort_.store(Value); }
    bool GetAbort() const { return abort_.load(); }
    // The result of OnCheckPattern when assigned, else true.
    bool CheckPattern(TReferencePattern& Pattern);
    // The temporary folder, with a trailing "/".
    static std::string GetTempFolder();
    // The backup folder of the last run; empty when none was made.
    const std::string& GetBackupFolder() const { return backupFolder_; }
    // Patterns of the last run's source left out because an earlier pattern of the source had
    // the same reference code (a code is converted once, from its first pattern), and the code
    // of the first of them.
    std::int64_t GetRepeatedCodes() const { return repeatedCodes_; }
    const std::string& GetFirstRepeatedCode() const { return firstRepeatedCode_; }
    // The user patterns of the last run that took a new code because the database they went to
    // held theirs: {old code, new code}, in the order they were carried over.
    const std::vector<std::pair<std::string, std::string>>& GetRenumberedUserPatterns() const { return renumbered_; }

    // The sixteen files of a converted database, in the order a backup treats them.
    static const std::array<const char*, 16>& DatabaseFileNames();
    // Writes Subfiles.dat (the 32 default subfile entries, one per line) into Folder.
    static void WriteSubfilesFile(const std::string& Folder);
    // Saves entries sorted (case-insensitive, then by bytes) as a text file with CR LF ends.
    static void SaveSortedList(std::vector<std::string> Entries, const std::string& Path);
    // The first free name among Base, Base-001, Base-002, ...
    static std::string FreeBackupName(const std::string& Base);

protected:
    // Copies the database files of the target folder into a new backup folder.
    void BackupDatabase();
    // Saves the user patterns and the RIR values changed by the user of the database in the
    // target folder into a private user-data folder.
    void ExtractUserData();
    // Appends the saved user data to the database in Folder (the new set) and removes the
    // user-data folder.
    void AppendUserData(const std::string& Folder);

    // The common run of the card and relational converters: backup, extraction, a new database
    // with Identifier built in a private folder (CreateNew, then OnStartConverting, then
    // FillPatterns), codens, index rebuild, Subfiles.dat, re-append, and the new set moved into
    // the target folder. Any failure leaves the target folder as it was and propagates; so does
    // a source that gives no pattern at all (an empty or wrong file, empty tables), which would
    // otherwise replace the database by an empty one.
    void RunConversion(const std::string& Identifier, const std::function<void(TReferenceDatabase&)>& FillPatterns);
    // The pattern loop's step for one built pattern: the veto, OnProcessPatternMsg, the coded
    // lines, empty free lines, AddPattern. A pattern whose reference code an earlier pattern of
    // the run already brought is left out and counted (GetRepeatedCodes).
    void AppendConvertedPattern(TReferenceDatabase& Database, TReferencePattern& Pattern,
                                const std::vector<std::string>& Comments, const std::vector<std::string>& Literature);

    void Fire(const TNotifyEvent& Event) {
        if (Event) Event(*this);
    }
    void FireProcess(const std::string& Text) {
        if (OnProcessPatternMsg) OnProcessPatternMsg(Text);
    }
    static bool DatabaseFilesPresent(const std::string& Folder);
    // Adds a rescued user pattern to Target with its code, or with the next free user code when
    // Target holds its code already.
    void AddRescuedUserPattern(TReferenceDatabase& Target, TReferencePattern& Pattern);

    std::string backupFolder_;

private:
    void RemoveUserDataFolder();

    bool rirChangesFound_ = false;
    bool userPatternsFound_ = false;
    bool readingSource_ = false;       // the extraction is reading the source's journal list
    std::int64_t sourcePatterns_ = 0;  // built from the source in this run, taken or vetoed
    std::unordered_set<std::string> convertedCodes_;  // codes appended in this run
    std::int64_t repeatedCodes_ = 0;
    std::string firstRepeatedCode_;
    std::vector<std::pair<std::string, std::string>> renumbered_;
    std::atomic<bool> abort_{false};
    std::string folder_;
    std::string userDataFolder_;  // private per run; empty when none
};

}  // namespace qv
