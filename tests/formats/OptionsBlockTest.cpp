/*
 * Checks the text block that stores the options: ExportOptions writes a TOptional as keyed lines,
 * and ImportOptions reads such lines back over an existing record. The fixture puts known
 * radiation values into the shared user settings first, because Defaults() builds its records from
 * them. Write and Read pass the text through string streams, and the tests compare the resulting
 * text or record. They also pin how odd values are converted, which ones are refused, where the
 * block ends and what a failing output stream leads to.
 */
#include "formats/OptionsBlock.h"

#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "../common/CommaLocale.h"
#include "../common/RecordBuilders.h"
#include "../common/TestData.h"
#include "core/DocumentOptions.h"
#include "core/Errors.h"
#include "core/UserSettings.h"

namespace qv {
namespace {

std::string ReadFixture(const std::string& name) {
    // Binary mode keeps the CR LF line ends as stored, which the byte-for-byte comparison depends
    // on.
    std::ifstream in(test::TestDataFile("formats/" + name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The user's radiation defaults as a fresh installation has them; no settings file is touched.
class OptionsBlock : public ::testing::Test {
protected:
    void SetUp() override {
        // Drop the shared settings before filling them, so that values left by an earlier test do
        // not reach this one. The reference d then changes the settings that Defaults() reads
        // later.
        FreeUserSettings();
        TInstrumentDefaults& d = GetUserSettings().InstrumentDefaults;
        d.KAlpha1Wavelength = 1.540598f;
        d.KAlpha2Wavelength = 1.544426f;
        d.KBetaWavelength = 1.39225f;
        d.KAlpha2KAlpha1Ratio = 0.5f;
        d.MonochromRadiation = false;
    }
    void TearDown() override { FreeUserSettings(); }

    static TOptional Defaults() {
        TOptional o;
        InitOptional(o, GetUserSettings());
        return o;
    }

    static std::string Write(const TOptional& o) {
        std::ostringstream out;
        ExportOptions(out, o);
        return out.str();
    }
    // Changes o in place: a scalar option whose key is not in the text keeps the value it had, so
    // the record passed in matters as much as the text.
    static void Read(const std::string& text, TOptional& o) {
        std::istringstream in(text);
        ImportOptions(in, o);
    }
    // Reads the block into a record of defaults.
    static TOptional ReadIntoDefaults(const std::string& text) {
        TOptional o = Defaults();
        Read(text, o);
        return o;
    }
};

TEST_F(OptionsBlock, DefaultsAreWrittenByteForByteWhateverTheLocale) {
    test::CommaLocale comma;
    // Without a comma locale in force the test would pass even if the writer followed the locale,
    // so it stops here instead of proving nothing.
    ASSERT_TRUE(comma.cLocaleActive()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps makes it)";
    const std::string written = Write(Defaults());
    const std::string expected = ReadFixture("DefaultOptions.txt");
    // ReadFixture gives an empty string when the file cannot be opened; stopping here tells a
    // missing fixture from a wrong block.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(written.starts_with("[OPTIONS]\r\n[CROSS] FALSE\r\n"));
    EXPECT_NE(written.find("\r\n[RADIATION]    1.5405980\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n[PATVIEWTEXTS]\r\n 16\r\n[PATVIEWTEXTLINECOL] 1\r\n"), std::string::npos);
    EXPECT_NE(written.find("\r\n[SCANVIEWTEXTS]\r\n  3\r\n"), std::string::npos);
    EXPECT_TRUE(written.ends_with("\r\n[RADIATIONTYPE]            1\r\n"));
}

TEST_F(OptionsBlock, DefaultsReadBackOverOtherValues) {
    // Start from values that differ from the defaults, so that a key the reader skipped shows up
    // as a leftover.
    TOptional o = test::EveryOptionChanged();
    Read(ReadFixture("DefaultOptions.txt"), o);
    TOptional expected = Defaults();
    expected.CUTINTENSITY = false;  // follows the written value
    EXPECT_EQ(o, expected);
}

TEST_F(OptionsBlock, EveryFieldRoundTrips) {
    const TOptional changed = test::EveryOptionChanged();
    const TOptional defaults = Defaults();
    // The fixture changes the written value of every key.
    for (const OptionsBlockKey& key : OptionsBlockKeys())
        EXPECT_NE(key.Value(changed), key.Value(defaults)) << key.Key;

    EXPECT_EQ(ReadIntoDefaults(Write(changed)), changed);
}

TEST_F(OptionsBlock, ValuesAreConvertedAsStoredFilesNeedThem) {
    struct Case {
        const char* line;
        bool (*holds)(const TOptional&);
    };
    // Out-of-range numbers do not share one rule: INTENSCALE 7 becomes 1 and RADIATIONTYPE 11
    // becomes 10, but D3LINECOLOR 3 becomes 0 and D3FILLCOLORCHANGE -1 becomes 4. SCANLINEWIDTH
    // keeps the low byte, 258 - 256 = 2. An integer is taken from its leading digits, so 12pt
    // gives 12 and many gives 0. A real that cannot be read, or that is too large for a float like
    // 1e40, leaves the default in place.
    const Case cases[] = {
        {"[CROSS] true", [](const TOptional& o) { return !o.CROSS; }},
        {"[LINE] TRUE", [](const TOptional& o) { return o.LINE; }},
        {"[INTENSCALE]          7", [](const TOptional& o) { return o.INTENSCALE == 1; }},
        {"[INTENSCALE]          0", [](const TOptional& o) { return o.INTENSCALE == 0; }},
        {"[ANGLESCALE]          6", [](const TOptional& o) { return o.ANGLESCALE == 2; }},
        {"[RADIATIONTYPE]            0", [](const TOptional& o) { return o.RADIATIONTYPE == 0; }},
        {"[RADIATIONTYPE]           11", [](const TOptional& o) { return o.RADIATIONTYPE == 10; }},
        {"[D3LINECOLOR]          3", [](const TOptional& o) { return o.D3LINECOLOR == 0; }},
        {"[D3FILLCOLORCHANGE]         -1", [](const TOptional& o) { return o.D3FILLCOLORCHANGE == 4; }},
        {"[INTENUNITS]          2", [](const TOptional& o) { return !o.INTENUNITS; }},
        {"[SCANLINEWIDTH]        258", [](const TOptional& o) { return o.SCANLINEWIDTH == 2; }},
        {"[ICALCCOLOR]   16711680", [](const TOptional& o) { return o.ICALCCOLOR == 0xFF0000; }},
        {"[BFONTSIZE] 12pt", [](const TOptional& o) { return o.BFONTSIZE == 12; }},
        {"[MAXCYCLES] many", [](const TOptional& o) { return o.MAXCYCLES == 0; }},
        {"[GRIDSTYLE] 99999999999", [](const TOptional& o) { return o.GRIDSTYLE == 0; }},
        {"[DAMPEN] 0,5", [](const TOptional& o) { return o.DAMPEN == 0.9f; }},     // kept
        {"[3DBOX] 1e40", [](const TOptional& o) { return o.D3BOX == 10.0f; }},     // kept
        {"[3DXV]   -1.5000000", [](const TOptional& o) { return o.D3XV == -1.5f; }},
        {"[BFONTNAME]   Courier New  ", [](const TOptional& o) { return o.BFONTNAME == "Courier New"; }},
        {"[BFONTITALIC]          1", [](const TOptional& o) { return o.BFONTSTYLE.to_ulong() == 0b0010; }},
        {"[SHOWTEMPLABEL] 3", [](const TOptional& o) { return o.SHOWTEMPLABEL == 3; }},
        {"[PEAKDISPLAY]            2", [](const TOptional& o) { return o.PEAKDISPLAY == 2; }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh record of defaults, so no case depends on another. The text has
        // no [OPTIONS] line; the keys are recognised without it.
        const TOptional o = ReadIntoDefaults(std::string(c.line) + "\r\n");
        EXPECT_TRUE(c.holds(o)) << c.line;
    }

    // A long font name: at most 100 characters from the value column (the key's blank) are taken.
    const TOptional o = ReadIntoDefaults("[BFONTNAME] " + std::string(120, 'x') + "\r\n");
    // The blank after the key is the first of the 100 characters and is trimmed away, which leaves
    // 99 of the 120 letters.
    EXPECT_EQ(o.BFONTNAME, std::string(99, 'x'));
}

TEST_F(OptionsBlock, RefusedValuesRaiseTheirConversionError) {
    // A null message means that the exact wording is not pinned; such a case still has to begin
    // with the common prefix checked below.
    const std::pair<const char*, const char*> cases[] = {
        {"[ISOMESHED]           2", "UConversion: Integer to boolean conversion not possible!!"},
        {"[HIDEPROF]         -1", "UConversion: Integer to boolean conversion not possible!!"},
        {"[BFONTBOLD]          5", "UConversion: Integer to boolean conversion not possible!!"},
        {"[ICALCLINESTYLE]            7", nullptr},
        {"[PEAKDISPLAY]            4", nullptr},
        {"[SHOWTEMPLABEL] 5", nullptr},
        {"[RESIDUEDISPLAY]            4", nullptr},
    };
    for (auto [line, message] : cases) {
        // Declared outside the try block so that the half-read record can be examined after the
        // exception. CROSS is false and LINE true by default, so each shows whether its line was
        // applied.
        TOptional o = Defaults();
        try {
            Read(std::string("[OPTIONS]\r\n[CROSS] TRUE\r\n") + line + "\r\n[LINE] FALSE\r\n", o);
            // Reached only when the import did not throw; the failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted " << line;
        } catch (const Exception& e) {
            if (message) {
                EXPECT_STREQ(e.what(), message);
            }
            EXPECT_TRUE(std::string(e.what()).starts_with("UConversion: ")) << e.what();
        }
        EXPECT_TRUE(o.CROSS) << "the line before keeps its value: " << line;
        EXPECT_TRUE(o.LINE) << "the line after is not read: " << line;
    }
}

TEST_F(OptionsBlock, RealsIgnoreACommaDecimalLocale) {
    test::CommaLocale comma;
    ASSERT_TRUE(comma.cLocaleActive()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps makes it)";
    // A conversion that followed the locale would stop at the point and give 1 and 0 here.
    const TOptional o = ReadIntoDefaults("[RADIATION]    1.5405980\r\n[KALPHA2]    0.7136090\r\n");
    EXPECT_EQ(o.RADIATION, 1.540598f);
    EXPECT_EQ(o.KALPHA2, 0.713609f);
}

TEST_F(OptionsBlock, ReadsByKeyUpToSwitches) {
    // Keys in any order, foreign lines between them, LF line ends, an old key whose value is
    // dropped; the block ends with the "[SWITCHES]" line, which is consumed.
    std::istringstream in(
        "[OPTIONS]\n"
        "[MAXCYCLES]         30\n"
        "[RADIATIONSC]    2.0000000\n"
        "[SOMETHINGELSE] 5\n"
        "\n"
        "[CROSS] TRUE\r\n"
        "[SWITCHES]  7\r\n"
        "[LINE] FALSE\r\n"
        "next line\r\n");
    TOptional o = Defaults();
    ImportOptions(in, o);
    TOptional expected = Defaults();
    expected.MAXCYCLES = 30;
    expected.CROSS = true;
    // Neither list key occurs in the text, yet both lists end up empty: unlike the scalar options,
    // they do not keep what the record held before.
    expected.PATVIEWTEXTS.clear();
    expected.SCANVIEWTEXTS.clear();
    EXPECT_EQ(o, expected);
    std::string rest;
    std::getline(in, rest);
    // The rest of the stream starts right after the [SWITCHES] line, so the reader has taken
    // nothing beyond it and a caller can go on from there. The CR remains because getline removes
    // only the LF.
    EXPECT_EQ(rest, "[LINE] FALSE\r");

    // Without "[SWITCHES]" the block runs to the end of the file.
    TOptional t = Defaults();
    // The last line has no line end and must still be read.
    Read("[OPTIONS]\r\n[CROSS] TRUE\r\n[LINE] FALSE", t);
    EXPECT_TRUE(t.CROSS);
    EXPECT_FALSE(t.LINE);
}

TEST_F(OptionsBlock, LegendColumnLists) {
    // An empty list is written as an empty line and reads back empty, whatever the record held.
    TOptional empty = Defaults();
    empty.PATVIEWTEXTS.clear();
    const std::string written = Write(empty);
    // The empty line stands where the key and its ordinals would be, so the key itself is not
    // written either.
    EXPECT_NE(written.find("\r\n[SHOWTEMPLABEL] 0\r\n\r\n[PATVIEWTEXTLINECOL] 1\r\n"), std::string::npos);
    EXPECT_EQ(written.find("[PATVIEWTEXTS]"), std::string::npos);
    EXPECT_EQ(ReadIntoDefaults(written), empty);

    // Ordinals outside the enumeration and items that are no number are skipped.
    TOptional o = ReadIntoDefaults("[PATVIEWTEXTS]\r\n 16  0 25 26 -1 x7\t 3\r\n[SCANVIEWTEXTS]\n 17 18\n");
    // Of the seven items 26, -1 and x7 drop out, which leaves four; 25 is the highest ordinal
    // accepted here. In the scan list it is 17, so 18 is dropped. Blanks and tabs both separate
    // items.
    EXPECT_EQ(o.PATVIEWTEXTS, (PatternListEntries{leRefCode, leAuthor, leVisible, leColor}));
    EXPECT_EQ(o.SCANVIEWTEXTS, (ScanListEntries{seSampleIdent}));

    // A list key whose ordinal line is missing does not swallow the next key, nor the block end.
    std::istringstream in("[SCANVIEWTEXTS]\r\n[SWITCHES]\r\nafter\r\n");
    TOptional t = Defaults();
    ImportOptions(in, t);
    EXPECT_TRUE(t.SCANVIEWTEXTS.empty());
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "after\r");
    TOptional u = ReadIntoDefaults("[PATVIEWTEXTS]\r\n[CROSS] TRUE\r\n");
    EXPECT_TRUE(u.CROSS);
    EXPECT_TRUE(u.PATVIEWTEXTS.empty());
}

TEST_F(OptionsBlock, AFailedWriteRaisesAnIOError) {
    // Accepts no characters, neither singly nor in bulk, so the stream over it goes bad on the
    // first write. An ostream does not throw for this by default; the exporter has to notice the
    // state and raise the error.
    struct FullDisk : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
        std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    } buffer;
    std::ostream out(&buffer);
    EXPECT_THROW(ExportOptions(out, Defaults()), IOError);
}

}  // namespace
}  // namespace qv
