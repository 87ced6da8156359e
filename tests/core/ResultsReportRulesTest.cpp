#include <gtest/gtest.h>

#include "core/ResultsReportRules.h"

namespace qv {
namespace {

TEST(ResultsReportRules, SuperscriptThenSubscriptThenRelease) {
    ScriptSwitches s;
    auto f = s.PressSuperscript();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->OffsetTwips, 60);
    EXPECT_EQ(f->Size, 9);
    EXPECT_FALSE(s.PressSuperscript());  // pressed already: nothing
    f = s.PressSubscript();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->OffsetTwips, -60);
    EXPECT_EQ(f->Size, 9);  // still the reduced size
    f = s.Release();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->OffsetTwips, 0);
    EXPECT_EQ(f->Size, 12);
    EXPECT_FALSE(s.Superscript || s.Subscript);
    EXPECT_FALSE(s.Release());  // nothing to release
    s.NormalSize = 11;
    EXPECT_EQ(s.PressSubscript()->Size, 9);  // Round(5.5) = 6 (halves to even), + 3
    EXPECT_TRUE(ScriptSwitches::ShowsSuperscript(60));
    EXPECT_TRUE(ScriptSwitches::ShowsSubscript(-60));
    EXPECT_FALSE(ScriptSwitches::ShowsSuperscript(0));
}

TEST(ResultsReportRules, SizeBoxCaretAndRuler) {
    EXPECT_EQ(FontSizeFromText("1x", 12), 12);
    EXPECT_EQ(FontSizeFromText("", 10), 10);
    EXPECT_EQ(FontSizeFromText("14", 12), 14);
    EXPECT_EQ(CaretPositionText(1, 1), "Line:   1   Col:   1");
    EXPECT_EQ(CaretPositionText(12, 345), "Line:  12   Col: 345");
    const RulerMarkers m = RulerMarkerPositions(30, 15, 0, 600);
    EXPECT_EQ(m.First, 42);
    EXPECT_EQ(m.Left, 62);
    EXPECT_EQ(m.Right, 600 - 8 - 6);
    // Dropping the markers where they are gives the indents back.
    EXPECT_EQ(FirstIndentFromMarker(42, 4), 30);
    EXPECT_EQ(LeftIndentFromMarker(62, 4, 30), 15);
    EXPECT_EQ(RightIndentFromMarker(m.Right, 4, 600), 0);
}

}  // namespace
}  // namespace qv
