#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPicture>
#include <gtest/gtest.h>

#include "ui/common/Drawing.h"

namespace {

// A white canvas with a grey square in it, so that inverting shows on both.
QImage Canvas() {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x) image.setPixel(x, y, qRgb(100, 150, 200));
    return image;
}

QRgb Inverted(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }

void Frame(QImage& image, const qv::TRect& rect, bool corners, int inset) {
    QPainter painter(&image);
    qv::DrawSelectionFrame(painter, rect, corners, inset);
}

TEST(DrawSelectionFrame, InvertsTheFrameAndGripsAndErasesItselfWhenDrawnAgain) {
    const QImage original = Canvas();
    QImage image = original;
    // Inset 2: the frame runs over the pixels 7..52 x 7..32 (edges 7, 7, 53, 33).
    Frame(image, {5, 5, 55, 35}, false, 2);
    EXPECT_EQ(image.pixel(30, 7), Inverted(original.pixel(30, 7)));    // top edge
    EXPECT_EQ(image.pixel(30, 32), Inverted(original.pixel(30, 32)));  // bottom edge
    EXPECT_EQ(image.pixel(52, 7), Inverted(original.pixel(52, 7)));    // corner, inverted once
    EXPECT_EQ(image.pixel(7, 32), Inverted(original.pixel(7, 32)));
    EXPECT_EQ(image.pixel(53, 20), original.pixel(53, 20));            // outside
    EXPECT_EQ(image.pixel(30, 20), original.pixel(30, 20));            // inside, no grip
    // Left and right middle grips (grips 2 and 7: 8 x 8 around (11, 20) and (49, 20)).
    EXPECT_EQ(image.pixel(11, 20), Inverted(original.pixel(11, 20)));
    EXPECT_EQ(image.pixel(48, 18), Inverted(original.pixel(48, 18)));
    // No corner grips asked for.
    EXPECT_EQ(image.pixel(11, 11), original.pixel(11, 11));

    Frame(image, {5, 5, 55, 35}, false, 2);
    EXPECT_EQ(image, original);

    Frame(image, {5, 5, 55, 35}, true, 2);
    EXPECT_EQ(image.pixel(11, 11), Inverted(original.pixel(11, 11)));  // grip 1
    EXPECT_EQ(image.pixel(30, 29), Inverted(original.pixel(30, 29)));  // grip 5 on the grey square
    Frame(image, {5, 5, 55, 35}, true, 2);
    EXPECT_EQ(image, original);
}

TEST(DrawSelectionFrame, InsetZeroMovesOnlyLeftAndTop) {
    const QImage original = Canvas();
    QImage image = original;
    Frame(image, {5, 5, 55, 35}, false, 0);
    EXPECT_EQ(image.pixel(30, 6), Inverted(original.pixel(30, 6)));
    EXPECT_EQ(image.pixel(30, 5), original.pixel(30, 5));
    EXPECT_EQ(image.pixel(6, 12), Inverted(original.pixel(6, 12)));
    EXPECT_EQ(image.pixel(54, 12), Inverted(original.pixel(54, 12)));
    // Where a grip covers the frame, the pixel is inverted once, not twice.
    EXPECT_EQ(image.pixel(6, 20), Inverted(original.pixel(6, 20)));
    EXPECT_EQ(image.pixel(54, 20), Inverted(original.pixel(54, 20)));
    EXPECT_EQ(image.pixel(30, 34), Inverted(original.pixel(30, 34)));
}

TEST(DrawSelectionFrame, DevicesWithoutInversionGetHatchedGrips) {
    QPicture picture;
    {
        QPainter painter(&picture);
        qv::DrawSelectionFrame(painter, {5, 5, 55, 35}, true, 2);
    }
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
    }
    EXPECT_EQ(image.pixel(20, 7), qRgb(0, 0, 0));  // the frame, black
    int black = 0;
    for (int y = 17; y < 24; ++y)
        for (int x = 8; x < 15; ++x) black += image.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 0);   // the hatch of grip 2
    EXPECT_LT(black, 49);  // but not solid
}

TEST(FadeBitmap, LowersEveryColourByteByTwelve) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 12, 255, 128));
    image.setPixel(1, 0, qRgba(11, 200, 13, 255));
    qv::FadeBitmap(image);
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    const uchar* line = image.constScanLine(0);
    // The opaque second pixel: 11 -> 0, 200 -> 188, 13 -> 1.
    EXPECT_EQ(line[3], 0);
    EXPECT_EQ(line[4], 188);
    EXPECT_EQ(line[5], 1);
    QImage again = image;
    qv::FadeBitmap(again);
    EXPECT_EQ(again.constScanLine(0)[4], 176);
    EXPECT_EQ(again.constScanLine(0)[5], 0);
    QImage null;
    qv::FadeBitmap(null);
    EXPECT_TRUE(null.isNull());
}

TEST(DrawEngravedText, HighlightBelowRightShadowOnTop) {
    QImage image(80, 30, QImage::Format_RGB32);
    const QColor background(128, 0, 128);
    image.fill(background);
    {
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(16);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        qv::DrawEngravedText(painter, "IIII", 5, 5);
    }
    const QRgb light = QGuiApplication::palette().color(QPalette::Light).rgb();
    const QRgb dark = QGuiApplication::palette().color(QPalette::Dark).rgb();
    int lights = 0;
    int darks = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            lights += image.pixel(x, y) == light;
            darks += image.pixel(x, y) == dark;
        }
    EXPECT_GT(lights, 0);
    EXPECT_GT(darks, 0);
    // Nothing above or left of the text's top left corner.
    for (int x = 0; x < image.width(); ++x) EXPECT_EQ(image.pixel(x, 4), background.rgb());
}

TEST(ScreenBitsPerPixel, ReportsTheScreenDepth) { EXPECT_GT(qv::ScreenBitsPerPixel(), 0); }

}  // namespace

// The application object must outlive every test and die before static destruction.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
