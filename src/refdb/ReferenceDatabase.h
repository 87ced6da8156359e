#pragma once
// The one object through which the program reads and writes a reference-database folder (the
// .PDB file set of refdb/DatabaseFiles.h). It opens the folder on first use, keeps the header and
// one current pattern in memory, reads patterns by record number or reference code, appends
// patterns and user patterns with every index file kept in step, marks patterns deleted,
// rebuilds and sorts the index files, answers text searches through the sorted text indexes
// (each loaded once per reset), streams StrongestLines.PDB and scans Index.PDB through callbacks.
//
// The database opens read-only by default. Writers open the pattern file for writing around their
// writes and back to reading afterwards without losing the current state. Only the current
// pattern is ever held in memory; long loops report progress through the Notifier.
//
// The program has one database object, the main window's, reached through
// MainReferenceDatabase(); the program installs its own, tests may install another.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentRecords.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/PatternStore.h"
#include "refdb/ReferencePattern.h"

namespace qv {

// The search kinds of the text searches; their display names appear in "No pattern found".
enum TSearchKind : std::uint8_t {
    skReferenceCode = 0,
    skName = 1,
    skMineralName = 3,
    skFormula = 4,
    skColor = 5,
    skNameLike = 6,
    skMineralNameLike = 8,
    skFormulaLike = 9,
    skColorLike = 10,
    skJournal = 21,
    skJournalLike = 22,
    skAuthor = 23,
    skAuthorLike = 24,
};
// The display name of a kind ("Reference code", "Name like", ...); empty for another value.
std::string SearchKindName(std::uint8_t Kind);

// The callbacks of ScanIndexFile.
using TCheckPatternFunc = std::function<bool(const TElementSet& Elements, std::int32_t Subfiles,
                                             std::uint16_t Status, std::uint8_t Quality,
                                             const std::string& ReferenceCode)>;
using TProcessPatternFunc = std::function<void(std::int32_t RecordNumber, const std::string& ReferenceCode)>;

// The per-pattern records of the binary indexes.
TIndexRecord MakeIndexRecord(const TReferencePattern& Pattern);
TCrystalIndexRecord MakeCrystalIndexRecord(const TReferencePattern& Pattern);
// The first min(lines, 8) lines by decreasing intensity (ties by decreasing d), coded.
TStrongestLinesRecord MakeStrongestLinesRecord(const TReferencePattern& Pattern);

class TReferenceDatabase : public PatternStore {
public:
    TReferenceDatabase();
    ~TReferenceDatabase() override;
    TReferenceDatabase(const TReferenceDatabase&) = delete;
    TReferenceDatabase& operator=(const TReferenceDatabase&) = delete;

    // Makes Folder an empty database with that identifier and returns a database open on it in
    // read/write mode with the modified flag set (closing it builds the index files).
    static std::unique_ptr<TReferenceDatabase> CreateNew(const std::string& Folder, const std::string& Identifier);

    // ---- Life cycle
    // Validates the folder ("Folder <f> doesn't exist.", "Folder <f> doesn't contain <what>."),
    // loads the reference-code index and the journal codes, reads the header (a version below
    // 2.0 selects the older 3307-byte records) and the first pattern, and loads the subfile
    // list. A pattern file shorter than its header says is refused as damaged. No-op when open.
    void Open();
    // Rebuilds the index files when patterns were added with AddPattern, closes the files and
    // resets. No-op when not open.
    virtual void Close();
    // Forgets everything: flags, search, loaded indexes, current pattern, header.
    void Reset();
    bool IsOpen() const { return opened_; }

    // When Value differs from the folder, the database is closed and the folder becomes Value
    // with a trailing "/". The folder is "Unknown" until set.
    void SetDatabaseName(const std::string& Value);
    const std::string& GetDatabaseName() const { return folder_; }
    // A change while open closes the database, sets the mode and opens it again.
    void SetOpenReadOnly(bool Value);
    bool GetOpenReadOnly() const { return readOnly_; }
    // True when one of the nine main files of the folder is read-only.
    bool HasReadOnlyFiles() const override;
    bool IsOlderFormat() const { return older_; }

    // ---- Header and lists (each opens the database first)
    std::int32_t GetNoOfPatterns();
    std::int32_t GetNoOfUserPatterns();
    std::string GetDatabaseVersion();
    std::string GetDatabaseIdentifier();  // "OldPDF2" for an empty identifier
    std::int32_t GetNoOfSubfiles() override;
    std::string GetSubfileCode(std::int32_t i);  // "Invalid index" outside 0..count-1
    std::string GetSubfileName(std::int32_t i) override;
    const std::vector<std::string>& GetSubfileList() override;

    // ---- Reading patterns (the result is the current pattern, owned by the database)
    // Reads record n unless the current pattern already holds it; "Invalid index" outside
    // 1..number of patterns.
    TReferencePattern& ReadPattern(std::int32_t n);
    TReferencePattern& GetPatternByRecord(std::int32_t n);
    // Code of 9 digits or 11 characters with "-" at positions 3 and 7; another length fails
    // the assertion "Length of the reference code should be 9 or 11 (with 2 "-")"; a code not
    // in the index raises "No pattern found with "Reference code <digits>".".
    std::int32_t GetRecordNumberOfCode(std::string_view Code);
    TReferencePattern& GetPatternByCode(std::string_view Code);
    TReferencePattern& ReadPatternByCode(std::string_view Code) { return GetPatternByCode(Code); }
    TReferencePattern& GetCurrentPattern() override { return current_; }

    // ---- Writing patterns (Pattern stays owned by the caller)
    // Appends Pattern: counts, element set from its formulas, lines sorted by decreasing d,
    // its line lists, the record itself (a user pattern without code gets "99-000-nnnn").
    void AppendPattern(TReferencePattern& Pattern);
    // AppendPattern, and closing then rebuilds every index file.
    void AddPattern(TReferencePattern& Pattern);
    // Appends Pattern as a user pattern and brings every index file up to date at once.
    // Refused with "One or more database files have the Read-only attribute set" before
    // anything is written when a main file is read-only, and with "The reference database
    // already holds a pattern with the reference code <code>." when Pattern brings a code the
    // database holds (a code is never stored twice).
    void AddUserPattern(TReferencePattern& Pattern);
    // Marks the pattern deleted by a user (status bit 1) in its record and Index.PDB.
    void DeletePatternByRecord(std::int32_t n);
    // Whether the reference-code index holds Code (9 digits, or 11 characters with hyphens),
    // deleted patterns included.
    bool HoldsReferenceCode(std::string_view Code);
    // The code a user pattern without a code of its own would get now ("99-000-nnnn").
    std::string NextUserCode();
    void DeletePattern(std::string_view Code);
    void RebuildIndexFiles();
    void SortIndexFiles();
    // Bulk appending (conversions): AppendPattern writes only the record and the line lists,
    // the line files stay open, and the header counts the new records when the bulk append ends
    // (EndBulkAppend, or Close). An interrupted bulk append leaves a header that counts only the
    // records of earlier appends.
    void BeginBulkAppend();
    void EndBulkAppend();

    // ---- Text searches (the result is the current pattern holding the first hit)
    TReferencePattern& FindFirstName(std::string_view Text) { return FindFirst(skName, Text); }
    TReferencePattern& FindFirstNameSubstring(std::string_view Text) { return FindFirst(skNameLike, Text); }
    TReferencePattern& FindFirstMineralName(std::string_view Text) { return FindFirst(skMineralName, Text); }
    TReferencePattern& FindFirstMineralNameSubstring(std::string_view Text) {
        return FindFirst(skMineralNameLike, Text);
    }
    TReferencePattern& FindFirstFormula(std::string_view Text) { return FindFirst(skFormula, Text); }
    TReferencePattern& FindFirstFormulaSubstring(std::string_view Text) { return FindFirst(skFormulaLike, Text); }
    TReferencePattern& FindFirstColor(std::string_view Text) { return FindFirst(skColor, Text); }
    TReferencePattern& FindFirstColorSubstring(std::string_view Text) { return FindFirst(skColorLike, Text); }
    TReferencePattern& FindFirstJournal(std::string_view Text) { return FindFirst(skJournal, Text); }
    TReferencePattern& FindFirstJournalSubstring(std::string_view Text) { return FindFirst(skJournalLike, Text); }
    TReferencePattern& FindFirstAuthor(std::string_view Text) { return FindFirst(skAuthor, Text); }
    TReferencePattern& FindFirstAuthorSubstring(std::string_view Text) { return FindFirst(skAuthorLike, Text); }
    // True when the next hit of the current search has been read into the current pattern.
    bool FindNext();
    std::uint8_t GetSearchKind() const { return searchKind_; }

    // ---- StrongestLines.PDB stream (any failure gives false)
    bool FirstStrongestLines();
    bool NextStrongestLines();
    const TStrongestLinesRecord& CurrentStrongestLines() const { return currentStrongest_; }

    // One call per pattern during an index rebuild, with the hyphenated reference code.
    std::function<void(const std::string& ReferenceCode)> OnIndexPatternMsg;
    // Every 200 index positions during FindNext, with the percentage of the index passed.
    std::function<void(float Percent)> OnSearchProgress;

    // ---- Services of the patterns linked to this database
    std::vector<std::string> ReadLineList(bool Comments, std::int32_t First, std::int32_t Count) override;
    std::int32_t AppendLineList(bool Comments, const std::vector<std::string>& Lines) override;
    // Raises "Invalid index" unless 1 <= the pattern's record number n <= count, and "Reference
    // pattern with reference code "%s" not found." unless the stored record n holds the
    // pattern's code: a pattern read from another folder (before "Database path" changed) must
    // never overwrite a record of this one.
    void CheckHoldsPattern(const TReferencePattern& Pattern) override;
    // Rewrites the record of a stored pattern in place, after CheckHoldsPattern, with its entries
    // of Index.PDB, CrystalIndex.PDB and StrongestLines.PDB, and of the text indexes whose keys
    // changed.
    void RewritePattern(const TReferencePattern& Pattern) override;
    // The journal name of a coden from Codes.PDB; empty when absent.
    std::string JournalOfCoden(const std::string& Coden) override;

protected:
    // Reads the pattern of the nine-digit code into Pattern (the current pattern); false when
    // the database lacks it. The file-based lookup raises its own "No pattern found" instead.
    virtual bool ReadPatternOfCode(const std::string& NineDigits, TReferencePattern& Pattern);

private:
    struct TextIndex {
        TIndexes entries;
        bool loaded = false;
        std::int32_t position = 0;
    };
    class WriteSession;

    TReferencePattern& FindFirst(std::uint8_t Kind, std::string_view Text);
    TextIndex& IndexOfKind(std::uint8_t Kind);
    const char* IndexFileOfKind(std::uint8_t Kind) const;
    void LoadIndex(std::uint8_t Kind);
    // The reference-code index, read as one block (every lookup by code searches it).
    void LoadCodeIndex();
    void ReleaseIndexes();
    std::int32_t FindExact(TextIndex& Index, std::string_view Text, const std::string& KindName);
    std::int32_t FindSubstring(TextIndex& Index, std::string_view Text, const std::string& KindName);
    std::string FilePath(const char* Name) const;
    // The first user-pattern code "99000nnnn" from nnnn = First on that the database does not
    // hold yet; raises "No reference code is left ..." when none is left.
    std::string FreeUserCode(std::int32_t First);
    std::size_t RecordSize() const { return older_ ? kOldPatternRecordSize : kPatternRecordSize; }
    void WriteHeader();
    void CheckWritable();
    // The stored record n as it stands in the pattern file, an older file's record converted.
    void ReadPatternRecordAt(std::int32_t n, TReferencePattern::Record& Bytes);
    void WritePatternRecordAt(std::int32_t n, const TReferencePattern::Record& Bytes);
    // The text-index keys of Pattern, each with the name of its index file.
    void WriteTextIndexKeys(const TReferencePattern& Pattern, const std::function<void(const char*, const std::string&)>& Out);
    // Record RecordNumber changed from Before to After: the entries of the text indexes whose
    // keys changed are replaced.
    void RewriteTextIndexKeys(std::int32_t RecordNumber, const TReferencePattern& Before, const TReferencePattern& After);

    // Text indexes: Author, Color, Formula, Journal, MineralName, Name, ReferenceCode.
    TextIndex author_, color_, formula_, journal_, mineralName_, name_, referenceCode_;
    TTextIndexBlock codes_;
    std::vector<std::string> codens_;
    TStrongestLinesRecord currentStrongest_;
    RecordFile strongestFile_;
    std::vector<std::uint8_t> strongestBuffer_;
    std::size_t strongestInBuffer_ = 0, strongestNext_ = 0;
    std::int64_t strongestOffset_ = 0;
    bool opened_ = false;
    std::string folder_;
    bool modified_ = false;
    bool older_ = false;
    RecordFile patternFile_;
    std::string searchText_;
    std::uint8_t searchKind_ = 0;
    bool readOnly_ = true;
    bool bulk_ = false;
    RecordFile bulkLines_[2];  // Comment.PDB, Literature.PDB while bulk appending
    std::int64_t bulkLineCount_[2] = {0, 0};
    TDatabaseHeader header_;
    TReferencePattern current_;
    std::vector<std::string> subfiles_;
};

// Scans Index.PDB in blocks of 1000 records: CheckPattern gets each record's sets, status,
// quality and (hyphenated) code; ProcessPattern gets the record number and code of every record
// CheckPattern accepts. Records beyond the pattern count are skipped.
void ScanIndexFile(TReferenceDatabase& Database, const TCheckPatternFunc& CheckPattern,
                   const TProcessPatternFunc& ProcessPattern);
inline bool NextStrongestLines(TReferenceDatabase& Database) { return Database.NextStrongestLines(); }

// The main window's database. Until the program installs one, a database that holds no pattern
// answers (every lookup raises the "No pattern found" error).
TReferenceDatabase& MainReferenceDatabase();
// Installs Database (not owned); nullptr restores the empty one.
void SetMainReferenceDatabase(TReferenceDatabase* Database);

class ScopedReferenceDatabase {
public:
    explicit ScopedReferenceDatabase(TReferenceDatabase& Database);
    ~ScopedReferenceDatabase();
    ScopedReferenceDatabase(const ScopedReferenceDatabase&) = delete;
    ScopedReferenceDatabase& operator=(const ScopedReferenceDatabase&) = delete;

private:
    TReferenceDatabase* previous_;
};

}  // namespace qv
