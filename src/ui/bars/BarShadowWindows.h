#pragma once
// The drop shadow of a floating bar window in the flat style, on the screen: each part of the
// window's TuxBarShadow is a frameless top-level widget that takes neither input nor focus,
// owned by the bar window. Where the windowing system composites translucent windows the parts
// are alpha gradients; elsewhere (a plain X server, the offscreen platform) solid 2-pixel strips
// in the button-shadow colour.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "bars/BarShadow.h"

namespace qv {

// One part of a shadow.
class BarShadowPartWidget : public QWidget {
    Q_OBJECT
public:
    BarShadowPartWidget(QWidget& Owner, bool Transparent, bool OnTop);
    // Takes the part's place and picture.
    void SetPart(const TuxBarShadowPart& Part, int ShadowSize);
    const TuxBarShadowPart& Part() const { return part_; }
    // The picture shown (transparent parts): black with the part's alpha.
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    bool transparent_;
    TuxBarShadowPart part_;
    QImage picture_;
};

// Whether part windows can be translucent here: the platform composites them (Wayland, Windows,
// macOS); on X11 a compositing manager cannot be told from Qt, so the solid parts are used.
bool TranslucentWindowsAvailable();
// W's rectangle on the screen, from its top-level window's geometry.
TRect ScreenRectOf(const QWidget& W);

class BarShadowWindows : public QObject {
    Q_OBJECT
public:
    // Owner: the top-level widget that casts the shadow. Visible: whether it casts one now
    // (IsShadowVisible); LinkRect: the screen rectangle of the link it was opened from (empty:
    // none). Transparent: translucent parts (by default as the platform and screen allow).
    BarShadowWindows(QWidget& Owner, std::function<bool()> Visible, std::function<TRect()> LinkRect = {});
    BarShadowWindows(QWidget& Owner, std::function<bool()> Visible, std::function<TRect()> LinkRect, bool Transparent);
    ~BarShadowWindows() override;

    // Follows the owner's place and state (called on every move, resize, show and hide).
    void Update();
    const TuxBarShadow& Shadow() const { return shadow_; }
    // The screen rectangle where the owner placed its window (empty: none, its geometry counts):
    // a window manager may report a window it reparented at a place inside its own frame.
    std::function<TRect()> PlacedRect;
    // The part windows shown now.
    std::vector<BarShadowPartWidget*> PartWindows() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Sync();
    QPointer<QWidget> owner_;
    std::function<bool()> visible_;
    std::function<TRect()> linkRect_;
    TuxBarShadow shadow_;
    bool placed_ = false;
    std::vector<QPointer<BarShadowPartWidget>> parts_;
};

}  // namespace qv
