// Every text file the opener reads gives the same records whatever its line ends (LF, CR LF,
// CR alone as classic Mac OS software writes them, or a mix), with or without a UTF-8 byte order
// mark and with or without a line end after its last line.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/IdfProfile.h"
#include "../common/TestData.h"
#include "core/UserSettings.h"
#include "TextScanFixture.h"
#include "core/NumberText.h"
#include "core/TextLines.h"
#include "formats/AscFile.h"
#include "formats/DocumentFile.h"
#include "formats/GsasRawFile.h"
#include "formats/IdfFile.h"
#include "formats/JcampFile.h"
#include "formats/ListingKind.h"
#include "formats/OpenFile.h"
#include "formats/Pd3File.h"
#include "formats/TemplateFile.h"
#include "formats/UdfFile.h"
#include "formats/UdiFile.h"
#include "formats/XmlConverter.h"
#include "formats/XyScanFiles.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::JoinLines;

// The lines of a text split at CR LF, CR and LF; Ended tells whether the last one had a line end.
struct TextLinesOf {
    // Without their line ends, so that any other end can be put behind them.
    std::vector<std::string> Lines;
    bool Ended = false;
};

TextLinesOf SplitAtAnyEnd(const std::string& text) {
    TextLinesOf result;
    for (std::size_t at = 0; at < text.size();) {
        // The end is the index of the CR or LF, or the text size when none is left. Stepping past
        // it takes CR LF as one: "a\r\nb" gives "a" and "b". A text that closes with a line end
        // gives no extra empty line, as the loop stops at the size.
        const std::size_t end = LineEndOf(text, at);
        result.Lines.push_back(text.substr(at, end - at));
        result.Ended = end < text.size();
        at = AfterLineEnd(text, end);
    }
    return result;
}

// The lines joined again, line i ending with End(i) (the last one only when Final).
std::string Rejoin(const TextLinesOf& text, const std::function<std::string(std::size_t)>& End, bool Final) {
    std::string joined;
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        joined += text.Lines[i];
        // Ends between lines are always written; the one after the last line depends on Final.
        if (i + 1 < text.Lines.size() || Final) joined += End(i);
    }
    return joined;
}

// LF, CR LF and CR in turn; an empty line after a CR ends with CR LF, since CR + LF would be
// one line end.
std::string Mixed(const TextLinesOf& text, bool Final) {
    std::vector<std::string> ends;
    for (std::size_t i = 0; i < text.Lines.size(); ++i) {
        std::string end = i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r\n" : "\r";
        // Example: lines "a", "b", "c" and an empty one. The third ends with CR, and a LF for the
        // empty fourth would follow it directly, so the two would read as the single end of "c"
        // and the empty line would be lost. With CR LF the text goes on as CR, CR LF, which is two
        // ends.
        if (end == "\n" && i > 0 && ends.back() == "\r" && text.Lines[i].empty()) end = "\r\n";
        ends.push_back(end);
    }
    return Rejoin(text, [&](std::size_t i) { return ends[i]; }, Final);
}

// Opens files through the same entry point for all formats and turns each result into plain values
// that can be compared. The settings and the template are fixed beforehand, so two openings can
// differ only through the bytes of the file.
class TextLineEndsTest : public test::TextScanFileTest {
protected:
    void SetUp() override {
        // The base class goes first, since its config supplies the folder used below.
        TextScanFileTest::SetUp();
        TUserSettings& settings = GetUserSettings();
        // Must be set before the template is applied, or Normal.CLT would be looked for and
        // written elsewhere.
        settings.TemplateDirectory = config.Folder();
        settings.Step2Theta = 0.02f;  // the scans simulated from peak files
        settings.BackgroundCounts = 600;
        TOptional normal;
        InitOptional(normal, GetUserSettings());
        ApplyNormalTemplate(normal, GetUserSettings());  // Normal.CLT with the defaults
    }

    // What the opener made of the file, in a form to compare.
    struct Read {
        // Starts at -1, so a record that was never filled cannot pass for a successful opening.
        std::int32_t Status = -1;
        std::vector<std::string> Messages;
        TMeasurementParameterarray Scans;
        TOptional Options;
        TPeakTable Peaks;
        std::string Title;
        std::vector<std::string> History;
        std::vector<std::string> Lettering;
    };
    Read Open(const std::string& path) {
        // Drops the messages of the opening before, so that the record holds those of this file
        // alone.
        notifier.Clear();
        // A fresh document for each opening; scans or peaks left from another variant would hide a
        // line that was not read.
        StagingDocument doc;
        Read read;
        read.Status = OpenFile(path, doc, GetUserSettings(), nullptr);
        read.Messages = notifier.MessageTexts();
        read.Scans = doc.Scans;
        read.Options = doc.Options;
        // The table is copied, because the document that holds it ends with this function.
        read.Peaks = *doc.PeakTable;
        read.Title = doc.FileInfo.TITLE.str();
        read.History = doc.FileInfo.PROCESSHISTORY;
        for (const TTextLine& line : doc.Lettering.Lines) read.Lettering.push_back(line.Text);
        return read;
    }
};

TEST_F(TextLineEndsTest, EveryTextFormatReadsTheSameWhateverItsLineEnds) {
    TMeasurementParameter scan;
    InitMeasurementParameter(scan, GetUserSettings());
    scan.STARTPOSITION = scan.STARTPOSITIONORG = 10;
    scan.STEP = 0.02f;
    scan.ENDPOSITION = scan.ENDPOSITIONORG = 10.1f;
    // Six counts match the header: (10.1 - 10) / 0.02 + 1 = 6. The files written by hand below
    // describe the same positions and counts.
    scan.IOBS = {100, 200, 300, 400, 500, 600};
    scan.NOOFDATAPOINTS = scan.NOOFDATAPOINTSORG = 6;
    scan.SCANSTEPTIME = 2;
    scan.SAMPLEIDENT = "quartz";
    scan.TITEL = {"first title", "second title"};
    // Two scans at different angles, so that a document also has to find where the second one
    // begins.
    TMeasurementParameterarray scans = {scan, scan};
    scans[1].STARTPOSITION = scans[1].STARTPOSITIONORG = 20;
    scans[1].ENDPOSITION = scans[1].ENDPOSITIONORG = 20.1f;
    TPeakTable peaks;
    InitPeakTable(peaks, GetUserSettings());
    peaks.NOOFPEAKS = 2;
    // The table is filled from index 1. The peaks lie at 20 and 30 degrees with heights of 1000
    // and 500, so the maximum set below agrees with the first.
    for (std::int32_t i = 1; i <= 2; ++i) {
        peaks.TWOTHETA[i] = 10.0f * static_cast<float>(i + 1);
        peaks.PEAKHEIGHT[i] = 1000.0f / static_cast<float>(i);
        peaks.FWHM[i] = 0.1f;
        peaks.TIPWIDTH[i] = 0.08f;
    }
    peaks.PEAKHEIGHTMAX = 1000;
    TFileInfo info;
    InitFileInfo(info);
    info.TITLE = "saved title";
    info.PROCESSHISTORY = {"smoothed", "background"};
    StagingDocument saved;
    saved.Lettering.Lines.resize(1);
    saved.Lettering.Lines[0].Text = "two\r\nlines";  // a line break within one text field

    // Receives the status of the writers. Makers that copy a file or write fixed text do not touch
    // it.
    std::int32_t written = 0;
    using Maker = std::function<void(const std::string&)>;
    const auto text = [](const std::string& content) -> Maker {
        // Captures the content by value, since the maker runs long after the call that built it
        // has returned.
        return [content](const std::string& path) { test::WriteFileBytes(path, content); };
    };
    const auto shared = [](const std::string& name) -> Maker {
        // copy_file throws if the target exists, so each case needs a file name of its own.
        return [name](const std::string& path) { fs::copy_file(test::SharedScan(name), path); };
    };
    // One maker serves three cases: the writer chooses its format by the extension of the path it
    // is given.
    const Maker rietveld = [&](const std::string& p) { ExportRietveldInput(p, fs::path(p).extension().string(), scan, written); };
    // Builds a listing with four pairs of angle and count to a line, so the six points fill one
    // line and half of the next.
    std::string lst = JoinLines({"1 listing", "  2-Theta   Counts", "------"});
    for (int i = 0; i < 6; ++i)
        lst += FormatFixedWidth(10 + 0.02 * i, 8, 3) + "  " + FormatIntWidth(100 * (i + 1), 6) + "   " +
               (i % 4 == 3 ? "\r\n" : "");
    // Closes the second line, which holds the fifth and sixth pair and so never reached the break
    // after every fourth.
    lst += "\r\n";
    // Pads on the left to eight characters: "10.000" gets two blanks. The value must not be longer
    // than eight, as the difference is unsigned.
    const auto field = [](const std::string& v) { return std::string(8 - v.size(), ' ') + v; };

    struct Case {
        const char* file;
        Maker make;
    };
    // Some extensions appear with different layouts, such as the two .DAT files, one with a header
    // line and one with pairs, and the two .ASC files. For these the content has to settle the
    // format, so line ends must not disturb that decision either.
    const std::vector<Case> cases = {
        // Real instrument files.
        {"BT86_.UXD", shared("BT86_.UXD")},
        {"sample2.uxd", shared("sample2.uxd")},
        {"sample2.udf", shared("sample2.udf")},
        {"1517474.cif", shared("1517474.cif")},
        {"ALUMINA.cif", shared("ALUMINA.cif")},
        {"schema15-sample.xrdml", shared("schema15-sample.xrdml")},
        // Files of the writers.
        {"scan.UDF", [&](const std::string& p) { ExportUDF(p, scan, options, written); }},
        {"peaks.UDI", [&](const std::string& p) { ExportUDI(p, scan, options, written, true, true, peaks); }},
        {"scan.PD3", [&](const std::string& p) { ExportPD3(p, scan, options, written); }},
        {"gsas.RAW", [&](const std::string& p) { ExportGSASRAW(p, scan, options, written); }},
        {"plain.ASC", [&](const std::string& p) { ExportASC(p, scan, options, written); }},
        {"scan.LHP", rietveld},
        {"scan.RFL", rietveld},
        {"scan.PRO", rietveld},
        {"scan.JDX", [&](const std::string& p) { ExportJCAMPScan(p, scan, options, "tester", written); }},
        {"doc.IDF", [&](const std::string& p) { ExportIDF(p, peaks, scan, options, info, written, test::UserIdfProfile()); }},
        {"doc.CAF",
         [&](const std::string& p) {
             // Passes both scans and the lettering with the line break inside a field, which must
             // come back the same in every variant.
             ExportCAF(p, peaks, scans, options, saved.Lettering, saved.Views, saved.SearchParameter, saved.SearchMatchSwitches,
                       saved.Candidates, info, nullptr, written);
         }},
        {"options.CLT",
         [&](const std::string& p) {
             // Works on a copy, because the other makers write the shared options.
             TOptional changed = options;
             // A value to recognise later: it shows that the options came from this file and not
             // from the normal template.
             changed.ICALCCOLOR = 4242;
             ExportCLT(p, changed, written);
         }},
        // Files of other programs.
        {"scan.LIS", text(JoinLines({" RAW DATA FILE", test::ListingLabel("Step size", "0.020", 29),
                                     test::ListingLabel("File angle range", "   10.000    10.100", 27), "",
                                     "    Angle     Counts", "    -----     ------",
                                     test::LisDataLine("10.000", {"100", "200", "300", "400", "500"}),
                                     test::LisDataLine("10.100", {"600"})}))},
        {"scan.LST", text(lst)},
        {"seifert.ASC", text(JoinLines({kSeifertZeroPageBanner, "Title       : Quartz", "", "Operator    : Ann",
                                        "Sample      : SiO2", "", "DivSlit     : fixed", "RecSlit     : 0.3", "",
                                        kSeifertPowderDataMarker,
                                        "Interval 1: " + field("10.000") + " to " + field("10.100") +
                                            " step: " + field("0.020"),
                                        "100.0", "200", "300", "400", "500", "600"}))},
        {"scan.MDI", text("Quartz\r\n10.00 0.02 1.0 Cu 1.5406 10.10 6\r\n100 200 300 400 500 600\r\n")},
        {"scan.DFA", text(JoinLines({"10", "10.1", "", "0.02", "", "", "", "", "100", "200", "300", "400", "500", "600"}))},
        {"scan.UDS", text("\n\n10 0.02 10.1 1\n100 200 300 400 500 600\n")},
        {"scan.DAT", text(" 10 0.02 10.1\n    100.    200.    300.    400.    500.    600.\n")},
        {"pairs.DAT", text(" 10 100\r\n 10.02 200\r\n 10.04 300\r\n 10.06 400\r\n 10.08 500\r\n 10.1 600\r\n")},
    };

    const std::string bom(kUtf8ByteOrderMark);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = config.Path(c.file);
        // Reset for each case, so a failed writer is blamed on its own file.
        written = 0;
        c.make(path);
        ASSERT_EQ(written, 0);
        const std::string original = test::ReadFileBytes(path);
        // The first opening, with the bytes as they were made, is the yardstick. The test asks
        // whether the variants agree with it, not whether its numbers are right.
        const Read expected = Open(path);
        ASSERT_EQ(expected.Status, 0) << ::testing::PrintToString(expected.Messages);
        // Guards against a match of empty results: a template has to bring its colour, and every
        // other file at least six counts in its first scan.
        if (std::string(c.file) == "options.CLT") ASSERT_EQ(expected.Options.ICALCCOLOR, 4242);  // no scan
        else ASSERT_GE(expected.Scans[0].IOBS.size(), 6u);

        const TextLinesOf lines = SplitAtAnyEnd(original);
        // Makes a function that gives the same end for each line, in the form that Rejoin calls.
        const auto all = [](const char* end) { return [end](std::size_t) { return std::string(end); }; };
        const std::vector<std::pair<const char*, std::string>> variants = {
            {"LF", Rejoin(lines, all("\n"), true)},
            {"CR LF", Rejoin(lines, all("\r\n"), true)},
            {"CR, a trailing CR", Rejoin(lines, all("\r"), true)},
            {"CR, no final line end", Rejoin(lines, all("\r"), false)},
            {"mixed", Mixed(lines, true)},
            {"mixed, no final line end", Mixed(lines, false)},
            {"byte order mark, CR", bom + Rejoin(lines, all("\r"), true)},
            {"byte order mark, CR LF, no final line end", bom + Rejoin(lines, all("\r\n"), false)},
        };
        for (const auto& [name, content] : variants) {
            SCOPED_TRACE(name);
            // Written over the same path, so messages and scan fields that carry the file name
            // still compare equal.
            test::WriteFileBytes(path, content);
            const Read read = Open(path);
            // The messages are printed along with a wrong status, as they tell why the opener
            // refused the variant.
            EXPECT_EQ(read.Status, expected.Status) << ::testing::PrintToString(read.Messages);
            EXPECT_EQ(read.Messages, expected.Messages);
            // Compares the whole scan records, so a header value lost at a line end shows up as
            // well as a missing count.
            EXPECT_EQ(read.Scans, expected.Scans);
            EXPECT_EQ(read.Options, expected.Options);
            EXPECT_EQ(read.Peaks, expected.Peaks);
            EXPECT_EQ(read.Title, expected.Title);
            EXPECT_EQ(read.History, expected.History);
            EXPECT_EQ(read.Lettering, expected.Lettering);
        }
    }
}

}  // namespace
}  // namespace qv
