/*
 * Pins down how report texts are cut with two dots, stripped of blanks and padded to a column
 * width.
 */
#include "reports/ReportText.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ReportText, TruncateWithDotsKeepsTextsThatFitAndCutsLongerOnesToTheWidth) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    // At width 11, 9 letters stay beside the dots; at width 1 both dots still come out, one more
    // than the width.
    for (const Case& c : {Case{"Manualinput", 11, "Manualinput"}, Case{"Calculatedfromlattice", 11, "Calculate.."},
                          Case{"abcdefghijklmnopqrstuvwxyz0123", 20, "abcdefghijklmnopqr.."}, Case{"", 3, ""},
                          Case{"abc", 1, ".."}}) {
        const std::string out = TruncateWithDots(c.text, c.width);
        EXPECT_EQ(out, c.expected) << c.text << " in " << c.width;
    }
    EXPECT_EQ(StripBlanks(" Manual  input "), "Manualinput");
    EXPECT_EQ(PadLeft("ab", 4), "  ab");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadLeft("abcdef", 4), "abcdef");  // padding never shortens
}

}  // namespace
}  // namespace qv
