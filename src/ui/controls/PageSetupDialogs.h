#pragma once
// The page setup and the printer setup of the program's printers, both on Qt's page-setup dialog:
// the page setup ("Page Setup") edits paper, orientation and margins; the printer setup
// ("Print Setup") edits paper and orientation only, since no printer setup stores margins.
#include "core/UserSettings.h"

class QPrinter;
class QWidget;

namespace qv {

// Runs the page setup on Printer; true when confirmed (Printer then holds the choice).
bool ExecPageSetupDialog(QPrinter& Printer, QWidget* Parent);
// Runs the printer setup on Printer; true when confirmed.
bool ExecPrinterSetupDialog(QPrinter& Printer, QWidget* Parent);
// The page margins Printer holds, in thousandths of an inch (the unit of the stored margins).
Margins PageMarginsInThousandths(const QPrinter& Printer);
// The printer's minimum margins on its current paper (what it cannot print on; none for a PDF
// file), in thousandths of an inch.
Margins MinimumMarginsInThousandths(const QPrinter& Printer);

}  // namespace qv
