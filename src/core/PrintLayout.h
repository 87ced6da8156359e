#pragma once
// Printing of texts with the user's page header and footer: the placeholders of the header and
// footer texts, the rectangles of a printed page, and the choice between the graphics printer and
// the list printer of the user settings. The Qt layer draws with these numbers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Rect.h"
#include "core/UserSettings.h"

namespace qv {

// The header or footer text with its placeholders expanded (without regard to case, every
// occurrence, in this order): "&[Time]" -> "Time: <time>", "&[Date]" -> "Date: <date>",
// "&[User]" -> "User: <User>", "&[File]" -> "File: <file name without its folder>",
// "&[Page]" -> "Page: <page>", "&[Pages]" -> "Page: <page> of <pages>". Time and date are the
// clock's, as "hh:mm:ss" and the user's date format (HeaderFooterDateText).
// User is the name the printing settings give (GetCurrentUserName of them).
std::string ExpandHeaderFooterText(std::string_view Text, std::string_view FileName, std::string_view User,
                                   std::int32_t Page, std::int32_t Pages);

// Margins in thousandths of an inch.
struct PrintMargins {
    std::int32_t Left = 1000, Top = 1000, Right = 1000, Bottom = 1000;
};

// Where the parts of a printed page lie, in printer pixels.
struct PrintPageLayout {
    TRect Page;      // the margins' rectangle; the two rules are its top and bottom edges
    TRect Text;      // the rectangle of the text itself
    int PenWidth = 0;  // of the rules: 0.3 mm
};

// PageWidth and PageHeight in pixels, DpiX and DpiY the printer's resolution, TextDistanceMM the
// distance of the text from the rules (10 mm for plain texts, 7 mm for texts with objects).
// Page: left = margin left * DpiX, top = margin top * DpiY, right = width - margin right * DpiX,
// bottom = height - margin bottom * DpiY (margins rounded to pixels). Text: from left + 2 to
// right - 4, from the top rule + d to the bottom rule - d.
PrintPageLayout ComputePrintPageLayout(int PageWidth, int PageHeight, int DpiX, int DpiY, const PrintMargins& Margins,
                                       double TextDistanceMM);

// The graphics margins measured from the printable area ("Real Left margin" and the others) of
// page margins measured from the paper's edges (thousandths of an inch) on a printer whose
// printable area begins PrinterMinimum inside the edges: each side's margin less the printer's
// margin, never below 0.
Margins RealPrintMargins(const Margins& Page, const Margins& PrinterMinimum);

// The printers of the system as the printer switching sees them.
struct PrinterState {
    std::vector<std::string> Installed;  // names of the installed printers
    std::string Current;                 // the selected printer
    bool CurrentPortrait = true;
    bool CanChangeOrientation = true;
};

// Before printing a list or report: the current printer and its orientation are stored as the
// graphics printer ("Graphics Printer", "Main Printer orientation"); then the list printer is
// selected when installed and its stored orientation ("List Print Orientation") set. Nothing
// happens without an installed printer; the name and orientation steps need a printer that can
// change orientation. SelectGraphicsPrinter is the mirror image. The names and orientations are
// those of Settings (the caller's user settings), which take the stored ones.
void SelectListPrinter(PrinterState& printers, TUserSettings& Settings);
void SelectGraphicsPrinter(PrinterState& printers, TUserSettings& Settings);

// The two setups of report and list printing run on the list printer: SelectListPrinter first
// (without an installed printer the PDF printer stands in for it and takes "List Print
// Orientation"), then the dialog, then SelectGraphicsPrinter, also when the dialog is cancelled
// or raises (the error goes on to the caller). Each returns whether the dialog was confirmed.
//
// Report page setup: Dialog gets the printer and the report margins (thousandths of an inch) and
// returns true on OK; only then are the four margins it leaves stored back.
// The margins and orientation are those of Settings.
bool RunReportPageSetup(PrinterState& Printers, TUserSettings& Settings,
                        const std::function<bool(PrinterState& Printer, PrintMargins& Margins)>& Dialog);
// Report and list printer setup: Dialog gets the printer and returns true on OK; only then does
// "List Print Orientation" become whether the printer it leaves is in portrait orientation.
bool RunReportPrinterSetup(PrinterState& Printers, TUserSettings& Settings,
                           const std::function<bool(PrinterState& Printer)>& Dialog);

}  // namespace qv
