/*
 * Draws a window's drop shadow as a few input-transparent top-level widgets and keeps them in step
 * with the owner. Owner events pass through the event filter to Update, which gives the current
 * rectangles and visibility to shadow_. Its OnPartsChanged callback then runs Sync, which matches
 * the pool of part widgets to the valid parts and places them. A part widget paints either a black
 * picture with the part's alpha or a solid strip, as fixed when it is made.
 */
#include "ui/bars/BarShadowWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "ui/bars/BarDrawing.h"
#include "ui/bars/QtBarConversions.h"

namespace qv {

namespace {

bool DefaultTransparent() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ShadowTransparent(TranslucentWindowsAvailable(), screen != nullptr ? screen->depth() : 0);
}

}  // namespace

TRect ScreenRectOf(const QWidget& W) {
    // From the top-level window's own geometry, not the window system's answer to a mapping.
    const QWidget* top = W.window();
    // Both points are in logical screen units: a window at (100, 50) with W at (8, 20) inside it
    // gives (108, 70). For a top-level W the mapped offset is zero.
    const QPoint origin = top->geometry().topLeft() + W.mapTo(top, QPoint(0, 0));
    return ToTRect(QRect(origin, W.size()));
}

bool TranslucentWindowsAvailable() {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("wayland") || p == QLatin1String("windows") || p == QLatin1String("cocoa");
}

// ---------------------------------------------------------------- one part

BarShadowPartWidget::BarShadowPartWidget(QWidget& Owner, bool Transparent, bool OnTop)
    : QWidget(&Owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint |
                          (OnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags())),
      transparent_(Transparent) {
    // Showing a part must not take the activation from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (transparent_) setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Bounds are half-open: Left 10 and Right 14 make a part 4 pixels wide. The old picture is dropped
// first, so a solid part, or one whose alpha does not fit, is left with a null picture.
void BarShadowPartWidget::SetPart(const TuxBarShadowPart& Part, int ShadowSize) {
    part_ = Part;
    const int w = Part.Bounds.Right - Part.Bounds.Left, h = Part.Bounds.Bottom - Part.Bounds.Top;
    setGeometry(Part.Bounds.Left, Part.Bounds.Top, w, h);
    picture_ = QImage();
    if (transparent_) {
        const std::vector<std::uint8_t> alpha = ShadowAlpha(Part, ShadowSize);
        // The size check keeps the index y * w + x inside the vector: a part of 4 by 100 needs 400
        // values, and pixel (1, 2) reads value 9.
        if (alpha.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
            picture_ = QImage(w, h, QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    picture_.setPixel(x, y, qRgba(0, 0, 0, alpha[static_cast<std::size_t>(y * w + x)]));
        }
    }
    update();
}

void BarShadowPartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (transparent_) {
        // Source mode replaces the window's pixels, alpha included, instead of blending the
        // picture over what is there.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture_);
        return;
    }
    p.fillRect(rect(), BarDrawColours::FromPalette(palette(), false).Shadow);
}

// ---------------------------------------------------------------- the shadow of a window

BarShadowWindows::BarShadowWindows(QWidget& Owner, std::function<bool()> Visible, std::function<TRect()> LinkRect)
    : BarShadowWindows(Owner, std::move(Visible), std::move(LinkRect), DefaultTransparent()) {}

// The object is a child of Owner and so goes with it at the latest. Nothing is placed here: the
// first shadow comes with the owner's next watched event or a direct Update.
BarShadowWindows::BarShadowWindows(QWidget& Owner, std::function<bool()> Visible, std::function<TRect()> LinkRect,
                                   bool Transparent)
    : QObject(&Owner), owner_(&Owner), visible_(std::move(Visible)), linkRect_(std::move(LinkRect)),
      shadow_(Transparent) {
    shadow_.OnPartsChanged = [this](TuxBarShadow&) { Sync(); };
    Owner.installEventFilter(this);
}

BarShadowWindows::~BarShadowWindows() {
    // Cleared first, so that shadow_ can no longer call Sync while the parts are being deleted.
    // Parts that Owner has already deleted as its children read as null here, and deleting null
    // does nothing.
    shadow_.OnPartsChanged = nullptr;
    for (const QPointer<BarShadowPartWidget>& p : parts_) delete p.data();
}

bool BarShadowWindows::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == owner_) {
        switch (Event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ParentChange: Update(); break;
            default: break;
        }
    }
    // The events are only observed and go on to the owner.
    return QObject::eventFilter(Watched, Event);
}

void BarShadowWindows::Update() {
    QWidget* w = owner_.data();
    if (w == nullptr) return;
    const bool visible = visible_ && visible_();
    if (visible) {
        const TRect placed = PlacedRect ? PlacedRect() : TRect{};
        // An empty placed rectangle, such as the default one, falls back to the widget's geometry.
        const TRect window = placed.Right > placed.Left && placed.Bottom > placed.Top ? placed : ScreenRectOf(*w);
        const TRect link = ShadowLinkRect(linkRect_ ? linkRect_() : TRect{}, window);
        // placed_ forces the first SetBounds even if the rectangles happen to equal the shadow's
        // initial ones; later calls pass on only real changes.
        if (!placed_ || window != shadow_.WindowRect() || link != shadow_.LinkRect()) {
            placed_ = true;
            shadow_.SetBounds(link, window);
        }
    }
    // Visibility comes after the bounds, so a shadow that appears is already at its new place.
    // While hidden, the old bounds are kept.
    shadow_.SetVisible(visible);
}

void BarShadowWindows::Sync() {
    QWidget* owner = owner_.data();
    if (owner == nullptr) return;
    std::vector<const TuxBarShadowPart*> shown;
    if (shadow_.Visible())
        for (const TuxBarShadowPart& p : shadow_.Parts())
            if (ShadowPartValid(p, shadow_.ShadowSize())) shown.push_back(&p);
    // Widgets deleted elsewhere leave the pool first, so that the sizes compared below count live
    // widgets only. With three widgets and two valid parts, the last widget is deleted; with one
    // widget, another is made.
    std::erase_if(parts_, [](const QPointer<BarShadowPartWidget>& p) { return p.isNull(); });
    while (parts_.size() > shown.size()) {
        delete parts_.back().data();
        parts_.pop_back();
    }
    // New part widgets take the owner's stay-on-top flag; without it the shadow could lie below
    // windows that the bar itself covers.
    const bool onTop = (owner->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
    while (parts_.size() < shown.size()) parts_.emplace_back(new BarShadowPartWidget(*owner, shadow_.Transparent(), onTop));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Widgets are reused by position, so each gets its part's geometry and picture before it
        // is shown.
        parts_[i]->SetPart(*shown[i], shadow_.ShadowSize());
        parts_[i]->show();
    }
}

std::vector<BarShadowPartWidget*> BarShadowWindows::PartWindows() const {
    std::vector<BarShadowPartWidget*> out;
    for (const QPointer<BarShadowPartWidget>& p : parts_)
        if (!p.isNull() && p->isVisible()) out.push_back(p.data());
    return out;
}

}  // namespace qv
