/*
 * Keeps one reference pattern as a single block of record bytes, which its getters and setters
 * read and change in place at fixed offsets. Names and formulas are packed, zero-terminated texts
 * found through stored offsets, and diffraction lines lie in parallel arrays. Comments and
 * literature are not in the block: it holds only their position and count, and the texts are
 * fetched from the linked database on first use. Most setters change memory only, while SetRIR,
 * and SetComment on the database's own pattern, also write the record back after checking that the
 * database really holds it. Sorting and adding lines leave the stored maximum intensity alone, so
 * UpdateMaxIntensity has to run before relative intensities are read.
 */
#include "refdb/ReferencePattern.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "refdb/Messages.h"
#include "refdb/RecordBytes.h"
#include "refdb/PatternStore.h"

namespace qv {
namespace {

using namespace recordbytes;

// Offsets of the fields of the pattern record.
constexpr std::size_t kCode = 0, kRecordNumber = 9, kStatus = 17, kQuality = 19;
// Each of the four line lists is stored as a 4-byte first record number here and a 2-byte count
// below. The texts themselves lie in the database's line files.
constexpr std::size_t kCodedLitFirst = 20, kCodedComFirst = 24, kFreeLitFirst = 28, kFreeComFirst = 32;
constexpr std::size_t kCodedLitCount = 36, kCodedComCount = 38, kFreeLitCount = 40, kFreeComCount = 42;
constexpr std::size_t kRIR = 44, kA = 48, kB = 52, kC = 56, kAlpha = 60, kBeta = 64, kGamma = 68;
constexpr std::size_t kCrystalSystem = 72, kSpaceGroup = 73, kSpaceGroupNumber = 83;
constexpr std::size_t kZ = 87, kMeasuredDensity = 91, kCalculatedDensity = 95, kCellVolume = 99;
constexpr std::size_t kElements = 103, kSubfiles = 117;
// Up to five names: one kind letter each at 122 to 126, one 2-byte offset each at 127 to 136, and
// the packed texts at 137 to 536, which gives 400 bytes. The stored offsets count from the start
// of the text area, not of the record.
constexpr std::size_t kNameCount = 121, kNameKinds = 122, kNameOffsets = 127, kNameArea = 137;
constexpr std::size_t kFormulaCount = 537, kFormulaOffsets = 538, kFormulaArea = 542;
constexpr std::size_t kEmpirical = 792, kLineCount = 859;
// The lines are five parallel arrays. The d-values take bytes 860 to 1675, so 816 / 4 = 204
// places, and the intensities 1676 to 2083, so 408 / 2 = 204 again. These offsets are the layout
// of the stored record, whose bytes SetRecord takes over unchanged, so moving one would misread
// existing files.
constexpr std::size_t kD = 860, kI = 1676, kH = 2084, kK = 2492, kL = 2900, kMaxI = 3308;

// Patterns whose element symbols are known to be odd in the source data: unknown symbols are
// ignored on them.
constexpr std::array<std::string_view, 7> kOddElementPatterns = {
    "00-002-0318", "00-002-0662", "00-002-1070", "00-004-0618", "00-008-0067", "00-009-0242", "00-033-1016"};

// The line's two-letter code is Code; for the code of two blanks also a line without code.
bool BelongsToCode(const std::string& line, std::string_view Code) {
    // Columns 68 and 69, counted from 1, hold the code, so a line needs at least 69 characters to
    // carry one. A line of exactly 68 characters has half a code and belongs to none.
    if (line.size() >= 69 && std::string_view(line).substr(67, 2) == Code) return true;
    return Code == "  " && line.size() < 68;
}

// Column 70 holds the continuation mark "C", directly after the two-letter code.
bool ContinuesOnNextLine(const std::string& line) { return line.size() >= 70 && line[69] == 'C'; }

// Columns are counted from 1 and both ends are included: 7 to 10 takes the characters at index 6
// to 9. A line that ends inside the range gives what it has, one that ends before it gives an
// empty text.
std::string Columns(const std::string& line, std::size_t from1, std::size_t to1) {
    if (line.size() < from1) return {};
    return Trim(std::string_view(line).substr(from1 - 1, to1 - from1 + 1));
}

std::string PadTo(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// Serves as the delete function inside ReferencePatternDeleter, see NewReferencePattern.
void DestroyPattern(TReferencePattern* pattern) { delete pattern; }

}  // namespace

// ---- Tables and field helpers ----------------------------------------------------------------

std::string NameKindLabel(int Kind) {
    // The label is found by adding Kind to the first enumerator, so the name kind texts must stay
    // consecutive and in kind order in Res.
    if (Kind < 0 || Kind >= kNoOfNameKinds) throw Exception(ResText(Res::DbInvalidIndex));
    return ResText(static_cast<Res>(static_cast<int>(Res::RpNameKind0) + Kind));
}

std::string CrystalSystemName(int System) {
    // Eight systems, 0 to 7, whose texts must be consecutive in Res. SetCrystalSystem stores a
    // byte without this check, so a larger stored value raises the error only here.
    if (System < 0 || System > 7) throw Exception(ResText(Res::DbInvalidIndex));
    return ResText(static_cast<Res>(static_cast<int>(Res::RpCrystalSystem0) + System));
}

TPreferencesForReferenceDatabase::TPreferencesForReferenceDatabase() {
    // Starts with kind p at position p, so names are looked up in plain kind order until
    // SetNameKind changes a position.
    for (int p = 0; p < kNoOfNameKinds; ++p) order_[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
}

std::uint8_t TPreferencesForReferenceDatabase::GetNameKind(int p) const {
    if (p < 0 || p >= kNoOfNameKinds) throw Exception(ResText(Res::DbInvalidIndex));
    return order_[static_cast<std::size_t>(p)];
}

// Sets one position and leaves the others as they are, so the caller has to set the rest to get a
// complete order. After SetNameKind(0, 2) on a new object, kind 2 stands at positions 0 and 2 and
// kind 0 at none.
void TPreferencesForReferenceDatabase::SetNameKind(int p, std::uint8_t Kind) {
    if (p < 0 || p >= kNoOfNameKinds || Kind >= kNoOfNameKinds) throw Exception(ResText(Res::DbInvalidIndex));
    order_[static_cast<std::size_t>(p)] = Kind;
}

std::string FixedCharsToStr(std::span<const std::uint8_t> Field) {
    // The text ends at the first zero byte or at the end of the field, because a text that fills
    // its field has no terminator. Blanks around it are dropped.
    std::size_t n = 0;
    while (n < Field.size() && Field[n] != 0) ++n;
    return Trim(std::string_view(reinterpret_cast<const char*>(Field.data()), n));
}

void StrToFixedChars(std::span<std::uint8_t> Field, std::string_view Text) {
    // A text exactly as long as the field is accepted and leaves no room for a zero byte; a longer
    // one is refused before the field changes.
    if (Text.size() > Field.size())
        throw Exception(FillRes(Res::RpStringTooLong, {IntToStr(static_cast<std::int64_t>(Text.size())),
                                                        IntToStr(static_cast<std::int64_t>(Field.size()))}));
    // Clearing the whole field first keeps the tail of a longer old text from showing behind a
    // shorter new one.
    std::fill(Field.begin(), Field.end(), std::uint8_t{0});
    std::memcpy(Field.data(), Text.data(), Text.size());
}

// Fields are read and written through byte helpers, because many lie at odd offsets (the record
// number at 9, the space group number at 83) and could not be accessed through a typed pointer.
float TReferencePattern::F32At(std::size_t o) const { return F32(record_.data() + o); }
void TReferencePattern::SetF32At(std::size_t o, float v) { PutF32(record_.data() + o, v); }
std::int16_t TReferencePattern::I16At(std::size_t o) const { return I16(record_.data() + o); }
void TReferencePattern::SetI16At(std::size_t o, std::int16_t v) { PutI16(record_.data() + o, v); }
std::int32_t TReferencePattern::I32At(std::size_t o) const { return I32(record_.data() + o); }
void TReferencePattern::SetI32At(std::size_t o, std::int32_t v) { PutI32(record_.data() + o, v); }

// ---- Construction and copying ----------------------------------------------------------------

void TReferencePattern::Clear() {
    // The link to the database stays as it is. With all counts zero, LoadedList finds nothing to
    // fetch until a record or list position is set.
    record_.fill(0);
    codedComments_.clear();
    codedLiterature_.clear();
    freeComments_.clear();
    freeLiterature_.clear();
    preferences_ = nullptr;
    notInDatabase_ = false;
}

void TReferencePattern::Assign(const TReferencePattern& Source) {
    // Without this test, Clear below would wipe the very record that is to be copied.
    if (&Source == this) return;
    // Read the source's lists first: they may still have to be loaded from its database.
    std::vector<std::string> comments = Source.GetComments();
    std::vector<std::string> literature = Source.GetLiterature();
    std::vector<std::string> userComments = Source.GetUserComments();
    std::vector<std::string> userLiterature = Source.GetUserLiterature();
    Clear();
    record_ = Source.record_;
    preferences_ = Source.preferences_;
    database_ = Source.database_;
    notInDatabase_ = Source.notInDatabase_;
    codedComments_ = std::move(comments);
    codedLiterature_ = std::move(literature);
    freeComments_ = std::move(userComments);
    freeLiterature_ = std::move(userLiterature);
}

void TReferencePattern::SetRecord(std::span<const std::uint8_t, kPatternRecordSize> Bytes) {
    std::copy(Bytes.begin(), Bytes.end(), record_.begin());
    // The cached lists belong to the old record. Once they are empty, the next access fetches the
    // lines at the positions given by the new bytes. The database link and the preferences are
    // kept.
    codedComments_.clear();
    codedLiterature_.clear();
    freeComments_.clear();
    freeLiterature_.clear();
}

// ---- Identity and status ---------------------------------------------------------------------

std::string TReferencePattern::GetReferenceCode() const {
    const std::string code = FixedCharsToStr(std::span(record_).subspan(kCode, 9));
    // The hyphens are not stored but added here: "010751234" becomes "01-075-1234". A code that is
    // not nine digits is returned as stored.
    if (IsNineDigits(code)) return code.substr(0, 2) + "-" + code.substr(2, 3) + "-" + code.substr(5);
    return code;
}

void TReferencePattern::SetReferenceCode(std::string_view Code) {
    QV_ASSERT(Code.size() == 9 || Code.size() == 11, ResText(Res::DbReferenceCodeLength));
    std::string code(Code);
    // Only an 11-character code with hyphens at index 2 and 6 is shortened to nine. Another
    // 11-character text stays as it is and is then refused by StrToFixedChars, since the field
    // holds nine.
    if (Code.size() == 11 && Code[2] == '-' && Code[6] == '-')
        code = std::string(Code.substr(0, 2)) + std::string(Code.substr(3, 3)) + std::string(Code.substr(7));
    StrToFixedChars(std::span(record_).subspan(kCode, 9), code);
}

std::int32_t TReferencePattern::GetPDFNumber() const {
    const std::string code = FixedCharsToStr(std::span(record_).subspan(kCode, 9));
    // Nine digits reach at most 999999999 and so fit into 32 bits. Leading zeros vanish in the
    // number, and -1 stands for a code that is not numeric.
    if (!IsNineDigits(code)) return -1;
    return StrToInt(code);
}

std::int32_t TReferencePattern::GetRecordNumber() const { return I32At(kRecordNumber); }
void TReferencePattern::SetRecordNumber(std::int32_t Value) { SetI32At(kRecordNumber, Value); }
std::uint16_t TReferencePattern::GetStatusFlags() const { return U16(record_.data() + kStatus); }
void TReferencePattern::SetStatusFlags(std::uint16_t Value) { PutU16(record_.data() + kStatus, Value); }
std::uint8_t TReferencePattern::GetQualityMark() const { return record_[kQuality]; }
void TReferencePattern::SetQualityMark(std::uint8_t Value) { record_[kQuality] = Value; }

// ---- Lines -----------------------------------------------------------------------------------

std::int32_t TReferencePattern::GetNoOfLines() const {
    // The count byte could say up to 255, so it is capped to keep a damaged record from leading
    // the loops and index checks beyond the line arrays.
    return std::min<std::int32_t>(record_[kLineCount], kMaxPatternLines);
}

void TReferencePattern::CheckLineIndex(std::int32_t i) const {
    if (i < 0 || i >= GetNoOfLines()) throw Exception(ResText(Res::DbInvalidIndex));
}

float TReferencePattern::GetDValue(std::int32_t i) const {
    CheckLineIndex(i);
    return F32At(kD + 4 * static_cast<std::size_t>(i));
}
std::int16_t TReferencePattern::GetIntensity(std::int32_t i) const {
    CheckLineIndex(i);
    return I16At(kI + 2 * static_cast<std::size_t>(i));
}
std::int16_t TReferencePattern::GetH(std::int32_t i) const {
    CheckLineIndex(i);
    return I16At(kH + 2 * static_cast<std::size_t>(i));
}
std::int16_t TReferencePattern::GetK(std::int32_t i) const {
    CheckLineIndex(i);
    return I16At(kK + 2 * static_cast<std::size_t>(i));
}
std::int16_t TReferencePattern::GetL(std::int32_t i) const {
    CheckLineIndex(i);
    return I16At(kL + 2 * static_cast<std::size_t>(i));
}

std::int16_t TReferencePattern::GetMaxIntensity() const { return I16At(kMaxI); }

float TReferencePattern::GetRelativeIntensity(std::int32_t i) const {
    if (i < 0 || i >= GetNoOfLines()) throw Exception(ResText(Res::DbInvalidIndexCapital));
    const std::int16_t largest = GetMaxIntensity();
    // Covers a pattern without lines and one whose maximum was not yet computed, and avoids
    // dividing by zero. Otherwise the result is a percentage of the stored maximum: intensity 250
    // with a maximum of 1000 gives 25.
    if (largest <= 0) return 0;
    return static_cast<float>(I16At(kI + 2 * static_cast<std::size_t>(i))) * 100.0f / static_cast<float>(largest);
}

void TReferencePattern::GetLine(std::int32_t i, TReferenceLine& Line) const {
    CheckLineIndex(i);
    Line.D = GetDValue(i);
    Line.RelativeIntensity = GetRelativeIntensity(i);
    Line.H = GetH(i);
    Line.K = GetK(i);
    Line.L = GetL(i);
}

float TReferencePattern::GetMaxDValue() const {
    // A pattern without lines gives -1 here and 1000000 in GetMinDValue, so callers must check the
    // number of lines before they use either as a range.
    float result = -1;
    for (std::int32_t i = 0; i < GetNoOfLines(); ++i) result = std::max(result, GetDValue(i));
    return result;
}

float TReferencePattern::GetMinDValue() const {
    float result = 1000000;
    for (std::int32_t i = 0; i < GetNoOfLines(); ++i) result = std::min(result, GetDValue(i));
    return result;
}

// Writes place "to" of all five arrays without checking the index, and changes neither the line
// count nor the maximum intensity. The caller has to see to all three.
void TReferencePattern::SetLine(int to, float d, std::int16_t intensity, std::int16_t h, std::int16_t k,
                                std::int16_t l) {
    const auto t = static_cast<std::size_t>(to);
    SetF32At(kD + 4 * t, d);
    SetI16At(kI + 2 * t, intensity);
    SetI16At(kH + 2 * t, h);
    SetI16At(kK + 2 * t, k);
    SetI16At(kL + 2 * t, l);
}

// Adds a line, or merges it into an existing one with exactly the same d-value. With a stored line
// of intensity 40, adding the same d with 60 raises it to 60, and adding it with 20 changes
// nothing; either way the indices of the first line stay. The maximum intensity is not updated
// here.
void TReferencePattern::AddLine(float D, std::int16_t Intensity, std::int16_t H, std::int16_t K, std::int16_t L) {
    const std::int32_t n = GetNoOfLines();
    // One pass without early exit tells whether the d-spacing is there at all (the common case
    // is not, and this pass runs without a branch per line).
    bool present = false;
    // On a little-endian machine the record bytes already have the layout of a float and can be
    // copied directly. Other machines go through the converting helper.
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint8_t* d = record_.data() + kD;
        int hits = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            float x;
            std::memcpy(&x, d + 4 * static_cast<std::size_t>(i), sizeof x);
            hits += x == D ? 1 : 0;
        }
        present = hits > 0;
    } else {
        for (std::int32_t i = 0; i < n; ++i) present |= F32At(kD + 4 * static_cast<std::size_t>(i)) == D;
    }
    // Runs only after a match was seen, to find its place. Ending here also means that a repeated
    // d-value is still merged when the pattern is full, since the limit is tested afterwards.
    for (std::int32_t i = 0; present && i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (F32At(kD + 4 * at) == D) {
            if (Intensity > I16At(kI + 2 * at)) SetI16At(kI + 2 * at, Intensity);
            return;
        }
    }
    if (n >= kMaxPatternLines) throw Exception(FillRes(Res::RpMaxLines, {IntToStr(kMaxPatternLines)}));
    // The values are written before the count, so the new line becomes visible to the getters only
    // when it is complete.
    SetLine(n, D, Intensity, H, K, L);
    record_[kLineCount] = static_cast<std::uint8_t>(n + 1);
}

void TReferencePattern::SwapLines(int i, int j) {
    // The five arrays must move together, otherwise a d-value would end up with the intensity or
    // indices of another line.
    const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
    std::swap_ranges(record_.begin() + static_cast<std::ptrdiff_t>(kD + 4 * a),
                     record_.begin() + static_cast<std::ptrdiff_t>(kD + 4 * a + 4),
                     record_.begin() + static_cast<std::ptrdiff_t>(kD + 4 * b));
    for (std::size_t base : {kI, kH, kK, kL})
        std::swap_ranges(record_.begin() + static_cast<std::ptrdiff_t>(base + 2 * a),
                         record_.begin() + static_cast<std::ptrdiff_t>(base + 2 * a + 2),
                         record_.begin() + static_cast<std::ptrdiff_t>(base + 2 * b));
}

void TReferencePattern::SortLinesByD() {
    // Exchange sort to decreasing d; the lines are read once into a plain array.
    const int n = GetNoOfLines();
    // The copy spares decoding the record at each comparison. It has to mirror the record, so each
    // exchange below is made in both.
    std::vector<float> d(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = GetDValue(i);
    // Lines already in order (as converters and most files give them) need no exchange.
    if (std::none_of(d.begin(), d.end(), [](float x) { return std::isnan(x); }) &&
        std::is_sorted(d.begin(), d.end(), std::greater<float>()))
        return;
    // After pass i, place i holds the largest d of the places from i on: 2.0, 3.0, 1.0 becomes
    // 3.0, 2.0, 1.0 in the first pass. A NaN compares false with everything and so keeps its
    // place.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (d[static_cast<std::size_t>(i)] < d[static_cast<std::size_t>(j)]) {
                std::swap(d[static_cast<std::size_t>(i)], d[static_cast<std::size_t>(j)]);
                SwapLines(i, j);
            }
}

// Leaves the record ordered by decreasing intensity. Code that expects the lines by decreasing d
// has to call SortLinesByD afterwards.
void TReferencePattern::SortLinesByIntensity() {
    const int n = GetNoOfLines();
    std::vector<float> d(static_cast<std::size_t>(n));
    std::vector<std::int16_t> in(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        d[static_cast<std::size_t>(i)] = GetDValue(i);
        in[static_cast<std::size_t>(i)] = GetIntensity(i);
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
            // Equal intensities are ordered by decreasing d, so two lines of 100 at d 2.0 and 3.0
            // end with 3.0 first, whatever their order was before.
            if (in[a] < in[b] || (in[a] == in[b] && d[a] < d[b])) {
                std::swap(d[a], d[b]);
                std::swap(in[a], in[b]);
                SwapLines(i, j);
            }
        }
}

void TReferencePattern::UpdateMaxIntensity() {
    // Starting at 0 means that a pattern without lines, or with negative intensities only, gets 0,
    // for which GetRelativeIntensity returns 0. Call this after lines were added or changed.
    std::int16_t largest = 0;
    for (std::int32_t i = 0; i < GetNoOfLines(); ++i) largest = std::max(largest, GetIntensity(i));
    SetI16At(kMaxI, largest);
}

// ---- Names -----------------------------------------------------------------------------------

std::int32_t TReferencePattern::GetNoOfCompoundNames() const {
    return std::min<std::int32_t>(record_[kNameCount], kMaxCompoundNames);
}

std::string TReferencePattern::NameAt(int offset) const {
    // An offset outside the text area, as a damaged record may hold, gives an empty name instead
    // of a read beyond the record.
    if (offset < 0 || offset >= kNameAreaSize) return {};
    const auto* area = reinterpret_cast<const char*>(record_.data() + kNameArea);
    std::size_t end = static_cast<std::size_t>(offset);
    while (end < static_cast<std::size_t>(kNameAreaSize) && area[end] != 0) ++end;
    return std::string(area + offset, end - static_cast<std::size_t>(offset));
}

std::string TReferencePattern::GetCompoundNameText(std::int32_t i) const {
    if (i < 0 || i >= GetNoOfCompoundNames()) throw Exception(ResText(Res::DbInvalidIndex));
    return NameAt(I16At(kNameOffsets + 2 * static_cast<std::size_t>(i)));
}

char TReferencePattern::GetCompoundNameKindLetter(std::int32_t i) const {
    if (i < 0 || i >= GetNoOfCompoundNames()) throw Exception(ResText(Res::DbInvalidIndex));
    return static_cast<char>(record_[kNameKinds + static_cast<std::size_t>(i)]);
}

// Appends a name behind the last one. The checks for count and space come before the first write,
// so a refused name leaves the record unchanged. A letter that is no known kind is stored as "?".
void TReferencePattern::AddCompoundName(std::string_view Text, char KindLetter) {
    const std::int32_t n = GetNoOfCompoundNames();
    if (n >= kMaxCompoundNames)
        throw Exception(FillRes(Res::RpMaxNames1, {IntToStr(kMaxCompoundNames)}) + "\r\n" + ResText(Res::RpMaxNames2));
    const char letter = std::find(kNameKindLetters.begin(), kNameKindLetters.end(), KindLetter) != kNameKindLetters.end()
                            ? KindLetter
                            : '?';
    const std::uint8_t* area = record_.data() + kNameArea;
    int offset = 0;
    if (n > 0) {
        const int previous = std::clamp<int>(I16At(kNameOffsets + 2 * static_cast<std::size_t>(n - 1)), 0, kNameAreaSize);
        // Looks for two zero bytes in a row, the end of the previous name and the first free byte.
        // With "Quartz" at 0 the zeros are at 6 and 7, so the next name starts at 7. Starting at
        // previous + 2 places the name after an empty one two bytes on. The search relies on the
        // unused part of the area being zero.
        offset = previous + 2;
        while (offset < kNameAreaSize && !(area[offset - 1] == 0 && area[offset] == 0)) ++offset;
        offset = std::min(offset, kNameAreaSize);
    }
    if (offset + static_cast<int>(Text.size()) > kNameAreaSize)
        throw Exception(ResText(Res::RpNamesTooLong1) + "\n\r" + ResText(Res::RpNamesTooLong2));
    std::memcpy(record_.data() + kNameArea + offset, Text.data(), Text.size());
    // A name that ends exactly at the end of the area gets no terminator; NameAt stops there by
    // itself.
    if (offset + static_cast<int>(Text.size()) < kNameAreaSize) record_[kNameArea + offset + Text.size()] = 0;
    record_[kNameKinds + static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(letter);
    SetI16At(kNameOffsets + 2 * static_cast<std::size_t>(n), static_cast<std::int16_t>(offset));
    record_[kNameCount] = static_cast<std::uint8_t>(n + 1);
}

void TReferencePattern::AddCompoundNameOfKind(std::string_view Text, int Kind) {
    if (Kind < 0 || Kind >= kNoOfNameKinds) throw Exception(ResText(Res::DbInvalidIndex));
    AddCompoundName(Text, kNameKindLetters[static_cast<std::size_t>(Kind)]);
}

// Replaces the first name of a kind, or adds one when there is none. An empty text adds nothing,
// but an existing name becomes an empty entry, so the number and order of the names stay the same.
void TReferencePattern::SetNameOfKind(std::string_view Text, int Kind) {
    if (Kind < 0 || Kind >= kNoOfNameKinds) throw Exception(ResText(Res::DbInvalidIndex));
    const std::string text = Trim(Text);
    const char letter = kNameKindLetters[static_cast<std::size_t>(Kind)];
    const std::int32_t n = GetNoOfCompoundNames();
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < n && found < 0; ++i)
        if (GetCompoundNameKindLetter(i) == letter) found = i;
    if (found < 0) {
        if (!text.empty()) AddCompoundName(text, letter);
        return;
    }
    // The names are packed without gaps, so a text of another length cannot be put in place. They
    // are all taken out first and then added again in their old order.
    std::vector<std::pair<std::string, char>> names;
    for (std::int32_t i = 0; i < n; ++i)
        names.emplace_back(i == found ? text : GetCompoundNameText(i), GetCompoundNameKindLetter(i));
    const Record backup = record_;
    // Clears the count, kinds, offsets and texts, bytes 121 to 536, in one go. AddCompoundName
    // needs the zeros to find the free space.
    std::fill(record_.begin() + kNameCount, record_.begin() + kNameArea + kNameAreaSize, std::uint8_t{0});
    try {
        for (const auto& [name, kind] : names) AddCompoundName(name, kind);
    } catch (...) {
        record_ = backup;  // a refused call leaves the pattern unchanged
        throw;
    }
}

std::string TReferencePattern::GetNameOfKind(int Kind) const {
    if (Kind < 0 || Kind >= kNoOfNameKinds) throw Exception(ResText(Res::DbInvalidIndex));
    const char letter = kNameKindLetters[static_cast<std::size_t>(Kind)];
    for (std::int32_t i = 0; i < GetNoOfCompoundNames(); ++i)
        if (GetCompoundNameKindLetter(i) == letter) return GetCompoundNameText(i);
    return {};
}

std::string TReferencePattern::GetCommonName() const {
    std::string name = GetNameOfKind(0);
    // A pattern may carry its common name only as a comment with the code "CN". This may load the
    // comments from the database.
    if (name.empty()) name = GetComment("CN");
    return name;
}

std::string TReferencePattern::GetCompoundName() const {
    // With preferences set, only the names in the record are tried, in the preferred order, and
    // the "CN" comment is not used. Without them the common name, including that comment, comes
    // first and the other kinds follow in order.
    if (preferences_) {
        for (int p = 0; p < kNoOfNameKinds; ++p) {
            std::string name = GetNameOfKind(preferences_->GetNameKind(p));
            if (!name.empty()) return name;
        }
        return {};
    }
    std::string name = GetCommonName();
    for (int kind = 1; name.empty() && kind < kNoOfNameKinds; ++kind) name = GetNameOfKind(kind);
    return name;
}

// ---- Formulas --------------------------------------------------------------------------------

std::int32_t TReferencePattern::GetNoOfFormulas() const { return std::min<std::int32_t>(record_[kFormulaCount], 2); }

std::string TReferencePattern::FormulaAt(int offset) const {
    if (offset < 0 || offset >= kFormulaAreaSize) return {};
    const auto* area = reinterpret_cast<const char*>(record_.data() + kFormulaArea);
    std::size_t end = static_cast<std::size_t>(offset);
    while (end < static_cast<std::size_t>(kFormulaAreaSize) && area[end] != 0) ++end;
    return std::string(area + offset, end - static_cast<std::size_t>(offset));
}

std::string TReferencePattern::GetChemicalFormula() const { return FormulaAt(I16At(kFormulaOffsets)); }

std::string TReferencePattern::GetSecondChemicalFormula() const {
    if (GetNoOfFormulas() <= 1) return {};
    return FormulaAt(I16At(kFormulaOffsets + 2));
}

// Replaces the first formula and moves the second up behind it. With "SiO2" at 0 to 3 and its zero
// at 4, the second starts at 5. A text longer than the area is cut to the area's size.
void TReferencePattern::SetChemicalFormula(std::string_view Text) {
    if (record_[kFormulaCount] == 0) record_[kFormulaCount] = 1;
    const bool hasSecond = GetNoOfFormulas() > 1;
    // The second formula must be taken out before the area is cleared, since its place depends on
    // the length of the new first one.
    const std::string second = hasSecond ? GetSecondChemicalFormula() : std::string();
    std::fill_n(record_.begin() + kFormulaArea, kFormulaAreaSize, std::uint8_t{0});
    SetI16At(kFormulaOffsets, 0);
    const std::size_t first = std::min<std::size_t>(Text.size(), kFormulaAreaSize);
    std::memcpy(record_.data() + kFormulaArea, Text.data(), first);
    if (hasSecond) {
        // When the first formula fills the area, this offset lies beyond it; nothing is copied
        // then and FormulaAt returns an empty text for it.
        const std::size_t offset = first + 1;
        SetI16At(kFormulaOffsets + 2, static_cast<std::int16_t>(offset));
        if (offset < static_cast<std::size_t>(kFormulaAreaSize))
            std::memcpy(record_.data() + kFormulaArea + offset, second.data(),
                        std::min(second.size(), kFormulaAreaSize - offset));
    }
}

void TReferencePattern::SetSecondChemicalFormula(std::string_view Text) {
    std::uint8_t* area = record_.data() + kFormulaArea;
    // The first formula is taken to start at 0, where SetChemicalFormula puts it. The search stops
    // one byte before the end of the area, so at least that last byte is cleared as its
    // terminator.
    std::size_t end = 0;
    while (end < static_cast<std::size_t>(kFormulaAreaSize - 1) && area[end] != 0) ++end;
    std::fill(area + end, area + kFormulaAreaSize, std::uint8_t{0});
    record_[kFormulaCount] = 2;
    const std::size_t offset = end + 1;
    SetI16At(kFormulaOffsets + 2, static_cast<std::int16_t>(offset));
    if (offset < static_cast<std::size_t>(kFormulaAreaSize))
        std::memcpy(area + offset, Text.data(), std::min(Text.size(), kFormulaAreaSize - offset));
}

std::string TReferencePattern::GetEmpiricalFormula() const {
    return FixedCharsToStr(std::span(record_).subspan(kEmpirical, 67));
}

void TReferencePattern::SetEmpiricalFormula(std::string_view Text) {
    StrToFixedChars(std::span(record_).subspan(kEmpirical, 67), Text);
}

// ---- Cell and crystallography ----------------------------------------------------------------

float TReferencePattern::GetA() const { return F32At(kA); }
float TReferencePattern::GetB() const { return F32At(kB); }
float TReferencePattern::GetC() const { return F32At(kC); }
float TReferencePattern::GetAlpha() const { return F32At(kAlpha); }
float TReferencePattern::GetBeta() const { return F32At(kBeta); }
float TReferencePattern::GetGamma() const { return F32At(kGamma); }
float TReferencePattern::GetCellVolume() const { return F32At(kCellVolume); }
float TReferencePattern::GetZ() const { return F32At(kZ); }
float TReferencePattern::GetMeasuredDensity() const { return F32At(kMeasuredDensity); }
float TReferencePattern::GetCalculatedDensity() const { return F32At(kCalculatedDensity); }
float TReferencePattern::GetRIR() const { return F32At(kRIR); }
std::uint8_t TReferencePattern::GetCrystalSystem() const { return record_[kCrystalSystem]; }
std::string TReferencePattern::GetSpaceGroup() const {
    return FixedCharsToStr(std::span(record_).subspan(kSpaceGroup, 10));
}
std::int32_t TReferencePattern::GetSpaceGroupNumber() const { return I32At(kSpaceGroupNumber); }

void TReferencePattern::SetNonNegative(std::size_t offset, float Value, const std::string& Message) {
    // Zero is allowed. The check comes before the write, so a refused value leaves the old one in
    // the record.
    if (Value < 0) throw Exception(Message);
    SetF32At(offset, Value);
}

void TReferencePattern::SetA(float Value) { SetNonNegative(kA, Value, FillRes(Res::RpLatticeConstant, {"a"})); }
void TReferencePattern::SetB(float Value) { SetNonNegative(kB, Value, FillRes(Res::RpLatticeConstant, {"b"})); }
void TReferencePattern::SetC(float Value) { SetNonNegative(kC, Value, FillRes(Res::RpLatticeConstant, {"c"})); }
void TReferencePattern::SetAlpha(float Value) {
    SetNonNegative(kAlpha, Value, FillRes(Res::RpAngle, {ResText(Res::RpAlpha)}));
}
void TReferencePattern::SetBeta(float Value) {
    SetNonNegative(kBeta, Value, FillRes(Res::RpAngle, {ResText(Res::RpBeta)}));
}
void TReferencePattern::SetGamma(float Value) {
    SetNonNegative(kGamma, Value, FillRes(Res::RpAngle, {ResText(Res::RpGamma)}));
}
void TReferencePattern::SetCellVolume(float Value) { SetNonNegative(kCellVolume, Value, ResText(Res::RpCellVolume)); }
// Changes the value in memory only. SetRIR also marks the pattern and rewrites it in the database.
void TReferencePattern::SetRIRValue(float Value) { SetNonNegative(kRIR, Value, ResText(Res::RpRIR)); }
void TReferencePattern::SetZ(float Value) { SetF32At(kZ, Value); }
void TReferencePattern::SetMeasuredDensity(float Value) { SetF32At(kMeasuredDensity, Value); }
void TReferencePattern::SetCalculatedDensity(float Value) { SetF32At(kCalculatedDensity, Value); }
void TReferencePattern::SetCrystalSystem(std::uint8_t Index) { record_[kCrystalSystem] = Index; }
void TReferencePattern::SetCrystalSystemByLetter(char Letter) {
    const std::size_t at = kCrystalSystemLetters.find(Letter);
    // A letter that is not in the table selects system 0. The position of a letter in the table is
    // the stored value, so the table's order is part of the record format.
    record_[kCrystalSystem] = at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(at);
}
void TReferencePattern::SetSpaceGroup(std::string_view Text) {
    StrToFixedChars(std::span(record_).subspan(kSpaceGroup, 10), Text);
}
void TReferencePattern::SetSpaceGroupNumber(std::int32_t Value) { SetI32At(kSpaceGroupNumber, Value); }

// Changes the value and stores it at once. The sign, the read-only state of the files and the
// identity of the stored record are all checked before the first byte changes. Unlike SetComment
// this also writes when the pattern is a copy, provided it has a database and a record number.
void TReferencePattern::SetRIR(float Value) {
    if (Value < 0) throw Exception(ResText(Res::RpRIR));
    if (database_ && database_->HasReadOnlyFiles()) throw Exception(ResText(Res::DbReadOnlyFiles));
    CheckStoredInDatabase();
    SetF32At(kRIR, Value);
    // Sets the flag of value 4 and keeps the other status bits.
    SetStatusFlags(static_cast<std::uint16_t>(GetStatusFlags() | 4u));
    RewriteInDatabase(false);
}

void TReferencePattern::CheckStoredInDatabase() const {
    // A pattern without a database or with record number 0 is not stored anywhere, so there is
    // nothing to compare and no error.
    if (database_ && GetRecordNumber() > 0) database_->CheckHoldsPattern(*this);
}

bool TReferencePattern::IsDatabasesOwnPattern() const {
    // Compares addresses, not contents: a copy with the same code and record number is not the
    // database's own pattern.
    return database_ && &database_->GetCurrentPattern() == this;
}

void TReferencePattern::RewriteInDatabase(bool WithComments) {
    if (!database_ || GetRecordNumber() <= 0) return;
    // Nothing is appended to the comment file of a database that does not hold this pattern.
    database_->CheckHoldsPattern(*this);
    if (WithComments) {
        // The lines are appended as a new block, and its position must be put into the record
        // before the record is rewritten. Otherwise the stored record would still point to the old
        // lines.
        const std::int32_t first = database_->AppendLineList(true, codedComments_);
        SetListPosition(LineList::CodedComments, first, static_cast<std::int16_t>(codedComments_.size()));
    }
    database_->RewritePattern(*this);
}

// ---- Elements and subfiles -------------------------------------------------------------------

TElementSet TReferencePattern::GetElements() const {
    TElementSet set;
    // One bit for each entry, lowest bit first: entry 14 is bit 14 % 8 = 6 of byte 14 / 8 = 1, so
    // of record byte 104.
    for (std::size_t n = 0; n < set.size(); ++n) set[n] = (record_[kElements + n / 8] >> (n % 8)) & 1u;
    return set;
}

void TReferencePattern::SetElements(const TElementSet& Elements) {
    std::fill_n(record_.begin() + kElements, 14, std::uint8_t{0});
    for (std::size_t n = 0; n < Elements.size(); ++n)
        if (Elements[n]) record_[kElements + n / 8] = static_cast<std::uint8_t>(record_[kElements + n / 8] | (1u << (n % 8)));
}

void TReferencePattern::AddElement(std::string_view Symbol) {
    for (std::size_t n = 1; n < kElementSymbols.size(); ++n) {
        // Entries "?" are places without a symbol. Skipping them keeps a "?" in a formula from
        // matching one.
        if (kElementSymbols[n] == "?") continue;
        if (kElementSymbols[n] == Symbol) {
            TElementSet set = GetElements();
            set[n] = true;
            SetElements(set);
            return;
        }
    }
    if (Symbol == "Cb") return;
    const std::string code = GetReferenceCode();
    if (std::find(kOddElementPatterns.begin(), kOddElementPatterns.end(), code) != kOddElementPatterns.end()) return;
    // AddElementsOfFormula catches this type and goes on with the next symbol; a direct caller has
    // to handle it.
    throw DataError(ResText(Res::RpReferencePattern) + ": " + code + ": " +
                    FillRes(Res::RpElementCodeInvalid, {std::string(Symbol)}));
}

// Adds the elements of a formula to those already set; it does not clear the set first.
// "KAl(SO4)2" first becomes "KAl SO   ", which splits into "KAl" and "SO" and gives K, Al, S and
// O.
void TReferencePattern::AddElementsOfFormula(std::string_view Text) {
    std::string text(Text);
    // Digits, brackets and signs only separate symbols. The small letters x and z stand for
    // variable amounts and occur in no element symbol, so they can be blanked as well.
    for (char& c : text)
        if (std::string_view("!()+,-.[]xz").find(c) != std::string_view::npos || (c >= '0' && c <= '9')) c = ' ';
    // Removes each "$" with the two characters after it, before the text is split, so that they
    // are not taken for symbols. Near the end of the text, erase takes only what is left.
    for (std::size_t at; (at = text.find('$')) != std::string::npos;) text.erase(at, 3);
    for (const std::string& raw : SplitString(Trim(text), ' ')) {
        const std::string token = Trim(raw);
        if (token.empty() || token == "n") continue;
        std::size_t i = 0;
        while (i < token.size()) {
            // A symbol is one character and the small letters that follow it, so "SiO" is read as
            // "Si" and then "O".
            std::size_t j = i + 1;
            while (j < token.size() && token[j] >= 'a' && token[j] <= 'z') ++j;
            try {
                AddElement(std::string_view(token).substr(i, j - i));
            } catch (const DataError&) {
                // a symbol that is no element is skipped
            }
            i = j;
        }
    }
}

std::int32_t TReferencePattern::GetSubfiles() const { return I32At(kSubfiles); }
void TReferencePattern::SetSubfiles(std::int32_t Value) { SetI32At(kSubfiles, Value); }

void TReferencePattern::SetSubfileBit(int Bit, bool On) {
    // The shifts are done unsigned because entry 31 uses the sign bit of the stored number. Bit
    // must lie between 0 and 31.
    auto bits = static_cast<std::uint32_t>(GetSubfiles());
    if (On)
        bits |= 1u << Bit;
    else
        bits &= ~(1u << Bit);
    SetSubfiles(static_cast<std::int32_t>(bits));
}

void TReferencePattern::AddSubfile(std::string_view Code, PatternStore* Database) {
    const std::string code = UpperCase(Trim(Code));
    if (code.empty()) return;
    std::vector<std::string> entries;
    if (Database)
        entries = Database->GetSubfileList();
    else
        for (int i = 0; i < kDefaultSubfilesWritten; ++i)
            entries.emplace_back(DefaultSubfiles()[static_cast<std::size_t>(i)]);
    // The record has 32 subfile bits, so later entries cannot be selected. The first entry that
    // begins with the code wins, without regard to case, and its place in the list is the bit
    // number.
    for (std::size_t i = 0; i < entries.size() && i < 32; ++i)
        if (UpperCase(entries[i]).starts_with(code)) {
            SetSubfileBit(static_cast<int>(i), true);
            return;
        }
    throw Exception(FillRes(Res::RpSubfileCodeInvalid, {std::string(Code)}));
}

// ---- Comments and literature -----------------------------------------------------------------

std::int32_t TReferencePattern::GetListFirstRecord(LineList List) const {
    switch (List) {
        case LineList::CodedLiterature: return I32At(kCodedLitFirst);
        case LineList::CodedComments: return I32At(kCodedComFirst);
        case LineList::FreeLiterature: return I32At(kFreeLitFirst);
        case LineList::FreeComments: return I32At(kFreeComFirst);
    }
    return -1;
}

std::int16_t TReferencePattern::GetListCount(LineList List) const {
    switch (List) {
        case LineList::CodedLiterature: return I16At(kCodedLitCount);
        case LineList::CodedComments: return I16At(kCodedComCount);
        case LineList::FreeLiterature: return I16At(kFreeLitCount);
        case LineList::FreeComments: return I16At(kFreeComCount);
    }
    return 0;
}

void TReferencePattern::SetListPosition(LineList List, std::int32_t First, std::int16_t Count) {
    // Both tables are indexed by the value of LineList, as is the table in LoadedList. A change in
    // the order of that enumeration has to be made in all three, or lists would be stored under
    // each other's fields.
    static constexpr std::size_t kFirst[] = {kCodedLitFirst, kCodedComFirst, kFreeLitFirst, kFreeComFirst};
    static constexpr std::size_t kCount[] = {kCodedLitCount, kCodedComCount, kFreeLitCount, kFreeComCount};
    const auto i = static_cast<std::size_t>(List);
    SetI32At(kFirst[i], First);
    SetI16At(kCount[i], Count);
}

std::vector<std::string>& TReferencePattern::LoadedList(LineList List) const {
    std::vector<std::string>* lists[] = {&codedLiterature_, &codedComments_, &freeLiterature_, &freeComments_};
    std::vector<std::string>& list = *lists[static_cast<std::size_t>(List)];
    // An empty list counts as not yet loaded, so a const getter may read from the database files
    // and fill the cache. First record 0 is valid, while a negative one means that there is no
    // list.
    if (list.empty() && database_ && GetListCount(List) > 0 && GetListFirstRecord(List) >= 0)
        list = database_->ReadLineList(List == LineList::CodedComments || List == LineList::FreeComments,
                                       GetListFirstRecord(List), GetListCount(List));
    return list;
}

const std::vector<std::string>& TReferencePattern::GetComments() const { return LoadedList(LineList::CodedComments); }
const std::vector<std::string>& TReferencePattern::GetLiterature() const {
    return LoadedList(LineList::CodedLiterature);
}
const std::vector<std::string>& TReferencePattern::GetUserComments() const {
    return LoadedList(LineList::FreeComments);
}
const std::vector<std::string>& TReferencePattern::GetUserLiterature() const {
    return LoadedList(LineList::FreeLiterature);
}

// Joins the comment lines of one code: separate entries with a line break, continuation lines with
// a blank. A first line marked "C" with text "abc", followed by a line "def", gives "abc def";
// without the mark it would be "abc", a line break and "def".
std::string TReferencePattern::GetComment(std::string_view Code) const {
    const std::vector<std::string>& lines = GetComments();
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!BelongsToCode(lines[i], Code)) continue;
        if (!result.empty()) result += '\n';
        result += Columns(lines[i], 1, 67);
        // Continuation lines are consumed here whatever code they carry. Moving i on keeps the
        // outer loop from taking them again as separate entries.
        while (ContinuesOnNextLine(lines[i]) && i + 1 < lines.size()) {
            ++i;
            result += ' ';
            result += Columns(lines[i], 1, 67);
        }
    }
    return result;
}

std::string TReferencePattern::GetCommentOfCode(std::string_view Code) const {
    std::string text = GetComment(Code);
    // For the code "DB" the leading "Delete: ", 8 characters, is taken off the text; GetComment
    // still returns it.
    if (Code == "DB" && text.starts_with("Delete: ")) text.erase(0, 8);
    return text;
}

void TReferencePattern::SetComment(std::string_view Code, std::string_view Text) {
    std::string rest = Trim(Text);
    // An unchanged text causes no write to the database. The comparison also loads the list, which
    // the lines below change directly.
    if (rest == GetComment(Code)) return;
    // Only the database's own pattern stores its comments; a copy keeps them to itself.
    const bool stored = IsDatabasesOwnPattern();
    if (stored) CheckStoredInDatabase();  // refused before any line changes
    std::vector<std::string>& lines = codedComments_;  // loaded by GetComment above
    // The old lines of this code go; for general comments also the lines without code, which
    // are general comments too once their trailing blanks were removed.
    std::erase_if(lines, [&](const std::string& line) {
        return (line.size() > 68 && std::string_view(line).substr(67, 2) == Code) ||
               (Code == "  " && line.size() < 68);
    });
    const std::string code(Code);
    // Breaks the text at blanks into lines of at most 67 columns. With 100 characters and the last
    // usable blank at index 60, the first line takes 0 to 59, is padded to 67 and gets the code
    // and "C"; the remaining 39 characters make the last line, without the mark. A stretch without
    // a usable blank cannot be stored and raises the error.
    while (rest.size() > 67) {
        const std::size_t blank = rest.rfind(' ', 66);
        if (blank == std::string::npos || blank == 0)
            throw Exception(FillRes(Res::RpCannotStoreProperty, {std::string(Text)}));
        std::string remaining = Trim(std::string_view(rest).substr(blank + 1));
        lines.push_back(PadTo(Trim(std::string_view(rest).substr(0, blank)), 67) + code + (remaining.empty() ? "" : "C"));
        rest = std::move(remaining);
    }
    if (!rest.empty()) lines.push_back(PadTo(rest, 67) + code);
    // Writes the complete list of coded comments again, not only the changed lines, because the
    // record can point to just one block of them.
    if (stored) RewriteInDatabase(true);
}

bool TReferencePattern::GetLiteratureEntry(std::string_view Tag, std::string& Journal, std::string& Authors,
                                           std::string& Year, std::string& Page, std::string& Volume) const {
    const std::vector<std::string>& lines = GetLiterature();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Only the first entry with this tag is used. When there is none, the result is false and
        // the output texts are left as they were.
        if (!BelongsToCode(lines[i], Tag)) continue;
        const std::string coden = Columns(lines[i], 1, 6);
        // Column 1 to 6 holds a short journal code, which only the database can turn into a name.
        // A pattern without a database therefore gives an empty journal but still its volume,
        // page, year and authors.
        Journal = coden.empty() || !database_ ? std::string() : database_->JournalOfCoden(coden);
        Volume = Columns(lines[i], 7, 10);
        Page = Columns(lines[i], 11, 15);
        Year = Columns(lines[i], 17, 20);
        Authors = Columns(lines[i], 22, 67);
        // A continued entry adds only to the authors; the other columns of the following lines are
        // ignored.
        while (ContinuesOnNextLine(lines[i]) && i + 1 < lines.size()) {
            ++i;
            Authors += ' ';
            Authors += Columns(lines[i], 22, 67);
        }
        return true;
    }
    return false;
}

std::string TReferencePattern::GetAuthor() const {
    std::string journal, authors, year, page, volume;
    // The code of two blanks stands for the main reference, and it also matches lines that are too
    // short to carry a code.
    return GetLiteratureEntry("  ", journal, authors, year, page, volume) ? authors : std::string();
}

std::string TReferencePattern::GetJournal() const {
    std::string journal, authors, year, page, volume;
    return GetLiteratureEntry("  ", journal, authors, year, page, volume) ? journal : std::string();
}

namespace {
std::string CodeOfPattern(const TReferencePattern* pattern) { return pattern->GetReferenceCode(); }
}  // namespace

ReferencePatternPtr NewReferencePattern() {
    // The deleter carries both functions as pointers, so the holder of the pointer can delete the
    // pattern or ask for its code through them.
    return ReferencePatternPtr(new TReferencePattern, ReferencePatternDeleter{&DestroyPattern, &CodeOfPattern});
}

}  // namespace qv
