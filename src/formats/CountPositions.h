#pragma once
// Blocks of counts whose lines, or groups of a line, begin with the position of their first
// count (.PD3 and JCAMP-DX lines, .LST groups). The position tells a line that is merely shorter
// than the others from one that lost counts, so the lines of a block may differ in length; a
// line that lost counts, or gained some, puts the position after it off the count it belongs to.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

#include "core/MeasurementParameter.h"
#include "formats/ScanFileConventions.h"
#include "formats/TextScanCommon.h"

namespace qv {

// A block of counts that ended (with its file) after Read of the Count counts its header gives:
// the scan keeps the counts read and ends with the last of them; nothing is made up for the rest.
// A warning says so when enough counts remain for a scan.
void KeepCountsRead(TMeasurementParameter& Scan, std::int64_t Read, std::int64_t Count);

// Half a unit of the last decimal of a number as written ("10.02": 0.005; "10": 0.5).
double HalfLastDecimal(std::string_view Number);

// A position as TryStrToFloatPoint reads it, with HalfLastDecimal of its text as Half; false
// (both left as they were) when the text does not convert. Read for every group of a block, so
// the usual short fixed-point text is read in one scan of its digits.
bool TryStrToPosition(std::string_view Text, double& Position, double& Half);

class PositionedCountLines {
public:
    // Step: the position step from one count to the next. Positions tell one count from the
    // next where their rounding stays within half a step, or where their last decimal divides
    // the step (written with two decimals at a step of 0.01 or 0.02, every position is exact).
    // Where they cannot, they still tell a position far off the next count's (a line overwritten
    // by other digits). AlikeWithoutPositions: where the positions cannot tell one count from
    // the next, a block that ends short of its header's counts is held to the rule of
    // RefuseLineThatLostCounts (EndedShort); else such lines are not compared.
    explicit PositionedCountLines(double Step, bool AlikeWithoutPositions = false)
        : step_(Step), alike_(AlikeWithoutPositions) {}

    // The next line or group of the block: it starts at LineStart in F, begins with Position
    // (written with Half as half a unit of its last decimal, in the units of Position) and holds
    // Counts counts. When Position is not the position of the count after those of the line or
    // group before (that one lost counts, or holds too many), the file is refused naming this
    // line as the one whose position does not follow (RefusePositionBreak).
    void Next(std::istream& F, std::streampos LineStart, double Position, double Half, std::size_t Counts);

    // A line after the block's last count that begins with Position (written with Half): where
    // the positions tell one count from the next, one off the count after the block refuses the
    // file as Next does (the block's last line held counts too many or too few). Where they
    // cannot, nothing is refused: the line may be counts beyond the header's, not a position.
    void LineAfterBlock(std::istream& F, std::streampos LineStart, double Position, double Half) const;

    // The block ended (with its file) after Read of the Count counts its header gives: with
    // AlikeWithoutPositions, where some positions could not tell the counts apart, a line that
    // lost exactly the missing counts among lines of one width refuses the file.
    void EndedShort(std::istream& F, std::int64_t Read, std::int64_t Count) const;
    // The block held the header's counts and Surplus more on its last line: with
    // AlikeWithoutPositions, where some positions could not tell the counts apart, one line
    // before the last wider by exactly the surplus than the others, which are alike, holds
    // counts too many and refuses the file.
    void EndedLong(std::istream& F, std::int64_t Surplus) const;

    // A label line that stands at Label in F after Read of the Count counts the block's header
    // gives refuses the file naming the label: the end label (End) as where the counts end
    // (RefuseCountsEndedEarly), any other as a line that holds no counts. The positions showed
    // every line before it in its place, so the last of them is merely the last: a file that ends
    // early ends with a shorter line.
    [[noreturn]] void EndedAtLabel(std::istream& F, std::streampos Label, bool End, std::int64_t Read,
                                   std::int64_t Count) const;

    // Whether a line or group that begins with Position (written with Half) continues the block
    // read so far: the first one does, and so does any where the positions cannot tell one
    // count from the next but lie within their rounding of the next count's position. F is not
    // needed: nothing is refused.
    bool Continues(double Position, double Half) const;

private:
    double step_;
    bool alike_;
    bool untold_ = false;  // some positions could not tell the counts before them
    std::vector<CountBlockLine> lines_;  // with alike_
    bool started_ = false;
    double last_ = 0;        // the position the last line or group began with
    double lastHalf_ = 0;
    std::size_t lastCounts_ = 0;
    std::streampos lastLine_{};

    // The counts from the last line's start to Position, less those of the last line (0 where
    // Position continues the block); NaN where the positions cannot tell.
    double StepsOff(double Position, double Half) const;
    // Whether Position (written with Half) lies farther from the next count's position than
    // the rounding of the positions and the step allow.
    bool OutsideRounding(double Position, double Half) const;
};

}  // namespace qv
