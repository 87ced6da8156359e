#pragma once
// Our own small RTF writer for the rich texts of the program (the results report, the reports):
// paragraphs with alignment, indents and bullets, runs with font, size, colour, bold, italic,
// underline and a vertical offset. Windows-1252 text; other characters as \uN.
#include <QByteArray>
#include <QTextFormat>

#include "core/UserSettings.h"

class QTextDocument;

namespace qv {

// The character property holding a run's vertical offset in twips (+ raised, - lowered); the
// editor shows it as super- or subscript.
inline constexpr int kVerticalOffsetProperty = QTextFormat::UserProperty + 1;

// The page an RTF file declares, in twips: A4 portrait, by default with margins of one inch.
struct RtfPage {
    int PaperWidth = 11906;
    int PaperHeight = 16838;
    int Left = 1440;
    int Right = 1440;
    int Top = 1440;
    int Bottom = 1440;
    // The width of a line of text between the margins, in points.
    double TextWidthPoints() const { return (PaperWidth - Left - Right) / 20.0; }
};

// The page of the reports: A4 portrait with the "Results report" margins of the user settings
// (thousandths of an inch; each kept between 0 and 3 inches).
RtfPage ReportRtfPage(const Margins& ReportMargins);

// The document as RTF on Page (the page size and margins the word processor lays it out on).
QByteArray WriteRtf(const QTextDocument& Document, const RtfPage& Page = RtfPage());

}  // namespace qv
