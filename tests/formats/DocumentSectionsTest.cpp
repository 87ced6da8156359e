// The scan blocks and the peak-table section of document files, read and written on their own.
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RecordBuilders.h"
#include "core/UserSettings.h"
#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "formats/DocumentPeakSection.h"
#include "formats/DocumentScanBlocks.h"
#include "formats/DocumentText.h"
#include "formats/IdfPeakSection.h"
#include "formats/IdfScanSection.h"

namespace qv {
namespace {

// The fixture for the scan block tests and, through PeakSection, for the peak table tests.
// `config_` is constructed before SetUp and the test body run, so it is in place whenever a test
// or helper calls GetUserSettings.
class DocumentSections : public ::testing::Test {
protected:
    test::TempConfig config_;  // the record defaults read the user settings
};

// The base record of the scan block tests. Both start positions hold the same number, yet the
// block stores one with four decimals and the other with nine, so only the second comes back
// exactly. A change to these values changes the literal texts expected below.
TMeasurementParameter SmallScan() {
    TMeasurementParameter s;
    InitMeasurementParameter(s, GetUserSettings());
    s.SCANNAME = "scan.RD";
    s.STARTPOSITION = 12.34567f;
    s.STARTPOSITIONORG = 12.34567f;
    s.STEP = 0.0123456789f;
    s.IOBS = {5, 6, 7};
    s.NOOFDATAPOINTSORG = 3;
    // Three points span two steps, so the end lies at start + 2 * step. The tests that compare
    // whole records need this to equal the end position read back.
    s.ENDPOSITIONORG = 2.0f * s.STEP + s.STARTPOSITIONORG;
    s.OPERATOR = "me";
    s.BACKGROUNDSUBTRACTED = true;
    return s;
}

// The index 0 passed here shows up in the block's first line, "[MEASURING 0]".
std::string BlockText(const TMeasurementParameter& scan) {
    std::ostringstream out;
    ExportMeasuring(0, out, scan);
    return out.str();
}

// Reading starts from a record with default values, so a line absent from `text` leaves the
// default in place. An exception from the import passes through to the caller, which
// StoredCodesAreValidated relies on.
TMeasurementParameter ReadBlock(const std::string& text) {
    std::istringstream in(text);
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    ImportMeasuring(in, scan);
    return scan;
}

// `text` with the first line that begins with `key` replaced by `line`.
std::string ReplaceSectionLine(std::string text, const std::string& key, const std::string& line) {
    // The key must occur in the text: if it doesn't, `replace` gets npos and throws
    // std::out_of_range. Keys are passed with their closing bracket, so "[STEP] " does not hit
    // "[STEPAXISVALUE] ". The old line ending stays, so `line` comes without one, though it may
    // hold a line break of its own to put in an extra line.
    const std::size_t start = text.find(key);
    text.replace(start, text.find("\r\n", start) - start, line);
    return text;
}

// ---- Scan blocks ---------------------------------------------------------------------------

TEST_F(DocumentSections, ScanWithObservedCountsOnly) {
    const TMeasurementParameter scan = SmallScan();
    const std::string text = BlockText(scan);
    // "[IMAXVISIBLE] " is the last number line before the intensity lists. The slice from the end
    // of that line to "[OPERATOR] " therefore holds every list written, and here it must be IOBS
    // alone: the empty lists leave no key behind. The 2 skips the line ending.
    const std::size_t lists = text.find("[IMAXVISIBLE] ");
    const std::size_t afterLists = text.find("\r\n", lists) + 2;
    EXPECT_EQ(text.substr(afterLists, text.find("[OPERATOR] ") - afterLists),
              "[IOBS]\r\n         5          6          7 \r\n");
    EXPECT_NE(text.find("[STARTPOSITION]  12.3457\r\n"), std::string::npos);
    EXPECT_NE(text.find("[STEP]   0.012345679\r\n"), std::string::npos);

    // The extra line shows where the import stops. Reading too far would swallow it, and stopping
    // early would leave part of the block in front of it.
    std::istringstream in(text + "NEXT\r\n");
    TMeasurementParameter read;
    InitMeasurementParameter(read, GetUserSettings());
    // A value is put in beforehand to show that the import empties a list the block doesn't
    // contain, rather than leaving what the record held.
    read.ICALC = {1};
    ImportMeasuring(in, read);
    EXPECT_EQ(ReadDocLine(in), "NEXT");  // the block ends after "[BACKGROUNDSUBTRACTED] "
    EXPECT_TRUE(read.ICALC.empty());
    EXPECT_TRUE(read.IRESIDUAL.empty());
    // The start 12.34567 is stored as 12.3457 and so comes back changed. Singles near 12 lie about
    // 0.00000095 apart, so the nine decimals of 12.345669746 are enough to find the same one
    // again.
    EXPECT_EQ(read.STARTPOSITION, 12.3457f);  // four decimals
    EXPECT_EQ(read.STARTPOSITIONORG, scan.STARTPOSITIONORG);  // nine decimals
    EXPECT_EQ(read.STEP, scan.STEP);
    // The rounded start is put back so that one comparison can cover the rest of the record.
    read.STARTPOSITION = scan.STARTPOSITION;
    EXPECT_EQ(read, scan);
}

TEST_F(DocumentSections, ScanBlockNumberLinesAsStoredAndReadBack) {
    TMeasurementParameter scan = SmallScan();
    // Neighbouring integer lines get different numbers, so two lines exchanged by the writer would
    // show. IMIN -4 and IMAX 9 don't fit the counts 5 to 7, which shows that they are written as
    // stored and not worked out from IOBS.
    scan.NOOFBASEPOINTSNEW = 1; scan.DIVIDER = 2; scan.BASEPOINTS = 3; scan.ENDPOSITION = 13.5f; scan.SCANTIME = 99.5f;
    scan.NOOFDATAPOINTS = 2; scan.ADDON = 1; scan.AVERAGE = 5.5f; scan.SIGMA = 0.25f; scan.RVALUE = 1.125f;
    scan.IMIN = -4; scan.IMAX = 9; scan.IMINORG = 5; scan.IMAXORG = 7; scan.ADDON3D = 8; scan.NOOFDATA3D = 11;
    scan.NOOFDATA3DORG = 12; scan.IMIN3D = 13; scan.IMAX3D = 14; scan.IMIN3DORG = 15; scan.IMAX3DORG = 16;
    scan.NOOFADDITIONALSCANS = 17; scan.IMINVISIBLE = 18; scan.IMAXVISIBLE = 19;
    const std::string text = BlockText(scan);
    // Integers are right-aligned in ten columns after the key and its space, so -4 takes one blank
    // less than 9. The end position is the single nearest to 12.345669746 + 2 * 0.012345679 =
    // 12.370361104, which prints as 12.370361328.
    EXPECT_EQ(text.substr(0, text.find("[IOBS]")),
              "[MEASURING 0]\r\n"
              "[SCANNAME] scan.RD\r\n"
              "[NOOFBASEPOINTSNEW]          1\r\n"
              "[DIVIDER]          2\r\n"
              "[BASEPOINTS]          3\r\n"
              "[STARTPOSITION]  12.3457\r\n"
              "[STARTPOSITIONORG]  12.345669746\r\n"
              "[STEP]   0.012345679\r\n"
              "[ENDPOSITION]  13.500000000\r\n"
              "[ENDPOSITIONORG]  12.370361328\r\n"
              "[SCANTIME]    99.5000\r\n"
              "[NOOFDATAPOINTS]          2\r\n"
              "[NOOFDATAPOINTSORG]          3\r\n"
              "[ADDON]          1\r\n"
              "[AVERAGE]   5.5000\r\n"
              "[SIGMA]   0.2500\r\n"
              "[RVALUE]   1.1250\r\n"
              "[IMIN]         -4\r\n"
              "[IMAX]          9\r\n"
              "[IMINORG]          5\r\n"
              "[IMAXORG]          7\r\n"
              "[ADDON3D]          8\r\n"
              "[NOOFDATA3D]         11\r\n"
              "[NOOFDATA3DORG]         12\r\n"
              "[IMIN3D]         13\r\n"
              "[IMAX3D]         14\r\n"
              "[IMIN3DORG]         15\r\n"
              "[IMAX3DORG]         16\r\n"
              "[NOOFADDITIONALSCANS]         17\r\n"
              "[IMINVISIBLE]         18\r\n"
              "[IMAXVISIBLE]         19\r\n");
    std::istringstream in(text);
    TMeasurementParameter read;
    InitMeasurementParameter(read, GetUserSettings());
    ImportMeasuring(in, read);
    // The first entry fixes the tuple type and the braced ones after it are converted to that
    // type. `name` goes into the failure message, as the loop would otherwise not tell which field
    // differs.
    for (const auto& [name, got, want] : {std::tuple{"IMIN", read.IMIN, scan.IMIN}, {"ADDON3D", read.ADDON3D, scan.ADDON3D},
                                          {"NOOFADDITIONALSCANS", read.NOOFADDITIONALSCANS, scan.NOOFADDITIONALSCANS},
                                          {"IMAXVISIBLE", read.IMAXVISIBLE, scan.IMAXVISIBLE}})
        EXPECT_EQ(got, want) << name;
    EXPECT_FLOAT_EQ(read.SCANTIME, 99.5f);
    EXPECT_FLOAT_EQ(read.RVALUE, 1.125f);
}

// The text and instrument lines after the intensity lists, as both kinds of document write them
// (the legacy one under its own line-colour key), and read back by each.
TEST_F(DocumentSections, SampleAndInstrumentLinesAsStoredAndReadBack) {
    TMeasurementParameter scan = test::FilledScan();
    // A line break inside a value would split its line in two. Both writers store it as the bytes
    // A5 A4 instead, and both readers turn those back into the line break, as the OPERATOR
    // comparison below checks.
    scan.OPERATOR = "two\r\nlines";
    // The lines both write alike, around the line colour.
    const std::string texts =
        "[OPERATOR] two\xA5\xA4" "lines\r\n"
        "[SAMPLEIDENT] sample\r\n"
        "[DATETIME] today\r\n"
        "[GENERATORSET] 40 kV\r\n"
        "[DIFFRTYPE] PW\r\n"
        "[TITEL1] t1\r\n"
        "[TITEL2] t2\r\n"
        "[DIVSLIT]   0.5000\r\n"
        "[RECSLIT]   0.3000\r\n"
        "[FILECREATOR] a\r\n"
        "[LASTMODDATETIME] c\r\n"
        "[FILECREATETIME] b\r\n"
        "[LASTMODACTION] d\r\n"
        "[LASTEDITOR] e\r\n"
        "[LASTCOMPUTER] f\r\n";
    // These lines follow the line colour in both documents. They are kept apart from `texts`
    // because the colour's key, which differs between the two, stands between them.
    const std::string instrument =
        "[FILLCOLOR]            2\r\n"
        "[RAWDATAORG]           19\r\n"
        "[SCANTYPE] CONTINUOUS\r\n"
        "[SCANSTEPTIME]   7.0000\r\n"
        "[DIFFRNUMBER]            4\r\n"
        "[TEMPERATURE] 300.0000\r\n"
        "[GONIORADIUS] 173.0000\r\n"
        "[DISTFOCDIVSLIT] 100.0000\r\n"
        "[DIVSLITTYPE]            1\r\n"
        "[IRRADIATEDLENGTH]  12.0000\r\n"
        "[SAMPLELENGTH]  20.0000\r\n"
        "[ANODEMATERIAL]            2\r\n";
    const std::string text = BlockText(scan);
    // The comparison runs from "[OPERATOR]" to the end of the block, so a line added, dropped or
    // moved in the writer fails here.
    EXPECT_EQ(text.substr(text.find("[OPERATOR]")),
              texts + "[MPLINECOLOR]            1\r\n" + instrument +
              "[PRIMMONOCHROM]            1\r\n"
              "[SCANVISIBLE]            0\r\n"
              "[LINESTYLE]            3\r\n"
              "[SCANAXIS]            4\r\n"
              "[SECONDSCANAXIS]            4\r\n"
              "[CREATEPARAMS] Sum;1\r\n"
              "[PHDUPPER]           80\r\n"
              "[PHDLOWER]           20\r\n"
              "[PSDLENGTH]   3.5000\r\n"
              "[PSDMODE]            1\r\n"
              "[SPINNING]            1\r\n"
              "[STEPAXISVALUE]   1.5000\r\n"
              "[OFFSET]   0.2000\r\n"
              "[KALPHASTRIPPED]            1\r\n"
              "[BACKGROUNDSUBTRACTED]            1\r\n");
    std::ostringstream idf;
    ExportIdfScanSection(idf, scan, 0);
    // The legacy section ends with PRIMMONOCHROM and has none of the lines after it in the scan
    // block. The same scan gives 0 here and 1 above, so this field is not among the values
    // compared after reading.
    EXPECT_EQ(idf.str().substr(idf.str().find("[OPERATOR]")),
              texts + "[LINECOLOR]            1\r\n" + instrument + "[PRIMMONOCHROM]            0\r\n");

    TMeasurementParameter fromIdf;
    InitMeasurementParameter(fromIdf, GetUserSettings());
    std::istringstream idfIn(idf.str());
    ImportIdfScanSection(idfIn, fromIdf, false, "[MEASURING]");
    // Both readers must give back the same record values, so each check runs once for the scan
    // block and once for the legacy section.
    for (const TMeasurementParameter& read : {ReadBlock(text), fromIdf}) {
        for (const auto& [name, got, want] :
             {std::tuple{"OPERATOR", read.OPERATOR.str(), scan.OPERATOR.str()}, {"SAMPLEIDENT", read.SAMPLEIDENT.str(), scan.SAMPLEIDENT.str()},
              {"DATETIME", read.DATETIME.str(), scan.DATETIME.str()}, {"GENERATORSET", read.GENERATORSET.str(), scan.GENERATORSET.str()},
              {"DIFFRTYPE", read.DIFFRTYPE.str(), scan.DIFFRTYPE.str()}, {"FILECREATOR", read.FILECREATOR.str(), scan.FILECREATOR.str()},
              {"LASTMODDATETIME", read.LASTMODDATETIME.str(), scan.LASTMODDATETIME.str()},
              {"FILECREATETIME", read.FILECREATETIME.str(), scan.FILECREATETIME.str()},
              {"LASTMODACTION", read.LASTMODACTION.str(), scan.LASTMODACTION.str()}, {"LASTEDITOR", read.LASTEDITOR.str(), scan.LASTEDITOR.str()},
              {"LASTCOMPUTER", read.LASTCOMPUTER.str(), scan.LASTCOMPUTER.str()}, {"SCANTYPE", read.SCANTYPE.str(), scan.SCANTYPE.str()}})
            EXPECT_EQ(got, want) << name;
        for (const auto& [name, got, want] :
             {std::tuple{"MPLINECOLOR", read.MPLINECOLOR, scan.MPLINECOLOR}, {"FILLCOLOR", read.FILLCOLOR, scan.FILLCOLOR},
              {"RAWDATAORG", std::int32_t{read.RAWDATAORG}, std::int32_t{scan.RAWDATAORG}}, {"DIFFRNUMBER", read.DIFFRNUMBER, scan.DIFFRNUMBER},
              {"DIVSLITTYPE", std::int32_t{read.DIVSLITTYPE}, std::int32_t{scan.DIVSLITTYPE}},
              {"ANODEMATERIAL", std::int32_t{read.ANODEMATERIAL}, std::int32_t{scan.ANODEMATERIAL}}})
            EXPECT_EQ(got, want) << name;
        // These values are stored with four decimals, which can move a value by up to 0.00005, so
        // they are compared with a tolerance and not exactly.
        for (const auto& [name, got, want] :
             {std::tuple{"DIVSLIT", read.DIVSLIT, scan.DIVSLIT}, {"RECSLIT", read.RECSLIT, scan.RECSLIT},
              {"SCANSTEPTIME", read.SCANSTEPTIME, scan.SCANSTEPTIME}, {"TEMPERATURE", read.TEMPERATURE, scan.TEMPERATURE},
              {"GONIORADIUS", read.GONIORADIUS, scan.GONIORADIUS}, {"DISTFOCDIVSLIT", read.DISTFOCDIVSLIT, scan.DISTFOCDIVSLIT},
              {"IRRADIATEDLENGTH", read.IRRADIATEDLENGTH, scan.IRRADIATEDLENGTH}, {"SAMPLELENGTH", read.SAMPLELENGTH, scan.SAMPLELENGTH}})
            EXPECT_NEAR(got, want, 1e-4) << name;
    }
}

TEST_F(DocumentSections, ScanReadWithLineFeedsOnly) {
    TMeasurementParameter scan = SmallScan();
    // ICALC and IOBSESD have as many values as IOBS, which they need in order to be written. The
    // reader thus meets several lists and two titles without a carriage return anywhere.
    scan.ICALC = {1, 2, 3};
    scan.IOBSESD = {0.5f, 1.25f, 2};
    scan.TITEL = {"one", "two"};
    std::string text = BlockText(scan);
    std::string lf;
    for (char c : text)
        if (c != '\r') lf += c;
    TMeasurementParameter read = ReadBlock(lf);
    // Put back because four decimals don't keep it; the line endings have no part in that
    // difference.
    read.STARTPOSITION = scan.STARTPOSITION;
    EXPECT_EQ(read, scan);
}

TEST_F(DocumentSections, ScanWithoutPoints) {
    TMeasurementParameter scan = SmallScan();
    // NOOFDATAPOINTSORG keeps the 3 from SmallScan, yet the text must say 0: the writer takes the
    // count from the length of IOBS, not from the field.
    scan.IOBS.clear();
    scan.ICALC = {1, 2, 3};  // not as long as IOBS: left out
    const std::string text = BlockText(scan);
    EXPECT_NE(text.find("[NOOFDATAPOINTSORG]          0\r\n"), std::string::npos);
    // IOBS is written even when it is empty, as its key followed by an empty line of values. The
    // other lists are left out, key included.
    EXPECT_NE(text.find("[IOBS]\r\n\r\n[OPERATOR] "), std::string::npos);
    const TMeasurementParameter read = ReadBlock(text);
    EXPECT_TRUE(read.IOBS.empty());
    EXPECT_TRUE(read.ICALC.empty());
    // The end follows from start + (count - 1) * step, which for no points is one step before the
    // start: about 12.34567 - 0.01235 = 12.33332. The end position set for three points does not
    // come back.
    EXPECT_EQ(read.ENDPOSITIONORG, read.STARTPOSITIONORG - read.STEP);
}

TEST_F(DocumentSections, UnreadableResidualEndsOnlyThatList) {
    TMeasurementParameter scan = SmallScan();
    scan.IRESIDUAL = {-1, 2, 3};
    std::string text = BlockText(scan);
    // 13 is the length of "[IRESIDUAL]" and its line ending, so `values` points to the first
    // column of the values line.
    const std::size_t values = text.find("[IRESIDUAL]\r\n") + 13;
    text.replace(values, text.find("\r\n", values) - values, "        -1 x 3 ");
    const TMeasurementParameter read = ReadBlock(text);
    // The list keeps the length given by the point count. Reading stops at "x", so the second
    // value is 0 and so is the third, although its 3 could be read. The lines after the list are
    // read as usual.
    EXPECT_EQ(read.IRESIDUAL, (TDynamicIntegerarray{-1, 0, 0}));
    EXPECT_EQ(read.OPERATOR, "me");
    EXPECT_TRUE(read.BACKGROUNDSUBTRACTED);
}

TEST_F(DocumentSections, TitleTextsAndOlderBlocks) {
    TMeasurementParameter scan = SmallScan();
    // The second title contains "] " itself. Cutting its line at the last such place would leave
    // just "parts".
    scan.TITEL = {"first", "[x] two] parts"};
    scan.STEPAXISVALUE = 3.5f;
    scan.OFFSET = 0.25f;
    const std::string text = BlockText(scan);
    EXPECT_EQ(ReadBlock(text).TITEL, scan.TITEL);  // only the key up to the first "] " is cut off

    // Older documents have no "[STEPAXISVALUE] " line: the record keeps its value.
    std::string older = text;
    const std::size_t at = older.find("[STEPAXISVALUE] ");
    ASSERT_NE(at, std::string::npos);
    // The line ending goes with the line, as an empty line left behind would not be what an older
    // document has.
    older.erase(at, older.find("\r\n", at) + 2 - at);
    std::istringstream in(older);
    TMeasurementParameter read;
    InitMeasurementParameter(read, GetUserSettings());
    // 7.25 is not the 3.5 that was written, so finding it again shows that the import leaves the
    // field alone when the line is absent.
    read.STEPAXISVALUE = 7.25f;
    ImportMeasuring(in, read);
    EXPECT_EQ(read.STEPAXISVALUE, 7.25f);
    // "[OFFSET] " comes directly after the removed line. Its value is right only if the reader,
    // having looked for "[STEPAXISVALUE] " and met another key, still uses that line for OFFSET.
    EXPECT_EQ(read.OFFSET, scan.OFFSET);
    EXPECT_EQ(read.OPERATOR, "me");
}

TEST_F(DocumentSections, StoredCodesAreValidated) {
    const std::string text = BlockText(SmallScan());
    // Codes out of range are handled field by field. Some are replaced, as 40 by 0 and 12 by 10,
    // and DIVSLITTYPE keeps the low byte, 258 - 256 = 2. A colour is read up to the first
    // character that is not a digit, while a wrong line style or flag refuses the block.
    EXPECT_EQ(ReadBlock(ReplaceSectionLine(text, "[RAWDATAORG] ", "[RAWDATAORG]           40")).RAWDATAORG, 0);
    EXPECT_EQ(ReadBlock(ReplaceSectionLine(text, "[ANODEMATERIAL] ", "[ANODEMATERIAL]           12")).ANODEMATERIAL, 10);
    EXPECT_EQ(ReadBlock(ReplaceSectionLine(text, "[DIVSLITTYPE] ", "[DIVSLITTYPE]          258")).DIVSLITTYPE, 2);
    EXPECT_EQ(ReadBlock(ReplaceSectionLine(text, "[MPLINECOLOR] ", "[MPLINECOLOR] 12abc")).MPLINECOLOR, 12);
    EXPECT_THROW(ReadBlock(ReplaceSectionLine(text, "[LINESTYLE] ", "[LINESTYLE]            7")), Exception);
    // The largest single is about 3.4e38, so 1e39 can be read as a number but not be stored in
    // STEP.
    EXPECT_THROW(ReadBlock(ReplaceSectionLine(text, "[STEP] ", "[STEP] 1e39")), Exception);  // beyond a single
    EXPECT_THROW(ReadBlock(ReplaceSectionLine(text, "[SPINNING] ", "[SPINNING]            2")), Exception);
}

// ---- Peak section --------------------------------------------------------------------------

class PeakSection : public DocumentSections {
protected:
    // Runs after `config_` is constructed, so the settings handed to InitPeakTable come from the
    // test configuration. Each test gets its own table.
    void SetUp() override {
        table_ = std::make_unique<TPeakTable>();
        InitPeakTable(*table_, GetUserSettings());
    }
    std::string Text(const TPeakTable& peaks) {
        std::ostringstream out;
        ExportPeakSection(out, peaks);
        return out.str();
    }
    // Reads the section into a fresh cleared table.
    std::unique_ptr<TPeakTable> Read(const std::string& text) {
        // A new table for each call keeps values of an earlier read from hiding a list that was
        // not read. Exceptions from the import reach the caller.
        auto read = std::make_unique<TPeakTable>();
        InitPeakTable(*read, GetUserSettings());
        std::istringstream in(text);
        ImportPeakSection(in, *read);
        return read;
    }
    std::unique_ptr<TPeakTable> table_;
};

TEST_F(PeakSection, TableWithoutPeaksWritesTheHeaderOnly) {
    const std::string text = Text(*table_);
    std::size_t lines = 0;
    // The comparison gives 0 or 1, so this counts line endings. The twelve are
    // "[PROFILEPARAMETER]" and eleven value lines; without peaks not even the keys of the lists
    // are written.
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 12u);
    auto read = std::make_unique<TPeakTable>();
    InitPeakTable(*read, GetUserSettings());
    // Peak entries count from 1. The import fills entries up to NOOFPEAKS and does not clear the
    // table, so a caller who wants an empty one has to initialise it first.
    read->TWOTHETA[1] = 33;  // entries above NOOFPEAKS keep what the table held
    std::istringstream in(text);
    ImportPeakSection(in, *read);
    EXPECT_EQ(read->NOOFPEAKS, 0);
    EXPECT_EQ(read->TWOTHETA[1], 33);
}

TEST_F(PeakSection, HeaderLinesAsStoredAndReadBackFromTheirColumns) {
    TPeakTable& p = *table_;
    p.ADDON = 3;
    p.RPROFILE = 12.3456f;
    p.RWPROFILE = 1.5f;
    p.REXP = 0.25f;
    p.GOOF = 2;
    // Set to 7 while NOOFPEAKS stays 0: the header carries this number as it stands, and neither
    // writing nor reading ties it to the number of peaks.
    p.NOOFPEAKSINRANGE = 7;
    p.AREAMAX = 100.5f;
    p.AREAMAXORG = 200.25f;
    // One flag is set and the other not, so mixing them up would show. They are stored as 1 and 0
    // here, whereas the legacy section writes TRUE.
    p.REFINEHWB = true;
    const std::string text = Text(p);
    EXPECT_EQ(text.substr(0, text.find("[AREAMAX]")),
              "[PROFILEPARAMETER]\r\n[ADDON]          3\r\n[RPROFILE]  12.3456\r\n[RWPROFILE]   1.5000\r\n"
              "[REXP]   0.2500\r\n[GOOF]   2.0000\r\n[NOOFPEAKSINRANGE]        7\r\n[NOOFPEAKS]        0\r\n");
    EXPECT_NE(text.find("[AREAMAX]  100.5000000\r\n[AREAMAXORG]  200.2500000\r\n[REFINEHWB] 1\r\n[REFINEASYM] 0\r\n"),
              std::string::npos);
    const std::unique_ptr<TPeakTable> read = Read(text);
    EXPECT_EQ(read->ADDON, 3);
    EXPECT_FLOAT_EQ(read->RPROFILE, 12.3456f);
    EXPECT_FLOAT_EQ(read->GOOF, 2);
    EXPECT_EQ(read->NOOFPEAKSINRANGE, 7);
    EXPECT_FLOAT_EQ(read->AREAMAXORG, 200.25f);
    EXPECT_TRUE(read->REFINEHWB);
    EXPECT_FALSE(read->REFINEASYM);
}

TEST_F(PeakSection, IndicesCodesAndAreaMaximum) {
    TPeakTable& p = *table_;
    p.NOOFPEAKS = 2;
    p.H[1] = -3;
    p.K[1] = 200;
    p.L[1] = 12;
    // The largest area, 400, is above AREAMAXORG 100, which has to come back as 400. AREAMAX 10 is
    // below both areas and still comes back unchanged.
    p.AREA[1] = 50;
    p.AREA[2] = 400;
    p.AREAMAX = 10;
    p.AREAMAXORG = 100;
    p.SOURCE[1] = 4;
    p.ALPHA2[2] = 1;
    const std::string text = Text(p);
    // Each peak takes four numbers, H, K, L and a test value, each in four columns and followed by
    // a space, with all peaks on one line. Peak 2 shows 100 for its indices because InitPeakTable
    // put them there.
    EXPECT_NE(text.find("[H_K_L_TEST]\r\n  -3  200   12    0  100  100  100    0 \r\n"), std::string::npos);

    std::unique_ptr<TPeakTable> read = Read(text);
    EXPECT_EQ(read->H[1], -3);
    EXPECT_EQ(read->K[1], 200);
    EXPECT_EQ(read->L[1], 12);
    EXPECT_EQ(read->H[2], 100);
    EXPECT_EQ(read->AREAMAXORG, 400);  // raised to the largest area
    EXPECT_EQ(read->AREAMAX, 10);

    std::string edited = text;
    // The replaced lengths cover exactly the values of two peaks: 2 * (8 + 1) = 18 for SOURCE and
    // 2 * (5 + 1) = 12 for ALPHA2. The line endings and the lists that follow stay where they
    // were.
    edited.replace(edited.find("[SOURCE]\r\n") + 10, 18, "      11        4 ");
    edited.replace(edited.find("[ALPHA2]\r\n") + 10, 12, "    7     1 ");
    read = Read(edited);
    // A source of 11 is replaced by 0 while the 4 beside it is kept, so one bad code does not
    // affect its neighbour. ALPHA2 takes the 7 as it is.
    EXPECT_EQ(read->SOURCE[1], 0);
    EXPECT_EQ(read->SOURCE[2], 4);
    EXPECT_EQ(read->ALPHA2[1], 7);
}

TEST_F(PeakSection, FileEndingInsideTheListsReadsZeros) {
    TPeakTable& p = *table_;
    p.NOOFPEAKS = 2;
    p.TIPWIDTH[1] = 0.5f;
    p.SIGNIFICANCE[2] = 3;
    const std::string text = Text(p);
    // The text stops just before the TIPWIDTH list. SIGNIFICANCE stands earlier and is read in
    // full, while the 0.5 of TIPWIDTH is gone and reads as 0. A file that ends early is thus
    // accepted, unlike one with unreadable values.
    std::unique_ptr<TPeakTable> read = Read(text.substr(0, text.find("[TIPWIDTH]")));
    EXPECT_EQ(read->SIGNIFICANCE[2], 3);
    EXPECT_EQ(read->TIPWIDTH[1], 0);
    EXPECT_FALSE(read->INCLUDED[1]);
    EXPECT_FALSE(read->MATCHED[2]);
}

// The legacy document's peak section as written: its header lines (some from the options) and the
// lists of one peak; the header values read back.
TEST_F(PeakSection, LegacySectionAsStoredAndHeaderReadBack) {
    TPeakTable peaks;
    peaks.NOOFPEAKS = 1;
    peaks.ADDON = 3; peaks.RPROFILE = 1.5f; peaks.RWPROFILE = 2.5f; peaks.REXP = 3.25f; peaks.GOOF = 4.75f;
    peaks.NOOFPEAKSINRANGE = 1; peaks.AREAMAX = 50; peaks.AREAMAXORG = 60; peaks.REFINEHWB = true; peaks.REFINEASYM = true;
    test::FillPeakEntry(peaks, 1, 7);
    // The options go into both the export and the import, since this section mixes table values
    // with settings such as the number of cycles.
    const TOptional options = test::EveryOptionChanged();
    std::ostringstream out;
    ExportIdfPeakSection(out, peaks, options);
    // The legacy keys differ from the field names: AREAMAX 50 is stored as FLAECHEMAX and RPROFILE
    // as RPROFIL. List values are singles shown with seven decimals, so 7.01 appears as 7.0100002.
    // Lists whose value is zero, such as REFLC, are written all the same.
    EXPECT_EQ(out.str(),
              "[PROFILPARAMETER]\r\n"
              "[ADDON]          3\r\n"
              "[ZEIGEZYKLUS]          3\r\n"
              "[RPROFIL]   1.5000\r\n"
              "[RWPROFIL]   2.5000\r\n"
              "[REXP]   3.2500\r\n"
              "[GOOF]   4.7500\r\n"
              "[ZYKLEN]       50\r\n"
              "[PEAKS]        1\r\n"
              "[GESPEAKS]        1\r\n"
              "[FLAECHEMAX]   50.0000000\r\n"
              "[FLAECHEMAXORG]   60.0000000\r\n"
              "[REFINEALPHA] TRUE\r\n"
              "[REFINEHWB] TRUE\r\n"
              "[REFINEETA] TRUE\r\n"
              "[REFINEASYM] TRUE\r\n"
              "[DAMPEN]    0.8000000\r\n"
              "[ETASTART]   0.7000\r\n"
              "[B1]\r\n"
              "   7.0100002 \r\n"
              "[B2]\r\n"
              "   7.0200000 \r\n"
              "[B3]\r\n"
              "   7.0300002 \r\n"
              "[ASYM]\r\n"
              "   7.0400000 \r\n"
              "[SIGASYM]\r\n"
              "   7.0500002 \r\n"
              "[ALPHA]\r\n"
              "   7.0599999 \r\n"
              "[PROFILETA]\r\n"
              "   7.0700002 \r\n"
              "[SIGMAETA]\r\n"
              "   7.0799999 \r\n"
              "[REFL]\r\n"
              "   7.2100000 \r\n"
              "[REFLC]\r\n"
              "   0.0000000 \r\n"
              "[FWHM]\r\n"
              "   7.0900002 \r\n"
              "[SKAL]\r\n"
              "   7.1599998 \r\n"
              "[FLAECHE]\r\n"
              "   7.0999999 \r\n"
              "[SIGMAREFL]\r\n"
              "   7.1100001 \r\n"
              "[SIGMAFWHM]\r\n"
              "   7.1199999 \r\n"
              "[SIGMASKAL]\r\n"
              "   0.0000000 \r\n"
              "[FLAECHEC]\r\n"
              "   0.0000000 \r\n"
              "[FOBS]\r\n"
              "   0.0000000 \r\n"
              "[FCALC]\r\n"
              "   0.0000000 \r\n"
              "[H_K_L_TEST]\r\n"
              " -10  207    7    7 \r\n"
              "[ALPHA2]\r\n"
              "    3 \r\n"
              "[AUSWAHL]\r\n"
              "    0 \r\n"
              "[SHAPE]\r\n"
              "   7.1399999 \r\n"
              "[ESD]\r\n"
              "   7.1500001 \r\n"
              "[SINTL]\r\n"
              "   0.0000000 \r\n"
              "[COSA]\r\n"
              "   0.0000000 \r\n"
              "[SINA]\r\n"
              "   0.0000000 \r\n"
              "[FESD]\r\n"
              "   0.0000000 \r\n"
              "[MULT]\r\n"
              "       7 \r\n"
              "[SOURCE]\r\n"
              "       7 \r\n");

    TPeakTable read;
    std::istringstream in(out.str());
    ImportIdfPeakSection(in, read, options);
    EXPECT_EQ(read.ADDON, 3);
    EXPECT_EQ(read.NOOFPEAKS, 1);
    EXPECT_EQ(read.NOOFPEAKSINRANGE, 1);
    EXPECT_TRUE(read.REFINEHWB);
    EXPECT_TRUE(read.REFINEASYM);
    // The three list fields lie far apart in the section. SHAPE comes after the four-number index
    // list and the integer lists, so it is right only if the reader kept its place through lists
    // of different widths.
    for (const auto& [name, got, want] : {std::tuple{"RPROFILE", read.RPROFILE, 1.5f}, {"RWPROFILE", read.RWPROFILE, 2.5f},
                                          {"REXP", read.REXP, 3.25f}, {"GOOF", read.GOOF, 4.75f}, {"AREAMAX", read.AREAMAX, 50.0f},
                                          {"B1", read.B1[1], peaks.B1[1]}, {"SHAPE", read.SHAPE[1], peaks.SHAPE[1]},
                                          {"SIGMAFWHM", read.SIGMAFWHM[1], peaks.SIGMAFWHM[1]}})
        EXPECT_FLOAT_EQ(got, want) << name;
}

TEST_F(PeakSection, RefusedContent) {
    table_->NOOFPEAKS = 1;
    const std::string text = Text(*table_);
    std::string included = text;
    // 12 is the length of "[INCLUDED]" and its line ending, and 8 the width of one value. The flag
    // must be 0 or 1, so 2 refuses the section.
    included.replace(included.find("[INCLUDED]\r\n") + 12, 8, "       2");
    EXPECT_THROW(Read(included), Exception);
    // Both counts must end in an exception, although the lists after them still hold the values of
    // one peak.
    EXPECT_THROW(Read(ReplaceSectionLine(text, "[NOOFPEAKS] ", "[NOOFPEAKS]     4097")), Exception);
    EXPECT_THROW(Read(ReplaceSectionLine(text, "[NOOFPEAKS] ", "[NOOFPEAKS]       -1")), Exception);
    // The inserted line takes the place where the values of B1 are expected. An unreadable peak
    // value refuses the whole section, whereas an unreadable residual in a scan block only ends
    // its list.
    EXPECT_THROW(Read(ReplaceSectionLine(text, "[B1]", "[B1]\r\n   abc")), Exception);
}


// Lines read a block at a time come out as ReadDocLine gives them, and leave the stream they are
// read from free to be told, sought and read between them, its state untouched.
TEST(DocLines, ReadAsReadDocLineReadsThem) {
    // Five lines with every kind of ending: CR LF, a bare LF, an empty line, a line with carriage
    // returns inside it, and a last line without an ending. Only the one CR directly before the LF
    // belongs to the ending, so the fourth line reads as "\rthird\r".
    const std::string text = "first\r\nsecond\n\n\rthird\r\r\nlast";
    std::istringstream expectedIn(text);
    std::vector<std::string> expected;
    while (!DocAtEnd(expectedIn)) expected.push_back(ReadDocLine(expectedIn));
    ASSERT_EQ(expected.size(), 5u);

    std::istringstream in(text);
    DocLineReader lines(in);
    std::vector<std::string> read;
    std::vector<std::streampos> starts;
    // The old content must be replaced by the first read, not added to.
    std::string line = "stale";
    while (!DocAtEnd(in)) {
        // The position must be the start of the next line even though the reader takes in more
        // than a line at a time. For the second line that is 7, just after "first" and its two
        // ending characters.
        starts.push_back(in.tellg());
        lines.Read(line);
        read.push_back(line);
    }
    EXPECT_EQ(read, expected);
    // The last line has no ending, yet reading it must not leave the end-of-file flag set on the
    // stream.
    EXPECT_TRUE(in.good());
    lines.Read(line);
    EXPECT_EQ(line, "");  // past the end, as ReadDocLine

    // Back to the second line through the stream itself: the reader goes on from there, and so
    // does the stream after it.
    in.seekg(starts[1]);
    lines.Read(line);
    EXPECT_EQ(line, "second");
    // This read goes past the reader, straight to the stream, and takes the empty third line. The
    // reader must then continue with the fourth, so it has to follow the stream's position and not
    // its own.
    EXPECT_EQ(ReadDocLine(in), "");
    lines.Read(line);
    EXPECT_EQ(line, "\rthird\r");
}

}  // namespace
}  // namespace qv
