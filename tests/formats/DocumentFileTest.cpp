/*
 * Saves documents with ExportCAF into a temporary folder, reads them back with ImportCAF or
 * OpenFile, and compares the records, the file's text, the status and the messages. Save and Load
 * of the fixture hand over the same group of records, bundled in Doc. Load finds its file through
 * the name in the first scan, so a test sets that name before it loads. Damaged files are made
 * from a good one by replacing, removing or cutting text. Each fixture test has its own folder,
 * recording notifier and fake reference database, and loads the user settings anew because tests
 * change them.
 */
#include "formats/DocumentFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/RefusedFiles.h"
#include "../common/TempConfig.h"
#include "../common/TestData.h"
#include "FakeReferenceDatabase.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "formats/OpenFile.h"
#include "formats/ScanFileConventions.h"
#include "formats/StagingDocument.h"
#include "refdb/MainDatabaseResolver.h"
#include "refdb/ReferenceDatabase.h"

namespace qv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Every record of a document, as the document window holds them.
struct Doc {
    // Owned by pointer, as is LabelPeaks, so a Doc can be moved but not copied. A test that needs
    // the state before a load has to copy the single records it wants to compare.
    std::unique_ptr<TPeakTable> Peaks = std::make_unique<TPeakTable>();
    TMeasurementParameterarray Scans;
    TOptional Options;
    TLettering Lettering;
    ViewModes Views;
    TSearchParameter Search;
    TSearchMatchScoreParameters Score;
    TColCandidate Candidates;
    TFileInfo Info;
    // Null means that the document has no label settings. ExportCAF gets the bare pointer and
    // leaves ownership here; ImportCAF gets the unique_ptr itself, so it can create the object or
    // drop the one already held.
    std::unique_ptr<TPSLabelPeaks> LabelPeaks;
};

// The records as the open command prepares them: defaults, the file name in the first scan.
Doc Defaults(const std::string& fileName) {
    Doc d;
    InitPeakTable(*d.Peaks, GetUserSettings());
    // One scan has to exist before the load, because its SCANNAME carries the path of the file to
    // read.
    d.Scans.resize(1);
    InitMeasurementParameter(d.Scans[0], GetUserSettings());
    d.Scans[0].SCANNAME = fileName;
    InitOptional(d.Options, GetUserSettings());
    InitViewModes(d.Views);
    ClearPatternList(d.Search);
    InitSearchMatchScoreParameters(d.Score);
    InitFileInfo(d.Info);
    return d;
}

// Builds a scan of four counts whose shown window leaves out the first one. The number n shifts
// the name, the positions and the first count, so two scans of one document differ: scan 0 starts
// at 10.5 with count 100, scan 1 at 11.5 with count 101.
TMeasurementParameter MakeDocumentScan(int n) {
    TMeasurementParameter s;
    InitMeasurementParameter(s, GetUserSettings());
    s.SCANNAME = "/data/scan" + std::to_string(n) + ".xrdml";
    s.STARTPOSITIONORG = 10.5f + static_cast<float>(n);
    s.STEP = 0.02f;
    s.IOBS = {100 + n, 250, 4000, 12};
    s.NOOFDATAPOINTSORG = 4;
    // The window has to fit the counts: ADDON 1 + 3 points = the 4 counts. It therefore starts one
    // step after the whole range, at 10.5 + 0.02 = 10.52 for n = 0.
    s.NOOFDATAPOINTS = 3;
    s.ADDON = 1;
    // Four points span three steps, so for n = 0 the end is 10.5 + 3 * 0.02 = 10.56. The window
    // reaches the last count and ends at the same position.
    s.ENDPOSITIONORG = 3.0f * s.STEP + s.STARTPOSITIONORG;
    s.STARTPOSITION = 10.52f + static_cast<float>(n);
    s.ENDPOSITION = s.ENDPOSITIONORG;
    // This list and the three after it have one entry for each count. For n = 0 the values agree
    // with each other: the deviations are square roots of the counts (100 gives 10, 250 gives
    // 15.8114), the residuals are observed less calculated (12 - 15 = -3), and the average is 4362
    // / 4 = 1090.5.
    s.ICALC = {90, 240, 3900, 15};
    s.IBACKGR = {10, 11, 12, 13};
    s.IOBSESD = {10.0f, 15.8114f, 63.2456f, 3.4641f};
    s.IRESIDUAL = {10, 10, 100, -3};
    s.AVERAGE = 1090.5f;
    s.SIGMA = 12.25f;
    s.IMAX = 4000;
    s.IMAXORG = 4000;
    s.IMIN = 12;
    s.OPERATOR = "Operator";
    s.SAMPLEIDENT = "Quartz standard";
    // The second title holds a closing bracket, as keys do, and a line break. Both have to come
    // back as text although the file is made of lines that begin with bracketed keys.
    s.TITEL = {"First title", "Second] title\r\nwith a break"};
    s.FILECREATOR = "Creator";
    s.LASTMODACTION = "Smooth";
    s.MPLINECOLOR = 255;
    s.RAWDATAORG = 19;
    s.SCANTYPE = "Continuous";
    s.DIFFRNUMBER = 7;
    s.ANODEMATERIAL = 3;
    s.LINESTYLE = 2;
    s.SCANAXIS = 1;
    s.CREATEPARAMS = "Source;x";
    s.PSDMODE = 1;
    s.SPINNING = true;
    s.STEPAXISVALUE = 2.5f;
    s.OFFSET = -0.125f;
    s.KALPHASTRIPPED = true;
    return s;
}

// Derives position, strike-out and colour from n, so that neighbouring annotations differ: n = 1
// gives position 100/50 and strike-out 1, n = 2 gives 200/100 and strike-out 0. Two lists read in
// the wrong order or one entry off then show up in the comparison.
TTextLine MakeTextLine(const std::string& text, float angle, int n) {
    TTextLine l;
    l.Text = text;
    l.Angle = angle;
    l.PositionX = 100 * n;
    l.PositionY = 50 * n;
    l.FontHeight = -13;
    l.Weight = 700;
    l.Italic = 1;
    l.StrikeOut = n % 2;
    l.FontName = "Arial";
    l.FontColor = 0x00FF00 + n;
    return l;
}

// Makes an entry whose pattern knows just its reference code. That is enough for saving, since the
// file stores the code as a number and the load looks the pattern up by it. The order number
// should be the entry's index in the list, because the round trip expects 0, 1 and so on after
// reading.
TAcceptedPattern Accepted(const std::string& code, bool visible, std::int32_t color, std::int32_t order) {
    TAcceptedPattern p;
    p.OrderNumber = order;
    p.Pattern = NewReferencePattern();
    p.Pattern->SetReferenceCode(code);
    p.VISIBLE = visible;
    p.LINECOLOR = color;
    return p;
}

// A document that holds something in every record.
Doc FullDocument() {
    // The empty name does not matter, as the next line replaces the scans. The first scan is then
    // called "/data/scan0.xrdml", so a test that loads into a full document has to set SCANNAME to
    // its file first.
    Doc d = Defaults("");
    d.Scans = {MakeDocumentScan(0), MakeDocumentScan(1)};
    TPeakTable& p = *d.Peaks;
    p.ADDON = 1;
    p.RPROFILE = 12.3456f;
    p.GOOF = 1.5f;
    p.NOOFPEAKSINRANGE = 2;
    p.NOOFPEAKS = 3;
    p.AREAMAX = 250;
    p.AREAMAXORG = 300;
    p.REFINEASYM = true;
    // Peaks are counted from 1 in these arrays, so the loop runs from 1 to NOOFPEAKS inclusive.
    // The third height, 1000 / 3, has no short decimal form; as the tables are compared for
    // equality, the file has to carry enough digits to give the same float again.
    for (int i = 1; i <= 3; ++i) {
        p.TWOTHETA[i] = 20.5f + static_cast<float>(i);
        p.AREA[i] = 100.0f * static_cast<float>(i);
        p.FWHM[i] = 0.125f;
        p.B2[i] = 7.5f;
        p.PEAKHEIGHT[i] = 1000.0f / static_cast<float>(i);
        p.SOURCE[i] = 3;
        p.MULT[i] = 6;
        p.ALPHA2[i] = 2;
    }
    // A negative index and one of three digits check that the numbers of the list stay apart and
    // keep their sign when written side by side.
    p.H[1] = -3;
    p.K[1] = 200;
    p.L[1] = 12;
    p.HKLFLAG[1] = 1;
    p.INCLUDED[2] = false;
    p.MATCHED[3] = true;

    d.Options.ICALCCOLOR = 123;
    d.Options.BFONTNAME = "Courier";
    // The first angle is a whole number, the second a negative fraction, and the second text holds
    // a bare line feed. The round trip checks the written form of both angles, and the text has to
    // fit on one line of the file.
    d.Lettering.Lines = {MakeTextLine("Peak A", 45, 1), MakeTextLine("two\nlines", -0.5f, 2)};
    d.Views.MainView = 3;
    d.Views.SecondaryView = 2;
    d.Search.Patterns.push_back(Accepted("00-002-0318", true, 255, 0));
    d.Search.Patterns.push_back(Accepted("01-085-0865", false, 65280, 1));
    d.Search.TMIN = 5;
    d.Search.TMAX = 80.5f;
    d.Search.TMINORG = 3;
    d.Search.TMAXORG = 90;
    d.Score.ALLOWPATTERNSHIFT = true;
    d.Score.DATASOURCE = 1;
    // 0.125 is a power of two and so exact in binary, which lets the tests compare it with
    // EXPECT_EQ after it has passed through decimal text. The 80.5 above and the 40000.25 below
    // are exact as well.
    d.Score.TWOTHETASHIFT = 0.125;
    d.Score.TRACKRANGE = true;
    auto candidate = std::make_unique<TCandidate>();
    // Just the number is set, no pattern. The load has to fetch the pattern that belongs to it:
    // padded to nine digits, 50490 is 000050490, the code 00-005-0490.
    candidate->PDFNumber = 50490;
    d.Candidates.Add(std::move(candidate));
    d.Info.TITLE = "Title\r\nsecond line";
    d.Info.AUTHOR = "Author";
    d.Info.COMMENT = "a\r\nb";
    d.Info.LASTSAVEDNAME = "/data/old.CAF";
    d.Info.EDITINGTIME = 42;
    d.Info.FILEOPENTIME = "2024-01-02 10:00:00";
    d.Info.PROCESSHISTORY = {"Search Peaks", "Smooth\nagain"};
    // The blanks around the second log line are part of the text and have to survive, so the
    // reader may not trim these lines.
    d.Info.PROCESSLOG = {"log line", "  indented log line  "};
    d.LabelPeaks = std::make_unique<TPSLabelPeaks>();
    d.LabelPeaks->Name = "Document";
    d.LabelPeaks->ModificationTime = 40000.25;
    d.LabelPeaks->ModificationEditor = "editor";
    d.LabelPeaks->Font.Name = "Arial";
    d.LabelPeaks->LabelText = "free\r\ntext";
    return d;
}

// Gives each test a fresh installation: default settings, a temporary folder with a database
// folder in it, a notifier that records the messages, and a fake database with four known codes. A
// pattern outside those four counts as missing from the database.
class DocumentFile : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before DatabasePath is set below, so that loading the defaults cannot replace the
        // test's folder.
        TUserSettings::Load(UserRegistry());  // the defaults of a fresh installation ("Generate .BAK Files" on)
        // Codes are given as nine digits without dashes: 000020318 is 00-002-0318. The fourth,
        // 990002318, is the one that the old-version test expects for the stored number 2318.
        database_.Add("000020318");
        database_.Add("010850865");
        database_.Add("000050490");
        database_.Add("990002318");
        // The folder has to look like a database. One that exists but holds no database makes the
        // load warn "Reference database not found.", as the missing-folder test checks.
        test::MakeDatabaseFolder(config_.Path("db"));
        GetUserSettings().DatabasePath = config_.Path("db");
        database_.SetDatabaseName(config_.Path("db"));  // as the workspace sets it
    }

    std::string Path(const std::string& name) const { return config_.Path(name); }

    // Takes the document by non-const reference because saving sets NOOFADDITIONALSCANS in the
    // first scan. The status is passed through unchecked, so that tests of failing saves can use
    // this too.
    void Save(Doc& d, const std::string& fileName, std::int32_t& status, bool allowBak = true) {
        ExportCAF(fileName, *d.Peaks, d.Scans, d.Options, d.Lettering, d.Views, d.Search, d.Score, d.Candidates,
                  d.Info, d.LabelPeaks.get(), status, allowBak);
    }
    // Writes the full document, clears the recorded messages and returns the path, so a test can
    // count the messages of the load that follows. The status starts at -1 here and in the tests,
    // so a call that left it untouched could not pass for success.
    std::string SaveFull(const std::string& name = "doc.CAF") {
        Doc d = FullDocument();
        std::int32_t status = -1;
        Save(d, Path(name), status);
        EXPECT_EQ(status, 0);
        notifier_.Clear();
        return Path(name);
    }
    // Reads into the records of d as they stand. The path comes from d.Scans[0].SCANNAME, which
    // the caller has to set. What d held before matters: values that the file does not store may
    // stay as they were, and a refused file has to leave them all.
    void Load(Doc& d, std::int32_t& status) {
        // The program's resolver: the main reference database as it is at each load.
        MainDatabaseResolver resolver;
        ImportCAF(*d.Peaks, d.Scans, d.Options, d.Lettering, d.Views, d.Search, d.Score, d.Candidates, d.Info,
                  d.LabelPeaks, status, resolver);
    }

    // The order of these members counts, since C++ constructs them from top to bottom and destroys
    // them in reverse. The notifier and the database are there before the scoped objects that
    // refer to them and outlive those objects.
    test::TempConfig config_;
    RecordingNotifier notifier_;
    ScopedThreadNotifier scopedNotifier_{notifier_};
    test::FakeReferenceDatabase database_;
    ScopedReferenceDatabase scopedDatabase_{database_};
};

// Compares field by field and goes on after a difference, so one run names each field that was
// lost. A field added to TFileInfo has to be added here too, or its loss in the file goes
// unnoticed.
void ExpectSameInfo(const TFileInfo& a, const TFileInfo& b) {
    EXPECT_EQ(a.TITLE, b.TITLE);
    EXPECT_EQ(a.TOPIC, b.TOPIC);
    EXPECT_EQ(a.AUTHOR, b.AUTHOR);
    EXPECT_EQ(a.MANAGER, b.MANAGER);
    EXPECT_EQ(a.COMPANY, b.COMPANY);
    EXPECT_EQ(a.CATEGORY, b.CATEGORY);
    EXPECT_EQ(a.KEYWORDS, b.KEYWORDS);
    EXPECT_EQ(a.COMMENT, b.COMMENT);
    EXPECT_EQ(a.FILEOPENTIME, b.FILEOPENTIME);
    EXPECT_EQ(a.PRINTTIME, b.PRINTTIME);
    EXPECT_EQ(a.LASTSAVEDNAME, b.LASTSAVEDNAME);
    EXPECT_EQ(a.VERSION, b.VERSION);
    EXPECT_EQ(a.EDITINGTIME, b.EDITINGTIME);
    EXPECT_EQ(a.PROCESSHISTORY, b.PROCESSHISTORY);
    EXPECT_EQ(a.PROCESSLOG, b.PROCESSLOG);
}

void ExpectSameLettering(const TLettering& a, const TLettering& b) {
    // Stops here when the numbers of lines differ, because the loop indexes b with the size of a.
    // ASSERT leaves just this function; the calling test goes on with its next statement.
    ASSERT_EQ(a.Lines.size(), b.Lines.size());
    for (std::size_t i = 0; i < a.Lines.size(); ++i) {
        const TTextLine& x = a.Lines[i];
        const TTextLine& y = b.Lines[i];
        EXPECT_EQ(x.Text, y.Text);
        EXPECT_EQ(x.Angle, y.Angle);
        EXPECT_EQ(x.PositionX, y.PositionX);
        EXPECT_EQ(x.PositionY, y.PositionY);
        EXPECT_EQ(x.FontHeight, y.FontHeight);
        EXPECT_EQ(x.Weight, y.Weight);
        EXPECT_EQ(x.Italic, y.Italic);
        EXPECT_EQ(x.Underline, y.Underline);
        EXPECT_EQ(x.StrikeOut, y.StrikeOut);
        EXPECT_EQ(x.FontName, y.FontName);
        EXPECT_EQ(x.FontColor, y.FontColor);
    }
}

// The line of `text` that begins with `key`, without its line end.
std::string LineOf(const std::string& text, const std::string& key) {
    // Looking for the line end together with the key keeps a key inside some text from matching.
    // It also means that the first line of the file, which has no line end before it, cannot be
    // found this way.
    const std::size_t at = text.find("\r\n" + key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + 2;
    // On a last line without a line end, find returns npos; the length is then far too large, and
    // substr cuts it to the end of the text.
    return text.substr(start, text.find("\r\n", start) - start);
}

// `text` with the line that begins with `key` replaced by `line` (removed when line is null).
std::string ReplaceLine(std::string text, const std::string& key, const char* line) {
    // Takes the first match, which for a key of a scan is the one in the working scan. The key has
    // to begin a line after the first: without a match, npos + 2 wraps round to 1 and start no
    // longer points at a line.
    const std::size_t start = text.find("\r\n" + key) + 2;
    const std::size_t end = text.find("\r\n", start) + 2;
    // The replaced range includes the old line end, so a new line gets one again, and a null line
    // leaves no empty line behind.
    text.replace(start, end - start, line ? std::string(line) + "\r\n" : std::string());
    return text;
}

// ---- Round trip ----------------------------------------------------------------------------

TEST_F(DocumentFile, FullDocumentReopensWithTheSameRecords) {
    Doc saved = FullDocument();
    const std::string fileName = Path("two scans.CAF");
    std::int32_t status = -1;
    Save(saved, fileName, status);
    ASSERT_EQ(status, 0);
    // Two scans are one working scan and one further scan, so the count written to the file and to
    // the caller's record is 1. It has to be set in saved as well for the whole-scan comparison
    // below to hold.
    EXPECT_EQ(saved.Scans[0].NOOFADDITIONALSCANS, 1);  // the one change to the caller's records
    EXPECT_TRUE(notifier_.Empty());

    const std::string text = ReadFileBytes(fileName);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "[FILECREATEDWITH] Velkor Quorvanta 1.0d");
    // A line break inside a text is stored as the two bytes A5 A4, which keeps the field on one
    // line. The literal is split before the b because b is a hexadecimal digit and would otherwise
    // become part of the escape.
    EXPECT_EQ(LineOf(text, "[COMMENT] "), "[COMMENT] a\xA5\xA4" "b");
    // Codes are stored as plain numbers, so leading zeros go: 00-002-0318 is 000020318 and is
    // written 20318, while 01-085-0865 becomes 10850865.
    EXPECT_NE(text.find("[REFERENCECODE]\r\n 20318 10850865 \r\n"), std::string::npos);
    EXPECT_NE(text.find("[CANDIDATES]\r\n 50490 \r\n"), std::string::npos);
    EXPECT_NE(text.find("[FONTANGLE]\r\n 4.5E+0001 -5.0E-0001 \r\n"), std::string::npos);
    // Visits each line feed of the file and stops at the first that has no carriage return before
    // it. A text written with its own bare line feed would be caught here.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "bare LF at " << at;

    Doc read = Defaults(fileName);
    Load(read, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
    EXPECT_TRUE(notifier_.Empty());

    ASSERT_EQ(read.Scans.size(), 2u);
    EXPECT_EQ(read.Scans[0].SCANNAME, fileName);  // the opened file, not the stored name
    // The load leaves the path of the opened file in the first scan. The saved name is put back so
    // that the two scans can be compared as whole records; the second scan keeps its stored name
    // and needs no such step.
    read.Scans[0].SCANNAME = saved.Scans[0].SCANNAME;
    EXPECT_EQ(read.Scans[0], saved.Scans[0]);
    EXPECT_EQ(read.Scans[1], saved.Scans[1]);
    EXPECT_EQ(*read.Peaks, *saved.Peaks);
    EXPECT_EQ(read.Options, saved.Options);
    ExpectSameLettering(read.Lettering, saved.Lettering);
    EXPECT_EQ(read.Views.MainView, 3);
    EXPECT_EQ(read.Views.SecondaryView, 2);
    ExpectSameInfo(read.Info, saved.Info);
    EXPECT_EQ(read.Score.ALLOWPATTERNSHIFT, true);
    // FullDocument does not set this field, so it checks that a default value is stored and read
    // like the others.
    EXPECT_EQ(read.Score.AUTORESIDUE, saved.Score.AUTORESIDUE);
    EXPECT_EQ(read.Score.DATASOURCE, 1);
    EXPECT_EQ(read.Score.TWOTHETASHIFT, 0.125);
    EXPECT_EQ(read.Score.TRACKRANGE, true);

    ASSERT_EQ(read.Search.Patterns.size(), 2u);
    // Compared member by member, since the entries hold pointers to patterns and the load makes
    // its own pattern objects. What has to agree is the reference code behind the pointer, with
    // the order, the visibility and the colour.
    for (std::size_t i = 0; i < 2; ++i) {
        const TAcceptedPattern& r = read.Search.Patterns[i];
        const TAcceptedPattern& s = saved.Search.Patterns[i];
        ASSERT_NE(r.Pattern, nullptr);
        EXPECT_EQ(r.Pattern->GetReferenceCode(), s.Pattern->GetReferenceCode());
        EXPECT_EQ(r.OrderNumber, static_cast<std::int32_t>(i));
        EXPECT_EQ(r.VISIBLE, s.VISIBLE);
        EXPECT_EQ(r.LINECOLOR, s.LINECOLOR);
    }
    EXPECT_EQ(read.Search.TMIN, 5);
    EXPECT_EQ(read.Search.TMAX, 80.5f);
    EXPECT_EQ(read.Search.TMINORG, 3);
    EXPECT_EQ(read.Search.TMAXORG, 90);
    ASSERT_EQ(read.Candidates.GetNoOfCandidates(), 1);
    EXPECT_EQ(read.Candidates.Items(0).PDFNumber, 50490);
    // The saved candidate had a number but no pattern; the pattern seen here was attached by the
    // load from the fake database.
    ASSERT_NE(read.Candidates.Items(0).Pattern, nullptr);
    EXPECT_EQ(read.Candidates.Items(0).Pattern->GetReferenceCode(), "00-005-0490");
    ASSERT_NE(read.LabelPeaks, nullptr);
    EXPECT_EQ(read.LabelPeaks->GetName(), "Document");
    EXPECT_EQ(read.LabelPeaks->GetParameterValues(), saved.LabelPeaks->GetParameterValues());
    EXPECT_EQ(read.LabelPeaks->LabelText, "free\r\ntext");
}

TEST_F(DocumentFile, EmptyDocumentOmitsOptionalSectionsAndKeepsCallerRange) {
    Doc saved = Defaults("");
    saved.Scans[0] = MakeDocumentScan(0);  // a fresh scan counts -1 further scans
    // Gives the scan a preview before saving, so that the checks after the load can tell "not
    // stored" from "was empty from the start".
    saved.Scans[0].IPREVIEW = {7, 8, 9};
    saved.Scans[0].PREVIEWSTEP = 0.5f;
    const std::string fileName = Path("empty.CAF");
    std::int32_t status = -1;
    Save(saved, fileName, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(saved.Scans[0].NOOFADDITIONALSCANS, 0);
    const std::string text = ReadFileBytes(fileName);
    EXPECT_EQ(text.find("[REFERENCECODE]"), std::string::npos);
    EXPECT_EQ(text.find("[TMIN]"), std::string::npos);
    EXPECT_EQ(text.find("[CANDIDATES]"), std::string::npos);
    EXPECT_EQ(text.find("[STRINGS]"), std::string::npos);
    // With no annotations, the line with the count 0 is followed at once by [LABELING]; the
    // annotation lists are left out. The empty line after [LABELING] stands for a document without
    // label settings.
    EXPECT_NE(text.find("[MAXBESCHR]        0\r\n[LABELING]\r\n\r\n[PROFILEPARAMETER]"), std::string::npos);

    Doc read = Defaults(fileName);
    // Two things are planted in the receiving document and end differently. The range is absent
    // from the file, so the caller's 7 stays, whereas the label settings are dropped because the
    // file says that there are none.
    read.Search.TMIN = 7;
    read.LabelPeaks = std::make_unique<TPSLabelPeaks>();
    Load(read, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read.Search.TMIN, 7);  // range not stored without patterns
    ASSERT_EQ(read.Scans.size(), 1u);
    EXPECT_EQ(read.Scans[0].NOOFADDITIONALSCANS, 0);
    EXPECT_TRUE(read.Scans[0].IPREVIEW.empty());  // the preview is never stored
    EXPECT_FLOAT_EQ(read.Scans[0].PREVIEWSTEP, 0);
    EXPECT_TRUE(read.Lettering.Lines.empty());
    EXPECT_EQ(read.LabelPeaks, nullptr);
    EXPECT_EQ(read.Peaks->NOOFPEAKS, 0);
}

TEST_F(DocumentFile, OlderFileWithoutOptionalLinesKeepsCallerValues) {
    std::string text = ReadFileBytes(SaveFull());
    text = ReplaceLine(text, "[EDITINGTIME] ", nullptr);
    text = ReplaceLine(text, "[FILEOPENTIME] ", nullptr);
    text = ReplaceLine(text, "[TRACKRANGE] ", nullptr);
    // The key occurs once in each scan, and ReplaceLine takes the first match, so the loop goes on
    // until none is left. It searches from the beginning each time because a removal shifts the
    // positions behind it.
    for (std::size_t at = text.find("[STEPAXISVALUE] "); at != std::string::npos; at = text.find("[STEPAXISVALUE] "))
        text = ReplaceLine(text, "[STEPAXISVALUE] ", nullptr);
    const std::string fileName = Path("old.CAF");
    WriteFileBytes(fileName, text);

    Doc read = Defaults(fileName);
    // These values differ from the ones FullDocument saved (42, a time, true and 2.5), so the
    // checks can tell a kept value from a stored one.
    read.Info.EDITINGTIME = 7;
    read.Info.FILEOPENTIME = "caller";
    read.Score.TRACKRANGE = false;
    read.Scans[0].STEPAXISVALUE = 9.5f;
    std::int32_t status = -1;
    Load(read, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read.Info.EDITINGTIME, 7);
    EXPECT_EQ(read.Info.FILEOPENTIME, "caller");
    EXPECT_EQ(read.Info.PROCESSLOG.size(), 2u);
    EXPECT_FALSE(read.Score.TRACKRANGE);
    // The first scan is read into the record that the caller already holds, so a value without a
    // line in the file stays at 9.5.
    EXPECT_EQ(read.Scans[0].STEPAXISVALUE, 9.5f);
    EXPECT_EQ(read.Scans[1].STEPAXISVALUE, 0);  // a new record for a further scan
    EXPECT_EQ(read.Scans[1].IOBS, MakeDocumentScan(1).IOBS);
}

TEST_F(DocumentFile, LineBreaksInEverySingleLineTextReopen) {
    // Each text field in turn holds CR LF, a bare LF and a bare CR; the file keeps one line per
    // field and reopens with the same records.
    using Set = void (*)(Doc&, const std::string&);
    // The setters are lambdas without captures, which convert to the plain function pointer type
    // Set, so one loop can put the same text into fields of different records. A new text field
    // that is written on one line needs an entry here to be covered.
    const struct {
        const char* field;
        Set set;
    } cases[] = {
        {"OPERATOR", [](Doc& d, const std::string& t) { d.Scans[0].OPERATOR = t; }},
        {"SAMPLEIDENT", [](Doc& d, const std::string& t) { d.Scans[1].SAMPLEIDENT = t; }},
        {"DATETIME", [](Doc& d, const std::string& t) { d.Scans[0].DATETIME = t; }},
        {"GENERATORSET", [](Doc& d, const std::string& t) { d.Scans[0].GENERATORSET = t; }},
        {"DIFFRTYPE", [](Doc& d, const std::string& t) { d.Scans[0].DIFFRTYPE = t; }},
        {"FILECREATOR", [](Doc& d, const std::string& t) { d.Scans[1].FILECREATOR = t; }},
        {"LASTMODACTION", [](Doc& d, const std::string& t) { d.Scans[0].LASTMODACTION = t; }},
        {"LASTEDITOR", [](Doc& d, const std::string& t) { d.Scans[0].LASTEDITOR = t; }},
        {"LASTCOMPUTER", [](Doc& d, const std::string& t) { d.Scans[0].LASTCOMPUTER = t; }},
        {"SCANTYPE", [](Doc& d, const std::string& t) { d.Scans[0].SCANTYPE = t; }},
        {"CREATEPARAMS", [](Doc& d, const std::string& t) { d.Scans[0].CREATEPARAMS = t; }},
        {"SCANNAME", [](Doc& d, const std::string& t) { d.Scans[1].SCANNAME = t; }},
        {"TITEL", [](Doc& d, const std::string& t) { d.Scans[1].TITEL[0] = t; }},
        {"AUTHOR", [](Doc& d, const std::string& t) { d.Info.AUTHOR = t; }},
        {"KEYWORDS", [](Doc& d, const std::string& t) { d.Info.KEYWORDS = t; }},
        {"LASTSAVEDNAME", [](Doc& d, const std::string& t) { d.Info.LASTSAVEDNAME = t; }},
        {"FILEOPENTIME", [](Doc& d, const std::string& t) { d.Info.FILEOPENTIME = t; }},
        {"PROCESS LOG", [](Doc& d, const std::string& t) { d.Info.PROCESSLOG = {t, "next"}; }},
        {"annotation text", [](Doc& d, const std::string& t) { d.Lettering.Lines[1].Text = t; }},
        {"annotation font", [](Doc& d, const std::string& t) { d.Lettering.Lines[0].FontName = t; }},
    };
    // Holds all three kinds of line break. The records are compared for equality after the load,
    // so the file has to keep the kinds apart and may not turn them into one.
    const std::string broken = "one\r\ntwo\nthree\rfour";
    const std::string fileName = Path("breaks.CAF");
    // The number of lines of the same document without the breaks, as the measure for each case.
    // It holds because the setters replace texts and add none: the process log, for example, gets
    // two entries, as many as FullDocument has.
    const std::size_t plainLines = [&] {
        Doc d = FullDocument();
        std::int32_t status = -1;
        Save(d, fileName, status);
        const std::string text = ReadFileBytes(fileName);
        return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Doc saved = FullDocument();
        c.set(saved, broken);
        std::int32_t status = -1;
        Save(saved, fileName, status);
        ASSERT_EQ(status, 0);
        const std::string text = ReadFileBytes(fileName);
        // The first check fails if a break was written as a real line end with a line feed. The
        // second also finds a lone carriage return, which would not change the number of line
        // feeds.
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), plainLines);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), std::count(text.begin(), text.end(), '\n'));

        Doc read = Defaults(fileName);
        Load(read, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
        // Puts back the one field that the load sets itself. For that reason the SCANNAME case
        // above uses the second scan, whose stored name is read.
        read.Scans[0].SCANNAME = saved.Scans[0].SCANNAME;
        EXPECT_EQ(read.Scans, saved.Scans);
        ExpectSameInfo(read.Info, saved.Info);
        ExpectSameLettering(read.Lettering, saved.Lettering);
    }
}

// ---- Versions ------------------------------------------------------------------------------

TEST(DocumentVersion, OneZeroBOrOlder) {
    // The limit lies between 1.0b and 1.0c. A number without a letter, 1.0, is still old, and so
    // is a version that begins with "V.", here even V.2, although a plain 2 is not.
    const struct {
        const char* version;
        bool old;
    } cases[] = {{"1.0", true},  {"1.0a", true},  {"1.0b", true}, {"0.9z", true}, {"V.2", true},
                 {"1.0c", false}, {"1.0d", false}, {"1.1", false}, {"2", false}};
    for (const auto& c : cases) EXPECT_EQ(IsVersion1_0bOrOlder(c.version), c.old) << c.version;
}

TEST_F(DocumentFile, NewerVersionIsRefused) {
    const std::string fileName = SaveFull();
    // The version stands on the first line, while ReplaceLine looks for a line end before the key.
    // A line end is therefore put in front of the text and taken off again with substr(2). Saved
    // files carry version 1.0d, so 1.0e is the next one after it.
    WriteFileBytes(fileName, ReplaceLine("\r\n" + ReadFileBytes(fileName), "[FILECREATEDWITH] ",
                                         "[FILECREATEDWITH] Velkor Quorvanta 1.0e")
                                 .substr(2));
    Doc read = Defaults(fileName);
    // Planted to show that the refusal leaves the open document alone. The lookup count of 0
    // further down shows that the file was turned away before any pattern was searched for.
    read.Info.TITLE = "open document";
    std::int32_t status = -1;
    Load(read, status);
    EXPECT_EQ(status, 99);
    ASSERT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text,
              "The .CAF file is from a newer version of Velkor Quorvanta. It cannot be opened in an older program "
              "version.");
    EXPECT_EQ(read.Info.TITLE, "open document");
    EXPECT_EQ(database_.Lookups(), 0);
}

TEST_F(DocumentFile, OldVersionsReadOldPatternNumbers) {
    Doc saved = FullDocument();
    saved.Search.Patterns.clear();
    // The code 00-000-2318 is written as the number 2318. Read as a file of an old version, the
    // same number has to become 99-000-2318, which the fake database knows; 00-000-2318 is not in
    // it. Both ways of writing an old version are tried.
    saved.Search.Patterns.push_back(Accepted("00-000-2318", true, 1, 0));
    saved.Candidates.Clear();
    const std::string fileName = Path("old.CAF");
    std::int32_t status = -1;
    Save(saved, fileName, status);
    const std::string text = ReadFileBytes(fileName);
    for (const char* version : {"V.1", "1.0a"}) {
        // The line end put in front lets ReplaceLine find the first line; substr(2) removes it
        // again.
        WriteFileBytes(fileName, ReplaceLine("\r\n" + text, "[FILECREATEDWITH] ",
                                             (std::string("[FILECREATEDWITH] Velkor Quorvanta ") + version).c_str())
                                     .substr(2));
        Doc read = Defaults(fileName);
        Load(read, status);
        ASSERT_EQ(status, 0) << version;
        ASSERT_EQ(read.Search.Patterns.size(), 1u) << version;
        EXPECT_EQ(read.Search.Patterns[0].Pattern->GetReferenceCode(), "99-000-2318") << version;
    }
}

// ---- Reference database --------------------------------------------------------------------

TEST_F(DocumentFile, MissingDatabaseFolderWarnsAndOpensTheRest) {
    const std::string fileName = SaveFull();
    const std::string folder = Path("no such folder");
    // No database anywhere: the workspace leaves the database on the stored folder.
    GetUserSettings().DatabasePath = folder;
    // The setting and the name of the database are changed together, as in SetUp, so that both
    // point at the folder that does not exist.
    database_.SetDatabaseName(folder);
    Doc read = Defaults(fileName);
    std::int32_t status = -1;
    Load(read, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Path to reference database (" + folder + ") not found."});
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u);
    // The accepted patterns stay by their codes, with their flags and colours; the candidates
    // are left out.
    ASSERT_EQ(read.Search.Patterns.size(), 2u);
    EXPECT_EQ(ReferenceCodeOf(read.Search.Patterns[0].Pattern), "00-002-0318");
    // Without a database the pattern is a stand-by object with its code and no lines, enough to
    // show the entry and to save it again.
    EXPECT_EQ(read.Search.Patterns[0].Pattern->GetNoOfLines(), 0);
    EXPECT_TRUE(read.Search.Patterns[0].VISIBLE);
    EXPECT_EQ(read.Search.Patterns[0].LINECOLOR, 255);
    EXPECT_EQ(ReferenceCodeOf(read.Search.Patterns[1].Pattern), "01-085-0865");
    EXPECT_FALSE(read.Search.Patterns[1].VISIBLE);
    EXPECT_EQ(read.Search.Patterns[1].LINECOLOR, 65280);
    EXPECT_FLOAT_EQ(read.Search.TMAX, 80.5f);
    EXPECT_EQ(read.Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(read.Scans.size(), 2u);
    EXPECT_EQ(read.Peaks->NOOFPEAKS, 3);
    EXPECT_EQ(read.Options.ICALCCOLOR, 123);
    EXPECT_EQ(database_.Lookups(), 0);

    // Saved without a database and opened with one, the document has its patterns whole.
    const std::string resaved = Path("resaved.CAF");
    // Saves the document as it was read without a database. Its patterns are written by their
    // codes, so the next load can find them in full once the database is back.
    Save(read, resaved, status);
    ASSERT_EQ(status, 0);
    database_.SetDatabaseName(config_.Path("db"));
    GetUserSettings().DatabasePath = config_.Path("db");
    notifier_.Clear();
    Doc reopened = Defaults(resaved);
    Load(reopened, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(notifier_.Empty()) << ::testing::PrintToString(notifier_.MessageTexts());
    ASSERT_EQ(reopened.Search.Patterns.size(), 2u);
    EXPECT_EQ(ReferenceCodeOf(reopened.Search.Patterns[1].Pattern), "01-085-0865");
    // One lookup for each of the two accepted patterns. There is none for a candidate, because the
    // first load left the candidates out and the file saved from it has none.
    EXPECT_EQ(database_.Lookups(), 2);  // found in the database, not kept by their codes
    EXPECT_EQ(reopened.Search.Patterns[1].LINECOLOR, 65280);
    database_.SetDatabaseName(folder);

    notifier_.Clear();
    // The folder now exists but is empty, so the other message is due: the path is found, the
    // database in it is not.
    std::filesystem::create_directories(folder);  // a folder without a database
    Doc again = Defaults(fileName);
    Load(again, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Reference database not found."});
}

TEST_F(DocumentFile, PatternMissingFromDatabaseIsLeftOutAndListed) {
    Doc saved = FullDocument();
    saved.Search.Patterns.clear();
    saved.Search.Patterns.push_back(Accepted("00-002-0318", true, 11, 0));
    // This code is not among the four of SetUp. It stands between two known ones, so that leaving
    // it out would show if the flags or colours of the later entry slipped by one place.
    saved.Search.Patterns.push_back(Accepted("00-099-9999", true, 22, 1));
    saved.Search.Patterns.push_back(Accepted("01-085-0865", false, 33, 2));
    auto unknown = std::make_unique<TCandidate>();
    unknown->PDFNumber = 77;
    saved.Candidates.Add(std::move(unknown));
    const std::string fileName = Path("missing.CAF");
    std::int32_t status = -1;
    Save(saved, fileName, status);

    Doc read = Defaults(fileName);
    Load(read, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(read.Search.Patterns.size(), 2u);
    EXPECT_EQ(read.Search.Patterns[1].Pattern->GetReferenceCode(), "01-085-0865");
    // The entry was saved with order number 2 and moves up to 1 when the missing one before it is
    // left out. Its colour has to be 33, its own, and not 22.
    EXPECT_EQ(read.Search.Patterns[1].OrderNumber, 1);
    EXPECT_EQ(read.Search.Patterns[0].LINECOLOR, 11);  // flags and colours stay with their entries
    EXPECT_EQ(read.Search.Patterns[1].LINECOLOR, 33);
    EXPECT_FALSE(read.Search.Patterns[1].VISIBLE);
    EXPECT_EQ(read.Candidates.GetNoOfCandidates(), 1);

    // Picks out the warnings that come with a list of lines. Accepted patterns are reported before
    // candidates, each in a list of its own, and the candidate's number 77 is shown as the full
    // code 00-000-0077.
    std::vector<RecordingNotifier::Event> lists;
    for (const auto& e : notifier_.Events())
        if (e.kind == RecordingNotifier::Kind::Warnings) lists.push_back(e);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].text, "The following accepted patterns are not found in database: \r" + database_.GetDatabaseName());
    EXPECT_EQ(lists[0].lines, std::vector<std::string>{"00-099-9999"});
    EXPECT_EQ(lists[1].text, "The following candidates are not found in database: \r" + database_.GetDatabaseName());
    EXPECT_EQ(lists[1].lines, std::vector<std::string>{"00-000-0077"});
    // The name was set without the final slash, and GetDatabaseName gives it with one, which is
    // the form that the two messages above contain.
    EXPECT_EQ(database_.GetDatabaseName(), Path("db") + "/");
}

// A scale factor the user typed for an accepted pattern is kept with its entry, also where an
// entry before it is not in the database any more, and where no database is found; entries
// without one take the engine's figures again. Without typed factors the file holds no such lines.
TEST_F(DocumentFile, TypedScaleFactorsReopenWithTheirEntries) {
    std::int32_t status = -1;
    Doc saved = FullDocument();
    Save(saved, Path("plain.CAF"), status);
    ASSERT_EQ(status, 0);
    // The search text without its opening bracket matches both [USERSCALEFACTOR] and
    // [SCALEFACTOR], so one search rules out both blocks.
    EXPECT_EQ(ReadFileBytes(Path("plain.CAF")).find("SCALEFACTOR]"), std::string::npos);

    saved.Search.Patterns.clear();
    saved.Search.Patterns.push_back(Accepted("00-002-0318", true, 11, 0));
    saved.Search.Patterns.push_back(Accepted("00-099-9999", true, 22, 1));  // not in the database
    saved.Search.Patterns.push_back(Accepted("01-085-0865", false, 33, 2));
    // Marks the first two entries as typed. 0.4375 is 7/16 and so exact in binary, which allows
    // the comparison with EXPECT_EQ after the load.
    for (const auto& [i, factor] : {std::pair{0, 0.4375}, std::pair{1, 9.0}}) {
        saved.Search.Patterns[static_cast<std::size_t>(i)].ScaleFactor = factor;
        saved.Search.Patterns[static_cast<std::size_t>(i)].UserScaleFactor = true;
    }
    saved.Search.Patterns[2].ScaleFactor = 1.5;  // the engine's
    const std::string fileName = Path("typed.CAF");
    Save(saved, fileName, status);
    ASSERT_EQ(status, 0);
    const std::string text = ReadFileBytes(fileName);
    // There is one flag for each accepted pattern, in their order, including the one that the
    // database does not know. The reader needs that entry to assign the later ones correctly.
    const std::size_t typed = text.find("\r\n[USERSCALEFACTOR]\r\n1 1 0 \r\n[SCALEFACTOR]\r\n");
    ASSERT_NE(typed, std::string::npos);
    EXPECT_GT(typed, text.find("[CANDIDATES]"));
    EXPECT_LT(typed, text.find("[OPTIONS]"));

    const struct {
        const char* what;
        bool database;
        std::vector<std::string> codes;
        std::vector<double> factors;  // 0: none typed
    } cases[] = {
        {"with the database", true, {"00-002-0318", "01-085-0865"}, {0.4375, 0}},
        {"without a database", false, {"00-002-0318", "00-099-9999", "01-085-0865"}, {0.4375, 9, 0}},
    };
    // With the database, the second entry goes and takes its factor 9 with it, so the last pattern
    // has to end up with none. Without it, all three entries stay and the 9 is there. The engine's
    // 1.5 comes back as 0 in both cases, since it was not typed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.database ? config_.Path("db") : Path("no such folder");
        GetUserSettings().DatabasePath = folder;
        database_.SetDatabaseName(folder);
        Doc read = Defaults(fileName);
        Load(read, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(read.Search.Patterns.size(), c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            const TAcceptedPattern& p = read.Search.Patterns[i];
            EXPECT_EQ(ReferenceCodeOf(p.Pattern), c.codes[i]);
            EXPECT_EQ(p.UserScaleFactor, c.factors[i] != 0) << i;
            EXPECT_EQ(p.ScaleFactor, c.factors[i]) << i;
        }
        EXPECT_EQ(read.Search.Patterns.back().LINECOLOR, 33);
        EXPECT_EQ(read.Options.ICALCCOLOR, 123);  // the options block after the lines is read
    }
}

TEST_F(DocumentFile, AScanWindowBeyondTheCountsIsCutToThem) {
    const std::string good = ReadFileBytes(SaveFull());
    const struct {
        const char* what;
        std::string text;
        // In points, -3 stands for the counts less the stored ADDON. With four counts and ADDON 1,
        // the first case has to give a start of 4 with 0 points, the second a start of 1 with 4 -
        // 1 = 3 points.
        std::int32_t addOn, points;  // -1: the counts' size, -2: as stored
    } cases[] = {
        {"window starting beyond the counts", ReplaceLine(good, "[ADDON] ", "[ADDON]      99999"), -1, 0},
        {"window longer than the counts", ReplaceLine(good, "[NOOFDATAPOINTS] ", "[NOOFDATAPOINTS]      99999"), -2, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fileName = Path("window.CAF");
        WriteFileBytes(fileName, c.text);
        Doc read = FullDocument();
        // Taken before the load, which overwrites the record. The saved file came from the same
        // FullDocument, so this is also the value stored in it.
        const std::int32_t storedAddOn = read.Scans[0].ADDON;
        read.Scans[0].SCANNAME = fileName;
        std::int32_t status = -1;
        Load(read, status);
        ASSERT_EQ(status, 0);
        const TMeasurementParameter& s = read.Scans[0];
        const auto counts = static_cast<std::int32_t>(s.IOBS.size());
        ASSERT_GT(counts, 0);
        EXPECT_EQ(s.ADDON, c.addOn == -1 ? counts : storedAddOn);
        EXPECT_EQ(s.NOOFDATAPOINTS, c.points == -3 ? counts - storedAddOn : c.points);
        // The rule behind both cases: the window ends at or before the last count, so code that
        // runs from ADDON over NOOFDATAPOINTS stays inside IOBS.
        EXPECT_LE(s.ADDON + s.NOOFDATAPOINTS, counts);
    }
}

// ---- Refused files -------------------------------------------------------------------------

TEST_F(DocumentFile, DamagedFileIsRefusedAndLeavesTheOpenDocument) {
    const std::string good = ReadFileBytes(SaveFull());
    // The key and its line end take 8 characters, so the cut falls 4 characters into the line of
    // counts.
    const std::string scanData = good.substr(0, good.find("[IOBS]\r\n") + 12);
    // The first accepted pattern's number replaced by a negative one.
    std::string negativeCode = good;
    // The numbers stand on the line below the key, so the search goes to the end of the key's line
    // and 2 characters past it.
    const std::size_t codeLine = negativeCode.find("\r\n", negativeCode.find("[REFERENCECODE]")) + 2;
    negativeCode.replace(codeLine, negativeCode.find("\r\n", codeLine) - codeLine, "-5");
    // Counts are tried as negative numbers, as one too many (3 patterns for 2 numbers, 4097 peaks)
    // and as huge ones (2000000000 points). Two cases misspell a key, which has to count as a
    // missing block.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"cut inside the scan data", scanData},
        {"no process log", good.substr(0, good.find("[PROCESS LOG]"))},
        {"no options block", ReplaceLine(good, "[OPTIONS]", "[OPTION]")},
        {"no labeling line", ReplaceLine(good, "[LABELING]", "[LABELLING]")},
        {"negative annotation count", ReplaceLine(good, "[MAXBESCHR] ", "[MAXBESCHR]       -1")},
        {"annotation count beyond the file", ReplaceLine(good, "[MAXBESCHR] ", "[MAXBESCHR] 999999999")},
        {"point count beyond the file", ReplaceLine(good, "[NOOFDATAPOINTSORG] ", "[NOOFDATAPOINTSORG] 2000000000")},
        {"negative point count", ReplaceLine(good, "[NOOFDATAPOINTSORG] ", "[NOOFDATAPOINTSORG]         -5")},
        {"more scans than blocks", ReplaceLine(good, "[NOOFADDITIONALSCANS] ", "[NOOFADDITIONALSCANS] 1000000000")},
        {"peak count above 4096", ReplaceLine(good, "[NOOFPEAKS] ", "[NOOFPEAKS]     4097")},
        {"negative pattern count", ReplaceLine(good, "[NOOFACCEPTEDPATTERNS] ", "[NOOFACCEPTEDPATTERNS] -1")},
        {"more patterns than numbers", ReplaceLine(good, "[NOOFACCEPTEDPATTERNS] ", "[NOOFACCEPTEDPATTERNS] 3")},
        {"negative pattern number", negativeCode},
        {"invalid line style", ReplaceLine(good, "[LINESTYLE] ", "[LINESTYLE]             7")},
        {"included flag 2", ReplaceLine(good, "[INCLUDED]\r\n", "[INCLUDED]\r\n       2")},
        {"text in the version", ReplaceLine(good, "[VERSION] ", "[VERSION] one")},
        {"an old version's pattern number of eight digits",
         ReplaceLine(good, "[FILECREATEDWITH] ", "[FILECREATEDWITH] Velkor Quorvanta 1.0a")},
        {"fewer typed scale factor flags than patterns",
         ReplaceLine(good, "[OPTIONS]", "[USERSCALEFACTOR]\r\n1 \r\n[SCALEFACTOR]\r\n   2.0000000 \r\n[OPTIONS]")},
        {"text as a typed scale factor",
         ReplaceLine(good, "[OPTIONS]", "[USERSCALEFACTOR]\r\n1 0 \r\n[SCALEFACTOR]\r\n big 0 \r\n[OPTIONS]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fileName = Path("damaged.CAF");
        WriteFileBytes(fileName, c.text);
        // The receiving document is full, so a record that a refused load had cleared or half
        // replaced would show in the checks below.
        Doc open = FullDocument();
        open.Scans[0].SCANNAME = fileName;
        TMeasurementParameterarray scansBefore = open.Scans;
        // Copies the table itself; a copy of the pointer would follow any change and compare equal
        // to it.
        const TPeakTable peaksBefore = *open.Peaks;
        notifier_.Clear();
        std::int32_t status = -1;
        Load(open, status);
        EXPECT_EQ(status, 99);
        EXPECT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
        // A plain if instead of an ASSERT, so that the checks of the records below also run when
        // no message was given.
        if (!notifier_.Messages(MsgKind::Error).empty()) {
            // The first line; the second names where the damage is.
            EXPECT_EQ(test::FirstLines({notifier_.Messages(MsgKind::Error)[0].text})[0],
                      "File not of type \".CAF\", document not loaded.");
        }
        // Loading is all or nothing: wherever the damage lies, even behind sections that read
        // well, none of the open document's records may have changed.
        EXPECT_EQ(open.Scans, scansBefore);
        EXPECT_EQ(*open.Peaks, peaksBefore);
        EXPECT_EQ(open.Info.TITLE, "Title\r\nsecond line");
        EXPECT_EQ(open.Lettering.Lines.size(), 2u);
        EXPECT_EQ(open.Search.Patterns.size(), 2u);
        EXPECT_EQ(open.Candidates.GetNoOfCandidates(), 1);
        EXPECT_NE(open.LabelPeaks, nullptr);
    }
}

// A scan's list of another length than [NOOFDATAPOINTSORG] gives is refused naming the block and
// the list: the counts past the number were dropped (and the whole range then disagreed with
// the shown one), a shorter list took its counts from the lines after it.
TEST_F(DocumentFile, AListOfAnotherLengthThanItsCountIsRefusedNamingIt) {
    const std::string good = ReadFileBytes(SaveFull());
    // FullDocument's scans have four counts each, so the cases below work with 3, 4 and 5.
    const std::int64_t points = static_cast<std::int64_t>(FullDocument().Scans[0].IOBS.size());
    const auto withCount = [&](std::int64_t count) {
        return ReplaceLine(good, "[NOOFDATAPOINTSORG] ", ("[NOOFDATAPOINTSORG] " + FormatIntWidth(count, 10)).c_str());
    };
    const auto said = [&](std::int64_t held, std::int64_t count) {
        return "[MEASURING 0] [IOBS]: the list holds " + std::to_string(held) + " values where the count before it gives " +
               std::to_string(count) + ".";
    };
    const struct {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"more counts than the number", withCount(points - 1), said(points, points - 1)},
        {"fewer counts than the number", withCount(points + 1), said(points, points + 1)},
        {"a count more on the line", [&] {
             // Goes past the key and its line end (8 characters) to the line of counts and adds a
             // fifth value before that line's end. The stored number stays 4, so here the list is
             // wrong and not the count.
             std::string text = good;
             text.insert(text.find("\r\n", text.find("[IOBS]\r\n") + 8), "        77 ");
             return text;
         }(), said(points + 1, points)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fileName = Path("count.CAF");
        WriteFileBytes(fileName, c.text);
        notifier_.Clear();
        StagingDocument doc;
        // Goes through OpenFile and a staging document instead of calling ImportCAF directly, so
        // the message is checked as it comes out of the general way of opening a file.
        EXPECT_EQ(OpenFile(fileName, doc, GetUserSettings()), 99);
        const std::vector<Message> errors = notifier_.Messages(MsgKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(test::FirstLines({errors[0].text})[0], "File not of type \".CAF\", document not loaded.");
        EXPECT_NE(errors[0].text.find(std::string(1, kCR) + c.said), std::string::npos) << errors[0].text;
    }
}

// Every refused document names where the damage is, below the refusal's own first line: the
// line, its section and key and the value refused, the end of a file cut short, or a further
// scan that is counted but missing. The refusal said only "File not of type ".CAF"".
TEST_F(DocumentFile, ADamagedDocumentIsRefusedNamingTheLineSectionAndKey) {
    const std::string good = ReadFileBytes(SaveFull());
    // The 1-based number of the line that begins with `key` (the n-th such line).
    const auto lineOf = [&](const std::string& text, const std::string& key, int n = 1) {
        std::size_t at = 0;
        // Each round finds the next match and steps over its line end to the key. The following
        // search starts there and, as it needs a line end before the key, goes on to the next such
        // line.
        for (int i = 0; i < n; ++i) at = text.find("\r\n" + key, at) + 2;
        // The number of line feeds before the key, plus 1: a key on the second line has one line
        // feed before it and gives 2.
        return std::to_string(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
    };
    const std::string nonNumber = [&] {
        std::string text = good;
        // Skips the key with its line end and then the leading blanks, and replaces the first
        // count up to the next blank. The counts are on the line after the key, which is why the
        // expected line number is that of [IOBS] plus 1.
        const std::size_t values = text.find("[IOBS]\r\n") + 8;
        const std::size_t first = text.find_first_not_of(' ', values);
        text.replace(first, text.find(' ', first) - first, "12a");
        return text;
    }();
    const std::string negativeAnnotations = ReplaceLine(good, "[MAXBESCHR] ", "[MAXBESCHR]       -1");
    // Cuts at the beginning of a line, so the last line is whole and its number equals the number
    // of line feeds.
    const std::string cut = good.substr(0, good.find("[SCANTYPE] "));
    // Cuts right behind the key and its blank, 11 characters. The broken line has no line feed but
    // still counts as the last line, so the expected number is the line feeds plus 1.
    const std::string cutInLine = good.substr(0, good.find("[DATETIME] ") + 11);
    const struct {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"a pen style out of range", ReplaceLine(good, "[LINESTYLE] ", "[LINESTYLE]            7"),
         "Line " + lineOf(good, "[LINESTYLE] ") + ", [MEASURING 0] [LINESTYLE], holds a value that cannot be read: 7"},
        {"a count that is no number", nonNumber,
         "Line " + std::to_string(std::stoi(lineOf(good, "[IOBS]")) + 1) +
             ", [MEASURING 0] [IOBS], holds a value that cannot be read: 12a"},
        {"a pen style of the second scan", [&] {
             std::string text = good;
             // ReplaceLine would change the first scan, so the search starts at the second scan's
             // block. The message has to name [MEASURING 1] and the line of the second match.
             const std::size_t second = text.find("\r\n[LINESTYLE] ", text.find("[MEASURING 1]")) + 2;
             text.replace(second, text.find("\r\n", second) - second, "[LINESTYLE]            x");
             return text;
         }(),
         "Line " + lineOf(good, "[LINESTYLE] ", 2) + ", [MEASURING 1] [LINESTYLE], holds a value that cannot be read: x"},
        {"a negative number of annotations", negativeAnnotations,
         "Line " + lineOf(good, "[MAXBESCHR] ") + ", [LETTERING] [MAXBESCHR], holds a value that cannot be read: -1"},
        {"cut inside the working scan", cut,
         "The file ends after line " + std::to_string(std::count(cut.begin(), cut.end(), '\n')) +
             ", inside [MEASURING 0]: the values that follow are missing."},
        {"cut inside a line of the working scan", cutInLine,
         "The file ends after line " + std::to_string(std::count(cutInLine.begin(), cutInLine.end(), '\n') + 1) +
             ", inside [MEASURING 0]: the values that follow are missing."},
        {"no options block", ReplaceLine(good, "[OPTIONS]", nullptr), "The file ends before its line [OPTIONS]."},
        {"a negative number of points", ReplaceLine(good, "[NOOFDATAPOINTSORG] ", "[NOOFDATAPOINTSORG]         -5"),
         "[MEASURING 0] [NOOFDATAPOINTSORG] gives a number of values that the file cannot hold: -5"},
        {"a further scan counted but missing",
         ReplaceLine(good, "[NOOFADDITIONALSCANS] ", "[NOOFADDITIONALSCANS]          2"),
         "[MEASURING 0] [NOOFADDITIONALSCANS]: 2 further scans are counted, but the block of scan 2 is missing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fileName = Path("damaged.CAF");
        WriteFileBytes(fileName, c.text);
        notifier_.Clear();
        StagingDocument doc;
        EXPECT_EQ(OpenFile(fileName, doc, GetUserSettings()), 99);
        const std::vector<Message> errors = notifier_.Messages(MsgKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        const std::string expected = "File not of type \".CAF\", document not loaded." + std::string(1, kCR) + c.said;
        // Compares just the beginning of the message, as long as the expected text, so words that
        // follow it do not matter here.
        EXPECT_EQ(errors[0].text.substr(0, expected.size()), expected) << errors[0].text;
    }
}

// Texts come back exactly as written, leading and trailing blanks and all (a snapshot reads back
// the document it wrote): a sample identification of twenty blanks, as a real .RD file holds it,
// stayed empty after a save and reopen.
TEST_F(DocumentFile, TextsReadBackAsWrittenWithTheirBlanks) {
    Doc saved = FullDocument();
    TMeasurementParameter& s = saved.Scans[0];
    // The fields below cover texts of blanks alone, with leading blanks, with trailing ones and
    // with both. One blank after the key separates it from the text; each further one belongs to
    // the text.
    s.SAMPLEIDENT = std::string(20, ' ');
    s.OPERATOR = "  two leading";
    s.DATETIME = "trailing  ";
    s.TITEL = {" indented title", "  ", "last "};
    s.SCANTYPE = " ";
    s.CREATEPARAMS = " a=1 ";
    // Uses the second scan, since the name of the first is replaced by the path of the opened
    // file.
    saved.Scans[1].SCANNAME = " /data/spaced.rd ";
    saved.Info.TITLE = "  Title  ";
    saved.Info.KEYWORDS = " ";
    const std::string fileName = Path("blanks.CAF");
    std::int32_t status = -1;
    Save(saved, fileName, status);
    ASSERT_EQ(status, 0);
    Doc read = Defaults(fileName);
    Load(read, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(notifier_.MessageTexts());
    read.Scans[0].SCANNAME = saved.Scans[0].SCANNAME;
    EXPECT_EQ(read.Scans[0], saved.Scans[0]);
    EXPECT_EQ(read.Scans[1], saved.Scans[1]);
    ExpectSameInfo(read.Info, saved.Info);

    // The real file: its sample identification of blanks survives the document.
    StagingDocument rd;
    ASSERT_EQ(OpenFile(test::SharedScan("Sample2.rd"), rd, GetUserSettings()), 0);
    // Makes sure that the sample file really holds the twenty blanks; otherwise the comparison
    // after the reopening would prove nothing about them.
    ASSERT_EQ(rd.Scans[0].SAMPLEIDENT.str(), std::string(20, ' '));
    Doc doc = Defaults(fileName);
    doc.Scans = rd.Scans;
    Save(doc, fileName, status);
    ASSERT_EQ(status, 0);
    StagingDocument reopened;
    ASSERT_EQ(OpenFile(fileName, reopened, GetUserSettings()), 0);
    // The reopened scan names the .CAF file and the scan in rd its own .rd file, so the name is
    // aligned before the whole records are compared.
    reopened.Scans[0].SCANNAME = rd.Scans[0].SCANNAME;
    EXPECT_EQ(reopened.Scans[0], rd.Scans[0]);
}

// Lines written by hand without the blank after the key still give their trimmed text.
TEST_F(DocumentFile, ATextLineWithoutTheBlankAfterItsKeyIsTrimmed) {
    // A tab follows the key here instead of the blank, so the text is not taken as it stands: the
    // tab before it and the blank after it both go, leaving "Quartz".
    const std::string text = ReplaceLine(ReadFileBytes(SaveFull()), "[SAMPLEIDENT] ", "[SAMPLEIDENT]\tQuartz ");
    const std::string fileName = Path("tab.CAF");
    WriteFileBytes(fileName, text);
    Doc read = Defaults(fileName);
    std::int32_t status = -1;
    Load(read, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(read.Scans[0].SAMPLEIDENT, "Quartz");
}

TEST_F(DocumentFile, OtherFilesAndMissingFiles) {
    std::int32_t status = -1;
    // A file whose first line is not the expected key is taken for another type of file. It gets
    // the same words and status as a damaged document, but as a warning and not as an error.
    WriteFileBytes(Path("other.CAF"), "[SOMETHING] else\r\n");
    Doc read = Defaults(Path("other.CAF"));
    Load(read, status);
    EXPECT_EQ(status, 99);
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning).at(0).text, "File not of type \".CAF\", document not loaded.");

    notifier_.Clear();
    Doc missing = Defaults(Path("missing.CAF"));
    Load(missing, status);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(notifier_.Messages(MsgKind::Error).size(), 1u);
    EXPECT_EQ(notifier_.Messages(MsgKind::Error)[0].text, FileErrorMessage(2, Path("missing.CAF")) + ". Document not loaded.");
    // The failed load leaves the name in the scan, although nothing could be read from that path.
    EXPECT_EQ(missing.Scans[0].SCANNAME, Path("missing.CAF"));
}

// ---- Saving --------------------------------------------------------------------------------

TEST_F(DocumentFile, SavingKeepsABakFileOfThePreviousDocument) {
    Doc d = FullDocument();
    const std::string fileName = Path("doc.CAF");
    std::int32_t status = -1;
    // The old content is not even a document. It has to turn up unchanged in the .BAK file, so the
    // backup cannot depend on reading the file first.
    WriteFileBytes(fileName, "previous");
    Save(d, fileName, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(Path("doc.BAK")), "previous");

    // Without this the backup of the first save would still be there, and the check that the
    // second save makes none would fail.
    std::filesystem::remove(Path("doc.BAK"));
    Save(d, fileName, status, /*allowBak=*/false);  // undo snapshots, autosave files, the setting off
    EXPECT_FALSE(std::filesystem::exists(Path("doc.BAK")));
    EXPECT_TRUE(notifier_.Empty());
}

TEST_F(DocumentFile, FileThatCannotBeCreatedIsReported) {
    Doc d = FullDocument();
    std::int32_t status = -1;
    // The folder of the target does not exist. The status and the message text are those for a
    // missing file, here without the added "Document not loaded.", which belongs to loading.
    Save(d, Path("no folder/doc.CAF"), status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{FileErrorMessage(2, Path("no folder/doc.CAF"))});
}

TEST_F(DocumentFile, ReadOnlyDocumentIsNotReplaced) {
    Doc d = FullDocument();
    std::int32_t status = -1;
    const std::string readOnly = Path("locked.CAF");
    WriteFileBytes(readOnly, "locked");
    ::chmod(readOnly.c_str(), 0444);
    Save(d, readOnly, status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(ReadFileBytes(readOnly), "locked");
    // The refusal has to come before any backup is made: the old file keeps its name and content,
    // and no .BAK file is left beside it.
    EXPECT_FALSE(std::filesystem::exists(Path("locked.BAK")));
}

}  // namespace
}  // namespace qv
