#pragma once
// Popup-menu links: a popup menu of the bar library attached to a control of the manager's
// window. The routing opens the menu on a right-button release over the control or on the
// context-menu key while it has the focus, and runs the menu's shortcuts while it has the focus.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bars/BarTypes.h"

namespace qv {

// What the links ask of the manager they belong to.
class BarPopupLinksOwner {
public:
    virtual ~BarPopupLinksOwner() = default;
    // The window the manager belongs to.
    virtual const void* OwnerForm() const = 0;
    // The manager is being designed: no menu pops up.
    virtual bool DesignTime() const = 0;
};

// A popup menu of the bar library.
class BarPopupMenuPort {
public:
    virtual ~BarPopupMenuPort() = default;
    virtual void PopupAt(BarPoint ScreenPoint) = 0;
    // Runs the menu's item with this shortcut; true when one ran.
    virtual bool RunShortCut(int ShortCut) = 0;
};

// A control of a window, as the links see it.
class BarPopupControlPort {
public:
    virtual ~BarPopupControlPort() = default;
    // The window the control lies on.
    virtual const void* Form() const = 0;
    // The control's own context-menu handling at a point in its client coordinates ((-1, -1):
    // keyboard); true when it handled the request and no bar menu may open.
    virtual bool OwnContextPopup(BarPoint ClientPoint) = 0;
    // The caret in client coordinates when the control shows one.
    virtual std::optional<BarPoint> Caret() const = 0;
    virtual BarPoint ToScreen(BarPoint ClientPoint) const = 0;
    virtual BarPoint FromScreen(BarPoint ScreenPoint) const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetFocus() = 0;
};

class TuxBarPopupMenuLink {
public:
    // X and Y in the control's client coordinates (the handler may move the menu); clearing
    // AllowPopup stops the menu and the shortcuts of this link.
    using ActionEvent = std::function<void(TuxBarPopupMenuLink& Sender, int& X, int& Y, bool ClickedByMouse,
                                           bool& AllowPopup)>;

    explicit TuxBarPopupMenuLink(BarPopupLinksOwner& Manager) : manager_(&Manager) {}
    BarPopupControlPort* Control() const { return control_; }
    // A control on another window than the manager's is stored as none.
    void SetControl(BarPopupControlPort* Value);
    BarPopupMenuPort* PopupMenu = nullptr;
    ActionEvent OnAction;

    // Pops the menu up for a right click at ScreenPoint, or from the keyboard (nullopt).
    bool Popup(std::optional<BarPoint> ScreenPoint);
    bool ShortCut(int ShortCut);

private:
    BarPopupLinksOwner* manager_;
    BarPopupControlPort* control_ = nullptr;
};

class TuxBarPopupMenuLinks {
public:
    explicit TuxBarPopupMenuLinks(BarPopupLinksOwner& Manager) : manager_(&Manager) {}
    TuxBarPopupMenuLink& Add();
    int Count() const { return static_cast<int>(links_.size()); }
    TuxBarPopupMenuLink& operator[](int Index) const { return *links_.at(static_cast<std::size_t>(Index)); }

    // The first link of Control that pops up; never while designing.
    bool PopupFor(BarPopupControlPort& Control, std::optional<BarPoint> ScreenPoint);
    // The first link of Control whose menu ran the shortcut.
    bool ShortCutFor(BarPopupControlPort& Control, int ShortCut);
    // A control or menu going away leaves every link.
    void ControlGoing(const BarPopupControlPort& Control);
    void MenuGoing(const BarPopupMenuPort& Menu);

private:
    BarPopupLinksOwner* manager_;
    std::vector<std::unique_ptr<TuxBarPopupMenuLink>> links_;
};

}  // namespace qv
