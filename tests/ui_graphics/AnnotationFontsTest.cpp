#include "ui/graphics/AnnotationFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>

#include <gtest/gtest.h>

namespace qv {

namespace {

// The render tests' application when they ran first, else one of our own.
void EnsureApp() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

TEST(AnnotationFonts, FontMeasureAndOutlineFaces) {
    EnsureApp();
    TTextLine line;
    line.Text = "Quartz";
    line.FontName = "DejaVu Sans";
    line.FontHeight = -20;
    line.Weight = 700;
    line.StrikeOut = 1;
    const QFont font = AnnotationFont(line);
    EXPECT_TRUE(font.bold());
    EXPECT_FALSE(font.italic());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(font.pixelSize(), 20);

    QImage image(200, 100, QImage::Format_RGB32);
    const TTextExtent wide = AnnotationMeasurer(&image)(line);
    line.Text = "Q";
    const TTextExtent narrow = AnnotationMeasurer(&image)(line);
    EXPECT_GT(wide.cx, narrow.cx);
    EXPECT_EQ(wide.cy, narrow.cy);
    EXPECT_GT(wide.cy, 0);

    EXPECT_FALSE(IsTrueTypeFont("No Such Face At All"));
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isSmoothlyScalable(family)) {
            EXPECT_TRUE(IsTrueTypeFont(family)) << family.toStdString();
            break;
        }
}

}  // namespace
}  // namespace qv
