// The program's pictures: every image key of the command table has its SVG and renders, the
// cache hands back what it rendered, and nothing renders before it is drawn.
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "commands/CommandBars.h"
#include "commands/Commands.h"
#include "ui/common/CommandIcons.h"

namespace qv {
namespace {

// Every key the program draws: the command table's, the bar cursors' and the window glyphs'.
std::set<std::string> AllKeys() {
    std::set<std::string> keys;
    for (const Command& c : MainCommands())
        if (!c.Image.empty()) keys.emplace(c.Image);
    for (BarCursor c : {BarCursor::Drag, BarCursor::DragCopy, BarCursor::DragNoDrop, BarCursor::EditSizing})
        keys.emplace(BarCursorKey(c));
    for (WindowGlyph g : {WindowGlyph::Close, WindowGlyph::Restore, WindowGlyph::Minimize, WindowGlyph::Maximize})
        keys.emplace(WindowGlyphKey(g));
    return keys;
}

// Some fully opaque pixel, and some pixel that differs from it.
bool Drawn(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::optional<QRgb> opaque;
    for (int y = 0; y < argb.height() && !opaque; ++y)
        for (int x = 0; x < argb.width() && !opaque; ++x)
            if (qAlpha(argb.pixel(x, y)) == 255) opaque = argb.pixel(x, y);
    if (!opaque) return false;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (argb.pixel(x, y) != *opaque) return true;
    return false;
}

TEST(CommandIcons, EveryKeyRendersAtBothGlyphSizesAndRatios) {
    const std::set<std::string> keys = AllKeys();
    ASSERT_GT(keys.size(), 100u);
    for (const std::string& key : keys) {
        ASSERT_TRUE(HasCommandIcon(key)) << key;
        for (bool large : {false, true})
            for (qreal ratio : {1.0, 2.0}) {
                const int size = CommandGlyphSize(large);
                const QPixmap pm = CommandPixmap(key, size, ratio);
                ASSERT_FALSE(pm.isNull()) << key;
                EXPECT_EQ(pm.size(), QSize(size, size) * ratio) << key;
                EXPECT_EQ(pm.devicePixelRatio(), ratio) << key;
                EXPECT_TRUE(Drawn(pm.toImage())) << key << " at " << size << " px, ratio " << ratio;
            }
    }
}

TEST(CommandIcons, EveryToolbarCommandShowsAPicture) {
    for (const BarDefinition& bar : MainToolbars())
        for (const std::string& name : CommandsOf(bar.Entries)) {
            const Command* cmd = FindCommand(name);
            ASSERT_NE(cmd, nullptr) << name;
            EXPECT_TRUE(HasCommandIcon(ImageKeyOf(*cmd))) << name << " on " << bar.Name;
        }
}

TEST(CommandIcons, TheCacheKeepsOnePixmapPerKeySizeRatioAndState) {
    ClearCommandIconCache();
    const QPixmap first = CommandPixmap("open", 16, 1.0);
    EXPECT_EQ(CommandPixmap("open", 16, 1.0).cacheKey(), first.cacheKey());
    const QPixmap sharp = CommandPixmap("open", 16, 2.0);
    const QPixmap large = CommandPixmap("open", 32, 1.0);
    const QPixmap greyed = CommandPixmap("open", 16, 1.0, QIcon::Disabled);
    for (const QPixmap* other : {&sharp, &large, &greyed}) EXPECT_NE(other->cacheKey(), first.cacheKey());
    EXPECT_EQ(CommandPixmap("open", 16, 2.0).cacheKey(), sharp.cacheKey());
    EXPECT_EQ(CommandPixmap("open", 16, 1.0, QIcon::Disabled).cacheKey(), greyed.cacheKey());
    // Active and selected draw as normal: the same pixmap.
    EXPECT_EQ(CommandPixmap("open", 16, 1.0, QIcon::Active).cacheKey(), first.cacheKey());
    // The disabled look is grey throughout and fainter than the normal one.
    const QImage normal = first.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage grey = greyed.toImage().convertToFormat(QImage::Format_ARGB32);
    bool coloured = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb n = normal.pixel(x, y), g = grey.pixel(x, y);
            coloured = coloured || qRed(n) != qBlue(n);
            if (qAlpha(g) == 0) continue;
            EXPECT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
            EXPECT_LT(qAlpha(g), qAlpha(n));
        }
    EXPECT_TRUE(coloured);
}

TEST(CommandIcons, AnIconRendersWhenDrawnAndFollowsTheRatioAsked) {
    ClearCommandIconCache();
    const QIcon icon = CommandIcon("zoom");
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(CommandIconCacheCount(), 0);  // made, not rendered
    const QPixmap direct = CommandPixmap("zoom", 16, 2.0);
    const QPixmap viaIcon = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(viaIcon.size(), QSize(32, 32));
    EXPECT_EQ(viaIcon.devicePixelRatio(), 2.0);
    EXPECT_EQ(viaIcon.toImage(), direct.toImage());
    const QPixmap plain = icon.pixmap(QSize(32, 32));
    EXPECT_EQ(plain.size(), QSize(32, 32));
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);
    EXPECT_EQ(plain.toImage(), CommandPixmap("zoom", 32, 1.0).toImage());
}

// Pictures rendered ahead on the warm-up thread are taken by the first CommandPixmap of their key,
// size and ratio, in either look, and are the pictures it would have rendered itself.
TEST(CommandIcons, PicturesRenderedAheadAreTakenOnceAndLookTheSame) {
    ClearCommandIconCache();
    const QImage open = CommandPixmap("open", 16, 2.0).toImage();
    const QImage zoomGrey = CommandPixmap("zoom", 16, 2.0, QIcon::Disabled).toImage();
    ClearCommandIconCache();
    {
        CommandIconWarmUp warmUp({"open", "nosuchpicture", "zoom", "open", "../icons/open"}, 16, 2.0);
        warmUp.Wait();
        EXPECT_EQ(CommandIconsRenderedAhead(), 2);  // the two pictures, each once
        EXPECT_EQ(CommandIconCacheCount(), 0);
    }
    // Another size or ratio does not take them.
    EXPECT_EQ(CommandPixmap("open", 16, 1.0).size(), QSize(16, 16));
    EXPECT_EQ(CommandPixmap("open", 32, 2.0).size(), QSize(64, 64));
    EXPECT_EQ(CommandIconsRenderedAhead(), 2);
    const QPixmap takenOpen = CommandPixmap("open", 16, 2.0);
    EXPECT_EQ(takenOpen.devicePixelRatio(), 2.0);
    EXPECT_EQ(takenOpen.toImage(), open);
    EXPECT_EQ(CommandPixmap("zoom", 16, 2.0, QIcon::Disabled).toImage(), zoomGrey);
    EXPECT_EQ(CommandIconsRenderedAhead(), 0);
    // Clearing the cache drops what is rendered ahead too.
    {
        CommandIconWarmUp warmUp({"open"}, 16, 1.0);
        warmUp.Wait();
    }
    ClearCommandIconCache();
    EXPECT_EQ(CommandIconsRenderedAhead(), 0);
}

TEST(CommandIcons, KeysWithoutAPictureGiveNothing) {
    for (const char* key : {"", "nosuchpicture", "../icons/open"}) {
        EXPECT_FALSE(HasCommandIcon(key)) << key;
        EXPECT_TRUE(CommandIcon(key).isNull()) << key;
        EXPECT_TRUE(CommandPixmap(key, 16, 1.0).isNull()) << key;
    }
    EXPECT_TRUE(CommandPixmap("open", 0, 1.0).isNull());
    EXPECT_TRUE(CommandPixmap("open", 16, 0.0).isNull());
}

// On a dark palette the pictures' dark outlines get a light rim, so that they stand out; the
// light palette's pictures stay as drawn.
TEST(CommandIcons, ADarkPaletteGivesTheOutlinesALightRim) {
    const QPalette original = QGuiApplication::palette();
    const auto lightPixels = [](const QPixmap& pm) {
        const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 100 && qGray(image.pixel(x, y)) > 180;
        return n;
    };
    ClearCommandIconCache();
    const QImage onLight = CommandPixmap("open", 16, 1.0).toImage();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(32, 32, 32));
    QGuiApplication::setPalette(dark);
    const QPixmap onDark = CommandPixmap("open", 16, 1.0);
    QGuiApplication::setPalette(original);
    EXPECT_GT(lightPixels(onDark), lightPixels(QPixmap::fromImage(onLight)) + 8);
    EXPECT_EQ(CommandPixmap("open", 16, 1.0).toImage(), onLight);
    ClearCommandIconCache();
}

TEST(CommandIcons, CursorsAndWindowGlyphs) {
    const QCursor sizing = BarCursorOf(BarCursor::EditSizing);
    EXPECT_EQ(sizing.shape(), Qt::BitmapCursor);
    EXPECT_EQ(sizing.hotSpot(), QPoint(16, 16));
    EXPECT_EQ(BarCursorOf(BarCursor::Drag).hotSpot(), QPoint(2, 2));
    EXPECT_FALSE(WindowGlyphIcon(WindowGlyph::Restore).isNull());
}

}  // namespace
}  // namespace qv
