/*
 * Runs the page-setup and printer-setup dialogs for reports on a temporary QPrinter. Each of the
 * two entry functions makes that printer in the graphics orientation, records it in a PrinterState
 * and hands the state, with a callback, to the switching code. The callback puts the state on the
 * printer, shows the dialog and, when it is confirmed, reads the result back into the state.
 */
#include "ui/reports/ReportPrintSetup.h"

#include <memory>

#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/PrintLayout.h"
#include "core/UserSettings.h"
#include "ui/controls/PageSetupDialogs.h"
#include "ui/controls/TextPrinting.h"

namespace qv {

namespace {

// The printer as the graphics prints leave it: the default printer (or the PDF printer) in the
// graphics orientation.
std::unique_ptr<QPrinter> GraphicsPrinter() {
    std::unique_ptr<QPrinter> printer = CreateSystemPrinter();
    printer->setPageOrientation(GetUserSettings().MainPrinterOrientation ? QPageLayout::Portrait
                                                                         : QPageLayout::Landscape);
    return printer;
}

// Installed stays empty on a system without printers; Apply and TakeBack then leave the printer's
// name alone and carry over only the orientation.
PrinterState StateOf(const QPrinter& Printer) {
    PrinterState state;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) state.Installed.push_back(name.toStdString());
    state.Current = Printer.printerName().toStdString();
    state.CurrentPortrait = Printer.pageLayout().orientation() == QPageLayout::Portrait;
    return state;
}

// Puts the printer the switching chose onto the dialog's printer.
void Apply(const PrinterState& State, QPrinter& Printer) {
    const QString name = QString::fromStdString(State.Current);
    if (!State.Installed.empty() && Printer.printerName() != name) Printer.setPrinterName(name);
    Printer.setPageOrientation(State.CurrentPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

// The printer the confirmed dialog leaves.
void TakeBack(const QPrinter& Printer, PrinterState& State) {
    if (!State.Installed.empty()) State.Current = Printer.printerName().toStdString();
    State.CurrentPortrait = Printer.pageLayout().orientation() == QPageLayout::Portrait;
}

}  // namespace

bool RunReportPageSetupDialog(QWidget* Parent) {
    std::unique_ptr<QPrinter> printer = GraphicsPrinter();
    PrinterState state = StateOf(*printer);
    // The callback holds the printer by reference, so it has to run before this function returns.
    // Apply comes first in it because current may by then name another printer than the one the
    // state was taken from.
    return RunReportPageSetup(state, GetUserSettings(), [&](PrinterState& current, PrintMargins& margins) {
        Apply(current, *printer);
        // Margins are kept in thousandths of an inch and the printer takes inches: 1250 becomes
        // 1.25.
        printer->setPageMargins(QMarginsF(margins.Left / 1000.0, margins.Top / 1000.0, margins.Right / 1000.0,
                                          margins.Bottom / 1000.0),
                                QPageLayout::Inch);
        // Cancelling leaves before margins and current are written, so both keep the values passed
        // in.
        if (!ExecPageSetupDialog(*printer, Parent)) return false;
        const Margins m = PageMarginsInThousandths(*printer);
        margins = {m.Left, m.Top, m.Right, m.Bottom};
        TakeBack(*printer, current);
        return true;
    });
}

bool RunReportPrintSetupDialog(QWidget* Parent) {
    std::unique_ptr<QPrinter> printer = GraphicsPrinter();
    PrinterState state = StateOf(*printer);
    return RunReportPrinterSetup(state, GetUserSettings(), [&](PrinterState& current) {
        Apply(current, *printer);
        if (!ExecPrinterSetupDialog(*printer, Parent)) return false;
        TakeBack(*printer, current);
        return true;
    });
}

}  // namespace qv
