#pragma once
// A toolbar button whose drop-down arrow opens a plain popup menu of its window instead of a bar
// popup menu: the main window's Undo and Redo buttons, whose arrows list the steps to undo or
// redo. The button does not open the menu itself: it posts a request carrying the menu's Tag and
// the drop point to its window, and the window pops the menu up there. The mouse cursor is never
// moved to carry the point.
#include <functional>
#include <string>
#include <vector>

#include "bars/BarButtons.h"

namespace qv {

class BarLibrary;
class TuxStandardPopupMenuBarButton;

// A plain popup menu of a window, as far as the buttons see it: its name and Tag. A button that
// shows it forgets it when it goes away.
class TStandardPopupMenu {
public:
    TStandardPopupMenu(std::string Name, int Tag) : Name(std::move(Name)), Tag(Tag) {}
    ~TStandardPopupMenu();
    TStandardPopupMenu(const TStandardPopupMenu&) = delete;
    TStandardPopupMenu& operator=(const TStandardPopupMenu&) = delete;
    std::string Name;
    int Tag = 0;

private:
    friend class TuxStandardPopupMenuBarButton;
    std::vector<TuxStandardPopupMenuBarButton*> buttons_;
};

// The request posted to the button's window (the window answers it on a later turn of its
// event loop).
struct StandardPopupRequest {
    int Tag = 0;
    BarPoint At;  // the drop point on the screen
    bool operator==(const StandardPopupRequest&) const = default;
};

class TuxStandardPopupMenuBarButton : public TuxBarButton {
public:
    explicit TuxStandardPopupMenuBarButton(TuxBarManager& Manager);
    ~TuxStandardPopupMenuBarButton() override;
    TStandardPopupMenu* StandardDropDownMenu() const { return standard_; }
    void SetStandardDropDownMenu(TStandardPopupMenu* Value);
    // Without a standard menu nothing happens (the bar popup menu does not open either);
    // otherwise the request goes to PostToOwner.
    void DropDown(const DropDownRequest& Request) override;
    std::function<void(const StandardPopupRequest&)> PostToOwner;

private:
    TStandardPopupMenu* standard_ = nullptr;
};

// The window's answer once its menu closed: the button's style goes to plain and back, which
// releases the arrow's pressed mark so that the next press works again.
void ReleaseStandardDropDown(TuxBarButton& Button);

// The button's class with its control class, public (the add-command dialog lists it); a second
// registration does nothing.
void RegisterStandardPopupMenuBarButton(BarLibrary& Library);
void UnregisterStandardPopupMenuBarButton(BarLibrary& Library);

}  // namespace qv
