/*
 * Turns a QTextDocument into an RTF byte string. WriteRtf walks the blocks and their fragments
 * once and builds the body first, while IndexOf collects the font families and colours it meets in
 * two tables. Only then are header, tables, page settings and body joined, because RTF wants the
 * tables ahead of the text that refers to them by number. Text goes through AppendText, which
 * leaves only ASCII in the output, and pictures through AppendPicture. ReportRtfPage turns margins
 * into a page that WriteRtf can take.
 */
#include "ui/reports/RtfWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextImageFormat>
#include <QUrl>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "core/Cp1252.h"

namespace qv {

namespace {

// Indents and tab stops of the text document are in its units, pixels at 96 per inch: 15 twips
// a pixel, as for the pictures.
int Twips(double pixels) { return static_cast<int>(std::lround(pixels * 15.0)); }

// The place of value in table, appended when it is not there yet. Entries are not moved or
// removed, so a number already written into the body still fits the table written out at the end.
template <class T>
int IndexOf(std::vector<T>& table, const T& value) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == value) return static_cast<int>(i);
    table.push_back(value);
    return static_cast<int>(table.size() - 1);
}

void AppendText(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // These three are RTF syntax; unescaped, a brace in the text would open or close a group.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += static_cast<char>(u);
        } else {
            // A plain '?' was handled above, so a '?' here can only mean that Windows-1252 lacks
            // the character. One it has goes out as its byte in hex: U+00E9 becomes \'e9.
            const std::string cp = Utf8ToCp1252(QString(c).toStdString());
            if (cp.size() == 1 && cp[0] != '?') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(cp[0]));
                out += hex;
            } else {
                // RTF takes the number as signed 16 bits, so U+FB01 (64257) is written as -1279.
                // The '?' is what a reader without Unicode support shows instead.
                out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + "?";
            }
        }
    }
}

// A picture of the text as PNG data (\\pngblip), shown at its format's size in pixels at 96 dpi
// (15 twips a pixel), whatever the number of pixels the PNG holds.
void AppendPicture(QByteArray& out, const QTextDocument& Document, const QTextImageFormat& Format) {
    const QVariant resource = Document.resource(QTextDocument::ImageResource, QUrl(Format.name()));
    QByteArray png;
    QSize pixels;
    // Raw bytes are passed on unchanged, but only when they load as PNG; otherwise pixels stays
    // empty and the picture is left out below.
    if (resource.userType() == QMetaType::QByteArray) {
        png = resource.toByteArray();
        QImage image;
        if (image.loadFromData(png, "PNG")) pixels = image.size();
    } else if (resource.canConvert<QImage>()) {
        const QImage image = resource.value<QImage>();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pixels = image.size();
    }
    if (png.isEmpty() || pixels.isEmpty()) return;
    // Width and height fall back to the pixel size separately. A PNG 600 pixels wide with a format
    // width of 300 gives \picw600 and \picwgoal4500.
    const int width = Format.width() > 0 ? static_cast<int>(std::lround(Format.width())) : pixels.width();
    const int height = Format.height() > 0 ? static_cast<int>(std::lround(Format.height())) : pixels.height();
    out += "{\\pict\\pngblip\\picw" + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height()) +
           "\\picwgoal" + QByteArray::number(width * 15) + "\\pichgoal" + QByteArray::number(height * 15) + "\n";
    const QByteArray hex = png.toHex();
    // Line breaks inside the hex data are ignored by RTF readers; they only keep the lines at 128
    // digits, 64 bytes each.
    for (qsizetype i = 0; i < hex.size(); i += 128) out += hex.mid(i, 128) + "\n";
    out += '}';
}

}  // namespace

RtfPage ReportRtfPage(const Margins& ReportMargins) {
    // Thousandths of an inch to twips (1440 an inch).
    const auto twips = [](std::int32_t Thousandths) {
        // 1000 thousandths give 1440 twips. With both sides at the limit of 3000 (4320 twips each)
        // the A4 width still leaves 3266 twips for text.
        return static_cast<int>(std::lround(std::clamp(Thousandths, 0, 3000) * 1.44));
    };
    RtfPage page;
    page.Left = twips(ReportMargins.Left);
    page.Right = twips(ReportMargins.Right);
    page.Top = twips(ReportMargins.Top);
    page.Bottom = twips(ReportMargins.Bottom);
    return page;
}

QByteArray WriteRtf(const QTextDocument& Document, const RtfPage& Page) {
    // Entry 0 of each table is the default: the document's font, which \deff0 names, and black,
    // for which no \cf is written.
    std::vector<QString> fonts{Document.defaultFont().family()};
    std::vector<QRgb> colours{qRgb(0, 0, 0)};
    QByteArray body;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        // \pard resets the paragraph settings, which is why indents and tabs of zero or none can
        // be left out below without inheriting those of the paragraph before.
        body += "\\pard";
        if (bf.alignment() & Qt::AlignHCenter) body += "\\qc";
        else if (bf.alignment() & Qt::AlignRight) body += "\\qr";
        else body += "\\ql";
        if (bf.textIndent() != 0) body += "\\fi" + QByteArray::number(Twips(bf.textIndent()));
        if (bf.leftMargin() != 0) body += "\\li" + QByteArray::number(Twips(bf.leftMargin()));
        if (bf.rightMargin() != 0) body += "\\ri" + QByteArray::number(Twips(bf.rightMargin()));
        for (const QTextOption::Tab& tab : bf.tabPositions()) body += "\\tx" + QByteArray::number(Twips(tab.position));
        body += ' ';
        // The bullet is written as text, the same for every list style.
        if (block.textList()) body += "{\\pntext\\'b7\\tab}";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat cf = fragment.charFormat();
            // An image fragment's text is only a placeholder character, so it must not reach
            // AppendText.
            if (cf.isImageFormat()) {
                AppendPicture(body, Document, cf.toImageFormat());
                continue;
            }
            const QFont font = cf.font();
            const int f = IndexOf(fonts, font.family());
            const int colour = IndexOf(colours, cf.foreground().color().rgb());
            // Each run is a group of its own: its formatting ends at the closing brace, so only
            // the attributes that are on need writing.
            body += "{\\f" + QByteArray::number(f);
            // A font sized in pixels reports no positive point size and is written as 12 points.
            // \fs counts half points, so 10.5 becomes \fs21.
            const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
            body += "\\fs" + QByteArray::number(static_cast<int>(std::lround(points * 2)));
            if (colour != 0) body += "\\cf" + QByteArray::number(colour);
            if (font.bold()) body += "\\b";
            if (font.italic()) body += "\\i";
            if (font.underline()) body += "\\ul";
            const int offset = cf.property(kVerticalOffsetProperty).toInt();
            if (offset > 0) body += "\\up" + QByteArray::number(offset / 10);
            if (offset < 0) body += "\\dn" + QByteArray::number(-offset / 10);
            // The space ends the last control word and is not shown. Without it, text starting
            // with "12" after \fs24 would be read as \fs2412.
            body += ' ';
            AppendText(body, fragment.text());
            body += '}';
        }
        body += "\\par\n";
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fnil ";
        AppendText(out, fonts[i]);
        out += ";}";
    }
    out += "}\n{\\colortbl";
    for (QRgb c : colours)
        out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
               QByteArray::number(qBlue(c)) + ";";
    out += "}\n";
    // The page, so that the word processor lays the lines out on the width they were fitted to.
    out += "\\paperw" + QByteArray::number(Page.PaperWidth) + "\\paperh" + QByteArray::number(Page.PaperHeight) +
           "\\margl" + QByteArray::number(Page.Left) + "\\margr" + QByteArray::number(Page.Right) + "\\margt" +
           QByteArray::number(Page.Top) + "\\margb" + QByteArray::number(Page.Bottom) + "\n";
    out += body;
    out += "}\n";
    return out;
}

}  // namespace qv
