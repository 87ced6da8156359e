/*
 * Checks combining, exporting and importing of reference code lists without opening a window. A
 * scripted SubsetUi returns preset answers and keeps the arguments it was given, while a notifier
 * installed for the thread does the same for message boxes. The tests set the answers, call the
 * function under test, and then compare the resulting list, the bytes on disk and what the windows
 * were shown. Answers stay in the fake until they are changed or reset, so the order of steps
 * inside a test matters. Files go to the folder of the test's TempConfig.
 */
#include "refdb/Subsets.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/TempConfig.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/UserSettings.h"
#include "refdb/ReferencePattern.h"

namespace qv {
namespace {

// Answers the windows from a script and records what they were shown.
class FakeSubsetUi : public SubsetUi {
public:
    // The preset answers. An empty optional plays the user pressing Cancel, which differs from an
    // empty string: that counts as an answer given.
    std::optional<std::string> saveName, openName, typed;
    std::optional<TCombineOperator> combine;
    std::string lastFilter, lastFileName, lastFolder, lastProposal;
    // A copy of the model last handed to the combine window. It stays empty until that window is
    // asked for, which lets a test prove that it was not.
    std::optional<TCombineSubsetsModel> shown;
    int inputs = 0;

    std::optional<std::string> SaveFileName(const std::string& Filter, const std::string& FileName,
                                            const std::string& Folder) override {
        lastFilter = Filter;
        lastFileName = FileName;
        lastFolder = Folder;
        return saveName;
    }
    std::optional<std::string> OpenFileName(const std::string& Filter, const std::string& Folder) override {
        lastFilter = Filter;
        lastFolder = Folder;
        return openName;
    }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string& Proposal) override {
        ++inputs;
        lastProposal = Proposal;
        return typed;
    }
    std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel& Model) override {
        shown = Model;
        return combine;
    }
};

// Adding 1000 keeps the last part at four digits, so text order equals number order and the list
// comes out sorted, as combining requires. Codes(0, 600) runs from "010001000" to "010001599"
// before the hyphens go in. This holds while from + count stays at or below 9000.
TRefCodeList Codes(int from, int count) {
    TRefCodeList list;
    for (int i = 0; i < count; ++i) list.push_back(HyphenatedCode("01000" + std::to_string(1000 + from + i)));
    return list;
}

class SubsetsTest : public ::testing::Test {
protected:
    test::TempConfig config_;
    RecordingNotifier notifier_;
    // Declared after notifier_, which it refers to: members are destroyed in reverse order, so the
    // installation ends before the notifier does.
    ScopedThreadNotifier install_{notifier_};
    FakeSubsetUi ui_;
};

// Without a hyphen, six digits pass while five ("05049") and seven ("0504900") fail. With a
// hyphen, the accepted texts have one or two digits before it; "123-45" is six characters long and
// still fails, because three digits precede the hyphen.
TEST_F(SubsetsTest, IsOldPDFNumber) {
    const struct {
        const char* text;
        bool old;
    } cases[] = {{"050490", true},  {"5-490", true},   {"05-0490", true},  {"-5490", false}, {"123-4567", false},
                 {"05049", false},  {"0504900", false}, {"5490-", false},   {"5-4-90", false}, {"05a490", false},
                 {"123-45", false}};
    for (const auto& c : cases) EXPECT_EQ(IsOldPDFNumber(c.text), c.old) << c.text;
}

TEST_F(SubsetsTest, CombiningIntoAnEmptyTargetHonoursTheMaximum) {
    const TRefCodeList codes = Codes(0, 600);
    TRefCodeList target;
    notifier_.Answer(mbOK);
    // 600 codes against a maximum of 500 raise the question. OK loads the first 500, so the last
    // one taken is codes[499].
    ASSERT_TRUE(CombineSubsetsToTarget(ui_, 500, codes, target));
    ASSERT_EQ(target.size(), 500u);
    EXPECT_EQ(target.back(), codes[499]);
    ASSERT_EQ(notifier_.MessageTexts().size(), 1u);
    // The text is compared exactly, including the bare carriage return that breaks the line inside
    // the message.
    EXPECT_EQ(notifier_.MessageTexts()[0],
              "The number of selected patterns is 600. This exceeds the maximum number of\rpatterns that can be loaded "
              "into the pattern list. Load the first 500 Patterns?");

    TRefCodeList other;
    notifier_.Answer(mbCancel);
    // Cancel returns false and leaves the target empty, rather than loading a shortened list.
    EXPECT_FALSE(CombineSubsetsToTarget(ui_, 500, codes, other));
    EXPECT_TRUE(other.empty());
    // The maximum is inclusive: 600 codes with a maximum of 600 all go in.
    EXPECT_TRUE(CombineSubsetsToTarget(ui_, 600, codes, other));
    EXPECT_EQ(other.size(), 600u);
    EXPECT_FALSE(ui_.shown.has_value());  // an empty target is filled without the window

    TRefCodeList unsorted = {"b", "a"};
    // The lists have to arrive in ascending order. A descending one raises an assertion instead of
    // giving a wrong result.
    EXPECT_THROW(CombineSubsetsToTarget(ui_, 5, unsorted, other), AssertionFailure);
}

// The two lists share "c" and "d", so the four operators give four different results and a mix-up
// between them would show.
TEST_F(SubsetsTest, CombineChoices) {
    const TRefCodeList target = {"a", "b", "c", "d"};
    const TRefCodeList fresh = {"c", "d", "e"};
    const struct {
        TCombineOperator op;
        TRefCodeList result;
    } cases[] = {{TCombineOperator::Add, {"a", "b", "c", "d", "e"}},
                 {TCombineOperator::Intersect, {"c", "d"}},
                 {TCombineOperator::Subtract, {"a", "b"}},
                 {TCombineOperator::Replace, {"c", "d", "e"}}};
    for (const auto& c : cases) {
        // The call changes its target, so each operator needs a new copy to start from.
        TRefCodeList t = target;
        ui_.combine = c.op;
        EXPECT_TRUE(CombineSubsetsToTarget(ui_, 100, fresh, t));
        EXPECT_EQ(t, c.result);
    }
    ASSERT_TRUE(ui_.shown.has_value());
    // The model kept is the one from the last pass, yet it carries the counts for the other
    // operators as well. Add gives 4 + 3 - 2 shared = 5 codes, Replace the 3 new ones.
    EXPECT_EQ(ui_.shown->Count(TCombineOperator::Add), 5);
    EXPECT_EQ(ui_.shown->Count(TCombineOperator::Replace), 3);

    // Cancel leaves the target as it was.
    TRefCodeList t = target;
    ui_.combine.reset();
    EXPECT_FALSE(CombineSubsetsToTarget(ui_, 100, fresh, t));
    EXPECT_EQ(t, target);
    // Replace with more than the maximum: the question; Cancel keeps the target too.
    ui_.combine = TCombineOperator::Replace;
    notifier_.Answer(mbCancel);
    // Three new codes exceed the maximum of 2. The window has already answered Replace here, so
    // the refusal comes from the message box.
    EXPECT_FALSE(CombineSubsetsToTarget(ui_, 2, fresh, t));
    EXPECT_EQ(t, target);
}

TEST_F(SubsetsTest, CombineWindowRules) {
    // With a limit of 500, the 600 codes of Add are too many, while 20 for Intersect and 480 for
    // Subtract fit. Replace would give 700 and remains available all the same, since its excess is
    // settled by a question later.
    TCombineSubsetsModel model(500, 600, 20, 480, 700);
    EXPECT_EQ(model.GetOperator(), TCombineOperator::Replace);
    EXPECT_TRUE(model.OkEnabled());
    EXPECT_FALSE(model.IsEnabled(TCombineOperator::Add));
    EXPECT_TRUE(model.IsEnabled(TCombineOperator::Intersect));
    EXPECT_TRUE(model.IsEnabled(TCombineOperator::Subtract));
    EXPECT_TRUE(model.IsEnabled(TCombineOperator::Replace));  // never disabled
    // A click on a disabled operator is ignored and the earlier choice stands.
    model.Click(TCombineOperator::Add);
    EXPECT_EQ(model.GetOperator(), TCombineOperator::Replace);
    model.Click(TCombineOperator::Subtract);
    EXPECT_EQ(model.GetOperator(), TCombineOperator::Subtract);
}

// One file goes through a first export, a merge and cancelled steps. The later blocks build on the
// files the earlier ones wrote, so they cannot be reordered.
TEST_F(SubsetsTest, ExportWritesAndMergesSubFiles) {
    const std::string file = config_.Path("quartz.SUB");
    std::string folder = "/data/";
    ui_.saveName = file;
    ui_.typed = "Silica phases";
    // The proposed name is the document path with its extension exchanged: "/data/scan.raw" gives
    // "/data/scan.SUB". An empty path, as in the next export, gives "Untitled.SUB". The folder
    // argument is updated to that of the chosen file.
    ASSERT_TRUE(ExportSubset(ui_, folder, "/data/scan.raw", {"00-005-0490", "00-046-1045"}));
    EXPECT_EQ(ui_.lastFileName, "/data/scan.SUB");
    EXPECT_EQ(ui_.lastFolder, "/data/");
    EXPECT_EQ(ui_.lastFilter, "Pattern Subset (*.SUB)|*.SUB|All files (*.*)|*.*");
    EXPECT_EQ(folder, config_.Folder());
    EXPECT_EQ(test::ReadFileBytes(file), "Description: Silica phases\r\n00-005-0490\r\n00-046-1045\r\n");

    // Into the existing file, subtracting: the description is proposed again.
    ui_.combine = TCombineOperator::Subtract;
    ui_.typed = "Silica without quartz";
    // The codes given are taken away from those in the file: the two stored ones minus
    // "00-046-1045" leave "00-005-0490". The proposed description is read back from the file as
    // well.
    ASSERT_TRUE(ExportSubset(ui_, folder, "", {"00-046-1045"}));
    EXPECT_EQ(ui_.lastFileName, "Untitled.SUB");
    EXPECT_EQ(ui_.lastProposal, "Silica phases");
    EXPECT_EQ(test::ReadFileBytes(file), "Description: Silica without quartz\r\n00-005-0490\r\n");

    // A cancelled description writes nothing; a name without extension gets ".SUB".
    ui_.typed.reset();
    ui_.saveName = config_.Path("other");
    EXPECT_FALSE(ExportSubset(ui_, folder, "", {"00-001-0001"}));
    EXPECT_FALSE(std::filesystem::exists(config_.Path("other.SUB")));
    // An empty description is accepted and the file is written, with nothing after "Description:
    // ".
    ui_.typed = "";
    EXPECT_TRUE(ExportSubset(ui_, folder, "", {"00-001-0001"}));
    EXPECT_EQ(test::ReadFileBytes(config_.Path("other.SUB")), "Description: \r\n00-001-0001\r\n");
    // The same name without extension again: the existing file is combined with, not replaced.
    ui_.combine = TCombineOperator::Add;
    ui_.typed = "two";
    EXPECT_TRUE(ExportSubset(ui_, folder, "", {"00-002-0002"}));
    ASSERT_TRUE(ui_.shown.has_value());
    // One stored code plus one new code makes 2. This shows that ".SUB" is added before the check
    // for an existing file; otherwise no combine window would appear.
    EXPECT_EQ(ui_.shown->Count(TCombineOperator::Add), 2);
    EXPECT_EQ(test::ReadFileBytes(config_.Path("other.SUB")), "Description: two\r\n00-001-0001\r\n00-002-0002\r\n");
    ui_.combine.reset();
    // Cancelling the combine window leaves the file byte for byte as it was.
    EXPECT_FALSE(ExportSubset(ui_, folder, "", {"00-003-0003"}));
    EXPECT_EQ(test::ReadFileBytes(config_.Path("other.SUB")), "Description: two\r\n00-001-0001\r\n00-002-0002\r\n");

    TSearchParameter list;
    // Given in descending order on purpose: the export of a pattern list has to sort the codes,
    // and the file below shows them ascending.
    for (const char* code : {"00-046-1045", "00-005-0490"}) {
        TAcceptedPattern item;
        item.Pattern = NewReferencePattern();
        item.Pattern->SetReferenceCode(code);
        list.Patterns.push_back(std::move(item));
    }
    ui_.saveName = config_.Path("list.SUB");
    ui_.typed = "list";
    EXPECT_TRUE(ExportPatternListAsSubset(ui_, folder, "", list));
    EXPECT_EQ(test::ReadFileBytes(config_.Path("list.SUB")), "Description: list\r\n00-005-0490\r\n00-046-1045\r\n");
}

TEST_F(SubsetsTest, TheFileDialogsStartInTheFolderGivenAndMoveIt) {
    // Set to a folder that neither dialog should use. The last check shows that importing and
    // exporting leave this setting alone and work on the folder passed in.
    GetUserSettings().LastDirectory = "/program/folder";
    test::WriteFileBytes(config_.Path("a.sub"), "Description: a\r\n00-005-0490\r\n");
    std::string folder = "/documents";
    TRefCodeList list;
    ui_.openName = config_.Path("a.sub");
    ASSERT_TRUE(ImportSubset(ui_, folder, list));
    EXPECT_EQ(ui_.lastFolder, "/documents");
    // The folder is passed by reference and comes back as that of the chosen file, with a trailing
    // slash.
    EXPECT_EQ(folder, std::filesystem::path(config_.Path("a.sub")).parent_path().string() + "/");

    folder = "/exports";
    ui_.saveName = config_.Path("b.sub");
    ui_.typed = "b";
    ASSERT_TRUE(ExportSubset(ui_, folder, "", {"00-005-0490"}));
    EXPECT_EQ(ui_.lastFolder, "/exports");
    EXPECT_EQ(folder, std::filesystem::path(config_.Path("b.sub")).parent_path().string() + "/");
    EXPECT_EQ(GetUserSettings().LastDirectory, "/program/folder");
}

TEST_F(SubsetsTest, ImportNormalisesOldNumbers) {
    std::string folder;
    TRefCodeList list = {"x"};
    // An older .SUB file with old numbers (7 characters with "-", or 6 digits).
    test::WriteFileBytes(config_.Path("old.sub"), "Description: old\r\n05-0490\r\n750001\r\n02-0318\r\n");
    ui_.openName = config_.Path("old.sub");
    ASSERT_TRUE(ImportSubset(ui_, folder, list));
    // Importing replaces the list, so "x" is gone, and the result is sorted. "05-0490" becomes
    // "00-005-0490" and "750001" becomes "01-075-0001".
    EXPECT_EQ(list, (TRefCodeList{"00-002-0318", "00-005-0490", "01-075-0001"}));
    EXPECT_EQ(ui_.lastFilter,
              "Pattern Subset (*.SUB)|*.SUB|PDF Win Subset (*.SEA)|*.SEA|All files (*.*)|*.*");

    // The first line announces five codes and may be padded with blanks. Text after a code is
    // dropped, as in "05-0490xx"; "000461045" only gets its hyphens; "ABC" is taken as it stands.
    test::WriteFileBytes(config_.Path("win.SEA"),
                         "         5\r\n020318\r\n01-075-0001 quartz\r\n05-0490xx\r\n000461045\r\nABC\r\n");
    ui_.openName = config_.Path("win.SEA");
    ASSERT_TRUE(ImportSubset(ui_, folder, list));
    EXPECT_EQ(list, (TRefCodeList{"00-002-0318", "00-005-0490", "00-046-1045", "01-075-0001", "ABC"}));

    // Ten announced, eight present.
    std::string short8 = "10\r\n";
    for (int i = 0; i < 8; ++i) short8 += "00-000-000" + std::to_string(i) + "\r\n";
    test::WriteFileBytes(config_.Path("short.sea"), short8);
    TRefCodeList kept = {"keep"};
    // A count that does not match refuses the whole file, and the caller's list keeps its old
    // content instead of the eight codes read.
    EXPECT_FALSE(ImportSEA(kept, config_.Path("short.sea")));
    EXPECT_EQ(kept, TRefCodeList{"keep"});
    test::WriteFileBytes(config_.Path("bad.sea"), "1\r\n05-04x0\r\n");
    EXPECT_FALSE(ImportSEA(kept, config_.Path("bad.sea")));
    test::WriteFileBytes(config_.Path("count.sea"), "many\r\n");
    // A first line that is no number is an exception, not a false result with a message.
    EXPECT_THROW(ImportSEA(kept, config_.Path("count.sea")), ConvertError);
    EXPECT_FALSE(ImportSEA(kept, config_.Path("missing.sea")));

    ui_.openName = config_.Path("codes.txt");
    test::WriteFileBytes(config_.Path("codes.txt"), "x\r\n");
    EXPECT_FALSE(ImportSubset(ui_, folder, kept));
    ui_.openName.reset();
    EXPECT_FALSE(ImportSubset(ui_, folder, kept));
    const std::vector<std::string> messages = notifier_.MessageTexts();
    // The four messages come from the short file, the bad code, the missing file and the unknown
    // extension, in that order. The count line that threw and the cancelled dialog add none.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], "Number of Reference codes found in SEA file not correct.");
    EXPECT_EQ(messages[1], "No Reference codes found in SEA file.");
    EXPECT_EQ(messages[3], "File format unknown. Nothing imported!");
}

TEST_F(SubsetsTest, SubsetFilesReadAlikeWhateverTheirLineEnds) {
    // Lines ended by CR alone (classic Mac OS), mixed ends, a byte order mark, no final end.
    struct Case {
        const char* name;
        std::string sub, sea;
    };
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows: joined to "Description", the "D" would become part of the last escape.
    const std::vector<Case> cases = {
        {"CR", "Description: d\r00-005-0490\r01-075-0001\r", "         2\r020318\r01-075-0001 quartz\r"},
        {"mixed", "Description: d\n00-005-0490\r\n01-075-0001\r", "         2\r020318\n01-075-0001 quartz\r\n"},
        {"mark, no final end", "\xEF\xBB\xBF" "Description: d\r00-005-0490\r01-075-0001",
         "\xEF\xBB\xBF" "         2\r020318\r01-075-0001 quartz"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since the loop runs the same checks for each.
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(config_.Path("list.SUB"), c.sub);
        test::WriteFileBytes(config_.Path("list.SEA"), c.sea);
        TRefCodeList sub, sea;
        ASSERT_TRUE(ReadSubsetFile(config_.Path("list.SUB"), sub));
        EXPECT_EQ(sub, (TRefCodeList{"00-005-0490", "01-075-0001"}));
        ASSERT_TRUE(ReadSubsetFile(config_.Path("list.SEA"), sea));
        // The count in the first line has to be read in spite of a byte order mark in front of it.
        EXPECT_EQ(sea, (TRefCodeList{"00-002-0318", "01-075-0001"}));
    }
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

}  // namespace
}  // namespace qv
