#include "ui/reports/ReportTextWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QUrl>

#include "core/SystemUtil.h"
#include "core/UserSettings.h"
#include "ui/common/QtText.h"
#include "ui/reports/DesktopOpener.h"
#include "ui/reports/ResultsReport.h"
#include "ui/reports/RtfWriter.h"

namespace qv {

namespace {

// One tab stop at 150 points, in the text document's units (pixels at 96 per inch, in which the
// RTF writer reads indents and tab stops back).
constexpr double kTabStopPoints = 150.0;
constexpr double kTabStop = kTabStopPoints * 96.0 / 72.0;

QTextCharFormat BaseFormat(const QFont& Base) {
    QTextCharFormat f;
    f.setFont(Base);
    return f;
}

QTextBlockFormat BlockWithTab() {
    QTextBlockFormat b;
    b.setTabPositions({QTextOption::Tab(kTabStop, QTextOption::LeftTab)});
    return b;
}

// The characters of a fixed line as it is laid out: blanks at its end take no room.
std::size_t FixedLineLength(const std::string& Line) {
    std::size_t end = Line.find_last_not_of(' ');
    if (end == std::string::npos) return 0;
    return static_cast<std::size_t>(QString::fromStdString(Line.substr(0, end + 1)).size());
}

}  // namespace

double FixedListPointSize(std::size_t Characters, double LineWidthPoints) {
    constexpr double kListPoints = 10.0;
    constexpr double kSmallestPoints = 5.0;
    constexpr double kAdvance = 0.6;  // Courier New: every character 0.6 em wide
    if (Characters == 0 || kAdvance * kListPoints * static_cast<double>(Characters) <= LineWidthPoints)
        return kListPoints;
    const double fitting = std::floor(2.0 * LineWidthPoints / (kAdvance * static_cast<double>(Characters))) / 2.0;
    return std::clamp(fitting, kSmallestPoints, kListPoints);
}

void WriteReportSequence(QTextDocument& Document, const TReportSequence& Sequence, const QFont& Base,
                         double LineWidthPoints) {
    QTextCursor c(&Document);
    c.movePosition(QTextCursor::End);
    const QTextCharFormat base = BaseFormat(Base);
    QTextCharFormat heading = base;
    heading.setFontWeight(QFont::Bold);
    heading.setFontUnderline(true);
    heading.setFontPointSize((Base.pointSizeF() > 0 ? Base.pointSizeF() : 10.0) + 2);
    QTextCharFormat fixed;
    fixed.setFontFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
    fixed.setFontFixedPitch(true);
    fixed.setFontStyleHint(QFont::Monospace);
    fixed.setFontPointSize(10);
    QTextCharFormat fixedHeader = fixed;
    fixedHeader.setFontUnderline(true);
    const QTextBlockFormat plain = BlockWithTab();
    QTextBlockFormat label = plain;
    label.setLeftMargin(kTabStop);
    label.setTextIndent(-kTabStop);
    // Every block is a paragraph of its own: the cursor stands in an empty one before each.
    bool first = Document.isEmpty();
    auto line = [&](const QString& Text, const QTextCharFormat& Format, const QTextBlockFormat& Block = BlockWithTab()) {
        if (first) {
            c.setBlockFormat(Block);
            c.setBlockCharFormat(Format);
        } else {
            c.insertBlock(Block, Format);
        }
        first = false;
        c.insertText(Text, Format);
    };
    int picture = 0;
    // One edit: the editor lays the text out once, at the end.
    c.beginEditBlock();
    for (const TReportSequenceItem& item : Sequence.Items) {
        for (const TReportBlock& b : item.Blocks) {
            switch (b.Kind) {
                case TReportBlockKind::Heading:
                    line(QString(), base);
                    line(Q(b.Text), heading);
                    line(QString(), base);
                    break;
                case TReportBlockKind::FixedTable: {
                    // One size for the whole list, so that its columns stay under their captions.
                    std::size_t widest = FixedLineLength(b.HeaderLine);
                    for (const std::string& row : b.Lines) widest = std::max(widest, FixedLineLength(row));
                    const double points = FixedListPointSize(widest, LineWidthPoints);
                    QTextCharFormat rowFormat = fixed, headerFormat = fixedHeader;
                    rowFormat.setFontPointSize(points);
                    headerFormat.setFontPointSize(points);
                    line(Q(b.HeaderLine), headerFormat);
                    for (const std::string& row : b.Lines) line(Q(row), rowFormat);
                    break;
                }
                case TReportBlockKind::Table:
                    // The rich text lays its lists out as fixed lines; a table block is written
                    // as tab-separated lines all the same.
                    for (std::size_t r = 0; r <= b.Rows.size(); ++r) {
                        const auto& cells = r == 0 ? b.Header : b.Rows[r - 1];
                        QStringList parts;
                        for (const std::string& cell : cells) parts << Q(cell);
                        line(parts.join(QLatin1Char('\t')), r == 0 ? fixedHeader : fixed);
                    }
                    break;
                case TReportBlockKind::LabelLine:
                    if (b.Value.empty()) break;
                    line(Q(b.Label) + QLatin1Char('\t') + Q(b.Value), base, label);
                    break;
                case TReportBlockKind::Paragraph: line(Q(b.Text), base); break;
                case TReportBlockKind::Picture: {
                    const QString name = QStringLiteral("report-picture-%1.png").arg(++picture);
                    Document.addResource(QTextDocument::ImageResource, QUrl(name),
                                         QByteArray(reinterpret_cast<const char*>(b.Png.data()),
                                                    static_cast<qsizetype>(b.Png.size())));
                    QTextImageFormat image;
                    image.setName(name);
                    image.setWidth(b.WidthPx);
                    image.setHeight(b.HeightPx);
                    line(QString(), base);
                    c.insertImage(image);
                    break;
                }
            }
        }
    }
    c.setCharFormat(base);
    c.endEditBlock();
}

// ---- The writer of the program's rich-text report ----------------------------------------------------

ResultsWindowReportWriter::ResultsWindowReportWriter() : window_(std::make_unique<TfrmResultsReport>()) {}

ResultsWindowReportWriter::~ResultsWindowReportWriter() = default;

int ResultsWindowReportWriter::Charset() const {
    // Qt fonts carry no Windows character set: the header cells are separated as in the ANSI set.
    return 0;
}

void ResultsWindowReportWriter::Write(const TReportSequence& Sequence, const std::string& FileName) {
    QTextEdit& editor = *window_->Editor();
    WriteReportSequence(*editor.document(), Sequence, editor.currentFont(),
                        ReportRtfPage(GetUserSettings().ReportMargins).TextWidthPoints());
    QTextCursor start(editor.document());
    editor.setTextCursor(start);  // the window opens on the report's beginning
    window_->FileName = FileName;
}

std::string ResultsWindowReportWriter::Print() { return window_->PrintQuietly(); }

std::string ResultsWindowReportWriter::Rtf() const {
    return WriteRtf(*window_->Editor()->document(), ReportRtfPage(GetUserSettings().ReportMargins)).toStdString();
}

void ResultsWindowReportWriter::Show() { window_->ShowModal(); }

std::unique_ptr<DocumentReport> ProgramReport(ReportKind Kind) {
    const std::string lastDirectory = GetUserSettings().LastDirectory;
    if (Kind == ReportKind::RichText)
        return std::make_unique<TRichTextReport>([] { return std::make_unique<ResultsWindowReportWriter>(); },
                                                 lastDirectory);
    WordReportServices services;
    services.LastDirectory = lastDirectory;
    services.TemporaryFolder = GetTempFolder();
    services.OpenWithDesktop = [](const std::filesystem::path& Path, std::string* Error) {
        return ShowWordDocument(Path, Error);
    };
    return std::make_unique<TWordReport>(std::move(services));
}

}  // namespace qv
