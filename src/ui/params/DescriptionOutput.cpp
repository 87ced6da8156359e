/*
 * Builds a formatted text document from a description's lines and sends it to the clipboard or a
 * printer. Both outputs share the same builder. Printing brackets the job between selecting the
 * list printer and selecting the graphics printer again.
 */
#include "ui/params/DescriptionOutput.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "core/Cp1252.h"
#include "ui/controls/TextPrinting.h"

namespace qv {

namespace {

PrinterSource& Source() {
    // Created at first use, so a source can be set at any point of the program's start.
    static PrinterSource source;
    return source;
}

}  // namespace

// An empty source brings back the choice of the system printer.
void SetPrinterSource(PrinterSource source) { Source() = std::move(source); }

std::unique_ptr<QTextDocument> DescriptionDocument(const Description& description) {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    QTextBlockFormat block;
    QTextOption option = doc->defaultTextOption();
    option.setTabs({QTextOption::Tab(150, QTextOption::LeftTab)});
    doc->setDefaultTextOption(option);
    const QFont base = doc->defaultFont();
    bool first = true;
    for (const DescriptionLine& line : description) {
        // A new document already holds one empty paragraph; inserting a block before the first
        // line too would leave a blank one on top.
        if (!first) cursor.insertBlock(block);
        first = false;
        // Starts afresh for each line, so a title's bold and underline do not carry over.
        QTextCharFormat format;
        if (line.Title) {
            format.setFontWeight(QFont::Bold);
            format.setFontUnderline(true);
            format.setFontPointSize(base.pointSizeF() + 2);
        }
        cursor.insertText(QString::fromStdString(Cp1252ToUtf8(line.Text)), format);
    }
    return doc;
}

void CopyDescription(const Description& description) {
    const auto doc = DescriptionDocument(ForClipboard(description));
    auto* mime = new QMimeData;
    mime->setHtml(doc->toHtml());
    mime->setText(doc->toPlainText());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(mime);
}

void PrintDescription(const Description& description) {
    const auto doc = DescriptionDocument(description);
    std::unique_ptr<QPrinter> printer = Source() ? Source()() : ChooseSystemPrinter(QApplication::activeWindow());
    // Leaves before the list printer is selected, so there is nothing to switch back.
    if (!printer) return;  // no printer and no PDF file chosen
    SelectListPrinter(*printer);
    try {
        PrintRichEdit(*doc, "", *printer);
    } catch (...) {
        // A failed print must also switch back before the exception travels on.
        SelectGraphicsPrinter(*printer);
        throw;
    }
    SelectGraphicsPrinter(*printer);
    if (!Source()) ReportPrintOutput(*printer);
}

}  // namespace qv
