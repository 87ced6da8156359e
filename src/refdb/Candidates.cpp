#include "refdb/Candidates.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/Errors.h"
#include "core/StringUtil.h"
#include "refdb/ReferencePattern.h"

namespace qv {

void TCandidate::Assign(const TCandidate& Source) {
    Hidden = Source.Hidden;
    PDFNumber = Source.PDFNumber;
    Score = Source.Score;
    TotalPeaks = Source.TotalPeaks;
    MatchedPeaks = Source.MatchedPeaks;
    NewMatchedPeaks = Source.NewMatchedPeaks;
    StrongUnmatchedPeaks = Source.StrongUnmatchedPeaks;
    PeakShift = Source.PeakShift;
    ScalingFactor = Source.ScalingFactor;
    Deltad_d = Source.Deltad_d;
    SpecDispl = Source.SpecDispl;
    if (!Pattern) Pattern = NewReferencePattern();
    if (Source.Pattern) Pattern->Assign(*Source.Pattern);
    else Pattern->Clear();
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

void TColCandidate::Assign(const TColCandidate& Source) {
    if (&Source == this) return;
    Clear();
    for (const auto& from : Source.list_) {
        auto copy = std::make_unique<TCandidate>();
        copy->Assign(*from);
        Add(std::move(copy));
    }
}

void TColCandidate::Sort() {
    if (const TCandidateCompare compare = CandidateComparator(SortColumn)) {
        const bool ascending = SortAscending;
        std::sort(list_.begin(), list_.end(), [&](const auto& a, const auto& b) {
            return ascending ? compare(a.get(), b.get()) < 0 : compare(b.get(), a.get()) < 0;
        });
    }
    Sorted = true;
}

void TColCandidate::SortByColumn(EnmCandidateListEntry Column) {
    SortAscending = Column == SortColumn ? !SortAscending : true;
    SortColumn = Column;
    Sort();
}

void TColCandidate::SetSortOrder(EnmCandidateListEntry Column, bool Ascending) {
    SortColumn = Column;
    SortAscending = Ascending;
    Sort();
}

}  // namespace qv
