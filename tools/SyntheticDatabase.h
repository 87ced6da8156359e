#pragma once
// Synthetic reference databases for the benchmarks: N patterns with random but realistic line
// lists (20 to 80 lines, more of them at small d, one strongest line of 100 %, the rest spread
// over 0.5 to 100 %), formulas of one to five common elements with subfiles and quality marks.
// The same seed gives the same database.
#include <cstdint>
#include <string>

namespace qv {
class TReferencePattern;

namespace synthetic {

// Fills Pattern with synthetic pattern number n (1-based) of the seeded sequence: code
// 80-nnn-nnnn, chemical name, formula, cell, lines.
void MakePattern(std::int64_t n, std::uint32_t seed, TReferencePattern& Pattern);

// A complete database of Count patterns appended with AddPattern; closing rebuilds every index.
void WriteDatabase(const std::string& Folder, std::int64_t Count, std::uint32_t seed);

// A database of Count blank pattern records (the pattern file is written sparse) whose binary
// indexes (Index.PDB, CrystalIndex.PDB, StrongestLines.PDB) and reference-code index hold the
// synthetic patterns, written directly: for benchmarks that stream the indexes of a large
// database (10^6 patterns) without the 3.3 GB of pattern records. Reading a pattern of it gives
// an empty pattern; the other text indexes are empty.
void WriteIndexOnlyDatabase(const std::string& Folder, std::int64_t Count, std::uint32_t seed);

}  // namespace synthetic
}  // namespace qv
