#include "app/FloatingBarsOwner.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include "bars/BarManager.h"
#include "bars/Bars.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/BarOwnerFilter.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv {

FloatingBarsOwner::FloatingBarsOwner(QWidget& Owner, TuxBarManager& Manager)
    : owner_(&Owner), manager_(&Manager), handler_(std::make_unique<BarFormHandler>(Manager, *this)) {
    filter_ = std::make_unique<BarOwnerFilter>(Owner, *handler_);
    // The bars' own windows take the activation without changing anything.
    filter_->IsOwnBarWindow = [](const QWidget* W) { return BarEventFilter::IsInBarWindow(W); };
    // The floating bars wait until the owner is on the screen: shown before it, a window manager
    // may stack them below it.
    Manager.Bars().OwnerFormActive = Owner.isActiveWindow();
    if (OwnerExposed()) OwnerOnScreen();
    else if (QWindow* handle = Owner.windowHandle()) handle->installEventFilter(this);
    else Manager.Bars().OwnerFormVisible = Owner.isVisible();
}

void FloatingBarsOwner::OwnerOnScreen() {
    TuxBars& bars = manager_->Bars();
    bars.OwnerFormVisible = true;
    bars.OwnerFormActive = owner_->isActiveWindow();
    if (!manager_->HideFloatingBarsWhenInactive || bars.OwnerFormActive || manager_->IsCustomizingOrDesigning())
        ShowFloatingBars(true);
}

bool FloatingBarsOwner::OwnerExposed() const {
    const QWindow* handle = owner_->windowHandle();
    return owner_->isVisible() && handle != nullptr && handle->isExposed();
}

bool FloatingBarsOwner::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Expose && Watched == owner_->windowHandle() && OwnerExposed()) {
        Watched->removeEventFilter(this);
        OwnerOnScreen();
    }
    return false;
}

FloatingBarsOwner::~FloatingBarsOwner() {
    filter_.reset();
    handler_.reset();
}

std::vector<QWidget*> FloatingBarsOwner::FloatingFrames(bool VisibleBarsOnly) const {
    std::vector<QWidget*> frames;
    TuxBars& bars = manager_->Bars();
    for (int i = 0; i < bars.Count(); ++i) {
        TuxBar& bar = bars.Items(i);
        TuxBarQtWindow* w = ToolbarWindowOf(bar);
        if (w == nullptr || w->Frame() == nullptr || bar.DockingStyle() != dsNone) continue;
        if (VisibleBarsOnly && !bar.Visible()) continue;
        frames.push_back(w->Frame());
    }
    return frames;
}

void FloatingBarsOwner::ShowFloatingBars(bool Show) {
    // Not before the owner is on the screen (its state set before it shows it asks too).
    if (Show && !OwnerExposed()) return;
    for (QWidget* frame : FloatingFrames(true)) {
        // Shown again, or the owner activated: above the owner, whose activation raised it.
        if (Show && frame->isVisible()) {
            frame->raise();
            continue;
        }
        if (frame->isVisible() == Show) continue;
        frame->setAttribute(Qt::WA_ShowWithoutActivating);
        // A window manager minimises the bars with their owner; shown again still carrying that
        // state, a bar would be mapped minimised and take its owner down with it.
        if (Show) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
        frame->setVisible(Show);
        if (Show) frame->raise();
    }
}

void FloatingBarsOwner::RefreshFloatingFrames() {
    for (QWidget* frame : FloatingFrames(true)) frame->update();
}

void FloatingBarsOwner::ClearSelection() {
    TuxBars& bars = manager_->Bars();
    for (int i = 0; i < bars.Count(); ++i) {
        TuxBarQtWindow* w = ToolbarWindowOf(bars.Items(i));
        TuxBarControl* c = w != nullptr ? w->Control() : nullptr;
        if (c != nullptr && !c->Active() && c->SelectedControl() != nullptr) c->SetSelectedControl(nullptr);
    }
}

std::vector<TRect> FloatingBarsOwner::FloatingBarBounds() const {
    std::vector<TRect> bounds;
    for (QWidget* frame : FloatingFrames(false)) {
        const QRect g = frame->frameGeometry();
        bounds.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    return bounds;
}

void FloatingBarsOwner::SetFloatingBarBounds(int Index, const TRect& Bounds) {
    const std::vector<QWidget*> frames = FloatingFrames(false);
    if (Index < 0 || Index >= static_cast<int>(frames.size())) return;
    frames[static_cast<std::size_t>(Index)]->setGeometry(Bounds.Left, Bounds.Top, Bounds.Right - Bounds.Left,
                                                         Bounds.Bottom - Bounds.Top);
}

TRect FloatingBarsOwner::OwnerWorkArea() const {
    QScreen* screen = QGuiApplication::screenAt(owner_->frameGeometry().center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect a = screen->availableGeometry();
    return {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}

bool FloatingBarsOwner::OwnerMinimized() const { return owner_->isMinimized(); }

}  // namespace qv
