#pragma once
// One reference powder pattern: the 3310-byte pattern record of ReferenceDatabase.PDB (code,
// status, names, formulas, cell, crystal system, space group, element and subfile sets and up
// to 204 lines) held as bytes and read and written field by field in little-endian order, plus
// four lists of 70-character comment and literature lines held beside it.
//
// A pattern may be linked to the database it came from (not owned, seen as a PatternStore): through the link
// it loads its line lists on first use, resolves journal codes and subfile names, and rewrites
// its own record when a user changes its RIR. A comment change is written only by the
// database's own current pattern; a copy made with Assign keeps the link for reading, but its
// comments change in the copy alone.
//
// Patterns kept by the accepted-pattern entries of a document are created with
// NewReferencePattern, which gives the owning pointer those entries hold.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/Elements.h"
#include "refdb/DatabaseFiles.h"

namespace qv {

class PatternStore;

// The kinds of compound names, by index: letter and display label.
inline constexpr int kNoOfNameKinds = 8;
inline constexpr std::array<char, kNoOfNameKinds> kNameKindLetters = {'C', 'M', ' ', 'P', 'N', 'Z', 'F', '?'};
std::string NameKindLabel(int Kind);
inline constexpr int kMaxCompoundNames = 5;
inline constexpr int kNameAreaSize = 400;
inline constexpr int kFormulaAreaSize = 250;

// Crystal systems 0..7: letters and names (the quality marks are in core/EnumTables.h).
inline constexpr std::string_view kCrystalSystemLetters = "XAMOTHRC";
std::string CrystalSystemName(int System);

// The two-letter codes of the coded comments; GetCommentOfCode reads each of them (the pattern
// card shows them with their labels).
inline constexpr std::array<std::string_view, 30> kCommentCodes = {
    "LN", "AD", "AN", "AT", "AX", "BD", "CL", "CN", "CR", "CF", "QL", "CC", "DB", "  ", "FZ",
    "SD", "TT", "MP", "OP", "PM", "PD", "OO", "PR", "SM", "SC", "FF", "ST", "TM", "TH", "UC"};

// The order in which the display name takes the name kinds: position p holds a kind index.
class TPreferencesForReferenceDatabase {
public:
    TPreferencesForReferenceDatabase();
    // The kind at position p; "Invalid index" for p outside 0..7.
    std::uint8_t GetNameKind(int p) const;
    void SetNameKind(int p, std::uint8_t Kind);

private:
    std::array<std::uint8_t, kNoOfNameKinds> order_{};
};

// One line as the search-match side reads it.
struct TReferenceLine {
    float D = 0;
    float RelativeIntensity = 0;
    std::int16_t H = 0, K = 0, L = 0;
};

// Fixed character fields: FixedCharsToStr copies up to the first NUL or the field's end and
// trims; StrToFixedChars refuses a longer text with "The actual length of the string (%d) is
// larger than the allowed length (%d).", copies it and writes a NUL behind a shorter one.
std::string FixedCharsToStr(std::span<const std::uint8_t> Field);
void StrToFixedChars(std::span<std::uint8_t> Field, std::string_view Text);

class TReferencePattern {
public:
    using Record = std::array<std::uint8_t, kPatternRecordSize>;

    // An empty pattern: every record byte zero, the lists empty.
    TReferencePattern() = default;
    TReferencePattern(const TReferencePattern&) = delete;
    TReferencePattern& operator=(const TReferencePattern&) = delete;

    // Zeroes the record, empties the lists and drops the preference; the database link stays.
    void Clear();
    // Copies the record, the preference and database links and the four lists (the source loads
    // lists it had not loaded yet). The copy is a value of its own: its comment setters never
    // write into the database.
    void Assign(const TReferencePattern& Source);

    // The raw record, as stored in ReferenceDatabase.PDB.
    const Record& GetRecord() const { return record_; }
    // Replaces the raw record (the database's read); the lists are emptied, to be loaded again.
    void SetRecord(std::span<const std::uint8_t, kPatternRecordSize> Bytes);

    PatternStore* GetDatabase() const { return database_; }
    void SetDatabase(PatternStore* Database) { database_ = Database; }
    // A pattern kept by its reference code alone, as a document opened where no database exists
    // holds its accepted patterns: the lists show it as not in the database. Copies keep it.
    bool GetNotInDatabase() const { return notInDatabase_; }
    void SetNotInDatabase(bool Value) { notInDatabase_ = Value; }
    const TPreferencesForReferenceDatabase* GetPreferences() const { return preferences_; }
    void SetPreferences(const TPreferencesForReferenceDatabase* Preferences) { preferences_ = Preferences; }

    // ---- Identity and status
    // The code up to its first NUL, trimmed; nine digits are given as xx-xxx-xxxx.
    std::string GetReferenceCode() const;
    // Code of 9 characters, or 11 with "-" at positions 3 and 7 (the hyphens are dropped); any
    // other length fails the assertion "Length of the reference code should be 9 or 11 (with 2
    // "-")".
    void SetReferenceCode(std::string_view Code);
    // The code field as a number when it is nine digits, else -1.
    std::int32_t GetPDFNumber() const;
    std::int32_t GetRecordNumber() const;
    void SetRecordNumber(std::int32_t Value);
    // Bit 0 deleted at the source, 1 deleted by a user, 2 RIR edited by a user, 3 user pattern.
    std::uint16_t GetStatusFlags() const;
    void SetStatusFlags(std::uint16_t Value);
    bool IsUserPattern() const { return (GetStatusFlags() & 8u) != 0; }
    std::uint8_t GetQualityMark() const;
    void SetQualityMark(std::uint8_t Value);

    // ---- Lines (i in 0..count-1, else "Invalid index")
    std::int32_t GetNoOfLines() const;
    float GetDValue(std::int32_t i) const;
    std::int16_t GetIntensity(std::int32_t i) const;
    std::int16_t GetH(std::int32_t i) const;
    std::int16_t GetK(std::int32_t i) const;
    std::int16_t GetL(std::int32_t i) const;
    // intensity x 100 / largest intensity ("Invalid Index" outside the range); 0 while the
    // largest intensity is not positive.
    float GetRelativeIntensity(std::int32_t i) const;
    void GetLine(std::int32_t i, TReferenceLine& Line) const;
    float GetMaxDValue() const;  // -1 without lines
    float GetMinDValue() const;  // 1000000 without lines
    std::int16_t GetMaxIntensity() const;
    // A line of an existing d keeps the larger intensity; a 205th line raises "The pattern
    // already contains the maximum number of lines (204).".
    void AddLine(float D, std::int16_t Intensity, std::int16_t H, std::int16_t K, std::int16_t L);
    void SortLinesByD();
    void SortLinesByIntensity();
    void UpdateMaxIntensity();

    // ---- Names and formulas
    void AddCompoundName(std::string_view Text, char KindLetter);
    void AddCompoundNameOfKind(std::string_view Text, int Kind);
    void SetNameOfKind(std::string_view Text, int Kind);
    void SetCommonName(std::string_view Text) { SetNameOfKind(Text, 0); }
    void SetMineralName(std::string_view Text) { SetNameOfKind(Text, 1); }
    std::int32_t GetNoOfCompoundNames() const;
    // Name i (0-based, in stored order) and its kind letter.
    std::string GetCompoundNameText(std::int32_t i) const;
    char GetCompoundNameKindLetter(std::int32_t i) const;
    std::string GetNameOfKind(int Kind) const;
    std::string GetCommonName() const;  // the coded comment "CN" when no common name is stored
    std::string GetMineralName() const { return GetNameOfKind(1); }
    std::string GetCrystalDataName() const { return GetNameOfKind(2); }
    std::string GetPDFIndexName() const { return GetNameOfKind(3); }
    std::string GetChemicalName() const { return GetNameOfKind(4); }
    std::string GetZeoliteName() const { return GetNameOfKind(5); }
    std::string GetICSDName() const { return GetNameOfKind(6); }
    std::string GetOtherName() const { return GetNameOfKind(7); }
    // The display name: the first non-empty name in the preference order, or without a
    // preference in kind order (common name with its "CN" fallback first).
    std::string GetCompoundName() const;

    std::int32_t GetNoOfFormulas() const;
    std::string GetChemicalFormula() const;
    std::string GetSecondChemicalFormula() const;
    void SetChemicalFormula(std::string_view Text);
    void SetSecondChemicalFormula(std::string_view Text);
    std::string GetEmpiricalFormula() const;
    void SetEmpiricalFormula(std::string_view Text);

    // ---- Cell and crystallography
    float GetA() const;
    float GetB() const;
    float GetC() const;
    float GetAlpha() const;
    float GetBeta() const;
    float GetGamma() const;
    float GetCellVolume() const;
    float GetZ() const;
    float GetMeasuredDensity() const;
    float GetCalculatedDensity() const;
    float GetRIR() const;
    std::uint8_t GetCrystalSystem() const;
    std::string GetSpaceGroup() const;
    std::int32_t GetSpaceGroupNumber() const;
    // Each refuses a value below 0 with its message and accepts 0.
    void SetA(float Value);
    void SetB(float Value);
    void SetC(float Value);
    void SetAlpha(float Value);
    void SetBeta(float Value);
    void SetGamma(float Value);
    void SetCellVolume(float Value);
    void SetRIRValue(float Value);
    void SetZ(float Value);
    void SetMeasuredDensity(float Value);
    void SetCalculatedDensity(float Value);
    void SetCrystalSystem(std::uint8_t Index);
    void SetCrystalSystemByLetter(char Letter);
    void SetSpaceGroup(std::string_view Text);
    void SetSpaceGroupNumber(std::int32_t Value);
    // The user's change of a stored pattern's RIR: checks, sets status bit 2 and rewrites the
    // record in the database.
    void SetRIR(float Value);

    // ---- Element and subfile sets
    TElementSet GetElements() const;
    void SetElements(const TElementSet& Elements);
    void AddElement(std::string_view Symbol);
    void AddElementsOfFormula(std::string_view Text);
    std::int32_t GetSubfiles() const;
    void SetSubfiles(std::int32_t Value);
    // Sets the bit of the first subfile entry (of Database, or the default list without one)
    // whose upper-cased text begins with the trimmed, upper-cased Code.
    void AddSubfile(std::string_view Code, PatternStore* Database);
    void SetSubfileInorganic(bool On) { SetSubfileBit(0, On); }
    void SetSubfileOrganic(bool On) { SetSubfileBit(1, On); }
    void SetSubfileMineral(bool On) { SetSubfileBit(2, On); }
    void SetSubfileAlloy(bool On) { SetSubfileBit(3, On); }

    // ---- Comments and literature (loaded from the database on first use)
    const std::vector<std::string>& GetComments() const;
    const std::vector<std::string>& GetLiterature() const;
    const std::vector<std::string>& GetUserComments() const;
    const std::vector<std::string>& GetUserLiterature() const;
    void SetComments(const std::vector<std::string>& Lines) { codedComments_ = Lines; }
    void SetLiterature(const std::vector<std::string>& Lines) { codedLiterature_ = Lines; }
    void SetUserComments(const std::vector<std::string>& Lines) { freeComments_ = Lines; }
    void SetUserLiterature(const std::vector<std::string>& Lines) { freeLiterature_ = Lines; }
    std::string GetComment(std::string_view Code) const;
    // GetComment, with the "DB" comment losing a leading "Delete: ".
    std::string GetCommentOfCode(std::string_view Code) const;
    // Replaces the lines of Code; the database's own current pattern also stores the new list
    // and rewrites its record.
    void SetComment(std::string_view Code, std::string_view Text);
    std::string GetColor() const { return GetComment("CL"); }
    void SetColor(std::string_view Text) { SetComment("CL", Text); }
    bool GetLiteratureEntry(std::string_view Tag, std::string& Journal, std::string& Authors, std::string& Year,
                            std::string& Page, std::string& Volume) const;
    std::string GetAuthor() const;
    std::string GetJournal() const;

    // The first record and count of each list in its line file (database use).
    enum class LineList { CodedLiterature, CodedComments, FreeLiterature, FreeComments };
    std::int32_t GetListFirstRecord(LineList List) const;
    std::int16_t GetListCount(LineList List) const;
    void SetListPosition(LineList List, std::int32_t First, std::int16_t Count);

private:
    // Record field access.
    float F32At(std::size_t offset) const;
    void SetF32At(std::size_t offset, float v);
    std::int16_t I16At(std::size_t offset) const;
    void SetI16At(std::size_t offset, std::int16_t v);
    std::int32_t I32At(std::size_t offset) const;
    void SetI32At(std::size_t offset, std::int32_t v);
    void CheckLineIndex(std::int32_t i) const;
    void SetLine(int to, float d, std::int16_t intensity, std::int16_t h, std::int16_t k, std::int16_t l);
    void SwapLines(int i, int j);
    void SetSubfileBit(int Bit, bool On);
    std::string NameAt(int offset) const;
    std::string FormulaAt(int offset) const;
    void SetNonNegative(std::size_t offset, float Value, const std::string& Message);
    std::vector<std::string>& LoadedList(LineList List) const;
    void RewriteInDatabase(bool WithComments);
    // This object is the linked database's current pattern (not a copy of it).
    bool IsDatabasesOwnPattern() const;
    // With a database link and a record number: the linked database must hold this pattern at
    // its record (PatternStore::CheckHoldsPattern).
    void CheckStoredInDatabase() const;

    Record record_{};
    mutable std::vector<std::string> codedComments_, codedLiterature_, freeComments_, freeLiterature_;
    PatternStore* database_ = nullptr;
    const TPreferencesForReferenceDatabase* preferences_ = nullptr;
    bool notInDatabase_ = false;
};

// A new empty pattern, owned by the returned pointer.
ReferencePatternPtr NewReferencePattern();

}  // namespace qv
