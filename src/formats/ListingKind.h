#pragma once
// Tells apart the text files that share an extension with files of other programs (.LIS, .LST,
// .ASC and the X-Y extensions) by their first three lines. The opener picks the reader by the
// kind: for example kind 7 sends an .ASC file to ImportSeifertASC, any other kind to ImportASC.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Kinds of DetectListingKind.
inline constexpr std::int32_t kListingKindUnknown = -1;         // no rule matched, or not opened
inline constexpr std::int32_t kListingKindBrukerLST = 1;        // line 1 begins with "1"
inline constexpr std::int32_t kListingKindRietveld = 2;         // line 2 holds "RIETVELD" in columns 2-9
inline constexpr std::int32_t kListingKindRawDataListing = 3;   // a line begins with " RAW DATA FILE"
inline constexpr std::int32_t kListingKindConditions = 4;       // line 2 begins with "CONDIT"
inline constexpr std::int32_t kListingKindDotted = 5;           // line 1 holds "." in columns 18 and 26
inline constexpr std::int32_t kListingKindQuestionMark = 6;     // a line begins with "?"
inline constexpr std::int32_t kListingKindSeifertASC = 7;       // line 1 is the "zero page" banner

// The first line of a Seifert .ASC file.
inline constexpr const char* kSeifertZeroPageBanner =
    "*********************************** zero page **********************************";

// Kind := the kind of the file by the rules above, tested line by line in the order line 1
// (banner, "?", " RAW DATA FILE", "1", the dots), line 2 ("?", " RAW DATA FILE", "RIETVELD",
// "CONDIT"), line 3 ("?", " RAW DATA FILE"); the last rule that matches wins, and missing lines
// read as empty. A file that cannot be opened gives -1 and the error box of the system's text
// for its code (OpenTextFile).
void DetectListingKind(const std::string& FileName, std::int32_t& Kind);

// The kind of a file whose bytes the opener has read already, by the same rules.
std::int32_t ListingKindOfBytes(std::string_view Bytes);

// The opener's use of it: a file that cannot be opened is reported with its OS code (Status,
// error box) and gives false, not an unknown kind.
bool ListingKindOfFile(const std::string& FileName, std::int32_t& Kind, std::int32_t& Status);

// The opener's refusal of a kind its extension does not read: a warning with Text, Status 99.
void RefuseListingKind(const std::string& Text, std::int32_t& Status);

}  // namespace qv
