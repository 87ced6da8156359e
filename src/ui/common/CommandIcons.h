#pragma once
// The program's own pictures: one SVG in the resources (":/icons/<key>.svg") for every image key
// of the command table, the four cursors of the bars and the four window-button glyphs. A picture
// is rendered from its SVG when it is first drawn, at the glyph size times the device pixel
// ratio, and kept per key, size, ratio and state; nothing is rendered at the start.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qv {

// The glyph size of command images: 16, or 32 with large icons.
int CommandGlyphSize(bool LargeIcons);

// The resource path of Key's picture.
QString CommandIconPath(std::string_view Key);
// True when the resources hold a picture for Key.
bool HasCommandIcon(std::string_view Key);

// The picture of Key as an icon that renders on first use; a null icon (isNull) for an empty key
// or one without a picture.
QIcon CommandIcon(std::string_view Key);

// Key's picture Size × Size logical pixels at Ratio (Size · Ratio device pixels). Disabled is the
// greyed look; every other mode is the normal one. The same key, size, ratio and state give the
// same pixmap (the cached one). A null pixmap for a key without a picture.
QPixmap CommandPixmap(std::string_view Key, int Size, qreal Ratio, QIcon::Mode Mode = QIcon::Normal);

// Drops every cached pixmap and every picture rendered ahead (the next use renders again); the
// application object's end does it too.
void ClearCommandIconCache();
// The number of pixmaps the cache holds.
int CommandIconCacheCount();
// The number of pictures rendered ahead that no CommandPixmap has taken yet.
int CommandIconsRenderedAhead();

// Renders the pictures of Keys (Size logical pixels at Ratio, the normal look) on a thread of its
// own while the program starts, in the order given, so that the first paint of the toolbars finds
// them ready: CommandPixmap takes a picture rendered here instead of rendering it again (a picture
// not yet done when it is asked for is rendered on the spot as before). Keys without a picture
// are skipped. Made after the application object; the thread has ended when the object goes.
class CommandIconWarmUp {
public:
    CommandIconWarmUp(std::vector<std::string> Keys, int Size, qreal Ratio);
    ~CommandIconWarmUp();
    CommandIconWarmUp(const CommandIconWarmUp&) = delete;
    CommandIconWarmUp& operator=(const CommandIconWarmUp&) = delete;
    // Waits until every picture is rendered (or skipped).
    void Wait();

private:
    std::thread thread_;
};

// The cursors of dragging and sizing bar items.
enum class BarCursor { Drag, DragCopy, DragNoDrop, EditSizing };
// Its image key ("cursordrag", ...).
std::string_view BarCursorKey(BarCursor Cursor);
// The cursor, 32 × 32 logical pixels at the primary screen's ratio, with its hot spot.
QCursor BarCursorOf(BarCursor Cursor);

// The glyphs of a window's caption buttons.
enum class WindowGlyph { Close, Restore, Minimize, Maximize };
// Its image key ("wndclose", ...).
std::string_view WindowGlyphKey(WindowGlyph Glyph);
QIcon WindowGlyphIcon(WindowGlyph Glyph);

}  // namespace qv
