#include <string>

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

TEST(Cp1252, SourceTextsAreConvertedOnlyWhenTheyAreUtf8) {
    const struct {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"ASCII", "Quartz", "Quartz"},
        {"UTF-8", "\u00C5ngstr\u00F6m \u20AC", "\xC5ngstr\xF6m \x80"},
        {"Windows-1252 bytes", "S\xE4ure \xC5", "S\xE4ure \xC5"},
        {"a cut sequence at the end", "Gr\xC3", "Gr\xC3"},
        {"a stray continuation byte", "x\xA9y", "x\xA9y"},
        {"an overlong form", "\xC0\xAF", "\xC0\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(SourceTextToCp1252(c.in), c.out) << c.what;
}

}  // namespace
}  // namespace qv
