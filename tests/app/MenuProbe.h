#pragma once
// The main window's menus as the user opens them: a click on a main-menu entry, then a click on
// each entry of the path in the menu opened before; and the rows of an open menu.
#include <QTest>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/MainWindow.h"
#include "app/MainWindowBars.h"
#include "bars/BarItemLinks.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "commands/BarModel.h"
#include "ui/bars/BarControl.h"
#include "ui/bars/SubMenuControl.h"
#include "ui/bars/ToolbarWindow.h"

namespace qv::test {

// The window of the main menu bar; nullptr while it has none.
inline TuxBarControl* MainMenuWindow(TfrmMain& Main) {
    TuxBar* bar = Main.Bars().Bar(kMainMenuBarName);
    TuxBarQtWindow* w = bar != nullptr ? ToolbarWindowOf(*bar) : nullptr;
    return w != nullptr ? w->Control() : nullptr;
}

// The captions of the main menu bar's entries.
inline std::vector<std::string> MainMenuCaptions(TfrmMain& Main) {
    std::vector<std::string> captions;
    if (TuxBar* bar = Main.Bars().Bar(kMainMenuBarName))
        for (int i = 0; i < bar->ItemLinks().Count(); ++i) captions.push_back(bar->ItemLinks()[i]->Caption());
    return captions;
}

// The rows of an open menu (list entries in their place).
inline std::vector<TuxBarItemLink*> Rows(TuxBarSubMenuControl& Menu) { return Menu.RowLinks(); }

inline TuxBarItemLink* Row(TuxBarSubMenuControl& Menu, std::string_view Caption) {
    for (TuxBarItemLink* l : Menu.RowLinks())
        if (l->Caption() == Caption) return l;
    return nullptr;
}

// The middle of a rectangle.
inline QPoint Centre(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// Clicks the middle of a link in its window.
inline void ClickLink(TCustomuxBarControl& Window, const TuxBarItemLink& Link) {
    QTest::mouseClick(&Window, Qt::LeftButton, {}, Centre(Link.ItemRect));
}

// Opens the menus of Path by clicks; the menu opened last, nullptr when an entry is missing or
// opens nothing.
inline TuxBarSubMenuControl* OpenMenu(TfrmMain& Main, std::initializer_list<std::string_view> Path) {
    TCustomuxBarControl* window = MainMenuWindow(Main);
    TuxBarSubMenuControl* opened = nullptr;
    for (std::string_view caption : Path) {
        if (window == nullptr) return nullptr;
        TuxBarItemLink* link = nullptr;
        TuxBarItemLinks& links = window->ItemLinks();
        if (opened != nullptr) {
            link = Row(*opened, caption);
        } else {
            for (int i = 0; i < links.VisibleCount() && link == nullptr; ++i)
                if (links.VisibleItems(i)->Caption() == caption) link = links.VisibleItems(i);
        }
        auto* sub = link != nullptr ? dynamic_cast<TCustomuxBarSubItem*>(link->Item()) : nullptr;
        if (sub == nullptr) return nullptr;
        ClickLink(*window, *link);
        opened = dynamic_cast<TuxBarSubMenuControl*>(sub->ItemLinks().BarControl());
        window = opened;
    }
    return opened;
}

// Closes every open menu of the main window and leaves menu mode.
inline void CloseMenus(TfrmMain& Main) {
    if (TuxBarControl* w = MainMenuWindow(Main)) w->HideAll();
    // The menu windows go at the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qv::test
