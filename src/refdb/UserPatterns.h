#pragma once
// The rules behind the dialogs that change the reference database on a user's request and the
// window that lists a pattern's lines: the new user pattern built from a document's peaks (cell
// locks by crystal system, space-group choice, subfile summary, the lines from the peaks), the
// change of a stored pattern's RIR, and the rows of the lines window.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/DocumentRecords.h"
#include "core/ListExport.h"

namespace qv {

class TReferencePattern;
struct TPeakTable;

// ---- Cell and crystal system ---------------------------------------------------------------------------

// The six cell values a, b, c, alpha, beta, gamma, in the dialog's order.
using CellValues = std::array<double, 6>;
using CellLocks = std::array<bool, 6>;

// The crystal-system rule: by the system index (0 Unknown .. 7 Cubic) some values follow a or
// alpha or are fixed angles, and those are locked; the others are free.
CellLocks ApplyCrystalSystemRule(std::int32_t SystemIndex, CellValues& Cell);

// The space group typed into the dialog, looked up in the space-group file of Folder (the
// system-files folder; empty: the program folder): the symbol as the file writes it, its number, the crystal-system
// index it fixes and whether the system may still be chosen (rhombohedral or hexagonal setting).
// Not found (or blank): the text unchanged, number 0, system 0 ("Unknown"), choosable.
struct SpaceGroupChoice {
    bool Found = false;
    std::string Symbol;
    std::int32_t Number = 0;
    std::int32_t SystemIndex = 0;
    bool SystemChoosable = true;
};
SpaceGroupChoice ChooseSpaceGroup(const std::string& Text, const std::string& Folder);
// The crystal-system index of a space group's system code (0..7).
std::int32_t CrystalSystemIndexOfCode(std::uint8_t Code);
// The symbols of the space-group file of Folder (as ChooseSpaceGroup's) in file order (records of
// number 1 and above); only whole records are read. No file: empty.
std::vector<std::string> SpaceGroupSymbols(const std::string& Folder);

// The subfile summary: the full default entry of each set bit 0..28, each followed by "; ".
std::string SubfilesSummary(std::int32_t Bits);
// The descriptions (text after "=") of the 29 default subfiles, for the selection list.
std::vector<std::string> SubfileDescriptions();
// "Found Elements: C, O, Ca" or "Found Elements: None"; Error: a symbol was no element (already
// warned about).
std::string FormulaHint(const std::string& Formula, bool& Error);

// ---- The new user pattern ----------------------------------------------------------------------------------

enum class UsedPeaks { Included = 0, Excluded = 1, All = 2 };

struct UserPatternInput {
    std::string CommonName, Formula, MineralName, Color;
    float RIR = 0;
    std::int32_t QualityMark = 0;
    std::int32_t Subfiles = 0;
    std::int32_t CrystalSystem = 0;
    std::string SpaceGroup;
    std::int32_t SpaceGroupNumber = 0;
    CellValues Cell{};
    float Density = 0;
    float Z = 0;
    std::vector<std::string> Comment, Literature;
    UsedPeaks Use = UsedPeaks::All;
};

// The document's peaks and wavelengths the lines are made from.
struct PeakSource {
    const TPeakTable* Peaks = nullptr;
    float KAlpha1 = 0;
    float KAlpha2 = 0;
    float Ratio = 0;  // Kα2/Kα1
};

// Fills Pattern (cleared first) from the fields and the chosen peaks; a refused field raises its
// message. Returns the number of lines.
std::int32_t BuildUserPattern(const UserPatternInput& Input, const PeakSource& Source, TReferencePattern& Pattern);

// The OK of "Add User Reference Pattern": the formula checked, the question asked, the pattern
// built. True: the dialog closes with Pattern complete; false: it stays open (a refused value or
// "No peaks for the reference pattern" has been shown).
bool AcceptUserPattern(const UserPatternInput& Input, const PeakSource& Source, TReferencePattern& Pattern);

// ---- RIR --------------------------------------------------------------------------------------------------------

// The largest RIR the field of "Modify RIR" takes (a larger one is cut to it when the field is left).
inline constexpr float kMaxRIR = 100.0f;
// The OK of "Modify RIR": asks, then sets the RIR of the stored pattern (status bit 2, record
// rewritten). True: the dialog closes, also after a refusal of the pattern (a negative value, a
// read-only database), whose message is shown as an error; false: it stays open (the question
// cancelled, or the pattern cannot be stored).
bool ModifyRIR(TReferencePattern& Pattern, float Value);
// Whether Pattern has a record in a database that its RIR could be written to; when not, the
// refusal is shown (a pattern kept by its code alone, in a document opened without database).
bool RIRCanBeStored(const TReferencePattern& Pattern);
// "Modify RIR value of reference pattern: 00-002-0318".
std::string ModifyRIRLabel(const TReferencePattern& Pattern);

// ---- The lines window --------------------------------------------------------------------------------------------

// The caption ("Reference Pattern: 00-002-0318", or ": None") and the grid: the header row, then
// one row per line (number, intensity, d, 2θ for Wavelength, matched "Yes"/"No"); without a
// pattern one empty row.
std::string PatternLinesCaption(const TReferencePattern* Pattern);
ListGrid PatternLinesRows(const TReferencePattern* Pattern, float Wavelength, const TPDFLinesInfo& LinesInfo);

}  // namespace qv
