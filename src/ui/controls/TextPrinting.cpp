#include "ui/controls/TextPrinting.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>

#include "core/Cp1252.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "core/UserStamps.h"
#include "ui/common/PrintJob.h"

namespace qv {

namespace {

QString FromRecord(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

QFont QFontOf(const SettingsFont& f) {
    QFont font;
    if (!f.Name.empty()) font.setFamily(FromRecord(f.Name));
    font.setPointSize(f.Size > 0 ? f.Size : 8);
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    return font;
}

QColor SettingsColour(const SettingsFont& f) {
    const auto c = static_cast<std::uint32_t>(f.Color);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Three texts in a row: left at `left`, centred on the middle, right-aligned at `right`.
void DrawThree(QPainter& p, int left, int right, int top, int height, const QString texts[3]) {
    const QRect row(left, top, right - left, height);
    p.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texts[0]);
    p.drawText(row, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, texts[1]);
    p.drawText(row, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, texts[2]);
}

}  // namespace

bool PrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

std::unique_ptr<QPrinter> CreateSystemPrinter(const QString& PdfFileName) {
    if (PrinterInstalled()) return std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    const QString file = PdfFileName.isEmpty()
                             ? QString::fromStdString(GetTempFolder() + "Quorvanta print.pdf")
                             : PdfFileName;
    printer->setOutputFileName(file);
    return printer;
}

std::unique_ptr<QPrinter> ChooseSystemPrinter(QWidget* Parent, const QString& SuggestedName) {
    // The program's one way to a printer.
    PrintRequest request;
    request.SuggestedName = SuggestedName;
    request.JobTitle = SuggestedName;
    return BeginPrint(Parent, request);
}

namespace {

// Whether a PDF file was written to its end. The PDF printer does not tell of a write that failed
// (a full disk, a folder that went away): such a file lacks the closing "%%EOF" of every PDF.
bool PdfWrittenWhole(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 64);
    std::string end(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(end.data(), tail);
    return in && end.find("%%EOF") != std::string::npos;
}

}  // namespace

void ReportPrintOutput(const QPrinter& Printer) {
    if (Printer.outputFormat() != QPrinter::PdfFormat || Printer.outputFileName().isEmpty()) return;
    const QString file = QDir::toNativeSeparators(Printer.outputFileName());
    const std::string path = QFile::encodeName(Printer.outputFileName()).toStdString();
    if (!PdfWrittenWhole(path)) {
        // Half a printout is no printout: it is not left behind as if it were one.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        ShowError(ResText(Res::PrintNotWrittenTo) + " " + Utf8ToCp1252(file.toStdString()) + ".");
        return;
    }
    ShowMessage(ResText(Res::PrintWrittenTo) + " " + Utf8ToCp1252(file.toStdString()) + ".");
}

int PaintTextPages(QPainter& p, int PageWidth, int PageHeight, int DpiX, int DpiY, const QTextDocument& Text,
                   const std::string& FileName, const PrintMargins& Margins, double TextDistanceMM,
                   const std::function<bool()>& NewPage) {
    const PrintPageLayout layout = ComputePrintPageLayout(PageWidth, PageHeight, DpiX, DpiY, Margins, TextDistanceMM);
    const QRect textRect(layout.Text.Left, layout.Text.Top, layout.Text.Right - layout.Text.Left,
                         layout.Text.Bottom - layout.Text.Top);
    if (textRect.width() <= 0 || textRect.height() <= 0) throw Exception("The page leaves no room for the text.");

    std::unique_ptr<QTextDocument> doc(Text.clone());
    // An editor without line wrapping leaves its lines unbroken on screen; on paper a line wider
    // than the page is wrapped, so no column of a wide list is cut off at the margin.
    QTextOption option = doc->defaultTextOption();
    if (option.wrapMode() == QTextOption::NoWrap) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
    }
    doc->documentLayout()->setPaintDevice(p.device());
    doc->setPageSize(QSizeF(textRect.size()));
    const int pages = std::max(1, doc->pageCount());

    const TUserSettings& s = GetUserSettings();
    const std::string user = GetCurrentUserName(s);
    const QFont headerFont = QFontOf(s.HeaderFont);
    const QFont footerFont = QFontOf(s.FooterFont);
    const int left = layout.Page.Left, right = layout.Page.Right;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !NewPage()) return page;
        p.save();
        p.setClipRect(textRect);
        p.translate(textRect.left(), textRect.top() - page * textRect.height());
        doc->drawContents(&p, QRectF(0, page * textRect.height(), textRect.width(), textRect.height()));
        p.restore();

        p.save();
        p.setPen(QPen(Qt::black, layout.PenWidth));
        p.drawLine(left, layout.Page.Top, right, layout.Page.Top);
        p.drawLine(left, layout.Page.Bottom, right, layout.Page.Bottom);
        const auto expand = [&](const std::string& t) {
            return HeaderFooterText(t, FileName, user, page + 1, pages);
        };
        p.setFont(headerFont);
        p.setPen(SettingsColour(s.HeaderFont));
        const int headerHeight = p.fontMetrics().height();
        const QString header[3] = {expand(s.HeaderLeft), expand(s.HeaderCenter), expand(s.HeaderRight)};
        DrawThree(p, left, right, layout.Page.Top - headerHeight - layout.PenWidth, headerHeight, header);
        p.setFont(footerFont);
        p.setPen(SettingsColour(s.FooterFont));
        const QString footer[3] = {expand(s.FooterLeft), expand(s.FooterCenter), expand(s.FooterRight)};
        DrawThree(p, left, right, layout.Page.Bottom + layout.PenWidth + 10, p.fontMetrics().height(), footer);
        p.restore();
    }
    return pages;
}

namespace {

int PrintDocument(const QTextDocument& Edit, const std::string& FileName, const PrintMargins& Margins, double d,
                  QPrinter& Printer) {
    Printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&Printer)) throw Exception("The printer could not start the print job.");
    int pages = 0;
    try {
        pages = PaintTextPages(p, Printer.width(), Printer.height(), Printer.logicalDpiX(), Printer.logicalDpiY(), Edit,
                               FileName, Margins, d, [&] { return Printer.newPage(); });
    } catch (...) {
        Printer.abort();
        p.end();
        throw;
    }
    if (!p.end()) throw Exception("The print job could not be completed.");
    return pages;
}

}  // namespace

int PrintRichEdit(const QTextDocument& Edit, const std::string& FileName, QPrinter& Printer) {
    return PrintDocument(Edit, FileName, PrintMargins{}, 10, Printer);
}

int PrintOleEdit(const QTextDocument& Edit, const std::string& FileName, const PrintMargins& Margins, QPrinter& Printer) {
    return PrintDocument(Edit, FileName, Margins, 7, Printer);
}

namespace {

void ApplySwitch(QPrinter& Printer, bool toList) {
    PrinterState state;
    for (const QString& name : QPrinterInfo::availablePrinterNames()) state.Installed.push_back(name.toStdString());
    state.Current = Printer.printerName().toStdString();
    state.CurrentPortrait = Printer.pageLayout().orientation() == QPageLayout::Portrait;
    const std::string before = state.Current;
    if (toList) SelectListPrinter(state, GetUserSettings());
    else SelectGraphicsPrinter(state, GetUserSettings());
    if (state.Current != before) Printer.setPrinterName(QString::fromStdString(state.Current));
    Printer.setPageOrientation(state.CurrentPortrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

}  // namespace

void SelectListPrinter(QPrinter& Printer) {
    if (PrinterInstalled()) ApplySwitch(Printer, true);
}

void SelectGraphicsPrinter(QPrinter& Printer) {
    if (PrinterInstalled()) ApplySwitch(Printer, false);
}

}  // namespace qv
