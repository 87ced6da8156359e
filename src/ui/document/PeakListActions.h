#pragma once
// The peak-list and anchor-scan-list commands of a document window with their dialogs: the
// popup items, keys and double clicks of the two lists and the main window's "Set Peak
// Status...". Each shows its dialog modally and hands the result to PeakListCommands.
#include <string>

#include "document/ListPanes.h"

namespace qv {

class DocumentWindow;

// "Edit Peak Parameters..." (double click, Enter): the current row's peak.
void EditCurrentPeak(DocumentWindow& Window);
// "Add Peak..." (Insert).
void AddPeakWithDialog(DocumentWindow& Window);
// "Set Peak Status...": the dialog kept by the window keeps its last choices.
void SetPeakStatusWithDialog(DocumentWindow& Window);
// "Edit Anchor Scan Data..." (double click, Enter) on the anchor list's selection.
void EditAnchorScanData(DocumentWindow& Window);
// A popup item of the peak or anchor-scan list, by its caption ("Delete Peak", "Set Peak(s) >
// Invert", "Delete > Excluded Peaks", ...); nothing while the document is busy.
void RunPeakListItem(DocumentWindow& Window, ListKind Kind, const std::string& Caption);

}  // namespace qv
