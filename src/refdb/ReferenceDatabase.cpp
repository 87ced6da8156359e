#include "refdb/ReferenceDatabase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <system_error>

#include "core/Boundary.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "refdb/Messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The database of a program that has not installed its own: it holds no pattern.
class EmptyReferenceDatabase : public TReferenceDatabase {
protected:
    bool ReadPatternOfCode(const std::string&, TReferencePattern&) override { return false; }
};

TReferenceDatabase*& InstalledDatabase() {
    static TReferenceDatabase* database = nullptr;
    return database;
}

// The nine characters of a code given with or without its two hyphens.
std::string NormalisedCode(std::string_view Code) {
    QV_ASSERT(Code.size() == 9 || Code.size() == 11, ResText(Res::DbReferenceCodeLength));
    if (Code.size() == 11 && Code[2] == '-' && Code[6] == '-')
        return std::string(Code.substr(0, 2)) + std::string(Code.substr(3, 3)) + std::string(Code.substr(7));
    return std::string(Code);
}

// A text-index key: control characters become blanks; a key that is blank is not written.
std::string IndexKey(std::string_view text) {
    std::string key(text);
    for (char& c : key)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return Trim(key);
}

bool ByteLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

bool IsExactKind(std::uint8_t kind) {
    return kind == skReferenceCode || kind == skName || kind == skMineralName || kind == skFormula ||
           kind == skColor || kind == skJournal || kind == skAuthor;
}

bool IsSubstringKind(std::uint8_t kind) {
    return kind == skNameLike || kind == skMineralNameLike || kind == skFormulaLike || kind == skColorLike ||
           kind == skJournalLike || kind == skAuthorLike;
}

constexpr std::size_t kStrongestBlock = 4096;
constexpr std::size_t kIndexBlock = 1000;

}  // namespace

std::string SearchKindName(std::uint8_t Kind) {
    switch (Kind) {
        case skReferenceCode: return ResText(Res::SearchKindReferenceCode);
        case skName: return ResText(Res::SearchKindName);
        case skMineralName: return ResText(Res::SearchKindMineralName);
        case skFormula: return ResText(Res::SearchKindFormula);
        case skColor: return ResText(Res::SearchKindColor);
        case skNameLike: return ResText(Res::SearchKindNameLike);
        case skMineralNameLike: return ResText(Res::SearchKindMineralNameLike);
        case skFormulaLike: return ResText(Res::SearchKindFormulaLike);
        case skColorLike: return ResText(Res::SearchKindColorLike);
        case skJournal: return ResText(Res::SearchKindJournal);
        case skJournalLike: return ResText(Res::SearchKindJournalLike);
        case skAuthor: return ResText(Res::SearchKindAuthor);
        case skAuthorLike: return ResText(Res::SearchKindAuthorLike);
        default: return {};
    }
}

// ---- Index records of a pattern --------------------------------------------------------------

TIndexRecord MakeIndexRecord(const TReferencePattern& Pattern) {
    TIndexRecord r;
    r.Elements = Pattern.GetElements();
    r.Subfiles = Pattern.GetSubfiles();
    r.Status = Pattern.GetStatusFlags();
    r.Quality = Pattern.GetQualityMark();
    r.ReferenceCode = FixedCharsToStr(std::span(Pattern.GetRecord()).subspan(0, 9));
    return r;
}

TCrystalIndexRecord MakeCrystalIndexRecord(const TReferencePattern& Pattern) {
    TCrystalIndexRecord r;
    r.A = Pattern.GetA();
    r.B = Pattern.GetB();
    r.C = Pattern.GetC();
    r.Alpha = Pattern.GetAlpha();
    r.Beta = Pattern.GetBeta();
    r.Gamma = Pattern.GetGamma();
    r.CellVolume = Pattern.GetCellVolume();
    r.Density = Pattern.GetMeasuredDensity() >= 1 ? Pattern.GetMeasuredDensity() : Pattern.GetCalculatedDensity();
    r.Z = Pattern.GetZ();
    r.SpaceGroupNumber = static_cast<std::uint8_t>(Pattern.GetSpaceGroupNumber() & 0xFF);
    r.CrystalSystem = Pattern.GetCrystalSystem();
    r.RIR = Pattern.GetRIR();
    r.ReferenceCode = FixedCharsToStr(std::span(Pattern.GetRecord()).subspan(0, 9));
    return r;
}

TStrongestLinesRecord MakeStrongestLinesRecord(const TReferencePattern& Pattern) {
    TStrongestLinesRecord r;
    r.PDFNumber = Pattern.GetPDFNumber();
    const int n = Pattern.GetNoOfLines();
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    const int count = std::min(n, kMaxStrongestLines);
    std::partial_sort(order.begin(), order.begin() + count, order.end(), [&](int a, int b) {
        const std::int16_t ia = Pattern.GetIntensity(a), ib = Pattern.GetIntensity(b);
        if (ia != ib) return ia > ib;
        return Pattern.GetDValue(a) > Pattern.GetDValue(b);
    });
    // Relative to the strongest line of the pattern.
    std::int16_t largest = 0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, Pattern.GetIntensity(i));
    r.NoOfLines = static_cast<std::uint8_t>(count);
    for (int k = 0; k < count; ++k) {
        const int i = order[static_cast<std::size_t>(k)];
        r.D[static_cast<std::size_t>(k)] = CodeDSpacing(Pattern.GetDValue(i));
        const float relative = largest > 0 ? static_cast<float>(Pattern.GetIntensity(i)) * 100.0f / largest : 0.0f;
        r.Intensity[static_cast<std::size_t>(k)] = CodeIntensity(relative);
    }
    return r;
}

// ---- Write session ---------------------------------------------------------------------------

// Opens the pattern file for writing for the lifetime of the session when the database is in
// read-only mode, and back for reading afterwards (also after an error); the rest of the state
// (current pattern, loaded indexes) is kept.
class TReferenceDatabase::WriteSession {
public:
    explicit WriteSession(TReferenceDatabase& db) : db_(db) {
        db_.Open();
        db_.CheckWritable();
        if (!db_.patternFile_.Writable()) {
            db_.patternFile_.Open(db_.FilePath(pdb::kReferenceDatabase), true);
            reopened_ = true;
        }
    }
    ~WriteSession() {
        if (!reopened_) return;
        try {
            db_.patternFile_.Open(db_.FilePath(pdb::kReferenceDatabase), false);
        } catch (...) {  // boundary: a destructor; nothing may leave it
            // A destructor boundary: nothing may leave it (the error of the write, if any, is
            // already on its way). The file is left closed; the next use reopens it.
            db_.patternFile_.Close();
        }
    }
    WriteSession(const WriteSession&) = delete;
    WriteSession& operator=(const WriteSession&) = delete;

private:
    TReferenceDatabase& db_;
    bool reopened_ = false;
};

// ---- Life cycle ------------------------------------------------------------------------------

TReferenceDatabase::TReferenceDatabase() : folder_(ResText(Res::DbUnknownFolder)) { Reset(); }

TReferenceDatabase::~TReferenceDatabase() {
    // An ordinary failure of the rebuild on destruction is dropped: the files written stay (Close
    // reports it when it is called directly).
    InDestructor(GetNotifier(), [this] { TReferenceDatabase::Close(); });
}

std::unique_ptr<TReferenceDatabase> TReferenceDatabase::CreateNew(const std::string& Folder,
                                                                   const std::string& Identifier) {
    auto db = std::make_unique<TReferenceDatabase>();
    CreateEmptyDatabase(Folder, Identifier);
    db->SetDatabaseName(Folder);
    db->SetOpenReadOnly(false);
    db->Open();
    db->modified_ = true;
    return db;
}

std::string TReferenceDatabase::FilePath(const char* Name) const { return DatabaseFilePath(folder_, Name); }

void TReferenceDatabase::Open() {
    if (opened_) return;
    CheckDatabaseFolder(folder_);
    opened_ = true;
    try {
        LoadCodeIndex();
        std::error_code ec;
        const std::string codes = FilePath(pdb::kCodes);
        codens_ = fs::exists(codes, ec) ? ReadNameValueList(codes) : std::vector<std::string>{};

        const std::string patternName = FilePath(pdb::kReferenceDatabase);
        patternFile_.Open(patternName, !readOnly_);
        std::array<std::uint8_t, kPatternRecordSize> head{};
        const std::int64_t size = patternFile_.Size();
        if (size < 45) FailDamagedFile(patternName);
        patternFile_.ReadSome(0, head);
        header_ = DecodeDatabaseHeader(head);
        double version = 0;
        older_ = TryStrToFloatPoint(Trim(header_.Version), version) && version < 2.0;
        const auto recordSize = static_cast<std::int64_t>(RecordSize());
        if (header_.NoOfPatterns < 0 || header_.NoOfUserPatterns < 0 ||
            size < (static_cast<std::int64_t>(header_.NoOfPatterns) + 1) * recordSize)
            FailDamagedFile(patternName);
        if (header_.NoOfPatterns >= 1) ReadPattern(1);

        const std::string subfiles = FilePath(pdb::kSubfiles);
        if (fs::exists(subfiles, ec)) {
            subfiles_ = ReadSubfileList(subfiles);
        } else {
            subfiles_.clear();
            for (int i = 0; i < kDefaultSubfilesWritten; ++i)
                subfiles_.emplace_back(DefaultSubfiles()[static_cast<std::size_t>(i)]);
        }
    } catch (...) {
        const bool readOnly = readOnly_;
        Reset();
        readOnly_ = readOnly;
        throw;
    }
}

void TReferenceDatabase::Close() {
    if (!opened_) return;
    try {
        EndBulkAppend();
        if (modified_) {
            modified_ = false;
            RebuildIndexFiles();
        }
    } catch (...) {
        Reset();
        throw;
    }
    Reset();
}

void TReferenceDatabase::Reset() {
    bulk_ = false;
    for (RecordFile& f : bulkLines_) f.Close();
    opened_ = false;
    modified_ = false;
    older_ = false;
    searchText_.clear();
    searchKind_ = 0;
    readOnly_ = true;
    ReleaseIndexes();
    patternFile_.Close();
    strongestFile_.Close();
    current_.Clear();
    current_.SetRecordNumber(0);
    current_.SetDatabase(this);
    header_ = TDatabaseHeader{};
    subfiles_.clear();
    codens_.clear();
}

void TReferenceDatabase::SetDatabaseName(const std::string& Value) {
    if (Value == folder_ || WithTrailingSeparator(Value) == folder_) return;
    Close();
    folder_ = WithTrailingSeparator(Value);
}

void TReferenceDatabase::SetOpenReadOnly(bool Value) {
    if (Value == readOnly_) return;
    if (opened_) {
        Close();
        readOnly_ = Value;
        Open();
    } else {
        readOnly_ = Value;
    }
}

bool TReferenceDatabase::HasReadOnlyFiles() const {
    for (const char* name : pdb::kMainFiles) {
        std::error_code ec;
        const fs::file_status st = fs::status(FilePath(name), ec);
        if (ec || !fs::exists(st)) continue;
        if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) return true;
    }
    return false;
}

void TReferenceDatabase::CheckWritable() {
    if (older_) throw Exception(FillRes(Res::DbOlderFormatNotWritable, {folder_}));
}

// ---- Header and lists ------------------------------------------------------------------------

std::int32_t TReferenceDatabase::GetNoOfPatterns() {
    Open();
    return header_.NoOfPatterns;
}

std::int32_t TReferenceDatabase::GetNoOfUserPatterns() {
    Open();
    return header_.NoOfUserPatterns;
}

std::string TReferenceDatabase::GetDatabaseVersion() {
    Open();
    return header_.Version;
}

std::string TReferenceDatabase::GetDatabaseIdentifier() {
    Open();
    return header_.Identifier.empty() ? std::string("OldPDF2") : header_.Identifier;
}

const std::vector<std::string>& TReferenceDatabase::GetSubfileList() {
    Open();
    return subfiles_;
}

std::int32_t TReferenceDatabase::GetNoOfSubfiles() { return static_cast<std::int32_t>(GetSubfileList().size()); }

std::string TReferenceDatabase::GetSubfileCode(std::int32_t i) {
    if (i < 0 || i >= GetNoOfSubfiles()) throw Exception(ResText(Res::DbInvalidIndex));
    return EntryName(subfiles_[static_cast<std::size_t>(i)]);
}

std::string TReferenceDatabase::GetSubfileName(std::int32_t i) {
    if (i < 0 || i >= GetNoOfSubfiles()) throw Exception(ResText(Res::DbInvalidIndex));
    return EntryValue(subfiles_[static_cast<std::size_t>(i)]);
}

std::string TReferenceDatabase::JournalOfCoden(const std::string& Coden) {
    Open();
    return NameValueLookup(codens_, Coden);
}

// ---- Reading patterns ------------------------------------------------------------------------

void TReferenceDatabase::ReadPatternRecordAt(std::int32_t n, TReferencePattern::Record& Bytes) {
    if (older_) {
        std::array<std::uint8_t, kOldPatternRecordSize> old{};
        patternFile_.ReadAt(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(kOldPatternRecordSize), old);
        ConvertOldPatternRecord(old, Bytes);
    } else {
        patternFile_.ReadAt(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(kPatternRecordSize), Bytes);
    }
}

TReferencePattern& TReferenceDatabase::ReadPattern(std::int32_t n) {
    if (opened_ && n > 0 && current_.GetRecordNumber() == n) return current_;
    Open();
    if (n < 1 || n > header_.NoOfPatterns) throw Exception(ResText(Res::DbInvalidIndex));
    current_.Clear();
    TReferencePattern::Record bytes{};
    ReadPatternRecordAt(n, bytes);
    // Counts beyond their fields' capacity only come from a damaged file.
    if (bytes[859] > kMaxPatternLines || bytes[121] > kMaxCompoundNames || bytes[537] > 2)
        FailDamagedFile(patternFile_.FileName());
    current_.SetRecord(bytes);
    current_.SetDatabase(this);
    current_.SetPreferences(nullptr);
    return current_;
}

TReferencePattern& TReferenceDatabase::GetPatternByRecord(std::int32_t n) {
    searchKind_ = skReferenceCode;
    return ReadPattern(n);
}

std::int32_t TReferenceDatabase::GetRecordNumberOfCode(std::string_view Code) {
    const std::string code = NormalisedCode(Code);
    Open();
    LoadCodeIndex();
    if (codes_.Size() == 0) throw Exception(ResText(Res::DbIndexesNotRead));
    const std::string key = UpperCase1252(code);
    const std::size_t at = codes_.LowerBound(key);
    if (at == codes_.Size() || codes_.Key(at) != key)
        throw Exception(FillRes(Res::NoPatternFoundWith, {SearchKindName(skReferenceCode) + " " + code}));
    return codes_.RecordNumber(at);
}

bool TReferenceDatabase::ReadPatternOfCode(const std::string& NineDigits, TReferencePattern&) {
    GetPatternByRecord(GetRecordNumberOfCode(NineDigits));
    return true;
}

TReferencePattern& TReferenceDatabase::GetPatternByCode(std::string_view Code) {
    const std::string code = NormalisedCode(Code);
    if (!ReadPatternOfCode(code, current_))
        throw Exception(FillRes(Res::NoPatternFoundWith, {SearchKindName(skReferenceCode) + " " + std::string(Code)}));
    return current_;
}

// ---- Writing patterns ------------------------------------------------------------------------

void TReferenceDatabase::WriteHeader() {
    std::array<std::uint8_t, kPatternRecordSize> bytes{};
    EncodeDatabaseHeader(header_, bytes);
    patternFile_.WriteAt(0, bytes);
}

void TReferenceDatabase::WritePatternRecordAt(std::int32_t n, const TReferencePattern::Record& Bytes) {
    patternFile_.WriteAt(static_cast<std::int64_t>(n) * static_cast<std::int64_t>(kPatternRecordSize), Bytes);
}

void TReferenceDatabase::AppendPattern(TReferencePattern& Pattern) {
    WriteSession session(*this);
    const bool user = Pattern.IsUserPattern();
    const bool needsUserCode = user && FixedCharsToStr(std::span(Pattern.GetRecord()).subspan(0, 9)).empty();
    // Chosen before anything is written: a refusal leaves the files alone.
    const std::string userCode = needsUserCode ? FreeUserCode(header_.NoOfUserPatterns + 1) : std::string();

    // Element set from the formulas; lines by decreasing d.
    Pattern.SetElements({});
    Pattern.AddElementsOfFormula(Pattern.GetEmpiricalFormula());
    Pattern.AddElementsOfFormula(Pattern.GetChemicalFormula());
    Pattern.AddElementsOfFormula(Pattern.GetSecondChemicalFormula());
    Pattern.SortLinesByD();

    // The line lists go to the end of the line files.
    using L = TReferencePattern::LineList;
    const struct {
        L list;
        bool comments;
        const std::vector<std::string>& lines;
    } lists[] = {{L::CodedComments, true, Pattern.GetComments()},
                 {L::FreeComments, true, Pattern.GetUserComments()},
                 {L::CodedLiterature, false, Pattern.GetLiterature()},
                 {L::FreeLiterature, false, Pattern.GetUserLiterature()}};
    std::int32_t first[4];
    for (int i = 0; i < 4; ++i) first[i] = AppendLineList(lists[i].comments, lists[i].lines);
    for (int i = 0; i < 4; ++i)
        Pattern.SetListPosition(lists[i].list, first[i],
                                lists[i].lines.empty() ? 0 : static_cast<std::int16_t>(lists[i].lines.size()));

    const std::int32_t number = header_.NoOfPatterns + 1;
    const std::int32_t userNumber = header_.NoOfUserPatterns + (user ? 1 : 0);
    current_.Assign(Pattern);
    current_.SetDatabase(this);
    if (needsUserCode) current_.SetReferenceCode(userCode);
    current_.UpdateMaxIntensity();
    current_.SetRecordNumber(number);
    // The record first, then the header that counts it: an interrupted append never leaves a
    // header that counts a missing record.
    WritePatternRecordAt(number, current_.GetRecord());
    header_.NoOfPatterns = number;
    header_.NoOfUserPatterns = userNumber;
    if (bulk_) return;
    WriteHeader();
    patternFile_.Flush();
}

void TReferenceDatabase::BeginBulkAppend() {
    if (bulk_) return;
    Open();
    CheckWritable();
    if (!patternFile_.Writable()) patternFile_.Open(FilePath(pdb::kReferenceDatabase), true);
    const char* names[2] = {pdb::kComment, pdb::kLiterature};
    for (int i = 0; i < 2; ++i) {
        bulkLines_[i].Open(FilePath(names[i]), true, true);
        const std::int64_t size = bulkLines_[i].Size();
        // A partial last record (a damaged file) is left behind: new records start on a boundary.
        bulkLineCount_[i] = (size + static_cast<std::int64_t>(kLineRecordSize) - 1) / static_cast<std::int64_t>(kLineRecordSize);
    }
    bulk_ = true;
}

void TReferenceDatabase::EndBulkAppend() {
    if (!bulk_) return;
    bulk_ = false;
    for (RecordFile& f : bulkLines_) {
        if (f.IsOpen()) f.Flush();
        f.Close();
    }
    WriteHeader();
    patternFile_.Flush();
}

void TReferenceDatabase::AddPattern(TReferencePattern& Pattern) {
    AppendPattern(Pattern);
    modified_ = true;
}

void TReferenceDatabase::WriteTextIndexKeys(const TReferencePattern& p,
                                            const std::function<void(const char*, const std::string&)>& Out) {
    auto put = [&](const char* file, std::string_view text) {
        const std::string key = IndexKey(text);
        if (!key.empty()) Out(file, key);
    };
    put(pdb::kReferenceCode, FixedCharsToStr(std::span(p.GetRecord()).subspan(0, 9)));
    put(pdb::kColor, p.GetColor());
    put(pdb::kMineralName, p.GetMineralName());
    put(pdb::kJournal, p.GetJournal());
    put(pdb::kAuthor, p.GetAuthor());
    for (std::int32_t i = 0; i < p.GetNoOfCompoundNames(); ++i) put(pdb::kName, p.GetCompoundNameText(i));
    const std::string chemical = p.GetNoOfFormulas() > 0 ? p.GetChemicalFormula() : std::string();
    const std::string second = p.GetNoOfFormulas() > 1 ? p.GetSecondChemicalFormula() : std::string();
    const std::string empirical = p.GetEmpiricalFormula();
    put(pdb::kFormula, chemical);
    put(pdb::kFormula, second);
    if (empirical != chemical && empirical != second) put(pdb::kFormula, empirical);
}

bool TReferenceDatabase::HoldsReferenceCode(std::string_view Code) {
    // Any stored code is looked up as it is; only the hyphens of the 11-character form go.
    const bool hyphenated = Code.size() == 11 && Code[2] == '-' && Code[6] == '-';
    const std::string key = UpperCase1252(hyphenated ? NormalisedCode(Code) : std::string(Code));
    Open();
    LoadCodeIndex();
    const std::size_t at = codes_.LowerBound(key);
    return at != codes_.Size() && codes_.Key(at) == key;
}

std::string TReferenceDatabase::FreeUserCode(std::int32_t First) {
    // The count of user patterns names the next code, but a code can be taken already: a user
    // pattern carried over by a conversion keeps its code while a deleted one before it is left
    // out, so the count falls behind the codes in use.
    for (std::int32_t n = std::max(First, 1); n <= 9999; ++n) {
        std::string digits = std::to_string(n);
        digits.insert(0, 4 - digits.size(), '0');
        const std::string code = "99000" + digits;
        if (!HoldsReferenceCode(code)) return code;
    }
    throw Exception(ResText(Res::DbUserCodesExhausted));
}

std::string TReferenceDatabase::NextUserCode() {
    Open();
    const std::string code = FreeUserCode(header_.NoOfUserPatterns + 1);
    return code.substr(0, 2) + "-" + code.substr(2, 3) + "-" + code.substr(5);
}

void TReferenceDatabase::AddUserPattern(TReferencePattern& Pattern) {
    if (HasReadOnlyFiles()) throw Exception(ResText(Res::DbReadOnlyFiles));
    WriteSession session(*this);
    const std::string ownCode = FixedCharsToStr(std::span(Pattern.GetRecord()).subspan(0, 9));
    if (!ownCode.empty() && HoldsReferenceCode(ownCode))
        throw Exception(FillRes(Res::DbCodeAlreadyStored, {Pattern.GetReferenceCode()}));
    Pattern.SetStatusFlags(static_cast<std::uint16_t>(Pattern.GetStatusFlags() | 8u));
    AppendPattern(Pattern);
    const std::int32_t n = current_.GetRecordNumber();
    WriteTextIndexKeys(current_, [&](const char* file, const std::string& key) {
        AppendTextIndexEntry(FilePath(file), n, key);
    });

    auto writeAt = [&](const char* name, std::int64_t offset, std::span<const std::uint8_t> bytes) {
        RecordFile f;
        f.Open(FilePath(name), true, true);
        f.WriteAt(offset, bytes);
    };
    std::array<std::uint8_t, kIndexRecordSize> index{};
    EncodeIndexRecord(MakeIndexRecord(current_), index);
    writeAt(pdb::kIndex, static_cast<std::int64_t>(n - 1) * kIndexRecordSize, index);
    std::error_code ec;
    if (fs::exists(FilePath(pdb::kCrystalIndex), ec) || header_.NoOfPatterns < 2) {
        std::array<std::uint8_t, kCrystalIndexRecordSize> crystal{};
        EncodeCrystalIndexRecord(MakeCrystalIndexRecord(current_), crystal);
        writeAt(pdb::kCrystalIndex, static_cast<std::int64_t>(n - 1) * kCrystalIndexRecordSize, crystal);
    }
    std::array<std::uint8_t, kStrongestLinesRecordSize> strongest{};
    EncodeStrongestLinesRecord(MakeStrongestLinesRecord(current_), strongest);
    writeAt(pdb::kStrongestLines, static_cast<std::int64_t>(n - 1) * kStrongestLinesRecordSize, strongest);
    SortIndexFiles();
}

void TReferenceDatabase::DeletePatternByRecord(std::int32_t n) {
    ReadPattern(n);
    if (current_.GetStatusFlags() & 2u) return;
    // Refused before the record is marked, as adding a user pattern is: a mark in the record
    // that its index entry then misses would leave restrictions offering a deleted pattern.
    if (HasReadOnlyFiles()) throw Exception(ResText(Res::DbReadOnlyFiles));
    WriteSession session(*this);
    current_.SetStatusFlags(static_cast<std::uint16_t>(current_.GetStatusFlags() | 2u));
    WritePatternRecordAt(n, current_.GetRecord());
    patternFile_.Flush();
    const std::string indexName = FilePath(pdb::kIndex);
    std::error_code ec;
    if (fs::exists(indexName, ec)) {
        std::array<std::uint8_t, kIndexRecordSize> index{};
        EncodeIndexRecord(MakeIndexRecord(current_), index);
        RecordFile f;
        f.Open(indexName, true);
        f.WriteAt(static_cast<std::int64_t>(n - 1) * kIndexRecordSize, index);
    }
}

void TReferenceDatabase::DeletePattern(std::string_view Code) {
    const std::string code = NormalisedCode(Code);
    const std::int32_t n = GetRecordNumberOfCode(code);
    if (n <= 0) throw Exception(FillRes(Res::DbPatternWithCodeNotFound, {code}));
    DeletePatternByRecord(n);
}

void TReferenceDatabase::CheckHoldsPattern(const TReferencePattern& Pattern) {
    Open();
    const std::int32_t n = Pattern.GetRecordNumber();
    if (n < 1 || n > header_.NoOfPatterns) throw Exception(ResText(Res::DbInvalidIndex));
    // Read from the file, not from the current pattern: the stored record is what a rewrite
    // would replace.
    TReferencePattern::Record bytes{};
    ReadPatternRecordAt(n, bytes);
    TReferencePattern stored;
    stored.SetRecord(bytes);
    const std::string code = Pattern.GetReferenceCode();
    if (stored.GetReferenceCode() != code) throw Exception(FillRes(Res::DbPatternWithCodeNotFound, {code}));
}

void TReferenceDatabase::RewritePattern(const TReferencePattern& Pattern) {
    CheckHoldsPattern(Pattern);
    WriteSession session(*this);
    const std::int32_t n = Pattern.GetRecordNumber();
    // The text keys of the record as stored, to bring the text indexes in step below.
    TReferencePattern stored;
    {
        TReferencePattern::Record bytes{};
        ReadPatternRecordAt(n, bytes);
        stored.SetRecord(bytes);
        stored.SetDatabase(this);  // its comment and literature lines are read from here
        stored.GetComments();
        stored.GetLiterature();
    }
    WritePatternRecordAt(n, Pattern.GetRecord());
    patternFile_.Flush();
    if (&Pattern != &current_ && current_.GetRecordNumber() == n) current_.SetRecord(Pattern.GetRecord());
    // The status and the RIR are also read from the index files (search-match, restrictions):
    // their entries of this record follow the rewritten record.
    auto rewriteEntry = [&](const char* name, std::int64_t offset, std::span<const std::uint8_t> bytes) {
        const std::string path = FilePath(name);
        std::error_code ec;
        if (!fs::exists(path, ec)) return;
        RecordFile f;
        f.Open(path, true);
        f.WriteAt(offset, bytes);
    };
    std::array<std::uint8_t, kIndexRecordSize> index{};
    EncodeIndexRecord(MakeIndexRecord(Pattern), index);
    rewriteEntry(pdb::kIndex, static_cast<std::int64_t>(n - 1) * kIndexRecordSize, index);
    std::array<std::uint8_t, kCrystalIndexRecordSize> crystal{};
    EncodeCrystalIndexRecord(MakeCrystalIndexRecord(Pattern), crystal);
    rewriteEntry(pdb::kCrystalIndex, static_cast<std::int64_t>(n - 1) * kCrystalIndexRecordSize, crystal);
    // So do the strongest lines that search-match streams, and the text searches.
    std::array<std::uint8_t, kStrongestLinesRecordSize> strongest{};
    EncodeStrongestLinesRecord(MakeStrongestLinesRecord(Pattern), strongest);
    rewriteEntry(pdb::kStrongestLines, static_cast<std::int64_t>(n - 1) * kStrongestLinesRecordSize, strongest);
    RewriteTextIndexKeys(n, stored, Pattern);
}

void TReferenceDatabase::RewriteTextIndexKeys(std::int32_t RecordNumber, const TReferencePattern& Before,
                                              const TReferencePattern& After) {
    using Keys = std::vector<std::pair<std::string, std::string>>;  // file, key
    const auto keysOf = [this](const TReferencePattern& Pattern) {
        Keys keys;
        WriteTextIndexKeys(Pattern, [&](const char* file, const std::string& key) { keys.emplace_back(file, key); });
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    const Keys before = keysOf(Before), after = keysOf(After);
    if (before == after) return;  // an RIR or a status changed: every text index stays right
    for (const char* file : pdb::kTextIndexes) {
        const auto ofFile = [file](const Keys& keys) {
            std::vector<std::string> mine;
            for (const auto& [f, key] : keys)
                if (f == file) mine.push_back(key);
            return mine;
        };
        const std::vector<std::string> was = ofFile(before), now = ofFile(after);
        if (was == now) continue;
        const std::string path = FilePath(file);
        std::error_code ec;
        if (!fs::exists(path, ec)) continue;
        TIndexes entries = ReadTextIndex(path);
        std::erase_if(entries, [&](const TIndexedString& e) { return e.RecordNumber == RecordNumber; });
        for (const std::string& key : now) entries.push_back({key, RecordNumber});
        SortTextIndex(entries);
        WriteTextIndex(path, entries);
    }
    ReleaseIndexes();
}

std::vector<std::string> TReferenceDatabase::ReadLineList(bool Comments, std::int32_t First, std::int32_t Count) {
    Open();
    const std::string name = FilePath(Comments ? pdb::kComment : pdb::kLiterature);
    std::error_code ec;
    if (!fs::exists(name, ec)) {
        std::ofstream create(name, std::ios::binary);  // created empty on first use
        return {};
    }
    return ReadLineRecords(name, First, Count);
}

std::int32_t TReferenceDatabase::AppendLineList(bool Comments, const std::vector<std::string>& Lines) {
    if (Lines.empty()) return -1;
    Open();
    CheckWritable();
    if (bulk_) {
        const int i = Comments ? 0 : 1;
        std::string bytes;
        bytes.reserve(Lines.size() * kLineRecordSize);
        for (const std::string& line : Lines) {
            const std::size_t from = bytes.size();
            bytes.append(line, 0, std::min(line.size(), kLineRecordSize));
            bytes.resize(from + kLineRecordSize, ' ');
        }
        bulkLines_[i].WriteAt(bulkLineCount_[i] * static_cast<std::int64_t>(kLineRecordSize),
                              std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        const std::int64_t first = bulkLineCount_[i];
        bulkLineCount_[i] += static_cast<std::int64_t>(Lines.size());
        return static_cast<std::int32_t>(first);
    }
    return AppendLineRecords(FilePath(Comments ? pdb::kComment : pdb::kLiterature), Lines);
}

// ---- Index rebuild and sort ------------------------------------------------------------------

void TReferenceDatabase::RebuildIndexFiles() {
    Open();
    std::error_code ec;
    const std::string codes = FilePath(pdb::kCodes);
    codens_ = fs::exists(codes, ec) ? ReadNameValueList(codes) : std::vector<std::string>{};

    struct TextOut {
        std::string name;
        std::ofstream out;
        std::int64_t count = 0;
    };
    std::vector<TextOut> texts(pdb::kTextIndexes.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].name = FilePath(pdb::kTextIndexes[i]);
        texts[i].out.open(texts[i].name, std::ios::binary | std::ios::trunc);
        if (!texts[i].out) throw IOError(5, texts[i].name);
        texts[i].out << "1234567\r\n";
    }
    auto openBinary = [&](const char* name) {
        std::ofstream out(FilePath(name), std::ios::binary | std::ios::trunc);
        if (!out) throw IOError(5, FilePath(name));
        return out;
    };
    std::ofstream index = openBinary(pdb::kIndex);
    std::ofstream crystal = openBinary(pdb::kCrystalIndex);
    std::ofstream strongest = openBinary(pdb::kStrongestLines);

    const std::int32_t count = header_.NoOfPatterns;
    const std::int32_t step = std::max(1, count / 20);
    const std::string caption = ResText(Res::DbRebuildingIndexes);
    auto finish = [&] {
        index.close();
        crystal.close();
        strongest.close();
        for (TextOut& t : texts) {
            t.out.seekp(0);
            t.out << TextIndexCountLine(t.count);
            t.out.close();
        }
        GetNotifier().Progress(caption, 0, 0);
    };
    try {
        for (std::int32_t n = 1; n <= count; ++n) {
            ReadPattern(n);
            if (OnIndexPatternMsg) OnIndexPatternMsg(current_.GetReferenceCode());
            if (n % step == 0 || n == count) GetNotifier().Progress(caption, n, count);
            WriteTextIndexKeys(current_, [&](const char* file, const std::string& key) {
                for (std::size_t i = 0; i < texts.size(); ++i)
                    if (std::string_view(pdb::kTextIndexes[i]) == file) {
                        texts[i].out << n << ' ' << key << "\r\n";
                        ++texts[i].count;
                    }
            });
            std::array<std::uint8_t, kIndexRecordSize> ib{};
            EncodeIndexRecord(MakeIndexRecord(current_), ib);
            index.write(reinterpret_cast<const char*>(ib.data()), ib.size());
            std::array<std::uint8_t, kCrystalIndexRecordSize> cb{};
            EncodeCrystalIndexRecord(MakeCrystalIndexRecord(current_), cb);
            crystal.write(reinterpret_cast<const char*>(cb.data()), cb.size());
            std::array<std::uint8_t, kStrongestLinesRecordSize> sb{};
            EncodeStrongestLinesRecord(MakeStrongestLinesRecord(current_), sb);
            strongest.write(reinterpret_cast<const char*>(sb.data()), sb.size());
        }
        if (!index || !crystal || !strongest) throw IOError(28, FilePath(pdb::kIndex));
    } catch (...) {
        finish();
        ReleaseIndexes();
        throw;
    }
    finish();
    SortIndexFiles();
}

void TReferenceDatabase::SortIndexFiles() {
    for (const char* name : pdb::kTextIndexes) SortTextIndexFile(FilePath(name));
    ReleaseIndexes();
}

// ---- Text searches ---------------------------------------------------------------------------

const char* TReferenceDatabase::IndexFileOfKind(std::uint8_t Kind) const {
    switch (Kind) {
        case skReferenceCode: return pdb::kReferenceCode;
        case skName:
        case skNameLike: return pdb::kName;
        case skMineralName:
        case skMineralNameLike: return pdb::kMineralName;
        case skFormula:
        case skFormulaLike: return pdb::kFormula;
        case skColor:
        case skColorLike: return pdb::kColor;
        case skJournal:
        case skJournalLike: return pdb::kJournal;
        case skAuthor:
        case skAuthorLike: return pdb::kAuthor;
        default: return nullptr;
    }
}

TReferenceDatabase::TextIndex& TReferenceDatabase::IndexOfKind(std::uint8_t Kind) {
    switch (Kind) {
        case skName:
        case skNameLike: return name_;
        case skMineralName:
        case skMineralNameLike: return mineralName_;
        case skFormula:
        case skFormulaLike: return formula_;
        case skColor:
        case skColorLike: return color_;
        case skJournal:
        case skJournalLike: return journal_;
        case skAuthor:
        case skAuthorLike: return author_;
        default: return referenceCode_;
    }
}

void TReferenceDatabase::LoadIndex(std::uint8_t Kind) {
    TextIndex& index = IndexOfKind(Kind);
    if (index.loaded) return;
    index.entries = ReadTextIndex(FilePath(IndexFileOfKind(Kind)));
    // The files are kept sorted with upper-case keys (every Windows-1252 letter, so that "Å" and
    // "å" meet); a file changed by hand, or one whose accented letters kept their case, is put in
    // order here, so the binary search stays right.
    const bool ordered =
        std::all_of(index.entries.begin(), index.entries.end(), [](const TIndexedString& e) { return e.Key == UpperCase1252(e.Key); }) &&
        std::is_sorted(index.entries.begin(), index.entries.end(),
                       [](const TIndexedString& a, const TIndexedString& b) { return ByteLess(a.Key, b.Key); });
    if (!ordered) SortTextIndex(index.entries);
    index.loaded = true;
    index.position = 0;
}

void TReferenceDatabase::LoadCodeIndex() {
    if (!codes_.Loaded()) codes_.Read(FilePath(pdb::kReferenceCode));
}

void TReferenceDatabase::ReleaseIndexes() {
    codes_.Clear();
    for (TextIndex* index : {&author_, &color_, &formula_, &journal_, &mineralName_, &name_, &referenceCode_}) {
        index->entries = TIndexes{};
        index->loaded = false;
        index->position = 0;
    }
}

std::int32_t TReferenceDatabase::FindExact(TextIndex& Index, std::string_view Text, const std::string& KindName) {
    if (Index.entries.empty()) throw Exception(ResText(Res::DbIndexesNotRead));
    const std::string key = UpperCase1252(Text);
    const auto it = std::lower_bound(Index.entries.begin(), Index.entries.end(), key,
                                     [](const TIndexedString& e, const std::string& k) { return ByteLess(e.Key, k); });
    if (it == Index.entries.end() || it->Key != key)
        throw Exception(FillRes(Res::NoPatternFoundWith, {KindName + " " + std::string(Text)}));
    Index.position = static_cast<std::int32_t>(it - Index.entries.begin());
    return it->RecordNumber;
}

std::int32_t TReferenceDatabase::FindSubstring(TextIndex& Index, std::string_view Text, const std::string& KindName) {
    if (Index.entries.empty()) throw Exception(ResText(Res::DbIndexesNotRead));
    const std::string key = UpperCase1252(Text);
    for (std::size_t i = 0; i < Index.entries.size(); ++i)
        if (Index.entries[i].Key.find(key) != std::string::npos) {
            Index.position = static_cast<std::int32_t>(i);
            return Index.entries[i].RecordNumber;
        }
    throw Exception(FillRes(Res::NoPatternFoundWith, {KindName + " " + std::string(Text)}));
}

TReferencePattern& TReferenceDatabase::FindFirst(std::uint8_t Kind, std::string_view Text) {
    Open();
    searchKind_ = Kind;
    LoadIndex(Kind);
    TextIndex& index = IndexOfKind(Kind);
    const std::int32_t n = IsExactKind(Kind) ? FindExact(index, Text, SearchKindName(Kind))
                                             : FindSubstring(index, Text, SearchKindName(Kind));
    GetPatternByRecord(n);
    searchKind_ = Kind;
    searchText_ = std::string(Text);
    return current_;
}

bool TReferenceDatabase::FindNext() {
    const std::uint8_t kind = searchKind_;
    if (!IsExactKind(kind) && !IsSubstringKind(kind)) {
        searchKind_ = 0;
        return false;
    }
    TextIndex& index = IndexOfKind(kind);
    if (!index.loaded || index.entries.empty()) return false;
    const std::string key = UpperCase1252(searchText_);
    const auto last = static_cast<std::int32_t>(index.entries.size()) - 1;
    auto progress = [&] {
        if (OnSearchProgress && index.position % 200 == 0 && last > 0)
            OnSearchProgress(static_cast<float>(index.position) / static_cast<float>(last) * 100.0f);
    };
    if (IsExactKind(kind)) {
        if (index.position >= last) return false;
        ++index.position;
        progress();
        const TIndexedString& e = index.entries[static_cast<std::size_t>(index.position)];
        if (e.Key != key) return false;
        ReadPattern(e.RecordNumber);
        return true;
    }
    while (index.position < last) {
        ++index.position;
        progress();
        const TIndexedString& e = index.entries[static_cast<std::size_t>(index.position)];
        if (e.Key.find(key) != std::string::npos) {
            ReadPattern(e.RecordNumber);
            return true;
        }
    }
    return false;
}

// ---- StrongestLines stream -------------------------------------------------------------------

bool TReferenceDatabase::FirstStrongestLines() {
    try {
        strongestFile_.Open(FilePath(pdb::kStrongestLines), false);
        strongestBuffer_.resize(kStrongestBlock * kStrongestLinesRecordSize);
        strongestInBuffer_ = 0;
        strongestNext_ = 0;
        strongestOffset_ = 0;
        return NextStrongestLines();
    } catch (const IOError&) {  // the file is missing or cannot be read: the stream ends
        strongestFile_.Close();
        return false;
    }
}

bool TReferenceDatabase::NextStrongestLines() {
    if (!strongestFile_.IsOpen()) return false;
    try {
        if (strongestNext_ >= strongestInBuffer_) {
            const std::size_t got = strongestFile_.ReadSome(strongestOffset_, strongestBuffer_);
            strongestOffset_ += static_cast<std::int64_t>(got);
            strongestInBuffer_ = got / kStrongestLinesRecordSize;  // a partial last record is not read
            strongestNext_ = 0;
            if (strongestInBuffer_ == 0) {
                strongestFile_.Close();
                return false;
            }
        }
        currentStrongest_ = DecodeStrongestLinesRecord(
            std::span<const std::uint8_t, kStrongestLinesRecordSize>(
                strongestBuffer_.data() + strongestNext_ * kStrongestLinesRecordSize, kStrongestLinesRecordSize));
        ++strongestNext_;
        return true;
    } catch (const IOError&) {  // the file is missing or cannot be read: the stream ends
        strongestFile_.Close();
        return false;
    }
}

// ---- Index.PDB scan --------------------------------------------------------------------------

void ScanIndexFile(TReferenceDatabase& Database, const TCheckPatternFunc& CheckPattern,
                   const TProcessPatternFunc& ProcessPattern) {
    QV_ASSERT(static_cast<bool>(CheckPattern), ResText(Res::DbCheckPatternMustBeSet));
    QV_ASSERT(static_cast<bool>(ProcessPattern), ResText(Res::DbProcessPatternMustBeSet));
    const std::int32_t count = Database.GetNoOfPatterns();
    RecordFile f;
    f.Open(DatabaseFilePath(Database.GetDatabaseName(), pdb::kIndex), false);
    std::vector<std::uint8_t> block(kIndexBlock * kIndexRecordSize);
    std::int64_t offset = 0;
    std::string code;
    for (std::int64_t b = 0;; ++b) {
        const std::size_t got = f.ReadSome(offset, block);
        offset += static_cast<std::int64_t>(got);
        const std::size_t records = got / kIndexRecordSize;
        for (std::size_t k = 0; k < records; ++k) {
            const std::int64_t number = b * static_cast<std::int64_t>(kIndexBlock) + static_cast<std::int64_t>(k) + 1;
            if (number > count) return;
            const TIndexRecord r = DecodeIndexRecord(
                std::span<const std::uint8_t, kIndexRecordSize>(block.data() + k * kIndexRecordSize, kIndexRecordSize));
            if (IsNineDigits(r.ReferenceCode)) {
                code.assign(r.ReferenceCode, 0, 2);
                code += '-';
                code.append(r.ReferenceCode, 2, 3);
                code += '-';
                code.append(r.ReferenceCode, 5, 4);
            } else {
                code = r.ReferenceCode;
            }
            if (CheckPattern(r.Elements, r.Subfiles, r.Status, r.Quality, code))
                ProcessPattern(static_cast<std::int32_t>(number), code);
        }
        if (got < block.size()) return;
    }
}

// ---- The program's database ------------------------------------------------------------------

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
