/*
 * Drives whole report runs through CreateReport, from finding the definition to writing, printing,
 * saving and showing the result. Recorders take the place of the rich text writer, the Word
 * template writer, the desktop and the message boxes, while saved files really land in a temporary
 * folder. Many tests do the same run from the menu and in a batch, because a batch shows no box
 * and opens no report but logs the same text. Files and messages stay between the runs of one test
 * unless cleared, so expected serial numbers and box counts depend on the order of the runs.
 */
#include "core/UserSettings.h"
#include "reports/ReportRuns.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "core/LongOperation.h"
#include "core/Notifier.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::StoreDefinition;
using test::StoreSaveAs;

// Binary mode keeps the bytes as they were written. A file that can't be opened reads as an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Kept apart from the writer because each report makes its own writer through a factory. The
// counts add up over all runs of a test, while fileName and items hold the last write.
struct WriterLog {
    int writes = 0, prints = 0, shows = 0;
    std::string fileName;
    std::size_t items = 0;
    // Set by the test and returned by Print; empty means that printing worked.
    std::string printFailure;
    int charset = 0;
};

// Holds a reference to the log and no state of its own, so the WriterLog has to outlive every
// writer made for it.
class RecordingWriter : public RichTextReportWriter {
public:
    explicit RecordingWriter(WriterLog& log) : log_(log) {}
    int Charset() const override { return log_.charset; }
    void Write(const TReportSequence& s, const std::string& name) override {
        ++log_.writes;
        log_.items = s.Items.size();
        log_.fileName = name;
    }
    std::string Print() override {
        ++log_.prints;
        return log_.printFailure;
    }
    // A fixed text, so that a saved file can be compared whole.
    std::string Rtf() const override { return "{\\rtf1 report}"; }
    void Show() override { ++log_.shows; }

private:
    WriterLog& log_;
};

class ReportRunsTest : public ::testing::Test {
protected:
    test::TempConfig config_;
    RecordingNotifier notifier_;
    // Declared after notifier_, which it refers to: members are built in this order and destroyed
    // in reverse, so the notifier is there for as long as it is installed.
    ScopedThreadNotifier scoped_{notifier_};
    WriterLog writer_;
    std::string out_ = config_.Path("Out");
    // The folder is made before the set that names it is used, since saving into a missing folder
    // fails.
    void SetUp() override {
        fs::create_directory(out_);
        StoreSaveAs("Out", out_);
    }
    // The report gets a factory rather than a writer. Each writer it makes records into the same
    // writer_, and the captured this means that the report must not outlive the test.
    TRichTextReport Rich() {
        return TRichTextReport([this] { return std::make_unique<RecordingWriter>(writer_); }, config_.Folder());
    }
};

TEST_F(ReportRunsTest, MissingDefinitionIsLoggedAndWarnedOnlyOutsideBatches) {
    test::ReportDocument doc;
    // The menu run comes first and leaves one box. Nothing is cleared, so a count still at one
    // after the batch shows that the batch added none.
    for (bool batch : {false, true}) {
        TRichTextReport report = Rich();
        report.CreateReport(doc.Input("Gone", batch));
        EXPECT_TRUE(report.Error());
        EXPECT_EQ(report.ErrorText(), "Gone not executed, parameter set not found;");
        EXPECT_EQ(notifier_.Messages(MsgKind::Warning).size(), 1u) << batch;  // the first run's box only
    }
    // The box has the text of the log line without its closing semicolon.
    EXPECT_EQ(notifier_.Messages(MsgKind::Warning)[0].text, "Gone not executed, parameter set not found");
    EXPECT_EQ(writer_.writes, 0);
}

TEST_F(ReportRunsTest, RichTextIsWrittenPrintedSavedAndShownUnlessInABatch) {
    // Out is the save-as set from SetUp. Show and print are both on, so what a batch leaves out is
    // its own rule and not the definition's.
    StoreDefinition("R", {{"actConfigurePeakList", "Default", ""}}, "Out", /*Show=*/true, /*Print=*/true);
    test::ReportDocument doc(3);
    for (bool batch : {false, true}) {
        TRichTextReport report = Rich();
        report.CreateReport(doc.Input("R", batch));
        EXPECT_FALSE(report.Error()) << report.ErrorText();
    }
    EXPECT_EQ(writer_.writes, 2);
    EXPECT_EQ(writer_.prints, 2);
    EXPECT_EQ(writer_.shows, 1);
    // The writer gets the scan's file name without the folder "/data".
    EXPECT_EQ(writer_.fileName, "quartz.rd");
    EXPECT_EQ(ReadAll(out_ + "/quartz.RTF"), "{\\rtf1 report}");
    // The second run found quartz.RTF taken, so it saved under the first free serial number.
    EXPECT_EQ(ReadAll(out_ + "/quartz_1.RTF"), "{\\rtf1 report}");

    // A failed print is logged (and shown outside batches); the run saves all the same.
    writer_.printFailure = "No printer";
    TRichTextReport report = Rich();
    report.CreateReport(doc.Input("R", true));
    // The line is made of the definition's name and the reason the writer gave.
    EXPECT_EQ(report.ErrorText(), "R No printer;");
    // The third save of this test, hence the number 2.
    EXPECT_TRUE(fs::exists(out_ + "/quartz_2.RTF"));
    EXPECT_TRUE(notifier_.Messages(MsgKind::Error).empty());
}

// The definitions, the layouts the items name and the save-as sets come from the store the
// document hands over (a workspace's own), not from the program's settings.
TEST_F(ReportRunsTest, TheSetsComeFromTheStoreTheDocumentHandsOver) {
    // Handed to the input by reference below, so it has to stay alive until the run is over.
    SettingsStore own;
    {
        auto definition = std::make_unique<TPSReportSettings>(GetUserSettings().PathToSystemFiles);
        definition->Name = "Own";
        definition->SetReportItemCount(1);
        // Neither "Narrow" nor "OwnOut" is stored in the program's settings, so a lookup in the
        // wrong store would end in a logged error or a missing file.
        definition->SetReportItem(0, {"actConfigurePeakList", "Narrow", ""});
        definition->SaveAsSetName = "OwnOut";
        auto definitions = TColPSReportSettings::Create(own, GetUserSettings());
        definitions->StoreParameterSet(std::move(definition), GetUserSettings());
        // Storing a set changes the collection; SaveTo then puts the collection into the store the
        // run will read.
        definitions->SaveTo(own);
        auto layouts = TColPSPeakList::Create(own);
        layouts->StoreParameterSet(layouts->CopyCurrentAs("Narrow"), GetUserSettings());
        layouts->SaveTo(own);
        // The save-as set is copied from the program's "Out" to take over its folder, then stored
        // under the new name in the other store alone.
        auto saveAs = TColPSSaveDocAs::Create(UserRegistry());
        saveAs->SelectParameterSet("Out");
        auto ownOut = saveAs->CopyCurrentAs("OwnOut");
        auto targets = TColPSSaveDocAs::Create(own);
        targets->StoreParameterSet(std::move(ownOut), GetUserSettings());
        targets->SaveTo(own);
    }
    test::ReportDocument doc(3);
    ReportInput input = doc.Input("Own", false, own);
    TRichTextReport report = Rich();
    report.CreateReport(input);
    EXPECT_FALSE(report.Error()) << report.ErrorText();
    EXPECT_TRUE(fs::exists(out_ + "/quartz.RTF"));

    // The program's settings hold no such definition.
    TRichTextReport global = Rich();
    // The same name with the default store, which is the program's. It fails here, which shows
    // that the first run found its definition in the store it was given.
    global.CreateReport(doc.Input("Own", true));
    EXPECT_EQ(global.ErrorText(), "Own not executed, parameter set not found;");
}

// A stop asked while the items are made (here after the first) ends the run before anything is
// written, printed, saved or shown.
TEST_F(ReportRunsTest, AStoppedRunWritesNothing) {
    StoreDefinition("R", {{"actConfigurePeakList", "Default", ""}, {"actConfigurePeakList", "Default", ""}}, "Out",
                    /*Show=*/true, /*Print=*/true);
    test::ReportDocument doc(3);
    for (bool batch : {false, true}) {
        ReportInput input = doc.Input("R", batch);
        int asked = 0;
        // The first question is answered no (1 > 1 is false) and the second yes (2 > 1), so one
        // item is made before the stop.
        input.StopRequested = [&asked] { return ++asked > 1; };
        TRichTextReport report = Rich();
        // The stop leaves CreateReport as an exception and is not turned into an error text.
        EXPECT_THROW(report.CreateReport(input), OperationStopped);
        // Exactly two questions: once the answer is yes the run doesn't ask again.
        EXPECT_EQ(asked, 2);
    }
    EXPECT_EQ(writer_.writes, 0);
    EXPECT_EQ(writer_.prints, 0);
    EXPECT_EQ(writer_.shows, 0);
    // An empty folder also rules out a partial file left behind by either run.
    EXPECT_TRUE(fs::is_empty(out_));
}

// Items left out of a report run from the menu are named in a warning before the report is
// shown; a batch only logs them.
TEST_F(ReportRunsTest, ItemsLeftOutAreWarnedOutsideBatchesAndTheRestIsWritten) {
    StoreDefinition("R", {{"actNoSuchThing", "", ""}, {"actConfigurePeakList", "Gone", ""}, {"actReportHistory", "", ""}},
                    "Out", /*Show=*/true);
    test::ReportDocument doc(3);
    // Two messages joined by a semicolon with none at the end, as the box shows them; the log has
    // one more at its end.
    const std::string lines = "\"actNoSuchThing\" not executed, UConversion: Report action string invalid!;"
                              "Configure Peak List: \"Gone\" not executed, parameter set not found";
    // Here the batch goes first, so the single box counted after the loop can come from either
    // run; the ItemsLeftOut rule allows it from the menu run alone.
    for (bool batch : {true, false}) {
        TRichTextReport report = Rich();
        report.CreateReport(doc.Input("R", batch));
        EXPECT_EQ(report.ErrorText(), lines + ";");
    }
    const auto boxes = notifier_.Messages(MsgKind::Warning);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, lines);
    EXPECT_EQ(writer_.writes, 2);
    EXPECT_EQ(writer_.shows, 1);
    // The menu run saved too, next to the batch's quartz.RTF, although two of the three items were
    // left out.
    EXPECT_TRUE(fs::exists(out_ + "/quartz_1.RTF"));
}

// What the Word services were asked to do, together with the failures a test can switch on.
struct WordCalls {
    std::vector<fs::path> written;
    std::vector<fs::path> opened;
    // The sequence of the latest Write call, recorded before the failure check and so set by a
    // failing write as well.
    TReportSequence last;
    bool fail = false;
    std::string openError;  // not empty: the desktop cannot open the document, for this reason
};

class WordReportTest : public ReportRunsTest {
protected:
    WordCalls calls_;
    std::string template_ = config_.Path("Report.ott");
    // The base SetUp has to run too, as it makes the output folder and the "Out" set. The
    // template's content doesn't matter, since Detect is replaced; the file just has to exist.
    void SetUp() override {
        ReportRunsTest::SetUp();
        std::ofstream(template_) << "zip";
    }
    // Builds a report whose template is taken to be of the given kind. The services read calls_
    // when they are called, so a failure may be switched on at any time before the run.
    TWordReport Word(TWordTemplateKind kind = TWordTemplateKind::OpenDocument) {
        WordReportServices s;
        s.Detect = [kind](const fs::path&) { return kind; };
        s.Write = [this](const fs::path&, const TReportSequence& seq, const fs::path& target) {
            calls_.last = seq;
            if (calls_.fail) return TWordWriteResult{false, "damaged template XML"};
            calls_.written.push_back(target);
            // A real file is made, so that later runs in the test see the name as taken.
            std::ofstream(target) << "doc";
            return TWordWriteResult{true, ""};
        };
        s.OpenWithDesktop = [this](const fs::path& p, std::string* error) {
            calls_.opened.push_back(p);
            // The caller may pass no place for the reason, so the pointer is checked before it is
            // written.
            if (error) *error = calls_.openError;
            return calls_.openError.empty();
        };
        // The temporary folder is apart from out_, so a test can tell an unsaved copy from a saved
        // report by its path.
        s.TemporaryFolder = config_.Folder();
        s.LastDirectory = config_.Folder();
        return TWordReport(s);
    }
};

TEST_F(WordReportTest, TemplateProblemsStopTheRunWithTheirLine) {
    struct Case {
        std::string templ;
        TWordTemplateKind kind;
        std::string line;
    };
    const std::string missing = config_.Path("gone.ott");
    // No template named, a template that isn't there, and a file that is there but of no known
    // kind; each ends the run with its own line.
    for (const Case& c : {Case{"", TWordTemplateKind::OpenDocument, "No MS Word Template specified.;"},
                          Case{missing, TWordTemplateKind::OpenDocument, "MS Word Template: \"" + missing + "\" not found;"},
                          Case{template_, TWordTemplateKind::None,
                               "MS Word Template: \"" + template_ +
                                   "\" is neither an OpenDocument nor an Office Open XML template, nothing written;"}}) {
        StoreDefinition("W", {{"actConfigurePeakList", "Default", "Bookmark1"}}, "Out", true, false, true, c.templ);
        TWordReport report = Word(c.kind);
        // The temporary document lives until the end of this statement. That is needed, as the
        // input points to its history and candidates.
        report.CreateReport(test::ReportDocument(2).Input("W", true));
        EXPECT_TRUE(report.Error());
        EXPECT_EQ(report.ErrorText(), c.line);
    }
    EXPECT_TRUE(calls_.written.empty());
    EXPECT_TRUE(calls_.opened.empty());
    EXPECT_TRUE(notifier_.Messages(MsgKind::Warning).empty());  // batch runs show no box
}

TEST_F(WordReportTest, SavedDocumentTakesTheKindsExtensionAndOpensOnlyOutsideBatches) {
    // Two items with different bookmarks, so the sequence handed to the writer shows both that
    // nothing is lost and which content belongs to which bookmark.
    StoreDefinition("W", {{"actConfigurePeakList", "Default", "Bookmark3"}, {"actReportHistory", "", "Bookmark5"}}, "Out",
                    true, false, true, template_);
    test::ReportDocument doc(2);
    doc.History = {"Open;"};
    TWordReport report = Word(TWordTemplateKind::OfficeOpenXml);
    report.CreateReport(doc.Input("W", true));
    EXPECT_FALSE(report.Error()) << report.ErrorText();
    // The extension follows the detected kind and not the ".ott" of the template's name.
    ASSERT_EQ(calls_.written, std::vector<fs::path>{out_ + "/quartz.DOCX"});
    EXPECT_TRUE(calls_.opened.empty());
    ASSERT_EQ(calls_.last.Items.size(), 2u);
    EXPECT_EQ(calls_.last.Items[0].Bookmark, "Bookmark3");
    // The peak list starts with its table, since the Word form has no heading block.
    EXPECT_EQ(calls_.last.Items[0].Blocks.at(0).Kind, TReportBlockKind::Table);

    TWordReport shown = Word();
    shown.CreateReport(doc.Input("W", false));
    EXPECT_EQ(calls_.written.back(), fs::path(out_ + "/quartz.ODT"));  // another kind, another name
    // The batch run wrote quartz.DOCX without opening it, so the one document opened is that of
    // the menu run.
    EXPECT_EQ(calls_.opened, std::vector<fs::path>{out_ + "/quartz.ODT"});
}

TEST_F(WordReportTest, PrintHasNothingToPrintThroughAndAnUnsavedShownReportOpensATemporaryCopy) {
    // Show and print are on but save is off, so the document has no place in the output folder and
    // still has to be opened.
    StoreDefinition("W", {{"actReportHistory", "", "Bookmark5"}}, "Out", true, true, /*Save=*/false, template_);
    test::ReportDocument doc;
    TWordReport report = Word();
    report.CreateReport(doc.Input("W"));
    EXPECT_TRUE(report.Error());
    EXPECT_EQ(report.ErrorText(), "MS Word Report: not printed, there is no word processor to print through;");
    const auto boxes = notifier_.Messages(MsgKind::Warning);  // asked for from the menu: said at once
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "MS Word Report: not printed, there is no word processor to print through");
    // Cleared so that the check after the batch counts the batch's own boxes and not the one
    // above.
    notifier_.Clear();
    TWordReport batch = Word();
    batch.CreateReport(doc.Input("W", true));
    EXPECT_EQ(batch.ErrorText(), report.ErrorText());
    EXPECT_TRUE(notifier_.Messages(MsgKind::Warning).empty());
    ASSERT_EQ(calls_.opened.size(), 1u);
    // The copy carries the name the scan would have given it, in the temporary folder. The one
    // entry comes from the menu run; the batch opened nothing.
    EXPECT_EQ(calls_.opened[0], fs::path(config_.Folder()) / "quartz.ODT");
    EXPECT_FALSE(fs::exists(out_ + "/quartz.ODT"));
}

// A shown report that the desktop cannot open would otherwise leave the user with nothing at all.
TEST_F(WordReportTest, ShownReportThatCannotBeOpenedIsLoggedAndWarned) {
    StoreDefinition("W", {{"actReportHistory", "", "Bookmark5"}}, "Out", true, false, true, template_);
    // The reason is passed on unchanged, so both the log and the box have to show this very text.
    calls_.openError = "no application for \"quartz.ODT\"";
    test::ReportDocument doc;
    TWordReport report = Word();
    report.CreateReport(doc.Input("W"));
    EXPECT_TRUE(report.Error());
    EXPECT_EQ(report.ErrorText(), calls_.openError + ";");
    const auto boxes = notifier_.Messages(MsgKind::Warning);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, calls_.openError);
    EXPECT_EQ(calls_.written, std::vector<fs::path>{out_ + "/quartz.ODT"});  // the saved file stays
}

// The writer's reason is added after the file's path, and Show is on, so an empty list of opened
// files means that the failed write prevented it.
TEST_F(WordReportTest, FailedWriteIsLoggedNamingTheFileAndNothingOpens) {
    StoreDefinition("W", {{"actReportHistory", "", "Bookmark5"}}, "Out", true, false, true, template_);
    calls_.fail = true;
    TWordReport report = Word();
    test::ReportDocument doc;
    report.CreateReport(doc.Input("W"));
    EXPECT_TRUE(report.Error());
    // rfind with position 0 can match at the very start alone, so this is a test for the beginning
    // of the text.
    EXPECT_EQ(report.ErrorText().rfind("Save Report: \"" + out_ + "/quartz.ODT\" damaged template XML;", 0), 0u)
        << report.ErrorText();
    EXPECT_TRUE(calls_.opened.empty());
}

// A report that cannot be saved (its folder is gone, the file cannot be written) is still shown;
// outside batches an error box says it was not saved, in a batch only the log does.
TEST_F(WordReportTest, UnsavedReportIsReportedOutsideBatches) {
    // Never created, which is what makes saving into it fail.
    const std::string gone = config_.Path("NoSuchFolder");
    StoreSaveAs("Gone", gone);
    StoreDefinition("RG", {{"actReportHistory", "", ""}}, "Gone", /*Show=*/true);
    StoreDefinition("WG", {{"actReportHistory", "", "Bookmark5"}}, "Gone", true, false, true, template_);
    // Saves into the folder that exists with Show off, so the failing write is the one thing that
    // goes wrong.
    StoreDefinition("WF", {{"actReportHistory", "", "Bookmark5"}}, "Out", false, false, true, template_);
    // The message names the folder with a slash added at its end.
    const std::string missing = "Path: \"" + gone + "/\" not found, file not saved.";
    const std::string unwritable = "Save Report: \"" + out_ + "/quartz.ODT\" damaged template XML";
    // One row per way to fail: no folder for rich text, no folder for Word, and a Word file that
    // can't be written. box is the expected box text; the log has the same text with a semicolon
    // after it.
    struct Case {
        const char* definition;
        bool word, failWrite;
        std::string box;
    } cases[] = {
        {"RG", false, false, missing},
        {"WG", true, false, missing},
        {"WF", true, true, unwritable},
    };
    test::ReportDocument doc;
    for (const Case& c : cases) {
        for (bool batch : {false, true}) {
            // Cleared for each run, so the counts below belong to one definition and one mode.
            notifier_.Clear();
            // A failing write returns before it makes a file, so quartz.ODT stays free and both
            // "WF" runs name it without a serial number.
            calls_.fail = c.failWrite;
            std::string errorText;
            if (c.word) {
                TWordReport report = Word();
                report.CreateReport(doc.Input(c.definition, batch));
                errorText = report.ErrorText();
            } else {
                TRichTextReport report = Rich();
                report.CreateReport(doc.Input(c.definition, batch));
                errorText = report.ErrorText();
            }
            EXPECT_EQ(errorText, c.box + ";") << c.definition;
            // An unsaved report gives a box of kind Error, whereas items left out or a document
            // that can't be opened give a Warning.
            const auto boxes = notifier_.Messages(MsgKind::Error);
            if (batch) {
                EXPECT_TRUE(boxes.empty()) << c.definition;
            } else {
                ASSERT_EQ(boxes.size(), 1u) << c.definition;
                EXPECT_EQ(boxes[0].text, c.box);
            }
        }
    }
}

}  // namespace
}  // namespace qv
