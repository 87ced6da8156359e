#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "../common/ExpectRaises.h"
#include "core/EnumTables.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RefCode.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"

namespace qv {
namespace {

using test::ExpectAssertion;
using test::ExpectRaises;

// ---- Reference codes ------------------------------------------------------------------------

TEST(RefCode, NumberToCode) {
    EXPECT_EQ(PDFNoToRefCode(2318), "00-000-2318");
    EXPECT_EQ(PDFNoToRefCode(0), "00-000-0000");
    EXPECT_EQ(PDFNoToRefCode(20318), "00-002-0318");
    EXPECT_EQ(PDFNoToRefCode(999999999), "99-999-9999");
    const std::string tooLong = "PDFNoToRefCode: Length of Reference Code <> 9!";
    ExpectAssertion([] { PDFNoToRefCode(1000000000); }, tooLong);
    ExpectAssertion([] { PDFNoToRefCode(-5); }, tooLong);
}

TEST(RefCode, CodeToNumber) {
    EXPECT_EQ(RefCodeToPDFNo("00-002-0318"), 20318);
    EXPECT_EQ(RefCodeToPDFNo("000020318"), 20318);
    EXPECT_EQ(RefCodeToPDFNo("99-123-4567"), 991234567);
    for (int n : {0, 1, 2318, 101234567, 999999999}) EXPECT_EQ(RefCodeToPDFNo(PDFNoToRefCode(n)), n);

    const std::string badForm = "RefCodeToPDFNo: Length of Reference Code <> 9 or 11 (with 2 \"-\")!";
    for (const char* code : {"0000203180", "", "00-0020318", "00-002-03180", "000-02-0318", "00+002-0318"})
        ExpectAssertion([&] { RefCodeToPDFNo(code); }, badForm);
}

TEST(RefCode, NonDigitsRaiseTheIntegerConversionError) {
    // The message is the one StrToInt gives for the joined digits.
    try {
        RefCodeToPDFNo("00-00x-0318");
        ADD_FAILURE() << "no exception";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'0000x0318' is not a valid integer value");
    }
    // StrToInt alone would accept a leading blank or sign.
    for (const char* code : {" 00020318", "-00020318", "+00020318", "00- 02-0318", "0002031 8"})
        EXPECT_THROW(RefCodeToPDFNo(code), ConvertError) << '"' << code << '"';
}

// ---- Figure-of-merit status -----------------------------------------------------------------

TEST(SetTexts, FomValueToStatus) {
    const std::pair<double, int> cases[] = {{0.87, 0}, {0.0, 0},  {-0.0, 0},  {1e9, 0},   {-3.2, 3},
                                            {-1.0, 1}, {-7.0, 7}, {-7.4, 7}, {-1.5, 2}, {-2.5, 2}};
    for (auto [value, status] : cases) EXPECT_EQ(FomValueToStatus(value), status) << value;
    const double bad[] = {-0.3, -0.5, -7.5, -8.0, -1e12, std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::infinity()};
    for (double value : bad) ExpectRaises([&] { FomValueToStatus(value); }, "UConversion: CCO Fom Value unknown!");
}

// ---- Parameter information texts --------------------------------------------------------------

TEST(SetTexts, QuoteParameterValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"Step Size = Derived;Modification editor = anna;", "Step Size = \"Derived\";Modification editor = \"anna\";"},
        {"A = 1;rest", "A = \"1\";rest"},
        {"A = ;", "A = \"\";"},
        {"A = x = y;B = 2;", "A = \"x = y\";B = \"2\";"},
        {"A = 1;B = 2", "A = \"1\";B = \"2\""},  // a last value without its ";"
        {"no items", "no items"},
        {"", ""},
    };
    for (auto [in, out] : cases) EXPECT_EQ(QuoteParameterValues(in), out) << in;
}

TEST(SetTexts, SpaceAfterCommas) {
    EXPECT_EQ(SpaceAfterCommas("Cu,Fe,,O"), "Cu, Fe, , O");
    EXPECT_EQ(SpaceAfterCommas(""), "");
}

// ---- Quality marks --------------------------------------------------------------------------

TEST(SetTexts, QualityMarkLetters) {
    EXPECT_EQ(QualityMarkToQuotedLetter(1), "\"S\"");
    EXPECT_EQ(QualityMarkToQuotedLetter(0), "\" \"");
    EXPECT_EQ(QualityMarkToQuotedLetter(9), "\"?\"");
    ExpectRaises([] { QualityMarkToQuotedLetter(10); }, "UConversion: Quality mark invalid!!");
    ExpectRaises([] { QualityMarkToQuotedLetter(-1); }, "UConversion: Quality mark invalid!!");

    const std::pair<const char*, int> cases[] = {{"S", 1}, {"C", 5}, {"?", 9}, {" ", 0}, {"s", 0},
                                                 {"SI", 0}, {"", 0}, {"X", 0}};
    for (auto [letter, mark] : cases) EXPECT_EQ(LetterToQualityMark(letter), mark) << '"' << letter << '"';
}

TEST(SetTexts, QualityMarkSets) {
    EXPECT_EQ(StrToQualityMarkSet("S, I"), TQualityMarkSet(0b110));
    EXPECT_EQ(StrToQualityMarkSet(""), TQualityMarkSet());
    EXPECT_EQ(StrToQualityMarkSet("?"), TQualityMarkSet(1u << 9));
    // A piece that is no letter counts as mark 0.
    EXPECT_EQ(StrToQualityMarkSet("S,I"), TQualityMarkSet(1));

    EXPECT_EQ(QualityMarkSetToStr(TQualityMarkSet(0b110)), "S, I");
    EXPECT_EQ(QualityMarkSetToStr(TQualityMarkSet()), "");
    EXPECT_EQ(QualityMarkSetToStr(TQualityMarkSet(1u << 12)), "");  // bits 10..15 have no letter

    for (unsigned bits : {0b1u, 0b1000001001u, 0b1111111111u, 0b0100100100u}) {
        const TQualityMarkSet marks(bits);
        EXPECT_EQ(StrToQualityMarkSet(QualityMarkSetToStr(marks)), marks) << QualityMarkSetToStr(marks);
    }
}

// ---- Peak-label types -----------------------------------------------------------------------

TEST(SetTexts, PeakLabelTypes) {
    TPeakLabelTypes types;
    types.set(0).set(2).set(16);
    EXPECT_EQ(PeakLabelTypesToStr(types), "10100000000000001");
    EXPECT_EQ(StrToPeakLabelTypes("10100000000000001"), types);
    EXPECT_EQ(StrToPeakLabelTypes("01x00000000000002"), TPeakLabelTypes().set(1));

    // The older 11-character form leaves the newer types clear.
    EXPECT_EQ(StrToPeakLabelTypes("11111111111"), TPeakLabelTypes(0x7FF));

    for (const char* bad : {"", "1111111111", "111111111111", "111111111111111111"})
        ExpectRaises([&] { StrToPeakLabelTypes(bad); }, "UConversion: StrToPeakLabelTypes: Ini value not correct!");
}

// ---- Font styles ----------------------------------------------------------------------------

class FontStyleTexts : public ::testing::Test {
protected:
    void TearDown() override { ResetResTexts(); }
};

TEST_F(FontStyleTexts, StoredAndDisplayForms) {
    const FontStyleSet boldStrike = FontStyleSet().set(fsBold).set(fsStrikeOut);
    EXPECT_EQ(FontStyleToStr(boldStrike), "1001");
    EXPECT_EQ(FontStyleToStr(FontStyleSet()), "0000");
    EXPECT_EQ(StrToFontStyle("0110"), FontStyleSet().set(fsItalic).set(fsUnderline));
    EXPECT_EQ(StrToFontStyle(FontStyleToStr(boldStrike)), boldStrike);
    for (const char* bad : {"", "101", "10010"})
        ExpectRaises([&] { StrToFontStyle(bad); }, "UConversion: StrToFontStyle: Ini value not correct!");

    EXPECT_EQ(FontStyleToDisplayStr(boldStrike), "Bold, Strikeout");
    EXPECT_EQ(FontStyleToDisplayStr(FontStyleSet().set()), "Bold, Italic, Underline, Strikeout");
    EXPECT_EQ(FontStyleToDisplayStr(FontStyleSet()), "");
    SetResText(Res::FontStyleItalic, "Kursiv");
    EXPECT_EQ(FontStyleToDisplayStr(FontStyleSet().set(fsItalic)), "Kursiv");
}

// ---- List columns by name ---------------------------------------------------------------------

class ListEntryNames : public ::testing::Test {
protected:
    void TearDown() override { ResetResTexts(); }
};

TEST_F(ListEntryNames, MatchTheColumnNameExactly) {
    EXPECT_EQ(StrToPeakListEntry("Rel. Int. [%]"), peRelIntensity);
    EXPECT_EQ(StrToPeakListEntry("d-spacing [\xC5]"), peDSpacing);
    EXPECT_EQ(StrToScanListEntry("Start Pos."), seStartAngle);
    EXPECT_EQ(StrToCandidateListEntry("Delta d/d [\x89]"), ceDeltad_d);
    EXPECT_EQ(StrToPatternListEntry("Visible"), leVisible);
    EXPECT_EQ(StrToAnchorScanListEntry("Position"), aeAngle);

    const std::string peakMsg = "UConversion: Peak list item name invalid!";
    for (const char* bad : {"Rel.Int.[%]", "rel. int. [%]", "Rel. Int. [%] ", "Relative Intensity [%]", ""})
        ExpectRaises([&] { StrToPeakListEntry(bad); }, peakMsg);
    ExpectRaises([] { StrToScanListEntry("Start"); }, "UConversion: Scan list item name invalid!");
    ExpectRaises([] { StrToCandidateListEntry("NML"); }, "UConversion: Candidate list item name invalid!");
    ExpectRaises([] { StrToCandidateListEntry("Visible"); }, "UConversion: Candidate list item name invalid!");
    ExpectRaises([] { StrToPatternListEntry("New Matched Lines"); }, "UConversion: Pattern list item name invalid!");
    ExpectRaises([] { StrToAnchorScanListEntry("ESD (Estimated Standard Deviation)"); },
                 "UConversion: Anchor Scan list item name invalid!");
}

TEST_F(ListEntryNames, EveryColumnNameLeadsBackToItsColumn) {
    for (int i = 0; i < kPeakListEntryCount; ++i) {
        const auto e = static_cast<EnmPeakListEntry>(i);
        EXPECT_EQ(StrToPeakListEntry(PeakListEntryName(e)), e);
    }
    for (int i = 0; i < kScanListEntryCount; ++i) {
        const auto e = static_cast<EnmScanListEntry>(i);
        EXPECT_EQ(StrToScanListEntry(ScanListEntryName(e)), e);
    }
    for (int i = 0; i < kCandidateListEntryCount; ++i) {
        const auto e = static_cast<EnmCandidateListEntry>(i);
        EXPECT_EQ(StrToCandidateListEntry(CandidateListEntryName(e)), e);
    }
    for (int i = 0; i < kPatternListEntryCount; ++i) {
        const auto e = static_cast<EnmPatternListEntry>(i);
        EXPECT_EQ(StrToPatternListEntry(PatternListEntryName(e)), e);
    }
    for (int i = 0; i < kAnchorListEntryCount; ++i) {
        const auto e = static_cast<EnmAnchorListEntry>(i);
        EXPECT_EQ(StrToAnchorScanListEntry(AnchorListEntryName(e)), e);
    }
}

TEST_F(ListEntryNames, UseTheTranslatedNamesAndTheLastMatchWins) {
    SetResText(Res::PeRelIntensity, "Int. rel. [%]");
    EXPECT_EQ(StrToPeakListEntry("Int. rel. [%]"), peRelIntensity);
    ExpectRaises([] { StrToPeakListEntry("Rel. Int. [%]"); }, "UConversion: Peak list item name invalid!");

    SetResText(Res::SeOffset, "Same");
    SetResText(Res::SeSource, "Same");
    EXPECT_EQ(StrToScanListEntry("Same"), seSource);
}

}  // namespace
}  // namespace qv
