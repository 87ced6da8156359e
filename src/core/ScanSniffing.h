#pragma once
// Sniffing of text scans: angle/count lines and whether their step is constant.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace qv {

// Reads lines from `f` until one holds a real followed by an integer ("10.02  1534") and
// returns them; at the end of the stream without such a line, `angle` is -999 and `count`
// keeps its value.
void ReadAngleCountLine(float& angle, std::int32_t& count, std::istream& f);
// Guesses from its first 20 angle/count lines whether a text file is a scan with a constant
// step. False when the file is missing, is no regular file or cannot be opened. Its rule (steps
// equal when rounded to 0.001°, from the fifth line on) is the opener's documented warning and
// stays as it is; the format readers that tell gaps and steps from their positions share a grid
// check of their own, which allows for the decimals the positions are written with.
bool HasConstantStepSize(const std::string& fileName);

}  // namespace qv
