#include <gtest/gtest.h>

#include "core/Cp1252.h"

namespace qv {
namespace {

TEST(Cp1252, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, ConvertsTheSpecialRangeAndRefusesWhatItLacks) {
    EXPECT_EQ(Cp1252ToUtf8("\x80 \xB0\xC5"), "\u20AC \u00B0\u00C5");  // euro, degree, Å
    EXPECT_EQ(Utf8ToCp1252("\u2030\u00B5"), "\x89\xB5");               // per mille, micro
    EXPECT_EQ(Utf8ToCp1252("\u03A9x"), "?x");                          // Omega has no byte
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x82"), "a?");                        // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xFFz"), "?z");                            // invalid lead byte
}

}  // namespace
}  // namespace qv
