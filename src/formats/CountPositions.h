#pragma once
// Blocks of counts whose lines, or groups of a line, begin with the position of their first
// count (.PD3 and JCAMP-DX lines, .LST groups). The position tells a line that is merely shorter
// than the others from one that lost counts, so the lines of a block may differ in length; a
// line that lost counts, or gained some, puts the position after it off the count it belongs to.
#include <cstddef>
#include <istream>
#include <string_view>

#include "formats/ScanFileConventions.h"

namespace qv {

// Half a unit of the last decimal of a number as written ("10.02": 0.005; "10": 0.5).
double HalfLastDecimal(std::string_view Number);

// A position as TryStrToFloatPoint reads it, with HalfLastDecimal of its text as Half; false
// (both left as they were) when the text does not convert. Read for every group of a block, so
// the usual short fixed-point text is read in one scan of its digits.
bool TryStrToPosition(std::string_view Text, double& Position, double& Half);

class PositionedCountLines {
public:
    // Step: the position step from one count to the next. AlikeWithoutPositions: where the
    // positions are written with too few decimals to tell one count from the next, the lines
    // are held to the rule of CountLineCheck instead (every line but the last as long as the
    // first); else such lines are not compared.
    explicit PositionedCountLines(double Step, bool AlikeWithoutPositions = false)
        : step_(Step), alike_(AlikeWithoutPositions) {}

    // The next line or group of the block: it starts at LineStart in F, begins with Position
    // (written with Half as half a unit of its last decimal, in the units of Position) and holds
    // Counts counts. When Position is not the position of the count after those of the line or
    // group before, the file is refused (RefuseDamagedCountLine) naming the line of that one:
    // it lost counts (the position lies beyond) or holds too many (it lies before).
    void Next(std::istream& F, std::streampos LineStart, double Position, double Half, std::size_t Counts);

    // The data ended before the count its header gives. A last line shorter than a line before
    // it, or the block's only line, lost counts: the file is refused naming it. Otherwise
    // nothing is said (whole lines are missing: the caller decides).
    void EndedEarly(std::istream& F) const;

private:
    double step_;
    bool alike_;
    CountLineCheck uniform_;
    bool started_ = false;
    double last_ = 0;        // the position the last line or group began with
    double lastHalf_ = 0;
    std::size_t lastCounts_ = 0;
    std::streampos lastLine_{};
    std::size_t longest_ = 0;  // the most counts of a line before the last
};

}  // namespace qv
