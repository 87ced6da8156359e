#pragma once
// The reference-pattern commands of one document window that open windows: retrieving patterns
// by reference code and by text (each keeps the document busy until it closes), finding text in
// the pattern and candidate lists, the pattern-lines viewer that follows the selection and every
// search-match refresh, changing the RIR of an accepted pattern and adding a user pattern. The
// document window owns it; its windows go with it, before the document's controller.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "document/ListPanes.h"
#include "ui/refdb/PatternDialogs.h"
#include "ui/refdb/RetrievalWindows.h"

namespace qv {

class DocumentController;
class DocumentGraphicsView;
class ListPanesView;
class TReferenceDatabase;
class TReferencePattern;

class ReferencePatternCommands final : public QObject {
    Q_OBJECT
public:
    ReferencePatternCommands(QWidget& Window, DocumentGraphicsView& View, DocumentController& Controller,
                             ListPanesView& Panes, TReferenceDatabase& Database);
    ~ReferencePatternCommands() override;

    // "Reference Code..." and "Text Search...": the windows, non-modal; a second call shows the
    // open one.
    void LoadPatternsByCode();
    // "Restrictions...": the restriction editor in its loading use, owned by this window.
    void LoadPatternsByRestrictions();
    void LoadPatternsByText();
    // "Find..." of the pattern or candidate list.
    void Find(ListKind Kind);
    // "Analyze Pattern Lines..." of the pattern list (the selected accepted pattern) or of the
    // candidate list (the selected candidate).
    void AnalyzePatternLines(ListKind Kind);
    void ShowPatternPeaks(const TReferencePattern& Pattern);
    // The lines window follows the list: the pattern of its code read again, its matched flags.
    void RefreshPatternPeaksForm();
    // "Modify RIR..." on the selected accepted pattern.
    void ModifyRIR();
    // "Add User Pattern to Database...".
    void AddUserPattern();
    // A popup item of the pattern or candidate list that opens one of these windows (or simulates
    // a scan, or saves the list as a subset).
    void PopupCommand(ListKind Kind, const std::string& Caption);

    SearchByNumberWindow* CodeWindow() const { return byCode_; }
    FreeTextSearchWindow* TextWindow() const { return byText_; }
    FindPatternWindow* FindWindow() const { return find_; }
    PatternLinesWindow* LinesWindow() const { return lines_; }

private:
    void SetBusy(bool Busy);
    // The document's pattern-window activity follows the retrieval windows: the modeless kind
    // while one of them is open, else the find kind (the find window is not one of them).
    void UpdateRetrievalOpen();
    void Closed();
    std::int32_t SelectedPatternRow() const;

    QWidget& window_;
    DocumentGraphicsView& view_;
    DocumentController& controller_;
    ListPanesView& panes_;
    TReferenceDatabase& database_;
    QPointer<SearchByNumberWindow> byCode_;
    QPointer<FreeTextSearchWindow> byText_;
    QPointer<FindPatternWindow> find_;
    QPointer<PatternLinesWindow> lines_;
    ListKind findKind_ = ListKind::Pattern;
    std::unique_ptr<TReferencePattern> linesPattern_;
    std::string linesCode_;
    bool restrictionsOpen_ = false;
};

}  // namespace qv
