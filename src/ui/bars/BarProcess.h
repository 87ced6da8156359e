#pragma once
// What the bar managers of the program share on the Qt side: the bar library, and from the
// first manager to the last one the application event filter, the hint window and the hints.
#include <memory>

#include "bars/BarExtItems.h"
#include "bars/BarHints.h"
#include "bars/BarLibrary.h"
#include "ui/bars/BarTimers.h"
#include "ui/bars/QtBarFonts.h"

namespace qv {

class BarEventFilter;
class BarHintWidget;
class BarInputEnvironment;
class BarHelpWindows;

class BarProcess : public BarHookHost {
public:
    // The bar windows answer the routing's and the hints' questions.
    BarProcess(BarInputEnvironment& BarWindows, BarHintEnvironment& HintSource);
    ~BarProcess() override;
    BarLibrary& Library() { return library_; }

    BarEventFilter* Filter() const { return filter_.get(); }
    BarHintWidget* HintWindow() const { return hintWindow_.get(); }
    BarHints* Hints() const { return hints_.get(); }

    void InstallHooks() override;
    void RemoveHooks() override;
    // The bar windows answering F1 (handed to the filter, now and whenever it is made again).
    void SetHelpWindows(BarHelpWindows* Windows);

private:
    BarInputEnvironment* barWindows_;
    BarHintEnvironment* hintSource_;
    BarHelpWindows* helpWindows_ = nullptr;
    QtSystemFonts systemFonts_;
    BarTimers timers_;
    std::unique_ptr<BarEventFilter> filter_;
    std::unique_ptr<BarHintWidget> hintWindow_;
    std::unique_ptr<BarHints> hints_;
    BarLibrary library_{this};  // the filter and hints are freed in the destructor, before it
    // The extended item classes (static items, the toolbars list, ...), registered on first use
    // while the library lives.
    BarExtItemsUnit extItems_{library_};
};

}  // namespace qv
