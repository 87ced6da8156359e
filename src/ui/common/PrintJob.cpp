#include "ui/common/PrintJob.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include "core/Errors.h"
#include "core/PrintLayout.h"
#include "core/Paths.h"
#include "core/ResourceTexts.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"

namespace qv {

namespace {

std::function<std::unique_ptr<QPrinter>(const PrintRequest&)>& Source() {
    static std::function<std::unique_ptr<QPrinter>(const PrintRequest&)> source;
    return source;
}

// The PDF file a print without a printer goes to, asked from the user; empty: cancelled.
QString AskPdfFileName(QWidget* Parent, const QString& Suggested) {
    QFileDialog dialog(Parent, Q(ResText(Res::PrintToPdfCaption)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Q(ResText(Res::PrintPdfFiles)) + QStringLiteral(" (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    const std::string& folder = GetUserSettings().LastDirectory;
    if (!folder.empty()) dialog.setDirectory(Q(folder));
    QString name = Suggested.isEmpty() ? QStringLiteral("Printout") : Suggested;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    dialog.selectFile(name + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

}  // namespace

bool HavePrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void SetPrinterSourceForTesting(std::function<std::unique_ptr<QPrinter>(const PrintRequest&)> S) {
    Source() = std::move(S);
}

std::unique_ptr<QPrinter> BeginPrint(QWidget* Parent, const PrintRequest& Request) {
    std::unique_ptr<QPrinter> printer;
    if (Source()) {
        printer = Source()(Request);
    } else if (HavePrinter()) {
        printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        if (Request.PageSize) printer->setPageSize(*Request.PageSize);
        if (Request.Orientation) printer->setPageOrientation(*Request.Orientation);
        if (Request.ShowPrintDialog && Request.Interactive) {
            QPrintDialog dialog(printer.get(), Parent);
            if (dialog.exec() != QDialog::Accepted) return nullptr;
        }
    } else {
        if (!Request.Interactive) throw Exception(ResText(Res::CmdNoPrinter));
        if (Request.ShowPrintDialog && Request.SetupWithoutPrinter && !Request.SetupWithoutPrinter()) return nullptr;
        const QString file = AskPdfFileName(Parent, Request.SuggestedName);
        if (file.isEmpty()) return nullptr;
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        if (Request.PageSize) printer->setPageSize(*Request.PageSize);
        if (Request.Orientation) printer->setPageOrientation(*Request.Orientation);
    }
    if (printer) {
        printer->setDocName(Request.JobTitle);
        printer->setCreator(QStringLiteral("Quorvanta"));
    }
    return printer;
}

QString HeaderFooterText(std::string_view Text, const std::string& FileName, std::string_view User, std::int32_t Page,
                         std::int32_t Pages) {
    // The fields are filled in as record text with a mark in the name's place (no record text
    // holds it); the name then goes in as a QString of its own, so that a name in the system's
    // encoding and record text in another never meet in one string.
    const QString name = Q(FileNameOnly(FileName));
    return Q(ExpandHeaderFooterText(Text, "\x01", User, Page, Pages)).replace(QChar(1), name);
}

}  // namespace qv
