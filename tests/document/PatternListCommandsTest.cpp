// The commands on the accepted-pattern list: remove all, save as subset, load a subset.
#include <fstream>

#include "DocumentFixture.h"
#include "refdb/ReferencePattern.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/Subsets.h"

namespace qv::test {
namespace {

class FakeSubsetUi : public SubsetUi {
public:
    std::optional<std::string> SaveFileName(const std::string&, const std::string& FileName,
                                            const std::string&) override {
        proposed = FileName;
        return saveAs;
    }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return open; }
    std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
        return std::string("Test subset");
    }
    std::optional<TCombineOperator> CombineSubsets(TCombineSubsetsModel&) override { return TCombineOperator::Add; }

    std::optional<std::string> saveAs, open;
    std::string proposed;
};

class PatternListCommandsTest : public DocumentTest {
protected:
    static void Accept(Document& d, const std::string& code) {
        TAcceptedPattern entry;
        entry.Pattern = NewReferencePattern();
        entry.Pattern->SetReferenceCode(code);
        d.SearchParameter.Patterns.push_back(std::move(entry));
    }
};

TEST_F(PatternListCommandsTest, RemoveAllPatternsTakesAnUndoStepAndLogsOnlyWhenThereWereAny) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("A.RD", 10, 0.02f, 50);
    c->RemoveAllPatterns();
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    Accept(d, "00-002-0318");
    Accept(d, "00-046-1212");
    d.SearchParameter.TMAX = 70;
    c->RemoveAllPatterns();
    EXPECT_TRUE(d.SearchParameter.Patterns.empty());
    EXPECT_EQ(d.SearchParameter.TMAX, 70);  // the range stays
    ASSERT_FALSE(d.FileInfo.PROCESSLOG.empty());
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.back().starts_with("Remove All Patterns;")) << d.FileInfo.PROCESSLOG.back();
    EXPECT_EQ(d.UndoStack[0].Caption.str(), "Remove All Patterns");
    EXPECT_TRUE(d.Modified);
}

TEST_F(PatternListCommandsTest, SaveAsSubsetWritesTheCodesUnderTheScanName) {
    auto c = NewDocument();
    Document& d = c->Doc();
    d.Scans[0] = MakeScan("A.RD", 10, 0.02f, 50);
    Accept(d, "00-046-1212");
    Accept(d, "00-002-0318");
    FakeSubsetUi ui;
    c->SavePatternListAsSubset(ui);  // cancelled
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.empty());
    ui.saveAs = Out("list.SUB");
    c->SavePatternListAsSubset(ui);
    EXPECT_EQ(ui.proposed.find("A"), 0u);
    ASSERT_TRUE(Exists(Out("list.SUB")));
    std::ifstream in(Out("list.SUB"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_LT(text.find("0318"), text.find("1212"));  // sorted
    EXPECT_TRUE(d.FileInfo.PROCESSLOG.back().starts_with("Save pattern list as subset;"));
}

TEST_F(PatternListCommandsTest, LoadSubsetCancelledChangesNothing) {
    auto c = NewDocument();
    FakeSubsetUi ui;
    TReferenceDatabase db;
    EXPECT_FALSE(c->LoadSubsetToPatternList(ui, db));
    EXPECT_TRUE(c->Doc().FileInfo.PROCESSLOG.empty());
    EXPECT_FALSE(c->Doc().CanUndo());
}

}  // namespace
}  // namespace qv::test
