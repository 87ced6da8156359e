// The bars' measured text widths: what QFontMetrics gives, for the font asked about, also when
// several fonts and many texts take turns.
#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/bars/TextWidths.h"
#include "ui/common/QtText.h"

namespace qv {
namespace {

// The width of the text as the bars paint it: Windows-1252 captions, and file names of the
// recent list in the system's encoding (a wrong measure clips the menu's entries).
int Expected(const QFont& Font, const std::string& Text) {
    return QFontMetrics(Font).horizontalAdvance(Q(Text));
}

TEST(TextWidths, EachFontMeasuresItsOwnWidths) {
    QFont plain;
    QFont bold = plain;
    bold.setBold(true);
    QFont large = plain;
    large.setPointSize(plain.pointSize() > 0 ? plain.pointSize() * 3 : 30);
    QFont italic = plain;
    italic.setItalic(true);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    const std::vector<QFont> fonts{plain, bold, large, italic, fixed};
    const std::vector<std::string> texts{"", "&File", "Search Match", "Ctrl+Shift+F12", "WWWWWWWW", "Caf\xe9",
                                       "\x80 5", "/tmp/\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xE8\xA9\xA6\xE6\x96\x99/a.CAF"};
    EXPECT_LT(MeasuredTextWidth(plain, "WWWWWWWW"), MeasuredTextWidth(large, "WWWWWWWW"));
    // Twice over: the second round answers from what was measured, five fonts taking turns in a
    // store of fewer.
    for (int round = 0; round < 2; ++round)
        for (const QFont& font : fonts)
            for (const std::string& text : texts)
                EXPECT_EQ(MeasuredTextWidth(font, text), Expected(font, text)) << round << " " << text;
}

TEST(TextWidths, ManyTextsStayRight) {
    QFont font;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 2500; i += 7) {
            const std::string text = "C:\\Data\\Scan " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 13), 'W');
            ASSERT_EQ(MeasuredTextWidth(font, text), Expected(font, text)) << text;
        }
}

}  // namespace
}  // namespace qv
