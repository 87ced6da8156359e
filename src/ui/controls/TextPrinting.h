#pragma once
// Printing of rich texts page by page with the user's header and footer (the header and footer
// texts and fonts of the user settings, placeholders expanded), and the switching between the
// graphics printer and the list printer. Without an installed printer the system printer is a
// PDF printer, so that printing works on a machine without printers and without a display.
#include <functional>
#include <memory>
#include <string>

#include <QString>

#include "core/PrintLayout.h"

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace qv {

// True when at least one printer is installed.
bool PrinterInstalled();
// The default printer; without an installed printer, a PDF printer writing PdfFileName (by
// default "Quorvanta print.pdf" in the temporary folder).
std::unique_ptr<QPrinter> CreateSystemPrinter(const QString& PdfFileName = {});
// The printer a print command uses: the default printer; without an installed printer a PDF
// printer writing the file the user names in a save dialog ("<name>.pdf" in the last folder is
// offered). nullptr when the user cancels: nothing is printed.
std::unique_ptr<QPrinter> ChooseSystemPrinter(QWidget* Parent, const QString& SuggestedName = {});
// After a print job: a job that went to a PDF file says where ("The printout was written to
// <file>.") through the notifier; a job on a real printer says nothing.
void ReportPrintOutput(const QPrinter& Printer);

// Prints the whole text with margins of one inch on every side, the text 10 mm from the rules.
// Returns the number of pages. Printer errors raise an Exception; the job is ended in every case.
int PrintRichEdit(const QTextDocument& Edit, const std::string& FileName, QPrinter& Printer);
// The same with the given margins (thousandths of an inch), the text 7 mm from the rules.
int PrintOleEdit(const QTextDocument& Edit, const std::string& FileName, const PrintMargins& Margins, QPrinter& Printer);

// The pages of Text on any paint device of PageWidth x PageHeight pixels at DpiX x DpiY: the text
// part of each page, two rules 0.3 mm wide at the top and bottom of the margins' rectangle, the
// expanded header texts above the top rule and the footer texts below the bottom rule (left,
// centre, right). NewPage is called between pages and may stop the job by returning false.
// Returns the number of pages.
int PaintTextPages(QPainter& Painter, int PageWidth, int PageHeight, int DpiX, int DpiY, const QTextDocument& Text,
                   const std::string& FileName, const PrintMargins& Margins, double TextDistanceMM,
                   const std::function<bool()>& NewPage);

// Before and after printing a list or report: the current printer and orientation are stored as
// the graphics (list) printer of the user settings and the list (graphics) printer is selected.
void SelectListPrinter(QPrinter& Printer);
void SelectGraphicsPrinter(QPrinter& Printer);

}  // namespace qv
