#pragma once
// The rich-text report in the results window: a report sequence written through a QTextCursor
// with the report's fonts (the editor's base font, headings bold, underlined and two points
// larger, lists in 10 pt "Courier New" with an underlined header line), a tab stop at 150 pt for
// the label lines and the pictures in line with the text; and the program's report factory.
#include <memory>
#include <string>

#include <QFont>

#include "document/DocumentReports.h"
#include "reports/ReportRuns.h"
#include "reports/ReportSequence.h"
#include "ui/reports/RtfWriter.h"

class QTextDocument;

namespace qv {

class TfrmResultsReport;

// Appends Sequence to Document at its end in the base font Base. The lists are fixed-width lines
// in Courier New 10 pt; a list whose widest line would not fit LineWidthPoints (the text width of
// the page, RtfPage::TextWidthPoints) is written smaller, all its lines in one size, so that no
// line wraps away from its header (FixedListPointSize).
void WriteReportSequence(QTextDocument& Document, const TReportSequence& Sequence, const QFont& Base,
                         double LineWidthPoints = RtfPage().TextWidthPoints());

// The size of the fixed-width font (Courier New, 0.6 em a character) in which Characters fit
// LineWidthPoints: 10 pt when they fit at that size, else the largest half-point size that fits,
// but no less than 5 pt.
double FixedListPointSize(std::size_t Characters, double LineWidthPoints);

// The writer of TRichTextReport: a hidden results window made for one run.
class ResultsWindowReportWriter : public RichTextReportWriter {
public:
    ResultsWindowReportWriter();
    ~ResultsWindowReportWriter() override;
    int Charset() const override;
    void Write(const TReportSequence& Sequence, const std::string& FileName) override;
    std::string Print() override;
    std::string Rtf() const override;
    void Show() override;
    TfrmResultsReport& Window() { return *window_; }

private:
    std::unique_ptr<TfrmResultsReport> window_;
};

// The report objects of the program: the rich text into the results window, the word-processor
// document through the document writer (the desktop opener comes with it; until then the show
// step writes the document and opens nothing).
std::unique_ptr<DocumentReport> ProgramReport(ReportKind Kind);

}  // namespace qv
