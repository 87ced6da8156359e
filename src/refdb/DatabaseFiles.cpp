/*
 * Turns the parts of a reference database into bytes and back: fixed-size binary records, text
 * indexes, padded line records and name=value lists, plus the folder that holds them. The encoders
 * and decoders work on memory alone, and RecordFile moves bytes at given offsets. A text index is
 * a count line followed by entries; appending leaves it unsorted, so a sort has to follow before a
 * binary search can rely on the order, and TTextIndexBlock sorts its own copy when it finds the
 * file out of order. The folder routines find files whatever the case of their names. Failures to
 * open or write throw, except in the few functions that report them by their result.
 */
#include "refdb/DatabaseFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"
#include "core/StringUtil.h"
#include "core/TextLines.h"
#include "refdb/Messages.h"
#include "refdb/RecordBytes.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace recordbytes;

// A short string[n]: length byte, then n bytes.
std::string ReadShortString(const std::uint8_t* p, std::size_t n) {
    // The length byte comes from the file, so it is limited to the field: a damaged record with
    // 200 in a string[9] gives 9 bytes and does not read into the next field.
    const std::size_t len = std::min<std::size_t>(p[0], n);
    return std::string(reinterpret_cast<const char*>(p + 1), len);
}

// Takes n + 1 bytes at p. Longer text is cut to n without an error, and the rest of the field is
// zeroed so that nothing of an earlier, longer value stays behind.
void WriteShortString(std::uint8_t* p, std::size_t n, std::string_view text) {
    const std::size_t len = std::min(text.size(), n);
    p[0] = static_cast<std::uint8_t>(len);
    std::memset(p + 1, 0, n);
    std::memcpy(p + 1, text.data(), len);
}

// One bit for each member, lowest bit first: member 26 sets bit 2 of byte 3. The 14 bytes hold 112
// members, so a larger set would write past the field.
void PutElements(std::uint8_t* p, const TElementSet& set) {
    std::memset(p, 0, 14);
    for (std::size_t n = 0; n < set.size(); ++n)
        if (set[n]) p[n / 8] = static_cast<std::uint8_t>(p[n / 8] | (1u << (n % 8)));
}

TElementSet GetElements(const std::uint8_t* p) {
    // Bytes 0..7 and 8..13 as two little-endian words.
    std::uint64_t low = 0, high = 0;
    // Going from the highest byte down leaves byte 0 in the lowest bits, the layout PutElements
    // writes: bit 2 of byte 3 comes back as member 26, and bit 0 of byte 8 as member 64.
    for (int i = 7; i >= 0; --i) low = (low << 8) | p[i];
    for (int i = 13; i >= 8; --i) high = (high << 8) | p[i];
    return (TElementSet(high) << 64) | TElementSet(low);
}

// Empty text is not a number here; signs and blanks fail too.
bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}


// The whole file as text; the I/O error when it cannot be read.
std::string ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    // A stream need not set errno when it fails to open, hence the fallback code.
    if (!in) FailFileIO(errno ? errno : ENOENT, fileName);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text, CR LF, LF or CR alone, without their ends (and without a byte order mark
// before the first).
std::vector<std::string> SplitLines(const std::string& whole) {
    const std::string_view text = WithoutByteOrderMark(whole);
    std::vector<std::string> lines;
    // The loop stops when the last line end reaches the end of the text, so a final line end adds
    // no empty line, while empty lines in between are kept.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = LineEndOf(text, start);
        lines.emplace_back(text.substr(start, end - start));
        start = AfterLineEnd(text, end);
    }
    return lines;
}

void WriteTextFile(const std::string& fileName, const std::string& text) {
    // Binary mode keeps the CR LF ends and the binary header record as given on every platform.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) FailFileIO(errno ? errno : EACCES, fileName);
    out << text;
    // Flushed before the test so that a full disk is seen here; the destructor would swallow the
    // error.
    out.flush();
    if (!out) FailFileIO(errno ? errno : ENOSPC, fileName);
}

// The order is part of the format: ReadSubfileList compares names by position, so an entry
// inserted in the middle makes existing subfile lists fail. The text after "=" is not compared.
constexpr std::array<std::string_view, 32> kDefaultSubfiles = {
    "I=Inorganic",
    "O=Organic",
    "M=Mineral",
    "A=Alloy, metal or intermetalic",
    "CEM=Cement and Hydration Product",
    "CER=Ceramic",
    "CHL=Intercalate",
    "COR=Corrosion",
    "CP=Common Phase",
    "DET=Detergent",
    "EDU=Educational pattern",
    "EXP=Explosive",
    "FOR=Forensic",
    "MAP=Modelled additional pattern",
    "MIP=Modelled in-process",
    "NBS=NBS pattern",
    "PHR=Pharmaceutical",
    "PIG=Pigment/Dye",
    "POL=Polymer",
    "SCM=Superconducting Material",
    "ZEO=Zeolite",
    "BAT=Battery",
    "CSD=CSD Pattern",
    "FIZ=ICSD Pattern",
    "NST=NIST Pattern",
    "MRK=Merck",
    "EXC=Excipient",
    "RXA=Drug activity index",
    "ION=Ionic Conductors",
    "R09=Reserved 09",
    "R10=Reserved 10",
    "R11=Reserved 11",
};

}  // namespace

// ---- Header and index records ----------------------------------------------------------------

void EncodeDatabaseHeader(const TDatabaseHeader& header, std::span<std::uint8_t, kPatternRecordSize> record) {
    // The header takes a whole pattern record. Its fields end at byte 45 (14 + 1 + 30) and the
    // rest stays zero.
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    WriteShortString(record.data(), 5, header.Version);
    PutI32(record.data() + 6, header.NoOfPatterns);
    PutI32(record.data() + 10, header.NoOfUserPatterns);
    WriteShortString(record.data() + 14, 30, header.Identifier);
}

TDatabaseHeader DecodeDatabaseHeader(std::span<const std::uint8_t> record) {
    // 45 bytes reach the end of the identifier, so a caller can decode a header without reading
    // the full record.
    QV_ASSERT(record.size() >= 45, "Database header too short");
    TDatabaseHeader h;
    h.Version = ReadShortString(record.data(), 5);
    h.NoOfPatterns = I32(record.data() + 6);
    h.NoOfUserPatterns = I32(record.data() + 10);
    h.Identifier = ReadShortString(record.data() + 14, 30);
    return h;
}

// Byte layout: elements 0 to 13, subfiles 14 to 17, status 18 and 19, quality 20, code 21 to 30
// with its length byte. DecodeIndexRecord repeats these offsets, so both must change together.
void EncodeIndexRecord(const TIndexRecord& r, std::span<std::uint8_t, kIndexRecordSize> b) {
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    PutElements(b.data(), r.Elements);
    PutI32(b.data() + 14, r.Subfiles);
    PutU16(b.data() + 18, r.Status);
    b[20] = r.Quality;
    WriteShortString(b.data() + 21, 9, r.ReferenceCode);
}

TIndexRecord DecodeIndexRecord(std::span<const std::uint8_t, kIndexRecordSize> b) {
    TIndexRecord r;
    r.Elements = GetElements(b.data());
    r.Subfiles = I32(b.data() + 14);
    r.Status = U16(b.data() + 18);
    r.Quality = b[20];
    r.ReferenceCode = ReadShortString(b.data() + 21, 9);
    return r;
}

// Fields are placed by byte offset because the layout is packed: the two single bytes at 36 and 37
// put the next float at 38, off a four-byte boundary, where a plain struct copy would not match.
// The code ends the layout at byte 51.
void EncodeCrystalIndexRecord(const TCrystalIndexRecord& r, std::span<std::uint8_t, kCrystalIndexRecordSize> b) {
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    const float cell[] = {r.A, r.B, r.C, r.Alpha, r.Beta, r.Gamma};
    for (int i = 0; i < 6; ++i) PutF32(b.data() + 4 * i, cell[i]);
    PutF32(b.data() + 24, r.CellVolume);
    PutF32(b.data() + 28, r.Density);
    PutF32(b.data() + 32, r.Z);
    b[36] = r.SpaceGroupNumber;
    b[37] = r.CrystalSystem;
    PutF32(b.data() + 38, r.RIR);
    WriteShortString(b.data() + 42, 9, r.ReferenceCode);
}

TCrystalIndexRecord DecodeCrystalIndexRecord(std::span<const std::uint8_t, kCrystalIndexRecordSize> b) {
    TCrystalIndexRecord r;
    // The same order as the array in EncodeCrystalIndexRecord; swapping two entries in one of them
    // would exchange cell values without an error.
    float* cell[] = {&r.A, &r.B, &r.C, &r.Alpha, &r.Beta, &r.Gamma};
    for (int i = 0; i < 6; ++i) *cell[i] = F32(b.data() + 4 * i);
    r.CellVolume = F32(b.data() + 24);
    r.Density = F32(b.data() + 28);
    r.Z = F32(b.data() + 32);
    r.SpaceGroupNumber = b[36];
    r.CrystalSystem = b[37];
    r.RIR = F32(b.data() + 38);
    r.ReferenceCode = ReadShortString(b.data() + 42, 9);
    return r;
}

void EncodeStrongestLinesRecord(const TStrongestLinesRecord& r, std::span<std::uint8_t, kStrongestLinesRecordSize> b) {
    std::fill(b.begin(), b.end(), std::uint8_t{0});
    PutI32(b.data(), r.PDFNumber);
    // Lines beyond the limit are dropped and the stored count says so. Spacings start at byte 6
    // and intensities at 22, which leaves room for eight two-byte values before the two blocks
    // would overlap; byte 5 stays zero.
    const int n = std::min<int>(r.NoOfLines, kMaxStrongestLines);
    b[4] = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) {
        PutI16(b.data() + 6 + 2 * i, r.D[i]);
        PutI16(b.data() + 22 + 2 * i, r.Intensity[i]);
    }
}

TStrongestLinesRecord DecodeStrongestLinesRecord(std::span<const std::uint8_t, kStrongestLinesRecordSize> b) {
    TStrongestLinesRecord r;
    r.PDFNumber = I32(b.data());
    r.NoOfLines = std::min<std::uint8_t>(b[4], kMaxStrongestLines);
    // All slots are read, whatever the count, so the caller must go by NoOfLines. Slots past it
    // are zero in records written by EncodeStrongestLinesRecord.
    for (int i = 0; i < kMaxStrongestLines; ++i) {
        r.D[i] = I16(b.data() + 6 + 2 * i);
        r.Intensity[i] = I16(b.data() + 22 + 2 * i);
    }
    return r;
}

std::int16_t CodeDSpacing(float d) {
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // all of them get the largest code.
    if (!(d > 0)) return std::numeric_limits<std::int16_t>::max();
    // The code is a reciprocal, so larger spacings get smaller codes: 4.0 gives 4096 and 2.0 gives
    // 8192. At 0.5 the result would be 32768, one more than 16 bits hold with a sign, so it is
    // capped at 32767.
    const double coded = RoundHalfEven(16384.0 / d);
    return static_cast<std::int16_t>(std::min(coded, 32767.0));
}

std::int16_t CodeIntensity(float relativeIntensity) {
    // The negated test sends NaN to 0 as well.
    if (!(relativeIntensity > 0)) return 0;
    // Stored in tenths: 45.67 becomes 457 and 100 becomes 1000. Values above 3276.7 are capped.
    const double coded = RoundHalfEven(static_cast<double>(relativeIntensity) * 10.0);
    return static_cast<std::int16_t>(std::min(coded, 32767.0));
}

// ---- Older format ----------------------------------------------------------------------------

void ConvertOldPatternRecord(std::span<const std::uint8_t, kOldPatternRecordSize> OldRecord,
                             std::span<std::uint8_t, kPatternRecordSize> NewRecord) {
    // The old number: six characters, read up to a NUL.
    std::string digits(reinterpret_cast<const char*>(OldRecord.data()), 6);
    // The cut at the NUL comes first, so bytes left behind it cannot get into the number.
    TrimAtNul(digits);
    digits = Trim(digits);
    std::string code;
    std::int32_t number = 0;
    // Exactly six digits are needed, which makes the new code nine characters: 461212 becomes
    // 000461212, 700001 becomes 010700001 and 009999 becomes 990009999. The boundaries themselves,
    // 9999 and 699999, fall into the lower range.
    if (digits.size() == 6 && IsDigits(digits) && TryStrToInt(digits, number))
        code = std::string(number > 699999 ? "01" : number > 9999 ? "00" : "99") + "0" + digits;
    else
        code = digits;  // not an old number: kept as it is
    // Cleared before the copy so that a code shorter than nine characters ends in NULs, as do the
    // bytes past the copied old record.
    std::fill(NewRecord.begin(), NewRecord.end(), std::uint8_t{0});
    std::memcpy(NewRecord.data(), code.data(), std::min<std::size_t>(code.size(), 9));
    // The code field grows from six to nine characters, so everything after it moves three bytes
    // up with its content unchanged.
    std::memcpy(NewRecord.data() + 9, OldRecord.data() + 6, kOldPatternRecordSize - 6);
}


// ---- Text indexes ----------------------------------------------------------------------------

std::string TextIndexCountLine(std::int64_t count) { return FormatIntWidth(count, 7); }

// The count line must be a valid number, but the entries are taken from the lines that are there,
// so a count that is too low or too high does not fail the read. The order of the file is kept.
TIndexes ReadTextIndex(const std::string& fileName) {
    const std::vector<std::string> lines = SplitLines(ReadWholeFile(fileName));
    if (lines.empty() || Trim(lines[0]).empty()) throw ParseError(FillRes(Res::DbNoDataInIndexFile, {fileName}));
    std::int32_t count = 0;
    if (!TryStrToInt(Trim(lines[0]), count) || count < 0)
        throw ParseError(FillRes(Res::DbErrorInIndexFile, {fileName}));
    TIndexes entries;
    // Limited by the number of lines, so a wrong, huge count cannot ask for a huge allocation.
    entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), lines.size()));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (line.empty()) continue;
        // Split at the first blank, so a key may hold blanks itself: "123 IRON OXIDE" gives record
        // 123 and key "IRON OXIDE". A line with a number alone gives an empty key.
        const std::size_t blank = line.find(' ');
        TIndexedString e;
        if (!TryStrToInt(line.substr(0, blank), e.RecordNumber))
            throw ParseError(FillRes(Res::DbErrorInIndexFile, {fileName}));
        if (blank != std::string::npos) e.Key = line.substr(blank + 1);
        entries.push_back(std::move(e));
    }
    return entries;
}

namespace {

// A key as UpperCase1252 leaves it (the letters that have an upper case in Windows-1252).
bool IsUpperCaseKey(std::string_view Key) {
    for (const char c : Key) {
        const auto b = static_cast<unsigned char>(c);
        // 0xF7 is the division sign in the middle of the small letters. The letters at 0x9A, 0x9C,
        // 0x9E and 0xFF lie outside that range and are tested one by one. Sharp s (0xDF) has no
        // capital in Windows-1252 and passes.
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7) || b == 0x9A || b == 0x9C || b == 0x9E ||
            b == 0xFF)
            return false;
    }
    return true;
}

// The record number of an entry line: the digits alone quickly, anything else as the number
// reader takes it.
bool EntryRecordNumber(std::string_view Text, std::int32_t& Value) {
    // Nine digits reach at most 999999999, which fits 32 bits, so the loop needs no overflow test.
    // Longer or signed numbers go to TryStrToInt.
    if (!Text.empty() && Text.size() <= 9 && IsDigits(Text)) {
        std::int32_t v = 0;
        for (const char c : Text) v = v * 10 + (c - '0');
        Value = v;
        return true;
    }
    return TryStrToInt(Text, Value);
}

}  // namespace

// Fresh objects take the place of the old ones because clear() would keep the memory of a large
// index allocated.
void TTextIndexBlock::Clear() {
    text_ = std::string();
    entries_ = std::vector<Entry>();
    loaded_ = false;
}

// The file stays in one buffer and each entry holds the offset and length of its key in it, which
// spares a string for each key. The old content is dropped first and loaded_ is set last, so a
// read that throws leaves the block marked as not loaded.
void TTextIndexBlock::Read(const std::string& fileName) {
    Clear();
    {
        // One read into a buffer of the file's size (no stream copies).
        std::ifstream in(fileName, std::ios::binary);
        if (!in) FailFileIO(errno ? errno : ENOENT, fileName);
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(fileName, ec);
        // When the size cannot be had, the text is read through a stream instead.
        if (!ec) {
            text_.resize(static_cast<std::size_t>(size));
            in.read(text_.data(), static_cast<std::streamsize>(text_.size()));
            // Cut to what was really read, in case the file became shorter after its size was
            // taken.
            text_.resize(static_cast<std::size_t>(in.gcount()));
        } else {
            text_ = ReadWholeFile(fileName);
        }
    }
    // The views skip a byte order mark, but the entry offsets are counted from the start of text_,
    // mark included.
    const std::string_view text = WithoutByteOrderMark(text_);
    const char* p = text.data();
    const char* const end = text.data() + text.size();
    // The next line as the line readers split them: it ends at the first CR or LF, and CR LF,
    // CR or LF end it.
    const auto nextLine = [&p, end]() {
        // The LF is found first and limits the search for a CR, so a CR alone before it still ends
        // the line. The callers make sure that p is before end.
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!lf) lf = end;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(lf - p)));
        const std::string_view line(p, static_cast<std::size_t>((cr ? cr : lf) - p));
        if (cr) p = (cr + 1 < end && cr[1] == '\n') ? cr + 2 : cr + 1;
        else p = lf < end ? lf + 1 : end;
        return line;
    };
    if (text.empty()) throw ParseError(FillRes(Res::DbNoDataInIndexFile, {fileName}));
    const std::string_view first = TrimView(nextLine());
    std::int32_t count = 0;
    if (first.empty()) throw ParseError(FillRes(Res::DbNoDataInIndexFile, {fileName}));
    if (!TryStrToInt(first, count) || count < 0) throw ParseError(FillRes(Res::DbErrorInIndexFile, {fileName}));
    // An entry takes at least two bytes, a digit and a line end, so half the text size bounds the
    // reservation when the count line is wrong.
    entries_.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), text.size() / 2 + 1));
    bool ordered = true;
    std::string_view previous;
    while (p < end) {
        const std::string_view trimmed = TrimView(nextLine());
        if (trimmed.empty()) continue;
        const std::size_t blank = trimmed.find(' ');
        Entry e;
        if (!EntryRecordNumber(trimmed.substr(0, blank), e.record))
            throw ParseError(FillRes(Res::DbErrorInIndexFile, {fileName}));
        const std::string_view key = blank == std::string_view::npos ? std::string_view() : trimmed.substr(blank + 1);
        // A line without a blank has a key view with a null pointer, from which no offset can be
        // computed; empty keys take offset 0.
        e.offset = key.empty() ? 0 : static_cast<std::size_t>(key.data() - text_.data());
        e.length = static_cast<std::uint32_t>(key.size());
        // Equal neighbours count as ordered. The comparison of string views goes by unsigned
        // bytes, the same order that SortTextIndex makes and LowerBound searches in.
        if (ordered && (!IsUpperCaseKey(key) || (!entries_.empty() && key < previous))) ordered = false;
        previous = key;
        entries_.push_back(e);
    }
    if (!ordered) {
        // Changed by hand: put in order as the sorted index files are.
        TIndexes sorted;
        sorted.reserve(entries_.size());
        // The keys are copied out because Key() reads from text_, which is emptied below.
        for (std::size_t i = 0; i < entries_.size(); ++i) sorted.push_back({std::string(Key(i)), entries_[i].record});
        SortTextIndex(sorted);
        text_.clear();
        entries_.clear();
        for (const TIndexedString& e : sorted) {
            // The offset is the length of the text before the key is added. The rebuilt buffer
            // holds keys alone, without numbers or line ends.
            entries_.push_back({text_.size(), static_cast<std::uint32_t>(e.Key.size()), e.RecordNumber});
            text_ += e.Key;
        }
    }
    loaded_ = true;
}

// The first entry whose key is not less than Wanted, or the number of entries when there is none.
// With AB, AC, AC, B and Wanted AC the result is 1, the first of the equal keys. Wanted must be in
// upper case like the keys, or the search lands in the wrong place.
std::size_t TTextIndexBlock::LowerBound(std::string_view Wanted) const {
    std::size_t low = 0, high = entries_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Key(middle) < Wanted) low = middle + 1;
        else high = middle;
    }
    return low;
}

void SortTextIndex(TIndexes& entries) {
    // Upper case comes before the sort, since it can change the order. Entries with equal keys end
    // up in no fixed order, as std::sort is not stable.
    for (TIndexedString& e : entries) e.Key = UpperCase1252(e.Key);
    std::sort(entries.begin(), entries.end(), [](const TIndexedString& a, const TIndexedString& b) {
        // byte order: compare as unsigned characters
        return std::lexicographical_compare(a.Key.begin(), a.Key.end(), b.Key.begin(), b.Key.end(),
                                            [](char x, char y) {
                                                // Where char is signed, letters above 0x7F would
                                                // otherwise sort before "A" and the binary search
                                                // would miss them.
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    });
}

// Writes the entries in the order given; sorting is left to the caller. A key must not contain CR
// or LF, which would split its line when read back.
void WriteTextIndex(const std::string& fileName, const TIndexes& entries) {
    std::string text;
    text.reserve(entries.size() * 24 + 16);
    text += TextIndexCountLine(static_cast<std::int64_t>(entries.size()));
    text += "\r\n";
    for (const TIndexedString& e : entries) {
        text += IntToStr(e.RecordNumber);
        text += ' ';
        text += e.Key;
        text += "\r\n";
    }
    WriteTextFile(fileName, text);
}

// Adds the entry at the end of an existing index, out of order, so the file needs
// SortTextIndexFile afterwards. A missing file is an error here.
void AppendTextIndexEntry(const std::string& fileName, std::int32_t recordNumber, std::string_view key) {
    RecordFile f;
    f.Open(fileName, true);
    // Seven bytes are the width that TextIndexCountLine writes, so the count can be replaced in
    // place without moving the entries.
    std::array<std::uint8_t, 7> head{};
    if (f.ReadSome(0, head) < head.size()) throw Exception(FillRes(Res::DbNoDataInIndexFile, {fileName}));
    std::int32_t count = 0;
    if (!TryStrToInt(Trim(std::string(head.begin(), head.end())), count) || count < 0)
        throw Exception(FillRes(Res::DbErrorInIndexFile, {fileName}));
    // 9999999 is the largest count of seven digits; one more would run over the line end behind
    // it.
    if (count >= 9999999) throw Exception(FillRes(Res::DbIndexFileFull, {fileName}));
    std::string line = IntToStr(recordNumber) + " " + std::string(key) + "\r\n";
    // A file whose last line lacks its end gets one first.
    const std::int64_t size = f.Size();
    std::array<std::uint8_t, 1> last{};
    if (size > 0 && f.ReadSome(size - 1, last) == 1 && last[0] != '\n') line = "\r\n" + line;
    // The entry goes in before the count. If the second write fails, the count is one too low,
    // which the readers accept because they go by the lines.
    f.Append(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    const std::string countLine = TextIndexCountLine(count + 1);
    f.WriteAt(0, std::span(reinterpret_cast<const std::uint8_t*>(countLine.data()), countLine.size()));
    f.Close();
}

// A missing index is made as an empty one. One that cannot be read or parsed gives false and is
// left untouched, while a failure to write still throws.
bool SortTextIndexFile(const std::string& fileName) {
    std::error_code ec;
    if (!fs::exists(fileName, ec)) {
        WriteTextIndex(fileName, {});
        return true;
    }
    TIndexes entries;
    try {
        entries = ReadTextIndex(fileName);
    } catch (const ParseError&) {
        return false;
    } catch (const IOError&) {
        return false;
    }
    SortTextIndex(entries);
    WriteTextIndex(fileName, entries);
    return true;
}

// ---- Subfiles and codes ----------------------------------------------------------------------

const std::array<std::string_view, 32>& DefaultSubfiles() { return kDefaultSubfiles; }

// Without "=" the whole entry is the name, because find then gives npos and substr takes
// everything.
std::string EntryName(std::string_view entry) {
    const std::size_t eq = entry.find('=');
    return std::string(entry.substr(0, eq));
}

// Cut at the first "=", so a value may contain further ones. An entry without "=" has an empty
// value.
std::string EntryValue(std::string_view entry) {
    const std::size_t eq = entry.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(entry.substr(eq + 1));
}

std::vector<std::string> ReadNameValueList(const std::string& fileName) {
    std::vector<std::string> list;
    for (std::string& line : SplitLines(ReadWholeFile(fileName)))
        if (!Trim(line).empty()) list.push_back(std::move(line));
    return list;
}

std::vector<std::string> ReadSubfileList(const std::string& fileName) {
    std::vector<std::string> list = ReadNameValueList(fileName);
    // A shorter list is accepted as long as it matches the start of the defaults. This test also
    // keeps the index in the loop below within the table.
    if (list.size() > kDefaultSubfiles.size()) throw Exception(ResText(Res::DbIncorrectSubfileEntry));
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!SameText(Trim(EntryName(list[i])), EntryName(kDefaultSubfiles[i])))
            throw Exception(ResText(Res::DbIncorrectSubfileEntry));
    return list;
}

// The first match wins, whatever its letter case. A missing name and an entry with an empty value
// both give an empty string.
std::string NameValueLookup(const std::vector<std::string>& list, std::string_view Name) {
    for (const std::string& entry : list)
        if (SameText(EntryName(entry), Name)) return EntryValue(entry);
    return {};
}

bool ReadTextFileLines(const std::string& fileName, std::vector<std::string>& lines, int& osCode) {
    try {
        // The assignment follows a successful read, so on an I/O error the caller's lines keep
        // their old content. osCode is set in that case alone.
        lines = SplitLines(ReadWholeFile(fileName));
        return true;
    } catch (const IOError& e) {
        osCode = e.osCode();
        return false;
    }
}

// ---- Line files ------------------------------------------------------------------------------

std::vector<std::string> ReadLineRecords(const std::string& fileName, std::int32_t First, std::int32_t Count) {
    std::vector<std::string> lines;
    // A First of -1, which AppendLineRecords returns for no lines, gives an empty list here
    // without opening the file.
    if (First < 0 || Count <= 0) return lines;
    RecordFile f;
    f.Open(fileName, false);
    const std::int64_t size = f.Size();
    // The division leaves out a partial last record. With ten records, First 8 and Count 5 the
    // result is two lines; a First past the end makes this negative and gives none.
    const std::int64_t available = size / static_cast<std::int64_t>(kLineRecordSize) - First;
    const std::int64_t n = std::min<std::int64_t>(Count, std::max<std::int64_t>(available, 0));
    if (n <= 0) return lines;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * kLineRecordSize);
    f.ReadAt(static_cast<std::int64_t>(First) * kLineRecordSize, bytes);
    lines.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        std::string line(reinterpret_cast<const char*>(bytes.data() + i * kLineRecordSize), kLineRecordSize);
        // Removes the padding of AppendLineRecords; blanks that ended the original line go with
        // it.
        lines.push_back(TrimRight(line));
    }
    return lines;
}

std::int32_t AppendLineRecords(const std::string& fileName, const std::vector<std::string>& lines) {
    // No file is opened or created for an empty list.
    if (lines.empty()) return -1;
    RecordFile f;
    f.Open(fileName, true, true);
    const std::int64_t size = f.Size();
    // A partial last record (a damaged file) is left behind: new records start on a boundary.
    const std::int64_t first = (size + kLineRecordSize - 1) / static_cast<std::int64_t>(kLineRecordSize);
    std::string bytes;
    bytes.reserve(lines.size() * kLineRecordSize);
    for (const std::string& line : lines) {
        // Text beyond the record size is cut off, so longer text must be split into lines before
        // the call. Shorter lines are filled with blanks.
        std::string padded = line.substr(0, kLineRecordSize);
        padded.resize(kLineRecordSize, ' ');
        bytes += padded;
    }
    f.WriteAt(first * static_cast<std::int64_t>(kLineRecordSize),
              std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    f.Close();
    // The number of the first new record, counted from 0, which ReadLineRecords takes as First.
    return static_cast<std::int32_t>(first);
}

// ---- Folder-level routines -------------------------------------------------------------------

std::string DatabaseFilePath(const std::string& Folder, const char* Name) {
    const std::string folder = WithTrailingSeparator(Folder);
    std::error_code ec;
    // The exact name is tried first, which avoids a directory scan in the usual case. The scan
    // serves file systems that tell upper and lower case apart; with no match the exact name is
    // returned, so callers can create the file or report it.
    if (fs::exists(folder + Name, ec)) return folder + Name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (SameText(file, Name)) return folder + file;
    }
    return folder + Name;
}

// True when each main file is present as a regular file, whatever its letter case. An error while
// listing the folder gives false.
bool ReferenceDatabaseExists(const std::string& Folder) {
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(Folder, ec)) return false;
    std::array<bool, pdb::kMainFiles.size()> found{};
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, since a failed test of one file must not end the loop over the
        // folder.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        for (std::size_t i = 0; i < pdb::kMainFiles.size(); ++i)
            if (SameText(name, pdb::kMainFiles[i])) found[i] = true;
    }
    return !ec && std::all_of(found.begin(), found.end(), [](bool f) { return f; });
}

void CheckDatabaseFolder(const std::string& Folder) {
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(Folder, ec)) throw Exception(FillRes(Res::DbFolderDoesntExist, {Folder}));
    // Descriptions by position, so they must stay in the order of pdb::kMainFiles and as many; the
    // first missing file ends the check.
    static constexpr Res kWhat[] = {Res::DbMainFile0, Res::DbMainFile1, Res::DbMainFile2,
                                    Res::DbMainFile3, Res::DbMainFile4, Res::DbMainFile5,
                                    Res::DbMainFile6, Res::DbMainFile7, Res::DbMainFile8};
    for (std::size_t i = 0; i < pdb::kMainFiles.size(); ++i) {
        std::error_code fileEc;
        if (!fs::is_regular_file(DatabaseFilePath(Folder, pdb::kMainFiles[i]), fileEc))
            throw Exception(FillRes(Res::DbFolderDoesntContain, {Folder, ResText(kWhat[i])}));
    }
}

std::int64_t GetFileSizeBytes(const std::string& Path) {
    std::error_code ec;
    const auto size = fs::file_size(Path, ec);
    // -1 tells a missing or unreadable file from an empty one.
    return ec ? -1 : static_cast<std::int64_t>(size);
}

std::int32_t GetDatabaseSizeKB(const std::string& Folder) {
    if (!ReferenceDatabaseExists(Folder)) return 0;
    double total = 0;
    for (const char* name : pdb::kAllFiles) {
        const std::int64_t size = GetFileSizeBytes(DatabaseFilePath(Folder, name));
        // Each file is rounded by itself before adding: two files of 700 bytes count as 2 KB,
        // though their sum would round to 1. Files that are absent add nothing.
        if (size >= 0) total += RoundHalfEven(static_cast<double>(size) / 1024.0);
    }
    return RoundToInt32(total);
}

// Replaces whatever database files the folder holds, so a caller who wants to keep them must copy
// them first. Other files in the folder stay.
void CreateEmptyDatabase(const std::string& Folder, const std::string& Identifier) {
    const std::string folder = WithTrailingSeparator(Folder);
    std::error_code ec;
    for (const char* name : pdb::kAllFiles) {
        // The lookup also finds a name in different letter case, which would otherwise stay beside
        // the new file.
        const std::string path = DatabaseFilePath(folder, name);
        if (fs::exists(path, ec) && !fs::remove(path, ec)) FailFileIO(ec.value(), path);
    }
    fs::create_directories(folder, ec);
    // The folder itself is tested, since create_directories returns false for one that already
    // exists.
    if (!fs::is_directory(folder)) FailFileIO(ec ? ec.value() : ENOTDIR, folder);

    std::array<std::uint8_t, kPatternRecordSize> header{};
    TDatabaseHeader h;
    h.Version = kCurrentDatabaseVersion;
    h.Identifier = Identifier.substr(0, 30);
    EncodeDatabaseHeader(h, header);
    // Built from iterators because the record contains zero bytes, at which a C string would end.
    WriteTextFile(folder + pdb::kReferenceDatabase, std::string(header.begin(), header.end()));
    for (const char* name : {pdb::kComment, pdb::kLiterature, pdb::kCodes, pdb::kStrongestLines})
        WriteTextFile(folder + name, "");
    for (const char* name : pdb::kTextIndexes) WriteTextIndex(folder + name, {});
    std::string subfiles;
    // ReadSubfileList accepts the start of the table, so fewer than all entries may be written,
    // but kDefaultSubfilesWritten must not exceed the table's 32.
    for (int i = 0; i < kDefaultSubfilesWritten; ++i) {
        subfiles += kDefaultSubfiles[static_cast<std::size_t>(i)];
        subfiles += "\r\n";
    }
    WriteTextFile(folder + pdb::kSubfiles, subfiles);
}

// ---- RecordFile ------------------------------------------------------------------------------

void FailDamagedFile(const std::string& fileName) { throw Exception(FillRes(Res::DbDamagedFile, {fileName})); }

void RecordFile::Open(const std::string& fileName, bool Writable, bool Create) {
    Close();
    // Cleared so that the ENOENT test below sees the result of this fopen and not an older error.
    errno = 0;
    file_ = std::fopen(fileName.c_str(), Writable ? "r+b" : "rb");
    // "w+b" empties a file, so it is used just when the first attempt found none; "r+b" keeps the
    // content.
    if (!file_ && Writable && Create && errno == ENOENT) file_ = std::fopen(fileName.c_str(), "w+b");
    if (!file_) FailFileIO(errno ? errno : ENOENT, fileName);
    writable_ = Writable;
    name_ = fileName;
}

void RecordFile::Close() {
    writePos_ = -1;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Reads and writes share one stream, and C requires a repositioning when switching between them;
// this call provides it. writePos_ is forgotten because the stream no longer stands behind the
// last write.
void RecordFile::Seek(std::int64_t offset) {
    QV_ASSERT(file_ != nullptr, "Record file not open");
    writePos_ = -1;
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) FailFileIO(errno ? errno : EIO, name_);
}

std::int64_t RecordFile::Size() {
    QV_ASSERT(file_ != nullptr, "Record file not open");
    // Measuring moves the stream to its end, so the next WriteAt has to seek again.
    writePos_ = -1;
    if (std::fseek(file_, 0, SEEK_END) != 0) FailFileIO(errno ? errno : EIO, name_);
    const long size = std::ftell(file_);
    if (size < 0) FailFileIO(errno ? errno : EIO, name_);
    return size;
}

// A short count at the end of the file is a normal result here; callers that need all bytes use
// ReadAt.
std::size_t RecordFile::ReadSome(std::int64_t offset, std::span<std::uint8_t> bytes) {
    Seek(offset);
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file_);
    if (n < bytes.size() && std::ferror(file_)) {
        // The error mark would otherwise stay on the stream and make a later short read look like
        // a failure.
        std::clearerr(file_);
        FailFileIO(errno ? errno : EIO, name_);
    }
    return n;
}

void RecordFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> bytes) {
    if (ReadSome(offset, bytes) != bytes.size()) FailDamagedFile(name_);
}

void RecordFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    // writePos_ is where the last write ended. After 80 bytes at offset 0 it is 80, and a write at
    // 80 follows without a seek. The test for a negative offset is needed because -1 stands for an
    // unknown position and would match an offset of -1.
    if (offset != writePos_ || offset < 0) Seek(offset);
    // Unknown until the write has succeeded, so that a retry after a failure seeks first.
    writePos_ = -1;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) FailFileIO(errno ? errno : EIO, name_);
    writePos_ = offset + static_cast<std::int64_t>(bytes.size());
}

void RecordFile::Append(std::span<const std::uint8_t> bytes) {
    QV_ASSERT(file_ != nullptr, "Record file not open");
    // Left unknown after the append, so a following WriteAt positions itself, as
    // AppendTextIndexEntry needs for its count line.
    writePos_ = -1;
    if (std::fseek(file_, 0, SEEK_END) != 0) FailFileIO(errno ? errno : EIO, name_);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) FailFileIO(errno ? errno : EIO, name_);
}

void RecordFile::Flush() {
    // Written bytes can wait in the stream's buffer, so a full disk may show up here and not in
    // WriteAt. Without an open file this does nothing.
    if (file_ && std::fflush(file_) != 0) FailFileIO(errno ? errno : EIO, name_);
}

}  // namespace qv
