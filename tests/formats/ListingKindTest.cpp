/*
 * Checks how DetectListingKind sorts a text file into a numbered kind, with -1 for unknown. The
 * detector takes a path and returns the kind through its second argument, so each text is written
 * to a file first. The table holds texts that satisfy one rule and texts that satisfy several,
 * because which match overrides which is part of the expected behaviour.
 */
#include "formats/ListingKind.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextScanFixture.h"
#include "core/SystemUtil.h"

namespace qv {
namespace {

using test::JoinLines;

class ListingKind : public test::TextScanFileTest {
protected:
    std::int32_t Detect(const std::string& text) {
        // No case expects this value, so a call that leaves kind unset fails the comparison.
        std::int32_t kind = 12345;
        DetectListingKind(WriteText("file.lst", text), kind);
        return kind;
    }
};

// A line with "." in columns 18 and 26.
const std::string kDotted = "x2345678901234567.1234567.9";

TEST_F(ListingKind, RulesAndTheirOrder) {
    struct Case {
        std::string text;
        std::int32_t kind;
    };
    const std::string banner = kSeifertZeroPageBanner;
    const Case cases[] = {
        {JoinLines({banner, "title", "x"}), 7},
        {JoinLines({banner}, "\n"), 7},
        {JoinLines({banner + " "}), -1},  // exactly the banner
        {JoinLines({"?comment"}), 6},
        {JoinLines({"a", "b", "?comment"}), 6},
        {" RAW DATA FILE", 3},  // one line without a line end
        {JoinLines({"a", " RAW DATA FILE: x.raw"}), 3},
        {JoinLines({"RAW DATA FILE"}), -1},  // the leading blank belongs to the rule
        {JoinLines({"1 listing", "  data"}), 1},
        {JoinLines({"1 listing", " RIETVELD output"}), 2},  // the later match wins
        {JoinLines({"1 listing", "RIETVELD"}), 1},          // columns 2-9 only
        {JoinLines({"x", "CONDITIONS"}), 4},
        {JoinLines({kDotted}), 5},
        {JoinLines({kDotted.substr(0, 20)}), -1},  // no column 26
        {JoinLines({banner, "?"}), 6},
        {JoinLines({"1 listing", "CONDIT", " RAW DATA FILE"}), 3},
        {JoinLines({"20.00  1534", "20.02  1550", "20.04  1601"}), -1},
        {JoinLines({"10.00  1534", "10.02  1550"}), 1},  // any line 1 that begins with "1"
        {"", -1},
    };
    // The cases have no names, so the text itself labels a failure.
    for (const Case& c : cases) EXPECT_EQ(Detect(c.text), c.kind) << c.text;
    // Unknown is a normal result: neither the -1 cases nor the empty file may raise a message.
    EXPECT_TRUE(notifier.Empty());
}

TEST_F(ListingKind, UnopenableFileIsUnknownWithTheSystemMessage) {
    // Starts as a valid kind, so the first -1 has to be written by the failing call.
    std::int32_t kind = 7;
    DetectListingKind(config.Path("missing.asc"), kind);
    EXPECT_EQ(kind, -1);
    DetectListingKind(config.Folder(), kind);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(notifier.MessageTexts(), (std::vector<std::string>{FileErrorMessage(2, config.Path("missing.asc")),
                                                           FileErrorMessage(5, config.Folder())}));
}

}  // namespace
}  // namespace qv
