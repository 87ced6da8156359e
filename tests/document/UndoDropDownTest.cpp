/*
 * Builds a document with four undoable edits and checks the rows shown for a pointed-at entry, the
 * steps taken when an entry is chosen, and the list a tag picks. Each edit sets the peak count to
 * its own number, so that count tells which step an undo or redo has reached.
 */
#include "document/UndoDropDown.h"

#include "DocumentFixture.h"

namespace qv {
namespace {

using test::DocumentTest;

class UndoDropDown : public DocumentTest {
protected:
    // Four edits, each changing the peak count to its number.
    std::unique_ptr<DocumentController> FourSteps() {
        auto c = NewDocument();
        for (int i = 1; i <= 4; ++i) {
            // Backed up before the edit, so the snapshot named "step 3" holds a peak count of 2.
            c->DoUndoBackUp("step " + std::to_string(i));
            c->Doc().PeakTable->NOOFPEAKS = i;
        }
        return c;
    }
    static std::vector<std::string> Highlighted(const std::vector<UndoListRow>& rows) {
        std::vector<std::string> out;
        for (const UndoListRow& r : rows)
            if (r.Highlighted) out.push_back(r.Caption);
        return out;
    }
};

TEST_F(UndoDropDown, PointingAtEntryKHighlightsTheKMostRecentStepsAndCountsThem) {
    auto c = FourSteps();
    const auto entries = FillUndoList(*c, UndoListKind::Undo);
    // Four steps, newest first, and the count row at the end.
    ASSERT_EQ(entries.size(), 5u);
    auto rows = UndoListRows(entries, UndoListKind::Undo, 3);
    EXPECT_EQ(Highlighted(rows), (std::vector<std::string>{"step 4", "step 3", "step 2"}));
    EXPECT_TRUE(rows.back().CountRow);
    EXPECT_EQ(rows.back().Caption, "Undo 3 Actions");
    EXPECT_EQ(UndoListRows(entries, UndoListKind::Undo, 1).back().Caption, "Undo 1 Action");
    EXPECT_EQ(UndoListRows(entries, UndoListKind::Undo, 2).back().Caption, "Undo 2 Actions");
    // With 0 no step is pointed at, and the count row stays but is blank.
    rows = UndoListRows(entries, UndoListKind::Undo, 0);
    EXPECT_TRUE(Highlighted(rows).empty());
    EXPECT_EQ(rows.back().Caption, "");
}

TEST_F(UndoDropDown, ChoosingEntryKUndoesAndRedoesKStepsAtOnce) {
    auto c = FourSteps();
    Document& d = c->Doc();
    // Three steps back from 4 restores the state saved before "step 2", when the count was 1;
    // redoing two then gives 3.
    ChooseUndoEntry(*c, UndoListKind::Undo, 3);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 1);
    const auto redo = FillUndoList(*c, UndoListKind::Redo);
    EXPECT_EQ(UndoListRows(redo, UndoListKind::Redo, 2).back().Caption, "Redo 2 Actions");
    ChooseUndoEntry(*c, UndoListKind::Redo, 2);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 3);
    // The count row is no step.
    ChooseUndoEntry(*c, UndoListKind::Undo, kUndoCountRowTag);
    EXPECT_EQ(d.PeakTable->NOOFPEAKS, 3);
}

TEST(UndoListTag, TenOpensTheUndoListAnyOtherTagTheRedoList) {
    EXPECT_EQ(UndoListOfTag(10), UndoListKind::Undo);
    EXPECT_EQ(UndoListOfTag(20), UndoListKind::Redo);
    EXPECT_EQ(UndoListOfTag(7), UndoListKind::Redo);
}

}  // namespace
}  // namespace qv
