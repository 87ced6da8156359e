/*
 * Feeds markup, chemical formulas and complete reference patterns to the card writer and compares
 * what comes out. A recording sink stands in for a rich text control: it keeps the plain text, the
 * runs of equal format and the paragraph format at each byte. The helpers MarkupRuns and
 * FormulaRuns test one string at a time, while WriteCard runs a whole card and turns an exception
 * into text, so the output written before it can still be checked. Card tests search the recorded
 * text for rows; where the look matters, they also compare runs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorText.h"

#include "refdb/PatternCard.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Vertical offsets expected of a raised and a lowered character. They go with a smaller font size,
// as Sub shows.
constexpr int kUp = 60, kDown = -60;
constexpr unsigned kB = kRichBold, kI = kRichItalic, kU = kRichUnderline;

// The defaults equal the format RecordingSink reports as current. In the expected tables {"x"}
// therefore means text written without any change of format, and only deviations need spelling
// out.
struct TextRun {
    std::string text;
    std::string font = "Arial";
    int size = 10;
    unsigned style = 0;
    int offset = 0;
    bool operator==(const TextRun&) const = default;
};

// GoogleTest picks this operator up to print a run when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& os, const TextRun& r) {
    return os << "{\"" << r.text << "\", " << r.font << ", " << r.size << ", style " << r.style << ", offset "
              << r.offset << "}";
}

// Records what is written, merging neighbouring text of the same format into one run.
class RecordingSink : public TRichTextSink {
public:
    // The writer asks the sink for its starting format. Fixing it at Arial 10 lets the expected
    // runs rely on the TextRun defaults; the test with size 14 overrides this method.
    TRichCharFormat GetCharFormat() const override { return {"Arial", 10, 0, 0}; }
    void InsertText(std::string_view Text, const TRichCharFormat& F) override {
        // Merging makes the result independent of how the writer splits its calls. The three codes
        // in "$VD$VV$VA", for example, are expected as the single Symbol run "ΔΩ∗".
        if (!runs.empty() && runs.back().font == F.FontName && runs.back().size == F.Size &&
            runs.back().style == F.Style && runs.back().offset == F.VerticalOffset) {
            runs.back().text += Text;
        } else {
            runs.push_back({std::string(Text), F.FontName, F.Size, F.Style, F.VerticalOffset});
        }
        text += Text;
        // Growing the vector fills just the new bytes with the current paragraph format, so
        // earlier text keeps the format it was written under. Both containers stay the same
        // length, which lets an offset from text.find index paragraphAt directly.
        paragraphAt.resize(text.size(), paragraph);
    }
    // Affects text inserted from now on; bytes already recorded are left alone.
    void SetParagraphFormat(const TRichParagraphFormat& F) override { paragraph = F; }

    // The run holding the first occurrence of Text.
    TextRun RunOf(std::string_view Text) const {
        for (const TextRun& r : runs)
            if (r.text.find(Text) != std::string::npos) return r;
        // No match gives an empty run in the default format. Text that crosses a change of format
        // is not found either, since each run is searched separately.
        return {};
    }

    std::vector<TextRun> runs;
    std::string text;
    TRichParagraphFormat paragraph;
    std::vector<TRichParagraphFormat> paragraphAt;  // paragraph format in effect at each byte
};

// Compares whole runs, not parts of them. Because neighbours of one format are merged, the
// expected text must include everything written next to it in that format.
bool HasRun(const RecordingSink& sink, const TextRun& run) {
    for (const TextRun& r : sink.runs)
        if (r == run) return true;
    return false;
}

// A new sink for each call, so no format or text carries over between the cases of a table.
std::vector<TextRun> MarkupRuns(const std::string& Markup) {
    RecordingSink sink;
    TRichTextWriter(sink).WriteMarkup(Markup);
    return sink.runs;
}

std::vector<TextRun> FormulaRuns(const std::string& Formula) {
    RecordingSink sink;
    TRichTextWriter(sink).WriteFormula(Formula);
    return sink.runs;
}

// Symbol text keeps the normal size and offset; just the font name differs.
TextRun Sym(std::string text) { return {std::move(text), "Symbol"}; }
// Size 8 belongs to a current size of 10. At other sizes the shifted size differs, so this helper
// fits only sinks that report 10.
TextRun Sub(std::string text) { return {std::move(text), "Arial", 8, 0, kDown}; }

TEST(PatternCardMarkup, TurnsCodesIntoFormattedRuns) {
    struct Case {
        std::string markup;
        std::vector<TextRun> runs;
    };
    // The expected runs show where formats meet. In "\ITa\BIb\BAc\RGd" the text stays bold italic
    // across \BI and \BA, so b and c form one run, and \RG returns to the plain format. Several
    // cases end in a blank that the input lacks: it appears when a code or a raised or lowered
    // character comes last, and for empty markup.
    const std::vector<Case> cases = {
        {"$GA-quartz", {Sym("α"), {"-quartz"}}},
        {"$GUx$GQ", {Sym("θ"), {"x"}, Sym("∗"), {" "}}},  // G + a letter outside the table
        {"$VD$VV$VA", {Sym("ΔΩ∗"), {" "}}},
        {"$DE $PM $NF $SR", {Sym("°"), {" "}, Sym("±"), {" "}, Sym("≥"), {" "}, Sym("⎟"), {" "}}},
        {"$AN$NO$SE$DD", {{"¤#§* "}}},  // current font; unknown codes give "*"
        {"H@2O", {{"H"}, {"2", "Arial", 8, 0, kUp}, {"O"}}},
        {"Fe#3", {{"Fe"}, Sub("3"), {" "}}},  // nothing left: a blank
        {"\\BFbold\\RG text", {{"bold", "Arial", 10, kB}, {" text"}}},
        {"\\ITa\\BIb\\BAc\\RGd", {{"a", "Arial", 10, kI}, {"bc", "Arial", 10, kB | kI}, {"d"}}},
        {"in \\Al2O3\\ form", {{"in Al"}, Sub("2"), {"O"}, Sub("3"), {"  form"}}},
        {"a\\no closing", {{"a\\no closing"}}},
        {"x!y|z", {{"x!y|z"}}},
        {"", {{" "}}},
        {"end@", {{"end "}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MarkupRuns(c.markup), c.runs) << c.markup;
}

// A "$" needs two characters after it, and these inputs supply none and one. The writer throws on
// reaching the code rather than checking the string beforehand, so "ab" has already arrived in the
// sink.
TEST(PatternCardMarkup, ShortSpecialCodeIsRefusedAfterWritingTheTextBeforeIt) {
    for (const std::string markup : {"ab$", "ab$G"}) {
        RecordingSink sink;
        EXPECT_EQ(test::ErrorText([&] { TRichTextWriter(sink).WriteMarkup(markup); }), "Illegal character code");
        EXPECT_EQ(sink.text, "ab") << markup;
    }
}

TEST(PatternCardFormula, LowersIndicesButNotCoefficientsOrElementLetters) {
    struct Case {
        std::string formula;
        std::vector<TextRun> runs;
    };
    // A number at the start or after the "·" that replaces "!" is a coefficient and stays on the
    // line; a number after a letter or a closing bracket is lowered. "CuSO4!5H2O" thus lowers 4
    // and 2 but not 5. Unlike markup, an empty formula writes nothing at all.
    const std::vector<Case> cases = {
        {"CuSO4!5H2O", {{"CuSO"}, Sub("4"), {"·5H"}, Sub("2"), {"O"}}},
        {"2H2O", {{"2H"}, Sub("2"), {"O"}}},
        {"Dy2O3", {{"Dy"}, Sub("2"), {"O"}, Sub("3"), {" "}}},
        {"Xe F2", {{"XeF"}, Sub("2"), {" "}}},     // blank between letters dropped
        {"H12 + x", {{"H"}, Sub("12"), {" "}, Sub("+"), {" "}, Sub("x"), {" "}}},  // halved once
        {"-", {{"-"}}},
        {"(NH4)2", {{"(NH"}, Sub("4"), {")"}, Sub("2"), {" "}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FormulaRuns(c.formula), c.runs) << c.formula;
}

TEST(PatternCardFormula, ShiftedSizeFollowsTheCurrentSize) {
    // Reports a bold format of size 14, so the test can tell a size derived from the current one
    // from a fixed 8. Raised and lowered text is expected at 10 and must stay bold.
    struct Sink14 : RecordingSink {
        TRichCharFormat GetCharFormat() const override { return {"Arial", 14, kB, 0}; }
    } sink;
    TRichTextWriter w(sink);
    // The raised b ends the markup, so a blank in the normal format follows it. The formula's O
    // has that same format and joins the blank, hence the expected run " O".
    w.WriteMarkup("a@b");
    w.WriteFormula("O2");
    EXPECT_EQ(sink.runs, (std::vector<TextRun>{{"a", "Arial", 14, kB},
                                           {"b", "Arial", 10, kB, kUp},
                                           {" O", "Arial", 14, kB},
                                           {"2", "Arial", 10, kB, kDown},
                                           {" ", "Arial", 14, kB}}));
}

TEST(PatternCard, LineTwoTheta) {
    // The angle is 2·asin(q) in degrees with q = wavelength / (2d). Here q = 1.5406 / 6.687 =
    // 0.2304, whose arcsine is about 13.32 degrees, doubled to 26.64.
    EXPECT_NEAR(LineTwoTheta(1.5406, 3.3435), 26.640, 0.0005);
    EXPECT_NEAR(LineTwoTheta(2.0, 1.0), 180.0, 1e-9);        // q = 1
    // An arcsine does not exist for q above 1, yet a finite angle beyond 180 is expected here
    // instead of NaN.
    EXPECT_NEAR(LineTwoTheta(3.0, 1.0), 240.0, 1e-9);        // q = 1.5 folds 180
    // A spacing of zero must give 0 and not a division result.
    EXPECT_EQ(LineTwoTheta(1.5406, 0.0), 0.0);
    EXPECT_EQ(LineTwoTheta(1.5406, -0.5), 0.0);               // q below -1
}

// ---- The card

struct Card {
    RecordingSink sink;
    // Holds "<no error>" when the card was written to its end, otherwise the text of the
    // exception.
    std::string error;
};

// Catching the exception here keeps the sink usable after a failure. The peak list is off by
// default, so most card tests need not deal with its rows.
Card WriteCard(const TReferencePattern& p, bool peaks = false, double wavelength = 1.5406) {
    Card c;
    c.error = test::ErrorText([&] { WritePatternCard(p, c.sink, peaks, wavelength); });
    return c;
}

// Sets just a code and a name, so a test can tell that a further row comes from the field it sets
// itself.
void Basic(TReferencePattern& p) {
    p.SetReferenceCode("00-046-1212");
    p.SetMineralName("Corundum");
}

TEST(PatternCard, FormulaRowsShowWhatIsThereOrADash) {
    TReferencePattern p;
    Basic(p);
    Card none = WriteCard(p);
    EXPECT_NE(none.sink.text.find("\nFormula:\t-\n"), std::string::npos);

    // One formula is enough to remove the "Formula: -" placeholder, and kinds without a value get
    // no row. The blank after "Al2O3" appears because the formula ends in a lowered index.
    p.SetEmpiricalFormula("Al2O3");
    Card one = WriteCard(p);
    EXPECT_EQ(one.sink.text.find("Formula:\t-"), std::string::npos);
    EXPECT_NE(one.sink.text.find("\nEmpirical formula:\tAl2O3 \n"), std::string::npos);
    EXPECT_EQ(one.sink.text.find("Chemical formula"), std::string::npos);
    EXPECT_TRUE(HasRun(one.sink, Sub("3")));
}

TEST(PatternCard, NamesAndHeadingsAreFormattedRows) {
    TReferencePattern p;
    Basic(p);
    // The value passes through the markup writer: "$GA" becomes α followed by a blank because the
    // code ends the string. The row adds its own blank, which makes the two before the line end.
    p.SetComment("CL", "$-colorless $GA");
    Card c = WriteCard(p);
    ASSERT_EQ(c.error, "<no error>");
    const std::string& t = c.sink.text;
    const std::string start = "\nName and formula\n\nReference code:\t00-046-1212 \n\nMineral";
    EXPECT_EQ(t.substr(0, start.size()), start);
    // The line break is part of the heading's run, so it is written in the heading's format too.
    EXPECT_EQ(c.sink.RunOf("Name and formula"), (TextRun{"Name and formula\n", "Arial", 12, kB | kU}));
    EXPECT_NE(t.find("Mineral name:\tCorundum \n"), std::string::npos);
    EXPECT_NE(t.find("Color:\tcolorless α  \n"), std::string::npos);  // first "$-" dropped
    EXPECT_NE(t.find("RIR:\t-\n"), std::string::npos);
    EXPECT_EQ(t.find("Status"), std::string::npos);
    EXPECT_EQ(t.find("Peak list"), std::string::npos);

    // A text row hangs its following lines at the tab; after it the indents are back at 0.
    const std::size_t row = t.find("Mineral name");
    EXPECT_EQ(c.sink.paragraphAt[row], (TRichParagraphFormat{0, 150, {150}}));
    EXPECT_EQ(c.sink.paragraph, (TRichParagraphFormat{0, 0, {150}}));
}

TEST(PatternCard, CellNumbersAreRightAlignedInCourier) {
    TReferencePattern p;
    Basic(p);
    p.SetA(5.431f);
    p.SetAlpha(90);
    p.SetCellVolume(1234.5f);
    p.SetCalculatedDensity(3.987f);
    p.SetZ(6);
    // The volume sets the width of the two-decimal numbers: "1234.50" has seven characters, so the
    // density and Z are padded to seven as well. Lengths and angles have four decimals and eight
    // characters regardless.
    Card c = WriteCard(p);
    const std::string& t = c.sink.text;
    EXPECT_NE(t.find("a (Å):\t  5.4310 \n"), std::string::npos);
    // The blank after the number is missing from this run, so it must have been written in another
    // format.
    EXPECT_EQ(c.sink.RunOf("5.4310"), (TextRun{"  5.4310", "Courier new", 10}));
    EXPECT_EQ(t.find("b ("), std::string::npos);  // b is 0: no row
    EXPECT_NE(t.find("Alpha (°):\t 90.0000 \n"), std::string::npos);
    EXPECT_NE(t.find("Calculated density:\t   3.99 \n"), std::string::npos);
    EXPECT_NE(t.find("Volume of cell:\t1234.50 \n"), std::string::npos);
    EXPECT_NE(t.find("Z:\t   6.00 \n"), std::string::npos);
    EXPECT_EQ(t.find("Measured density"), std::string::npos);

    // "12.50" would need five characters, but the width does not drop below six, giving "  6.00".
    p.SetCellVolume(12.5f);  // narrow volumes keep the width of 6
    EXPECT_NE(WriteCard(p).sink.text.find("Z:\t  6.00 \n"), std::string::npos);
}

TEST(PatternCard, StatusBlockOfAUserPatternWithoutDatabase) {
    TReferencePattern p;
    Basic(p);
    // Two flags give two lines under one label. The second line starts with a tab, which puts it
    // below the first value.
    p.SetStatusFlags(8 | 4);
    p.SetSubfiles(1);  // no database: no subfiles shown
    Card c = WriteCard(p);
    EXPECT_NE(c.sink.text.find("\nStatus and quality\n\nStatus:\tEdited Pattern\n\tUser Pattern\n\nComments"),
              std::string::npos);
    EXPECT_EQ(c.sink.text.find("Quality:"), std::string::npos);
    EXPECT_EQ(c.sink.text.find("Subfiles"), std::string::npos);
}

#ifdef QV_EXAMPLE_DB_DIR
TEST(PatternCard, StatusBlockWithSubfilesAndDatabase) {
    TReferenceDatabase db;
    db.SetDatabaseName(QV_EXAMPLE_DB_DIR);
    // Subfile 2 is named below, so the database must hold at least three; the assertion ends the
    // test before the lookup.
    ASSERT_GT(db.GetNoOfSubfiles(), 2);
    TReferencePattern p;
    Basic(p);
    p.SetDatabase(&db);
    // Each set bit selects the subfile with that index: 0b101 stands for 0 and 2, and subfile 1
    // must not appear.
    p.SetSubfiles(0b101);
    p.SetQualityMark(1);
    const std::string subfiles = "Subfiles:\t" + db.GetSubfileName(0) + "\n\t" + db.GetSubfileName(2) + "\n";
    Card c = WriteCard(p);
    EXPECT_NE(c.sink.text.find("\nSubfiles and Quality\n\n" + subfiles + "Quality:\tStar (S)\n"),
              std::string::npos);

    // Adding a status changes the heading as well as the rows, and the status comes before the
    // subfiles.
    p.SetStatusFlags(1);
    Card both = WriteCard(p);
    EXPECT_NE(both.sink.text.find("\nStatus, subfiles and quality\n\nStatus:\tMarked as deleted by ICDD\n" + subfiles),
              std::string::npos);
}
#endif

// A literature line: journal code 1-6, volume 7-10, page 11-15, year 17-20, authors 22-67, tag
// 68-69 (no journal code here: the pattern has no database to resolve it).
std::string LiteratureLine(std::string volume, std::string page, std::string year, std::string authors,
                           std::string tag) {
    // The text must not be longer than its column. Otherwise n - s.size() wraps round to a huge
    // count and append throws.
    auto pad = [](std::string s, std::size_t n) { return s.append(n - s.size(), ' '); };
    // The widths add up to 6 + 4 + 5 + 1 + 4 + 1 + 46 = 67, which puts the tag at column 68.
    // Changing one width shifts each field behind it.
    return pad("", 6) + pad(volume, 4) + pad(page, 5) + " " + pad(year, 4) + " " + pad(authors, 46) + tag;
}

TEST(PatternCard, ReferenceRowsJoinTheirParts) {
    TReferencePattern p;
    Basic(p);
    // The tag picks the label: blank gives the primary reference, "CO" a contributed one. Blank
    // fields are left out along with their separators, and codes in the author field are
    // converted.
    p.SetLiterature({LiteratureLine("12", "345", "1990", "Smith, J.", "  "),
                     LiteratureLine("7", "", "", "$GAJones", "CO")});
    Card c = WriteCard(p);
    const std::string& t = c.sink.text;
    EXPECT_NE(t.find("Primary reference:\tSmith, J., 12, 345, (1990)\n"), std::string::npos);
    EXPECT_TRUE(HasRun(c.sink, {"12", "Arial", 10, kB}));
    EXPECT_NE(t.find("Contributed:\tαJones, 7 \n"), std::string::npos);  // blank after the volume
}

TEST(PatternCard, PeakListIndexedAndUnindexedLines) {
    TReferencePattern p;
    Basic(p);
    p.AddLine(3.3435f, 1000, 1, 0, 4);
    // An h of -128 marks a line without indices; its h, k and l columns stay blank while the other
    // columns keep their places.
    p.AddLine(2.0f, 250, -128, 0, 0);
    // Intensities are shown relative to the strongest line, so the maximum is brought up to date
    // after the lines are added: 250 of 1000 gives 25.0.
    p.UpdateMaxIntensity();
    Card c = WriteCard(p, true, 1.5406);
    ASSERT_EQ(c.error, "<no error>");
    const std::string header = "No.    h    k    l      d [A]     2Theta[deg] I [%]   \n";
    EXPECT_EQ(c.sink.RunOf("2Theta"), (TextRun{header, "Courier new", 10, kU}));
    const std::string rows = "  1    1    0    4      3.34350    26.640     100.0\n"
                             "  2                     2.00000    45.306      25.0\n";
    // Taking the last run checks that the rows share one format without the header's underline and
    // that nothing follows them.
    EXPECT_EQ(c.sink.runs.back(), (TextRun{rows, "Courier new", 10}));
}

TEST(PatternCard, IllegalCodeStopsTheCardKeepingWhatWasWritten) {
    TReferencePattern p;
    Basic(p);
    // The code lacks its letter, so the card breaks off inside the color row. "red " remains,
    // while the references and the peak list that come later are never reached, although peaks
    // were asked for.
    p.SetComment("CL", "red $G");
    p.AddLine(3.0f, 100, 1, 1, 1);
    Card c = WriteCard(p, true);
    EXPECT_EQ(c.error, "Illegal character code");
    EXPECT_NE(c.sink.text.find("Color:\tred "), std::string::npos);
    EXPECT_EQ(c.sink.text.find("References"), std::string::npos);
}

}  // namespace
}  // namespace qv
