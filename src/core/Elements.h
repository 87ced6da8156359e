#pragma once
// Element symbols, sets of elements and the elements named in a chemical formula.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// A set over the atomic numbers 0..111: 1..103 are hydrogen to lawrencium, 104..107 have no
// symbol ("?"), 108..111 are the pseudo-elements D, T, Ln and A. Bit 0 names no element.
using TElementSet = std::bitset<112>;

// Element symbols indexed by atomic number 0..111; index 0 and 104..107 are "?".
extern const std::array<std::string_view, 112> kElementSymbols;
// Symbols for lookup by symbol: "D", "T", then "H" .. "Lr" in atomic-number order.
extern const std::array<std::string_view, 105> kElementLookupSymbols;
// Upper-case symbols in the order of the groups of the periodic table, then "D" and "T".
extern const std::array<std::string_view, 105> kElementSymbolsByGroup;

// Entry of kElementSymbols; "?" for a number outside 0..111.
std::string_view ElementSymbol(int atomicNumber);
// Entry `index` (0-based) of kElementLookupSymbols / kElementSymbolsByGroup; "" outside.
std::string_view ElementLookupSymbol(int index);
std::string_view ElementSymbolByGroup(int index);

// Symbols of the members in ascending atomic number, separated by ", " ("C, O, Ca").
std::string ElementSetToSymbolList(const TElementSet& set);
// The same separated by "," ("C,O,Ca").
std::string ElementSetToStr(const TElementSet& set);
// Atomic numbers of the members, ascending, separated by "," ("6,8,20").
std::string ElementSetToNumberStr(const TElementSet& set);
// Reads the numbers of a text as written by ElementSetToNumberStr; numbers outside 0..111 are
// ignored, an item that is no integer raises ConvertError.
TElementSet NumberStrToElementSet(std::string_view text);
std::int32_t ElementSetCount(const TElementSet& set);

// The elements named in a chemical formula as ElementSetToSymbolList ("CaCO3" gives
// "C, O, Ca"). Each unknown symbol sets `error` and is reported in a warning box.
std::string ElementsOfFormula(std::string_view formula, bool& error);

// True when the first two characters, trimmed and upper-cased, are an element symbol
// (including D and T).
bool IsElementSymbol(std::string_view symbol);
// Atomic number of the symbol in the first four characters, trimmed, any case ("fe" = 26;
// "D" and "T" = 1); -99 when it is none.
std::int32_t ElementSymbolToAtomicNumber(std::string_view symbol);

}  // namespace qv
