#pragma once
// Space-group lookup in the space-group data file "Finsgrn.dat" of the system-files folder: by
// entry number, by space-group number or by Hermann-Mauguin symbol (old cubic symbols without
// the bar accepted), with the crystal-system code of trigonal groups adjusted and warnings about
// non-standard settings and groups with two origin choices.
//
// The file is a sequence of fixed records of kSpaceGroupRecordSize bytes (layout in
// tools/make_space_groups.py, which writes the file shipped in data/). Texts in a record are
// length-prefixed: one length byte, then the characters. A short last record is ignored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kSpaceGroupRecordSize = 3940;
inline constexpr const char* kSpaceGroupFileName = "Finsgrn.dat";

// One record of the file, handed to the caller whole.
using SpaceGroupRecord = std::array<std::uint8_t, kSpaceGroupRecordSize>;

// The fields callers read from a record: the space-group number (offset 4), the symbol as the
// file writes it (offset 62, "F M -3 M") and the crystal-system code (offset 113: 0 triclinic,
// 1 monoclinic, 2 orthorhombic, 3 tetragonal, 4 trigonal with a rhombohedral lattice,
// 5 hexagonal, 6 cubic, 7 trigonal with a hexagonal lattice, once LookUpSpaceGroup adjusted it).
std::int32_t SpaceGroupNumberOf(const SpaceGroupRecord& entry);
std::string SpaceGroupSymbolOf(const SpaceGroupRecord& entry);
std::uint8_t CrystalSystemCodeOf(const SpaceGroupRecord& entry);

// Old cubic symbols to the current form with "-3" ("FM3M" and "F M 3 M" give "F M -3 M");
// exact comparison (callers pass upper case); any other symbol comes back unchanged.
std::string NormalizeCubicSpaceGroup(std::string_view symbol);

// Finds a space group in folder + "Finsgrn.dat" (folder: the "Path to system files" of the
// caller's settings; empty: the program folder). Number > 0 searches the entry number;
// otherwise a symbol that reads as an integer searches the space-group number, and any other
// symbol searches the symbol texts (case and, for the short forms, blanks ignored). The first
// matching record in file order is copied into Entry, with its crystal-system code adjusted.
// A missing file shows the error "File: <folder>Finsgrn.dat not found". With ShowWarnings, a
// non-standard setting and a group with two origin choices are warned about; with
// ReportNotFound, a symbol found nowhere is. An empty symbol with Number <= 0 matches nothing.
bool LookUpSpaceGroup(std::int32_t Number, const std::string& Symbol, SpaceGroupRecord& Entry, bool ShowWarnings,
                      bool ReportNotFound, const std::string& folder);

}  // namespace qv
