#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "../common/RefusedFiles.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "../common/TestData.h"
#include "../common/WorkContexts.h"
#include "DocumentFixture.h"
#include "core/Anodes.h"
#include "core/ListCells.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "document/FileOpener.h"
#include "document/ScanListCommands.h"
#include "document/ScanParameters.h"
#include "document/ShellRules.h"
#include "core/SystemUtil.h"
#include "formats/ScanFileConventions.h"
#include "formats/TemplateFile.h"
#include "params/ColParameterSet.h"
#include "params/ParameterSetClasses.h"
#include "treatments/TreatmentClasses.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

class FakeHost : public OpenFileHost {
public:
    FakeHost(MainWindowServices& main, DocumentFileChooser& chooser) : main_(main), chooser_(chooser) {}
    TGridSettingsContainer listLayouts_{UserRegistry()};
    DocumentController* ActiveDocument() override { return windows.empty() ? nullptr : windows.back().get(); }
    DocumentController* NewDocumentWindow() override {
        views.push_back(std::make_unique<FakeView>());
        windows.push_back(MakeController(main_, chooser_, *views.back(), GetUserSettings(), UserRegistry(), listLayouts_));
        return windows.back().get();
    }
    void SetWaitCursor(bool On) override { waitDepth += On ? 1 : -1; }
    void RecentFilesChanged() override { ++recentChanges; }
    void ActivateDocument(DocumentController& Document) override { activated.push_back(&Document); }
    std::vector<std::pair<std::string, DocumentController*>> DocumentWindowList() override {
        std::vector<std::pair<std::string, DocumentController*>> list;
        for (auto& w : windows) list.emplace_back(w->Doc().Caption, w.get());
        return list;
    }

    std::vector<std::unique_ptr<FakeView>> views;
    std::vector<std::unique_ptr<DocumentController>> windows;
    std::vector<DocumentController*> activated;
    int waitDepth = 0;
    int recentChanges = 0;

private:
    MainWindowServices& main_;
    DocumentFileChooser& chooser_;
};

class FileOpenerTest : public DocumentTest {
protected:
    FileOpenerTest() {
        TUserSettings& s = GetUserSettings();
        s.NumberOfRecentFiles = 5;
        s.PutInRecentFiles = 0;
        s.RecentFileCount = 0;
        s.StepSizeInterpolation = true;
        s.StepSizeInterpolationOnlyPSD = true;
        s.DivSlitConversion = dcNone;
        s.MaxCounts = 0;
    }

    // A UDF scan from Start to End in steps of Step with Counts counts of 100 + i.
    std::string WriteUdf(const std::string& name, const std::string& start, const std::string& end,
                         const std::string& step, int counts) {
        std::ostringstream text;
        text << "SampleIdent,S ,/\r\nAnode, Cu,/\r\nLabdaAlpha1, 1.54060,/\r\nLabdaAlpha2, 1.54439,/\r\n"
             << "RatioAlpha21, 0.50000,/\r\nDivergenceSlit,Fixed,1,/\r\nMonochromatorUsed,NO  ,/\r\n"
             << "DataAngleRange, " << start << ", " << end << ",/\r\nScanStepSize, " << step
             << ",/\r\nScanType,STEP,/\r\nScanStepTime, 1.00,/\r\nRawScan\r\n";
        // Eight counts a line, the last one closed by "/".
        for (int i = 0; i < counts; ++i)
            text << "     " << (100 + i % 50) << (i + 1 == counts ? "/\r\n" : (i % 8 == 7 ? "\r\n" : ","));
        const std::string path = Out(name);
        std::ofstream(path, std::ios::binary) << text.str();
        return path;
    }
    std::string WriteText(const std::string& name, const std::string& content) {
        const std::string path = Out(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    FakeHost host_{mainWindow_, chooser_};
    FileOpener opener_{host_, MainDatabaseReferences(), test::ProgramContext()};
};

TEST_F(FileOpenerTest, ScanFileOpensIntoANewWindowWithLinesRecentFileAndLastDirectory) {
    const std::string file = WriteUdf("first.udf", "10.000", "20.000", "0.020", 501);
    opener_.OpenFile(file, OpenMode::NewWindow);

    ASSERT_EQ(opener_.StagedStatus, 0);
    ASSERT_EQ(host_.windows.size(), 1u);
    const Document& d = host_.windows[0]->Doc();
    EXPECT_EQ(d.Scans[0].IOBS.size(), 501u);
    EXPECT_EQ(d.Scans[0].FILECREATOR, "tester");
    // A scan file brings no file information: the document's starts with this open.
    EXPECT_EQ(d.FileInfo.AUTHOR, "tester");
    EXPECT_EQ(d.FileInfo.FILEOPENTIME, DateTimeToText(45000.5));
    // The window took the staged scans; the staging keeps one default scan for the next open.
    ASSERT_EQ(opener_.Staged.Scans.size(), 1u);
    EXPECT_TRUE(opener_.Staged.Scans[0].IOBS.empty());
    ASSERT_EQ(d.FileInfo.PROCESSHISTORY.size(), 1u);
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY[0].rfind("Insert Measurement;Scan name = \"first.udf\";Modification time = \"", 0), 0u);
    ASSERT_EQ(d.FileInfo.PROCESSLOG.size(), 1u);
    EXPECT_EQ(d.FileInfo.PROCESSLOG[0].rfind("Insert Measurement;Scan name = first.udf;Modification time = ", 0), 0u);
    // Step 0.02 has no more than four decimals: no automatic processing with the defaults.
    EXPECT_TRUE(opener_.LastAutomaticBatch().empty());
    EXPECT_EQ(RecentFiles(GetUserSettings()), std::vector<std::string>{file});
    EXPECT_EQ(GetUserSettings().LastDirectory, Out(""));
    EXPECT_EQ(host_.waitDepth, 0);
    // Panel 0 named the file while it was read and is cleared at the end.
    const auto& events = notifier_.Events();
    const auto importing = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.kind == RecordingNotifier::Kind::Status && e.text == "Import of first.udf in progress...";
    });
    EXPECT_NE(importing, events.end());
    EXPECT_EQ(events.back().kind, RecordingNotifier::Kind::Status);
    EXPECT_EQ(events.back().text, "");
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

// Every real instrument file opens through the opener into a window of its own, without a
// message box, with the points of each scan as measured (no step interpolation).
TEST_F(FileOpenerTest, EveryRealInstrumentFileOpensIntoAWindow) {
    const struct {
        const char* name;
        std::vector<std::size_t> points;  // of each scan
    } files[] = {
        {"BT86.raw", {2374}},     {"BT86_.UXD", {2374}},          {"format1.raw", {101, 26, 51}},
        {"sample2.raw", {876}},   {"sample2.uxd", {876}},         {"sample2.udf", {876}},
        {"Sample2.rd", {876}},    {"CORUNDUM.RD", {7251}},        {"schema15-sample.xrdml", {196}},
        {"1517474.cif", {3296}},  {"XRD-918-16_10.xrdml", {5027}}, {"ALUMINA.cif", {3300}},
    };
    GetUserSettings().StepSizeInterpolation = false;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        notifier_.Clear();
        const std::size_t before = host_.windows.size();
        opener_.OpenFile(SharedScan(f.name), OpenMode::NewWindow);
        EXPECT_EQ(opener_.StagedStatus, 0);
        ASSERT_EQ(host_.windows.size(), before + 1);
        EXPECT_TRUE(notifier_.MessageTexts().empty()) << ::testing::PrintToString(notifier_.MessageTexts());
        const Document& d = host_.windows.back()->Doc();
        ASSERT_EQ(d.Scans.size(), f.points.size());
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            EXPECT_EQ(d.Scans[i].IOBS.size(), f.points[i]);
            EXPECT_EQ(d.Scans[i].NOOFDATAPOINTS, static_cast<std::int32_t>(f.points[i]));
            EXPECT_GT(d.Scans[i].IMAXORG, 0);
        }
    }
}

// A real instrument file without a measurement temperature (CORUNDUM.RD leaves its temperature
// word 0, sample2.udf has no such line) opens with the user's instrument default, which a saved
// and reopened document keeps; a file with a temperature keeps its own. A temperature the user
// takes away in the scan parameters stays away through save and reopen.
// A peak file of one peak (at 30 degrees on a background of 100) opens as a scan simulated from
// it: 28 to 32 degrees, its line standing on a flat background of 100 on both sides.
TEST_F(FileOpenerTest, APeakFileOfOnePeakOpensOnAFlatBackground) {
    GetUserSettings().Step2Theta = 0.02f;
    opener_.OpenFile(test::TestDataFile("formats/one-peak.DI"), OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    ASSERT_EQ(host_.windows.size(), 1u);
    const Document& d = host_.windows[0]->Doc();
    ASSERT_EQ(d.PeakTable->NOOFPEAKS, 1);
    EXPECT_FLOAT_EQ(d.PeakTable->PEAKBACKGR[1], 100);
    const TMeasurementParameter& scan = d.Scans[0];
    ASSERT_EQ(scan.IOBS.size(), 201u);
    EXPECT_FLOAT_EQ(scan.STARTPOSITION, 28);
    EXPECT_FLOAT_EQ(scan.ENDPOSITION, 32);
    EXPECT_EQ(scan.IBACKGR, TDynamicIntegerarray(201, 100));
    // The document is monochromatic: one line, the same on both sides, down to 100 at the ends.
    EXPECT_TRUE(d.Options.MONOCHROM);
    EXPECT_EQ(std::max_element(scan.IOBS.begin(), scan.IOBS.end()) - scan.IOBS.begin(), 100);
    for (int k = 1; k <= 49; ++k) ASSERT_EQ(scan.IOBS[100 + k], scan.IOBS[100 - k]) << k;
    EXPECT_EQ(scan.IOBS.front(), 100);
    EXPECT_EQ(scan.IOBS.back(), 100);
    EXPECT_EQ(*std::min_element(scan.IOBS.begin(), scan.IOBS.end()), 100);
}

TEST_F(FileOpenerTest, AScanWithoutATemperatureTakesTheInstrumentDefault) {
    GetUserSettings().InstrumentDefaults.MeasurementTemperature = 30;
    const auto reopen = [&](DocumentController& c, const std::string& name) -> const TMeasurementParameter& {
        chooser_.saveAs.push_back(SaveAsChoice{Out(name), 1});
        EXPECT_TRUE(c.SaveAs());
        // A copy, since the saved document is still open in its window.
        fs::copy_file(Out(name), Out("re" + name));
        opener_.OpenFile(Out("re" + name), OpenMode::NewWindow);
        EXPECT_EQ(opener_.StagedStatus, 0);
        return host_.windows.back()->Doc().Scans[0];
    };
    const auto open = [&](const std::string& file) -> const TMeasurementParameter& {
        opener_.OpenFile(file, OpenMode::NewWindow);
        EXPECT_EQ(opener_.StagedStatus, 0) << file;
        return host_.windows.back()->Doc().Scans[0];
    };
    for (const char* file : {"CORUNDUM.RD", "sample2.udf"}) {
        SCOPED_TRACE(file);
        const TMeasurementParameter& opened = open(SharedScan(file));
        EXPECT_FLOAT_EQ(opened.TEMPERATURE, 30);
        EXPECT_EQ(ScanListCellText(opened, seTemperature), "30.00");
    }

    // A file that holds a temperature keeps it.
    std::string bytes = ReadFileBytes(SharedScan("CORUNDUM.RD"));
    bytes[208] = static_cast<char>(253);  // 25.3 degrees Celsius, in tenths
    bytes[209] = 0;
    const std::string warm = Out("WARM.RD");
    WriteFileBytes(warm, bytes);
    EXPECT_FLOAT_EQ(open(warm).TEMPERATURE, 25.3f);

    const TMeasurementParameter& reopened = reopen(*host_.windows[0], "default.CAF");
    EXPECT_FLOAT_EQ(reopened.TEMPERATURE, 30);
    EXPECT_EQ(ScanListCellText(reopened, seTemperature), "30.00");

    host_.windows.back()->ScanList().EditScanParameters(0, [](ScanParametersForm& f) {
        f.Values.TEMPERATURE = kTemperatureNotGiven;  // the field emptied
        f.SetChanged(ScanChange::Temperature);
        return f.Accept();
    });
    const TMeasurementParameter& emptied = reopen(*host_.windows.back(), "none.CAF");
    EXPECT_FALSE(TemperatureGiven(emptied.TEMPERATURE)) << emptied.TEMPERATURE;
    EXPECT_EQ(ScanListCellText(emptied, seTemperature), "");
}

// A scan above the instrument default "Maximum counts" is scaled down to it, and the log and
// history name that maximum (not the simulation's maximum counts).
TEST_F(FileOpenerTest, ScalingDownToTheMaximumCountsIsLoggedWithThatMaximum) {
    TUserSettings& s = GetUserSettings();
    s.InstrumentDefaults.MaximumCounts = 120;
    s.MaxCounts = 20000;
    opener_.OpenFile(WriteUdf("high.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    ASSERT_EQ(host_.windows.size(), 1u);
    const Document& d = host_.windows[0]->Doc();
    EXPECT_EQ(*std::max_element(d.Scans[0].IOBS.begin(), d.Scans[0].IOBS.end()), 120);
    // Each line goes on with the modification stamp.
    const auto has = [](const std::vector<std::string>& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start + ";Modification time", 0) == 0; });
    };
    EXPECT_TRUE(has(d.FileInfo.PROCESSLOG, "Intensities scaled down to 120"));
    EXPECT_TRUE(has(d.FileInfo.PROCESSHISTORY, "Intensities scaled down to 120 [cts]"));
}

TEST_F(FileOpenerTest, RefusedFilesOpenNoWindowAndLeaveTheRecentListAlone) {
    const struct {
        std::string name, content, message;
    } cases[] = {
        {"scan.xyz", "1 2\n", "File format not supported."},
        {"listing.lis", "nothing a listing starts with\nat all\n", "Unknown file format."},
    };
    for (const auto& c : cases) {
        notifier_.Clear();
        opener_.OpenFile(WriteText(c.name, c.content), OpenMode::NewWindow);
        EXPECT_EQ(opener_.StagedStatus, 99) << c.name;
        EXPECT_EQ(FirstLines(notifier_.MessageTexts()), std::vector<std::string>{c.message}) << c.name;
    }
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_EQ(GetUserSettings().RecentFileCount, 0);
    EXPECT_EQ(host_.recentChanges, 0);
    EXPECT_EQ(host_.waitDepth, 0);
}

TEST_F(FileOpenerTest, AnOpenerReportsThroughTheNotifierOfItsContext) {
    // A workspace with a notifier of its own (a quiet run, a test) sees the opener's status; the
    // program's notifier does not.
    RecordingNotifier own;
    FileOpener opener{host_, MainDatabaseReferences(),
                      WorkContext{GetUserSettings(), UserRegistry(), own, test::TestRandomSource()}};
    opener.OpenFile(WriteUdf("own.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    ASSERT_EQ(opener.StagedStatus, 0);
    const auto importStatus = [](const RecordingNotifier& n) {
        return std::count_if(n.Events().begin(), n.Events().end(), [](const RecordingNotifier::Event& e) {
            return e.kind == RecordingNotifier::Kind::Status && e.text == "Import of own.udf in progress...";
        });
    };
    EXPECT_EQ(importStatus(own), 1);
    EXPECT_EQ(importStatus(notifier_), 0);
}

// Everything an open reports goes through the notifier of the opener's context: the import status
// and its clearing at the end, what the readers refuse, and the stop the user asks for there.
// (The document an open goes into reports on its own account: here none is made.)
TEST_F(FileOpenerTest, EverythingAnOpenReportsGoesThroughItsContext) {
    struct Windowless : FakeHost {
        using FakeHost::FakeHost;
        DocumentController* NewDocumentWindow() override {
            ++made;
            return nullptr;
        }
        int made = 0;
    } host{mainWindow_, chooser_};
    FileOpener opener{host, MainDatabaseReferences(), test::ProgramContext()};
    ContextNotifier& context = TestContextNotifier();
    const struct {
        std::string file;
        std::int32_t status;
        std::vector<std::string> messages;
    } cases[] = {
        {WriteUdf("good.udf", "10.000", "20.000", "0.020", 501), 0, {}},
        {WriteText("scan.xyz", "1 2\n"), 99, {"File format not supported."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        context.Clear();
        notifier_.Clear();
        opener.OpenFile(c.file, OpenMode::NewWindow);
        EXPECT_EQ(opener.StagedStatus, c.status);
        const std::vector<std::string> seen = ReportLines(context.Seen());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "Status: Import of " + FileNameOnly(c.file) + " in progress...");
        EXPECT_EQ(seen.back(), "Status: ");
        EXPECT_EQ(FirstLines(context.Seen().MessageTexts()), c.messages);
        EXPECT_TRUE(ReportsPastTheContext(notifier_).empty())
            << ::testing::PrintToString(ReportsPastTheContext(notifier_));
    }
    EXPECT_EQ(host.made, 1);

    context.Clear();
    notifier_.Clear();
    {
        const ScopedContextStop stop;
        opener.OpenFile(cases[0].file, OpenMode::NewWindow);
    }
    EXPECT_NE(opener.StagedStatus, 0);
    EXPECT_EQ(host.made, 1);
    ASSERT_FALSE(context.Seen().Empty());
    EXPECT_EQ(ReportLines(context.Seen()).back(), "Status: ");
    EXPECT_TRUE(ReportsPastTheContext(notifier_).empty()) << ::testing::PrintToString(ReportsPastTheContext(notifier_));
}

TEST_F(FileOpenerTest, HeaderAnnouncingOneMorePointWarnsAndAppendsAZeroCount) {
    // The readers of this build derive the end from the counts, so the scan check is driven with
    // a scan whose header (10 .. 26.24 in steps of 0.02: 813 points) disagrees with 812 counts.
    TMeasurementParameter scan = MakeScan("short", 10.0f, 0.02f, 812);
    scan.ENDPOSITION = 26.24f;
    std::int32_t status = 0;
    ASSERT_TRUE(CheckReadScan(scan, status, GetUserSettings().InstrumentDefaults));
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Read number of data points (812) and header information (813 ) is "
                                       "inconsistent.\nHeader information will be used."});
    ASSERT_EQ(scan.IOBS.size(), 813u);
    EXPECT_EQ(scan.IOBS.back(), 0);
}

TEST_F(FileOpenerTest, PsdStepRunsTheTemporaryBatchBetweenStartAndEndLines) {
    GetUserSettings().DivSlitConversion = dcAutomaticToFixed;
    GetUserSettings().StepSizeInterpolationParameterSetName = "Default";
    GetUserSettings().DivSlitConversionParameterSetName = "Default";
    opener_.OpenFile(WriteUdf("psd.udf", "10.0000000", "18.3556500", "0.0167113", 501), OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    const std::vector<TBatchItem>& batch = opener_.LastAutomaticBatch();
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[0].ActionName, "actInterpolatePSDStepSize");
    EXPECT_EQ(batch[1].ActionName, "actConvertADSToFDS");
    const std::vector<std::string>& log = host_.windows.at(0)->Doc().FileInfo.PROCESSLOG;
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), "--- Start automatic processing ---;"), log.end());
    EXPECT_EQ(log.back(), "--- End automatic processing ---;");
    // Every step wrote one log line between the two markers.
    const auto start = std::find(log.begin(), log.end(), "--- Start automatic processing ---;");
    EXPECT_EQ(log.end() - start, 4);
}

// Escape during an open stops it: no window, no recent file, and a document it was to go into
// keeps what it had.
TEST_F(FileOpenerTest, ACancelledOpenLeavesEveryDocumentAsItWas) {
    const std::string file = WriteUdf("first.udf", "10.000", "20.000", "0.020", 501);
    notifier_.SetCancelRequested(true);
    opener_.OpenFile(file, OpenMode::NewWindow);
    EXPECT_NE(opener_.StagedStatus, 0);
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_EQ(GetUserSettings().RecentFileCount, 0);
    EXPECT_EQ(host_.waitDepth, 0);
    EXPECT_EQ(notifier_.Events().back().text, "");  // the status bar cleared

    notifier_.SetCancelRequested(false);
    opener_.OpenFile(file, OpenMode::NewWindow);
    ASSERT_EQ(host_.windows.size(), 1u);
    const Document& d = host_.windows[0]->Doc();
    const TMeasurementParameterarray scans = d.Scans;
    const std::vector<std::string> history = d.FileInfo.PROCESSHISTORY;
    notifier_.SetCancelRequested(true);
    opener_.OpenFile(WriteUdf("second.udf", "5.000", "6.000", "0.010", 101), OpenMode::IntoActive);
    EXPECT_NE(opener_.StagedStatus, 0);
    EXPECT_EQ(host_.windows.size(), 1u);
    EXPECT_EQ(d.Scans, scans);
    EXPECT_EQ(d.FileInfo.PROCESSHISTORY, history);
    const bool told = std::any_of(notifier_.Events().begin(), notifier_.Events().end(), [](const auto& e) {
        return e.kind == RecordingNotifier::Kind::Info && e.text == "Cancelled; the document is unchanged.";
    });
    EXPECT_TRUE(told);
}

// An automatic interpolation that changed the point count says so in the status bar once the open
// has ended; an open whose count stays clears the bar as always.
TEST_F(FileOpenerTest, APointCountChangedByTheInterpolationIsSaidInTheStatusBar) {
    RegisterTreatmentClasses();
    TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
    const struct Unregister {
        ~Unregister() { TTreatment::FreeTreatmentClassList(); }
    } unregister;
    GetUserSettings().StepSizeInterpolationParameterSetName = "Default";
    // A detector's step of more than four decimals: interpolated with the default settings.
    opener_.OpenFile(SharedScan("XRD-918-16_10.xrdml"), OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    const std::size_t points = host_.windows.at(0)->Doc().Scans[0].IOBS.size();
    ASSERT_NE(points, 5027u) << ::testing::PrintToString(host_.windows.at(0)->Doc().FileInfo.PROCESSLOG);
    const auto& events = notifier_.Events();
    ASSERT_EQ(events.back().kind, RecordingNotifier::Kind::Status);
    EXPECT_EQ(events.back().text, "Automatic step-size interpolation changed the number of points of "
                                  "XRD-918-16_10.xrdml from 5027 to " + std::to_string(points) + ".");

    opener_.OpenFile(WriteUdf("plain.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    EXPECT_EQ(notifier_.Events().back().kind, RecordingNotifier::Kind::Status);
    EXPECT_EQ(notifier_.Events().back().text, "");
}

// A step that cannot run (the interpolation treatment is not part of this build) is logged as
// not executed and the new window says so once; an insert that skipped a step leaves no notice
// for the next window, whose processing ran fully.
TEST_F(FileOpenerTest, AStepNotExecutedIsReportedByItsOwnWindowOnly) {
    auto infos = [this] {
        int n = 0;
        for (const auto& e : notifier_.Events())
            n += e.kind == RecordingNotifier::Kind::Info && e.text == "Automatic processing step not executed.";
        return n;
    };
    const std::string psd = WriteUdf("psd.udf", "10.0000000", "18.3556500", "0.0167113", 501);
    opener_.OpenFile(psd, OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    const std::vector<std::string>& log = host_.windows.at(0)->Doc().FileInfo.PROCESSLOG;
    const bool notExecuted = std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("not executed") != std::string::npos;
    });
    EXPECT_EQ(infos(), notExecuted ? 1 : 0);

    opener_.OpenFile(psd, OpenMode::Insert);
    EXPECT_EQ(opener_.AutoStepNotExecuted, notExecuted);
    GetUserSettings().StepSizeInterpolation = false;
    opener_.OpenFile(WriteUdf("plain.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    EXPECT_EQ(infos(), notExecuted ? 1 : 0);
    EXPECT_FALSE(host_.windows.back()->Doc().StepNotExecuted);
}

TEST_F(FileOpenerTest, DivergenceConversionAloneRunsOneStepForAScanWithAPlainStep) {
    GetUserSettings().DivSlitConversion = dcFixedToAutomatic;
    opener_.OpenFile(WriteUdf("fds.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    ASSERT_EQ(opener_.StagedStatus, 0);
    ASSERT_EQ(opener_.LastAutomaticBatch().size(), 1u);
    EXPECT_EQ(opener_.LastAutomaticBatch()[0].ActionName, "actConvertFDSToADS");
}

TEST_F(FileOpenerTest, AFailedOpenLeavesNoHistoryLineInTheNextDocument) {
    opener_.OpenFile(WriteUdf("empty.udf", "10.000", "10.000", "0.020", 1), OpenMode::NewWindow);
    EXPECT_NE(opener_.StagedStatus, 0);
    opener_.OpenFile(WriteUdf("good.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    ASSERT_EQ(host_.windows.size(), 1u);
    const auto& history = host_.windows[0]->Doc().FileInfo.PROCESSHISTORY;
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(history[0].find("good.udf"), std::string::npos);
}

// A document file shown by a window is not read into a second window, whatever spelling of its
// path names it: the two windows would save over each other's changes. A scan file may be opened
// as often as wanted (its windows save to documents of their own).
TEST_F(FileOpenerTest, ADocumentFileAlreadyOpenActivatesItsWindowInsteadOfASecondCopy) {
    const std::string scan = WriteUdf("twice.udf", "10.000", "20.000", "0.020", 501);
    opener_.OpenFile(scan, OpenMode::NewWindow);
    ASSERT_EQ(host_.windows.size(), 1u);
    DocumentController& first = *host_.windows[0];
    chooser_.saveAs.push_back(SaveAsChoice{Out("twice.CAF"), 1});
    ASSERT_TRUE(first.SaveAs());
    const std::string other = WriteUdf("other.udf", "10.000", "20.000", "0.020", 501);
    opener_.OpenFile(other, OpenMode::NewWindow);
    ASSERT_EQ(host_.windows.size(), 2u);
    // The unsaved change the first window holds stays; nothing is read over it.
    first.Doc().Modified = true;

    for (const std::string& name : {Out("twice.CAF"), Path("out/../out/twice.CAF")}) {
        SCOPED_TRACE(name);
        host_.activated.clear();
        opener_.OpenFile(name, OpenMode::NewWindow);
        EXPECT_EQ(opener_.StagedStatus, 0);
        EXPECT_EQ(host_.windows.size(), 2u);
        EXPECT_EQ(host_.activated, std::vector<DocumentController*>{&first});
        EXPECT_TRUE(first.Doc().Modified);
    }
    EXPECT_EQ(RecentFiles(GetUserSettings()).front(), Path("out/../out/twice.CAF"));
    // Inserting the document's scan into another window still reads the file.
    opener_.OpenFile(Out("twice.CAF"), OpenMode::Insert);
    EXPECT_EQ(opener_.StagedStatus, 0);
    EXPECT_EQ(opener_.Staged.Scans[0].IOBS.size(), 501u);

    host_.activated.clear();
    opener_.OpenFile(scan, OpenMode::NewWindow);
    EXPECT_EQ(host_.windows.size(), 3u);
    EXPECT_TRUE(host_.activated.empty());

    // A new document not yet saved has no file: a file of its name in the current folder opens.
    const fs::path before = fs::current_path();
    fs::current_path(Out(""));
    struct Back {
        fs::path folder;
        ~Back() { fs::current_path(folder); }
    } back{before};
    fs::copy_file(Out("twice.CAF"), Out("copy.CAF"));
    host_.NewDocumentWindow()->Doc().Scans[0].SCANNAME = "copy.CAF";
    opener_.OpenFile(Out("copy.CAF"), OpenMode::NewWindow);
    EXPECT_EQ(opener_.StagedStatus, 0);
    EXPECT_TRUE(host_.activated.empty());
    EXPECT_EQ(host_.windows.size(), 5u);
}

TEST_F(FileOpenerTest, InsertLeavesTheHistoryAloneAndOpensNoWindow) {
    opener_.OpenFile(WriteUdf("ins.udf", "10.000", "20.000", "0.020", 501), OpenMode::Insert);
    EXPECT_EQ(opener_.StagedStatus, 0);
    EXPECT_TRUE(host_.windows.empty());
    EXPECT_TRUE(opener_.Staged.FileInfo.PROCESSHISTORY.empty());
    EXPECT_EQ(opener_.Staged.FileInfo.PROCESSLOG.size(), 1u);
    EXPECT_EQ(GetUserSettings().RecentFileCount, 0);
}

TEST_F(FileOpenerTest, MissingTemplateIsWrittenByTheFirstNewWindowOpen) {
    const std::string templ = GetUserSettings().TemplateDirectory + "Normal.CLT";
    std::filesystem::remove(templ);
    opener_.OpenFile(WriteUdf("t.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    EXPECT_TRUE(Exists(templ));
    // The template opened by itself is a document with options and no scan.
    opener_.OpenFile(templ, OpenMode::NewWindow);
    EXPECT_EQ(opener_.StagedStatus, 0);
    ASSERT_EQ(host_.windows.size(), 2u);
    EXPECT_FALSE(host_.windows[1]->Doc().HasScanData());
}

// Radiation tests start from a standard template for monochromatic Mo radiation, as a user
// saves it from the document settings.
class FileOpenerRadiationTest : public FileOpenerTest {
protected:
    FileOpenerRadiationTest() {
        std::filesystem::create_directories(GetUserSettings().TemplateDirectory);
        InitOptional(molybdenum_, GetUserSettings());
        molybdenum_.RADIATIONTYPE = 2;
        GetAnodeWavelengths(2, TInstrumentDefaults{}, molybdenum_.RADIATION, molybdenum_.KALPHA2, molybdenum_.KBETA);
        molybdenum_.MONOCHROM = true;
        molybdenum_.KA2KA1RATIO = 0;
        molybdenum_.STARTA2A1 = 0;
        std::int32_t status = -1;
        ExportCLT(NormalTemplateFileName(GetUserSettings()), molybdenum_, status);
        EXPECT_EQ(status, 0);
        GetUserSettings().InstrumentDefaults.KAlpha2KAlpha1Ratio = 0.45f;
    }
    // A UDF scan of 21 points whose header holds Lines.
    std::string WriteUdfWith(const std::string& name, const std::string& Lines) {
        return WriteText(name, "SampleIdent,S ,/\r\n" + Lines +
                                   "DataAngleRange, 10.0, 20.0,/\r\nScanStepSize, 0.5,/\r\nScanType,STEP,/\r\n"
                                   "RawScan\r\n 1, 2, 3, 4, 5, 6, 7, 8\r\n 9, 10, 11, 12, 13, 14, 15, 16\r\n"
                                   " 17, 18, 19, 20, 21/\r\n");
    }
    const TOptional& OpenedOptions(const std::string& file) {
        opener_.OpenFile(file, OpenMode::NewWindow);
        EXPECT_EQ(opener_.StagedStatus, 0) << file;
        return host_.windows.back()->Doc().Options;
    }
    TOptional molybdenum_;
};

// A document without a scan has nothing that could say otherwise: its monochromator flag is
// the one it was given, for a template opened by itself and for an empty document saved and
// opened again. A scan decides for the document that holds it.
TEST_F(FileOpenerRadiationTest, OnlyAScanDecidesWhetherTheOpenedDocumentIsMonochromatic) {
    EXPECT_TRUE(host_.NewDocumentWindow()->Doc().Options.MONOCHROM);
    EXPECT_TRUE(OpenedOptions(NormalTemplateFileName(GetUserSettings())).MONOCHROM);

    DocumentController* empty = host_.NewDocumentWindow();
    chooser_.saveAs.push_back(SaveAsChoice{Out("empty.CAF"), 1});
    ASSERT_TRUE(empty->SaveAs());
    const TOptional& reopened = OpenedOptions(Out("empty.CAF"));
    EXPECT_TRUE(reopened.MONOCHROM);
    EXPECT_FLOAT_EQ(reopened.RADIATION, molybdenum_.RADIATION);

    EXPECT_FALSE(OpenedOptions(WriteUdfWith("plain.udf", "")).MONOCHROM);
}

// Under the Mo template, a scan file's radiation comes from the file; what the file leaves out
// comes from the anode of its Kα1 wavelength (or, without any wavelength, from the anode its
// reader gave the scan), and a Kα2 line the scan has keeps a ratio above 0.
TEST_F(FileOpenerRadiationTest, WhatAScanFileLeavesOutOfItsRadiationFitsTheFile) {
    float cuKa1 = 0, cuKa2 = 0, cuKb = 0;
    GetAnodeWavelengths(1, TInstrumentDefaults{}, cuKa1, cuKa2, cuKb);
    const struct {
        const char* name;
        std::string lines;
        std::uint8_t anode;
        float ka2, kb, ratio;
    } cases[] = {
        // Kα1 only: Kα2 and Kβ of copper, the user's ratio for the Kα2 line.
        {"ka1.udf", "LabdaAlpha1, 1.54060,/\r\n", 1, cuKa2, cuKb, 0.45f},
        // Kα1 and Kα2 from the file, Kβ of copper, the file's ratio.
        {"ka12.udf", "LabdaAlpha1, 1.54060,/\r\nLabdaAlpha2, 1.54439,/\r\nRatioAlpha21, 0.51000,/\r\n", 1, 1.54439f,
         cuKb, 0.51f},
        // No wavelength: the template's lines, with a Kα2 ratio since the scan is not monochromatic.
        {"none.udf", "", 2, molybdenum_.KALPHA2, molybdenum_.KBETA, 0.45f},
        // Monochromatic (a ratio of 0 in the file): ratio 0 stays.
        {"mono.udf", "LabdaAlpha1, 1.54060,/\r\nRatioAlpha21, 0.00000,/\r\n", 1, cuKa2, cuKb, 0},
    };
    for (const auto& c : cases) {
        const TOptional& o = OpenedOptions(WriteUdfWith(c.name, c.lines));
        EXPECT_EQ(o.RADIATIONTYPE, c.anode) << c.name;
        EXPECT_FLOAT_EQ(o.KALPHA2, c.ka2) << c.name;
        EXPECT_FLOAT_EQ(o.KBETA, c.kb) << c.name;
        EXPECT_FLOAT_EQ(o.KA2KA1RATIO, c.ratio) << c.name;
    }
    // A real instrument file with Kα1, Kα2 and ratio in its header and no Kβ.
    const TOptional& bt86 = OpenedOptions(SharedScan("BT86.raw"));
    EXPECT_EQ(bt86.RADIATIONTYPE, 1);
    EXPECT_FLOAT_EQ(bt86.KBETA, cuKb);
    EXPECT_FLOAT_EQ(bt86.KA2KA1RATIO, 0.5f);
    // A file without a wavelength whose reader gives the scan the user's instrument anode: the
    // document takes that anode too, so scan and document do not disagree.
    const TOptional& rd = OpenedOptions(SharedScan("Sample2.rd"));
    EXPECT_EQ(host_.windows.back()->Doc().Scans[0].ANODEMATERIAL, 1);
    EXPECT_EQ(rd.RADIATIONTYPE, 1);
    EXPECT_FLOAT_EQ(rd.RADIATION, cuKa1);
    EXPECT_FLOAT_EQ(rd.KBETA, cuKb);
}

TEST_F(FileOpenerTest, PeaksGoToANewDocumentOnlyForTheNewDocumentTarget) {
    TPeakTable peaks;
    InitPeakTable(peaks, GetUserSettings());
    peaks.NOOFPEAKS = 2;
    peaks.TWOTHETA[1] = 25.6f, peaks.PEAKHEIGHT[1] = 1000, peaks.FWHM[1] = 0.1f;
    peaks.TWOTHETA[2] = 35.2f, peaks.PEAKHEIGHT[2] = 400, peaks.FWHM[2] = 0.1f;
    TMeasurementParameter source = MakeScan("src", 10, 0.02f, 100);
    source.ANODEMATERIAL = 2;
    source.GONIORADIUS = 240;

    opener_.CopyPeaksToNewDocument("Document1.CAF", peaks, source);
    EXPECT_TRUE(host_.windows.empty());
    opener_.CopyPeaksToNewDocument("New Document", peaks, source);
    ASSERT_EQ(host_.windows.size(), 1u);
    const Document& d = host_.windows[0]->Doc();
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 2);
    EXPECT_TRUE(d.HasScanData());
    EXPECT_EQ(d.Scans[0].SCANNAME, "New Document");
    EXPECT_EQ(d.Scans[0].RAWDATAORG, 30);
    EXPECT_EQ(d.Scans[0].ANODEMATERIAL, 2);
    EXPECT_EQ(d.Scans[0].GONIORADIUS, 240);
    // The new document started from the Cu template; its peaks are at Mo angles.
    EXPECT_EQ(d.Options.RADIATIONTYPE, 2);
    EXPECT_TRUE(d.Modified);
}

// The document made for copied peaks is the "New Document" it holds: its window and its save
// question name it so, not the name of the empty document it was made as ("Untitled1.CAF").
TEST_F(FileOpenerTest, TheDocumentOfCopiedPeaksHasOneName) {
    TPeakTable peaks;
    InitPeakTable(peaks, GetUserSettings());
    peaks.NOOFPEAKS = 1;
    peaks.TWOTHETA[1] = 25.6f, peaks.PEAKHEIGHT[1] = 1000, peaks.FWHM[1] = 0.1f;
    opener_.CopyPeaksToNewDocument("New Document", peaks, MakeScan("src", 10, 0.02f, 100));
    ASSERT_EQ(host_.windows.size(), 1u);
    DocumentController& window = *host_.windows[0];
    EXPECT_EQ(window.Doc().Caption, "New Document");
    EXPECT_EQ(host_.views[0]->caption, "New Document");
    EXPECT_EQ(host_.DocumentWindowList().at(0).first, "New Document");
    notifier_.Clear();
    notifier_.Answer(mbCancel);
    EXPECT_FALSE(window.CloseQuery());
    EXPECT_EQ(notifier_.MessageTexts(),
              std::vector<std::string>{"Do you want to save the changes you made to New Document.CAF?"});
    window.Doc().Modified = false;
}

TEST_F(FileOpenerTest, ScansAreSentToANewDocumentOrToTheWindowsOfTheCaption) {
    opener_.OpenFile(WriteUdf("a.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    opener_.OpenFile(WriteUdf("b.udf", "10.000", "20.000", "0.020", 501), OpenMode::NewWindow);
    ASSERT_EQ(host_.windows.size(), 2u);
    const TMeasurementParameter scan = MakeScan("sent", 10, 0.02f, 50);
    opener_.SendScanToDocument(Out("a.udf"), scan);
    EXPECT_EQ(host_.windows[0]->Doc().Scans.size(), 2u);
    EXPECT_EQ(host_.windows[0]->Doc().Scans[0].NOOFADDITIONALSCANS, 1);
    EXPECT_EQ(host_.windows[1]->Doc().Scans.size(), 1u);
    opener_.SendScanToDocument("New Document", scan);
    ASSERT_EQ(host_.windows.size(), 3u);
    EXPECT_EQ(host_.windows[2]->Doc().Scans[0].SCANNAME, "sent");
    EXPECT_EQ(host_.windows[2]->Doc().Scans.size(), 1u);
}

TEST_F(FileOpenerTest, FactorySetsAreImportedOnTheFirstRunOnly) {
    RegisterParameterSetClasses();
    RegisterTreatmentClasses();  // the peak-search sets whose section marks a run that had sets
    const std::string program = Out("program/");
    std::filesystem::create_directories(program);
    EXPECT_FALSE(ImportSoftDefaults(program, UserRegistry(), GetUserSettings()));  // no file beside the program
    ASSERT_TRUE(ParameterSetsNotInRegistry(UserRegistry()));
    TColParameterSet::ExportAllToIniFile(program + "SoftDefaults.ini", UserRegistry(), GetUserSettings());
    ASSERT_TRUE(ParameterSetsNotInRegistry(UserRegistry()));
    EXPECT_TRUE(ImportSoftDefaults(program, UserRegistry(), GetUserSettings()));
    EXPECT_FALSE(ParameterSetsNotInRegistry(UserRegistry()));
    EXPECT_FALSE(ImportSoftDefaults(program, UserRegistry(), GetUserSettings()));  // a later run ignores the file
}

TEST(RecentFiles, NewestFirstDeduplicatedWithoutCaseAndCutAtTheMaximum) {
    TUserSettings s;
    s.NumberOfRecentFiles = 3;
    for (const char* name : {"/d/a.rd", "/d/b.rd", "/d/c.rd", "/d/d.rd"}) AddRecentFile(s, name);
    EXPECT_EQ(RecentFiles(s), (std::vector<std::string>{"/d/d.rd", "/d/c.rd", "/d/b.rd"}));
    // A name already listed moves to the top without a duplicate and without dropping another.
    AddRecentFile(s, "/D/B.RD");
    EXPECT_EQ(RecentFiles(s), (std::vector<std::string>{"/D/B.RD", "/d/d.rd", "/d/c.rd"}));

    TUserSettings full;
    full.NumberOfRecentFiles = 20;
    for (int k = 1; k <= 21; ++k) AddRecentFile(full, "/f" + std::to_string(k));
    const std::vector<std::string> files = RecentFiles(full);
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(files.front(), "/f21");
    EXPECT_EQ(files.back(), "/f2");

    TUserSettings none;
    none.NumberOfRecentFiles = 0;
    AddRecentFile(none, "/x");
    EXPECT_TRUE(RecentFiles(none).empty());

    // A list shortened by the user shows its newest entries at once; the others stay stored
    // until the list next changes.
    TUserSettings shortened;
    shortened.NumberOfRecentFiles = 4;
    for (const char* name : {"/a", "/b", "/c", "/d"}) AddRecentFile(shortened, name);
    shortened.NumberOfRecentFiles = 2;
    EXPECT_EQ(RecentFiles(shortened), (std::vector<std::string>{"/d", "/c"}));
    shortened.NumberOfRecentFiles = 0;
    EXPECT_TRUE(RecentFiles(shortened).empty());
    shortened.NumberOfRecentFiles = 4;
    EXPECT_EQ(RecentFiles(shortened), (std::vector<std::string>{"/d", "/c", "/b", "/a"}));
    shortened.NumberOfRecentFiles = 2;
    AddRecentFile(shortened, "/e");
    EXPECT_EQ(shortened.RecentFileCount, 2);
    EXPECT_EQ(RecentFiles(shortened), (std::vector<std::string>{"/e", "/d"}));
}

TEST(ShellRules, ForwardedTextJoinsArgumentsWithSemicolonsAndCutsAt255) {
    EXPECT_EQ(ForwardedCommandLine({"a.rd", "/Q"}), "a.rd;/Q;");
    EXPECT_EQ(ForwardedCommandLine({}), "");
    const std::string cut = ForwardedCommandLine({std::string(250, 'x'), "abcdefgh", "z"});
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(250), ";abcd");
    EXPECT_EQ(SplitForwardedText("a.rd;/Q;"), (std::vector<std::string>{"a.rd", "/Q"}));
    EXPECT_EQ(SplitForwardedText("a b.rd;;x"), (std::vector<std::string>{"a b.rd", "", "x"}));
}

// A forwarded line cut into thousands of pieces: each piece is joined only to the pieces after it
// that could still belong to one file name with it, so the questions asked grow with the number
// of pieces, not with its square (which took seconds per line of a thousand ";").
TEST(ShellRules, RejoiningAsksAboutFewRunsPerPiece) {
    const auto pieces = [](std::size_t count, const std::string& piece) {
        return std::vector<std::string>(count, piece);
    };
    const struct {
        const char* what;
        std::vector<std::string> fields;
        std::size_t perField;  // at most this many questions per field
    } cases[] = {
        // Empty pieces: the name part grows by one byte a piece.
        {"4000 ';'", SplitForwardedText(std::string(4000, ';')), kLongestNamePartText + 4},
        {"4000 pieces of 99 bytes", pieces(4000, std::string(99, 'x')), (kLongestNamePartText + 3) / 100 + 1},
        // Each piece holds a "/": only the length of the whole path ends a run.
        {"3000 pieces 'a/b'", pieces(3000, "a/b"), (kLongestPathText + 3) / 4 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t budget = c.fields.size() * c.perField;
        std::size_t asked = 0;
        std::vector<std::string> result;
        // Stops a run that asks beyond the budget at once instead of letting it run its course.
        ASSERT_NO_THROW(result = RejoinFileArguments(c.fields, [&](const std::string&) {
                            if (++asked > budget) throw std::length_error("too many questions");
                            return false;
                        }));
        EXPECT_EQ(result, c.fields);
    }
}

// What is too long to be asked about is measured with room for the "/I=" in front of a file: names
// at the system's limits that hold ";" are still put together, and a piece too long to start a
// name leaves the pieces after it to be joined on their own.
TEST(ShellRules, RejoiningStillFindsNamesAtTheLimits) {
    const std::string half(kLongestNamePartText / 2, 'n');
    const std::string longestPart = half + ";" + std::string(kLongestNamePartText - half.size() - 1, 'm');
    std::string longestPath = "/d";
    while (longestPath.size() + 4 <= kLongestPathText) longestPath += "/a;b";
    longestPath += std::string(kLongestPathText - longestPath.size(), 'z');
    ASSERT_EQ(longestPath.size(), kLongestPathText);
    const std::string tooLong(kLongestPathText + 10, 'x');
    const struct {
        const char* what;
        std::string name;  // the one name that exists
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"a relative name of the longest part after /I=", "/I=" + longestPart, "/I=" + longestPart + ";/Q",
         {"/I=" + longestPart, "/Q"}},
        {"a path of the longest length after /I=", "/I=" + longestPath, "/I=" + longestPath, {"/I=" + longestPath}},
        {"a path of the longest length", longestPath, "/Q;" + longestPath, {"/Q", longestPath}},
        {"after a piece too long for a name", "a;b", tooLong + ";a;b", {tooLong, "a;b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RejoinFileArguments(SplitForwardedText(c.text), [&](const std::string& s) { return s == c.name; }),
                  c.expected);
    }
}

TEST(ShellRules, SwitchesAreSlashAndALetterAbsolutePathsAreFiles) {
    for (const char* sw : {"/Q", "/q", "/?", "/R", "/I=set", "/B=batch one"}) EXPECT_TRUE(IsCommandLineSwitch(sw)) << sw;
    for (const char* file : {"/data/a.rd", "/Q.rd", "a.rd", "/", ""}) EXPECT_FALSE(IsCommandLineSwitch(file)) << file;
}

TEST(ShellRules, RelativeFileNamesFollowTheFolderOfTheForwardingStart) {
    EXPECT_EQ(ResolveForwardedArgument("a.rd", "/home/u/scans"), "/home/u/scans/a.rd");
    EXPECT_EQ(ResolveForwardedArgument("sub/a.rd", "/home/u/"), "/home/u/sub/a.rd");
    EXPECT_EQ(ResolveForwardedArgument("/data/a.rd", "/home/u"), "/data/a.rd");
    EXPECT_EQ(ResolveForwardedArgument("/Q", "/home/u"), "/Q");
    EXPECT_EQ(ResolveForwardedArgument("a.rd", ""), "a.rd");
}

TEST(ShellRules, SplashIsLeftOutOnlyForACaseSensitiveSlashQ) {
    EXPECT_TRUE(SplashSuppressed({"a.rd", "/Q"}));
    EXPECT_TRUE(SplashSuppressed({"x/Qy"}));
    EXPECT_FALSE(SplashSuppressed({"/q"}));
    EXPECT_FALSE(SplashSuppressed({}));
}

TEST(ShellRules, ServerNameSeparatesExecutablesUsersAndSettingsFolders) {
    const std::string base = SingleInstanceServerName("Velkor Quorvanta", "u", "/opt/q/quorvanta", "/home/u/.config/");
    EXPECT_EQ(base, SingleInstanceServerName("Velkor Quorvanta", "u", "/opt/q/quorvanta", "/home/u/.config/"));
    EXPECT_NE(base, SingleInstanceServerName("Velkor Quorvanta", "u", "/tmp/quorvanta", "/home/u/.config/"));
    EXPECT_NE(base, SingleInstanceServerName("Velkor Quorvanta", "v", "/opt/q/quorvanta", "/home/u/.config/"));
    EXPECT_NE(base, SingleInstanceServerName("Velkor Quorvanta", "u", "/opt/q/quorvanta", "/tmp/cfg/"));
    EXPECT_EQ(base.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"), std::string::npos);
    // The copy's folder of temporary files bears the same identity: one copy of it runs at a time.
    EXPECT_EQ(base, "VelkorQuorvanta-" + InstanceIdentity("Velkor Quorvanta", "u", "/opt/q/quorvanta", "/home/u/.config/"));
    EXPECT_EQ(InstanceIdentity("Velkor Quorvanta", "u", "/opt/q/quorvanta", "/home/u/.config/").size(), 16u);
}

TEST(ShellRules, StatusTextsProgressAndFade) {
    EXPECT_EQ(ImportStatusText("/data/scan one.raw"), "Import of scan one.raw in progress...");
    EXPECT_EQ(ReadoutText("Pos. [\xB0" "2Th.]", "12.345"), "Pos. [\xB0" "2Th.]: 12.345");
    EXPECT_EQ(ProgressBarWidth(800, 250), 200);
    EXPECT_EQ(ProgressBarWidth(472, 250), 200);
    EXPECT_EQ(ProgressBarWidth(400, 250), 128);
    EXPECT_EQ(ProgressBarWidth(200, 250), 0);

    ProgressState progress;
    progress.Start(2);
    for (int k = 0; k < 3; ++k) progress.Step();
    EXPECT_EQ(progress.Position(), 2);
    EXPECT_TRUE(progress.Visible());
    progress.End();
    EXPECT_FALSE(progress.Visible());
    EXPECT_EQ(progress.Position(), 0);

    const std::vector<int> fade = FadeOutSteps(255);
    ASSERT_EQ(fade.size(), 50u);
    EXPECT_EQ(fade.back(), 5);
}

}  // namespace
}  // namespace qv::test
