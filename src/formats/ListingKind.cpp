/*
 * Sorts listings by their first three lines. DetectKind holds the rules for both a file and bytes
 * in memory; it assigns a kind only on a match, so its callers set the unknown kind first. Later
 * matches overwrite earlier ones, which makes the order of the tests part of the result.
 */
#include "formats/ListingKind.h"

#include "core/Notifier.h"
#include "core/TextLines.h"

#include <fstream>
#include <string_view>

#include "formats/DocumentText.h"
#include "formats/ScanFileConventions.h"

namespace qv {

namespace {

bool BeginsWith(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

// Columns are 1-based.
bool HoldsAt(std::string_view line, std::size_t column, std::string_view text) {
    // The length is tested first because substr throws when it starts beyond the end; a dot in
    // column 18 needs at least 18 characters.
    return line.size() >= column - 1 + text.size() && line.substr(column - 1, text.size()) == text;
}

// The tests every one of the three lines takes.
void CommonTests(std::string_view line, std::int32_t& kind) {
    if (BeginsWith(line, "?")) kind = kListingKindQuestionMark;
    if (BeginsWith(line, " RAW DATA FILE")) kind = kListingKindRawDataListing;
}

void DetectKind(std::istream& Source, std::int32_t& Kind) {
    TextInputStream F(*Source.rdbuf());
    const std::string line1 = ReadDocLine(F);
    if (line1 == kSeifertZeroPageBanner) Kind = kListingKindSeifertASC;
    CommonTests(line1, Kind);
    if (BeginsWith(line1, "1")) Kind = kListingKindBrukerLST;
    // A first line that begins with "1" and has both dots ends as kind 5, not 1.
    if (HoldsAt(line1, 18, ".") && HoldsAt(line1, 26, ".")) Kind = kListingKindDotted;

    const std::string line2 = ReadDocLine(F);
    CommonTests(line2, Kind);
    if (HoldsAt(line2, 2, "RIETVELD")) Kind = kListingKindRietveld;
    if (BeginsWith(line2, "CONDIT")) Kind = kListingKindConditions;

    CommonTests(ReadDocLine(F), Kind);
}

}  // namespace

void DetectListingKind(const std::string& FileName, std::int32_t& Kind) {
    Kind = kListingKindUnknown;
    std::ifstream F;
    std::int32_t status = 0;
    if (!OpenTextFile(FileName, F, status)) return;
    DetectKind(F, Kind);
}

std::int32_t ListingKindOfBytes(std::string_view Bytes) {
    std::int32_t kind = kListingKindUnknown;
    ByteInputStream F(Bytes);
    DetectKind(F, kind);
    return kind;
}

bool ListingKindOfFile(const std::string& FileName, std::int32_t& Kind, std::int32_t& Status) {
    {
        // Opened only to get the failure into Status, which DetectListingKind keeps to itself; the
        // block closes it before the file is opened again.
        std::ifstream probe;
        if (!OpenTextFile(FileName, probe, Status)) return false;
    }
    DetectListingKind(FileName, Kind);
    return true;
}

void RefuseListingKind(const std::string& Text, std::int32_t& Status) {
    ShowWarning(Text);
    Status = kStatusRefused;
}

}  // namespace qv
