#include "refdb/Candidates.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

std::unique_ptr<TCandidate> Make(std::int32_t number, double score, bool hidden = false) {
    auto c = std::make_unique<TCandidate>();
    c->PDFNumber = number;
    c->Score = score;
    c->Hidden = hidden;
    c->Pattern = NewReferencePattern();
    return c;
}

std::vector<std::int32_t> Numbers(const TColCandidate& list) {
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < list.GetNoOfCandidates(); ++i) numbers.push_back(list.Items(i).PDFNumber);
    return numbers;
}

TEST(CandidateList, NewListSortsByScoreHighestFirstWithStatusesLast) {
    TColCandidate list;
    EXPECT_FALSE(list.Sorted);
    list.Add(Make(1, 0.3));
    list.Add(Make(2, -3));
    list.Add(Make(3, 0.9));
    list.Add(Make(4, -1));
    list.Add(Make(5, 0.5));
    SortCandidates(list);
    EXPECT_TRUE(list.Sorted);
    EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{3, 5, 1, 4, 2}));
    list.Add(Make(6, 0.1));
    EXPECT_FALSE(list.Sorted);
}

TEST(CandidateList, ClickingAColumnTwiceReversesIt) {
    TColCandidate list;
    for (std::int32_t n : {1, 2, 3}) {
        auto c = Make(n, 0.1 * n);
        c->TotalPeaks = 10 - n;
        list.Add(std::move(c));
    }
    SortCandidatesByColumn(list, ceTotalPeaks);
    EXPECT_TRUE(list.SortAscending);
    EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{3, 2, 1}));
    SortCandidatesByColumn(list, ceTotalPeaks);
    EXPECT_FALSE(list.SortAscending);
    EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{1, 2, 3}));
    // Another column starts ascending again.
    SortCandidatesByColumn(list, ceScore);
    EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{1, 2, 3}));

    // Columns without a comparator leave the order and still count as sorted.
    SetCandidateSortOrder(list, ceScore, false);
    list.Add(Make(4, 0.5));
    for (EnmCandidateListEntry column : {cePDfIndexName, ceQualityMark}) {
        SetCandidateSortOrder(list, column, true);
        EXPECT_TRUE(list.Sorted);
        EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{3, 2, 1, 4}));
    }
}

// Every sortable column compares its own field: two candidates that differ only there.
TEST(CandidateList, EachColumnComparesItsField) {
    using Setter = std::function<void(TCandidate&, bool larger)>;
    auto text = [](void (TReferencePattern::*set)(std::string_view)) {
        return Setter([set](TCandidate& c, bool larger) { ((*c.Pattern).*set)(larger ? "beta" : "ALPHA"); });
    };
    const std::vector<std::pair<EnmCandidateListEntry, Setter>> cases = {
        {ceChemFormula, text(&TReferencePattern::SetChemicalFormula)},
        {ceChemName, [](TCandidate& c, bool l) { c.Pattern->SetNameOfKind(l ? "beta" : "ALPHA", 4); }},
        {ceColor, text(&TReferencePattern::SetColor)},
        {ceCommonName, text(&TReferencePattern::SetCommonName)},
        {ceCompoundName, text(&TReferencePattern::SetCommonName)},
        {ceCrystalDataName, [](TCandidate& c, bool l) { c.Pattern->SetNameOfKind(l ? "beta" : "ALPHA", 2); }},
        {ceEmpFormula, text(&TReferencePattern::SetEmpiricalFormula)},
        {ceICSDName, [](TCandidate& c, bool l) { c.Pattern->SetNameOfKind(l ? "beta" : "ALPHA", 6); }},
        {ceMineralName, text(&TReferencePattern::SetMineralName)},
        {ceSpaceGroup, text(&TReferencePattern::SetSpaceGroup)},
        {ceDeltad_d, [](TCandidate& c, bool l) { c.Deltad_d = l ? 0.2 : -0.1; }},
        {ceDisplacement, [](TCandidate& c, bool l) { c.PeakShift = l ? 0.02 : 0.01; }},
        {ceMatchedPeaks, [](TCandidate& c, bool l) { c.MatchedPeaks = l ? 9 : 3; }},
        {ceNewMatchedPeaks, [](TCandidate& c, bool l) { c.NewMatchedPeaks = l ? 9 : 3; }},
        {ceRefCode, [](TCandidate& c, bool l) { c.PDFNumber = l ? 20318 : 1; }},
        {ceRIR, [](TCandidate& c, bool l) { c.Pattern->SetRIRValue(l ? 3.5f : 1.25f); }},
        {ceScaleFactor, [](TCandidate& c, bool l) { c.ScalingFactor = l ? 1.0 : 0.5; }},
        {ceScore, [](TCandidate& c, bool l) { c.Score = l ? 0.8 : 0.2; }},
        {ceSpecDispl, [](TCandidate& c, bool l) { c.SpecDispl = l ? 10 : -10; }},
        {ceStrongUnmatchedPeaks, [](TCandidate& c, bool l) { c.StrongUnmatchedPeaks = l ? 2 : 0; }},
        {ceTotalPeaks, [](TCandidate& c, bool l) { c.TotalPeaks = l ? 40 : 4; }},
    };
    for (const auto& [column, set] : cases) {
        TColCandidate list;
        auto big = Make(7, 0.5), small = Make(7, 0.5);
        set(*big, true);
        set(*small, false);
        TCandidate* bigPtr = big.get();
        list.Add(std::move(big));
        list.Add(std::move(small));
        SetCandidateSortOrder(list, column, true);
        EXPECT_EQ(&list.Items(1), bigPtr) << "column " << int(column);
        SetCandidateSortOrder(list, column, false);
        EXPECT_EQ(&list.Items(0), bigPtr) << "column " << int(column);
        ASSERT_NE(CandidateComparator(column), nullptr);
        EXPECT_EQ(CandidateComparator(column)(bigPtr, bigPtr), 0);
    }
    // Texts compare without regard to case; a candidate without a pattern has empty texts.
    TCandidate upper, lower, bare;
    upper.Pattern = NewReferencePattern();
    lower.Pattern = NewReferencePattern();
    upper.Pattern->SetMineralName("QUARTZ");
    lower.Pattern->SetMineralName("quartz");
    EXPECT_EQ(CandidateComparator(ceMineralName)(&upper, &lower), 0);
    EXPECT_LT(CandidateComparator(ceMineralName)(&bare, &lower), 0);
    EXPECT_THROW(
        {
            try {
                CandidateComparator(ceScore)(&upper, nullptr);
            } catch (const AssertionFailure& e) {
                EXPECT_NE(std::string(e.what()).find("ScoreCompareAsc: Item1 or Item2 not assigned!"), std::string::npos);
                throw;
            }
        },
        AssertionFailure);
}

// The author and journal columns read the primary literature entry of the pattern; the journal
// is the name the database gives the entry's coden, compared without regard to case.
TEST(CandidateList, AuthorAndJournalColumnsCompareThePatternsLiterature) {
    test::TempConfig config;
    const std::string folder = config.Path("db/");
    CreateEmptyDatabase(folder, "");
    // The codens in the opposite order of their journals' names.
    test::WriteFileBytes(folder + "Codes.PDB", "AAAAAA=zeitschrift fuer Kristallographie\r\nZZZZZZ=American Mineralogist\r\n");
    TReferenceDatabase db;
    db.SetDatabaseName(folder);
    const auto literature = [](const std::string& coden, const std::string& authors) {
        return coden + "  21  182 1988 " + authors;  // coden, volume, page, year, authors
    };
    const struct {
        EnmCandidateListEntry column;
        std::string smaller, larger;  // literature lines
        std::string smallerText, largerText;
    } cases[] = {
        {ceAuthor, literature("ZZZZZZ", "anderson, B."), literature("AAAAAA", "Will, G."), "anderson, B.", "Will, G."},
        {ceJournal, literature("ZZZZZZ", "Will, G."), literature("AAAAAA", "anderson, B."), "American Mineralogist",
         "zeitschrift fuer Kristallographie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column));
        TColCandidate list;
        auto big = Make(7, 0.5), small = Make(8, 0.5);
        for (auto* candidate : {big.get(), small.get()}) candidate->Pattern->SetDatabase(&db);
        big->Pattern->SetLiterature({c.larger});
        small->Pattern->SetLiterature({c.smaller});
        const std::string shown = c.column == ceAuthor ? big->Pattern->GetAuthor() : big->Pattern->GetJournal();
        EXPECT_EQ(shown, c.largerText);
        EXPECT_EQ(c.column == ceAuthor ? small->Pattern->GetAuthor() : small->Pattern->GetJournal(), c.smallerText);
        list.Add(std::move(big));
        list.Add(std::move(small));
        SetCandidateSortOrder(list, c.column, true);
        EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{8, 7}));
        SetCandidateSortOrder(list, c.column, false);
        EXPECT_EQ(Numbers(list), (std::vector<std::int32_t>{7, 8}));
        ASSERT_NE(CandidateComparator(c.column), nullptr);
        EXPECT_EQ(CandidateComparator(c.column)(&list.Items(0), &list.Items(0)), 0);
    }
}

TEST(CandidateList, VisibleIndexesSkipHiddenAndAcceptedCandidates) {
    TColCandidate list;
    list.Add(Make(10, 0.9));
    list.Add(Make(11, 0.8, true));  // hidden
    list.Add(Make(12, -5));         // already accepted
    list.Add(Make(13, 0.7));
    list.Add(Make(14, -6));         // candidate hidden
    list.Add(Make(15, -3));         // a status that stays visible
    EXPECT_EQ(list.GetNoOfCandidates(), 6);
    EXPECT_EQ(list.GetNoOfHiddenCandidates(), 1);
    EXPECT_EQ(list.GetNoOfVisibleCandidates(), 3);

    const std::int32_t expected[] = {0, 3, 5};
    for (std::int32_t v = 0; v < 3; ++v) {
        EXPECT_EQ(list.VisibleToListIndex(v), expected[v]);
        EXPECT_EQ(list.Item(v), &list.Items(expected[v]));
    }
    // Beyond the visible candidates but inside the raw count: none.
    EXPECT_EQ(list.Item(3), nullptr);
    EXPECT_EQ(list.Item(5), nullptr);
    EXPECT_EQ(list.VisibleToListIndex(3), -1);
    EXPECT_THROW(list.Item(6), AssertionFailure);
    EXPECT_THROW(list.Item(-1), AssertionFailure);
    EXPECT_THROW(list.Items(6), AssertionFailure);

    EXPECT_EQ(list.IndexOf(13), 3);
    EXPECT_EQ(list.IndexOf(99), -1);
    EXPECT_EQ(list.PDFNoItems(13), &list.Items(3));
    EXPECT_EQ(list.PDFNoItems(99), nullptr);
    // The place a hidden or accepted candidate would have.
    EXPECT_EQ(list.QuasiIndexOf(11), 1);
    EXPECT_EQ(list.QuasiIndexOf(14), 2);
    EXPECT_EQ(list.QuasiIndexOf(15), 2);
    EXPECT_EQ(list.QuasiIndexOf(99), -1);

    list.UnhideAll();
    EXPECT_EQ(list.GetNoOfHiddenCandidates(), 0);
    EXPECT_EQ(list.GetNoOfVisibleCandidates(), 4);

    // A negative score that is no status.
    list.Add(Make(16, -8));
    try {
        list.GetNoOfVisibleCandidates();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "UConversion: CCO Fom Value unknown!");
    }
    EXPECT_THROW(list.Add(nullptr), AssertionFailure);
}

TEST(CandidateList, AssignGivesOwnPatternCopies) {
    TColCandidate copy;
    copy.Add(Make(1, 0.1));
    {
        TColCandidate source;
        auto c = Make(20318, 0.75, true);
        c->Pattern->SetMineralName("Corundum");
        c->MatchedPeaks = 7;
        c->SpecDispl = -12.5;
        source.Add(std::move(c));
        auto bare = Make(5, 0.2);
        bare->Pattern.reset();
        source.Add(std::move(bare));
        AssignCandidates(copy, source);
        EXPECT_NE(copy.Items(0).Pattern.get(), source.Items(0).Pattern.get());
    }
    ASSERT_EQ(copy.GetNoOfCandidates(), 2);
    const TCandidate& c = copy.Items(0);
    EXPECT_TRUE(c.Hidden);
    EXPECT_EQ(c.PDFNumber, 20318);
    EXPECT_EQ(c.Score, 0.75);
    EXPECT_EQ(c.MatchedPeaks, 7);
    EXPECT_EQ(c.SpecDispl, -12.5);
    EXPECT_EQ(c.Pattern->GetMineralName(), "Corundum");
    ASSERT_NE(copy.Items(1).Pattern, nullptr);
    EXPECT_EQ(copy.Items(1).Pattern->GetMineralName(), "");
    EXPECT_FALSE(copy.Sorted);
}

}  // namespace
}  // namespace qv
