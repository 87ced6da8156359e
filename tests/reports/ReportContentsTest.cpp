/*
 * Checks how the items of a report definition become headings, tables, label lines, paragraphs and
 * pictures, in the RichText form and in the Word form. A test stores the layouts it needs, and
 * Build then stores a definition naming them, reads it back and hands it to BuildReportSequence
 * with the input of a test document. The layouts are looked up by name, so they have to be stored
 * before Build is called. The returned blocks are compared literally, and problems met on the way
 * are read from the ReportLog that the builds of one test share.
 */
#include "core/UserSettings.h"
#include "reports/ReportContents.h"

#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "common/TestData.h"
#include "formats/OpenFile.h"
#include "formats/StagingDocument.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

using test::Store;
using test::StoreDefinition;

// The definition "R" of the given items, read back from the store.
std::unique_ptr<TPSReportSettings> Definition(const std::vector<TReportItem>& Items) {
    // A later call stores over the same name "R", so one test can build several definitions in
    // turn.
    StoreDefinition("R", Items);
    // A new collection is read from the registry, so the items have gone through their stored form
    // and are not the objects the test made.
    auto sets = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
    // The selection has to come first, since CopyCurrentAs copies whichever set is current.
    sets->SelectParameterSet("R");
    return sets->CopyCurrentAs("R");
}

TReportSequence Build(const std::vector<TReportItem>& Items, const ReportInput& Input, ReportForm Form, ReportLog& Log,
                      const std::string& Separator = "  ") {
    ReportBuildOptions o;
    o.Form = Form;
    o.HeaderSeparator = Separator;
    // The definition is a temporary that lives until this full expression ends, long enough for
    // the build; the options are locals and also end here.
    return BuildReportSequence(*Definition(Items), Input, o, Log);
}

// Returns the first block of the kind, or null when there is none. The pointer leads into
// Item.Blocks, so the sequence has to be kept in a variable for as long as the pointer is used.
const TReportBlock* FindBlock(const TReportSequenceItem& Item, TReportBlockKind Kind) {
    for (const TReportBlock& b : Item.Blocks)
        if (b.Kind == Kind) return &b;
    return nullptr;
}

// Builds a layout set of the collection's own Entry type, with the columns in the order of the
// list. An empty list is allowed and gives a set with no columns.
template <class Set>
std::unique_ptr<Set> Layout(const std::string& Name, std::initializer_list<typename Set::Entry> Columns) {
    auto s = std::make_unique<Set>();
    s->Name = Name;
    // The count is set before the loop because SetItem addresses the columns by index, from 0 up
    // to the count less one.
    s->SetItemCount(static_cast<int>(Columns.size()));
    int i = 0;
    for (auto e : Columns) s->SetItem(i++, typename Set::Item{100, e});
    return s;
}

// GoogleTest makes a new fixture object for each test, so every test starts with an empty log and
// its own TempConfig. Within one test the log is not reset between builds.
class ReportContentsTest : public ::testing::Test {
protected:
    test::TempConfig config_;
    ReportLog log_;
};

TEST_F(ReportContentsTest, RichPeakTableStripsAndShortensSourcesAndTrimsItsHeader) {
    Store<TColPSPeakList>(Layout<TPSPeakList>("Src", {peAngle, peSource}));
    test::ReportDocument doc(2);
    // Peaks count from 1, as the fixture fills them, so index 1 is the peak at 21 degrees and
    // index 2 the one at 22.
    doc.Peaks.SOURCE[1] = 5;   // "Manual input"
    doc.Peaks.SOURCE[2] = 10;  // "Calculated from lattice"
    const auto seq = Build({{"actConfigurePeakList", "Src", "B"}}, doc.Input("R"), ReportForm::RichText, log_);
    ASSERT_EQ(seq.Items.size(), 1u);
    // The item was given bookmark "B", but the rich form drops it; the Word form keeps it, as the
    // later tests check.
    EXPECT_EQ(seq.Items[0].Bookmark, "");
    ASSERT_EQ(seq.Items[0].Blocks[0].Kind, TReportBlockKind::Heading);
    EXPECT_EQ(seq.Items[0].Blocks[0].Text, "Peak List");
    const TReportBlock* table = FindBlock(seq.Items[0], TReportBlockKind::FixedTable);
    ASSERT_NE(table, nullptr);
    // "Pos.[°2Th.]" is 11 wide, "Peak Source" 11; the header is trimmed, the rows are not.
    EXPECT_EQ(table->HeaderLine, "Pos.[\xB0" "2Th.]  Peak Source");
    ASSERT_EQ(table->Lines.size(), 2u);
    // The position takes 7 characters, right-aligned in 11, hence four blanks. "Manual input"
    // loses its blank and then fills its 11 exactly. Two blanks close each cell, the last one
    // included.
    EXPECT_EQ(table->Lines[0], "    21.0000  Manualinput  ");
    // Without blanks the text is "Calculatedfromlattice", 21 characters for a column of 11, so 9
    // are kept and ".." fills the rest.
    EXPECT_EQ(table->Lines[1], "    22.0000  Calculate..  ");
    EXPECT_FALSE(log_.Error);

    // A Shift-JIS editor font separates the header cells by six blanks (rows keep two).
    const auto jis = Build({{"actConfigurePeakList", "Src", ""}}, doc.Input("R"), ReportForm::RichText, log_, "      ");
    const TReportBlock* jisTable = FindBlock(jis.Items[0], TReportBlockKind::FixedTable);
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and the 2 would become part of it.
    EXPECT_EQ(jisTable->HeaderLine, "Pos.[\xB0" "2Th.]      Peak Source");
    EXPECT_EQ(jisTable->Lines[0], table->Lines[0]);
}

TEST_F(ReportContentsTest, MaxRowsLimitsPeaksButNeverScansAndWordTablesAlignByColumn) {
    auto peaks = Layout<TPSPeakList>("Ten", {peAngle, peHeightCTS});
    peaks->MaxRowsMode = true;
    peaks->MaxRows = 10;
    // The set is handed over here, and peaks is null afterwards.
    Store<TColPSPeakList>(std::move(peaks));
    // The 25 peaks lie at 21 to 45 degrees, so a limit of ten rows has to end at 30.
    test::ReportDocument doc(25);
    doc.Scans.push_back(test::WorkingScan("/data/b.rd"));
    doc.Scans.push_back(test::WorkingScan("/data/c.rd"));
    const auto seq = Build({{"actConfigurePeakList", "Ten", "Bookmark3"}, {"actConfigureScanList", "Default", "Bookmark4"}},
                           doc.Input("R"), ReportForm::Word, log_);
    ASSERT_EQ(seq.Items.size(), 2u);
    EXPECT_EQ(seq.Items[0].Bookmark, "Bookmark3");
    // The Word form has the table alone, where the rich form puts a heading block before it.
    ASSERT_EQ(seq.Items[0].Blocks.size(), 1u);
    const TReportBlock& t = seq.Items[0].Blocks[0];
    EXPECT_EQ(t.Kind, TReportBlockKind::Table);
    // Word captions keep the blank in "Pos. [", which the fixed-width table leaves out.
    EXPECT_EQ(t.Header, (std::vector<std::string>{"Pos. [\xB0" "2Th.]", "Height [cts]"}));
    EXPECT_EQ(t.HeaderAlign, std::vector<TReportAlign>(2, TReportAlign::Centre));
    EXPECT_EQ(t.Align, std::vector<TReportAlign>(2, TReportAlign::Right));
    EXPECT_TRUE(t.Borders);
    ASSERT_EQ(t.Rows.size(), 10u);  // the first ten by position
    EXPECT_EQ(t.Rows[0][0], "21.0000");
    EXPECT_EQ(t.Rows[9][0], "30.0000");
    // The document starts with quartz.rd, so the two scans added make three rows. Row 1 is b.rd,
    // named without its folder and extension.
    const TReportBlock& scans = seq.Items[1].Blocks.at(0);
    EXPECT_EQ(scans.Rows.size(), 3u);
    EXPECT_EQ(scans.Rows[1][1], "b");
}

// A layout set whose column list is empty (every column hidden, or a stored set edited by hand)
// gives no table: not a line, or a table row, per peak holding nothing.
TEST_F(ReportContentsTest, LayoutWithoutColumnsWritesNoTable) {
    Store<TColPSPeakList>(Layout<TPSPeakList>("None", {}));
    Store<TColPSScanList>(Layout<TPSScanList>("None", {}));
    test::ReportDocument doc(25);
    // Both layouts are called "None" without clashing: they lie in different collections, and the
    // action name decides which one is searched.
    const std::vector<TReportItem> items{{"actConfigurePeakList", "None", "B"}, {"actConfigureScanList", "None", "B"}};
    const auto rich = Build(items, doc.Input("R"), ReportForm::RichText, log_);
    ASSERT_EQ(rich.Items.size(), 2u);
    for (const auto& item : rich.Items) {
        ASSERT_EQ(item.Blocks.size(), 1u);  // the heading only
        EXPECT_EQ(item.Blocks[0].Kind, TReportBlockKind::Heading);
    }
    const auto word = Build(items, doc.Input("R"), ReportForm::Word, log_);
    for (const auto& item : word.Items) EXPECT_TRUE(item.Blocks.empty());
    // A layout that is found but has no columns is no error, unlike a layout name that is not
    // found.
    EXPECT_FALSE(log_.Error);
}

TEST_F(ReportContentsTest, CandidatesSkipHiddenAndStatusRowsAndShowDashesWithoutAutoResidue) {
    Store<TColPSCandidateList>(Layout<TPSCandidateList>("C", {ceRefCode, ceCommonName, ceNewMatchedPeaks}));
    test::ReportDocument doc;
    // Adds one candidate and gives its ownership to the document. The number is appended as the
    // last digit of the code, so a single digit keeps every code at 11 characters.
    auto add = [&](std::int32_t number, double score, bool hidden, const std::string& name) {
        auto c = std::make_unique<TCandidate>();
        c->PDFNumber = number;
        c->Score = score;
        c->Hidden = hidden;
        c->NewMatchedPeaks = 4;
        c->Pattern = NewReferencePattern();
        c->Pattern->SetCommonName(name);
        c->Pattern->SetReferenceCode("90-000-000" + std::to_string(number));
        doc.Candidates.Add(std::move(c));
    };
    add(1, 0.9, true, "hidden");
    // The name has no blanks, so it can't get shorter by losing them and has to be cut.
    add(2, 0.5, false, std::string(30, 'x'));  // longer than the wide column of 20
    add(3, -5, false, "already accepted");     // status 5
    add(4, -6, false, "candidate hidden");     // status 6
    add(5, 0.7, false, "best");
    // The input keeps pointers to the document's history and candidates, so doc has to outlive it.
    // One input serves both builds, with AutoResidue changed in between.
    ReportInput in = doc.Input("R");
    in.AutoResidue = false;
    const auto seq = Build({{"actConfigureCandidateList", "C", ""}}, in, ReportForm::RichText, log_);
    const TReportBlock* table = FindBlock(seq.Items[0], TReportBlockKind::FixedTable);
    ASSERT_NE(table, nullptr);
    // Of five candidates, number 1 is hidden and numbers 3 and 4 have status scores. That leaves
    // "best" at 0.7 ahead of the long name at 0.5.
    ASSERT_EQ(table->Lines.size(), 2u);  // sorted by score, highest first
    EXPECT_NE(table->Lines[0].find("best"), std::string::npos);
    EXPECT_NE(table->Lines[1].find(std::string(18, 'x') + ".."), std::string::npos) << table->Lines[1];
    // Together with the line above this pins the cut: 18 letters are there, 19 are not, and with
    // ".." that fills the 20.
    EXPECT_EQ(table->Lines[1].find(std::string(19, 'x')), std::string::npos);
    // The dash replaces the count of 4 that each candidate carries. The last 9 characters are a
    // column of 7 with the dash at its right end, then the two closing blanks.
    for (const std::string& line : table->Lines) EXPECT_EQ(line.substr(line.size() - 9), "      -  ") << line;
    // The reference code is a number column whose cells are longer than its caption "Ref.Code":
    // the column is as wide as the code, whole in every row and under its caption.
    EXPECT_EQ(table->HeaderLine.substr(0, 11), "Ref.Code   ") << table->HeaderLine;
    // The code takes 11 characters and the separator two, which makes the 13 compared here.
    EXPECT_EQ(table->Lines[0].substr(0, 13), "90-000-0005  ") << table->Lines[0];
    EXPECT_EQ(table->Lines[1].substr(0, 13), "90-000-0002  ") << table->Lines[1];

    in.AutoResidue = true;
    const auto word = Build({{"actConfigureCandidateList", "C", ""}}, in, ReportForm::Word, log_);
    const TReportBlock& t = word.Items[0].Blocks.at(0);
    // With AutoResidue on, the same column shows the stored count instead of the dash.
    EXPECT_EQ(t.Rows[0][2], "4");
    EXPECT_EQ(t.Align, (std::vector<TReportAlign>{TReportAlign::Right, TReportAlign::Left, TReportAlign::Right}));
    EXPECT_EQ(t.Rows[1][1], std::string(30, 'x'));  // tables keep the whole text
}

TEST_F(ReportContentsTest, MeasurementLinesFollowTheSlitAndDetectorConditions) {
    // Collects the labels in the order the report would print them, so a test can ask for presence
    // as well as for the first line.
    auto labels = [](const TMeasurementParameter& s) {
        std::vector<std::string> out;
        for (const auto& l : MeasurementParameterLines(s)) out.push_back(l.Label);
        return out;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& x) {
        return std::find(v.begin(), v.end(), x) != v.end();
    };
    TMeasurementParameter s = test::WorkingScan("/data/a.rd");
    // First combination: this detector mode brings the receiving slit line, and slit type 0 gives
    // the divergence slit as an angle.
    s.PSDMODE = 2;
    s.DIVSLITTYPE = 0;
    auto l = labels(s);
    EXPECT_TRUE(has(l, "Receiving Slit Size [mm]"));
    EXPECT_TRUE(has(l, "Divergence Slit Size [\xB0]"));
    EXPECT_FALSE(has(l, "Irradiated Length [mm]"));
    EXPECT_FALSE(has(l, "PSD Mode"));
    // Both conditions are reversed on the same scan, so the slit lines have to go and the
    // irradiated and PSD lengths take their place.
    s.PSDMODE = 0;
    s.DIVSLITTYPE = 1;
    l = labels(s);
    EXPECT_FALSE(has(l, "Receiving Slit Size [mm]"));
    EXPECT_FALSE(has(l, "Divergence Slit Size [\xB0]"));
    EXPECT_TRUE(has(l, "Irradiated Length [mm]"));
    EXPECT_TRUE(has(l, "PSD Length [\xB0" "2Th.]"));
    EXPECT_EQ(l.front(), "Raw Data Origin");  // blank identification, date and operator are left out

    test::ReportDocument doc;
    // Blank fields give no line, so filling in the identification makes it the first label line,
    // which is the one FindBlock returns.
    doc.Scans[0].SAMPLEIDENT = "Corundum";
    const auto rich = Build({{"actReportMeasParameters", "", ""}}, doc.Input("R"), ReportForm::RichText, log_);
    const auto word = Build({{"actReportMeasParameters", "", ""}}, doc.Input("R"), ReportForm::Word, log_);
    const TReportBlock* r = FindBlock(rich.Items[0], TReportBlockKind::LabelLine);
    const TReportBlock* w = FindBlock(word.Items[0], TReportBlockKind::LabelLine);
    ASSERT_TRUE(r && w);
    // The rich form adds a colon to the label, the Word form prints it bare.
    EXPECT_EQ(r->Label, "Sample Identification:");
    EXPECT_EQ(w->Label, "Sample Identification");
    EXPECT_EQ(r->Value, "Corundum");
    EXPECT_EQ(rich.Items[0].Blocks[0].Text, "Anchor Scan Parameters");
}

// The measurement temperature of a real instrument file as the report prints it: a file that
// gives none (CORUNDUM.RD leaves its temperature word 0, the UDF file has no such line, Sample2.rd
// has a blank header field) prints the user's instrument default; the same scan with 25.3 degrees
// in its header prints that value; a scan whose temperature the user took away has no line.
TEST_F(ReportContentsTest, AFileWithoutATemperaturePrintsTheInstrumentDefault) {
    // Set before any file is opened. The value differs from the 25.3 written into the changed file
    // below, so the printed number tells which source was used.
    GetUserSettings().InstrumentDefaults.MeasurementTemperature = 30;
    const std::string label = "Measurement Temperature [\xB0" "C]:";
    // Opens the file, puts its scans into a report document and returns the printed temperature,
    // or "(none)" when no line has the label.
    const auto temperatureLine = [&](const std::string& file, bool emptied = false) -> std::string {
        StagingDocument staged;
        EXPECT_EQ(OpenFile(file, staged, GetUserSettings()), 0) << file;
        test::ReportDocument doc;
        doc.Scans = staged.Scans;
        // The marker is set after loading, so it stands for the user's removal and must suppress
        // the line instead of bringing back the default.
        if (emptied) doc.Scans[0].TEMPERATURE = kTemperatureNotGiven;
        const auto rich = Build({{"actReportMeasParameters", "", ""}}, doc.Input("R"), ReportForm::RichText, log_);
        // Requires some label line to be there, so that "(none)" can't come from a report that is
        // empty altogether.
        EXPECT_TRUE(FindBlock(rich.Items.at(0), TReportBlockKind::LabelLine)) << file;
        for (const TReportBlock& b : rich.Items.at(0).Blocks)
            if (b.Kind == TReportBlockKind::LabelLine && b.Label == label) return b.Value;
        return "(none)";
    };
    EXPECT_EQ(temperatureLine(test::SharedScan("CORUNDUM.RD")), "30.00");
    EXPECT_EQ(temperatureLine(test::SharedScan("sample2.udf")), "30.00");
    EXPECT_EQ(temperatureLine(test::SharedScan("Sample2.rd")), "30.00");
    EXPECT_EQ(temperatureLine(test::SharedScan("CORUNDUM.RD"), true), "(none)");

    std::string bytes = test::ReadFileBytes(test::SharedScan("CORUNDUM.RD"));
    // The two bytes form a little-endian number: 253 + 0 * 256 = 253 tenths, or 25.3 degrees. The
    // cast is needed because 253 doesn't fit a signed char; the bit pattern stays the same.
    bytes[208] = static_cast<char>(253);  // 25.3 degrees Celsius, in tenths
    bytes[209] = 0;
    const std::string warm = config_.Path("WARM.RD");
    test::WriteFileBytes(warm, bytes);
    EXPECT_EQ(temperatureLine(warm), "25.30");
}

TEST_F(ReportContentsTest, GraphicsHeightsFollowTheRatioAndAMissingSetIsLoggedWhileTheRunGoesOn) {
    // The full height of 385 is divided by the ratio: 60 percent is 231 for the main picture, and
    // the remaining 154 goes to the additional one.
    EXPECT_EQ(MainReportPictureHeight(60), 231);
    EXPECT_EQ(AdditionalReportPictureHeight(60), 154);
    struct Case {
        int ratio;
        std::vector<int> heights;
    };
    test::ReportDocument doc(1);
    // At 100 there is just the main picture and at 0 just the additional one, each with the full
    // 385; at 60 both appear, main first.
    for (const Case& c : {Case{100, {385}}, Case{0, {385}}, Case{60, {231, 154}}}) {
        auto set = std::make_unique<TPSPrintGraphicsSettings>();
        set->Name = "G";
        set->HeightRatio = c.ratio;
        Store<TColPSPrintGraphicsSettings>(std::move(set));
        ReportInput in = doc.Input("R");
        std::vector<std::string> asked;
        // Stands in for the renderer and notes each set name it is asked for. One byte per picture
        // is enough, as this test looks at sizes and order and not at image content.
        in.Graphics = [&](const std::string& name) {
            asked.push_back(name);
            ReportPictures p;
            p.HeightRatio = c.ratio;
            if (c.ratio > 0) p.MainPng = {1};
            if (c.ratio < 100) p.AdditionalPng = {2};
            return p;
        };
        const auto seq = Build({{"actPrintGraphics", "G", ""}}, in, ReportForm::Word, log_);
        std::vector<int> heights;
        for (const TReportBlock& b : seq.Items[0].Blocks) {
            ASSERT_EQ(b.Kind, TReportBlockKind::Picture);
            EXPECT_EQ(b.WidthPx, 525);
            heights.push_back(b.HeightPx);
        }
        EXPECT_EQ(heights, c.heights) << c.ratio;
        // One request serves the whole item, even at ratio 60 where it yields two pictures.
        EXPECT_EQ(asked, std::vector<std::string>{"G"});
    }
    EXPECT_FALSE(log_.Error);

    ReportInput in = doc.Input("R");
    // The missing set has to be noticed before any rendering is asked for; this callback throws if
    // it is called.
    in.Graphics = [](const std::string&) -> ReportPictures { throw std::runtime_error("must not render"); };
    const auto seq = Build({{"actPrintGraphics", "Deleted", ""}, {"actConfigurePeakList", "Default", ""}}, in,
                           ReportForm::RichText, log_);
    ASSERT_EQ(seq.Items.size(), 2u);
    // The heading stays in the report although the graphics below it are left out.
    ASSERT_EQ(seq.Items[0].Blocks.size(), 1u);
    EXPECT_EQ(seq.Items[0].Blocks[0].Text, "Graphics");
    EXPECT_EQ(log_.Text, "Report Graphics: \"Deleted\" not executed, parameter set not found;");
    EXPECT_TRUE(log_.Error);
    EXPECT_NE(FindBlock(seq.Items[1], TReportBlockKind::FixedTable), nullptr);
}

TEST_F(ReportContentsTest, UnknownActionsMissingLayoutsAndEmptySourcesDoNotStopTheRun) {
    test::ReportDocument doc(3);
    // Each entry is a title and its details, separated by ";". The second has a title alone, ended
    // by a semicolon.
    doc.History = {"Search Peaks;Minimum significance 1;Width 0.1", "Rich Text Report;", "Open;trailing"};
    const auto seq = Build({{"  ", "", "B0"},
                            {"actNoSuchThing", "", "B1"},
                            {"actConfigurePatternList", "Default", "B2"},  // no accepted patterns
                            {"actConfigureScanList", "Gone", "B3"},
                            {"actReportHistory", "", "B4"}},
                           doc.Input("R"), ReportForm::Word, log_);
    ASSERT_EQ(seq.Items.size(), 4u);  // the blank action name is skipped
    // With the blank one gone the indexes shift by one: Items[0] is the unknown action with "B1",
    // and the history is Items[3].
    EXPECT_TRUE(seq.Items[0].Blocks.empty());
    EXPECT_TRUE(seq.Items[1].Blocks.empty());
    EXPECT_TRUE(seq.Items[2].Blocks.empty());
    // Two lines in item order. The pattern list with nothing to show leaves its item empty but
    // logs nothing.
    EXPECT_EQ(log_.Text,
              "\"actNoSuchThing\" not executed, UConversion: Report action string invalid!;"
              "Configure Scan List: \"Gone\" not executed, parameter set not found;");
    std::vector<std::string> paragraphs;
    for (const TReportBlock& b : seq.Items[3].Blocks) paragraphs.push_back(b.Text);
    // Titles get a colon and details a dash. An empty paragraph separates the entries, with none
    // after the last, and a closing ";" gives no empty detail.
    EXPECT_EQ(paragraphs, (std::vector<std::string>{"Search Peaks:", "- Minimum significance 1", "- Width 0.1", "",
                                                    "Rich Text Report:", "", "Open:", "- trailing"}));
    EXPECT_EQ(seq.Items[3].Bookmark, "B4");
}

}  // namespace
}  // namespace qv
