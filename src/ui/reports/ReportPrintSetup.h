#pragma once
// "Report Page Setup..." and "Report/List Print Setup...": the page-setup dialog on the list
// printer, with the report margins, and the printer setup of the list printer (the dialog of the
// print preview's printer setup). Both switch to the list printer first and back to the graphics
// printer afterwards; without an installed printer they set up the PDF printer.
class QWidget;

namespace qv {

// True when confirmed: the four report margins are then stored.
bool RunReportPageSetupDialog(QWidget* Parent);
// True when confirmed: "List Print Orientation" then holds whether the printer is in portrait.
bool RunReportPrintSetupDialog(QWidget* Parent);

}  // namespace qv
