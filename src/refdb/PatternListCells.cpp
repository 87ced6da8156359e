/*
 * Builds the text of one list cell from a search candidate or an accepted pattern. Both public
 * functions translate their own column enumeration into the shared Shown value, copy the entry's
 * figures into a Figures record and pass both to CellText. CellText formats the figures itself and
 * leaves the other columns to PatternText, which reads the reference pattern. The accepted-pattern
 * side first settles what only it has: the row limit, leSemiQuant and leVisible. Entries are only
 * read, and no state is kept between calls.
 */
#include "refdb/PatternListCells.h"

#include "core/ListCells.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// The columns both lists have, by what they show.
enum class Shown {
    // The order carries no meaning, since the values are only compared and switched on. A new
    // shared column needs a value here, a case in CandidateShown and PatternShown, and a case in
    // CellText or PatternText; without that last one the cell stays empty.
    Author,
    ChemFormula,
    ChemName,
    Color,
    CommonName,
    CompoundName,
    CrystalDataName,
    EmpFormula,
    ICSDName,
    Journal,
    MineralName,
    PDFIndexName,
    RefCode,
    SpaceGroup,
    QualityMark,
    RIR,
    Deltad_d,
    Displacement,
    ScaleFactor,
    SpecDispl,
    Score,
    MatchedPeaks,
    NewMatchedPeaks,
    StrongUnmatchedPeaks,
    TotalPeaks,
};

// The figures of merit of a candidate or an accepted pattern.
struct Figures {
    // TCandidate and TAcceptedPattern name the same figure differently, for example PeakShift and
    // Displacement, so both are copied into these neutral names before formatting.
    double Score = 0;
    std::int32_t TotalLines = 0;
    std::int32_t MatchedLines = 0;
    std::int32_t NewMatchedLines = 0;
    std::int32_t StrongUnmatchedLines = 0;
    double Displacement = 0;
    double ScaleFactor = 0;
    double DeltaDOverD = 0;
    double SpecimenDisplacement = 0;
};

// Reads one property of the pattern. A missing pattern gives an empty text, and a pattern flagged
// as not in the database gives the resource text in four name columns.
std::string PatternText(const TReferencePattern* p, Shown what) {
    if (p == nullptr) return std::string();
    // Kept by its code alone: the name columns say why they hold nothing else.
    if (p->GetNotInDatabase() && (what == Shown::ChemName || what == Shown::CommonName ||
                                  what == Shown::CompoundName || what == Shown::MineralName))
        return ResText(Res::RpNotInDatabase);
    // For a flagged pattern the four names tested above never get this far, while RefCode,
    // ICSDName, PDFIndexName and the others are still asked of the pattern.
    switch (what) {
        case Shown::Author: return p->GetAuthor();
        case Shown::ChemFormula: return p->GetChemicalFormula();
        case Shown::ChemName: return p->GetChemicalName();
        case Shown::Color: return p->GetColor();
        case Shown::CommonName: return p->GetCommonName();
        case Shown::CompoundName: return p->GetCompoundName();
        case Shown::CrystalDataName: return p->GetCrystalDataName();
        case Shown::EmpFormula: return p->GetEmpiricalFormula();
        case Shown::ICSDName: return p->GetICSDName();
        case Shown::Journal: return p->GetJournal();
        case Shown::MineralName: return p->GetMineralName();
        case Shown::PDFIndexName: return p->GetPDFIndexName();
        case Shown::RefCode: return p->GetReferenceCode();
        case Shown::SpaceGroup: return p->GetSpaceGroup();
        case Shown::QualityMark: return QualityMarkCellText(p->GetQualityMark(), p->GetStatusFlags());
        case Shown::RIR: return CellNumberText(p->GetRIR(), 3);
        // Figures of merit belong to the entry and not to the pattern; CellText answers them
        // before it calls here.
        default: return std::string();
    }
}

// Tries the figures first, so an entry with a null p still shows its score and line counts; only
// the columns that fall through to PatternText become empty.
std::string CellText(const TReferencePattern* p, const Figures& f, Shown what) {
    switch (what) {
        case Shown::Deltad_d: return CellNumberText(f.DeltaDOverD, 3);
        case Shown::Displacement: return CellNumberText(f.Displacement, 3);
        case Shown::ScaleFactor: return CellNumberText(f.ScaleFactor, 3);
        case Shown::SpecDispl: return CellNumberText(f.SpecimenDisplacement, 0);
        case Shown::Score: return ScoreCellText(f.Score);
        case Shown::MatchedPeaks: return IntToStr(f.MatchedLines);
        case Shown::NewMatchedPeaks: return IntToStr(f.NewMatchedLines);
        case Shown::StrongUnmatchedPeaks: return IntToStr(f.StrongUnmatchedLines);
        case Shown::TotalPeaks: return IntToStr(f.TotalLines);
        default: return PatternText(p, what);
    }
}

// Sets shown and returns true for a known column; otherwise shown is left as it was and must not
// be used. The switch has no default, so a compiler that checks enum switches can point out an
// enumerator without a case.
bool CandidateShown(EnmCandidateListEntry column, Shown& shown) {
    switch (column) {
        case ceAuthor: shown = Shown::Author; return true;
        case ceChemFormula: shown = Shown::ChemFormula; return true;
        case ceChemName: shown = Shown::ChemName; return true;
        case ceColor: shown = Shown::Color; return true;
        case ceCommonName: shown = Shown::CommonName; return true;
        case ceCompoundName: shown = Shown::CompoundName; return true;
        case ceCrystalDataName: shown = Shown::CrystalDataName; return true;
        case ceDeltad_d: shown = Shown::Deltad_d; return true;
        case ceDisplacement: shown = Shown::Displacement; return true;
        case ceEmpFormula: shown = Shown::EmpFormula; return true;
        case ceICSDName: shown = Shown::ICSDName; return true;
        case ceJournal: shown = Shown::Journal; return true;
        case ceMatchedPeaks: shown = Shown::MatchedPeaks; return true;
        case ceMineralName: shown = Shown::MineralName; return true;
        case ceNewMatchedPeaks: shown = Shown::NewMatchedPeaks; return true;
        case cePDfIndexName: shown = Shown::PDFIndexName; return true;
        case ceQualityMark: shown = Shown::QualityMark; return true;
        case ceRefCode: shown = Shown::RefCode; return true;
        case ceRIR: shown = Shown::RIR; return true;
        case ceScaleFactor: shown = Shown::ScaleFactor; return true;
        case ceScore: shown = Shown::Score; return true;
        case ceSpaceGroup: shown = Shown::SpaceGroup; return true;
        case ceSpecDispl: shown = Shown::SpecDispl; return true;
        case ceStrongUnmatchedPeaks: shown = Shown::StrongUnmatchedPeaks; return true;
        case ceTotalPeaks: shown = Shown::TotalPeaks; return true;
    }
    // Reached only when column holds a number that matches none of the cases, for instance after a
    // cast from an integer.
    return false;
}

// Counterpart of CandidateShown for the pattern list, with the same contract: shown is valid only
// after true.
bool PatternShown(EnmPatternListEntry column, Shown& shown) {
    switch (column) {
        case leAuthor: shown = Shown::Author; return true;
        case leChemFormula: shown = Shown::ChemFormula; return true;
        case leChemName: shown = Shown::ChemName; return true;
        case leColor: shown = Shown::Color; return true;
        case leCommonName: shown = Shown::CommonName; return true;
        case leCompoundName: shown = Shown::CompoundName; return true;
        case leCrystalDataName: shown = Shown::CrystalDataName; return true;
        case leDeltad_d: shown = Shown::Deltad_d; return true;
        case leDisplacement: shown = Shown::Displacement; return true;
        case leEmpFormula: shown = Shown::EmpFormula; return true;
        case leICSDName: shown = Shown::ICSDName; return true;
        case leJournal: shown = Shown::Journal; return true;
        case leMatchedPeaks: shown = Shown::MatchedPeaks; return true;
        case leMineralName: shown = Shown::MineralName; return true;
        case lePDFIndexName: shown = Shown::PDFIndexName; return true;
        case leQualityMark: shown = Shown::QualityMark; return true;
        case leRefCode: shown = Shown::RefCode; return true;
        case leRIR: shown = Shown::RIR; return true;
        case leScaleFactor: shown = Shown::ScaleFactor; return true;
        case leScore: shown = Shown::Score; return true;
        case leSpaceGroup: shown = Shown::SpaceGroup; return true;
        case leSpecDispl: shown = Shown::SpecDispl; return true;
        case leStrongUnmatchedPeaks: shown = Shown::StrongUnmatchedPeaks; return true;
        case leTotalPeaks: shown = Shown::TotalPeaks; return true;
        // These two have no Shown value because the candidate list lacks them; PatternListCellText
        // answers both before it calls this function.
        case leSemiQuant:
        case leVisible: return false;
    }
    return false;
}

// The pattern-list columns that only the first 20 rows fill.
bool OnlyInFirstRows(EnmPatternListEntry column) {
    // Columns not named here, such as leDeltad_d, leSpecDispl and leNewMatchedPeaks, are filled in
    // whatever the row.
    switch (column) {
        case leDisplacement:
        case leMatchedPeaks:
        case leScaleFactor:
        case leScore:
        case leSemiQuant:
        case leStrongUnmatchedPeaks:
        case leTotalPeaks: return true;
        default: return false;
    }
}

// The last row that is still filled: rows count from 1 and the test is "greater than", so row 20
// shows its score and row 21 shows "-".
constexpr std::int32_t kRowsWithFigures = 20;

}  // namespace

std::string CandidateListCellText(const TCandidate& Candidate, EnmCandidateListEntry Column) {
    // The initial value is only a placeholder; CandidateShown overwrites it before it is read.
    Shown shown{};
    if (!CandidateShown(Column, shown)) return std::string();
    Figures f;
    f.Score = Candidate.Score;
    f.TotalLines = Candidate.TotalPeaks;
    f.MatchedLines = Candidate.MatchedPeaks;
    f.NewMatchedLines = Candidate.NewMatchedPeaks;
    f.StrongUnmatchedLines = Candidate.StrongUnmatchedPeaks;
    f.Displacement = Candidate.PeakShift;
    f.ScaleFactor = Candidate.ScalingFactor;
    f.DeltaDOverD = Candidate.Deltad_d;
    f.SpecimenDisplacement = Candidate.SpecDispl;
    return CellText(Candidate.Pattern.get(), f, shown);
}

std::string PatternListCellText(std::int32_t Row, const TAcceptedPattern& Entry, EnmPatternListEntry Column) {
    // This test has to come before the leSemiQuant line, because that column is limited too: a
    // SemiQuant of 35 reads "35" in row 20 but "-" in row 21.
    if (Row > kRowsWithFigures && OnlyInFirstRows(Column)) return "-";
    // A value of 0 or below counts as no result and shows "-", not "0".
    if (Column == leSemiQuant) return Entry.SemiQuant > 0 ? IntToStr(Entry.SemiQuant) : "-";
    // Not subject to the row limit, so the mark appears in rows beyond 20 as well.
    if (Column == leVisible) return Entry.VISIBLE ? "*" : std::string();
    Shown shown{};
    if (!PatternShown(Column, shown)) return std::string();
    Figures f;
    f.Score = Entry.Score;
    f.TotalLines = Entry.TotalLines;
    f.MatchedLines = Entry.MatchedLines;
    f.NewMatchedLines = Entry.NewMatchedLines;
    f.StrongUnmatchedLines = Entry.StrongUnmatchedLines;
    f.Displacement = Entry.Displacement;
    f.ScaleFactor = Entry.ScaleFactor;
    f.DeltaDOverD = Entry.DeltaDOverD;
    f.SpecimenDisplacement = Entry.SpecimenDisplacement;
    return CellText(Entry.Pattern.get(), f, shown);
}

}  // namespace qv
