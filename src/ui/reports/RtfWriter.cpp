#include "ui/reports/RtfWriter.h"

#include <cmath>
#include <vector>

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "core/Cp1252.h"

namespace qv {

namespace {

int Twips(double points) { return static_cast<int>(std::lround(points * 20.0)); }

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
            const std::string cp = Utf8ToCp1252(QString(c).toStdString());
            if (cp.size() == 1 && cp[0] != '?') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", static_cast<unsigned char>(cp[0]));
                out += hex;
            } else {
                out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + "?";
            }
        }
    }
}

}  // namespace

QByteArray WriteRtf(const QTextDocument& Document) {
    std::vector<QString> fonts{Document.defaultFont().family()};
    std::vector<QRgb> colours{qRgb(0, 0, 0)};
    QByteArray body;
    for (QTextBlock block = Document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat bf = block.blockFormat();
        body += "\\pard";
        if (bf.alignment() & Qt::AlignHCenter) body += "\\qc";
        else if (bf.alignment() & Qt::AlignRight) body += "\\qr";
        else body += "\\ql";
        if (bf.textIndent() != 0) body += "\\fi" + QByteArray::number(Twips(bf.textIndent()));
        if (bf.leftMargin() != 0) body += "\\li" + QByteArray::number(Twips(bf.leftMargin()));
        if (bf.rightMargin() != 0) body += "\\ri" + QByteArray::number(Twips(bf.rightMargin()));
        body += ' ';
        if (block.textList()) body += "{\\pntext\\'b7\\tab}";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat cf = fragment.charFormat();
            const QFont font = cf.font();
            const int f = IndexOf(fonts, font.family());
            const int colour = IndexOf(colours, cf.foreground().color().rgb());
            body += "{\\f" + QByteArray::number(f);
            const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
            body += "\\fs" + QByteArray::number(static_cast<int>(std::lround(points * 2)));
            if (colour != 0) body += "\\cf" + QByteArray::number(colour);
            if (font.bold()) body += "\\b";
            if (font.italic()) body += "\\i";
            if (font.underline()) body += "\\ul";
            const int offset = cf.property(kVerticalOffsetProperty).toInt();
            if (offset > 0) body += "\\up" + QByteArray::number(offset / 10);
            if (offset < 0) body += "\\dn" + QByteArray::number(-offset / 10);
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
    out += body;
    out += "}\n";
    return out;
}

}  // namespace qv
