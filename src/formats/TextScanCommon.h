#pragma once
// What the readers and writers of the text scan formats of other programs (GSAS, Seifert and
// plain .ASC, .DFA, the Rietveld-program and X-Y files) share beyond ScanFileConventions.h.
// Lines and free-format numbers are read with the helpers of DocumentText.h (ReadDocLine,
// ReadDocInteger, ReadDocReal), which read CR LF and LF alike.
#include <cstdint>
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

// A free-format block of counts read item by item, whose lines hold the block's full set of
// counts each but the last (CountLineCheck): the reader asks Next before each item and calls
// Counted after each count item it took; at the end of the block, End checks the last line.
class CountItemLines {
public:
    explicit CountItemLines(std::istream& F, std::size_t Full = 0) : f_(F), check_(Full) {}
    // Skips to the next item (AtEndOfItems); false at the end of the file.
    bool Next() {
        bool newLine = false;
        if (AtEndOfItems(f_, newLine)) return false;
        if (newLine || !started_) StartLine();
        return true;
    }
    void Counted() { ++counts_; }
    void End();

private:
    void StartLine();

    std::istream& f_;
    CountLineCheck check_;
    std::streampos lineStart_{};
    std::size_t counts_ = 0;
    bool started_ = false;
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
