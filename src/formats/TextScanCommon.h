#pragma once
// What the readers and writers of the text scan formats of other programs (GSAS, Seifert and
// plain .ASC, .DFA, the Rietveld-program and X-Y files) share beyond ScanFileConventions.h.
// Lines and free-format numbers are read with the helpers of DocumentText.h (ReadDocLine,
// ReadDocInteger, ReadDocReal), which read CR LF and LF alike.
#include <cstdint>
#include <ios>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/DynamicArrays.h"
#include "formats/ScanFileConventions.h"

namespace qv {

// Skips blanks, line ends and other control characters (what separates the items of a
// free-format number list) and tells whether the file ends there. A reader asks it before each
// item, so a file that ends early ends the list instead of yielding a phantom 0.
bool AtEndOfItems(std::istream& F);
// The same, telling in NewLine whether a line end was among what it skipped (the next item
// starts a line of its own).
bool AtEndOfItems(std::istream& F, bool& NewLine);

// A line of a block of counts: where it starts, how many items it holds, and whether it is a
// line of its own (not the header's line, whose first items are the header's).
struct CountBlockLine {
    std::streampos Start;
    std::size_t Items = 0;
    bool OwnLine = true;
};

// A block of counts whose lines a writer may wrap at any width ends early: it keeps the counts
// it holds, except in the one case that leaves no doubt that a line lost counts and every count
// after it moved: every line but the last holds as many items as the widest line, except one
// line (not the last) that holds fewer, and what it lacks is exactly what the block lacks of the
// items its header gives. Then the file is refused naming that line (RefuseDamagedCountLine). A
// line the block shares with its header is left out of the comparison. Items: the items read;
// Expected: the items the header gives, negative when it gives none.
void RefuseLineThatLostCounts(std::istream& F, const std::vector<CountBlockLine>& Lines, std::int64_t Items,
                              std::int64_t Expected);

// A free-format block of counts read item by item, its lines of any width. The reader asks Next
// before each item and calls Counted after each item it took; End applies
// RefuseLineThatLostCounts to the block's lines.
class FreeCountLines {
public:
    // AtLineStart: the block starts at the start of a line (else its first items share the
    // header's line).
    explicit FreeCountLines(std::istream& F, bool AtLineStart = true) : f_(F), atLineStart_(AtLineStart) {}
    // Skips to the next item (AtEndOfItems); false at the end of the file.
    bool Next() {
        bool newLine = false;
        if (AtEndOfItems(f_, newLine)) return false;
        if (newLine || lines_.empty()) StartLine(newLine || atLineStart_);
        return true;
    }
    void Counted() { ++lines_.back().Items; }
    // Where the first item of the line of the item Next skipped to starts (the line a refusal
    // of that item names).
    std::streampos LineStart() const { return lines_.back().Start; }
    // Items: the items read; Expected: the items the header gives, negative when it gives none.
    void End(std::int64_t Items, std::int64_t Expected) const { RefuseLineThatLostCounts(f_, lines_, Items, Expected); }

private:
    void StartLine(bool OwnLine);

    std::istream& f_;
    bool atLineStart_;
    std::vector<CountBlockLine> lines_;
};

// The items of a line, separated by blanks and other control characters (views of the line).
std::vector<std::string_view> LineItems(std::string_view Line);

// Whether every count of Counts lies within Lowest..Highest, the counts a writer's fixed-width
// field can hold with the separation its readers need. When one does not: an error box
// "Counts outside the range <Lowest> to <Highest> cannot be stored in this file format. The
// file was not written.", Status 99 and false; the caller writes nothing.
bool CountsFitField(const TDynamicIntegerarray& Counts, std::int32_t Lowest, std::int32_t Highest,
                    std::int32_t& Status);

// The fewest decimals from Decimals up to MostDecimals with which Value, written in fixed
// notation and read back, is the same single-precision number (a step of 0.02 keeps its
// Decimals, a detector's step of 0.0155922 takes 7); MostDecimals when none is.
int DecimalsKeepingValue(double Value, int Decimals, int MostDecimals);

// Value right-aligned in Width characters with Decimals decimals, or with as many more as it
// takes to keep the value while Blanks blanks still stand before it: the fixed-width header
// fields whose readers take the scan's range from them.
std::string FixedWidthKeepingValue(double Value, int Width, int Decimals, int Blanks = 1);

}  // namespace qv
