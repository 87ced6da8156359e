#include "refdb/Candidates.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/StringUtil.h"
#include "refdb/ReferencePattern.h"

namespace qv {

void AssignCandidate(TCandidate& Candidate, const TCandidate& Source) {
    Candidate.Hidden = Source.Hidden;
    Candidate.PDFNumber = Source.PDFNumber;
    Candidate.Score = Source.Score;
    Candidate.TotalPeaks = Source.TotalPeaks;
    Candidate.MatchedPeaks = Source.MatchedPeaks;
    Candidate.NewMatchedPeaks = Source.NewMatchedPeaks;
    Candidate.StrongUnmatchedPeaks = Source.StrongUnmatchedPeaks;
    Candidate.PeakShift = Source.PeakShift;
    Candidate.ScalingFactor = Source.ScalingFactor;
    Candidate.Deltad_d = Source.Deltad_d;
    Candidate.SpecDispl = Source.SpecDispl;
    if (!Candidate.Pattern) Candidate.Pattern = NewReferencePattern();
    if (Source.Pattern) Candidate.Pattern->Assign(*Source.Pattern);
    else Candidate.Pattern->Clear();
}

// ---- Comparators ---------------------------------------------------------------------------

namespace {

template <class T>
int CompareValues(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Case-insensitive text order; a candidate without a pattern has empty texts.
int CompareTexts(const std::string& a, const std::string& b) {
    const std::string la = LowerCase(a), lb = LowerCase(b);
    const int c = la.compare(lb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void CheckItems(const TCandidate* a, const TCandidate* b, const char* name) {
    QV_ASSERT(a != nullptr && b != nullptr, std::string(name) + ": Item1 or Item2 not assigned!");
}

template <std::string (TReferencePattern::*Get)() const>
std::string TextOf(const TCandidate* c) {
    return c->Pattern ? ((*c->Pattern).*Get)() : std::string();
}

#define QV_TEXT_COMPARE(Name, Getter)                                                  \
    int Name(const TCandidate* Item1, const TCandidate* Item2) {                       \
        CheckItems(Item1, Item2, #Name);                                               \
        return CompareTexts(TextOf<&TReferencePattern::Getter>(Item1),                 \
                            TextOf<&TReferencePattern::Getter>(Item2));                \
    }
#define QV_VALUE_COMPARE(Name, Field)                                                  \
    int Name(const TCandidate* Item1, const TCandidate* Item2) {                       \
        CheckItems(Item1, Item2, #Name);                                               \
        return CompareValues(Item1->Field, Item2->Field);                              \
    }
#define QV_COUNT_COMPARE(Name, Field)                                                  \
    int Name(const TCandidate* Item1, const TCandidate* Item2) {                       \
        CheckItems(Item1, Item2, #Name);                                               \
        return Item1->Field < Item2->Field ? -1 : (Item1->Field > Item2->Field ? 1 : 0); \
    }

QV_TEXT_COMPARE(AuthorCompareAsc, GetAuthor)
QV_TEXT_COMPARE(ChemicalFormulaCompareAsc, GetChemicalFormula)
QV_TEXT_COMPARE(ChemicalNameCompareAsc, GetChemicalName)
QV_TEXT_COMPARE(ColorCompareAsc, GetColor)
QV_TEXT_COMPARE(CommonNameCompareAsc, GetCommonName)
QV_TEXT_COMPARE(CompoundNameCompareAsc, GetCompoundName)
QV_TEXT_COMPARE(CrystalDataNameCompareAsc, GetCrystalDataName)
QV_TEXT_COMPARE(EmpiricalFormulaCompareAsc, GetEmpiricalFormula)
QV_TEXT_COMPARE(ICSDNameCompareAsc, GetICSDName)
QV_TEXT_COMPARE(JournalCompareAsc, GetJournal)
QV_TEXT_COMPARE(MineralNameCompareAsc, GetMineralName)
QV_TEXT_COMPARE(SpaceGroupCompareAsc, GetSpaceGroup)
QV_VALUE_COMPARE(Deltad_dCompareAsc, Deltad_d)
QV_VALUE_COMPARE(PeakShiftCompareAsc, PeakShift)
QV_VALUE_COMPARE(ScalingFactorCompareAsc, ScalingFactor)
QV_VALUE_COMPARE(ScoreCompareAsc, Score)
QV_VALUE_COMPARE(SpecDisplCompareAsc, SpecDispl)
QV_COUNT_COMPARE(MatchedPeaksCompareAsc, MatchedPeaks)
QV_COUNT_COMPARE(NewMatchedPeaksCompareAsc, NewMatchedPeaks)
QV_COUNT_COMPARE(PDFNumberCompareAsc, PDFNumber)
QV_COUNT_COMPARE(StrongUnmatchedPeaksCompareAsc, StrongUnmatchedPeaks)
QV_COUNT_COMPARE(TotalPeaksCompareAsc, TotalPeaks)

int RIRCompareAsc(const TCandidate* Item1, const TCandidate* Item2) {
    CheckItems(Item1, Item2, "RIRCompareAsc");
    const float a = Item1->Pattern ? Item1->Pattern->GetRIR() : 0.0f;
    const float b = Item2->Pattern ? Item2->Pattern->GetRIR() : 0.0f;
    return CompareValues(a, b);
}

#undef QV_TEXT_COMPARE
#undef QV_VALUE_COMPARE
#undef QV_COUNT_COMPARE

}  // namespace

TCandidateCompare CandidateComparator(EnmCandidateListEntry Column) {
    switch (Column) {
        case ceAuthor: return AuthorCompareAsc;
        case ceChemFormula: return ChemicalFormulaCompareAsc;
        case ceChemName: return ChemicalNameCompareAsc;
        case ceColor: return ColorCompareAsc;
        case ceCommonName: return CommonNameCompareAsc;
        case ceCompoundName: return CompoundNameCompareAsc;
        case ceCrystalDataName: return CrystalDataNameCompareAsc;
        case ceDeltad_d: return Deltad_dCompareAsc;
        case ceDisplacement: return PeakShiftCompareAsc;
        case ceEmpFormula: return EmpiricalFormulaCompareAsc;
        case ceICSDName: return ICSDNameCompareAsc;
        case ceJournal: return JournalCompareAsc;
        case ceMatchedPeaks: return MatchedPeaksCompareAsc;
        case ceMineralName: return MineralNameCompareAsc;
        case ceNewMatchedPeaks: return NewMatchedPeaksCompareAsc;
        case cePDfIndexName: return nullptr;
        case ceQualityMark: return nullptr;
        case ceRefCode: return PDFNumberCompareAsc;
        case ceRIR: return RIRCompareAsc;
        case ceScaleFactor: return ScalingFactorCompareAsc;
        case ceScore: return ScoreCompareAsc;
        case ceSpaceGroup: return SpaceGroupCompareAsc;
        case ceSpecDispl: return SpecDisplCompareAsc;
        case ceStrongUnmatchedPeaks: return StrongUnmatchedPeaksCompareAsc;
        case ceTotalPeaks: return TotalPeaksCompareAsc;
    }
    return nullptr;
}

// ---- Copying and sorting the list -------------------------------------------------------------

void AssignCandidates(TColCandidate& List, const TColCandidate& Source) {
    if (&Source == &List) return;
    List.Clear();
    for (std::int32_t i = 0; i < Source.GetNoOfCandidates(); ++i) {
        auto copy = std::make_unique<TCandidate>();
        AssignCandidate(*copy, Source.Items(i));
        List.Add(std::move(copy));
    }
}

void SortCandidates(TColCandidate& List) {
    if (const TCandidateCompare compare = CandidateComparator(List.SortColumn)) {
        const bool ascending = List.SortAscending;
        List.SortList([&](const TCandidate& a, const TCandidate& b) {
            return ascending ? compare(&a, &b) < 0 : compare(&b, &a) < 0;
        });
    }
    List.Sorted = true;
}

void SortCandidatesByColumn(TColCandidate& List, EnmCandidateListEntry Column) {
    List.SortAscending = Column == List.SortColumn ? !List.SortAscending : true;
    List.SortColumn = Column;
    SortCandidates(List);
}

void SetCandidateSortOrder(TColCandidate& List, EnmCandidateListEntry Column, bool Ascending) {
    List.SortColumn = Column;
    List.SortAscending = Ascending;
    SortCandidates(List);
}

}  // namespace qv
