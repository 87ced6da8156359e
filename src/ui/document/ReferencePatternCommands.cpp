/*
 * Opens the reference-pattern windows of a document window and connects them to its lists, its
 * matching code and the database. The retrieval and find windows are created on first use, then
 * reused, and share one document activity: SetBusy begins it before a window shows,
 * UpdateRetrievalOpen switches its kind, and Closed ends it once none of them is open. The
 * pattern-lines window stays outside this activity. It shows a private copy of a pattern and finds
 * that pattern again by its reference code when the search-match lists are refilled.
 */
#include "ui/document/ReferencePatternCommands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>

#include <algorithm>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "document/DocumentController.h"
#include "document/DocumentMatching.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/ReferencePattern.h"
#include "refdb/SearchMatch.h"
#include "refdb/Subsets.h"
#include "ui/common/QtText.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/ListPanesView.h"
#include "ui/refdb/CombineSubsetsDialog.h"
#include "ui/refdb/EditRestrictionsDialog.h"
#include "refdb/EditRestrictions.h"
#include "ui/refdb/PatternDialogs.h"
#include "ui/refdb/RetrievalWindows.h"

namespace qv {

namespace {

DocumentMatching::TextSearchField MatchingField(TextField Field) {
    switch (Field) {
        case TextField::Color: return DocumentMatching::TextSearchField::Color;
        case TextField::CompoundName: return DocumentMatching::TextSearchField::CompoundName;
        case TextField::MineralName: return DocumentMatching::TextSearchField::MineralName;
        case TextField::Formula: return DocumentMatching::TextSearchField::Formula;
        case TextField::Author: return DocumentMatching::TextSearchField::Author;
        case TextField::Journal: return DocumentMatching::TextSearchField::Journal;
    }
    // Reached only by a value outside the enumerators above, which is then searched as a mineral
    // name.
    return DocumentMatching::TextSearchField::MineralName;
}

void Raise(QWidget* w) {
    // show() alone does not bring a window that is already visible to the front, hence the two
    // further calls.
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

// The five references are kept, so the objects behind them must outlive this one.
ReferencePatternCommands::ReferencePatternCommands(QWidget& Window, DocumentGraphicsView& View, DocumentController& Controller,
                                                   ListPanesView& Panes, TReferenceDatabase& Database)
    : window_(Window), view_(View), controller_(Controller), panes_(Panes), database_(Database) {
    // The lines window follows the selected accepted pattern; the find window's origin follows a
    // click in its list.
    for (ListKind kind : {ListKind::Pattern, ListKind::Candidate}) {
        TSortGrid& grid = panes_.Grid(kind);
        connect(&grid, &QAbstractItemView::clicked, this, [this, kind] {
            // The windows are created later than this connection and may be gone again, so the
            // pointers are tested at each click. The find window reacts only to the list it
            // currently searches, the lines window only to the pattern list; candidates reach it
            // through the popup item.
            if (find_ && find_->isVisible() && findKind_ == kind) find_->FindFromCurrentRow();
            if (kind == ListKind::Pattern && lines_ && lines_->isVisible()) AnalyzePatternLines(kind);
        });
    }
    // Refilled search-match lists: the "Reference Pattern Peaks" window follows.
    connect(&panes_, &ListPanesView::SearchMatchListsRefilled, this, [this] { RefreshPatternPeaksForm(); });
}

ReferencePatternCommands::~ReferencePatternCommands() {
    // The windows go before the document: none of them reports to it any more.
    for (QWidget* w : std::initializer_list<QWidget*>{byCode_, byText_, find_, lines_}) {
        // A QPointer reads null both for a window never opened and for one already deleted with
        // its parent, so nothing is deleted twice.
        if (!w) continue;
        // Must precede the delete: a Closed signal sent while the window goes down would otherwise
        // run Closed(), which uses the document and the view.
        w->disconnect(this);
        // The lines window points into linesPattern_, a member that is destroyed only after this
        // body, so the window goes first.
        delete w;
    }
}

void ReferencePatternCommands::SetBusy(bool Busy) {
    Document& d = controller_.Doc();
    if (Busy) {
        // Held as the find kind until a retrieval window shows (UpdateRetrievalOpen).
        if (!d.Busy()) d.Begin(DocumentActivity::FindWindow);
        return;
    }
    // A window counts only while it is visible, since closed windows are kept for reuse. The
    // restriction editor has no pointer here and is tracked by its flag.
    const bool open = restrictionsOpen_ || (byCode_ && byCode_->isVisible()) || (byText_ && byText_->isVisible()) ||
                      (find_ && find_->isVisible());
    // The last window to close may have been of either kind, so the retrieval kind is ended first
    // and the find kind only if that returns false.
    if (!open && !d.End(DocumentActivity::PatternWindow)) d.End(DocumentActivity::FindWindow);
    // Matters when something stays open: if a retrieval window closes beside a visible find
    // window, the activity goes from PatternWindow back to FindWindow.
    UpdateRetrievalOpen();
}

void ReferencePatternCommands::UpdateRetrievalOpen() {
    Document& d = controller_.Doc();
    const bool retrieval = restrictionsOpen_ || (byCode_ && byCode_->isVisible()) || (byText_ && byText_->isVisible());
    // Begin is called on a running activity here to change its kind. Both lines test the present
    // kind first, so an activity of another sort is left alone.
    if (retrieval && d.Activity() == DocumentActivity::FindWindow) d.Begin(DocumentActivity::PatternWindow);
    if (!retrieval && d.Activity() == DocumentActivity::PatternWindow) d.Begin(DocumentActivity::FindWindow);
}

void ReferencePatternCommands::Closed() {
    SetBusy(false);
    view_.Redraw();
}

std::int32_t ReferencePatternCommands::SelectedPatternRow() const {
    const int row = panes_.Grid(ListKind::Pattern).Row();
    const auto count = static_cast<int>(controller_.Doc().SearchParameter.Patterns.size());
    // Grid rows count from 1, so 0 can stand for no selection; a row beyond the accepted patterns
    // also gives 0. Callers subtract 1 to index Patterns.
    return row >= 1 && row <= count ? row : 0;
}

// ---- Retrieving patterns ----------------------------------------------------------------------------

void ReferencePatternCommands::LoadPatternsByCode() {
    // An open window already holds the activity, so it is only brought forward.
    if (byCode_ && byCode_->isVisible()) return Raise(byCode_);
    if (!byCode_) {
        // The signals are connected together with the creation, once per window; connecting at
        // each showing would run every request several times.
        byCode_ = new SearchByNumberWindow(&window_);
        connect(byCode_, &SearchByNumberWindow::LoadRequested, this, [this](const std::vector<std::string>& codes) {
            QtSubsetUi ui(byCode_);
            controller_.Matching().LoadPatternsByCodes(ui, database_, codes);
        });
        connect(byCode_, &SearchByNumberWindow::SaveAsSubsetRequested, this, [this](const std::vector<std::string>& codes) {
            TRefCodeList sorted(codes.begin(), codes.end());
            // std::unique removes only neighbouring duplicates, so the sort has to come first: B,
            // A, B becomes A, B, B and then A, B.
            std::sort(sorted.begin(), sorted.end());
            sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
            if (sorted.empty()) return;
            QtSubsetUi ui(byCode_);
            ExportSubset(ui, controller_.Settings().LastDirectory, controller_.Doc().Scans[0].SCANNAME, sorted);
        });
        connect(byCode_, &SearchByNumberWindow::Closed, this, &ReferencePatternCommands::Closed);
    }
    // The order matters: SetBusy begins the activity as the find kind, Raise makes the window
    // visible, and only then can UpdateRetrievalOpen see it and switch to the retrieval kind.
    SetBusy(true);
    Raise(byCode_);
    UpdateRetrievalOpen();
}

void ReferencePatternCommands::LoadPatternsByText() {
    if (byText_ && byText_->isVisible()) return Raise(byText_);
    if (!byText_) {
        byText_ = new FreeTextSearchWindow(&window_);
        connect(byText_, &FreeTextSearchWindow::LoadRequested, this, [this] {
            const TfrmFreeTextSearchModel& m = byText_->Model();
            QtSubsetUi ui(byText_);
            // The model's Kind carries two choices, the field to search and whether the text must
            // match as a whole, and each helper extracts one.
            controller_.Matching().TextSearchLoad(ui, database_, MatchingField(TextSearchField(m.Kind())),
                                                  m.SearchText(), TextSearchWhole(m.Kind()));
        });
        connect(byText_, &FreeTextSearchWindow::SaveAsSubsetRequested, this, [this] {
            const TfrmFreeTextSearchModel& m = byText_->Model();
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const TRefCodeList codes = controller_.Matching().SearchPatternsByText(
                database_, MatchingField(TextSearchField(m.Kind())), m.SearchText(), TextSearchWhole(m.Kind()));
            // Qt stacks override cursors, so each one set must be restored. Doing it before the
            // empty test keeps the early return from leaving the wait cursor on.
            QApplication::restoreOverrideCursor();
            if (codes.empty()) return;
            QtSubsetUi ui(byText_);
            ExportSubset(ui, controller_.Settings().LastDirectory, controller_.Doc().Scans[0].SCANNAME, codes);
        });
        connect(byText_, &FreeTextSearchWindow::Closed, this, &ReferencePatternCommands::Closed);
    }
    SetBusy(true);
    Raise(byText_);
    UpdateRetrievalOpen();
}

void ReferencePatternCommands::LoadPatternsByRestrictions() {
    SetBusy(true);
    // Stands in for isVisible() of the other windows, so it must be set before UpdateRetrievalOpen
    // reads it.
    restrictionsOpen_ = true;
    UpdateRetrievalOpen();
    // The three callbacks load the matching patterns, save their codes as a subset, and report
    // that the editor has closed.
    ShowLoadRestrictions(
        &window_, database_, controller_.Store(), controller_.Settings(),
        [this](TColPSRestrictions& Sets) {
            QtSubsetUi ui(&window_);
            controller_.Matching().RestrictionsLoad(ui, database_, Sets);
        },
        [this](TColPSRestrictions& Sets) {
            QtSubsetUi ui(&window_);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            SaveRestrictedCodesAsSubset(ui, database_, Sets, controller_.Settings().LastDirectory,
                                        controller_.Doc().Scans[0].SCANNAME);
            QApplication::restoreOverrideCursor();
        },
        [this] {
            // Cleared before Closed(): SetBusy(false) would otherwise still count the editor as
            // open and keep the document busy.
            restrictionsOpen_ = false;
            Closed();
        });
}

// ---- Find ----------------------------------------------------------------------------------------------

void ReferencePatternCommands::Find(ListKind Kind) {
    if (!find_) {
        find_ = new FindPatternWindow(&window_);
        connect(find_, &FindPatternWindow::Closed, this, &ReferencePatternCommands::Closed);
    }
    // One window serves both lists. The callbacks below read findKind_ when they are called, so
    // setting it moves the whole search to the other list.
    findKind_ = Kind;
    FindTextModel& model = find_->Model();
    model.Cells = [this] { return panes_.GridCells(findKind_); };
    model.CurrentRow = [this] { return panes_.Grid(findKind_).Row(); };
    model.SelectRow = [this](std::int32_t Row) {
        TSortGrid& grid = panes_.Grid(findKind_);
        // The column is kept, but at least 1. MoveToCell takes the row counted from 1, while Qt's
        // selectRow counts from 0: row 5 is selected as 4.
        grid.MoveToCell(std::max(grid.Col(), 1), Row);
        grid.selectRow(Row - 1);
    };
    find_->setWindowTitle(Q(ResText(Res::RpdFindTextIn) + " " +
                            ResText(Kind == ListKind::Candidate ? Res::RpdCandidateList : Res::RpdPatternList)));
    // UpdateRetrievalOpen is not needed after this, because the find window is not a retrieval
    // window. If one of those is open already, the document is busy and its activity stays as it
    // is.
    SetBusy(true);
    if (find_->isVisible()) find_->hide();  // shown again: the search starts from its origin
    Raise(find_);
}

// ---- Pattern lines ---------------------------------------------------------------------------------------

void ReferencePatternCommands::AnalyzePatternLines(ListKind Kind) {
    const Document& d = controller_.Doc();
    if (Kind == ListKind::Pattern) {
        const std::int32_t row = SelectedPatternRow();
        if (row == 0) return;
        const TAcceptedPattern& item = d.SearchParameter.Patterns[static_cast<std::size_t>(row - 1)];
        // An accepted entry may have no pattern attached; then the window is left as it was.
        if (item.Pattern) ShowPatternPeaks(*item.Pattern);
        return;
    }
    const std::int32_t index = panes_.CurrentCandidateIndex();
    // Candidate indices count from 0, unlike the pattern rows above; a negative or too large index
    // means there is nothing to show.
    if (index < 0 || index >= d.Candidates.GetNoOfCandidates()) return;
    if (const TCandidate& candidate = d.Candidates.Items(index); candidate.Pattern) ShowPatternPeaks(*candidate.Pattern);
}

void ReferencePatternCommands::ShowPatternPeaks(const TReferencePattern& Pattern) {
    if (!lines_) lines_ = new PatternLinesWindow(&window_);
    // The window keeps its own copy: the lists may drop the pattern while it is shown.
    if (&Pattern != linesPattern_.get()) {
        // RefreshPatternPeaksForm may pass the stored copy itself, which is then kept. Otherwise
        // the new copy is completed before it replaces the old one.
        auto copy = std::make_unique<TReferencePattern>();
        copy->Assign(Pattern);
        linesPattern_ = std::move(copy);
    }
    linesCode_ = linesPattern_->GetReferenceCode();
    // Replacing linesPattern_ has destroyed the copy the window pointed to, so its pointer must be
    // renewed before the grid is rebuilt.
    lines_->Pattern = linesPattern_.get();
    lines_->Wavelength = controller_.Doc().Options.RADIATION;
    // Emptied first, so that without a search-match engine the flags of the previously shown
    // pattern do not remain.
    lines_->LinesInfo = {};
    if (TSearchMatch* driver = controller_.SearchMatch()) {
        try {
            driver->GetPDFLinesInfo(linesCode_, lines_->LinesInfo);
        } catch (const std::exception&) {
            lines_->LinesInfo = {};  // the engine does not know the pattern: no line matched
        }
    }
    // Both calls come after the pattern, wavelength and line flags are set, because the grid is
    // rebuilt from them.
    lines_->ShowAsViewer();
    lines_->ReNewGrid();
    lines_->show();
    // Unlike Raise(), this does not call activateWindow(): the function also runs on list clicks
    // and refreshes, while the user is working elsewhere.
    lines_->raise();
}

void ReferencePatternCommands::RefreshPatternPeaksForm() {
    // A hidden window is not refreshed, as that would show it again. A non-empty linesCode_ also
    // means that linesPattern_ is set, which the last line relies on.
    if (!lines_ || !lines_->isVisible() || linesCode_.empty()) return;
    const Document& d = controller_.Doc();
    // Accepted patterns are searched before candidates, so a code present in both lists is shown
    // from the accepted one.
    for (const TAcceptedPattern& item : d.SearchParameter.Patterns)
        if (item.Pattern && item.Pattern->GetReferenceCode() == linesCode_) return ShowPatternPeaks(*item.Pattern);
    for (std::int32_t i = 0; i < d.Candidates.GetNoOfCandidates(); ++i)
        if (const TCandidate& c = d.Candidates.Items(i); c.Pattern && c.Pattern->GetReferenceCode() == linesCode_)
            return ShowPatternPeaks(*c.Pattern);
    ShowPatternPeaks(*linesPattern_);  // no longer in the lists: the copy, with the engine's flags
}

// ---- The database ------------------------------------------------------------------------------------------

void ReferencePatternCommands::ModifyRIR() {
    const std::int32_t row = SelectedPatternRow();
    if (row == 0) return;
    TAcceptedPattern& item = controller_.Doc().SearchParameter.Patterns[static_cast<std::size_t>(row - 1)];
    // Asked before the dialog opens, so the user never edits a value that the database would not
    // let them change.
    if (!item.Pattern || !controller_.Matching().CanModifyRIR(database_, item.Pattern.get())) return;
    // The dialog works on the list's own pattern, not on a copy; RIRModified is then told the row,
    // counted from 1.
    ModifyRIRDialog dialog(*item.Pattern, &window_);
    if (dialog.exec() == QDialog::Accepted) controller_.Matching().RIRModified(row);
}

void ReferencePatternCommands::AddUserPattern() {
    // Tested before the dialog, so that nobody fills in a pattern that cannot be stored.
    if (database_.HasReadOnlyFiles()) {
        ShowWarning(ResText(Res::DsmDatabaseReadOnly));
        return;
    }
    const Document& d = controller_.Doc();
    EditReferencePatternDialog dialog(*d.PeakTable, d.Options.RADIATION, d.Options.KALPHA2, d.Options.KA2KA1RATIO,
                                      controller_.Settings().PathToSystemFiles, &window_);
    if (dialog.exec() == QDialog::Accepted) controller_.Matching().AddUserPattern(database_, dialog.Pattern());
}

void ReferencePatternCommands::PopupCommand(ListKind Kind, const std::string& Caption) {
    // Finding and analyzing work for both lists and are handled before the kind is tested; the
    // remaining items belong to the pattern list alone.
    if (Caption == "Find...") return Find(Kind);
    if (Caption == "Analyze Pattern Lines...") return AnalyzePatternLines(Kind);
    if (Kind != ListKind::Pattern) return;
    if (Caption == "Modify RIR...") return ModifyRIR();
    // Takes all the selected rows, whereas "Modify RIR..." works on the current row only.
    if (Caption == "Simulate Scan from Pattern") return controller_.Matching().PDBToRfl(panes_.SelectedPatternRows());
    if (Caption == "Save as Subset...") {
        QtSubsetUi ui(&window_);
        controller_.Matching().SavePatternListAsSubset(ui);
    }
}

}  // namespace qv
