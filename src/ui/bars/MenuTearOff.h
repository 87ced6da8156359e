#pragma once
// The tear-off drag of a detachable sub-menu: pressing its detach bar holds the mouse on the
// window that opened the menu; once the cursor leaves the detach bar by more than 15 pixels the
// menu closes and its item's detaching toolbar floats under the cursor and follows it. Coming
// back over the detach bar or Escape reopens the menu; releasing the button leaves the toolbar
// floating and closes the menus.
#include <QObject>
#include <QPointer>

#include <functional>

#include "bars/PopupMenuRules.h"
#include "ui/bars/BarControl.h"

namespace qv {

class TuxBar;
class TCustomuxBarSubItem;

class MenuTearOffDrag : public QObject {
    Q_OBJECT
public:
    // Starts the drag from a press on the detach bar of Popup, the menu of Item (DetachBar in
    // Popup's window coordinates; Owner: the control that opened the menu; Close: closes the
    // menu, once the toolbar floats); nothing when the item has no detaching bar or it is the
    // chain's root toolbar. The drag frees itself when it ends.
    static MenuTearOffDrag* Start(TCustomuxBarControl& Popup, TRect DetachBar, TuxBarItemControl* Owner,
                                  TCustomuxBarSubItem& Item, std::function<void()> Close);
    // The drag running now, if any.
    static MenuTearOffDrag* Current();
    ~MenuTearOffDrag() override;

    bool Detached() const { return rules_.Detached(); }
    TuxBar& Bar() const { return *bar_; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    MenuTearOffDrag(TuxBarManager& Manager, TuxBar& Bar, TRect DetachBar, TCustomuxBarControl* Parent,
                    TuxBarItemControl* Owner, TCustomuxBarControl* Popup, std::function<void()> Close);
    void Apply(const PopupTearOff::Outcome& Out);
    void Detach(BarPoint Pos);
    void MoveBar(BarPoint Pos);
    void HideBar();
    void ReopenMenu();
    void End();

    TuxBarManager* manager_;
    TuxBar* bar_;
    int ruleWidth_;  // the floating width the rules centre with (0: no window yet)
    PopupTearOff rules_;
    QPointer<TCustomuxBarControl> parent_;
    BarControlRef owner_;
    QPointer<TCustomuxBarControl> popup_;
    std::function<void()> closePopup_;
    bool ended_ = false;
};

}  // namespace qv
