#pragma once
// The attenuation data file "MUNEW.DAT", chemical formulas, the mass attenuation coefficient
// (MAC) of compounds and mixtures, the penetration depth, and the rules of the mass-attenuation
// calculator without its window.
//
// "MUNEW.DAT" holds 203 records of 388 bytes, one per emission line, little-endian: 4 bytes not
// read, the emitter's symbol (a length byte and up to 2 characters), the shell letter, the
// wavelength in nm (32-bit float) and the MAC in cm2/g of the elements 1 to 94 at that
// wavelength (32-bit floats; element Z at offset 8 + 4 Z).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ShortText.h"

namespace qv {

inline constexpr int kMuRecordSize = 388;
inline constexpr int kMuRecordCount = 203;
inline constexpr int kMuLastElement = 94;
inline constexpr const char* kMuFileName = "MUNEW.DAT";

struct TMuDataRecord {
    ShortText<2> Symbol;
    char Shell = 0;
    float Wavelength = 0;  // nm
    std::array<float, kMuLastElement + 1> Mu{};  // cm2/g by atomic number; [0] unused
    // The MAC of atomic number Z; 0 outside 1..94.
    float MuOf(int Z) const { return Z >= 1 && Z <= kMuLastElement ? Mu[static_cast<std::size_t>(Z)] : 0.0f; }
};

// Decodes one record of 388 bytes.
TMuDataRecord DecodeMuRecord(std::string_view bytes);
// Every whole record of the file (at most 203); nothing when the file cannot be opened.
std::optional<std::vector<TMuDataRecord>> ReadMuFile(const std::string& FileName);
bool MuFileExists(const std::string& Folder);

// Makes the record whose wavelength lies nearest Wavelength (nm) the current record; on equal
// distances the earlier record wins. A folder without "MUNEW.DAT" leaves Current as it is.
void GetMuData(const std::string& Folder, float Wavelength, TMuDataRecord& Current);

// ---- Formulas ----------------------------------------------------------------------------------

struct TFormulaEntry {
    ShortText<2> Symbol;
    float Count = 1;
    float MassFraction = 0;
};
// The parsed formula: entries in order of first appearance. It has no fixed capacity.
struct TParsedFormula {
    std::vector<TFormulaEntry> Entries;
};

// Reads a formula left to right: "(" ... ")" with an optional multiplier, an upper-case letter
// with an optional lower-case letter as symbol and an optional count; a number is the longest run
// of digits and decimal separators (DecimalSeparator), 1 when it does not convert; every other
// character is skipped. "*" (or the Windows-1252 middle dot) starts a new part whose leading number multiplies the whole part
// (the hydrate "CuSO4*5H2O" is CuSO4 and five H2O); a number closing the formula after "*"
// multiplies the part before it ("H2O*5" is five H2O). Entries with equal symbols are merged
// into the first.
void ParseFormula(std::string_view Text, char DecimalSeparator, TParsedFormula& Parsed);

// The formula check of the calculator on a typed text. Returns the warning to show, or nothing.
// Formula receives the trimmed text (empty: nothing to add) and Parsed the parsed formula.
std::optional<std::string> CheckFormula(std::string_view Text, char DecimalSeparator, std::string& Formula,
                                        TParsedFormula& Parsed);

// Formula weight: sum of atomic weight x count; sets each entry's mass fraction. Deuterium ("D")
// weighs its own mass and attenuates, per atom, as hydrogen.
float FormulaWeight(TParsedFormula& Parsed);
// Sum of the record's MAC of each entry x its mass fraction.
float FormulaMAC(const TParsedFormula& Parsed, const TMuDataRecord& Record);
// "Ca1.00 O2.00 H2.00 ": each symbol, its count with 2 decimals and a blank.
std::string FormulaSum(const TParsedFormula& Parsed, char DecimalSeparator);
// A number of the table: fixed with 2 decimals, at most 7 significant digits.
std::string TableNumber(double Value, char DecimalSeparator);
// A number typed with DecimalSeparator; nothing when it does not convert.
std::optional<double> ReadLocaleNumber(std::string_view Text, char DecimalSeparator);

// ---- Penetration depth ---------------------------------------------------------------------------

struct TPenetration {
    float LinearAbsorption = 0;  // 1/cm
    float PathLength = 0;  // um
    float PenetrationDepth = 0;  // um
};
// With MAC x density x packing > 0: mu = their product, path = 46052 / mu (the path over which
// the beam drops to 1 %), depth = sin(angle) / 2 x path; otherwise all 0.
TPenetration PenetrationDepth(float MAC, float Density, float Packing, float IncidentAngle);

// ---- The calculator ------------------------------------------------------------------------------

inline constexpr int kMACAnodeOther = 9;

// One row of the results table: the texts of columns 1 to 5.
struct TMACRow {
    std::string Formula;
    std::string FormulaSum;
    std::string MolWeight;
    std::string MAC;
    std::string Weight;
};

class TMACCalculatorRules {
public:
    TMACCalculatorRules(std::string SystemFolder, char DecimalSeparator);

    // ---- Wavelength
    int AnodeIndex() const { return anode_; }
    // A new entry of the anode list; the wavelength of a known anode replaces the edit's.
    void AnodeChanged(int Index);
    // The value of the wavelength edit (angstrom).
    float Wavelength() const { return wavelength_; }
    void SetWavelength(float Angstrom) { wavelength_ = Angstrom; }
    bool WavelengthEditable() const { return anode_ == kMACAnodeOther; }
    // Leaving the wavelength edit: with "Other", the nearest line is used.
    void WavelengthLeft();
    // The periodic table's choice; ignored unless KAlpha1 > 0.
    void ElementChosen(int AtomicNumber, float KAlpha1);
    // The "Best match used" fields.
    const std::string& BestMatchSymbol() const { return bestSymbol_; }
    const std::string& BestMatchWavelength() const { return bestWavelength_; }
    const TMuDataRecord& Current() const { return current_; }

    // ---- Table
    // The formula check and a new row; false with the warning shown (the formula stays).
    bool AddFormula(std::string_view Text);
    void RecalculateAll();
    const std::vector<TMACRow>& Rows() const { return rows_; }
    // The rows in a new order (the table sorted by a column).
    void SetRows(std::vector<TMACRow> Rows) { rows_ = std::move(Rows); }
    // The system-files folder of "MUNEW.DAT".
    void SetSystemFolder(std::string Folder) { folder_ = std::move(Folder); }
    bool TableEmpty() const { return rows_.empty(); }
    void SetWeight(std::size_t Row, std::string Text);
    // "Calculate Mixture MAC": false when it stops with a message or the user declines.
    bool CalculateMixture();
    const std::string& MixtureText() const { return mixture_; }
    double MixtureMAC() const;
    void DeleteRow(std::size_t Row);
    void ClearTable();
    // Header and rows, cells joined by Tab, each row ended by CR LF.
    std::string CopyText() const;
    // The MAC the penetration-depth window starts with: the mixture MAC when above 0, else the
    // MAC of the row (0 when it is not a number).
    float PenetrationMAC(std::size_t Row) const;

    bool CopyEnabled() const { return !rows_.empty(); }
    bool MixtureEnabled() const { return rows_.size() >= 2; }

private:
    void RecalculateMixtureIfShown();
    void UseWavelength();

    std::string folder_;
    char separator_;
    int anode_ = 0;
    float wavelength_ = 0;
    TMuDataRecord current_;
    std::string bestSymbol_, bestWavelength_;
    std::vector<TMACRow> rows_;
    std::string mixture_;
};

// The column headers of the results table.
inline constexpr const char* kMACHeaders[] = {"No.", "Formula", "Formula sum", "Mol. weight", "MAC [cm**2/g]", "Weight %"};

}  // namespace qv

namespace qv {

// The key filters of the calculator's edits (printable characters only; the editing keys pass
// elsewhere): a formula takes letters but J and Q, digits, blanks, "(", ")", "*" and the decimal
// separator; a weight takes digits and the decimal separator.
bool FormulaKeyAllowed(char32_t Key, char DecimalSeparator);
bool WeightKeyAllowed(char32_t Key, char DecimalSeparator);

}  // namespace qv
