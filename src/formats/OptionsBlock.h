#pragma once
// The "[OPTIONS]" block of document and template files: the options record (core/DocumentOptions.h) as a
// run of text lines, each a bracketed key and its value. The block is read by key, so keys may
// stand in any order or be missing; it ends at a line beginning with "[SWITCHES]" or at the end
// of the file.
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "core/DocumentOptions.h"

namespace qv {

// One key of the block, in writer order. Single-line keys carry their value on the key's line:
// the reader takes at most 100 characters from the 1-based column Column on, trimmed. The two
// legend-column lists put the key alone on a line and the ordinals on the next line (an empty
// list writes only an empty line).
struct OptionsBlockKey {
    std::string Key;  // exactly as written, with its trailing blank on single-line keys
    int Column = 0;   // 0 for the list keys
    bool IsList = false;
    // The written value: the text after the key, or for a list the ordinal line (empty: no list).
    std::function<std::string(const TOptional&)> Value;
    // Stores a read value (the taken characters, or for a list the ordinal line); may raise the
    // conversion errors of core/Conversion.h.
    std::function<void(TOptional&, std::string_view)> Store;
};

const std::vector<OptionsBlockKey>& OptionsBlockKeys();

// Writes "[OPTIONS]" and every key of the table at the current position of F, each line ended
// with CR LF. A failed write raises IOError.
void ExportOptions(std::ostream& F, const TOptional& Options);

// Reads lines from the current position of F up to and including the line that begins with
// "[SWITCHES]", or to the end of F, storing every key found. Both lists are emptied first; every
// other field whose key is missing keeps the value Options held. A value that a raising
// conversion refuses ("[ISOMESHED]           2") raises that conversion's Exception; the fields
// read before that line keep their new values. Lines of either CR LF or LF ending are read; a
// failed read raises IOError.
void ImportOptions(std::istream& F, TOptional& Options);

}  // namespace qv
