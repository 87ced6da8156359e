#pragma once
// The program's one way to a printer. Every print command (graphics, lists, reports, the
// pattern viewer, the history) asks BeginPrint for its printer and paints on it:
//
//     PrintRequest request;
//     request.JobTitle = "Velkor Quorvanta - " + name;   // also the title of a PDF
//     request.SuggestedName = name;                       // offered as "<name>.pdf"
//     request.ShowPrintDialog = !Direct;                  // the print dialog on a real printer
//     std::unique_ptr<QPrinter> printer = BeginPrint(parent, request);
//     if (!printer) return;                               // the user cancelled: nothing printed
//     QPainter painter(printer.get()); ...
//
// With an installed printer it is the default printer, behind the print dialog when asked for.
// Without one, an interactive print asks for the name of a PDF file (Cancel prints nothing);
// a batch or quiet run (Interactive false) cannot ask and raises "No printer installed.".
#include <functional>
#include <memory>
#include <optional>

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

class QPrinter;
class QWidget;

namespace qv {

struct PrintRequest {
    QString JobTitle;
    QString SuggestedName;
    bool ShowPrintDialog = false;
    bool Interactive = true;
    // The orientation a new printer starts with (none: the printer's own).
    std::optional<QPageLayout::Orientation> Orientation;
    // The paper a new printer starts with (none: the printer's own).
    std::optional<QPageSize> PageSize;
    // Without a printer there is no print dialog: an interactive print that asks for one runs
    // this setup of the print instead, first (false: cancelled, nothing is printed).
    std::function<bool()> SetupWithoutPrinter;
};

// True when the system has at least one printer.
bool HavePrinter();
// The printer for Request; nullptr when the user cancelled. Raises Exception("No printer
// installed.") for a non-interactive print without a printer.
std::unique_ptr<QPrinter> BeginPrint(QWidget* Parent, const PrintRequest& Request);

// Tests and scripted runs: every BeginPrint takes its printer from Source instead (nullptr from
// it: cancelled). An empty function restores the normal way.
void SetPrinterSourceForTesting(std::function<std::unique_ptr<QPrinter>(const PrintRequest&)> Source);

// A header or footer text of a printed page with its fields filled in: the file's name as it
// stands in the records (a name of the system keeps every character), the rest as record text;
// User fills "&[User]".
QString HeaderFooterText(std::string_view Text, const std::string& FileName, std::string_view User, std::int32_t Page,
                         std::int32_t Pages);

}  // namespace qv
