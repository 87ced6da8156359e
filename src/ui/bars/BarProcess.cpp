#include "ui/bars/BarProcess.h"

#include <string_view>

#include "bars/ButtonControl.h"
#include "ui/bars/BarEventFilter.h"
#include "ui/bars/BarHintWidget.h"
#include "ui/bars/DateComboControl.h"
#include "ui/bars/EditControl.h"
#include "ui/bars/ExtControls.h"

namespace qv {

BarProcess::BarProcess(BarInputEnvironment& BarWindows, BarHintEnvironment& HintSource)
    : barWindows_(&BarWindows), hintSource_(&HintSource) {
    // The managers' fonts follow the system's menu font.
    library_.SystemFonts = &systemFonts_;
    // The item controls of the library, for every link a bar window shows.
    RegisterItemControls(library_);
    RegisterEditControls(library_);
    // The extended item classes (and the controls only they use) are registered when a bar first
    // shows an item of theirs: most of them the program never makes.
    extItems_.StartOnDemand([](BarLibrary& Library, const BarExtItemClass& Class) {
        if (Library.HasControlMaker(Class.ControlClass)) return;
        if (std::string_view(Class.ControlClass) == "TuxBarDateComboControl") RegisterCalendarControls(Library);
        else RegisterExtControls(Library);
    });
}

BarProcess::~BarProcess() { RemoveHooks(); }

void BarProcess::InstallHooks() {
    if (!hintWindow_) {
        hintWindow_ = std::make_unique<BarHintWidget>();
        hints_ = std::make_unique<BarHints>(library_, timers_, *hintWindow_, *hintSource_);
    }
    if (!filter_) {
        filter_ = std::make_unique<BarEventFilter>(library_, *barWindows_);
        filter_->SetHelpWindows(helpWindows_);
    }
}

void BarProcess::SetHelpWindows(BarHelpWindows* Windows) {
    helpWindows_ = Windows;
    if (filter_) filter_->SetHelpWindows(Windows);
}

void BarProcess::RemoveHooks() {
    filter_.reset();
    hints_.reset();
    hintWindow_.reset();
}

}  // namespace qv
