#pragma once
// The one application event filter of the bar managers: every key and mouse button of the
// program passes the routing first. Keys the bars will take are claimed at the shortcut-override
// stage, so a QAction's own shortcut for the same key does not fire too: the command runs once.
#include <QObject>
#include <QPoint>
#include <functional>
#include <set>

#include "bars/BarRouting.h"
#include "ui/bars/BarWindowMark.h"

class QKeyEvent;
class QWidget;

namespace qv {

class BarLibrary;
class BarHelpWindows;

// The virtual-key code of a Qt key (letters, digits, F-keys, navigation and modifier keys);
// 0 for keys the routing does not know.
int VirtualKeyOf(int QtKey);

// The keyboard state the routing asks for, from the window system where it can say and else kept
// from the events the filter sees; everything
// about windows and bars goes to the bar windows' environment.
class BarEventFilter : public QObject, public BarInputEnvironment {
    Q_OBJECT
public:
    BarEventFilter(BarLibrary& Library, BarInputEnvironment& BarWindows);
    ~BarEventFilter() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    BarInputRouter& Router() { return router_; }
    // F1 goes to the bars' help (an open menu, or an item under the cursor with a help context)
    // before any shortcut or the window's context help; nullptr: F1 is left alone.
    void SetHelpWindows(BarHelpWindows* Windows) { helpWindows_ = Windows; }

    TuxBarManager* KeystrokeManager() override { return windows_->KeystrokeManager(); }
    std::vector<BarLinksPort*> Bars(TuxBarManager& M) override { return windows_->Bars(M); }
    BarWindowPort* MainMenuWindow(TuxBarManager& M) override { return windows_->MainMenuWindow(M); }
    bool FocusedPopupShortCut(int S) override { return windows_->FocusedPopupShortCut(S); }
    bool FocusedPopupAtKeyboard() override { return windows_->FocusedPopupAtKeyboard(); }
    bool PopupAtMouse(BarPoint P) override { return windows_->PopupAtMouse(P); }
    bool AnyKeyDown() const override;
    bool IsKeyDown(int Key) const override;
    bool ShiftDown() const override { return (modifiers_ & Qt::ShiftModifier) != 0; }
    bool CtrlDown() const override { return (modifiers_ & Qt::ControlModifier) != 0; }
    bool AltDown() const override { return (modifiers_ & Qt::AltModifier) != 0; }
    bool SomeWindowHasCapture() const override;
    // An open drop-down list of a combo belongs to the menus it drops from.
    bool OutsideOpenMenus(BarPoint P) const override;
    bool OverItemControl(BarPoint P) const override { return windows_->OverItemControl(P); }
    bool SubMenuOpening() const override { return windows_->SubMenuOpening(); }
    bool WindowUnderMouseHidden(BarPoint P) const override { return windows_->WindowUnderMouseHidden(P); }

    // While a manager customises: a click on one of its bar windows (the customising dialog
    // comes to the front).
    std::function<void()> OnBarClickWhileCustomizing;
    // Bar windows carry this property, so that input to them passes while customising.
    static void MarkAsBarWindow(QWidget& Window) { qv::MarkAsBarWindow(Window); }
    static bool IsInBarWindow(const QWidget* Widget) { return qv::IsInBarWindow(Widget); }

    // The toolkit ignores a change of the window system's keyboard focus while one of its popups
    // is open. A dialog that closes under an open popup (the Open dialog's completion list, when
    // Return accepts a typed file name) gives the keyboard back to the main window while the
    // toolkit is left with no active window and no focus widget: the keys then go to the main
    // window's own focus child, Qt's shortcuts find no active window, and the bars' routing,
    // which sees a key at the focus widget, never sees the keys that child takes. Once no popup
    // is open, the toolkit's active window follows the window system's focus window again.
    static void FollowWindowSystemFocus();

private:
    void FollowWindowSystemFocusLater();
    bool followPending_ = false;
    bool IsFinalTarget(QObject* Watched) const;
    bool SortedWhileCustomizing(QObject* Watched, QEvent* Event);
    void TakeKeyState(const QKeyEvent& Event, int VirtualKey, bool Down);

    BarLibrary* library_;
    BarInputEnvironment* windows_;
    BarInputRouter router_;
    // F1 without modifiers that the bars' help takes now.
    bool IsBarHelpKey(const QKeyEvent& Event) const;
    // Shift+F10 that no bar took: the focused widget's context menu, as the menu key gives it.
    static bool OpenContextMenuAtKeyboard(const QKeyEvent& Event);

    // The mouse button event routed last (its propagation to the parents is not routed again).
    struct MouseSeen {
        int Type = 0;
        int Button = 0;
        quint64 Time = 0;
        QPoint At;
        bool operator==(const MouseSeen&) const = default;
    };
    MouseSeen lastMouse_;
    // While a button is routed: whether it lies inside the window it was delivered to, its
    // screen point, and its point at the place Qt holds for that window. A button delivered
    // inside an open menu is in the menus whatever place Qt holds for the menu's window.
    bool buttonInside_ = false;
    QPoint buttonAt_, buttonHeldAt_;
    // The keys whose press was seen and whose release was not (see AnyKeyDown).
    mutable std::set<int> held_;
    Qt::KeyboardModifiers modifiers_;
    // The key whose override the focused editor took as its own (0: none): its press is the
    // editor's, not a shortcut of the bars.
    int editorKey_ = 0;
    BarHelpWindows* helpWindows_ = nullptr;
};

}  // namespace qv
