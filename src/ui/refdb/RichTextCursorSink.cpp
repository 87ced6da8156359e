/*
 * Translates between the program's rich-text formats and Qt's, and writes formatted text at a
 * QTextCursor. ToQCharFormat and GetCharFormat are each other's inverse and must keep the same
 * units: sizes in points, and raised or lowered text in twips on one side and per cent of the font
 * size on the other. The cursor carries the state between calls: line breaks in InsertText pass on
 * the paragraph format that SetParagraphFormat gave it.
 */
#include "ui/refdb/RichTextCursorSink.h"

#include <cmath>

#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextOption>

#include "core/StringUtil.h"
#include "ui/common/QtText.h"

namespace qv {
namespace {

// Points to the text document's units (pixels at 96 per inch).
qreal PointsToDocument(int Points) { return Points * 96.0 / 72.0; }

QFont::StyleHint HintOf(const std::string& Family) {
    const std::string lower = LowerCase(Family);
    if (lower.rfind("courier", 0) == 0) return QFont::TypeWriter;
    if (lower == "arial") return QFont::SansSerif;
    return QFont::AnyStyle;
}

}  // namespace

QTextCharFormat ToQCharFormat(const TRichCharFormat& F) {
    QTextCharFormat format;
    QFont font(Q(F.FontName));
    font.setStyleHint(HintOf(F.FontName));
    // QFont takes only sizes above zero, so 0 or less becomes 10 points, the same fallback as in
    // GetCharFormat.
    font.setPointSize(F.Size > 0 ? F.Size : 10);
    font.setBold(F.Style & kRichBold);
    font.setItalic(F.Style & kRichItalic);
    font.setUnderline(F.Style & kRichUnderline);
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    // Twips above the base line as a share of the font size.
    format.setBaselineOffset(F.Size > 0 ? F.VerticalOffset / 20.0 / F.Size * 100.0 : 0.0);
    return format;
}

TRichCharFormat QtRichTextSink::GetCharFormat() const {
    const QTextCharFormat format = cursor_.charFormat();
    const QFont font = format.font();
    TRichCharFormat f;
    const QStringList families = format.fontFamilies().toStringList();
    f.FontName = R(families.isEmpty() ? font.family() : families.first());
    f.Size = font.pointSizeF() > 0 ? static_cast<int>(std::lround(font.pointSizeF())) : 10;
    f.Style = (font.bold() ? kRichBold : 0) | (font.italic() ? kRichItalic : 0) | (font.underline() ? kRichUnderline : 0);
    // Undoes ToQCharFormat: 60 twips at 10 points became 30 per cent, and 30 / 100 * 10 * 20 gives
    // 60 again.
    f.VerticalOffset = static_cast<int>(std::lround(format.baselineOffset() / 100.0 * f.Size * 20.0));
    return f;
}

void QtRichTextSink::InsertText(std::string_view Utf8Text, const TRichCharFormat& Format) {
    const QTextCharFormat format = ToQCharFormat(Format);
    const QString text = QString::fromUtf8(Utf8Text.data(), static_cast<qsizetype>(Utf8Text.size()));
    // Each "\n" ends a paragraph; the new one keeps the paragraph format.
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < parts.size(); ++k) {
        // Two line breaks in a row give an empty part, which adds a paragraph but no text.
        if (k > 0) cursor_.insertBlock(cursor_.blockFormat(), format);
        if (!parts[k].isEmpty()) cursor_.insertText(parts[k], format);
    }
    // Even an empty text leaves its format on the cursor, where GetCharFormat reads it.
    cursor_.setCharFormat(format);
}

void QtRichTextSink::SetParagraphFormat(const TRichParagraphFormat& Format) {
    QTextBlockFormat block = cursor_.blockFormat();
    // The first line starts at FirstIndent, the following ones LeftIndent further right.
    block.setLeftMargin(PointsToDocument(Format.FirstIndent + Format.LeftIndent));
    // With FirstIndent 12 and LeftIndent 24 the margin is 48 and this indent -32, so the first
    // line starts at 16 and the others at 48.
    block.setTextIndent(-PointsToDocument(Format.LeftIndent));
    QList<QTextOption::Tab> tabs;
    for (int stop : Format.TabStops) tabs.append(QTextOption::Tab(PointsToDocument(stop), QTextOption::LeftTab));
    block.setTabPositions(tabs);
    cursor_.setBlockFormat(block);
}

}  // namespace qv
