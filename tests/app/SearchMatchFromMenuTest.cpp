// Analysis > Search-Match... on CORUNDUM.RD after Treatment > Search Peaks..., driven through the real menu
// action and the real dialog offscreen, against the example database the program finds by
// default: search, OK, accept, undo, cancel, identification, a restriction set and a subset, and
// the dialog going with its document.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../common/EventLoopWait.h"
#include "../refdb/SearchMatchDocument.h"
#include "ShellFixture.h"
#include "MenuCommands.h"
#include "core/UserSettings.h"
#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "core/Elements.h"
#include "core/ListCells.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/Restrictions.h"
#include "ui/common/QtText.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/refdb/SearchMatchDialog.h"
#include "treatments/Treatment.h"
#include "treatments/TreatmentClasses.h"
#include "ui/treatments/TreatmentDialog.h"
#include "ui/treatments/TreatmentDialogs.h"

namespace qv::test {
namespace {

// The visible candidates of the document, best first.
std::vector<const TCandidate*> Visible(const Document& doc) {
    std::vector<const TCandidate*> list;
    for (std::int32_t i = 0; i < doc.Candidates.GetNoOfCandidates(); ++i)
        if (!doc.Candidates.Items(i).Hidden && doc.Candidates.Items(i).Pattern) list.push_back(&doc.Candidates.Items(i));
    std::stable_sort(list.begin(), list.end(), [](const TCandidate* a, const TCandidate* b) { return a->Score > b->Score; });
    return list;
}

std::string Mineral(const TCandidate& c) { return c.Pattern->GetMineralName(); }

class SearchMatchFromMenu : public ShellFixture {
protected:
    // The treatments bound to their actions, with their windows, as the program's start leaves
    // them.
    SearchMatchFromMenu() {
        TTreatment::FreeTreatmentClassList();
        RegisterTreatmentClasses();
        TTreatment::ConnectSubClassesToActions(RegisteredTreatmentActions());
        RegisterTreatmentDialogs();
    }
    ~SearchMatchFromMenu() override {
        for (DocumentWindow* w : main_.DocumentWindows()) w->Controller().Doc().Modified = false;
        main_.MdiArea().closeAllSubWindows();
        // The dialog's opening and closing frames have flown and gone.
        RunEventLoopUntil([] {
            const QWidgetList tops = QApplication::topLevelWidgets();
            return std::none_of(tops.begin(), tops.end(), [](QWidget* w) { return w->objectName() == "treatmentAnimation"; });
        });
    }

    // CORUNDUM.RD in a new document window, after a peak search when Peaks.
    DocumentWindow& Open(bool Peaks = true) {
        main_.show();
        main_.OpenFile(Scan("CORUNDUM.RD"));
        DocumentWindow* w = main_.ActiveDocumentWindow();
        EXPECT_NE(w, nullptr);
        Document& doc = w->Controller().Doc();
        if (Peaks) {
            // Treatment > Search Peaks...: its dialog opens without waiting; Accept runs the
            // search and hands the peaks to the document, which tells its search-match driver.
            Trigger(main_, "actSearchPeaks");
            TreatmentDialog* search = nullptr;
            EXPECT_TRUE(RunEventLoopUntil([&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<TreatmentDialog*>(top); d && d->isVisible()) search = d;
                return search != nullptr;
            }));
            if (search == nullptr) return *w;
            // "Search" shows the peaks of a trial; "Accept" takes them.
            auto* run = search->findChild<QPushButton*>("cmdAction");
            auto* accept = search->findChild<QPushButton*>("cmdAccept");
            EXPECT_TRUE(run && accept);
            if (!run || !accept) return *w;
            QTest::mouseClick(run, Qt::LeftButton);
            EXPECT_TRUE(RunEventLoopUntil([&] { return accept->isEnabled(); }));
            QTest::mouseClick(accept, Qt::LeftButton);
            EXPECT_TRUE(RunEventLoopUntil([&] { return !doc.Busy() && doc.PeakTable->NOOFPEAKS > 20; }));
            EXPECT_GT(doc.PeakTable->NOOFPEAKS, 20);
        }
        return *w;
    }

    // Analysis > Search-Match...: the dialog the document window shows.
    TfrmSearchMatch* OpenDialog(DocumentWindow& w) {
        Trigger(main_, "actSearchMatch");
        TfrmSearchMatch* dialog = w.SearchMatchDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        return dialog;
    }

    TfrmMain main_;  // without /Q: the program must not end at its first show
};

// Search, OK: one undo step "Search-Match" and corundum the best candidate, with its score in the
// candidate pane; accepting it from the pane and two undos give back the lists from before;
// Search then Cancel adds no undo step and leaves the lists as they were.
TEST_F(SearchMatchFromMenu, SearchOkAcceptUndoAndCancel) {
    DocumentWindow& w = Open();
    Document& doc = w.Controller().Doc();
    const std::string undoBefore = doc.UndoStack[0].Caption;
    ASSERT_EQ(doc.Candidates.GetNoOfCandidates(), 0);

    TfrmSearchMatch* dialog = OpenDialog(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(doc.Busy());
    EXPECT_TRUE(dialog->SearchButton()->isEnabled());
    EXPECT_FALSE(dialog->AcceptButton()->isEnabled());
    EXPECT_EQ(dialog->CloseButton()->text(), "Cancel");
    // Filled from the stored set: no "Untitled" until the user changes something.
    EXPECT_EQ(dialog->FobjParameterSets->GetCurrentName(), "Default");
    EXPECT_TRUE(dialog->AutoResidueBox()->isEnabled());
    dialog->IdentifyBox()->click();
    EXPECT_FALSE(dialog->AutoResidueBox()->isEnabled());
    EXPECT_EQ(dialog->FobjParameterSets->GetCurrentName(), "Untitled");
    dialog->IdentifyBox()->click();
    EXPECT_TRUE(dialog->AutoResidueBox()->isEnabled());

    // During the run neither the dialog nor its document closes.
    TSearchMatch& driver = *w.Controller().SearchMatch();
    bool dialogClosedInRun = true, documentClosedInRun = true;
    test::RecordingObserver searchStart;
    searchStart.Next = driver.Observer;
    searchStart.Started = [&](TSearchMatch&, SearchMatchObserver::Step Which) {
        if (Which != SearchMatchObserver::Step::Search) return;
        dialogClosedInRun = dialog->close();
        documentClosedInRun = w.parentWidget()->close();
    };
    driver.Observer = &searchStart;
    Shot(dialog, "searchmatch-dialog");
    dialog->SearchButton()->click();
    driver.Observer = searchStart.Next;
    Shot(dialog, "searchmatch-dialog-searched");
    Shot(&w, "searchmatch-candidates");
    EXPECT_FALSE(dialogClosedInRun);
    EXPECT_FALSE(documentClosedInRun);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->AcceptButton()->isEnabled());
    EXPECT_TRUE(dialog->CloseButton()->isEnabled());
    dialog->AcceptButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(doc.Busy());
    EXPECT_EQ(doc.UndoStack[0].Caption, "Search-Match");
    main_.Commands().UpdateAll();
    EXPECT_TRUE(main_.Commands().Action("actUndo")->text().contains("Search-Match"));

    const std::vector<const TCandidate*> found = Visible(doc);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(Mineral(*found[0]), "Corundum");
    EXPECT_GT(found[0]->Score, 0);
    TSortGrid& grid = w.Panes().Grid(ListKind::Candidate);
    ASSERT_GE(grid.RowCount(), 2);
    bool named = false, scored = false;
    for (int c = 0; c < grid.ColCount(); ++c) {
        named |= grid.Cells(c, 1).contains("Corundum");
        scored |= grid.Cells(c, 1) == Q(ScoreCellText(found[0]->Score));
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(scored);

    // "Accept Candidate" on the first row.
    grid.MoveToCell(1, 1);
    {
        std::unique_ptr<QMenu> menu(w.Panes().CreatePopup(ListKind::Candidate));
        QAction* accept = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "Accept Candidate") accept = a;
        ASSERT_NE(accept, nullptr);
        ASSERT_TRUE(accept->isEnabled());
        accept->trigger();
    }
    ASSERT_EQ(doc.SearchParameter.Patterns.size(), 1u);
    EXPECT_EQ(doc.SearchParameter.Patterns[0].Pattern->GetMineralName(), "Corundum");
    Shot(&w, "searchmatch-accepted");

    Trigger(main_, "actUndo");
    EXPECT_TRUE(doc.SearchParameter.Patterns.empty());
    EXPECT_FALSE(Visible(doc).empty());
    Trigger(main_, "actUndo");
    EXPECT_TRUE(doc.SearchParameter.Patterns.empty());
    EXPECT_EQ(doc.Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(doc.UndoStack[0].Caption, undoBefore);

    // Cancel takes the run back and writes no undo step.
    ASSERT_EQ(OpenDialog(w), dialog);  // the one dialog of the document, shown again
    EXPECT_FALSE(dialog->AcceptButton()->isEnabled());
    dialog->SearchButton()->click();
    EXPECT_FALSE(Visible(doc).empty());
    dialog->CloseButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(doc.Busy());
    EXPECT_EQ(doc.Candidates.GetNoOfCandidates(), 0);
    EXPECT_EQ(doc.UndoStack[0].Caption, undoBefore);
}

// With "Identif&y" the run accepts corundum itself.
// After a search the result is in view: on every screen from 1024 x 768 up, a maximised
// document in the default layout shows three rows of candidates below the accepted patterns,
// without a splitter moved (the main window fills the screen less its frame).
TEST_F(SearchMatchFromMenu, TheDefaultLayoutShowsThreeCandidateRowsAfterASearch) {
    main_.setWindowState(Qt::WindowNoState);
    main_.setGeometry(0, 0, 1024, 740);
    DocumentWindow& w = Open();
    w.parentWidget()->showMaximized();
    TfrmSearchMatch* dialog = OpenDialog(w);
    ASSERT_NE(dialog, nullptr);
    dialog->SearchButton()->click();
    ASSERT_TRUE(dialog->AcceptButton()->isEnabled());
    dialog->AcceptButton()->click();
    ASSERT_GT(w.Controller().Doc().Candidates.GetNoOfVisibleCandidates(), 0);
    TSortGrid& grid = w.Panes().Grid(ListKind::Candidate);
    for (const QSize screen : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1280, 1024), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << " x " << screen.height());
        main_.resize(screen.width(), screen.height() - 28);
        QApplication::processEvents();
        ASSERT_TRUE(grid.isVisible());
        // The rows below the header that the grid's inside shows whole.
        const int rows = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
        EXPECT_GE(rows, 3) << "the grid's inside is " << grid.viewport()->height() << " pixels high";
    }
}

TEST_F(SearchMatchFromMenu, IdentifyAcceptsCorundum) {
    DocumentWindow& w = Open();
    const Document& doc = w.Controller().Doc();
    TfrmSearchMatch* dialog = OpenDialog(w);
    ASSERT_NE(dialog, nullptr);
    dialog->IdentifyBox()->click();
    dialog->SearchButton()->click();
    dialog->AcceptButton()->click();
    ASSERT_FALSE(doc.SearchParameter.Patterns.empty());
    EXPECT_EQ(doc.SearchParameter.Patterns[0].Pattern->GetMineralName(), "Corundum");
    EXPECT_EQ(doc.UndoStack[0].Caption, "Search-Match");
}

// A restriction set "all of Al, O" admits only patterns holding both (corundum among them), "all
// of Zn, O" not corundum; a subset of three codes admits only those three.
TEST_F(SearchMatchFromMenu, RestrictionSetAndSubsetLimitTheCandidates) {
    const auto elements = [](std::initializer_list<const char*> symbols) {
        TElementSet set;
        for (const char* s : symbols) set.set(static_cast<std::size_t>(ElementSymbolToAtomicNumber(s)));
        return set;
    };
    {
        auto sets = TColPSRestrictions::Create(UserRegistry());
        for (const auto& [name, allOf] : {std::pair{"AlO", elements({"Al", "O"})}, std::pair{"ZnO", elements({"Zn", "O"})}}) {
            auto set = std::make_unique<TPSRestrictions>();
            set->Name = name;
            set->AllOfElements = allOf;
            ASSERT_TRUE(sets->StoreParameterSet(std::move(set), GetUserSettings()));
        }
        sets->Save(UserRegistry());
    }
    DocumentWindow& w = Open();
    const Document& doc = w.Controller().Doc();
    TfrmSearchMatch* dialog = OpenDialog(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Pages()->tabIcon(0).isNull());

    dialog->RestrictionTypeButton(rtRestrictionSet)->click();
    EXPECT_TRUE(dialog->RestrictionSetCombo()->isEnabled());
    EXPECT_FALSE(dialog->SubsetNameEdit()->isEnabled());
    EXPECT_EQ(dialog->RestrictionSetCombo()->currentText(), "Default");
    EXPECT_TRUE(dialog->Pages()->tabIcon(0).isNull());
    const auto searchWith = [&](const char* restriction) {
        const int index = dialog->RestrictionSetCombo()->findText(restriction);
        ASSERT_GE(index, 0);
        dialog->RestrictionSetCombo()->setCurrentIndex(index);
        emit dialog->RestrictionSetCombo()->activated(index);
        EXPECT_FALSE(dialog->Pages()->tabIcon(0).isNull());
        EXPECT_EQ(static_cast<const TColPSSearchMatch*>(dialog->FobjParameterSets)->GetRestrictionSetName(), restriction);
        dialog->SearchButton()->click();
    };
    const auto minerals = [&] {
        std::set<std::string> names;
        for (const TCandidate* c : Visible(doc)) names.insert(Mineral(*c));
        return names;
    };
    const auto allHold = [&](const TElementSet& required) {
        const std::vector<const TCandidate*> found = Visible(doc);
        return std::all_of(found.begin(), found.end(),
                           [&](const TCandidate* c) { return (c->Pattern->GetElements() & required) == required; });
    };
    searchWith("AlO");
    EXPECT_EQ(minerals().count("Corundum"), 1u);
    EXPECT_TRUE(allHold(elements({"Al", "O"})));
    searchWith("ZnO");
    EXPECT_EQ(minerals().count("Corundum"), 0u);
    EXPECT_TRUE(allHold(elements({"Zn", "O"})));

    // Subsets of three codes of the example database, with and without corundum.
    TReferenceDatabase& database = main_.ProgramWorkspace().Database();
    const auto codeOf = [&](const std::string& mineral) {
        for (std::int32_t r = 1; r <= database.GetNoOfPatterns(); ++r)
            if (database.GetPatternByRecord(r).GetMineralName() == mineral) return database.GetPatternByRecord(r).GetReferenceCode();
        ADD_FAILURE() << "no " << mineral;
        return std::string();
    };
    dialog->RestrictionTypeButton(rtSubset)->click();
    EXPECT_FALSE(dialog->RestrictionSetCombo()->isEnabled());
    EXPECT_TRUE(dialog->SubsetNameEdit()->isEnabled());
    for (const bool withCorundum : {true, false}) {
        SCOPED_TRACE(withCorundum);
        std::set<std::string> three = {codeOf("Zincite"), codeOf("Quartz"), codeOf(withCorundum ? "Corundum" : "Hematite")};
        const std::string file = config_.Path(withCorundum ? "three codes.SUB" : "three others.SUB");
        {
            std::ofstream out(file, std::ios::binary);
            out << "Description: three\r\n";
            for (const std::string& code : three) out << code << "\r\n";
        }
        dialog->SubsetNameEdit()->setText(Q(file));
        emit dialog->SubsetNameEdit()->editingFinished();
        EXPECT_EQ(static_cast<const TColPSSearchMatch*>(dialog->FobjParameterSets)->GetSubsetName(), file);
        dialog->SearchButton()->click();
        EXPECT_EQ(minerals().count("Corundum"), withCorundum ? 1u : 0u);
        for (const TCandidate* c : Visible(doc))
            EXPECT_EQ(three.count(c->Pattern->GetReferenceCode()), 1u) << c->Pattern->GetReferenceCode();
    }
    // A subset file that has gone: the warning, and nothing runs.
    const std::size_t candidates = Visible(doc).size();
    dialog->SubsetNameEdit()->setText(Q(config_.Path("gone.SUB")));
    emit dialog->SubsetNameEdit()->editingFinished();
    notifier_.Clear();
    dialog->SearchButton()->click();
    EXPECT_EQ(notifier_.MessageTexts(), std::vector<std::string>{"Subset file does not exist."});
    EXPECT_EQ(Visible(doc).size(), candidates);
    dialog->CloseButton()->click();
    EXPECT_FALSE(doc.Busy());
}

// Without included peaks only the profile can be searched; closing gives the controls back.
TEST_F(SearchMatchFromMenu, WithoutPeaksTheProfileIsSearched) {
    DocumentWindow& w = Open(false);
    TfrmSearchMatch* dialog = OpenDialog(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->DataSourceCombo()->isEnabled());
    EXPECT_EQ(dialog->DataSourceLabel()->text(), "The profile data will be used!");
    EXPECT_TRUE(dialog->AllowPatternShiftBox()->isHidden());
    dialog->CloseButton()->click();
    EXPECT_TRUE(dialog->DataSourceCombo()->isEnabled());
    EXPECT_EQ(dialog->DataSourceLabel()->text(), "");
    EXPECT_FALSE(dialog->AllowPatternShiftBox()->isHidden());
}

// A document closed, or the program ended, while its dialog is open: the dialog closes as
// Cancel first and goes with the document.
TEST_F(SearchMatchFromMenu, TheDialogClosesAsCancelWithItsDocument) {
    for (const bool programEnds : {false, true}) {
        SCOPED_TRACE(programEnds);
        DocumentWindow& w = Open();
        TSearchMatch& driver = *w.Controller().SearchMatch();
        QPointer<TfrmSearchMatch> dialog = OpenDialog(w);
        ASSERT_FALSE(dialog.isNull());
        dialog->SearchButton()->click();
        ASSERT_FALSE(Visible(w.Controller().Doc()).empty());
        int closings = 0;
        bool accepted = true, candidatesBack = false;
        test::RecordingObserver closed;
        closed.Next = driver.Observer;
        closed.Closed = [&](TSearchMatch& s) {
            ++closings;
            accepted = s.DialogAccepted;
            candidatesBack = s.Candidates.GetNoOfCandidates() == 0;
        };
        driver.Observer = &closed;
        w.Controller().Doc().Modified = false;
        if (programEnds) main_.close();
        else w.parentWidget()->close();  // the window's close box: the menu command waits while busy
        EXPECT_EQ(closings, 1);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(candidatesBack);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_TRUE(main_.DocumentWindows().empty());
    }
}

}  // namespace
}  // namespace qv::test
