#pragma once
// Customising the main window's bars: the "Customize" dialog over the main window, the drags of
// commands and links between the dialog and the bars, and the framework's popups (toolbars popup
// on a right click on a toolbar or a dock site, a link's customising popup, the quick-customise
// popup behind a toolbar's mark). The dialog opens from "&Customize..." (the toolbars popup,
// View > Toolbars) and a double click on a dock site; while it opens, every bar button takes its
// hint as its description, and its help button shows the customising page of the help.
#include <memory>

#include "bars/Customizing.h"
#include "ui/bars/BarTimers.h"

class QWidget;

namespace qv {

class BarMenuWindows;
class CustomizingWindows;
class MainWindowBars;
class QtCustomizingHost;

class MainWindowCustomizing {
public:
    MainWindowCustomizing(QWidget& Main, MainWindowBars& Bars);
    ~MainWindowCustomizing();
    MainWindowCustomizing(const MainWindowCustomizing&) = delete;
    MainWindowCustomizing& operator=(const MainWindowCustomizing&) = delete;

    // Enters customising mode (the dialog opens; nothing while it is open).
    void Open();
    bool DialogOpen() const { return customizing_->DialogExists(); }
    BarCustomizing& Customizing() const { return *customizing_; }
    QtCustomizingHost& Host() const { return *host_; }
    CustomizingWindows& Windows() const { return *windows_; }

private:
    MainWindowBars* bars_;
    CustomizingBarFields fields_;
    BarTimers timers_;
    std::unique_ptr<BarMenuWindows> menus_;
    std::unique_ptr<QtCustomizingHost> host_;
    std::unique_ptr<BarCustomizing> customizing_;
    std::unique_ptr<CustomizingWindows> windows_;
};

}  // namespace qv
