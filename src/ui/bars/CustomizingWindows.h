#pragma once
// The customising windows of one bar manager on the screen: the drag of links picked up from its
// toolbars and open menus (the bar windows under the cursor are hit-tested, the target window
// paints the drop mark), the toolbars popup (right click on a toolbar or a dock site), a link's
// customising popup (right click while customising) with its name edit, and the quick-customise
// popup behind a toolbar's mark. What the popups list and what their clicks do is
// bars/CustomizingPopups; the drag's rules are bars/Customizing.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/Customizing.h"
#include "bars/CustomizingPopups.h"
#include "ui/bars/CommandDragLoop.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"


namespace qv {

class BarTimerSource;
class QtCustomizingHost;
class TuxBarButton;
class TuxBarEdit;
class TuxBarSubItem;

// The bar window of Manager under a screen point: an open menu before a floating toolbar before a
// docked one, the innermost of a chain of menus. The library's own popups take no drops.
TCustomuxBarControl* BarWindowAt(const TuxBarManager& Manager, QPoint Global);
// What a command drag finds there: the window's links, the control under the point with its
// position flags. A point of a row under no control answers the row's last control (after it,
// or before it when it is aligned centre or right); a dragged link answers nothing there when it
// is that last control itself, so such a drop leaves it where it is.
DragHit HitTestBarWindows(const TuxBarManager& Manager, QPoint Global, const TuxBarItemLink* Dragged = nullptr);

// The window of a library popup: its entries take keys and clicks while the manager customises.
class LibraryPopupWindow : public TuxBarSubMenuControl {
    Q_OBJECT
public:
    using TuxBarSubMenuControl::TuxBarSubMenuControl;
    bool IsCustomizing() const override { return false; }
};

// One library popup: its own links to its own entries (internal items, category -1, so the
// customising dialog never lists them), shown in a popup menu window. It goes, with its entries,
// once the window has closed and the click that closed it is over. The entries are not the
// library's temporary items: those are freed whenever nothing shows them, which a closed popup
// that has not gone yet would not survive.
class LibraryPopup : public QObject {
    Q_OBJECT
public:
    explicit LibraryPopup(TuxBarManager& Manager);
    ~LibraryPopup() override;
    TuxBarManager& Manager() const { return *manager_; }
    // Enters customising mode (a double click on a dock site): the dialog opens.
    void OpenDialog();
    TuxBarItemLinks& Links() { return *links_; }
    // An entry in the popup (or in Into); Click runs after the button's own click.
    TuxBarButton& AddEntry(const BarPopupEntry& Entry, std::function<void()> Click, TuxBarItemLinks* Into = nullptr);
    TuxBarSubItem& AddSubMenu(const BarPopupEntry& Entry);
    // An edit entry showing its caption and Entry.Text.
    TuxBarEdit& AddEdit(const BarPopupEntry& Entry);
    // The image keys the entries' ImageIndex points into (those of the bar the popup belongs to).
    std::vector<std::string> Images;
    // Whether the window opens with the manager's menu animation (the toolbars popup does).
    bool Animate = false;
    // Shows the window with its top left corner at the screen point, or where Place puts it once
    // its size is known (given the bounds at that point).
    void Show(BarPoint At, std::function<TRect(const TRect&)> Place = {});
    LibraryPopupWindow* Window() const { return window_; }
    bool Closed() const { return closed_; }
    // Closes the window (the popup goes afterwards).
    void Close();
    std::function<void()> OnClosed;

private:
    void WindowClosed();
    void Own(TuxBarItem& Item);

    TuxBarManager* manager_;
    std::unique_ptr<TuxBarItemLinks> links_;
    std::vector<TuxBarItem*> items_;
    QPointer<LibraryPopupWindow> window_;
    bool closed_ = false;
};

class CustomizingWindows : public QObject {
    Q_OBJECT
public:
    // Timers: the quick-customise close timer's source (nullptr: the event loop's).
    CustomizingWindows(TuxBarManager& Manager, BarCustomizing& Customizing, CustomizingBars& Bars,
                       QtCustomizingHost* Host = nullptr, BarTimerSource* Timers = nullptr);
    ~CustomizingWindows() override;
    // The customising windows of a manager, while they exist.
    static CustomizingWindows* Of(const TuxBarManager& Manager);

    TuxBarManager& Manager() const { return *manager_; }
    // Enters customising mode (a double click on a dock site): the dialog opens.
    void OpenDialog();

    // ---- The drag of a link picked up from a bar window (with Ctrl held: a copy)
    CommandDragLoop* StartLinkDrag(TCustomuxBarControl& Source, TuxBarItemLink& Link);
    CommandDragLoop* ActiveDrag() const { return drag_; }
    // What lies under a screen point for a drag: the customising dialog's lists and the dialog
    // while it is open, else the bar windows.
    DragHit HitTest(QPoint Global, const TuxBarItemLink* Dragged) const;
    // Runs when a link drag ends (the program refreshes what follows the bars).
    std::function<void(DropResult)> OnLinkDropped;

    // ---- Popups (nullptr: none opened)
    LibraryPopup* ShowToolbarsPopup(QPoint Screen);
    LibraryPopup* ShowCustomizingPopup(TuxBarItemLink* Link, QPoint Screen);
    LibraryPopup* ShowQuickCustomize(TuxBarControl& Owner);
    LibraryPopup* OpenPopup() const { return popup_; }
    // Raised with a popup's links before it shows (handlers may add or change links): the
    // toolbars popup's after its toolbar entries, before "&Customize..."; the customising popup's
    // after its eight entries.
    std::function<void(TuxBarManager&, TuxBarItemLinks&)> OnShowToolbarsPopup, OnShowCustomizingPopup;
    LibraryPopup* QuickPopup() const { return quick_; }
    TuxBarControl* QuickOwner() const { return quickOwner_; }
    // The screen's work area around a point (tests put their own screen here).
    std::function<TRect(BarPoint)> WorkAreaAt;

    // The toolbar's mark was pressed: the popup opens, unless that press closed it.
    void MarkPressed(TuxBarControl& Owner);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The mouse moved over a window (nullptr: none of the bars) while the quick popup is open.
    void QuickMouseAt(TCustomuxBarControl* Window, QPoint Global);
    void CloseQuick();
    TRect WorkArea(BarPoint P) const;

    TuxBarManager* manager_;
    BarCustomizing* customizing_;
    CustomizingBars* bars_;
    QtCustomizingHost* host_;
    std::unique_ptr<BarTimerSource> ownTimers_;
    BarTimerSource* timers_;
    QPointer<CommandDragLoop> drag_;
    QPointer<LibraryPopup> popup_, quick_;
    QPointer<TuxBarControl> quickOwner_;
    std::unique_ptr<QuickCloseTimer> quickTimer_;
    QPointer<TCustomuxBarControl> lastElsewhere_;
    QPointer<TuxBarControl> ignoreMarkPress_;
};

}  // namespace qv
