// The main graphics' pop-up menu (also the isolines chart's) shows the main window's actions, so
// that its entries share captions, images and enable rules with the menus.
#include "app/ActionListMain.h"
#include "ui/document/DocumentWindow.h"

namespace qv {

void ActionListMain::CreateMainGraphicsRoutes() {
    DocumentWindow::CommandActionLookup = [this](std::string_view Name) -> QAction* { return Action(Name); };
}

}  // namespace qv
