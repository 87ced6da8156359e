#pragma once
// The peak-list and anchor-scan-list commands of a document window with their dialogs: the
// popup items, keys and double clicks of the two lists and the main window's "Set Peak
// Status...". Each shows its dialog modally and hands the result to PeakListCommands.
#include <string>
#include <type_traits>

#include "document/ListPanes.h"

class QWidget;

namespace qv {

class Document;
class DocumentController;
class ListPanesView;

// What the list commands take of a document window: its controller, its panes, and the window
// as the dialogs' parent. Made from the window where it is called, so that these commands need
// not know the window's class.
class PeakListWindowRef {
public:
    template <class Window>
        requires(!std::is_same_v<std::remove_cv_t<Window>, PeakListWindowRef>)
    PeakListWindowRef(Window& W)  // NOLINT(google-explicit-constructor): a window is its place
        : controller_(&W.Controller()), panes_(&W.Panes()), parent_(&W) {}
    DocumentController& Controller() const { return *controller_; }
    const Document& Doc() const;
    ListPanesView& Panes() const { return *panes_; }
    QWidget& Parent() const { return *parent_; }

private:
    DocumentController* controller_;
    ListPanesView* panes_;
    QWidget* parent_;
};

// "Edit Peak Parameters..." (double click, Enter): the current row's peak.
void EditCurrentPeak(PeakListWindowRef Window);
// "Add Peak..." (Insert).
void AddPeakWithDialog(PeakListWindowRef Window);
// "Set Peak Status...": the dialog kept by the window keeps its last choices.
void SetPeakStatusWithDialog(PeakListWindowRef Window);
// "Edit Anchor Scan Data..." (double click, Enter) on the anchor list's selection.
void EditAnchorScanData(PeakListWindowRef Window);
// A popup item of the peak or anchor-scan list, by its caption ("Delete Peak", "Set Peak(s) >
// Invert", "Delete > Excluded Peaks", ...); nothing while the document is busy.
void RunPeakListItem(PeakListWindowRef Window, ListKind Kind, const std::string& Caption);

}  // namespace qv
