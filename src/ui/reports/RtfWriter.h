#pragma once
// Our own small RTF writer for the rich texts of the program (the results report, the reports):
// paragraphs with alignment, indents and bullets, runs with font, size, colour, bold, italic,
// underline and a vertical offset. Windows-1252 text; other characters as \uN.
#include <QByteArray>
#include <QTextFormat>

class QTextDocument;

namespace qv {

// The character property holding a run's vertical offset in twips (+ raised, - lowered); the
// editor shows it as super- or subscript.
inline constexpr int kVerticalOffsetProperty = QTextFormat::UserProperty + 1;

QByteArray WriteRtf(const QTextDocument& Document);

}  // namespace qv
