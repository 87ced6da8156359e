#pragma once
// The main window as the owner of its floating bars: while it is inactive (another program has
// the activation, or another window with bars) they hide, and they come back when it is active
// again; minimising hides them, restoring shows them; they stay on the screen when the work area
// changes.
#include <QObject>
#include <memory>

#include "bars/BarFormMessages.h"

class QWidget;

namespace qv {

class BarOwnerFilter;
class TuxBarManager;

class FloatingBarsOwner : public QObject, public BarFormWindows {
public:
    // Watches Owner (the manager's form) from now on; the manager outlives this object.
    FloatingBarsOwner(QWidget& Owner, TuxBarManager& Manager);
    ~FloatingBarsOwner() override;
    FloatingBarsOwner(const FloatingBarsOwner&) = delete;
    FloatingBarsOwner& operator=(const FloatingBarsOwner&) = delete;

    void ShowFloatingBars(bool Show) override;
    void RefreshFloatingFrames() override;
    void ShowOwnerInactive() override {}
    void ClearSelection() override;
    std::vector<TRect> FloatingBarBounds() const override;
    void SetFloatingBarBounds(int Index, const TRect& Bounds) override;
    TRect OwnerWorkArea() const override;
    bool OwnerMinimized() const override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool OwnerExposed() const;
    // The owner is on the screen: its floating bars show as the manager's rules allow.
    void OwnerOnScreen();
    // The frames of the floating bars that have a window, in collection order.
    std::vector<QWidget*> FloatingFrames(bool VisibleBarsOnly) const;

    QWidget* owner_;
    TuxBarManager* manager_;
    std::unique_ptr<BarFormHandler> handler_;
    std::unique_ptr<BarOwnerFilter> filter_;
};

}  // namespace qv
