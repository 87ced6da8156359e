#pragma once
// The .PDB file set of a reference database folder: the pattern file (header record and
// 3310-byte pattern records, or 3307-byte records in the older format), the comment and
// literature line files (70-byte records), the binary indexes Index.PDB (31 bytes per pattern),
// CrystalIndex.PDB (52) and StrongestLines.PDB (40), the seven sorted text indexes, the subfile
// list and the journal-code list. Every integer is little-endian and every record is packed
// field by field. Readers check sizes against the file length and never read past its end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Elements.h"
#include "core/RefCode.h"

namespace qv {

// ---- File names and record sizes -----------------------------------------------------------

namespace pdb {
inline constexpr const char* kReferenceDatabase = "ReferenceDatabase.PDB";
inline constexpr const char* kComment = "Comment.PDB";
inline constexpr const char* kLiterature = "Literature.PDB";
inline constexpr const char* kIndex = "Index.PDB";
inline constexpr const char* kCrystalIndex = "CrystalIndex.PDB";
inline constexpr const char* kStrongestLines = "StrongestLines.PDB";
inline constexpr const char* kReferenceCode = "ReferenceCode.PDB";
inline constexpr const char* kName = "Name.PDB";
inline constexpr const char* kMineralName = "MineralName.PDB";
inline constexpr const char* kFormula = "Formula.PDB";
inline constexpr const char* kColor = "Color.PDB";
inline constexpr const char* kAuthor = "Author.PDB";
inline constexpr const char* kJournal = "Journal.PDB";
inline constexpr const char* kSubfiles = "Subfiles.PDB";
inline constexpr const char* kCodes = "Codes.PDB";

// The nine files of a complete database, in the order the opening checks them.
inline constexpr std::array<const char*, 9> kMainFiles = {kReferenceDatabase, kReferenceCode, kName,
                                                           kMineralName,       kFormula,       kColor,
                                                           kStrongestLines,    kAuthor,        kJournal};
// The fifteen files of the set.
inline constexpr std::array<const char*, 15> kAllFiles = {
    kReferenceDatabase, kLiterature, kComment, kReferenceCode, kName,   kMineralName,   kFormula,     kColor,
    kIndex,             kSubfiles,   kCodes,   kStrongestLines, kAuthor, kJournal,       kCrystalIndex};
// The seven text indexes in the order they are sorted.
inline constexpr std::array<const char*, 7> kTextIndexes = {kReferenceCode, kName,   kMineralName, kFormula,
                                                            kColor,         kAuthor, kJournal};
}  // namespace pdb

inline constexpr std::size_t kPatternRecordSize = 3310;
inline constexpr std::size_t kOldPatternRecordSize = 3307;
inline constexpr std::size_t kLineRecordSize = 70;
inline constexpr std::size_t kIndexRecordSize = 31;
inline constexpr std::size_t kCrystalIndexRecordSize = 52;
inline constexpr std::size_t kStrongestLinesRecordSize = 40;
inline constexpr int kMaxPatternLines = 204;
inline constexpr int kMaxStrongestLines = 8;
inline constexpr const char* kCurrentDatabaseVersion = "2.0";

// ---- Header record -------------------------------------------------------------------------

struct TDatabaseHeader {
    std::string Version;  // short string[5]
    std::int32_t NoOfPatterns = 0;
    std::int32_t NoOfUserPatterns = 0;
    std::string Identifier;  // short string[30]; empty is read as "OldPDF2" by the database
};
// Writes the header into a zeroed 3310-byte record; texts are cut to their field widths.
void EncodeDatabaseHeader(const TDatabaseHeader& header, std::span<std::uint8_t, kPatternRecordSize> record);
// Reads the header from the first 45 bytes (or more) of record 0.
TDatabaseHeader DecodeDatabaseHeader(std::span<const std::uint8_t> record);

// ---- Binary index records ------------------------------------------------------------------

struct TIndexRecord {
    TElementSet Elements;
    std::int32_t Subfiles = 0;
    std::uint16_t Status = 0;
    std::uint8_t Quality = 0;
    std::string ReferenceCode;  // nine digits without hyphens, short string[9]
};
void EncodeIndexRecord(const TIndexRecord& record, std::span<std::uint8_t, kIndexRecordSize> bytes);
TIndexRecord DecodeIndexRecord(std::span<const std::uint8_t, kIndexRecordSize> bytes);

struct TCrystalIndexRecord {
    float A = 0, B = 0, C = 0, Alpha = 0, Beta = 0, Gamma = 0;
    float CellVolume = 0;
    float Density = 0;  // the measured density when at least 1, else the calculated one
    float Z = 0;
    std::uint8_t SpaceGroupNumber = 0;  // low byte
    std::uint8_t CrystalSystem = 0;
    float RIR = 0;
    std::string ReferenceCode;  // short string[9]
};
void EncodeCrystalIndexRecord(const TCrystalIndexRecord& record, std::span<std::uint8_t, kCrystalIndexRecordSize> bytes);
TCrystalIndexRecord DecodeCrystalIndexRecord(std::span<const std::uint8_t, kCrystalIndexRecordSize> bytes);

// The coded strongest lines of one pattern as the search-match engine reads them.
struct TStrongestLinesRecord {
    std::int32_t PDFNumber = -1;  // the nine-digit code as a number, -1 for another code
    std::uint8_t NoOfLines = 0;   // 0..8
    std::array<std::int16_t, kMaxStrongestLines> D{};          // round(16384 / d)
    std::array<std::int16_t, kMaxStrongestLines> Intensity{};  // round(relative intensity % x 10)
};
void EncodeStrongestLinesRecord(const TStrongestLinesRecord& record,
                                std::span<std::uint8_t, kStrongestLinesRecordSize> bytes);
TStrongestLinesRecord DecodeStrongestLinesRecord(std::span<const std::uint8_t, kStrongestLinesRecordSize> bytes);
// round(16384 / d), halves to even; a d-spacing that is not positive, or one so small that the
// code would leave the 16-bit range, gives the largest code 32767.
std::int16_t CodeDSpacing(float d);
// round(relative intensity in percent x 10), halves to even, kept inside 0..32767.
std::int16_t CodeIntensity(float relativeIntensity);

// ---- Older format --------------------------------------------------------------------------

// Turns a 3307-byte older record into the current layout: the code becomes the prefix "01"
// (old number above 699999), "00" (above 9999) or "99", a "0" and the six old digits; every
// other field is copied unchanged, three bytes later.
void ConvertOldPatternRecord(std::span<const std::uint8_t, kOldPatternRecordSize> OldRecord,
                             std::span<std::uint8_t, kPatternRecordSize> NewRecord);

// ConvertOldReferenceCode: core/RefCode.h (the document reader needs it too).

// ---- Text indexes --------------------------------------------------------------------------

struct TIndexedString {
    std::string Key;
    std::int32_t RecordNumber = 0;
};
using TIndexes = std::vector<TIndexedString>;

// The count line: the number right-aligned in 7 characters ("      0").
std::string TextIndexCountLine(std::int64_t count);
// Reads a text index. A missing file raises the I/O error; an empty first line "No data in
// index file "<file>"."; a first line or an entry's record number that is no integer "Error in
// index file <file>". Entry lines are trimmed and split at their first blank.
TIndexes ReadTextIndex(const std::string& fileName);
// Upper-cases every key (UpperCase1252) and orders the entries by key in byte order.
void SortTextIndex(TIndexes& entries);

// A text index read as one block and searched where its keys lie in the file's text, without a
// string per entry: the reference-code index of a database of a million patterns is read in a
// few milliseconds this way. Read refuses what ReadTextIndex refuses, with the same messages; a
// file whose keys are not upper case (UpperCase1252) in byte order is put in order on reading.
class TTextIndexBlock {
public:
    void Read(const std::string& fileName);
    void Clear();
    bool Loaded() const { return loaded_; }
    std::size_t Size() const { return entries_.size(); }
    std::string_view Key(std::size_t i) const { return {text_.data() + entries_[i].offset, entries_[i].length}; }
    std::int32_t RecordNumber(std::size_t i) const { return entries_[i].record; }
    // The first entry whose key is not below Key in byte order (Size() when none).
    std::size_t LowerBound(std::string_view Key) const;

private:
    struct Entry {
        std::size_t offset = 0;
        std::uint32_t length = 0;
        std::int32_t record = 0;
    };
    std::string text_;
    std::vector<Entry> entries_;
    bool loaded_ = false;
};
// Writes the count line and one line per entry (record number, blank, key), CR LF.
void WriteTextIndex(const std::string& fileName, const TIndexes& entries);
// Appends one entry line and overwrites the count line with the incremented count.
void AppendTextIndexEntry(const std::string& fileName, std::int32_t recordNumber, std::string_view key);
// Loads, sorts and writes back one text index; a missing file is written as an empty index.
// Returns false (file unchanged) when the file does not load.
bool SortTextIndexFile(const std::string& fileName);

// ---- Subfile list and journal codes --------------------------------------------------------

// The 32 entries of the default subfile table (code "=" description); a new database writes
// the first 29.
const std::array<std::string_view, 32>& DefaultSubfiles();
inline constexpr int kDefaultSubfilesWritten = 29;
// Reads Subfiles.PDB (empty lines skipped). More than 32 entries, or an entry whose code differs
// (ignoring case) from the default entry of its position, raises "Incorrect entry in the file
// with subfiles.".
std::vector<std::string> ReadSubfileList(const std::string& fileName);
// Reads a list of "name=value" lines (Codes.PDB); empty lines are skipped.
std::vector<std::string> ReadNameValueList(const std::string& fileName);
// The value of the first entry whose name equals Name (ignoring case); empty when absent.
std::string NameValueLookup(const std::vector<std::string>& list, std::string_view Name);
// The text before / after the first "=" of an entry.
std::string EntryName(std::string_view entry);
std::string EntryValue(std::string_view entry);

// The lines of a text file (CR LF or LF ends removed); false with the Windows-style OS code when
// the file cannot be read.
bool ReadTextFileLines(const std::string& fileName, std::vector<std::string>& lines, int& osCode);

// ---- Line files (Comment.PDB, Literature.PDB) ----------------------------------------------

// Reads Count records from record First on, stopping at the end of the file; trailing blanks
// are removed. First below 0 or Count not above 0 gives no lines.
std::vector<std::string> ReadLineRecords(const std::string& fileName, std::int32_t First, std::int32_t Count);
// Appends the lines padded with blanks (cut) to 70 characters; returns the first record
// written, -1 for no lines. The file is created when missing.
std::int32_t AppendLineRecords(const std::string& fileName, const std::vector<std::string>& lines);

// ---- Folder-level routines -----------------------------------------------------------------

// True when the folder holds the nine main files (names compared without regard to case).
bool ReferenceDatabaseExists(const std::string& Folder);
// The opening's check of a folder: "Folder <f> doesn't exist." or "Folder <f> doesn't contain
// <what>." for the first of the nine main files that is missing.
void CheckDatabaseFolder(const std::string& Folder);
// The actual name in Folder of a set file, matched without regard to case; Folder + Name when
// the folder holds none.
std::string DatabaseFilePath(const std::string& Folder, const char* Name);
// Size in bytes of a file; -1 when it cannot be read.
std::int64_t GetFileSizeBytes(const std::string& Path);
// 0 for a folder that is not a complete database; else the sum over the fifteen files present
// of round(size / 1024), halves to even.
std::int32_t GetDatabaseSizeKB(const std::string& Folder);
// Makes Folder an empty database: deletes the fifteen files, creates the folder, writes the
// header (version "2.0", counts 0, Identifier cut to 30 characters), empty Comment, Literature,
// Codes and StrongestLines files, the seven text indexes with "      0" and the default subfiles.
void CreateEmptyDatabase(const std::string& Folder, const std::string& Identifier);

// ---- Random access to a file of fixed records ----------------------------------------------

// A binary file opened for reading, or for reading and writing. Failures raise IOError with the
// OS code and a message naming the file.
class RecordFile {
public:
    RecordFile() = default;
    ~RecordFile() { Close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens an existing file; with Create a missing file is created empty (Writable only).
    void Open(const std::string& fileName, bool Writable, bool Create = false);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    bool Writable() const { return writable_; }
    const std::string& FileName() const { return name_; }
    std::int64_t Size();
    // Reads exactly bytes.size() bytes at offset; a short read raises the "damaged file" error.
    void ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes);
    // Reads up to bytes.size() bytes at offset; returns the count read.
    std::size_t ReadSome(std::int64_t offset, std::span<std::uint8_t> bytes);
    void WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);
    void Append(std::span<const std::uint8_t> bytes);
    void Flush();

private:
    void Seek(std::int64_t offset);
    std::FILE* file_ = nullptr;
    // The position after the last operation when it was a WriteAt, else -1: a write that
    // continues there needs no seek (a seek flushes the stream's buffer).
    std::int64_t writePos_ = -1;
    bool writable_ = false;
    std::string name_;
};

// The error of a damaged or truncated database file: "The database file <file> is damaged or
// truncated.".
[[noreturn]] void FailDamagedFile(const std::string& fileName);

}  // namespace qv
