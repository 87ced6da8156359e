/*
 * Turns what the user enters in the reference-pattern dialogs into checked values, and patterns
 * into display rows. The cell, space-group and subfile helpers work on their arguments, the
 * default subfile list and the space-group file, and keep no state between calls.
 * AcceptUserPattern checks the formula, asks the user and then lets BuildUserPattern fill the
 * pattern from the input fields and the measured peaks. ModifyRIR follows a similar path for a
 * stored pattern: check, question, change. Refusals are shown as messages, and the boolean result
 * tells the dialog whether to close.
 */
#include "refdb/UserPatterns.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>

#include "core/Anodes.h"
#include "core/Conversion.h"
#include "core/Elements.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/Paths.h"
#include "core/PeakTable.h"
#include "core/ResourceTexts.h"
#include "core/SpaceGroups.h"
#include "core/StringUtil.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/Messages.h"
#include "refdb/ReferencePattern.h"

namespace qv {

// ---- Cell and crystal system ---------------------------------------------------------------------------

CellLocks ApplyCrystalSystemRule(std::int32_t SystemIndex, CellValues& Cell) {
    enum { a, b, c, alpha, beta, gamma };
    CellLocks locks{};
    // Sets and locks all three angles together; only gamma differs between the systems that use
    // it.
    const auto fixAngles = [&](double g) {
        Cell[alpha] = 90;
        Cell[beta] = 90;
        Cell[gamma] = g;
        locks[alpha] = locks[beta] = locks[gamma] = true;
    };
    switch (SystemIndex) {
        case 3: fixAngles(90); break;
        // Systems 4 and 5 differ only in gamma. With index 5, a = 4.9 and b = 7, b becomes 4.9 and
        // the angles 90, 90 and 120; c keeps its value and stays free.
        case 4:
        case 5:
            Cell[b] = Cell[a];
            locks[b] = true;
            fixAngles(SystemIndex == 5 ? 120 : 90);
            break;
        // Here the angles are equal but not fixed, so a and alpha stay free and the other four
        // values are overwritten from them.
        case 6:
            Cell[b] = Cell[c] = Cell[a];
            Cell[beta] = Cell[gamma] = Cell[alpha];
            locks[b] = locks[c] = locks[beta] = locks[gamma] = true;
            break;
        case 7:
            Cell[b] = Cell[c] = Cell[a];
            locks[b] = locks[c] = true;
            fixAngles(90);
            break;
        // Indices 0 to 2, and values outside the range, leave the cell as it is with nothing
        // locked.
        default: break;
    }
    return locks;
}

// The codes do not follow the order of the indices: code 4 gives 6, code 6 gives 7, and both 5 and
// 7 give 5. A code above 7 gives 0, the unknown system.
std::int32_t CrystalSystemIndexOfCode(std::uint8_t Code) {
    static constexpr std::int32_t kIndex[] = {1, 2, 3, 4, 6, 5, 7, 5};
    return Code < 8 ? kIndex[Code] : 0;
}

// The lookup uses the trimmed text, but a failed one returns the text exactly as typed. The
// remaining defaults of SpaceGroupChoice then serve as the answer for an unknown group.
SpaceGroupChoice ChooseSpaceGroup(const std::string& Text, const std::string& Folder) {
    SpaceGroupChoice choice;
    choice.Symbol = Text;
    const std::string trimmed = Trim(Text);
    SpaceGroupRecord entry{};
    if (trimmed.empty() || !LookUpSpaceGroup(0, trimmed, entry, false, false, Folder)) return choice;
    const std::uint8_t code = CrystalSystemCodeOf(entry);
    choice.Found = true;
    choice.Symbol = SpaceGroupSymbolOf(entry);
    choice.Number = SpaceGroupNumberOf(entry);
    choice.SystemIndex = CrystalSystemIndexOfCode(code);
    // These two codes map to indices 6 and 5, the two settings the user may switch between. Any
    // other code found fixes the system.
    choice.SystemChoosable = code == 4 || code == 7;
    return choice;
}

std::vector<std::string> SpaceGroupSymbols(const std::string& Folder) {
    const std::string dir = Folder.empty() ? ProgramFolder() : Folder;
    const std::string fileName = WithTrailingSeparator(dir) + kSpaceGroupFileName;
    std::vector<std::string> symbols;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return symbols;
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (ec) return symbols;
    std::ifstream in(fileName, std::ios::binary);
    SpaceGroupRecord record{};
    // Whole records only: a short last record is not read.
    for (std::uintmax_t i = 0; i < size / kSpaceGroupRecordSize; ++i) {
        if (!in.read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()))) break;
        // Records with a number below 1 are passed over, so a position in the result need not
        // equal the record's position in the file.
        if (SpaceGroupNumberOf(record) >= 1) symbols.push_back(SpaceGroupSymbolOf(record));
    }
    return symbols;
}

std::string SubfilesSummary(std::int32_t Bits) {
    std::string text;
    const auto& entries = DefaultSubfiles();
    // Bit i selects entry i: Bits = 5 gives entries 0 and 2, and 0 gives an empty text. The cast
    // to unsigned keeps the shift well defined for negative values.
    for (int i = 0; i < kDefaultSubfilesWritten; ++i)
        if ((static_cast<std::uint32_t>(Bits) >> i) & 1u) text += std::string(entries[static_cast<std::size_t>(i)]) + "; ";
    return text;
}

// The position in the result equals the bit number used by SubfilesSummary, so the order must not
// change. An entry without "=" is taken whole.
std::vector<std::string> SubfileDescriptions() {
    std::vector<std::string> names;
    const auto& entries = DefaultSubfiles();
    for (int i = 0; i < kDefaultSubfilesWritten; ++i) {
        const std::string_view entry = entries[static_cast<std::size_t>(i)];
        const std::size_t eq = entry.find('=');
        names.emplace_back(eq == std::string_view::npos ? entry : entry.substr(eq + 1));
    }
    return names;
}

// Error is cleared first, so a result from an earlier call cannot linger in the caller's variable.
std::string FormulaHint(const std::string& Formula, bool& Error) {
    Error = false;
    const std::string found = ElementsOfFormula(Formula, Error);
    return ResText(Res::RpdFoundElements) + ": " + (found.empty() ? ResText(Res::RpdNone) : found);
}

// ---- The new user pattern ----------------------------------------------------------------------------------

std::int32_t BuildUserPattern(const UserPatternInput& Input, const PeakSource& Source, TReferencePattern& Pattern) {
    // Average of the two wavelengths weighted by intensity. With Ratio 0.5, KAlpha1 1.0 and
    // KAlpha2 1.3 it is (0.65 + 1.0) / 1.5 = 1.1; a ratio of 0 gives KAlpha1.
    const float mean = (Source.Ratio * Source.KAlpha2 + Source.KAlpha1) / (Source.Ratio + 1);
    Pattern.Clear();
    Pattern.SetCommonName(Input.CommonName);
    Pattern.SetChemicalFormula(Input.Formula);
    Pattern.SetMineralName(Input.MineralName);
    Pattern.SetSubfiles(Input.Subfiles);
    const CellValues& cell = Input.Cell;
    Pattern.SetA(static_cast<float>(cell[0]));
    Pattern.SetB(static_cast<float>(cell[1]));
    Pattern.SetC(static_cast<float>(cell[2]));
    Pattern.SetAlpha(static_cast<float>(cell[3]));
    Pattern.SetBeta(static_cast<float>(cell[4]));
    Pattern.SetGamma(static_cast<float>(cell[5]));
    // Computed from the values narrowed to float, the same ones stored above, so volume and cell
    // agree.
    Pattern.SetCellVolume(CellVolume(static_cast<float>(cell[0]), static_cast<float>(cell[1]),
                                     static_cast<float>(cell[2]), static_cast<float>(cell[3]),
                                     static_cast<float>(cell[4]), static_cast<float>(cell[5])));
    // Limited before the narrowing cast, which would otherwise turn -1 into 255; here -1 becomes 0
    // and 12 becomes 7.
    Pattern.SetCrystalSystem(static_cast<std::uint8_t>(std::clamp(Input.CrystalSystem, 0, 7)));
    Pattern.SetSpaceGroup(Input.SpaceGroup);
    Pattern.SetSpaceGroupNumber(Input.SpaceGroupNumber);
    Pattern.SetRIRValue(Input.RIR);
    Pattern.SetQualityMark(static_cast<std::uint8_t>(std::clamp(Input.QualityMark, 0, 9)));
    Pattern.SetZ(Input.Z);
    Pattern.SetMeasuredDensity(Input.Density);
    Pattern.SetComments({});
    Pattern.SetLiterature({});
    Pattern.SetUserComments(Input.Comment);
    Pattern.SetUserLiterature(Input.Literature);
    Pattern.SetColor(Input.Color);

    // The chosen peaks in table order, never a pure Kα2 peak, at most one line per record place.
    struct Chosen {
        float TwoTheta;
        double Intensity;
        std::int32_t Status;
    };
    std::vector<Chosen> chosen;
    // Without a peak table no line is added and the result is 0, which AcceptUserPattern reports
    // as having no peaks.
    if (const TPeakTable* peaks = Source.Peaks) {
        // The peak table counts from 1. The limit applies to the peaks chosen, so skipped ones
        // take up no place.
        for (std::int32_t p = 1; p <= peaks->NOOFPEAKS && chosen.size() < kMaxPatternLines; ++p) {
            if (peaks->ALPHA2[p] == 2) continue;
            if (Input.Use == UsedPeaks::Included && !peaks->INCLUDED[p]) continue;
            if (Input.Use == UsedPeaks::Excluded && peaks->INCLUDED[p]) continue;
            // Heights become whole numbers because lines store integer intensities; negative
            // heights become 0.
            const double height = std::nearbyint(static_cast<double>(peaks->PEAKHEIGHT[p]));
            chosen.push_back({peaks->TWOTHETA[p], std::max(height, 0.0), peaks->ALPHA2[p]});
        }
    }
    double largest = 0;
    for (const Chosen& c : chosen) largest = std::max(largest, c.Intensity);
    // Intensities are stored in 16 bits, at most 32767. Above that all are scaled together so
    // their ratios survive: with a largest of 65000, that peak becomes 1000 and one of 6500
    // becomes 100. A largest of 32767 is left unscaled.
    if (largest >= 32768)
        for (Chosen& c : chosen) c.Intensity = std::nearbyint(c.Intensity * 1000 / largest);
    for (const Chosen& c : chosen) {
        // The d value depends on the wavelength assumed for the peak: status 3 is converted with
        // the weighted mean, every other status kept here with KAlpha1.
        const float lambda = c.Status == 3 ? mean : Source.KAlpha1;
        Pattern.AddLine(TwoThetaToD(c.TwoTheta, lambda), static_cast<std::int16_t>(c.Intensity), -128, -128, -128);
    }
    return Pattern.GetNoOfLines();
}

// Pattern is not touched until the user has agreed. After that a false result can leave it partly
// filled, so callers should use it only on true; a new attempt clears it first.
bool AcceptUserPattern(const UserPatternInput& Input, const PeakSource& Source, TReferencePattern& Pattern) {
    bool formulaError = false;
    // Called only for the error flag; the hint text is dropped. The user has already been warned
    // about the unknown symbol, so the return below shows nothing more.
    FormulaHint(Input.Formula, formulaError);
    if (formulaError) return false;
    if (AskQuestion(ResText(Res::RpdReallyAdd), mbYes | mbCancel, mbYes) != mbYes) return false;
    std::int32_t lines = 0;
    // A setter that refuses its value throws out of BuildUserPattern, and the remaining fields are
    // then not set.
    try {
        lines = BuildUserPattern(Input, Source, Pattern);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    if (lines == 0) {
        ShowWarning(ResText(Res::RpdNoPeaks));
        return false;
    }
    return true;
}

// ---- RIR --------------------------------------------------------------------------------------------------------

bool RIRCanBeStored(const TReferencePattern& Pattern) {
    // Record numbers start at 1, so 0 means the pattern has no record of its own.
    if (Pattern.GetDatabase() && Pattern.GetRecordNumber() > 0) return true;
    ShowWarning(FillRes(Res::RpdRIRNotInDatabase, {Pattern.GetReferenceCode()}));
    return false;
}

bool ModifyRIR(TReferencePattern& Pattern, float Value) {
    // Checked before the question, so the user is not asked to confirm a change that could not be
    // stored.
    if (!RIRCanBeStored(Pattern)) return false;
    if (AskQuestion(ResText(Res::RpdReallyModifyRIR), mbYes | mbCancel, mbYes) != mbYes) return false;
    try {
        Pattern.SetRIR(Value);
    } catch (const Exception& e) {
        // A refusal (a negative value, read-only database files) is shown here, not handed on as
        // an unhandled error: that would save the document as a defect copy and rename its
        // window for a typing mistake.
        ShowError(e.what());
    }
    return true;
}

std::string ModifyRIRLabel(const TReferencePattern& Pattern) {
    return ResText(Res::RpdModifyRIROf) + ": " + Pattern.GetReferenceCode();
}

// ---- The lines window --------------------------------------------------------------------------------------------

std::string PatternLinesCaption(const TReferencePattern* Pattern) {
    return ResText(Res::RpdReferencePattern) + ": " + (Pattern ? Pattern->GetReferenceCode() : ResText(Res::RpdNone));
}

ListGrid PatternLinesRows(const TReferencePattern* Pattern, float Wavelength, const TPDFLinesInfo& LinesInfo) {
    ListGrid grid;
    grid.push_back({ResText(Res::RpdLinesNo), ResText(Res::RpdLinesIntensity), ResText(Res::RpdLinesD),
                    ResText(Res::RpdLines2Theta) + " [\xB0]", ResText(Res::RpdLinesMatched)});
    if (!Pattern) {
        // Five empty cells, one for each column of the header row.
        grid.emplace_back(5, std::string());
        return grid;
    }
    for (std::int32_t i = 0; i < Pattern->GetNoOfLines(); ++i) {
        const float d = Pattern->GetDValue(i);
        // Matched may be shorter than the pattern's line list, or empty. The size test comes first
        // to keep the access in range, and lines without an entry show as not matched.
        const bool matched = static_cast<std::size_t>(i) < LinesInfo.Matched.size() &&
                             LinesInfo.Matched[static_cast<std::size_t>(i)] != 0;
        // Lines are indexed from 0 but numbered from 1 for the user. The angle is recomputed from
        // d for the given wavelength, so the same pattern shows other angles under another
        // wavelength.
        grid.push_back({std::to_string(i + 1), std::to_string(Pattern->GetIntensity(i)), FormatFixedPrecision(d, 7, 5),
                        FormatFixedPrecision(DToTwoTheta(d, Wavelength), 7, 3), BoolToYesNoStr(matched)});
    }
    return grid;
}

}  // namespace qv
