/*
 * Checks the text that the candidate list and the accepted pattern list show for a given column.
 * Both helpers fill in the same figures, one as a search candidate and one as an accepted entry,
 * so the two tables can expect the same rounding. The remaining tests cover entries without a
 * pattern, scores that are really status codes, and the accepted list's row limit, beyond which
 * some figures give way to a dash.
 */
#include "refdb/PatternListCells.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// A candidate whose figures are all different, so that a column showing the wrong field fails.
std::unique_ptr<TCandidate> MakeCandidate() {
    auto c = std::make_unique<TCandidate>();
    c->PDFNumber = 20318;
    c->Pattern = NewReferencePattern();
    // Nine digits without hyphens; the cell is expected to read 00-002-0318.
    c->Pattern->SetReferenceCode("000020318");
    // Shown as a whole percentage: 0.4567 becomes 45.67 and rounds to 46.
    c->Score = 0.4567;
    c->TotalPeaks = 31;
    c->MatchedPeaks = 22;
    c->NewMatchedPeaks = 13;
    c->StrongUnmatchedPeaks = 4;
    // Three decimals are shown, so 0.0126 must round up to 0.013; cutting it off would give 0.012.
    c->PeakShift = 0.0126;
    c->ScalingFactor = 0.8766;
    c->Deltad_d = 1.5;
    c->SpecDispl = 123.6;
    return c;
}

// The same figures as the candidate under this type's own field names, plus the semi-quantitative
// value and visibility, which a candidate does not set.
TAcceptedPattern MakeEntry() {
    TAcceptedPattern e;
    e.Pattern = NewReferencePattern();
    e.Pattern->SetReferenceCode("01-234-5678");
    e.Score = 0.4567;
    e.TotalLines = 31;
    e.MatchedLines = 22;
    e.NewMatchedLines = 13;
    e.StrongUnmatchedLines = 4;
    e.Displacement = 0.0126;
    e.ScaleFactor = 0.8766;
    e.DeltaDOverD = 1.5;
    e.SpecimenDisplacement = 123.6;
    e.SemiQuant = 42;
    e.VISIBLE = true;
    return e;
}

TEST(CandidateCells, ColumnTexts) {
    const auto c = MakeCandidate();
    const std::pair<EnmCandidateListEntry, const char*> cases[] = {
        {ceRefCode, "00-002-0318"}, {ceScore, "46"},         {ceTotalPeaks, "31"},
        {ceMatchedPeaks, "22"},     {ceNewMatchedPeaks, "13"}, {ceStrongUnmatchedPeaks, "4"},
        {ceDisplacement, "0.013"},  {ceScaleFactor, "0.877"}, {ceDeltad_d, "1.500"},
        {ceSpecDispl, "124"},       {ceQualityMark, "\" \""}, {ceRIR, "0.000"},
        {ceMineralName, ""},        {cePDfIndexName, ""},
    };
    for (const auto& [column, text] : cases) EXPECT_EQ(CandidateListCellText(*c, column), text) << int(column);

    // A negative score is a status, not a percentage, so the cell shows words instead of -100.
    c->Score = -1;
    EXPECT_EQ(CandidateListCellText(*c, ceScore), "Failed Get Lines");
}

TEST(CandidateCells, WithoutPatternThePatternCellsAreEmpty) {
    // Columns read from the pattern must cope with a null pointer and stay empty; the peak counts
    // live in the candidate itself and still show 0.
    TCandidate empty;
    for (const EnmCandidateListEntry column : {ceRefCode, ceQualityMark, ceRIR, ceAuthor, ceSpaceGroup})
        EXPECT_EQ(CandidateListCellText(empty, column), "") << int(column);
    EXPECT_EQ(CandidateListCellText(empty, ceTotalPeaks), "0");
}

TEST(PatternCells, ColumnTexts) {
    const TAcceptedPattern e = MakeEntry();
    const std::pair<EnmPatternListEntry, const char*> cases[] = {
        {leRefCode, "01-234-5678"}, {leScore, "46"},         {leTotalPeaks, "31"},
        {leMatchedPeaks, "22"},     {leStrongUnmatchedPeaks, "4"}, {leDisplacement, "0.013"},
        {leScaleFactor, "0.877"},   {leDeltad_d, "1.500"},   {leSpecDispl, "124"},
        {leSemiQuant, "42"},        {leVisible, "*"},        {leQualityMark, "\" \""},
        {leChemName, ""},
    };
    // The first argument is the row number. Row 1 lies within the limit, so the figures are
    // visible.
    for (const auto& [column, text] : cases) EXPECT_EQ(PatternListCellText(1, e, column), text) << int(column);
}

// Checks both sides of the limit: row 20 still shows its figures, row 21 has a dash in the listed
// columns. The entry is the same in both calls, so the row number alone decides.
TEST(PatternCells, RowsBeyondTwentyHideTheirFigures) {
    const TAcceptedPattern e = MakeEntry();
    for (const EnmPatternListEntry column :
         {leDisplacement, leMatchedPeaks, leScaleFactor, leScore, leSemiQuant, leStrongUnmatchedPeaks, leTotalPeaks}) {
        EXPECT_NE(PatternListCellText(20, e, column), "-") << int(column);
        EXPECT_EQ(PatternListCellText(21, e, column), "-") << int(column);
    }
    // The other columns stay.
    EXPECT_EQ(PatternListCellText(21, e, leDeltad_d), "1.500");
    EXPECT_EQ(PatternListCellText(21, e, leSpecDispl), "124");
    EXPECT_EQ(PatternListCellText(21, e, leRefCode), "01-234-5678");
}

TEST(PatternCells, SemiQuantAndVisibleWithoutValues) {
    TAcceptedPattern e;
    // A default entry carries no semi-quantitative value and shows a dash, whereas a missing
    // visibility mark or pattern leaves the cell empty.
    EXPECT_EQ(PatternListCellText(1, e, leSemiQuant), "-");
    EXPECT_EQ(PatternListCellText(1, e, leVisible), "");
    EXPECT_EQ(PatternListCellText(1, e, leRefCode), "");
    e.Score = -9;  // no known status
    EXPECT_EQ(PatternListCellText(1, e, leScore), "");
}

}  // namespace
}  // namespace qv
