#include "core/Elements.h"

#include <cstddef>

#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"

namespace qv {
namespace {

constexpr std::array<std::string_view, 112> kSymbols = {
    "?",                                                                                 // 0
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",
    "S",  "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh",
    "Pd", "Ag", "Cd", "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re",
    "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",
    "Pa", "U",  "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr",        // 1..103
    "?",  "?",  "?",  "?",                                                               // 104..107
    "D",  "T",  "Ln", "A",                                                               // 108..111
};

constexpr std::array<std::string_view, 105> MakeLookupSymbols() {
    std::array<std::string_view, 105> t{};
    t[0] = "D";
    t[1] = "T";
    for (std::size_t z = 1; z <= 103; ++z) t[z + 1] = kSymbols[z];
    return t;
}

constexpr int kNoElement = -99;
constexpr int kLastAtomicNumber = 111;

std::string JoinMembers(const TElementSet& set, std::string_view separator, bool numbers) {
    std::string result;
    for (std::size_t z = 0; z < set.size(); ++z) {
        if (!set.test(z)) continue;
        if (!result.empty()) result += separator;
        if (numbers)
            result += std::to_string(z);
        else
            result += kSymbols[z];
    }
    return result;
}

// Counts, charges, brackets, variable indices and the dots of water of crystallisation
// ("CuSO4*5H2O", the Windows-1252 middle dot).
bool IsFormulaFiller(char c) {
    switch (c) {
        case '!': case '(': case ')': case '+': case ',': case '-': case '.':
        case '[': case ']': case 'x': case 'z': case '*': case '\xB7':
            return true;
        default:
            return c >= '0' && c <= '9';
    }
}

// Atomic number (1..111) whose symbol equals `symbol` exactly, or 0.
std::size_t MatchSymbol(std::string_view symbol) {
    for (std::size_t z = 1; z <= kLastAtomicNumber; ++z)
        if (kSymbols[z] == symbol) return z;
    return 0;
}

}  // namespace

const std::array<std::string_view, 112> kElementSymbols = kSymbols;
const std::array<std::string_view, 105> kElementLookupSymbols = MakeLookupSymbols();
const std::array<std::string_view, 105> kElementSymbolsByGroup = {
    "H",  "LI", "NA", "K",  "RB", "CS", "FR", "BE", "MG", "CA", "SR", "BA", "RA", "SC", "Y",
    "LA", "AC", "TI", "ZR", "HF", "V",  "NB", "TA", "CR", "MO", "W",  "MN", "TC", "RE", "FE",
    "RU", "OS", "CO", "RH", "IR", "NI", "PD", "PT", "CU", "AG", "AU", "ZN", "CD", "HG", "B",
    "AL", "GA", "IN", "TL", "C",  "SI", "GE", "SN", "PB", "N",  "P",  "AS", "SB", "BI", "O",
    "S",  "SE", "TE", "PO", "F",  "CL", "BR", "I",  "AT", "HE", "NE", "AR", "KR", "XE", "RN",
    "CE", "PR", "ND", "PM", "SM", "EU", "GD", "TB", "DY", "HO", "ER", "TM", "YB", "LU", "TH",
    "PA", "U",  "NP", "PU", "AM", "CM", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "D",  "T",
};

std::string_view ElementSymbol(int atomicNumber) {
    if (atomicNumber < 0 || atomicNumber > kLastAtomicNumber) return "?";
    return kSymbols[static_cast<std::size_t>(atomicNumber)];
}

std::string_view ElementLookupSymbol(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kElementLookupSymbols.size()) return {};
    return kElementLookupSymbols[static_cast<std::size_t>(index)];
}

std::string_view ElementSymbolByGroup(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kElementSymbolsByGroup.size()) return {};
    return kElementSymbolsByGroup[static_cast<std::size_t>(index)];
}

std::string ElementSetToSymbolList(const TElementSet& set) { return JoinMembers(set, ", ", false); }
std::string ElementSetToStr(const TElementSet& set) { return JoinMembers(set, ",", false); }
std::string ElementSetToNumberStr(const TElementSet& set) { return JoinMembers(set, ",", true); }

TElementSet NumberStrToElementSet(std::string_view text) {
    // Split like SplitString: a trailing "," is harmless, an empty item inside raises.
    TElementSet set;
    for (const std::string& item : SplitString(text, ',')) {
        const std::int32_t z = StrToInt(item);
        if (z >= 0 && z <= kLastAtomicNumber) set.set(static_cast<std::size_t>(z));
    }
    return set;
}

std::int32_t ElementSetCount(const TElementSet& set) { return static_cast<std::int32_t>(set.count()); }

std::string ElementsOfFormula(std::string_view formula, bool& error) {
    error = false;
    TElementSet set;
    std::string text(formula);
    for (char& c : text)
        if (IsFormulaFiller(c)) c = ' ';
    for (std::size_t dollar = text.find('$'); dollar != std::string::npos; dollar = text.find('$', dollar))
        text.erase(dollar, 3);
    for (const std::string& item : SplitString(Trim(text), ' ')) {
        const std::string token = Trim(item);
        if (token == "n") continue;
        for (std::size_t i = 0; i < token.size();) {
            std::size_t end = i + 1;
            while (end < token.size() && token[end] >= 'a' && token[end] <= 'z') ++end;
            const std::string symbol = token.substr(i, end - i);
            i = end;
            if (const std::size_t z = MatchSymbol(symbol); z != 0) {
                set.set(z);
            } else {
                error = true;
                ShowWarning("\"" + symbol + ResText(Res::ElementCodeInvalid));
            }
        }
    }
    return ElementSetToSymbolList(set);
}

bool IsElementSymbol(std::string_view symbol) {
    const std::string key = UpperCase(Trim(symbol.substr(0, 2)));
    for (std::string_view entry : kElementSymbolsByGroup)
        if (entry == key) return true;
    return false;
}

std::int32_t ElementSymbolToAtomicNumber(std::string_view symbol) {
    const std::string key = UpperCase(Trim(symbol.substr(0, 4)));
    for (std::size_t i = 0; i < kElementLookupSymbols.size(); ++i) {
        if (UpperCase(Trim(kElementLookupSymbols[i])) != key) continue;
        return i < 2 ? 1 : static_cast<std::int32_t>(i - 1);  // "D" and "T" are hydrogen
    }
    return kNoElement;
}

}  // namespace qv
