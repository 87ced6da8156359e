#pragma once
// Writes PDF2.DAT and CODENS.DAT in the 80-column card format that the PDF-2 card converter
// reads, from the open calculated patterns of data/refdata (phases.tsv, patterns.tsv): per
// pattern the cards 1 (cell), 3 (space group, Z, density), 4 (cell volume), 5 (subfiles), 6
// (chemical and mineral name), 7 (formula), 9 (literature), G (quality "C") and I (at most 204
// lines, the strongest, three per card), codes 90-000-00nn in columns 56-64, and one coden per
// source journal. Test data for the converter's tests, fuzz corpus and benchmark.
#include <cstdint>
#include <string>

namespace qv::pdf2cards {

enum class LineEnds { None, LF, CRLF };

struct Options {
    // Leave columns 56-64 blank; the codes then come from the pattern numbers in 73-78.
    bool OldNumbering = false;
    // Mark this pattern (0-based, in file order) deleted at the source ("D" in column 72).
    std::int64_t DeletedPattern = -1;
    // Spread every name over cards of at most 20 characters with "C" in column 70.
    bool ContinuedNames = false;
    LineEnds Ends = LineEnds::CRLF;
    // The patterns are written this many times; copy c has the codes 90-000-00nn + c * 1000.
    std::int64_t Copies = 1;
};

// Writes <Folder>/PDF2.DAT and <Folder>/CODENS.DAT; returns the number of patterns written.
// Throws std::runtime_error when the refdata cannot be read or the files cannot be written.
std::int64_t WriteCardFiles(const std::string& RefdataFolder, const std::string& Folder, const Options& Options);

}  // namespace qv::pdf2cards
