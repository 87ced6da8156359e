/*
 * Wires the bar framework's customising mode to the main window. The constructor builds a chain in
 * which each part borrows the earlier ones: menu windows if needed, the host, the customising
 * logic, then its windows. Callbacks set on the host and the logic supply what the dialog needs
 * when it is created. The destructor takes the chain down in reverse, and the bars must outlive
 * this object because it still uses their manager.
 */
#include "app/MainWindowCustomizing.h"

#include <QWidget>

#include "app/HelpSystem.h"
#include "app/MainWindowBars.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "commands/BarModel.h"
#include "commands/Commands.h"
#include "core/HelpRouter.h"
#include "ui/bars/CustomizeDialog.h"
#include "ui/bars/CustomizeLists.h"
#include "ui/bars/CustomizingWindows.h"
#include "ui/bars/MenuControls.h"
#include "ui/common/CommandIcons.h"

namespace qv {

MainWindowCustomizing::MainWindowCustomizing(QWidget& Main, MainWindowBars& Bars) : bars_(&Bars) {
    TuxBarManager& manager = Bars.Manager();
    BarLibrary& lib = manager.Library();
    // The popups' sub-menus (the quick-customise popup's "&Add or Remove Buttons") need the
    // popup-menu windows of the library; the main menu may bring its own.
    if (BarMenuWindows::Of(manager) == nullptr) {
        RegisterMenuControls(lib);
        // When the manager already has menu windows, menus_ stays null and the destructor's reset
        // of it does nothing.
        menus_ = std::make_unique<BarMenuWindows>(lib, timers_);
    }
    // The dialog's help button shows the customising page of the help.
    manager.ShowHelpButton = true;
    host_ = std::make_unique<QtCustomizingHost>(Main, fields_);
    customizing_ = std::make_unique<BarCustomizing>(lib, *host_);
    // The host and the customising logic refer to each other, so this half of the link can only be
    // set once both exist.
    host_->Customizing = customizing_.get();
    customizing_->OnShowCustomizingForm = [](TuxBarManager& m) { TakeHintsAsDescriptions(m); };
    host_->OnDialogCreated = [this, &lib](CustomizeDialog& d) {
        TuxBarManager* m = &bars_->Manager();
        d.ReadOriginalBars = [&lib] { return BuildDesignedCopy(lib); };
        d.HitTestBars = [m](QPoint P) { return HitTestBarWindows(*m, P); };
        d.OnHelp = [] {
            if (THelpRouter* router = THelpRouter::Instance())
                router->ShowHelpTopic(THelpSystem::HelpFileName(), std::string(kCustomToolbarTopic));
        };
        // An item whose name matches no command gets a null pixmap, so the list shows no glyph for
        // it.
        d.CommandList()->GlyphOf = [](const TuxBarItem& item) {
            const Command* c = FindCommand(item.Name);
            return c == nullptr ? QPixmap() : CommandPixmap(ImageKeyOf(*c), 16, 1.0);
        };
    };
    windows_ = std::make_unique<CustomizingWindows>(manager, *customizing_, fields_, host_.get(), &timers_);
    // View > Toolbars lists the bars the customising lists see, and its "&Customize..." opens
    // the dialog.
    if (auto* list = dynamic_cast<TuxBarToolbarsListItem*>(manager.FindItemByName(kToolbarsListItemName))) {
        list->Bars = &fields_;
        list->Customizing = customizing_.get();
    }
}

MainWindowCustomizing::~MainWindowCustomizing() {
    // The list item belongs to the manager's side and can outlive this object, so its borrowed
    // pointers are cleared before their targets go.
    if (auto* list = dynamic_cast<TuxBarToolbarsListItem*>(bars_->Manager().FindItemByName(kToolbarsListItemName))) {
        list->Bars = nullptr;
        list->Customizing = nullptr;
    }
    windows_.reset();
    // Customising mode is left while the logic and its host both still exist, since the logic
    // holds a reference to the host.
    if (customizing_->DialogExists()) customizing_->SetCustomizing(bars_->Manager(), false);
    customizing_.reset();
    host_.reset();
    menus_.reset();
}

void MainWindowCustomizing::Open() { customizing_->SetCustomizing(bars_->Manager(), true); }

}  // namespace qv
