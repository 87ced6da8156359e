#include "ui/common/CommandIcons.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QResource>
#include <QScreen>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace qv {

namespace {

QString KeyText(std::string_view Key) { return QString::fromUtf8(Key.data(), static_cast<qsizetype>(Key.size())); }

struct CacheKey {
    QString Key;
    int Size;
    int RatioPercent;  // the ratio in hundredths, so that 1.25 and 1.2500001 are one entry
    bool Disabled;
    bool Rimmed = false;  // drawn for a dark palette (WithLightRim)
    bool operator<(const CacheKey& o) const {
        return std::tie(Key, Size, RatioPercent, Disabled, Rimmed) <
               std::tie(o.Key, o.Size, o.RatioPercent, o.Disabled, o.Rimmed);
    }
};

void ClearCache();

std::map<CacheKey, QPixmap>& Cache() {
    static std::map<CacheKey, QPixmap> cache;
    // Pixmaps must go before the application object does.
    static const bool cleared = (qAddPostRoutine(ClearCache), true);
    (void)cleared;
    return cache;
}

// Pictures rendered ahead by a warm-up thread, in the normal look, until CommandPixmap takes
// them; QImage (not QPixmap) because they are made off the GUI thread.
struct RenderedAhead {
    std::mutex Mutex;
    std::map<CacheKey, QImage> Images;
};

RenderedAhead& Ahead() {
    static RenderedAhead ahead;
    return ahead;
}

// The picture rendered ahead for Key (its normal look), taken out of the store; a null image when
// there is none.
QImage TakeRenderedAhead(const CacheKey& Key) {
    RenderedAhead& ahead = Ahead();
    const std::lock_guard lock(ahead.Mutex);
    if (ahead.Images.empty()) return {};
    const auto it = ahead.Images.find(CacheKey{Key.Key, Key.Size, Key.RatioPercent, false, false});
    if (it == ahead.Images.end()) return {};
    QImage image = std::move(it->second);
    ahead.Images.erase(it);
    return image;
}

void ClearCache() {
    Cache().clear();
    const std::lock_guard lock(Ahead().Mutex);
    Ahead().Images.clear();
}

// The greyed look: each pixel's grey value, lightened toward the face colour, at half its alpha.
QImage Disabled(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            const int grey = 96 + qGray(c) * 128 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(c) / 2);
        }
    }
    return image;
}

// Whether the application's palette is a dark one (its window colour below middle grey).
bool DarkPalette() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

// The pictures' dark outlines on a dark palette: a light rim one device pixel wide is laid under
// every dark, mostly opaque pixel, so that the outlines stand out from the background.
QImage WithLightRim(const QImage& Image) {
    const QImage src = Image.convertToFormat(QImage::Format_ARGB32);
    QImage rim(src.size(), QImage::Format_ARGB32);
    rim.fill(Qt::transparent);
    const auto outline = [&src](int x, int y) {
        if (x < 0 || y < 0 || x >= src.width() || y >= src.height()) return false;
        const QRgb c = src.pixel(x, y);
        return qAlpha(c) >= 128 && qGray(c) < 100;
    };
    const QRgb light = qRgba(220, 220, 220, 190);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) near = outline(x + dx, y + dy);
            if (near) rim.setPixel(x, y, light);
        }
    QImage out = rim.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.drawImage(0, 0, src);
    return out;
}

QImage Render(const QString& Path, int DevicePixels) {
    QSvgRenderer renderer(Path);
    if (!renderer.isValid()) return {};
    QImage image(DevicePixels, DevicePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    renderer.render(&p);
    return image;
}

// Renders the key's picture at the size a paint asks for, through the cache.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QString Key) : key_(std::move(Key)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QPixmap pm = CommandPixmap(key_.toStdString(), side, ratio, mode);
        painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side), pm);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return CommandPixmap(key_.toStdString(), std::min(size.width(), size.height()), 1.0, mode);
    }
    // Asked with the size in device pixels and the ratio it was scaled by.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const qreal ratio = scale > 0 ? scale : 1.0;
        const int side = static_cast<int>(std::lround(std::min(size.width(), size.height()) / ratio));
        return CommandPixmap(key_.toStdString(), side, ratio, mode);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(16, 16), QSize(32, 32)}; }
    QIconEngine* clone() const override {
        auto* copy = new SvgIconEngine(key_);
        copy->exists_ = exists_;
        return copy;
    }
    QString key() const override { return QStringLiteral("qv-svg"); }
    QString iconName() override { return key_; }
    // Whether the picture exists is looked up when first asked (every command makes its icon at
    // start, and few are asked).
    bool isNull() override {
        if (exists_ < 0) exists_ = HasCommandIcon(key_.toStdString()) ? 1 : 0;
        return exists_ == 0;
    }

private:
    QString key_;
    int exists_ = -1;  // unknown
};

// A key is a plain word: nothing in it may lead out of the icon folder.
bool IsIconWord(std::string_view Key) {
    return !Key.empty() && std::all_of(Key.begin(), Key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

int CommandGlyphSize(bool LargeIcons) { return LargeIcons ? 32 : 16; }

QString CommandIconPath(std::string_view Key) { return QStringLiteral(":/icons/") + KeyText(Key) + QStringLiteral(".svg"); }

bool HasCommandIcon(std::string_view Key) {
    // The resource tree answers directly; a file lookup would first make a file engine.
    return IsIconWord(Key) && QResource(CommandIconPath(Key)).isValid();
}

QIcon CommandIcon(std::string_view Key) {
    if (!IsIconWord(Key)) return {};
    return QIcon(new SvgIconEngine(KeyText(Key)));
}

QPixmap CommandPixmap(std::string_view Key, int Size, qreal Ratio, QIcon::Mode Mode) {
    if (Size <= 0 || !(Ratio > 0) || Key.empty()) return {};
    const CacheKey key{KeyText(Key), Size, static_cast<int>(std::lround(Ratio * 100)), Mode == QIcon::Disabled,
                       DarkPalette()};
    auto& cache = Cache();
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
    QImage image = TakeRenderedAhead(key);
    if (image.isNull()) {
        if (!HasCommandIcon(Key)) return {};
        image = Render(CommandIconPath(Key), static_cast<int>(std::lround(Size * Ratio)));
    }
    if (image.isNull()) return {};
    if (key.Rimmed) image = WithLightRim(image);
    if (key.Disabled) image = Disabled(std::move(image));
    QPixmap pm = QPixmap::fromImage(std::move(image));
    pm.setDevicePixelRatio(Ratio);
    cache.emplace(key, pm);
    return pm;
}

void ClearCommandIconCache() { ClearCache(); }

CommandIconWarmUp::CommandIconWarmUp(std::vector<std::string> Keys, int Size, qreal Ratio) {
    if (Size <= 0 || !(Ratio > 0) || Keys.empty()) return;
    thread_ = std::thread([Keys = std::move(Keys), Size, Ratio] {
        const int ratioPercent = static_cast<int>(std::lround(Ratio * 100));
        const int devicePixels = static_cast<int>(std::lround(Size * Ratio));
        for (const std::string& k : Keys) {
            if (!HasCommandIcon(k)) continue;
            CacheKey key{KeyText(k), Size, ratioPercent, false, false};
            {
                // A key listed twice is rendered once.
                const std::lock_guard lock(Ahead().Mutex);
                if (Ahead().Images.count(key)) continue;
            }
            QImage image = Render(CommandIconPath(k), devicePixels);
            if (image.isNull()) continue;
            const std::lock_guard lock(Ahead().Mutex);
            Ahead().Images.emplace(std::move(key), std::move(image));
        }
    });
}

CommandIconWarmUp::~CommandIconWarmUp() { Wait(); }

void CommandIconWarmUp::Wait() {
    if (thread_.joinable()) thread_.join();
}

int CommandIconCacheCount() { return static_cast<int>(Cache().size()); }

int CommandIconsRenderedAhead() {
    const std::lock_guard lock(Ahead().Mutex);
    return static_cast<int>(Ahead().Images.size());
}

std::string_view BarCursorKey(BarCursor Cursor) {
    switch (Cursor) {
        case BarCursor::Drag: return "cursordrag";
        case BarCursor::DragCopy: return "cursordragcopy";
        case BarCursor::DragNoDrop: return "cursordragnodrop";
        case BarCursor::EditSizing: return "cursoreditsizing";
    }
    return {};
}

QCursor BarCursorOf(BarCursor Cursor) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QPixmap pm = CommandPixmap(BarCursorKey(Cursor), 32, ratio);
    // The arrows point at their tip; the sizing cursor at its middle.
    if (Cursor == BarCursor::EditSizing) return QCursor(pm, 16, 16);
    return QCursor(pm, 2, 2);
}

std::string_view WindowGlyphKey(WindowGlyph Glyph) {
    switch (Glyph) {
        case WindowGlyph::Close: return "wndclose";
        case WindowGlyph::Restore: return "wndrestore";
        case WindowGlyph::Minimize: return "wndminimize";
        case WindowGlyph::Maximize: return "wndmaximize";
    }
    return {};
}

QIcon WindowGlyphIcon(WindowGlyph Glyph) { return CommandIcon(WindowGlyphKey(Glyph)); }

}  // namespace qv
